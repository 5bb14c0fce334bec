import QtQuick 2.10
import "../javascript/PlotHelper.js" as PlotHelper

// The grid of the EQ plot: a line per labelled frequency and gain, the 0 dB line in white. The
// axes are PlotHelper's frequency and gain axes of the same size; the labels are
// PlotAxisLabels', drawn over what the plot shows.
Canvas {
    id: background

    property var frequencyAxis: null
    property var gainAxis: null
    property color backgroundColor: "#121212"
    property color gridColor: "#444444"
    property color zeroColor: "#FFFFFF"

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
        ctx.lineWidth = 1
        var frequencies = PlotHelper.kFrequencyLabels
        for (var i = 0; i < frequencies.length; ++i) {
            var x = Math.round(PlotHelper.xOfFrequency(frequencyAxis, frequencies[i].value)) + 0.5
            ctx.strokeStyle = gridColor
            ctx.beginPath()
            ctx.moveTo(x, 0)
            ctx.lineTo(x, height)
            ctx.stroke()
        }
        var gains = PlotHelper.kGainLabels
        for (var j = 0; j < gains.length; ++j) {
            var y = Math.round(PlotHelper.yOfGain(gainAxis, gains[j].value)) + 0.5
            ctx.strokeStyle = gains[j].value === 0 ? zeroColor : gridColor
            ctx.beginPath()
            ctx.moveTo(0, y)
            ctx.lineTo(width, y)
            ctx.stroke()
        }
    }
}
