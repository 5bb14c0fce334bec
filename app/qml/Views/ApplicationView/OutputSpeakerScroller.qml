import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../Buttons"
import "../../Controls"
import "../../javascript/LogHelper.js" as LogHelper
import "../../javascript/BackKey.js" as BackKey
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/ViewStyle.js" as ViewStyle

// Speaker chooser: the cabinets of one family (or of all) in a carousel, and a picker of the
// chosen cabinet's modes that the firmware image holds. It starts at the output's speaker as
// last read; a lost device is said in the title.
Rectangle {
    id: chooser

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)
    objectName: "speakerChooser"

    property int currentOutputIndex: 0
    // Cabinets to choose from (roles cabinetId, cabinetName), of the output's kind.
    property var cabinetList: null
    // A family letter, or "all".
    property string selectedFamily: "all"
    property string currentCabinet: String(shownSpeaker.value).substring(0, 2)

    readonly property bool isSub: currentOutputIndex === 1
    // Nothing can be chosen: refused at "Ok", as every editing control refuses at its first
    // touch.
    readonly property bool isReadOnly: !zrq.isConnected || zrq.isHwMode || zrq.isLocked
                                       || !shownSpeaker.isRead
    readonly property var families: speakerDb.getFamiliesList(isSub ? "SUB" : "PASS")
    // Bumped when the firmware catalogue changes, so that availability is asked again.
    property int _catalogueRevision: 0
    property bool _rebuilding: false

    readonly property real titleBarHeight: height > 0 ? Math.min(100 * _unit, height / 5)
                                                      : 100 * _unit
    readonly property real titleFontSize: 0.45 * titleBarHeight
    readonly property real margin: 10 * _unit

    signal back
    signal speakerChanged(string speakerId)
    signal readOnlyInteraction

    DeviceValue {
        id: shownSpeaker

        readonly property QtObject output: zrq.getOutput(chooser.currentOutputIndex)

        group: ZrqModel.ReadGroup_SpeakerPreset
        source: output ? output.speakerId : ""
    }

    function isAvailable(cabinetId) {
        return _catalogueRevision >= 0 && cabinetId !== "" && firmwareDb.isCabinetAvailable(
                    cabinetId)
    }

    function carouselIndexOf(cabinetId) {
        for (var i = 0; i < carouselModel.count; ++i) {
            if (carouselModel.get(i).cabinetId === cabinetId)
                return i
        }
        return -1
    }

    // Rebuilt in place: what the family adds is appended, what it excludes removed.
    function rebuild() {
        if (_rebuilding)
            return
        _rebuilding = true
        var isAll = selectedFamily === "all"
        var source = cabinetList
        var count = source ? source.count : 0
        for (var i = 0; i < count; ++i) {
            var cabinet = source.get(i)
            if ((isAll || cabinet.cabinetId.charAt(0) === selectedFamily)
                    && carouselIndexOf(cabinet.cabinetId) < 0)
                carouselModel.append({
                                         "cabinetId": cabinet.cabinetId,
                                         "cabinetName": cabinet.cabinetName
                                     })
        }
        if (!isAll) {
            for (var j = carouselModel.count - 1; j >= 0; --j) {
                if (carouselModel.get(j).cabinetId.charAt(0) !== selectedFamily)
                    carouselModel.remove(j)
            }
        }
        var index = Math.max(0, carouselIndexOf(currentCabinet))
        if (carouselModel.count > 0) {
            carousel.currentIndex = index
            currentCabinet = carouselModel.get(index).cabinetId
        }
        _rebuilding = false
    }

    function confirm() {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var modes = speakerDb.getCabinetModeList(currentCabinet)
        var available = []
        for (var i = 0; i < modes.length; ++i) {
            if (firmwareDb.isPresetAvailable(modes[i]))
                available.push(modes[i])
        }
        if (available.length > 1) {
            modePicker.modes = available
            modePicker.visible = true
        } else if (available.length === 1) {
            speakerChanged(available[0])
        } else {
            LogHelper.log("OutputSpeakerScroller", "confirm",
                          "No mode available for the cabinet: " + currentCabinet)
        }
    }

    implicitWidth: 480 * _unit
    implicitHeight: 320 * _unit
    focus: true

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    onCabinetListChanged: rebuild()
    onSelectedFamilyChanged: rebuild()
    onCurrentCabinetChanged: rebuild()
    Component.onCompleted: rebuild()

    property bool _backKeyDown: false

    onActiveFocusChanged: _backKeyDown = false
    // A back key closes the mode picker when it is open, else the chooser.
    Keys.onPressed: BackKey.pressed(chooser, event, true)
    Keys.onReleased: {
        if (!BackKey.released(chooser, event))
            return
        if (modePicker.visible)
            modePicker.visible = false
        else
            back()
    }
    Keys.onLeftPressed: {
        if (!carousel.moving)
            carousel.decrementCurrentIndex()
    }
    Keys.onRightPressed: {
        if (!carousel.moving)
            carousel.incrementCurrentIndex()
    }

    Connections {
        target: chooser.cabinetList
        function onCountChanged() {
            chooser.rebuild()
        }
    }

    Connections {
        target: firmwareDb
        function onDataChanged() {
            chooser._catalogueRevision++
        }
    }

    ListModel { id: carouselModel }

    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }

    Item {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: chooser.titleBarHeight

        BackButton {
            id: backButton
            objectName: "chooserBackButton"
            direction: "left"
            anchors.left: parent.left
            anchors.leftMargin: chooser.margin
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 2 * chooser.margin
            height: width
            onClicked: chooser.back()
        }

        PanelTitle {
            anchors.left: backButton.right
            anchors.leftMargin: chooser.margin
            anchors.right: parent.right
            anchors.rightMargin: chooser.margin
            anchors.verticalCenter: parent.verticalCenter
            nameObjectName: "chooserTitleName"
            suffixObjectName: "chooserTitleSuffix"
            name: chooser.isSub ? "Sub" : "Main"
            suffix: " Select a speaker" + StringUtils.offlineSuffix(zrq.isConnected)
            fontSize: chooser.titleFontSize
        }
    }

    Row {
        id: familyRow
        anchors.top: titleBar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: chooser.margin / 2
        readonly property real buttonSize: Math.min(36 * _unit,
                                                    (chooser.width - 2 * chooser.margin)
                                                    / Math.max(1, chooser.families.length + 1)
                                                    - spacing)

        Repeater {
            model: ["all"].concat(chooser.families)

            Rectangle {
                id: familyButton
                readonly property string familyId: modelData
                readonly property bool isSelected: familyId === chooser.selectedFamily
                objectName: "family_" + familyId
                width: familyRow.buttonSize
                height: width
                radius: 4 * _unit
                color: "transparent"
                border.width: 2 * _unit
                // Selected, else pressed darker and hovered lighter than the idle frame.
                border.color: isSelected ? "#479efc"
                                         : familyArea.pressed ? "#1b2c36"
                                                              : familyArea.containsMouse
                                                                ? "#9fb4c2" : "#4a6272"
                // The family's plate, and its letter (or "ALL") drawn over it as text, never
                // smaller than the views' smallest text: light blue on the plate's dark blue
                // (8:1).
                Image {
                    id: familyPlate
                    anchors.fill: parent
                    anchors.margins: 3 * _unit
                    fillMode: Image.PreserveAspectFit
                    source: familyButton.familyId === "all"
                            ? "qrc:/images/series/seriesIconAll.svg"
                            : speakerDb.getFamilyImage(familyButton.familyId)
                    sourceSize.width: width
                    sourceSize.height: height

                    Text {
                        objectName: "familyLabel_" + familyButton.familyId
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: familyButton.familyId === "all" ? "ALL" : familyButton.familyId
                        textFormat: Text.PlainText
                        color: "#83DBFC"
                        font.family: applicationFont
                        font.pixelSize: Math.max(LayoutUnit.minTextPixels(devicePixelRatio),
                                                 familyPlate.height
                                                 * (familyButton.familyId === "all" ? 0.3 : 0.5))
                    }
                }
                MouseArea {
                    id: familyArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: chooser.selectedFamily = familyButton.familyId
                }
            }
        }
    }

    PathView {
        id: carousel
        objectName: "carousel"
        anchors.top: familyRow.bottom
        anchors.bottom: buttonRow.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: chooser.margin
        model: carouselModel
        pathItemCount: 3
        cacheItemCount: 2
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        highlightMoveDuration: 300

        readonly property real tileHeight: height / 1.6
        readonly property real tileWidth: tileHeight * 0.8
        readonly property real nameFontSize: 11 * _unit

        FontMetrics {
            id: nameMetrics
            font.family: applicationFont
            font.pixelSize: carousel.nameFontSize
        }

        onCurrentIndexChanged: {
            if (!chooser._rebuilding && currentIndex >= 0 && currentIndex < carouselModel.count)
                chooser.currentCabinet = carouselModel.get(currentIndex).cabinetId
        }

        // Left and right items turned and small, the centre one straight, large and on top.
        path: Path {
            startX: 0
            startY: carousel.height / 2
            PathAttribute { name: "itemAngle"; value: 45 }
            PathAttribute { name: "itemScale"; value: 0.7 }
            PathAttribute { name: "itemZ"; value: 0 }
            PathLine { x: carousel.width / 6; y: carousel.height / 2 }
            PathAttribute { name: "itemAngle"; value: 45 }
            PathAttribute { name: "itemScale"; value: 0.7 }
            PathAttribute { name: "itemZ"; value: 0 }
            PathLine { x: carousel.width / 2; y: carousel.height / 2 }
            PathAttribute { name: "itemAngle"; value: 0 }
            PathAttribute { name: "itemScale"; value: 1.4 }
            PathAttribute { name: "itemZ"; value: 10 }
            PathLine { x: carousel.width * 5 / 6; y: carousel.height / 2 }
            PathAttribute { name: "itemAngle"; value: -45 }
            PathAttribute { name: "itemScale"; value: 0.7 }
            PathAttribute { name: "itemZ"; value: 0 }
            PathLine { x: carousel.width; y: carousel.height / 2 }
            PathAttribute { name: "itemAngle"; value: -45 }
            PathAttribute { name: "itemScale"; value: 0.7 }
            PathAttribute { name: "itemZ"; value: 0 }
        }

        delegate: Item {
            id: tile
            readonly property bool isCurrent: PathView.isCurrentItem
            readonly property real itemScale: PathView.itemScale !== undefined
                                              ? PathView.itemScale : 1
            objectName: "tile_" + cabinetId
            width: carousel.tileWidth
            height: carousel.tileHeight
            z: PathView.itemZ !== undefined ? PathView.itemZ : 0
            // The cached tiles wait off the path.
            visible: PathView.onPath

            // The picture turns and scales with its place on the path; the name stays upright
            // under it, never smaller than the smallest text, so that it reads at every place.
            Item {
                id: face
                anchors.top: parent.top
                width: parent.width
                height: parent.height - nameMetrics.height
                scale: tile.itemScale
                transform: Rotation {
                    origin.x: face.width / 2
                    origin.y: face.height / 2
                    axis { x: 0; y: 1; z: 0 }
                    angle: tile.PathView.itemAngle !== undefined ? tile.PathView.itemAngle : 0
                }

                Image {
                    id: cabinetPicture
                    objectName: "cabinetPicture_" + cabinetId
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: speakerDb.getCabinetImage(cabinetId)
                }
                Image {
                    objectName: "notAvailable_" + cabinetId
                    anchors.fill: cabinetPicture
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/images/speakers/notAvailable.svg"
                    sourceSize.width: width
                    sourceSize.height: height
                    visible: !chooser.isAvailable(cabinetId)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: carousel.currentIndex = index
                }
            }
            // Upright over the lower part of the picture, as the name: readable at every place.
            CabinetBadge {
                objectName: "cabinetBadge_" + cabinetId
                parent: tile
                source: cabinetPicture.source
                pictureHeight: cabinetPicture.paintedHeight * tile.itemScale
                x: (tile.width - width) / 2
                y: face.height / 2 + 0.35 * pictureHeight - height / 2
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                // The face's bottom edge, as scaled about its centre.
                y: face.height * (1 + tile.itemScale) / 2
                // The tile's whole width, not its scaled picture's: a side tile's name, drawn
                // no smaller than the smallest text, keeps its end.
                width: face.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: cabinetName
                color: tile.isCurrent ? ViewStyle.kTitleTextColor : ViewStyle.kLabelTextColor
                font.family: applicationFont
                font.pixelSize: Math.max(LayoutUnit.minTextPixels(devicePixelRatio),
                                         carousel.nameFontSize * tile.itemScale)
            }
        }
    }

    Row {
        id: buttonRow
        anchors.bottom: parent.bottom
        anchors.bottomMargin: chooser.margin
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 3 * chooser.margin

        RVCommonButton {
            objectName: "cancelButton"
            text: "Cancel"
            isPushButton: true
            width: 110 * _unit
            height: 36 * _unit
            onClicked: chooser.back()
        }
        RVCommonButton {
            objectName: "okButton"
            text: "Ok"
            isPushButton: true
            width: 110 * _unit
            height: 36 * _unit
            visible: !zrq.isLocked && carouselModel.count > 0
                     && chooser.isAvailable(chooser.currentCabinet)
            opacity: chooser.isReadOnly ? 0.5 : 1
            onPressed: {
                if (chooser.isReadOnly)
                    chooser.readOnlyInteraction()
            }
            onClicked: {
                if (!chooser.isReadOnly)
                    chooser.confirm()
            }
        }
    }

    // The modes of the chosen cabinet; a click beside the grid closes it.
    Rectangle {
        id: modePicker
        objectName: "modePicker"
        property var modes: []
        anchors.fill: parent
        color: "#B0000000"
        visible: false
        z: 100

        WindowDim {
            objectName: "modePickerWindowDim"
            overlay: modePicker
            color: modePicker.color
        }

        MouseArea {
            anchors.fill: parent
            onClicked: modePicker.visible = false
            onWheel: wheel.accepted = true
        }

        Rectangle {
            anchors.centerIn: modeGrid
            width: modeGrid.width + 2 * chooser.margin
            height: modeGrid.height + 2 * chooser.margin
            radius: 6 * _unit
            color: "#223e4c"
            border.color: "#479efc"
            MouseArea {
                anchors.fill: parent
            }
        }

        Grid {
            id: modeGrid
            anchors.centerIn: parent
            columns: 2
            spacing: chooser.margin

            Repeater {
                model: modePicker.modes
                RVCommonButton {
                    objectName: "mode_" + modelData
                    text: speakerDb.getCabinetModeName(modelData)
                    isPushButton: true
                    width: 150 * _unit
                    height: 40 * _unit
                    onClicked: {
                        modePicker.visible = false
                        chooser.speakerChanged(modelData)
                    }
                }
            }
        }
    }
}
