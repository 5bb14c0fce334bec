import QtQuick 2.10

// The toolbar's settings button.
IconButton {
    iconSource: "qrc:/images/btnSettings.svg"
    iconSourceHovered: "qrc:/images/btnSettings_hover.svg"
    iconSourcePressed: "qrc:/images/btnSettings_pressed.svg"
}
