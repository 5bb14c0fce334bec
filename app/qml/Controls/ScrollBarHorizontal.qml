import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A horizontal bar under a Flickable showing which part of its content is in view; shown only
// while the content is wider than the view.
Item {
    id: scrollBar

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property Flickable flickable
    property color color: "#808080"

    readonly property real _ratio: flickable ? flickable.visibleArea.widthRatio : 1
    readonly property real _position: flickable ? flickable.visibleArea.xPosition : 0

    implicitHeight: 15 * _unit
    visible: _ratio < 1

    Rectangle {
        objectName: "scrollHandle"
        y: 0
        height: parent.height
        // Kept inside the track while the content is pulled past its ends.
        x: Math.max(0, Math.min(scrollBar._position, 1 - scrollBar._ratio)) * scrollBar.width
        width: Math.min(1, scrollBar._ratio) * scrollBar.width
        radius: height / 2
        color: scrollBar.color
    }
}
