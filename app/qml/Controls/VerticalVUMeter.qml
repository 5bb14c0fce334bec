import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// The LED level meter along its height, the lowest LED at the bottom: a HorizontalVUMeter turned
// a quarter anticlockwise, which steps on the shared MeterClock itself.
Item {
    id: meter

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property alias currentValue: horizontal.currentValue
    property alias minValue: horizontal.minValue
    property alias maxValue: horizontal.maxValue
    property alias enableMaxReached: horizontal.enableMaxReached
    property alias enableAnimations: horizontal.enableAnimations
    property alias styleType: horizontal.styleType

    property alias ledWidth: horizontal.ledWidth
    property alias ledSpacing: horizontal.ledSpacing
    property alias ledCount: horizontal.ledCount
    property alias displayedLevel: horizontal.displayedLevel
    property alias litCount: horizontal.litCount
    property alias peakLed: horizontal.peakLed

    implicitWidth: 12 * _unit
    implicitHeight: 200 * _unit

    // One step of the ballistics; true while the level or the peak still moves.
    function tick() {
        return horizontal.tick()
    }

    HorizontalVUMeter {
        id: horizontal

        objectName: "verticalVuMeterBody"
        anchors.centerIn: parent
        width: meter.height
        height: meter.width
        rotation: -90
    }
}
