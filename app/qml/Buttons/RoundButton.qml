import QtQuick 2.10

// A round push button with a short text (the keys of the PIN pad).
RVCommonButton {
    id: button

    sizeAuto: false
    minItemWidth: 70 * devicePixelRatio
    minItemHeight: 70 * devicePixelRatio
    cornerRadius: Math.min(width, height) / 2
    fontSize: Math.min(width, height) * 0.4
    borderWidth: Math.max(1, 2 * devicePixelRatio)
    rvColorBkgdIdle: "transparent"
    rvColorBkgdHovered: "#2c5a72"
    rvColorBkgdHighlighted: "#479efc"
    rvColorBorderIdle: "#83DBFC"
    rvColorBorderHovered: "#FFFFFF"
    rvColorBorderHighlighted: "#479efc"
}
