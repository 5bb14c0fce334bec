import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A thin separator line between rows.
Rectangle {
    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)
    implicitWidth: Math.max(1, _unit)
    implicitHeight: Math.max(1, _unit)
    color: "#838992"
    opacity: 0.5
}
