import QtQuick 2.10

// Hides or shows a panel: each click toggles checked; checked turns the picture upside down.
IconButton {
    id: button

    property bool checked: false

    iconSource: "qrc:/images/btnHide.svg"
    iconSourceHovered: "qrc:/images/btnHide_hover.svg"
    iconSourcePressed: "qrc:/images/btnHide_pressed.svg"
    rotation: checked ? 180 : 0

    onClicked: checked = !checked
}
