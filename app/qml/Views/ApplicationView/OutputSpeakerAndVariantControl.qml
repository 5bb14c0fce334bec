import QtQuick 2.10
import QtQuick.Controls 2.3 as QQC2
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../../Buttons"
import "../../Controls"
import "../../javascript/BackKey.js" as BackKey
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/OutputValueOf.js" as OutputValueOf
import "../../javascript/ViewStyle.js" as ViewStyle

// Speaker and mode of one output: its cabinet with the button that opens the speaker chooser,
// and the frequency-range variants of its mode. A lost device is said in the title; the panel
// keeps the speaker and variant last read, faded, until the device's are read again.
Rectangle {
    id: panel

    // One unit for the whole screen, from its size.
    readonly property real layoutUnit: LayoutUnit.fromSize(width, height, devicePixelRatio)

    property int currentOutputIndex: 0

    readonly property var output: zrq.getOutput(currentOutputIndex)
    readonly property string speakerId: shownSpeakerId ? shownSpeakerId.value : ""
    readonly property int speakerVariant: shownVariant ? shownVariant.value : 0
    readonly property bool isReadOnly: !zrq.isConnected || zrq.isHwMode || zrq.isLocked
                                       || !shownSpeakerId || !shownSpeakerId.isRead
                                       || !shownVariant || !shownVariant.isRead
    readonly property bool isSub: currentOutputIndex === 1
    readonly property bool isChooserShown: stack.depth > 1
    readonly property var variantIds: speakerDb.getCabinetModeVariantList(speakerId)

    readonly property real titleBarHeight: height > 0 ? Math.min(100 * layoutUnit, height / 5)
                                                      : 100 * layoutUnit
    readonly property real titleFontSize: 0.45 * titleBarHeight
    readonly property real paramFontSize: titleFontSize / 2
    readonly property real margin: 10 * layoutUnit

    signal back
    signal readOnlyInteraction

    // The speaker and the variant of every output as last read, each kept for its own output:
    // the outputs screen's, which outlive the panel, or the panel's own when it stands alone.
    property QtObject keptSpeakerIds: ownSpeakerIds
    property QtObject keptVariants: ownVariants

    OutputValues {
        id: ownSpeakerIds

        active: panel.keptSpeakerIds === ownSpeakerIds
        group: ZrqModel.ReadGroup_SpeakerPreset
        valueOf: OutputValueOf.speakerId
        noValue: ""
    }
    OutputValues {
        id: ownVariants

        active: panel.keptVariants === ownVariants
        group: ZrqModel.ReadGroup_SpeakerMode
        valueOf: OutputValueOf.speakerVariant
        noValue: 0
    }
    readonly property QtObject shownSpeakerId: keptSpeakerIds ? keptSpeakerIds.at(currentOutputIndex)
                                                              : null
    readonly property QtObject shownVariant: keptVariants ? keptVariants.at(currentOutputIndex)
                                                          : null
    readonly property real speakerOpacity: shownSpeakerId ? shownSpeakerId.shownOpacity : 0
    readonly property real variantOpacity: shownVariant ? shownVariant.shownOpacity : 0

    function openChooser() {
        if (stack.busy || isChooserShown)
            return
        zrq.activeScreen = "speaker"
        var chooser = stack.push(Qt.resolvedUrl("OutputSpeakerScroller.qml"), {
                                     "currentOutputIndex": currentOutputIndex,
                                     "cabinetList": isSub ? subCabinets : mainCabinets
                                 })
        chooser.back.connect(closeChooser)
        chooser.speakerChanged.connect(chooseSpeaker)
        chooser.readOnlyInteraction.connect(readOnlyInteraction)
        chooser.forceActiveFocus()
    }

    function closeChooser() {
        zrq.activeScreen = "speakerAndMode"
        if (isChooserShown)
            stack.pop()
    }

    function chooseSpeaker(presetId) {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        // The model shows a new speaker with its first variant and writes that variant only once
        // the speaker's preset is uploaded; the speaker the outputs hold changes nothing.
        output.setIsEditingSpeaker(true)
        zrq.uploadSpeakerPreset(currentOutputIndex, presetId)
        output.setIsEditingSpeaker(false)
        closeChooser()
    }

    function chooseVariant(variant) {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        if (variant === speakerVariant)
            return
        output.setIsEditingSpeakerVariant(true)
        output.speakerVariant = variant
        output.setIsEditingSpeakerVariant(false)
    }

    function takeFocusWhenShown() {
        if (zrq.activeScreen === "speakerAndMode")
            forceActiveFocus()
        else if (zrq.activeScreen === "speaker" && stack.currentItem)
            stack.currentItem.forceActiveFocus()
    }

    // Each list is filled at once: the chooser rebuilds on every change of its list.
    function splitCabinets() {
        if (cabinetModel.status !== XmlListModel.Ready || cabinetModel.count === 0)
            return
        var subs = []
        var mains = []
        for (var i = 0; i < cabinetModel.count; ++i) {
            var cabinet = cabinetModel.get(i)
            var entry = { "cabinetId": cabinet.id, "cabinetName": cabinet.name }
            if (cabinet.type === "SUB")
                subs.push(entry)
            else if (cabinet.type === "PASS")
                mains.push(entry)
        }
        subCabinets.clear()
        mainCabinets.clear()
        subCabinets.append(subs)
        mainCabinets.append(mains)
    }

    implicitWidth: 480 * devicePixelRatio
    implicitHeight: 320 * devicePixelRatio
    focus: true

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    Component.onCompleted: takeFocusWhenShown()

    // The chooser, while shown, takes the back keys itself.
    property bool _backKeyDown: false

    onActiveFocusChanged: _backKeyDown = false
    Keys.onPressed: BackKey.pressed(panel, event,
                                    isChooserShown || zrq.activeScreen === "speakerAndMode")
    Keys.onReleased: {
        if (!BackKey.released(panel, event))
            return
        if (isChooserShown)
            closeChooser()
        else
            back()
    }

    Connections {
        target: zrq
        function onActiveScreenChanged() {
            panel.takeFocusWhenShown()
        }
    }

    // The cabinets of the speaker data, split by type for the chooser.
    XmlListModel {
        id: cabinetModel
        source: "qrc:/xml/presets.xml"
        query: "/families/family/cabs/cab"
        XmlRole { name: "id"; query: "id/string()" }
        XmlRole { name: "name"; query: "name/string()" }
        XmlRole { name: "type"; query: "type/string()" }
        onStatusChanged: panel.splitCabinets()
        onCountChanged: panel.splitCabinets()
    }

    ListModel { id: subCabinets }
    ListModel { id: mainCabinets }

    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }

    QQC2.StackView {
        id: stack
        objectName: "speakerStack"
        anchors.fill: parent
        initialItem: speakerPage
    }

    Component {
        id: speakerPage

        Item {
            Item {
                id: titleBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: panel.titleBarHeight

                BackButton {
                    id: backButton
                    objectName: "backButton"
                    direction: "left"
                    anchors.left: parent.left
                    anchors.leftMargin: panel.margin
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.height - 2 * panel.margin
                    height: width
                    onClicked: panel.back()
                }

                PanelTitle {
                    anchors.left: backButton.right
                    anchors.leftMargin: panel.margin
                    anchors.right: parent.right
                    anchors.rightMargin: panel.margin
                    anchors.verticalCenter: parent.verticalCenter
                    name: panel.isSub && panel.output ? panel.output.name : "Main"
                    suffix: " Speaker and Mode" + StringUtils.offlineSuffix(zrq.isConnected)
                    fontSize: panel.titleFontSize
                }
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: titleBar.bottom
                anchors.margins: 2 * panel.margin
                spacing: 2 * panel.margin

                Row {
                    id: speakerRow
                    spacing: panel.margin
                    readonly property real pictureHeight: 80 * layoutUnit

                    Text {
                        id: speakerLabel
                        text: "Speaker "
                        color: ViewStyle.kLabelTextColor
                        font.family: applicationFont
                        font.pixelSize: panel.paramFontSize
                        width: Math.max(implicitWidth, freqLabel.implicitWidth)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Image {
                        id: cabinetPicture

                        objectName: "cabinetPicture"
                        opacity: panel.speakerOpacity
                        source: speakerDb.getCabinetImage(panel.speakerId)
                        height: speakerRow.pictureHeight
                        width: height
                        fillMode: Image.PreserveAspectFit
                        anchors.verticalCenter: parent.verticalCenter

                        CabinetBadge {
                            objectName: "cabinetBadge"
                            source: cabinetPicture.source
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: panel.speakerOpacity
                        Text {
                            objectName: "cabinetName"
                            text: speakerDb.getCabinetName(panel.speakerId)
                            color: "white"
                            font.family: applicationFont
                            font.pixelSize: 1.2 * panel.paramFontSize
                        }
                        Text {
                            objectName: "modeName"
                            text: speakerDb.getCabinetModeName(panel.speakerId)
                            visible: text !== " "
                            color: "#83DBFC"
                            font.family: applicationFont
                            font.pixelSize: panel.paramFontSize
                        }
                    }
                    // Faded with the speaker while it is not the device's, and refused at the
                    // first touch while nothing can be chosen, as every control of the panel.
                    RVCommonButton {
                        objectName: "changeButton"
                        text: "Change"
                        isPushButton: true
                        width: 110 * layoutUnit
                        height: 40 * layoutUnit
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: panel.shownSpeakerId && panel.shownSpeakerId.isRead
                                 ? 1 : ViewStyle.kStaleOpacity
                        onPressed: {
                            if (panel.isReadOnly)
                                panel.readOnlyInteraction()
                        }
                        onClicked: {
                            if (!panel.isReadOnly)
                                panel.openChooser()
                        }
                    }
                }

                Row {
                    objectName: "freqRangeRow"
                    spacing: panel.margin
                    visible: panel.variantIds.length > 1

                    Text {
                        id: freqLabel
                        text: "Freq Range"
                        color: ViewStyle.kLabelTextColor
                        font.family: applicationFont
                        font.pixelSize: panel.paramFontSize
                        width: speakerLabel.width
                    }
                    Flow {
                        width: panel.width - speakerLabel.width - 5 * panel.margin
                        spacing: panel.margin
                        opacity: Math.min(panel.speakerOpacity, panel.variantOpacity)

                        Repeater {
                            model: panel.variantIds
                            Rectangle {
                                id: variantLine
                                readonly property int variant: parseInt(modelData)
                                readonly property bool isCurrent: variant === panel.speakerVariant
                                objectName: "variant" + variant
                                width: variantText.implicitWidth + 2 * panel.margin
                                height: variantText.implicitHeight + panel.margin
                                radius: 4 * layoutUnit
                                color: "transparent"
                                border.width: isCurrent ? 2 * layoutUnit : 0
                                border.color: "#479efc"
                                Text {
                                    id: variantText
                                    anchors.centerIn: parent
                                    text: speakerDb.getCabinetVariantName(panel.speakerId,
                                                                          variantLine.variant)
                                    color: variantLine.isCurrent ? ViewStyle.kTitleTextColor : "#83DBFC"
                                    font.family: applicationFont
                                    font.pixelSize: panel.paramFontSize
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: panel.chooseVariant(variantLine.variant)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
