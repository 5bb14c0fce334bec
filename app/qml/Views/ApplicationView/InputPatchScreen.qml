import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../../Buttons"
import "../../Controls"
import "../../javascript/BackKey.js" as BackKey
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/OutputValueOf.js" as OutputValueOf
import "../../javascript/ViewStyle.js" as ViewStyle

// The inputs and patching screen: the six inputs with their meters, the matrix that patches them
// to the pre-processing channels, each channel's EQ thumbnail (which opens the EQ editor over the
// screen), the EQ link between the channels, and the digital source of devices with a Dante
// input. While no device is connected, or it is locked or in hardware mode, the patch, the
// digital source and the EQ switches refuse and the screen reports readOnlyInteraction; so do the
// EQ link and its copies until both EQs are read since the connection, as the EQ editor does. A
// lost device is said in the title, and the screen keeps the values last read, faded, until the
// device's are read again.
Item {
    id: screen

    // One unit for the whole screen, from its size.
    readonly property real layoutUnit: LayoutUnit.fromSize(width, height, devicePixelRatio)

    objectName: "inputPatchScreen"

    readonly property QtObject inputList: zrq.inputList()
    readonly property QtObject preProcList: zrq.preProcList()
    readonly property bool isReadOnly: !zrq.isConnected || zrq.isLocked || zrq.isHwMode
    readonly property bool hasDigitalSource: deviceType.value === 1 || deviceType.value === 3
    // Current: the current item of the screen list (or no list at all) and the active screen.
    readonly property bool isCurrentScreen: (ListView.view ? ListView.isCurrentItem : true)
                                            && zrq.activeScreen === "input"

    readonly property real _titleBarHeight: height > 0 ? Math.min(100 * layoutUnit, height / 5)
                                                       : 100 * layoutUnit
    readonly property real _titleFontSize: _titleBarHeight * 0.45
    readonly property real _inputRowHeight: 75 * layoutUnit
    readonly property real _radius: 6 * layoutUnit
    readonly property real _margin: 6 * layoutUnit
    readonly property real _scrollBarWidth: 15 * layoutUnit
    readonly property real _patchColumnWidth: Math.max(_inputRowHeight, width * 0.16)
    property int _eqChannelIndex: 0

    signal backButtonClicked
    signal readOnlyInteraction

    // What was last read of every output's speaker and variant, for the crossover regions of
    // the EQ editor: it is made anew each time it opens, and with the device away it shows the
    // speakers that were read.
    OutputValues {
        id: keptSpeakerIds

        group: ZrqModel.ReadGroup_SpeakerPreset
        valueOf: OutputValueOf.speakerId
        noValue: ""
    }
    OutputValues {
        id: keptVariants

        group: ZrqModel.ReadGroup_SpeakerMode
        valueOf: OutputValueOf.speakerVariant
        noValue: 0
    }

    // Whether the patch and the EQs were ever read: the device may have gone before the screen
    // was first shown, and the matrix and the thumbnails then stand blank.
    DeviceValue {
        id: matrixValues

        group: ZrqModel.ReadGroup_InputPatch | ZrqModel.ReadGroup_Eq
    }

    // Whether the EQ was ever read, for the EQ editor: it is made anew each time it opens, and
    // with the device away it says when there is no EQ to show.
    DeviceValue {
        id: eqValues

        group: ZrqModel.ReadGroup_Eq
    }

    // The digital source row follows the last device type known: it keeps its place while the
    // device is away.
    DeviceValue {
        id: deviceType

        source: zrq.deviceType
        hasUnknownValue: true
        unknownValue: 255
    }
    DeviceValue {
        id: digitalMux

        group: ZrqModel.ReadGroup_DigitalMux
        source: zrq.digitalMux
    }

    // The channel's EQ on or off, and the other channel's too while the EQs are linked, each
    // between its own editing flags.
    function switchEq(channelIndex) {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var preProc = zrq.getPreProc(channelIndex)
        if (!preProc || !preProc.eq)
            return
        var isEnabled = !preProc.eq.isEnabled
        preProc.eq.isEditing = true
        preProc.eq.isEnabled = isEnabled
        preProc.eq.isEditing = false
        if (!preProcList.isEqLinked)
            return
        for (var i = 0; i < preProcList.count; ++i) {
            var other = zrq.getPreProc(i)
            if (i === channelIndex || !other || !other.eq)
                continue
            other.eq.isEditing = true
            other.eq.isEnabled = isEnabled
            other.eq.isEditing = false
        }
    }

    function openEq(channelIndex) {
        preProcList.setSelectedChannelIndex(channelIndex)
        zrq.activeScreen = "eq"
        _eqChannelIndex = channelIndex
        eqPanel.open()
    }

    // Two different EQs are linked only once the user has said which one both take: until
    // then the button and the editor show them unlinked. Two EQs kept from before a departure
    // may look alike and not be the device's: a link waits for both to be read.
    function toggleEqLink() {
        if (preProcList.isEqLinked)
            preProcList.toggleLinkEq()
        else if (!eqValues.isRead)
            readOnlyInteraction()
        else if (!preProcList.hasSameEq())
            linkageChoice.isOpen = true
        else
            preProcList.toggleLinkEq()
    }

    // The EQ of channel from pasted over channel to, between the target's editing flags. The EQ
    // editor's copy buffer stays as the user left it.
    function copyEq(from, to) {
        var target = zrq.getPreProc(to)
        if (target && target.eq)
            target.eq.isEditing = true
        preProcList.copyEqToChannel(from, to)
        if (target && target.eq)
            target.eq.isEditing = false
    }

    function followCurrentScreen() {
        if (isCurrentScreen)
            forceActiveFocus()
        else
            focus = false
    }

    onIsCurrentScreenChanged: followCurrentScreen()
    Component.onCompleted: followCurrentScreen()

    property bool _backKeyDown: false

    // An open linkage choice is the level a back key leaves: as its "Cancel", which leaves the
    // EQs unlinked.
    function cancelLinkageChoice() {
        linkageChoice.isOpen = false
    }

    onActiveFocusChanged: _backKeyDown = false
    Keys.onPressed: BackKey.pressed(screen, event, isCurrentScreen)
    Keys.onReleased: {
        if (!BackKey.released(screen, event))
            return
        if (linkageChoice.isOpen)
            cancelLinkageChoice()
        else
            backButtonClicked()
    }

    // The value lists the EQ thumbnails draw through.
    XmlListModel {
        id: frequencyList

        source: "qrc:/xml/frequencyList.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }
    XmlListModel {
        id: gainList

        source: "qrc:/xml/gainList.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }
    XmlListModel {
        id: qList

        source: "qrc:/xml/qList.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }

    Item {
        id: titleBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: screen._titleBarHeight

        BackButton {
            id: backButton

            objectName: "inputBackButton"
            anchors.left: parent.left
            anchors.leftMargin: screen._margin
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 2 * screen._margin
            height: width
            direction: "down"

            onClicked: screen.backButtonClicked()
        }

        PanelTitle {
            anchors.left: backButton.right
            anchors.leftMargin: screen._margin
            anchors.right: parent.right
            anchors.rightMargin: 2 * screen._margin
            anchors.verticalCenter: parent.verticalCenter
            nameObjectName: "inputTitleName"
            suffixObjectName: "inputTitleSuffix"
            name: zrq.name
            suffix: " Inputs and Patching" + StringUtils.offlineSuffix(zrq.isConnected)
            fontSize: screen._titleFontSize
        }
    }

    NotReadNote {
        id: notReadNote

        objectName: "inputNotReadNote"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.leftMargin: screen._margin
        anchors.rightMargin: screen._margin
        visible: !zrq.isConnected && !matrixValues.isKnown
    }

    Item {
        id: digitalSourceRow

        objectName: "digitalSourceRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: notReadNote.bottom
        anchors.leftMargin: screen._margin
        anchors.rightMargin: screen._margin
        visible: screen.hasDigitalSource
        height: visible ? screen._titleBarHeight * 0.5 : 0

        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Digital source"
            color: ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: screen._titleFontSize / 2
        }

        LabeledSwitch {
            id: digitalSourceSwitch

            objectName: "digitalSourceSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(200 * layoutUnit, screen.width / 6)
            height: parent.height * 0.85
            fontSize: height * 0.45
            model: ["Dante", "USB"]
            // Never read: no choice shown.
            currentIndex: digitalMux.isKnown ? digitalMux.value : -1
            isReadOnly: screen.isReadOnly || !digitalMux.isRead
            opacity: digitalMux.placedOpacity

            onReadOnlyInteraction: screen.readOnlyInteraction()
            onChoiceClicked: {
                zrq.setIsEditingDigitalMux(true)
                if (index !== zrq.digitalMux)
                    zrq.setDigitalMux(index)
                zrq.setIsEditingDigitalMux(false)
                currentIndex = Qt.binding(function () {
                    return digitalMux.isKnown ? digitalMux.value : -1
                })
            }
        }
    }

    Rectangle {
        id: patchPanel

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: digitalSourceRow.bottom
        anchors.bottom: eqLinkBar.top
        anchors.margins: screen._margin
        color: "transparent"
        radius: screen._radius
        border.color: "#479efc"
        border.width: 1

        readonly property real _inputColumnWidth: width - 2 - scrollBar.space
                                                  - screen._patchColumnWidth * patchColumns.count

        // The channels' short names over their patch columns.
        Row {
            id: channelNames

            x: 1 + patchPanel._inputColumnWidth
            y: 1
            height: screen._titleBarHeight * 0.35

            Repeater {
                model: screen.preProcList

                Text {
                    objectName: "channelHeader" + index
                    width: screen._patchColumnWidth
                    height: channelNames.height
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: shortName
                    textFormat: Text.PlainText
                    color: "#83DBFC"
                    font.family: applicationFont
                    font.pixelSize: height * 0.8
                }
            }
        }

        Flickable {
            id: patchFlickable

            objectName: "patchFlickable"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: channelNames.bottom
            anchors.bottom: eqSeparator.top
            anchors.leftMargin: 1
            anchors.rightMargin: 1
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            // The matrix, clear of the scroll bar that lies over the right edge.
            contentWidth: width - scrollBar.space
            contentHeight: matrix.height
            interactive: contentHeight > height

            Row {
                id: matrix

                Column {
                    id: inputColumn

                    width: patchPanel._inputColumnWidth

                    Repeater {
                        model: screen.inputList

                        delegate: InputDelegate {
                            width: parent.width
                            inputIndex: index
                            typeText: typeStr
                            levelValue: level
                        }
                    }
                }

                Repeater {
                    id: patchColumns

                    model: screen.preProcList

                    delegate: Row {
                        readonly property QtObject preProc: zrq.getPreProc(index)

                        Rectangle {
                            width: 1
                            height: patchColumn.height
                            color: "#808080"
                        }

                        Column {
                            id: patchColumn

                            width: screen._patchColumnWidth - 1

                            Repeater {
                                model: screen.preProcList.inputPatches(index)

                                delegate: InputPatchDelegate {
                                    width: parent.width
                                    height: screen._inputRowHeight
                                    preProc: patchColumn.parent.preProc
                                    inputIndex: index
                                    isPatchedValue: isPatched
                                    isReadOnly: screen.isReadOnly

                                    onReadOnlyInteraction: screen.readOnlyInteraction()
                                }
                            }
                        }
                    }
                }
            }
        }

        // The row at the top of the matrix, and how far into it, stay there through a resize.
        ListPlaceKeeper {
            flickable: patchFlickable
            rows: inputColumn
        }

        ScrollBar {
            id: scrollBar

            objectName: "patchScrollBar"
            width: screen._scrollBarWidth
            flickable: patchFlickable
        }

        Rectangle {
            id: eqSeparator

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: eqRow.top
            height: 1
            color: "#808080"
        }

        Row {
            id: eqRow

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 1
            height: Math.min(screen._titleBarHeight, patchPanel.height * 0.4)

            Repeater {
                id: eqThumbnails

                model: screen.preProcList

                delegate: PreProcessingPatchDelegate {
                    width: eqRow.width / Math.max(1, eqThumbnails.count)
                    height: eqRow.height
                    preProc: zrq.getPreProc(index)
                    frequencyValues: frequencyList
                    gainValues: gainList
                    qValues: qList
                    isReadOnly: screen.isReadOnly

                    onEqSwitched: screen.switchEq(channelIndex)
                    onReadOnlyInteraction: screen.readOnlyInteraction()
                    onEqClicked: screen.openEq(channelIndex)
                }
            }
        }
    }

    Item {
        id: eqLinkBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: screen._titleBarHeight * 0.6

        RVCommonButton {
            id: eqLinkButton

            objectName: "eqLinkButton"
            anchors.centerIn: parent
            sizeAuto: false
            minItemWidth: Math.min(200 * layoutUnit, screen.width / 3)
            minItemHeight: parent.height * 0.8
            width: minItemWidth
            height: minItemHeight
            fontSize: height * 0.45
            text: screen.preProcList.isEqLinked ? "Unlink Eq" : "Link Eq"

            onClicked: screen.toggleEqLink()
        }

        Image {
            objectName: "eqLinkIcon"
            anchors.left: eqLinkButton.right
            anchors.leftMargin: screen._margin
            anchors.verticalCenter: parent.verticalCenter
            height: eqLinkButton.height * 0.7
            width: height
            fillMode: Image.PreserveAspectFit
            sourceSize.height: height
            source: "qrc:/images/linkIconSmall@2x.svg"
            opacity: screen.preProcList.isEqLinked ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }
        }
    }

    // Asked when linking two different EQs: which one both take, or no link after all.
    Item {
        id: linkageChoice

        property bool isOpen: false

        objectName: "linkageChoice"
        anchors.fill: parent
        z: 50
        visible: isOpen

        WindowDim {
            objectName: "linkageChoiceWindowDim"
            overlay: linkageChoice
            color: "#CC223e4c"
        }

        Rectangle {
            anchors.fill: parent
            color: "#223e4c"
            opacity: 0.8
        }

        MouseArea {
            anchors.fill: parent
            onWheel: wheel.accepted = true
        }

        Column {
            anchors.centerIn: parent
            spacing: screen._margin * 2

            Repeater {
                model: [
                    { "name": "copyLeftToRight", "text": "Copy left to right" },
                    { "name": "copyRightToLeft", "text": "Copy right to left" },
                    { "name": "cancelEqLink", "text": "Cancel" }
                ]

                delegate: RVCommonButton {
                    objectName: modelData.name
                    sizeAuto: false
                    minItemWidth: Math.min(300 * layoutUnit, screen.width * 0.6)
                    minItemHeight: screen._titleBarHeight * 0.6
                    width: minItemWidth
                    height: minItemHeight
                    fontSize: height * 0.4
                    text: modelData.text

                    onClicked: {
                        if (modelData.name === "cancelEqLink") {
                            screen.cancelLinkageChoice()
                            return
                        } else if (screen.isReadOnly || !eqValues.isRead) {
                            // Copying writes an EQ to the device: refused like every EQ edit.
                            screen.readOnlyInteraction()
                            return
                        } else if (modelData.name === "copyLeftToRight") {
                            screen.copyEq(0, 1)
                        } else {
                            screen.copyEq(1, 0)
                        }
                        if (!screen.preProcList.isEqLinked)
                            screen.preProcList.toggleLinkEq()
                        linkageChoice.isOpen = false
                    }
                }
            }
        }
    }

    // The EQ editor of one channel, built when it opens and released once it has faded out.
    Item {
        id: eqPanel

        property bool isOpen: false

        function open() {
            loader.active = true
            isOpen = true
        }

        function close() {
            isOpen = false
            zrq.activeScreen = "input"
        }

        objectName: "eqPanel"
        anchors.fill: parent
        z: 100
        opacity: isOpen ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: 300 }
        }

        onOpacityChanged: {
            if (opacity === 0 && !isOpen)
                loader.active = false
        }

        Rectangle {
            anchors.fill: parent
            color: "white"
            opacity: 0.5
        }

        MouseArea {
            anchors.fill: parent
            onWheel: wheel.accepted = true
        }

        Loader {
            id: loader

            // Shown once it can be used: made, sized by the loader and its value lists read, so
            // that nothing moves or ignores a click after it shows.
            readonly property bool isItemReady: status === Loader.Ready && item !== null
                                                && item.listsReady !== false

            objectName: "eqPanelLoader"
            anchors.fill: parent
            active: false
            asynchronous: true
            visible: isItemReady
            source: active ? "qrc:/Views/ApplicationView/PreProcessingEq.qml" : ""

            onLoaded: {
                if (item.keptSpeakerIds !== undefined)
                    item.keptSpeakerIds = keptSpeakerIds
                if (item.keptVariants !== undefined)
                    item.keptVariants = keptVariants
                if (item.eqValues !== undefined)
                    item.eqValues = eqValues
                if (item.currentChannelIndex !== undefined)
                    item.currentChannelIndex = Qt.binding(function () {
                        return screen._eqChannelIndex
                    })
                if (item.back !== undefined)
                    item.back.connect(eqPanel.close)
                if (item.readOnlyInteraction !== undefined)
                    item.readOnlyInteraction.connect(screen.readOnlyInteraction)
            }
        }

        Image {
            id: busyIndicator

            objectName: "eqPanelBusy"
            anchors.centerIn: parent
            width: 60 * layoutUnit
            height: width
            source: "qrc:/images/busyIndicator_white.png"
            visible: !loader.isItemReady

            RotationAnimation on rotation {
                running: busyIndicator.visible
                loops: Animation.Infinite
                from: 0
                to: 360
                duration: 1000
            }
        }
    }
}
