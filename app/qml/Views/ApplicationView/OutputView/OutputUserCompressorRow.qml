import QtQuick 2.10
import "../../../Controls"
import "../../../javascript/LayoutUnit.js" as LayoutUnit
import "../../../javascript/ViewStyle.js" as ViewStyle

// The output's compression meter: it grows from the right, without the peak mark.
Item {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit

    readonly property real _margin: 6 * _unit

    height: 90 * _unit

    Text {
        id: title

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        anchors.top: parent.top
        anchors.topMargin: row._margin
        text: "User Compressor"
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: row.titleFontSize / 2
    }

    HorizontalVUMeter {
        objectName: "compressionMeter" + row.outputIndex
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: row._margin
        width: Math.min(400 * _unit, row.width - 2 * row._margin)
        height: Math.min(20 * _unit, row.height - title.height - 3 * row._margin)
        rotation: 180
        minValue: 0
        maxValue: 255
        currentValue: row.output ? row.output.compressionLevel : 0
        // No level comes from a lost device.
        opacity: zrq.isConnected ? 1 : ViewStyle.kStaleOpacity
        enableMaxReached: false
        styleType: "dark"
    }
}
