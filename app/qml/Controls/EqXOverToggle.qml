import QtQuick 2.10

// Shows or hides the crossover regions of the EQ plot.
Rectangle {
    id: toggle

    property string text: "XOver"
    property bool checked: true

    implicitWidth: 60 * devicePixelRatio
    implicitHeight: 30 * devicePixelRatio
    radius: 4 * devicePixelRatio
    color: checked ? "#479efc" : "#223e4c"
    border.color: checked ? "#83DBFC" : "#807F80"
    border.width: Math.max(1, devicePixelRatio)
    opacity: mouseArea.pressed ? 0.7 : 1

    Text {
        anchors.centerIn: parent
        text: toggle.text
        textFormat: Text.PlainText
        color: toggle.checked ? "#FFFFFF" : "#8F8F8F"
        font.family: applicationFont
        font.pixelSize: 14 * devicePixelRatio
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        onClicked: toggle.checked = !toggle.checked
    }
}
