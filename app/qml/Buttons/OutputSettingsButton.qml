import QtQuick 2.10

// The toolbar's output settings button.
IconButton {
    iconSource: "qrc:/images/btn_output_settings.svg"
    iconSourceHovered: "qrc:/images/btn_output_settings_hover.svg"
    iconSourcePressed: "qrc:/images/btn_output_settings_pressed.svg"
}
