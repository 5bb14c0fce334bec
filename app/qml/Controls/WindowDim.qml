import QtQuick 2.10
import QtQuick.Window 2.2

// Dims the window around a page while an overlay of the page is shown: the overlay dims the page
// itself, this the rest of the window (the strips beside the page's 3:2 shape). Drawn over the
// window's content, around the page's rectangle in the window.
Item {
    id: dim

    // The overlay that dims the page; the strips show while it does.
    property Item overlay: null
    property color color: "#80000000"
    // The page's rectangle in the window, kept up to date while the strips show.
    property rect pageRect: Qt.rect(0, 0, 0, 0)
    property size windowSize: Qt.size(0, 0)

    function update() {
        if (!visible || !overlay)
            return
        var r = overlay.mapToItem(null, 0, 0, overlay.width, overlay.height)
        if (r.x !== pageRect.x || r.y !== pageRect.y || r.width !== pageRect.width
                || r.height !== pageRect.height)
            pageRect = Qt.rect(r.x, r.y, r.width, r.height)
        // The window's content item, the top of the overlay's parents.
        var top = overlay
        while (top.parent)
            top = top.parent
        if (top.width !== windowSize.width || top.height !== windowSize.height)
            windowSize = Qt.size(top.width, top.height)
    }

    // Reached through the overlay, which lies in the window's tree: this item, once moved to the
    // window's content item, would have no window to ask before it got there.
    parent: overlay && overlay.Window.window ? overlay.Window.window.contentItem : null
    z: 1000000
    width: windowSize.width
    height: windowSize.height
    visible: overlay !== null && overlay.visible && overlay.opacity > 0
    opacity: overlay ? overlay.opacity : 0

    onVisibleChanged: update()

    // A resized window moves the page after layout: follow it frame by frame.
    Connections {
        target: dim.visible ? dim.Window.window : null
        function onAfterAnimating() { dim.update() }
    }

    Rectangle {
        objectName: "windowDimTop"
        width: dim.width
        height: Math.max(0, dim.pageRect.y)
        color: dim.color
    }
    Rectangle {
        objectName: "windowDimBottom"
        y: dim.pageRect.y + dim.pageRect.height
        width: dim.width
        height: Math.max(0, dim.height - y)
        color: dim.color
    }
    Rectangle {
        objectName: "windowDimLeft"
        y: dim.pageRect.y
        width: Math.max(0, dim.pageRect.x)
        height: dim.pageRect.height
        color: dim.color
    }
    Rectangle {
        objectName: "windowDimRight"
        x: dim.pageRect.x + dim.pageRect.width
        y: dim.pageRect.y
        width: Math.max(0, dim.width - x)
        height: dim.pageRect.height
        color: dim.color
    }
}
