import QtQuick 2.10
import "../javascript/ViewStyle.js" as ViewStyle

// The colour set of a button: one colour per part and look, and the colours of the current look.
// The look is chosen by the flags below, strongest first: highlighted (pressed), activated,
// multiple, hovered, idle.
Item {
    id: rvItem

    // "dark" (the views' palette) or "light"; it chooses the defaults of the colours below.
    property string rvStyle: "dark"
    readonly property bool _isLight: rvStyle === "light"

    property bool isActivated: false
    property bool isMultiple: false
    property bool isHovered: false
    property bool isHighlighted: false

    property color rvColorBkgdIdle: _isLight ? "#FFFFFF" : "#223e4c"
    property color rvColorBkgdActivated: ViewStyle.kSelectedBackground
    property color rvColorBkgdMultiple: _isLight ? "#BFD9F7" : "#2f6f8f"
    property color rvColorBkgdHovered: _isLight ? "#E6F1FE" : "#2c5a72"
    property color rvColorBkgdHighlighted: "#1482A6"

    property color rvColorTextIdle: _isLight ? "#223e4c" : "#83DBFC"
    property color rvColorTextActivated: "#FFFFFF"
    property color rvColorTextMultiple: "#FFFFFF"
    property color rvColorTextHovered: _isLight ? "#1482A6" : "#FFFFFF"
    property color rvColorTextHighlighted: "#FFFFFF"

    property color rvColorImageIdle: _isLight ? "#223e4c" : "#83DBFC"
    property color rvColorImageActivated: "#FFFFFF"
    property color rvColorImageMultiple: "#FFFFFF"
    property color rvColorImageHovered: _isLight ? "#1482A6" : "#FFFFFF"
    property color rvColorImageHighlighted: "#FFFFFF"

    property color rvColorBorderIdle: "#479efc"
    property color rvColorBorderActivated: "#479efc"
    property color rvColorBorderMultiple: "#479efc"
    property color rvColorBorderHovered: "#83DBFC"
    property color rvColorBorderHighlighted: "#1482A6"

    readonly property color rvBkgdColor: _pick(rvColorBkgdIdle, rvColorBkgdActivated,
                                               rvColorBkgdMultiple, rvColorBkgdHovered,
                                               rvColorBkgdHighlighted)
    readonly property color rvTextColor: _pick(rvColorTextIdle, rvColorTextActivated,
                                               rvColorTextMultiple, rvColorTextHovered,
                                               rvColorTextHighlighted)
    readonly property color rvImageColor: _pick(rvColorImageIdle, rvColorImageActivated,
                                                rvColorImageMultiple, rvColorImageHovered,
                                                rvColorImageHighlighted)
    readonly property color rvBorderColor: _pick(rvColorBorderIdle, rvColorBorderActivated,
                                                 rvColorBorderMultiple, rvColorBorderHovered,
                                                 rvColorBorderHighlighted)

    function _pick(idle, activated, multiple, hovered, highlighted) {
        if (isHighlighted)
            return highlighted
        if (isActivated)
            return activated
        if (isMultiple)
            return multiple
        if (isHovered)
            return hovered
        return idle
    }
}
