import QtQuick 2.10
import "../javascript/PlotHelper.js" as PlotHelper
import "../javascript/LayoutUnit.js" as LayoutUnit

// The grid of the EQ plot: a line and a label per labelled frequency and gain, the 0 dB line
// in white. The axes are PlotHelper's frequency and gain axes of the same size.
Canvas {
    id: background

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property var frequencyAxis: null
    property var gainAxis: null
    property var frequencyLabels: [
        { value: 20, text: "20" }, { value: 50, text: "50" }, { value: 100, text: "100" },
        { value: 200, text: "200" }, { value: 500, text: "500" }, { value: 1000, text: "1k" },
        { value: 2000, text: "2k" }, { value: 5000, text: "5k" }, { value: 10000, text: "10k" },
        { value: 20000, text: "20k" }
    ]
    property var gainLabels: [
        { value: -18, text: "-18" }, { value: -12, text: "-12" }, { value: -6, text: "-6" },
        { value: 0, text: "0" }, { value: 6, text: "+6" }, { value: 12, text: "+12" }
    ]
    property color backgroundColor: "#121212"
    property color gridColor: "#444444"
    property color labelColor: "#8F8F8F"
    property color zeroColor: "#FFFFFF"
    property real fontSize: 11 * _unit

    onFrequencyAxisChanged: requestPaint()
    onGainAxisChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onAvailableChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = backgroundColor
        ctx.fillRect(0, 0, width, height)
        if (!frequencyAxis || !gainAxis)
            return
        var gap = 3 * _unit
        ctx.font = Math.round(fontSize) + "px sans-serif"
        ctx.lineWidth = 1
        ctx.fillStyle = labelColor
        ctx.textBaseline = "bottom"
        ctx.textAlign = "left"
        for (var i = 0; i < frequencyLabels.length; ++i) {
            var x = Math.round(PlotHelper.xOfFrequency(frequencyAxis, frequencyLabels[i].value)) + 0.5
            ctx.strokeStyle = gridColor
            ctx.beginPath()
            ctx.moveTo(x, 0)
            ctx.lineTo(x, height)
            ctx.stroke()
            ctx.fillText(frequencyLabels[i].text, x + gap, height - gap)
        }
        ctx.textBaseline = "middle"
        for (var j = 0; j < gainLabels.length; ++j) {
            var y = Math.round(PlotHelper.yOfGain(gainAxis, gainLabels[j].value)) + 0.5
            ctx.strokeStyle = gainLabels[j].value === 0 ? zeroColor : gridColor
            ctx.beginPath()
            ctx.moveTo(0, y)
            ctx.lineTo(width, y)
            ctx.stroke()
            ctx.fillText(gainLabels[j].text, gap, y - fontSize * 0.6)
        }
    }
}
