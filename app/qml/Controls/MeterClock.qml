pragma Singleton
import QtQuick 2.10

// The one clock of the LED meters. Every 80 ms it emits tick, and every shown meter takes its
// step in that handler, so that all of them change in one frame. It runs only while a meter
// still has a level or a peak on the move: a meter wakes it when its value changes and keeps it
// going by calling keepGoing from its tick.
QtObject {
    id: clock

    readonly property int interval: 80
    // While false the timer stays still (tests tick the clock with advance).
    property bool enabled: true
    readonly property bool running: _timer.running
    // A meter has asked for ticks and is still moving.
    readonly property bool isAwake: _awake

    property bool _awake: false
    property bool _moving: false

    signal tick()

    function wake() {
        _awake = true
    }

    function keepGoing() {
        _moving = true
    }

    // One tick: every shown meter steps; the clock sleeps when none of them moved.
    function advance() {
        _moving = false
        tick()
        if (!_moving)
            _awake = false
    }

    property Timer _timer: Timer {
        interval: clock.interval
        repeat: true
        running: clock.enabled && clock._awake
        onTriggered: clock.advance()
    }
}
