import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A vertical bar over the right edge of a Flickable showing which part of its content is in view;
// shown only while the content is higher than the view. It lies in the Flickable itself (above
// its content, which does not move it), so that the wheel over it scrolls the list as over the
// list; its thumb can be dragged, and a press on its track brings the thumb there. The list keeps
// its content clear of space.
Item {
    id: scrollBar

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property Flickable flickable
    property color color: "#808080"
    // From the Flickable's top, bottom and right edges.
    property real margin: 0
    // The width the bar takes from the right of the Flickable's content while it shows.
    readonly property real space: visible ? width + 2 * margin : 0
    readonly property bool isDragging: dragArea.pressed

    readonly property real _ratio: flickable ? flickable.visibleArea.heightRatio : 1
    readonly property real _position: flickable ? flickable.visibleArea.yPosition : 0
    readonly property real _thumbHeight: Math.min(1, _ratio) * height

    parent: flickable
    anchors.top: parent ? parent.top : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.margins: margin
    implicitWidth: 15 * _unit
    visible: _ratio < 1

    // The list scrolled so that the thumb's top stands at y in the bar.
    function _scrollThumbTo(y) {
        var room = height - _thumbHeight
        var scrollable = flickable.contentHeight - flickable.height
        if (room <= 0 || scrollable <= 0)
            return
        flickable.cancelFlick()
        var fraction = Math.min(Math.max(y / room, 0), 1)
        flickable.contentY = flickable.originY + fraction * scrollable
    }

    Rectangle {
        id: thumb

        objectName: "scrollHandle"
        x: 0
        width: parent.width
        // Kept inside the track while the content is pulled past its ends.
        y: Math.max(0, Math.min(scrollBar._position, 1 - scrollBar._ratio)) * scrollBar.height
        height: scrollBar._thumbHeight
        radius: width / 2
        color: scrollBar.color
    }

    // Takes presses and drags; the wheel goes on to the list under it.
    MouseArea {
        id: dragArea

        objectName: "scrollBarArea"
        anchors.fill: parent
        preventStealing: true

        // Where in the thumb it was grabbed: a press on the track grabs its middle.
        property real _grab: 0

        onPressed: {
            var onThumb = mouse.y >= thumb.y && mouse.y < thumb.y + thumb.height
            _grab = onThumb ? mouse.y - thumb.y : thumb.height / 2
            scrollBar._scrollThumbTo(mouse.y - _grab)
        }
        onPositionChanged: scrollBar._scrollThumbTo(mouse.y - _grab)
    }
}
