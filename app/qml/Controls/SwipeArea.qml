import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// Reports a swipe: a press and a release at least minimumDistance apart, along the axis that
// moved most.
MouseArea {
    id: swipeArea

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property real minimumDistance: 30 * _unit
    property point _pressPoint: Qt.point(0, 0)

    signal swipeLeft
    signal swipeRight
    signal swipeUp
    signal swipeDown

    onPressed: _pressPoint = Qt.point(mouse.x, mouse.y)
    onReleased: {
        var dx = mouse.x - _pressPoint.x
        var dy = mouse.y - _pressPoint.y
        if (Math.max(Math.abs(dx), Math.abs(dy)) < minimumDistance)
            return
        if (Math.abs(dx) >= Math.abs(dy)) {
            if (dx < 0)
                swipeLeft()
            else
                swipeRight()
        } else if (dy < 0) {
            swipeUp()
        } else {
            swipeDown()
        }
    }
}
