import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../../Buttons"
import "../../Controls"
import "../../javascript/BackKey.js" as BackKey
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/OutputValueOf.js" as OutputValueOf

// The outputs screen: one column per output with its speaker, gains, delay, patch, compressor and
// meters, the bar that links outputs, and the compressor editor and speaker panel that open over
// it. Edits go to the output list and items of the device model; while no device is connected,
// or it is locked or in hardware mode, the editing controls refuse and the screen reports
// readOnlyInteraction. A lost device is said in the title, and the columns keep the values last
// read, faded, until the device's are read again.
Item {
    id: screen

    // One unit for the whole screen, from its size.
    readonly property real layoutUnit: LayoutUnit.fromSize(width, height, devicePixelRatio)

    objectName: "outputScreen"

    property int currentOutputIndex: 0
    property bool _delayListWanted: false
    readonly property var _delayValues: [delayTimeColumn, delayMeterColumn, delayFeetColumn]
    // The compressor editor's backup waits for the values of the output it was opened for.
    property bool _isCompressorBackupDue: false
    readonly property QtObject _editedCompressor: keptCompressors.at(currentOutputIndex)
    readonly property bool isEditedCompressorRead: _editedCompressor !== null
                                                   && _editedCompressor.isRead

    readonly property QtObject outputList: zrq.outputList()
    readonly property bool isReadOnly: !zrq.isConnected || zrq.isLocked || zrq.isHwMode
    // Current: the current item of the screen list (or no list at all) and the active screen.
    readonly property bool isCurrentScreen: (ListView.view ? ListView.isCurrentItem : true)
                                            && zrq.activeScreen === "output"

    readonly property real _titleBarHeight: height > 0 ? Math.min(100 * layoutUnit, height / 5)
                                                       : 100 * layoutUnit
    readonly property real _titleFontSize: _titleBarHeight * 0.45
    readonly property real _linkageBarHeight: _titleBarHeight * 0.6
    readonly property real _switchWidth: _titleBarHeight * 1.2
    readonly property real _radius: 6 * layoutUnit
    readonly property real _scrollBarWidth: 15 * layoutUnit
    readonly property real _margin: 6 * layoutUnit

    signal backButtonClicked
    signal readOnlyInteraction

    // What was last read of every output's compressor, speaker and variant, each kept for its
    // own output: the panels are made anew each time they open, and with the device away a panel
    // shows what was read for the output it shows, or nothing.
    OutputValues {
        id: keptCompressors

        group: ZrqModel.ReadGroup_Compressor
        valueOf: OutputValueOf.compressor
        noValue: OutputValueOf.kNoCompressor
    }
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

    // Whether the columns' values were ever read: the device may have gone before the screen
    // was first shown, and the rows then stand blank.
    DeviceValue {
        id: columnValues

        group: ZrqModel.ReadGroup_Gains | ZrqModel.ReadGroup_Delays | ZrqModel.ReadGroup_OutputPatch
               | ZrqModel.ReadGroup_Compressor
    }

    // The front gain row follows the last device type known: it keeps its place while the
    // device is away.
    DeviceValue {
        id: deviceType

        source: zrq.deviceType
        hasUnknownValue: true
        unknownValue: 255
    }

    function editSpeaker(channelIndex) {
        currentOutputIndex = channelIndex
        zrq.activeScreen = "speakerAndMode"
        panels.itemAt(1).open()
    }

    function editCompressor(channelIndex) {
        currentOutputIndex = channelIndex
        zrq.activeScreen = "compressor"
        _isCompressorBackupDue = true
        panels.itemAt(0).open()
        takeCompressorBackupOnceRead()
    }

    // The output, or every linked output in list order when it is linked: the outputs a
    // compressor edit of that output reaches.
    function compressorOutputs(channelIndex) {
        var edited = zrq.getOutput(channelIndex)
        if (!edited)
            return []
        if (!edited.isLinked)
            return [edited]
        var targets = []
        for (var i = 0; i < outputList.count; ++i) {
            var output = zrq.getOutput(i)
            if (output && output.isLinked)
                targets.push(output)
        }
        return targets
    }

    // The editor's Undo takes its outputs back to the compressor they had when it was opened, as
    // read from the device: an editor opened before the values are read keeps them once they
    // come, never those of a device not read yet, which Undo would write.
    function takeCompressorBackupOnceRead() {
        if (!_isCompressorBackupDue)
            return
        if (!panels.itemAt(0).isOpen) {
            _isCompressorBackupDue = false
            return
        }
        if (!isEditedCompressorRead)
            return
        _isCompressorBackupDue = false
        var outputs = compressorOutputs(currentOutputIndex)
        for (var i = 0; i < outputs.length; ++i)
            outputs[i].saveBackup()
    }

    onIsEditedCompressorReadChanged: takeCompressorBackupOnceRead()

    // The compressor of the output, or of every linked output in list order when it is linked,
    // each switched between its own editing flags.
    function switchCompressor(channelIndex, turnOn) {
        var targets = compressorOutputs(channelIndex)
        for (var t = 0; t < targets.length; ++t) {
            targets[t].setIsEditingCompressor(true)
            targets[t].isCustomCompressionEnabled = turnOn
            targets[t].setIsEditingCompressor(false)
        }
    }

    function followCurrentScreen() {
        if (isCurrentScreen) {
            _delayListWanted = true
            forceActiveFocus()
        } else {
            focus = false
        }
    }

    onIsCurrentScreenChanged: followCurrentScreen()
    Component.onCompleted: followCurrentScreen()

    property bool _backKeyDown: false

    onActiveFocusChanged: _backKeyDown = false
    Keys.onPressed: BackKey.pressed(screen, event, isCurrentScreen)
    Keys.onReleased: {
        if (BackKey.released(screen, event))
            backButtonClicked()
    }

    // The value lists the columns convert through.
    XmlListModel {
        id: gainList

        source: "qrc:/xml/gainList.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }
    XmlListModel {
        id: gainUnits

        source: "qrc:/xml/gainList.xml"
        query: "/paramList/uofLabels"
        XmlRole { name: "labelValue"; query: "uofLabel/string()" }
    }
    // The delay list is long to read: it is read once, when the screen is first shown, and
    // each unit's column is offered to the fields as a list of its own. A column computes its
    // rows from the device value (steps of 1/12 ms; the distance sound travels in that time at
    // 340 m/s, 0.3048 m to the foot), and so shows a delay the device holds beyond the list's
    // last row (190 ms) as its rows are shown.
    XmlListModel {
        id: delayList

        source: screen._delayListWanted ? "qrc:/xml/delayList.xml" : ""
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "timeValue"; query: "timeValue/number()" }
        XmlRole { name: "meterValue"; query: "meterValue/number()" }
        XmlRole { name: "feetValue"; query: "feetValue/number()" }
    }
    XmlListModel {
        id: delayUnits

        source: screen._delayListWanted ? "qrc:/xml/delayList.xml" : ""
        query: "/paramList/uofLabels/uofLabel"
        XmlRole { name: "labelValue"; query: "labelValue/string()" }
    }
    QtObject {
        id: delayTimeColumn

        readonly property int count: delayList.count
        readonly property int status: delayList.status

        function get(row) {
            var entry = delayList.get(row)
            return { "deviceValue": entry.deviceValue, "displayValue": entry.timeValue }
        }
        function displayValueOf(deviceValue) {
            return deviceValue / 12
        }
    }
    QtObject {
        id: delayMeterColumn

        readonly property int count: delayList.count
        readonly property int status: delayList.status

        function get(row) {
            var entry = delayList.get(row)
            return { "deviceValue": entry.deviceValue, "displayValue": entry.meterValue }
        }
        function displayValueOf(deviceValue) {
            return deviceValue / 12 * 0.34
        }
    }
    QtObject {
        id: delayFeetColumn

        readonly property int count: delayList.count
        readonly property int status: delayList.status

        function get(row) {
            var entry = delayList.get(row)
            return { "deviceValue": entry.deviceValue, "displayValue": entry.feetValue }
        }
        function displayValueOf(deviceValue) {
            return deviceValue / 12 * 0.34 / 0.3048
        }
    }

    Item {
        id: titleBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: screen._titleBarHeight

        BackButton {
            id: backButton

            objectName: "outputBackButton"
            anchors.left: parent.left
            anchors.leftMargin: screen._margin
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 2 * screen._margin
            height: width
            direction: "up"

            onClicked: screen.backButtonClicked()
        }

        PanelTitle {
            anchors.left: backButton.right
            anchors.leftMargin: screen._margin
            anchors.right: parent.right
            anchors.rightMargin: 2 * screen._margin
            anchors.verticalCenter: parent.verticalCenter
            nameObjectName: "outputTitleName"
            suffixObjectName: "outputTitleSuffix"
            name: zrq.name
            suffix: " Processing and Outputs" + StringUtils.offlineSuffix(zrq.isConnected)
            fontSize: screen._titleFontSize
        }
    }

    NotReadNote {
        id: notReadNote

        objectName: "outputNotReadNote"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.margins: screen._margin
        anchors.topMargin: 0
        visible: !zrq.isConnected && !columnValues.isKnown
    }

    Rectangle {
        id: outputPanel

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: notReadNote.bottom
        anchors.topMargin: notReadNote.visible ? screen._margin : 0
        anchors.bottom: linkageBar.top
        anchors.leftMargin: screen._margin
        anchors.rightMargin: screen._margin
        color: "transparent"
        radius: screen._radius
        border.color: "#479efc"
        border.width: 1

        Flickable {
            id: outputFlickable

            objectName: "outputFlickable"
            // The columns, clear of the scroll bar that lies over the right edge.
            readonly property real columnsWidth: width - scrollBar.space

            anchors.fill: parent
            anchors.margins: 1
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: columnsWidth
            contentHeight: columns.height
            interactive: contentHeight > height

            // No polling while the user scrolls the columns, by the list or by its scroll bar.
            readonly property bool isScrolledByHand: dragging || scrollBar.isDragging

            onIsScrolledByHandChanged: zrq.activeScreen = isScrolledByHand ? "invalid" : "output"

            Row {
                id: columns

                Repeater {
                    id: outputColumns

                    model: screen.outputList

                    // Every column has the same rows: the first one's keep the list's place.
                    onItemAdded: {
                        if (index === 0)
                            outputPlace.rows = item.rowColumn
                    }

                    delegate: OutputProcessingDelegate {
                        width: outputFlickable.columnsWidth / Math.max(1, outputColumns.count)
                        height: implicitHeight
                        outputIndex: index
                        output: zrq.getOutput(index)
                        outputList: screen.outputList
                        titleFontSize: screen._titleFontSize
                        isReadOnly: screen.isReadOnly
                        hasFrontGain: deviceType.value < 2
                        hasSeparator: index < outputColumns.count - 1
                        gainValues: gainList
                        gainLabels: gainUnits
                        delayValues: screen._delayValues
                        delayLabels: delayUnits

                        onReadOnlyInteraction: screen.readOnlyInteraction()
                        onSpeakerClicked: screen.editSpeaker(channelIndex)
                        onCompressorClicked: {
                            screen.outputList.setSelectedChannelIndex(channelIndex)
                            screen.editCompressor(channelIndex)
                        }
                        onCompressorSwitched: {
                            if (screen.isReadOnly)
                                screen.readOnlyInteraction()
                            else
                                screen.switchCompressor(channelIndex, turnOn)
                        }
                    }
                }
            }
        }

        // The row at the top of the list, and how far into it, stay there through a resize.
        ListPlaceKeeper {
            id: outputPlace

            flickable: outputFlickable
        }

        ScrollBar {
            id: scrollBar

            objectName: "outputScrollBar"
            margin: screen._radius / 2
            width: screen._scrollBarWidth
            flickable: outputFlickable
        }
    }

    Item {
        id: linkageBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: screen._margin
        anchors.rightMargin: screen._margin
        height: screen._linkageBarHeight

        // Each check under the middle of its column (the column's width less its separator).
        readonly property real _columnWidth: outputFlickable.columnsWidth
                                             / Math.max(1, linkages.count)
        readonly property real _checkSize: height * 0.8
        readonly property real _lastCheckRight: outputFlickable.x + _checkSize / 2
                                                + _columnWidth * (linkages.count - 0.5)

        Repeater {
            id: linkages

            model: screen.outputList

            delegate: LinkageDelegate {
                x: outputFlickable.x + index * linkageBar._columnWidth
                width: linkageBar._columnWidth - (index < linkages.count - 1 ? 1 : 0)
                height: linkageBar.height
                outputIndex: index
                output: zrq.getOutput(index)
                outputList: screen.outputList
            }
        }

        LabeledSwitch {
            id: absoluteSwitch

            objectName: "absoluteLinkSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // Narrower where the full width would reach the last check.
            width: Math.min(screen._switchWidth,
                            linkageBar.width - linkageBar._lastCheckRight - screen._margin)
            height: parent.height * 0.7
            fontSize: height * 0.45
            model: ["Abs", "Rel"]
            currentIndex: zrq.isAbsoluteLink ? 0 : 1

            onChoiceClicked: {
                zrq.isAbsoluteLink = index === 0
                currentIndex = Qt.binding(function () { return zrq.isAbsoluteLink ? 0 : 1 })
            }
        }
    }

    // The compressor editor and the speaker panel, each built when it opens and released once it
    // has faded out.
    Repeater {
        id: panels

        model: [
            { "name": "compressorPanel", "source": "qrc:/Views/ApplicationView/OutputCompressor.qml" },
            { "name": "speakerPanel",
              "source": "qrc:/Views/ApplicationView/OutputSpeakerAndVariantControl.qml" }
        ]

        delegate: Item {
            id: panel

            property bool isOpen: false

            function open() {
                loader.active = true
                isOpen = true
            }

            function close() {
                isOpen = false
                zrq.activeScreen = "output"
            }

            objectName: modelData.name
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

                objectName: modelData.name + "Loader"
                anchors.fill: parent
                active: false
                asynchronous: true
                source: active ? modelData.source : ""

                onLoaded: {
                    if (item.keptCompressors !== undefined)
                        item.keptCompressors = keptCompressors
                    if (item.keptSpeakerIds !== undefined)
                        item.keptSpeakerIds = keptSpeakerIds
                    if (item.keptVariants !== undefined)
                        item.keptVariants = keptVariants
                    if (item.currentOutputIndex !== undefined)
                        item.currentOutputIndex = Qt.binding(function () {
                            return screen.currentOutputIndex
                        })
                    if (item.back !== undefined)
                        item.back.connect(panel.close)
                    if (item.readOnlyInteraction !== undefined)
                        item.readOnlyInteraction.connect(screen.readOnlyInteraction)
                }
            }

            Image {
                id: busyIndicator

                objectName: modelData.name + "Busy"
                anchors.centerIn: parent
                width: 60 * layoutUnit
                height: width
                source: "qrc:/images/busyIndicator_white.png"
                visible: loader.status !== Loader.Ready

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
}
