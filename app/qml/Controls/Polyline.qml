import QtQuick 2.10

// A polyline through points ({x, y} in the item's pixels) over an optional filled polygon.
Canvas {
    id: polyline

    property var points: []
    // The filled outline; none when empty.
    property var fillPoints: []
    property color lineColor: "#FFFFFF"
    property color fillColor: "transparent"
    property real lineWidth: 2

    onPointsChanged: requestPaint()
    onFillPointsChanged: requestPaint()
    onLineColorChanged: requestPaint()
    onFillColorChanged: requestPaint()
    onLineWidthChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    // A paint asked for before the canvas is ready would be lost.
    onAvailableChanged: requestPaint()

    function tracePath(ctx, path) {
        ctx.beginPath()
        ctx.moveTo(path[0].x, path[0].y)
        for (var i = 1; i < path.length; ++i)
            ctx.lineTo(path[i].x, path[i].y)
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (fillPoints && fillPoints.length > 2) {
            tracePath(ctx, fillPoints)
            ctx.closePath()
            ctx.fillStyle = fillColor
            ctx.fill()
        }
        if (points && points.length > 1) {
            tracePath(ctx, points)
            ctx.lineWidth = lineWidth
            ctx.lineJoin = "round"
            ctx.strokeStyle = lineColor
            ctx.stroke()
        }
    }
}
