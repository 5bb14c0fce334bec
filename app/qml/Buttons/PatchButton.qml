import QtQuick 2.10

// The toolbar's patch button.
IconButton {
    iconSource: "qrc:/images/btn_patch.svg"
    iconSourceHovered: "qrc:/images/btn_patch_hover.svg"
    iconSourcePressed: "qrc:/images/btn_patch_pressed.svg"
}
