import QtQuick 2.10
import "../javascript/EqCurve.js" as EqCurve
import "../javascript/PlotHelper.js" as PlotHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// The response of one band, drawn small, with its on/off switch underneath. A click on the
// drawing reports clicked; a click on the switch asks to turn the band on or off.
Item {
    id: thumbnail

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    // Display values: Hz, dB and Q.
    property int bandType: 1
    property real frequency: 1000
    property real gain: 0
    property real q: 1.4
    property bool isOn: true
    property bool clickEnabled: true
    property real frequencyMin: EqCurve.kFrequencyMin
    property real frequencyMax: EqCurve.kFrequencyMax
    property real gainMin: EqCurve.kGainMin
    property real gainMax: EqCurve.kGainMax
    property int totalPoints: 50

    signal clicked
    signal activationClicked(bool turnOn)

    readonly property color _color: isOn ? EqCurve.kCurveColor : "#8F8F8F"

    implicitWidth: 60 * _unit
    implicitHeight: 40 * _unit

    onBandTypeChanged: drawing.requestPaint()
    onFrequencyChanged: drawing.requestPaint()
    onGainChanged: drawing.requestPaint()
    onQChanged: drawing.requestPaint()
    onIsOnChanged: drawing.requestPaint()

    Rectangle {
        anchors.fill: drawing
        radius: 4 * _unit
        color: "#121212"
        border.color: "#444444"
        border.width: 1
    }

    Canvas {
        id: drawing

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: switchBar.top
        anchors.bottomMargin: 2 * _unit

        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onAvailableChanged: requestPaint()

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (width <= 0 || height <= 0)
                return
            var fa = PlotHelper.frequencyAxis(width, 0, 0, thumbnail.totalPoints,
                                              thumbnail.frequencyMin, thumbnail.frequencyMax)
            var ga = PlotHelper.gainAxis(height, 2, 2, thumbnail.gainMin, thumbnail.gainMax)
            var band = { type: thumbnail.bandType, frequency: thumbnail.frequency,
                         gain: thumbnail.gain, q: thumbnail.q }
            var levels = EqCurve.curveOfBands([band], fa).levels
            ctx.beginPath()
            for (var j = 0; j < levels.length; ++j) {
                var level = Math.max(thumbnail.gainMin * 2, Math.min(thumbnail.gainMax * 2, levels[j]))
                var x = PlotHelper.xOfPoint(fa, j)
                var y = PlotHelper.yOfGain(ga, level)
                if (j === 0)
                    ctx.moveTo(x, y)
                else
                    ctx.lineTo(x, y)
            }
            ctx.lineWidth = 1.5
            ctx.strokeStyle = thumbnail._color
            ctx.stroke()
        }

        MouseArea {
            anchors.fill: parent
            enabled: thumbnail.clickEnabled
            onClicked: thumbnail.clicked()
        }
    }

    Rectangle {
        id: switchBar

        objectName: "bandSwitch"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height * 0.35
        radius: height / 2
        color: thumbnail.isOn ? ViewStyle.kSelectedBackground : "#223e4c"
        border.color: thumbnail.isOn ? "#83DBFC" : "#807F80"
        border.width: 1

        Text {
            anchors.centerIn: parent
            text: thumbnail.isOn ? "On" : "Off"
            textFormat: Text.PlainText
            color: thumbnail.isOn ? "#FFFFFF" : ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: LayoutUnit.textPixels(parent.height * 0.7, devicePixelRatio)
        }

        MouseArea {
            objectName: "bandSwitchArea"
            anchors.fill: parent
            enabled: thumbnail.clickEnabled
            onClicked: thumbnail.activationClicked(!thumbnail.isOn)
        }
    }
}
