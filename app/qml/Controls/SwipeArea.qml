import QtQuick 2.10

// Reports a swipe: a press and a release at least minimumDistance apart, along the axis that
// moved most.
MouseArea {
    id: swipeArea

    property real minimumDistance: 30 * devicePixelRatio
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
