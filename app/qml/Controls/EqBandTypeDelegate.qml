import QtQuick 2.10
import "../Buttons"

// One entry of the band type menu.
Rectangle {
    id: entry

    property int bandType: 1
    property bool isCurrent: false

    signal chosen(int bandType)

    implicitWidth: 60 * devicePixelRatio
    implicitHeight: 60 * devicePixelRatio
    radius: 6 * devicePixelRatio
    color: isCurrent ? "#479efc" : "#283542"
    border.color: "#807F80"
    border.width: Math.max(1, devicePixelRatio)

    EqBandTypeButton {
        anchors.fill: parent
        anchors.margins: 8 * devicePixelRatio
        bandType: entry.bandType
        onDark: true
        onClicked: entry.chosen(entry.bandType)
    }
}
