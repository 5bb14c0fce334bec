import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// Shows or hides the crossover regions of the EQ plot.
Rectangle {
    id: toggle

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property string text: "XOver"
    property bool checked: true

    implicitWidth: 60 * _unit
    implicitHeight: 30 * _unit
    radius: 4 * _unit
    color: checked ? ViewStyle.kSelectedBackground : "#223e4c"
    border.color: checked ? "#83DBFC" : "#807F80"
    border.width: Math.max(1, _unit)
    opacity: mouseArea.pressed ? 0.7 : 1

    Text {
        anchors.centerIn: parent
        text: toggle.text
        textFormat: Text.PlainText
        color: toggle.checked ? "#FFFFFF" : ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: LayoutUnit.textPixels(14 * _unit, devicePixelRatio)
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        onClicked: toggle.checked = !toggle.checked
    }
}
