import QtQuick 2.10
import "../../Controls"
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/ViewStyle.js" as ViewStyle

// One input of the inputs screen: its kind and its level meter, side by side, or stacked when the
// column is too narrow (the label above on even rows, below on odd rows).
Item {
    id: input

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int inputIndex: -1
    property string typeText: ""
    property int levelValue: 0

    readonly property real _margin: 6 * _unit
    readonly property real _fontSize: 23 * _unit
    readonly property real _minMeterWidth: 100 * _unit
    readonly property real _labelWidth: widestLabel.advanceWidth
    readonly property bool isStacked: _labelWidth + _minMeterWidth + 3 * _margin > width
    readonly property bool _labelBelow: isStacked && inputIndex % 2 === 1

    objectName: "inputRow" + inputIndex
    height: 75 * _unit

    // Every label takes the room of the widest one.
    TextMetrics {
        id: widestLabel

        font.family: applicationFont
        font.pixelSize: input._fontSize
        text: "AES/EBU R"
    }

    Text {
        id: label

        objectName: "inputLabel" + input.inputIndex
        x: input._margin
        y: input.isStacked ? (input._labelBelow ? input.height / 2 : 0) : 0
        width: input.isStacked ? input.width - 2 * input._margin : input._labelWidth
        height: input.isStacked ? input.height / 2 : input.height
        verticalAlignment: Text.AlignVCenter
        text: input.typeText
        textFormat: Text.PlainText
        color: "#83DBFC"
        elide: Text.ElideRight
        font.family: applicationFont
        font.pixelSize: input._fontSize
    }

    HorizontalVUMeter {
        objectName: "inputMeter" + input.inputIndex
        readonly property real _space: input.isStacked
                                        ? input.width - 2 * input._margin
                                        : input.width - input._labelWidth - 3 * input._margin

        x: input.isStacked ? input._margin : input._labelWidth + 2 * input._margin
        width: Math.max(0, Math.min(400 * _unit, input.width * 0.65, _space))
        height: Math.min(20 * _unit, input.height / 3)
        y: input.isStacked ? (input._labelBelow ? input.height / 4 : input.height * 3 / 4) - height / 2
                           : (input.height - height) / 2
        minValue: 0
        maxValue: 255
        currentValue: input.levelValue
        // No level comes from a lost device.
        opacity: zrq.isConnected ? 1 : ViewStyle.kStaleOpacity
        enableMaxReached: true
        styleType: "dark"
    }
}
