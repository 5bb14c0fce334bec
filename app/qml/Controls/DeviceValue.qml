import QtQuick 2.10
import "../javascript/ViewStyle.js" as ViewStyle

// A device value as a view shows it. While isRead (the model's group of that value has been read
// since the device was connected, and the value is not the one that says it is unknown) value
// follows source. Otherwise value keeps the last value it followed, so that a lost device leaves
// its values on screen rather than the model's defaults, and shownOpacity fades the control to
// say they are not current. A control that never followed a value (hasValue false) shows no
// value: its source is a default. It is hidden (shownOpacity), or, where the view keeps its place
// and says why (placedOpacity), blank and faded.
QtObject {
    property var source
    // A bit of the model's readGroups (ZrqModel.ReadGroup_...); 0: the value has no group.
    property int group: 0
    // With hasUnknownValue, a source equal to unknownValue is not the device's (the device
    // type's 255) and is never followed.
    property bool hasUnknownValue: false
    property var unknownValue
    readonly property bool isRead: _isCurrent(zrq.readGroups, source)
    property bool hasValue: false
    readonly property var value: isRead || !hasValue ? source : _kept
    readonly property real shownOpacity: isRead ? 1 : hasValue ? ViewStyle.kStaleOpacity : 0
    // A value to show: the device's, or one kept.
    readonly property bool isKnown: isRead || hasValue
    readonly property real placedOpacity: isRead ? 1 : ViewStyle.kStaleOpacity

    property var _kept

    function _isCurrent(readGroups, shown) {
        return (group === 0 || (readGroups & group) === group)
                && !(hasUnknownValue && shown === unknownValue)
    }

    // Asks the model itself rather than isRead: a change of source and of what says whether it
    // is read may come from one signal, in either order.
    function _follow() {
        if (!_isCurrent(zrq.readGroups, source))
            return
        _kept = source
        hasValue = true
    }

    onSourceChanged: _follow()
    onIsReadChanged: _follow()
    Component.onCompleted: _follow()
}
