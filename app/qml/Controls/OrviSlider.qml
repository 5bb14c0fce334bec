import QtQuick 2.10
import QtQml 2.14
import "../javascript/LayoutUnit.js" as LayoutUnit

// A horizontal slider. Dragging moves the handle in steps of stepSize and emits valueMoved; while
// dragging, value follows the handle, and a binding on value from outside comes back on release.
// A blank slider (no value known) draws its track alone.
Item {
    id: slider

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property real minimumValue: 0
    property real maximumValue: 1
    property real stepSize: 1
    property real resetValue: 1
    property real value: 0
    property bool isReadOnly: false
    property bool isBlank: false

    signal valueMoved(real newValue)
    signal notifyEditingStarted
    signal notifyEditingEnded
    signal readOnlyInteraction

    readonly property real trackLength: Math.max(0, width - handle.width)
    readonly property bool isDragging: _dragging

    property bool _dragging: false
    property real _dragValue: 0
    property real _grabOffset: 0

    implicitWidth: 200 * _unit
    implicitHeight: 40 * _unit

    // A drag held while the slider turns read-only (the device gone) ends there, refused as a
    // press would be: none of its later moves is a step, also once the slider takes edits again.
    onIsReadOnlyChanged: {
        if (!isReadOnly || !_dragging)
            return
        _endDrag()
        readOnlyInteraction()
    }

    // A slider destroyed while held (its editor closed by a key) ends the drag there: its release
    // never comes.
    Component.onDestruction: _endDrag()

    function _endDrag() {
        if (!_dragging)
            return
        _dragging = false
        notifyEditingEnded()
    }

    function valueAt(handlePosition) {
        var range = maximumValue - minimumValue
        var raw = minimumValue + range * handlePosition / Math.max(1, trackLength)
        var stepped = stepSize > 0 ? Math.round(raw / stepSize) * stepSize : raw
        return Math.min(Math.max(stepped, Math.min(minimumValue, maximumValue)),
                        Math.max(minimumValue, maximumValue))
    }

    function positionOf(v) {
        var range = maximumValue - minimumValue
        if (range === 0)
            return 0
        var fraction = Math.min(Math.max((v - minimumValue) / range, 0), 1)
        return fraction * trackLength
    }

    Binding {
        target: slider
        property: "value"
        value: slider._dragValue
        when: slider._dragging
        restoreMode: Binding.RestoreBinding
    }

    Rectangle {
        id: track

        objectName: "sliderTrack"
        anchors.verticalCenter: parent.verticalCenter
        x: handle.width / 2
        width: slider.trackLength
        height: Math.max(2, 4 * _unit)
        radius: height / 2
        color: "#4E4D59"
        opacity: slider.isReadOnly ? 0.5 : 1

        Rectangle {
            visible: !slider.isBlank
            width: handle.x
            height: parent.height
            radius: parent.radius
            color: "#479efc"
        }
    }

    Rectangle {
        id: handle

        objectName: "sliderHandle"
        visible: !slider.isBlank
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(slider.height, 30 * _unit)
        height: width
        radius: width / 2
        x: slider.positionOf(slider.value)
        color: mouseArea.pressed && !slider.isReadOnly ? "#1482A6" : "#479efc"
        border.color: "#83DBFC"
        border.width: Math.max(1, _unit)
        opacity: slider.isReadOnly ? 0.5 : 1
    }

    MouseArea {
        id: mouseArea

        objectName: "sliderMouseArea"
        anchors.fill: parent
        preventStealing: !slider.isReadOnly

        onPressed: {
            if (slider.isReadOnly) {
                slider.readOnlyInteraction()
                return
            }
            var onHandle = mouse.x >= handle.x && mouse.x <= handle.x + handle.width
            slider._grabOffset = onHandle ? mouse.x - handle.x : handle.width / 2
            slider._dragValue = slider.value
            slider._dragging = true
            slider.notifyEditingStarted()
        }
        onPositionChanged: {
            if (!slider._dragging)
                return
            var moved = slider.valueAt(mouse.x - slider._grabOffset)
            if (moved !== slider._dragValue) {
                slider._dragValue = moved
                slider.valueMoved(moved)
            }
        }
        onReleased: slider._endDrag()
        onCanceled: slider._endDrag()
        onDoubleClicked: {
            if (!slider.isReadOnly)
                slider.valueMoved(slider.resetValue)
        }
    }
}
