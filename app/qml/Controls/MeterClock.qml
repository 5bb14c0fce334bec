pragma Singleton
import QtQuick 2.10

// The one clock of the LED meters. Every 80 ms it emits tick, and every shown meter takes its
// step in that handler, so that all of them change in one frame. It runs only while a meter
// still has a level or a peak on the move: a meter wakes it when its value changes and keeps it
// going by calling keepGoing from its tick.
QtObject {
    id: clock

    readonly property int interval: 80
    // While false nothing ticks (tests step the meters themselves).
    property bool enabled: true
    readonly property bool running: _timer.running

    property bool _awake: false
    property bool _moving: false

    signal tick()

    function wake() {
        _awake = true
    }

    function keepGoing() {
        _moving = true
    }

    property Timer _timer: Timer {
        interval: clock.interval
        repeat: true
        running: clock.enabled && clock._awake
        onTriggered: {
            clock._moving = false
            clock.tick()
            if (!clock._moving)
                clock._awake = false
        }
    }
}
