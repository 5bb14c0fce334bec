import QtQuick 2.10
import "../../../Controls"

// The output's level meter.
Item {
    id: row

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * devicePixelRatio

    readonly property real _margin: 6 * devicePixelRatio

    height: 90 * devicePixelRatio

    Text {
        id: title

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        anchors.top: parent.top
        anchors.topMargin: row._margin
        text: "Out level"
        color: "#838992"
        font.family: applicationFont
        font.pixelSize: row.titleFontSize / 2
    }

    HorizontalVUMeter {
        objectName: "outLevelMeter" + row.outputIndex
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: row._margin
        width: Math.min(400 * devicePixelRatio, row.width - 2 * row._margin)
        height: Math.min(20 * devicePixelRatio, row.height - title.height - 3 * row._margin)
        minValue: 0
        maxValue: 255
        currentValue: row.output ? row.output.outputLevel : 0
        enableMaxReached: true
        styleType: "dark"
    }
}
