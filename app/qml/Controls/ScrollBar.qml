import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A vertical bar beside a Flickable showing which part of its content is in view; shown only
// while the content is higher than the view.
Item {
    id: scrollBar

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property Flickable flickable
    property color color: "#808080"

    readonly property real _ratio: flickable ? flickable.visibleArea.heightRatio : 1
    readonly property real _position: flickable ? flickable.visibleArea.yPosition : 0

    implicitWidth: 15 * _unit
    visible: _ratio < 1

    Rectangle {
        objectName: "scrollHandle"
        x: 0
        width: parent.width
        // Kept inside the track while the content is pulled past its ends.
        y: Math.max(0, Math.min(scrollBar._position, 1 - scrollBar._ratio)) * scrollBar.height
        height: Math.min(1, scrollBar._ratio) * scrollBar.height
        radius: width / 2
        color: scrollBar.color
    }
}
