import QtQuick 2.10

// The toolbar's lock button.
IconButton {
    iconSource: "qrc:/images/btn_lock.svg"
    iconSourceHovered: "qrc:/images/btn_lock_hover.svg"
    iconSourcePressed: "qrc:/images/btn_lock_pressed.svg"
}
