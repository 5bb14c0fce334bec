import QtQuick 2.10
import "../javascript/EqCurve.js" as EqCurve
import "../javascript/PlotHelper.js" as PlotHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A small drawing of an EQ's summed response, with an on/off switch. A click on the switch emits
// activationClicked (the state asked for); a click elsewhere emits clicked (open the editor). The
// band values are device values, looked up in the frequency, gain and Q lists; the axes run over
// the lists' first and last display values once they have loaded.
Rectangle {
    id: thumbnail

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property var eq: null
    property var frequencyModel: null
    property var gainModel: null
    property var qModel: null
    property bool isOn: eq ? eq.isEnabled : false
    property bool isReadOnly: false
    // No EQ known: the grid alone.
    property bool isBlank: false

    property int frequencyTotalPoints: 100
    readonly property real frequencyMin: EqCurve.firstDisplayValue(frequencyModel,
                                                                   EqCurve.kFrequencyMin)
    readonly property real frequencyMax: EqCurve.lastDisplayValue(frequencyModel,
                                                                  EqCurve.kFrequencyMax)
    readonly property real gainMin: EqCurve.firstDisplayValue(gainModel, EqCurve.kGainMin)
    readonly property real gainMax: EqCurve.lastDisplayValue(gainModel, EqCurve.kGainMax)

    // The level in dB at each point of the curve; empty when a band's value is not in its list.
    property var curveLevels: []
    readonly property color curveColor: isOn ? EqCurve.kCurveColor : EqCurve.kCurveOffColor
    readonly property string fillStyle: isOn ? "rgba(0, 0, 255, 0.37)" : "rgba(255, 0, 0, 0.37)"

    signal clicked
    signal activationClicked(bool turnOn)
    signal readOnlyInteraction

    implicitWidth: 140 * _unit
    implicitHeight: 104 * _unit
    radius: 6 * _unit
    color: "#121212"
    border.color: isOn ? "#479efc" : "#4E4D59"
    border.width: Math.max(1, _unit)

    function recompute() {
        var response = plot.width > 0
                ? EqCurve.curveOfEq(eq, frequencyModel, gainModel, qModel, plot.frequencyAxis())
                : null
        curveLevels = response === null ? [] : response.levels
        plot.requestPaint()
    }

    onEqChanged: recompute()
    onFrequencyModelChanged: recompute()
    onGainModelChanged: recompute()
    onQModelChanged: recompute()
    onFrequencyMinChanged: recompute()
    onFrequencyMaxChanged: recompute()
    onGainMinChanged: plot.requestPaint()
    onGainMaxChanged: plot.requestPaint()
    onIsOnChanged: plot.requestPaint()
    onIsBlankChanged: plot.requestPaint()
    Component.onCompleted: recompute()

    Connections {
        target: thumbnail.eq
        ignoreUnknownSignals: true
        function onDataChanged() { thumbnail.recompute() }
        function onBandListChanged() { thumbnail.recompute() }
    }
    Connections {
        target: thumbnail.frequencyModel
        ignoreUnknownSignals: true
        function onCountChanged() { thumbnail.recompute() }
        function onStatusChanged() { thumbnail.recompute() }
    }
    Connections {
        target: thumbnail.gainModel
        ignoreUnknownSignals: true
        function onCountChanged() { thumbnail.recompute() }
        function onStatusChanged() { thumbnail.recompute() }
    }
    Connections {
        target: thumbnail.qModel
        ignoreUnknownSignals: true
        function onCountChanged() { thumbnail.recompute() }
        function onStatusChanged() { thumbnail.recompute() }
    }

    Canvas {
        id: plot

        objectName: "eqThumbnailPlot"
        anchors.fill: parent
        anchors.margins: thumbnail.border.width + 2 * _unit

        function frequencyAxis() {
            return PlotHelper.frequencyAxis(width, width * 0.05, width * 0.05,
                                            thumbnail.frequencyTotalPoints,
                                            thumbnail.frequencyMin, thumbnail.frequencyMax)
        }

        function gainAxis() {
            return PlotHelper.gainAxis(height, height * 0.05, height * 0.05, thumbnail.gainMin,
                                       thumbnail.gainMax)
        }

        onWidthChanged: thumbnail.recompute()
        onHeightChanged: requestPaint()

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (width <= 0 || height <= 0)
                return
            var fa = frequencyAxis()
            var ga = gainAxis()

            ctx.lineWidth = 1
            ctx.strokeStyle = "#444444"
            ctx.beginPath()
            var gridFrequencies = [100, 1000, 10000]
            for (var g = 0; g < gridFrequencies.length; ++g) {
                var gx = Math.round(PlotHelper.xOfFrequency(fa, gridFrequencies[g])) + 0.5
                ctx.moveTo(gx, 0)
                ctx.lineTo(gx, height)
            }
            var gridGains = [-12, 12]
            for (var h = 0; h < gridGains.length; ++h) {
                var gy = Math.round(PlotHelper.yOfGain(ga, gridGains[h])) + 0.5
                ctx.moveTo(0, gy)
                ctx.lineTo(width, gy)
            }
            ctx.stroke()

            var zeroY = PlotHelper.yOfGain(ga, 0)
            ctx.strokeStyle = "#FFFFFF"
            ctx.beginPath()
            ctx.moveTo(0, Math.round(zeroY) + 0.5)
            ctx.lineTo(width, Math.round(zeroY) + 0.5)
            ctx.stroke()

            var levels = thumbnail.curveLevels
            if (levels.length < 2 || thumbnail.isBlank)
                return
            // Keep the far-off levels (down to the floor of a zero) just outside the plot.
            var lowest = thumbnail.gainMin - (thumbnail.gainMax - thumbnail.gainMin)
            var highest = thumbnail.gainMax + (thumbnail.gainMax - thumbnail.gainMin)
            ctx.beginPath()
            ctx.moveTo(PlotHelper.xOfPoint(fa, 0), zeroY)
            for (var i = 0; i < levels.length; ++i) {
                var level = Math.min(Math.max(levels[i], lowest), highest)
                ctx.lineTo(PlotHelper.xOfPoint(fa, i), PlotHelper.yOfGain(ga, level))
            }
            ctx.lineTo(PlotHelper.xOfPoint(fa, levels.length - 1), zeroY)
            ctx.closePath()
            ctx.fillStyle = thumbnail.fillStyle
            ctx.fill()

            ctx.beginPath()
            for (var j = 0; j < levels.length; ++j) {
                var clamped = Math.min(Math.max(levels[j], lowest), highest)
                var x = PlotHelper.xOfPoint(fa, j)
                var y = PlotHelper.yOfGain(ga, clamped)
                if (j === 0)
                    ctx.moveTo(x, y)
                else
                    ctx.lineTo(x, y)
            }
            ctx.lineWidth = 2
            ctx.strokeStyle = thumbnail.curveColor
            ctx.stroke()
        }
    }

    MouseArea {
        objectName: "eqThumbnailArea"
        anchors.fill: parent
        onClicked: thumbnail.clicked()
    }

    ThumbnailSwitch {
        id: activationSwitch

        objectName: "eqThumbnailSwitch"
        areaName: "eqThumbnailSwitchArea"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4 * _unit
        visible: !thumbnail.isBlank
        isOn: thumbnail.isOn
        isReadOnly: thumbnail.isReadOnly

        onReadOnlyInteraction: thumbnail.readOnlyInteraction()
        onActivationClicked: thumbnail.activationClicked(turnOn)
    }
}
