import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../../Buttons"
import "../../Controls"
import "../../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../../javascript/LogHelper.js" as LogHelper
import "../../javascript/BackKey.js" as BackKey
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/OutputValueOf.js" as OutputValueOf
import "../../javascript/ViewStyle.js" as ViewStyle

// Compressor editor of one output: threshold and ratio as fields, sliders and a graph, the
// compressor's level, on/off and undo. It follows the device values through the value lists
// while they are read; a lost device is said in the title and the editor keeps the values last
// read, faded, until the device's are read again.
Rectangle {
    id: editor

    // One unit for the whole screen, from its size.
    readonly property real layoutUnit: LayoutUnit.fromSize(width, height, devicePixelRatio)

    property int currentOutputIndex: 0

    readonly property var outputList: zrq.outputList()
    readonly property var output: zrq.getOutput(currentOutputIndex)
    readonly property bool isReadOnly: !zrq.isConnected || zrq.isHwMode || zrq.isLocked
                                       || !isCompressorRead

    readonly property real titleBarHeight: height > 0 ? Math.min(100 * layoutUnit, height / 5)
                                                      : 100 * layoutUnit
    readonly property real titleFontSize: 0.45 * titleBarHeight
    readonly property real paramFontSize: titleFontSize / 2
    readonly property real margin: 10 * layoutUnit

    // What the controls show: rows of the value lists (-1 until known) and the graph's values.
    property int thresholdRow: -1
    property int ratioRow: -1
    property int thresholdDeviceValue: 0
    property int ratioDeviceValue: 0
    property real thresholdDisplayValue: -18
    property real inverseCompressionRatio: 1

    readonly property bool thresholdListReady: thresholdModel.status === XmlListModel.Ready
                                               && thresholdModel.count > 0
    readonly property bool ratioListReady: ratioModel.status === XmlListModel.Ready
                                           && ratioModel.count > 0

    signal back
    signal readOnlyInteraction

    // The compressor of every output as last read, each kept for its own output: the outputs
    // screen's, which outlives the editor, or the editor's own when it stands alone.
    property QtObject keptCompressors: ownCompressors

    OutputValues {
        id: ownCompressors

        active: editor.keptCompressors === ownCompressors
        group: ZrqModel.ReadGroup_Compressor
        valueOf: OutputValueOf.compressor
        noValue: OutputValueOf.kNoCompressor
    }
    readonly property QtObject compressor: keptCompressors ? keptCompressors.at(currentOutputIndex)
                                                           : null
    readonly property bool isCompressorRead: compressor !== null && compressor.isRead
    readonly property var compressorValue: compressor !== null
                                           && (compressor.isRead || compressor.hasValue)
                                           ? compressor.value : null
    readonly property real compressorOpacity: compressor !== null ? compressor.shownOpacity : 0

    // The output itself, then every other linked output in list order when it is linked.
    function editedOutputs() {
        var outputs = [output]
        if (!output || !output.isLinked)
            return outputs
        for (var i = 0; i < outputList.count; ++i) {
            var other = zrq.getOutput(i)
            if (other && other !== output && other.isLinked)
                outputs.push(other)
        }
        return outputs
    }

    function titleNames() {
        if (!output)
            return ""
        if (!output.isLinked)
            return output.name
        var names = []
        for (var i = 0; i < outputList.count; ++i) {
            var other = zrq.getOutput(i)
            if (other && other.isLinked)
                names.push(other.name)
        }
        return names.join(" + ")
    }

    // Exact row of a device value; -1 when the list does not hold it.
    function rowOfDeviceValue(model, deviceValue) {
        for (var row = 0; row < model.count; ++row) {
            if (model.get(row).deviceValue === deviceValue)
                return row
        }
        return -1
    }

    function showThreshold() {
        if (!compressorValue || !thresholdListReady)
            return
        var deviceValue = compressorValue.threshold
        var row = rowOfDeviceValue(thresholdModel, deviceValue)
        if (row < 0)
            return
        thresholdRow = row
        thresholdDeviceValue = deviceValue
        thresholdDisplayValue = thresholdModel.get(row).displayValue
    }

    function showRatio() {
        if (!compressorValue || !ratioListReady)
            return
        var deviceValue = compressorValue.ratio
        var row = rowOfDeviceValue(ratioModel, deviceValue)
        if (row < 0)
            return
        ratioRow = row
        ratioDeviceValue = deviceValue
        inverseCompressionRatio = ratioModel.get(row).inverseValue
    }

    function setThreshold(deviceValue) {
        outputList.setCompressorThreshold(currentOutputIndex, deviceValue)
    }

    function setRatio(deviceValue) {
        outputList.setCompressorRatio(currentOutputIndex, deviceValue)
    }

    function setEditing(isEditing) {
        if (output)
            output.setIsEditingCompressor(isEditing)
    }

    function toggleCompression() {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var enable = !output.isCustomCompressionEnabled
        var outputs = editedOutputs()
        for (var i = 0; i < outputs.length; ++i) {
            outputs[i].setIsEditingCompressor(true)
            outputs[i].isCustomCompressionEnabled = enable
            outputs[i].setIsEditingCompressor(false)
        }
    }

    function undo() {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var outputs = editedOutputs()
        for (var i = 0; i < outputs.length; ++i)
            outputs[i].restoreBackup()
    }

    function takeFocusWhenShown() {
        if (zrq.activeScreen === "compressor")
            forceActiveFocus()
    }

    function logListError(model, name) {
        if (model.status === XmlListModel.Error)
            LogHelper.log("OutputCompressor", "loadList", name + ": " + model.errorString())
    }

    implicitWidth: 480 * devicePixelRatio
    implicitHeight: 320 * devicePixelRatio
    focus: true

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    onThresholdListReadyChanged: showThreshold()
    onRatioListReadyChanged: showRatio()
    onCompressorValueChanged: {
        showThreshold()
        showRatio()
    }
    Component.onCompleted: takeFocusWhenShown()
    property bool _backKeyDown: false

    onActiveFocusChanged: _backKeyDown = false
    Keys.onPressed: BackKey.pressed(editor, event, true)
    Keys.onReleased: {
        if (BackKey.released(editor, event))
            back()
    }

    Connections {
        target: zrq
        function onActiveScreenChanged() {
            editor.takeFocusWhenShown()
        }
    }

    XmlListModel {
        id: thresholdModel
        source: "qrc:/xml/thresholdList.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
        onStatusChanged: editor.logListError(thresholdModel, "thresholdList.xml")
    }

    XmlListModel {
        id: thresholdUnits
        source: "qrc:/xml/thresholdList.xml"
        query: "/paramList/uofLabels/uofLabel"
        XmlRole { name: "labelValue"; query: "labelValue/string()" }
    }

    XmlListModel {
        id: ratioModel
        source: "qrc:/xml/compressionRatio.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "compressionRatio/number()" }
        XmlRole { name: "inverseValue"; query: "inverseCompressionRatio/number()" }
        onStatusChanged: editor.logListError(ratioModel, "compressionRatio.xml")
    }

    XmlListModel {
        id: ratioUnits
        source: "qrc:/xml/compressionRatio.xml"
        query: "/paramList/uofLabels/uofLabel"
        XmlRole { name: "labelValue"; query: "labelValue/string()" }
    }

    // Swallows what the controls leave, so nothing below the panel reacts.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }

    Item {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: editor.titleBarHeight

        BackButton {
            id: backButton
            objectName: "backButton"
            direction: "left"
            anchors.left: parent.left
            anchors.leftMargin: editor.margin
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 2 * editor.margin
            height: width
            onClicked: editor.back()
        }

        Item {
            id: titleArea
            anchors.left: backButton.right
            anchors.leftMargin: editor.margin
            anchors.right: toolbar.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.rightMargin: editor.margin
            clip: true

            PanelTitle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                nameObjectName: "titleNames"
                name: editor.titleNames()
                suffix: " Edit Compressor" + StringUtils.offlineSuffix(zrq.isConnected)
                fontSize: editor.titleFontSize
            }
        }

        // Undo stands left of the on/off button.
        Item {
            id: toolbar
            anchors.right: parent.right
            anchors.rightMargin: editor.margin
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 2 * onOffButton.width + editor.margin

            RVCommonButton {
                id: undoButton
                objectName: "undoButton"
                anchors.right: onOffButton.left
                anchors.rightMargin: editor.margin
                anchors.verticalCenter: parent.verticalCenter
                text: "Undo"
                isPushButton: true
                visible: editor.output !== null && editor.output.hasBackup && !zrq.isHwMode
                width: 90 * layoutUnit
                height: 0.6 * editor.titleBarHeight
                opacity: editor.isReadOnly ? 0.5 : 1
                onClicked: editor.undo()
            }

            RVCommonButton {
                id: onOffButton
                objectName: "onOffButton"
                readonly property bool isOn: editor.compressorValue !== null
                                             && editor.compressorValue.isOn
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: isOn ? "On" : "Off"
                isPushButton: true
                setActivated: isOn
                rvColorTextIdle: ViewStyle.kOffTextColor
                rvColorBkgdActivated: ViewStyle.kSelectedBackground
                width: 90 * layoutUnit
                height: 0.6 * editor.titleBarHeight
                opacity: editor.isReadOnly ? 0.5 * editor.compressorOpacity : 1
                onClicked: editor.toggleCompression()
            }
        }
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.margins: editor.margin

        readonly property real graphSize: Math.max(0, Math.min(height, width * 0.55))

        Column {
            id: rows
            anchors.left: parent.left
            anchors.top: parent.top
            width: content.width - content.graphSize - editor.margin
            spacing: editor.margin

            readonly property real fieldWidth: 110 * layoutUnit
            readonly property real fieldHeight: 36 * layoutUnit
            readonly property real sliderHeight: 30 * layoutUnit

            Row {
                height: rows.fieldHeight
                Text {
                    id: thresholdLabel
                    text: "Threshold:     "
                    color: ViewStyle.kLabelTextColor
                    font.family: applicationFont
                    font.pixelSize: editor.paramFontSize
                    anchors.verticalCenter: parent.verticalCenter
                }
                SlideField {
                    id: thresholdField
                    objectName: "thresholdField"
                    opacity: editor.compressorOpacity
                    width: rows.fieldWidth
                    height: rows.fieldHeight
                    valuesModels: [thresholdModel]
                    unitOfMeasuresModel: thresholdUnits
                    deviceValue: editor.thresholdDeviceValue
                    minValue: 0
                    maxValue: Math.max(0, thresholdModel.count - 1)
                    precision: 1
                    isSliderVisible: false
                    isReadOnly: editor.isReadOnly
                    onNotifyDeviceValueChanged: {
                        if (editor.thresholdListReady)
                            editor.setThreshold(devValue)
                    }
                    onNotifyEditingStarted: editor.setEditing(true)
                    onNotifyEditingEnded: editor.setEditing(false)
                    onReadOnlyInteraction: editor.readOnlyInteraction()
                }
            }

            OrviSlider {
                id: thresholdSlider
                objectName: "thresholdSlider"
                opacity: editor.compressorOpacity
                width: rows.width
                height: rows.sliderHeight
                minimumValue: 0
                maximumValue: 120
                stepSize: 1
                resetValue: 0
                value: Math.max(0, editor.thresholdRow)
                isReadOnly: editor.isReadOnly
                onValueMoved: {
                    if (!editor.thresholdListReady)
                        return
                    var row = Math.max(0, Math.min(thresholdModel.count - 1, Math.round(newValue)))
                    editor.setThreshold(thresholdModel.get(row).deviceValue)
                }
                onNotifyEditingStarted: editor.setEditing(true)
                onNotifyEditingEnded: editor.setEditing(false)
                onReadOnlyInteraction: editor.readOnlyInteraction()
            }

            Row {
                height: rows.fieldHeight
                Text {
                    text: "Ratio:         "
                    color: ViewStyle.kLabelTextColor
                    font.family: applicationFont
                    font.pixelSize: editor.paramFontSize
                    anchors.verticalCenter: parent.verticalCenter
                    width: thresholdLabel.width
                }
                SlideField {
                    id: ratioField
                    objectName: "ratioField"
                    opacity: editor.compressorOpacity
                    width: rows.fieldWidth
                    height: rows.fieldHeight
                    valuesModels: [ratioModel]
                    unitOfMeasuresModel: ratioUnits
                    deviceValue: editor.ratioDeviceValue
                    minValue: 0
                    maxValue: Math.max(0, ratioModel.count - 1)
                    precision: 1
                    enableInfiniteAtLast: true
                    isSliderVisible: false
                    isReadOnly: editor.isReadOnly
                    onNotifyDeviceValueChanged: {
                        if (editor.ratioListReady)
                            editor.setRatio(devValue)
                    }
                    onNotifyEditingStarted: editor.setEditing(true)
                    onNotifyEditingEnded: editor.setEditing(false)
                    onReadOnlyInteraction: editor.readOnlyInteraction()
                }
            }

            OrviSlider {
                id: ratioSlider
                objectName: "ratioSlider"
                opacity: editor.compressorOpacity
                width: rows.width
                height: rows.sliderHeight
                minimumValue: 0
                maximumValue: 10
                stepSize: 1
                resetValue: 0
                value: Math.max(0, editor.ratioRow)
                isReadOnly: editor.isReadOnly
                onValueMoved: {
                    if (!editor.ratioListReady)
                        return
                    var row = Math.max(0, Math.min(ratioModel.count - 1, Math.round(newValue)))
                    editor.setRatio(ratioModel.get(row).deviceValue)
                }
                onNotifyEditingStarted: editor.setEditing(true)
                onNotifyEditingEnded: editor.setEditing(false)
                onReadOnlyInteraction: editor.readOnlyInteraction()
            }

            Item {
                id: levelRow
                width: rows.width
                readonly property real meterWidth: Math.min(4 * editor.titleBarHeight, rows.width)
                readonly property real meterHeight: 16 * layoutUnit
                readonly property bool isBeside: levelLabel.width + meterWidth <= width
                height: isBeside ? Math.max(levelLabel.height, meterHeight)
                                 : levelLabel.height + editor.margin / 2 + meterHeight

                Text {
                    id: levelLabel
                    text: "Level:          "
                    color: ViewStyle.kLabelTextColor
                    font.family: applicationFont
                    font.pixelSize: editor.paramFontSize
                }
                HorizontalVUMeter {
                    id: levelMeter
                    objectName: "levelMeter"
                    opacity: editor.compressorOpacity
                    x: levelRow.isBeside ? levelLabel.width : 0
                    y: levelRow.isBeside ? (levelLabel.height - height) / 2
                                         : levelLabel.height + editor.margin / 2
                    width: levelRow.meterWidth
                    height: levelRow.meterHeight
                    minValue: 0
                    maxValue: 255
                    currentValue: editor.output ? editor.output.compressionLevel : 0
                    enableMaxReached: false
                    rotation: 180
                }
            }
        }

        CompressorControl {
            id: graph
            objectName: "compressorGraph"
            opacity: editor.compressorOpacity
            anchors.right: parent.right
            anchors.top: parent.top
            width: content.graphSize
            height: content.graphSize
            handleSize: 60 * layoutUnit
            minThreshold: editor.thresholdListReady ? thresholdModel.get(0).displayValue : -60
            maxThreshold: editor.thresholdListReady
                          ? thresholdModel.get(thresholdModel.count - 1).displayValue : 0
            thresholdSteps: 6
            threshold: editor.thresholdDisplayValue
            inverseCompressionRatio: editor.inverseCompressionRatio
            isCompressionEnabled: editor.compressorValue !== null && editor.compressorValue.isOn
            isReadOnly: editor.isReadOnly
            // The graph moves in tenths of a dB and of the inverse, finer than the lists' rows: a
            // move is a step only when it reaches another row than the output holds, and only a
            // step is written (and reaches the linked outputs).
            onThresholdMoved: {
                if (!editor.thresholdListReady)
                    return
                var deviceValue = XmlModelHelper.getDeviceValueFromDisplayValue(thresholdModel,
                                                                                 newThreshold)
                if (deviceValue !== editor.output.compressionThreshold)
                    editor.setThreshold(deviceValue)
            }
            onRatioMoved: {
                if (!editor.ratioListReady)
                    return
                var ratio = newInverse === 0 ? 100 : 1 / newInverse
                var deviceValue = XmlModelHelper.getDeviceValueFromDisplayValue(ratioModel, ratio)
                if (deviceValue !== editor.output.compressionRatio)
                    editor.setRatio(deviceValue)
            }
            onNotifyEditingStarted: editor.setEditing(true)
            onNotifyEditingEnded: editor.setEditing(false)
            onReadOnlyInteraction: editor.readOnlyInteraction()
        }
    }
}
