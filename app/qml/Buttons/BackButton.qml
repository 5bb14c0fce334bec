import QtQuick 2.10

// The round arrow that leaves a page or a screen; direction is "up", "down", "left" or "right".
IconButton {
    property string direction: "left"

    iconSource: "qrc:/images/back_icon_" + direction + ".svg"
    iconSourceHovered: "qrc:/images/back_icon_" + direction + "_hover.svg"
    iconSourcePressed: "qrc:/images/back_icon_" + direction + "_pressed.svg"
}
