import QtQuick 2.10
import "../Buttons"
import "../javascript/LayoutUnit.js" as LayoutUnit

// One entry of the band type menu.
Rectangle {
    id: entry

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int bandType: 1
    property bool isCurrent: false

    signal chosen(int bandType)

    implicitWidth: 60 * _unit
    implicitHeight: 60 * _unit
    radius: 6 * _unit
    color: isCurrent ? "#479efc" : "#283542"
    border.color: "#807F80"
    border.width: Math.max(1, _unit)

    EqBandTypeButton {
        anchors.fill: parent
        anchors.margins: 8 * _unit
        bandType: entry.bandType
        onDark: true
        onClicked: entry.chosen(entry.bandType)
    }
}
