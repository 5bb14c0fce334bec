import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../javascript/LayoutUnit.js" as LayoutUnit

// An LED level meter along its width. On every tick of the shared MeterClock (80 ms) the shown
// level moves towards currentValue (a jump when within a tenth of the range, else 0.15 up or 0.1
// down); the peak LED is held for 1000 ms after the level last reached it, then falls faster on
// every tick. Drawn with a few items whatever the LED count: the unlit and the lit bar and the
// peak LED, under the gaps between the LEDs, which are painted once for a size.
Rectangle {
    id: meter

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property real currentValue: 0
    property real minValue: 0
    property real maxValue: 100
    property bool enableMaxReached: true
    property bool enableAnimations: true
    property string styleType: "dark"

    // The long and the short side; VerticalVUMeter lays this meter along its height.
    readonly property real meterLength: width
    readonly property real meterThickness: height

    readonly property int ledWidth: meterLength < 300 ? 4 : 8
    readonly property int ledSpacing: Math.floor(0.3 * ledWidth)
    readonly property int ledPitch: ledWidth + ledSpacing
    readonly property int lengthMargin: meterThickness < 10 ? 6 : meterThickness < 15
                                                              ? 8 : meterThickness < 20 ? 10 : 12
    readonly property real innerLength: meterLength - lengthMargin
    readonly property int ledCount: Math.max(0, Math.floor((innerLength + ledSpacing)
                                                           / (ledWidth + ledSpacing)))

    readonly property int tickInterval: MeterClock.interval
    readonly property int peakHoldTime: 1000

    // Ballistics state: the shown level (0..1), the lit LEDs and the peak LED's position.
    property real displayedLevel: 0
    readonly property int litCount: Math.max(0, Math.round((ledCount - 1) * displayedLevel))
    property real peakPosition: 0
    readonly property int peakLed: Math.round(peakPosition)
    property int _peakHeld: 0
    property real _peakAcceleration: 0
    property real _peakSpeed: 0

    readonly property color ledLitColor: "#5290FA"
    readonly property color ledUnlitColor: "#4E4D59"
    readonly property color ledPeakColor: "#FE67C4"

    implicitWidth: 200 * _unit
    implicitHeight: 12 * _unit
    color: styleType === "dark" ? "#707070" : "#E0E0E0"
    border.color: styleType === "dark" ? "#7F7F7F" : "#BFBFBF"
    border.width: 1

    function normalisedValue() {
        var range = maxValue - minValue
        if (range === 0)
            return 0
        return Math.min(Math.max((currentValue - minValue) / range, 0), 1)
    }

    // One step of the ballistics; true while the level or the peak still moves.
    function tick() {
        var target = normalisedValue()
        var level = displayedLevel
        if (!enableAnimations || Math.abs(target - level) <= 0.1)
            level = target
        else if (target > level)
            level += 0.15
        else
            level -= 0.1
        displayedLevel = Math.min(Math.max(level, 0), 1)

        var lit = litCount
        if (lit >= peakPosition) {
            peakPosition = lit
            _peakHeld = 0
            _peakAcceleration = 0
            _peakSpeed = 0
            return displayedLevel !== target
        }
        _peakHeld += tickInterval
        if (_peakHeld > peakHoldTime) {
            _peakAcceleration += 2
            _peakSpeed += tickInterval * _peakAcceleration / 1000
            peakPosition = Math.max(lit, peakPosition - _peakSpeed * tickInterval / 1000)
        }
        return true
    }

    onCurrentValueChanged: MeterClock.wake()
    onMinValueChanged: MeterClock.wake()
    onMaxValueChanged: MeterClock.wake()
    onEnableAnimationsChanged: MeterClock.wake()
    onLedCountChanged: MeterClock.wake()
    onVisibleChanged: MeterClock.wake()
    Component.onCompleted: MeterClock.wake()

    Connections {
        target: MeterClock
        function onTick() {
            if (meter.visible && meter.tick())
                MeterClock.keepGoing()
        }
    }

    Item {
        objectName: "vuMeterLeds"
        x: meter.lengthMargin / 2
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, meter.ledCount * meter.ledPitch - meter.ledSpacing)
        height: Math.max(1, meter.meterThickness - meter.lengthMargin)
        visible: meter.ledCount > 0

        Rectangle {
            anchors.fill: parent
            color: meter.ledUnlitColor
        }

        Rectangle {
            objectName: "vuMeterLit"
            width: meter.litCount * meter.ledPitch - meter.ledSpacing
            height: parent.height
            visible: meter.litCount > 0
            color: meter.ledLitColor
        }

        Rectangle {
            objectName: "vuMeterPeak"
            x: meter.peakLed * meter.ledPitch
            width: meter.ledWidth
            height: parent.height
            visible: meter.enableMaxReached && meter.peakLed > 0 && meter.peakLed < meter.ledCount
            color: meter.ledPeakColor
        }

        // The gaps between the LEDs in the frame's colour. A pixel beyond the bars on both long
        // sides, over the frame, so that where the bars' edges fall between pixels the gaps blend
        // in as the frame between separate LEDs would.
        Canvas {
            id: gaps

            readonly property var pattern: [meter.ledCount, meter.ledPitch, meter.ledSpacing,
                                            meter.color, width, height]

            y: -1
            width: parent.width
            height: parent.height + 2
            onPatternChanged: requestPaint()
            onPaint: {
                var context = getContext("2d")
                context.reset()
                context.fillStyle = meter.color
                for (var i = 1; i < meter.ledCount; ++i)
                    context.fillRect(i * meter.ledPitch - meter.ledSpacing, 0, meter.ledSpacing,
                                     height)
            }
        }
    }
}
