import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A round push button with a short text (the keys of the PIN pad).
RVCommonButton {
    id: button

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    sizeAuto: false
    minItemWidth: 70 * _unit
    minItemHeight: 70 * _unit
    cornerRadius: Math.min(width, height) / 2
    fontSize: LayoutUnit.textPixels(Math.min(width, height) * 0.4, devicePixelRatio)
    borderWidth: Math.max(1, 2 * _unit)
    rvColorBkgdIdle: "transparent"
    rvColorBkgdHovered: "#2c5a72"
    rvColorBkgdHighlighted: "#479efc"
    rvColorBorderIdle: "#83DBFC"
    rvColorBorderHovered: "#FFFFFF"
    rvColorBorderHighlighted: "#479efc"
}
