import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A round gauge: a full ring in the background colour and, from the top clockwise, an arc in the
// foreground colour for the share of value in minValue..maxValue.
Item {
    id: knob

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property real minValue: 0
    property real maxValue: 100
    property real value: 0
    property real size: 100 * _unit
    property real knobThickness: 10 * _unit
    property color knobForegroundColor: "#479efc"
    property color knobBackgroundColor: "#4E4D59"
    property bool readOnly: false

    readonly property real fraction: maxValue === minValue
                                     ? 0 : Math.min(Math.max((value - minValue)
                                                             / (maxValue - minValue), 0), 1)

    width: size
    height: size

    onFractionChanged: canvas.requestPaint()
    onKnobThicknessChanged: canvas.requestPaint()
    onKnobForegroundColorChanged: canvas.requestPaint()
    onKnobBackgroundColorChanged: canvas.requestPaint()

    Canvas {
        id: canvas

        objectName: "knobCanvas"
        anchors.fill: parent
        opacity: knob.readOnly ? 0.6 : 1

        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var radius = (Math.min(width, height) - knob.knobThickness) / 2
            if (radius <= 0)
                return
            var start = -Math.PI / 2
            ctx.lineWidth = knob.knobThickness
            ctx.lineCap = "butt"
            ctx.strokeStyle = knob.knobBackgroundColor
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, 0, 2 * Math.PI, false)
            ctx.stroke()
            if (knob.fraction <= 0)
                return
            ctx.strokeStyle = knob.knobForegroundColor
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, start, start + 2 * Math.PI * knob.fraction,
                    false)
            ctx.stroke()
        }
    }
}
