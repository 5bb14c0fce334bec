import QtQuick 2.10
import QtQuick.Window 2.2

// Keeps the user's place in a vertical list (a Flickable) through a resize of its view: the row at
// the top of the view, and how far into it the view's top stands (a fraction of the row's height).
// A list keeps contentY in pixels while its rows scale with the layout unit (and some change
// their lines with the width): without this a resize shows another part of the list.
//
// The place is taken whenever the list moves while its view keeps its size (a drag, the wheel,
// the scroll bar, a script) and, once the rows are laid out, after its content changes height.
// When the view changes size, the place is put back in the next frame, after the positioners have
// laid the rows out at the new size and before anything is drawn. A place that the list cannot
// show whole (its end comes first) shows the list's end, and stays the place: a return to a size
// that can show it shows it again. Only contentY moves: nothing is written anywhere.
Item {
    id: keeper

    property Flickable flickable: null
    // The item whose children are the rows, in the Flickable's content: those that are rows
    // (isRow) and have a height, in the order of their tops.
    property Item rows: null
    // Whether a child of rows is a row of the list: one that shows, unless the list says
    // otherwise (one whose rows hide with the list itself).
    property var isRow: function (item) { return item.visible }

    // The place: its row (and that row's index among the rows, should the row be gone) and the
    // fraction of it above the view's top.
    property Item _row: null
    property int _rowIndex: 0
    property real _fraction: 0
    property bool _hasPlace: false
    // The view's size when the place was last taken or put back.
    property real _viewWidth: -1
    property real _viewHeight: -1
    // The place is taken again in the next frame, once the rows are laid out.
    property bool _isTakenAgain: false
    // The place could not be put back, the rows being hidden: it is once they show.
    property bool _isOwedWhenShown: false
    property bool _isPuttingBack: false
    // Whether the next frame has something to do: the frames are followed only then.
    readonly property bool _isFrameWanted: _isTakenAgain || _isResized()

    // The view has changed size since the place was taken or put back. Read afresh rather than
    // from a binding: the list moves itself back within its bounds as its view resizes, before
    // a binding on its size may have followed.
    function _isResized() {
        return flickable !== null && _hasPlace
                && (flickable.width !== _viewWidth || flickable.height !== _viewHeight)
    }

    // The rows as laid out now: [{ item, top, height }] by their tops, in content coordinates.
    function _rowsInOrder() {
        var found = []
        if (!flickable || !rows)
            return found
        var children = rows.children
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (!(child.height > 0) || !isRow(child))
                continue
            found.push({
                item: child,
                top: child.mapToItem(flickable.contentItem, 0, 0).y,
                height: child.height
            })
        }
        found.sort(function (a, b) { return a.top - b.top })
        return found
    }

    function _keepSize() {
        _viewWidth = flickable.width
        _viewHeight = flickable.height
    }

    function _take() {
        var found = _rowsInOrder()
        if (found.length === 0)
            return
        var y = flickable.contentY
        var at = 0
        // The last row whose top is at or above the view's top (a hundredth of a pixel spared
        // for a top computed in other steps).
        for (var i = 1; i < found.length; ++i) {
            if (found[i].top <= y + 0.01)
                at = i
        }
        _row = found[at].item
        _rowIndex = at
        _fraction = (y - found[at].top) / found[at].height
        _hasPlace = true
        _isOwedWhenShown = false
        _keepSize()
    }

    function _putBack() {
        _keepSize()
        var found = _rowsInOrder()
        if (found.length === 0) {
            _isOwedWhenShown = true
            return
        }
        var row = null
        for (var i = 0; i < found.length && !row; ++i) {
            if (found[i].item === _row)
                row = found[i]
        }
        if (!row)
            row = found[Math.min(_rowIndex, found.length - 1)]
        var first = flickable.originY - flickable.topMargin
        var last = Math.max(first, flickable.originY + flickable.contentHeight
                                   + flickable.bottomMargin - flickable.height)
        var y = Math.max(first, Math.min(last, row.top + _fraction * row.height))
        _isPuttingBack = true
        flickable.cancelFlick()
        if (flickable.contentY !== y)
            flickable.contentY = y
        _isPuttingBack = false
    }

    function _frame() {
        if (_isResized())
            _putBack()
        else if (_isTakenAgain)
            _take()
        _isTakenAgain = false
    }

    Connections {
        target: keeper.flickable

        // A move while the view keeps its size is the user's (or a script's): the list's own
        // move back within its bounds as its view resizes is not.
        function onContentYChanged() {
            if (keeper._isPuttingBack || keeper._isResized())
                return
            keeper._take()
            keeper._isTakenAgain = true
        }
        function onContentHeightChanged() {
            if (!keeper._isResized())
                keeper._isTakenAgain = true
        }
        function onVisibleChanged() {
            if (keeper.flickable.visible && keeper._isOwedWhenShown) {
                keeper._isOwedWhenShown = false
                keeper._viewWidth = -1
            }
        }
    }

    // After the frame's layout, before it is drawn; only while there is something to do.
    Connections {
        target: keeper._isFrameWanted ? keeper.Window.window : null
        function onAfterAnimating() { keeper._frame() }
    }
}
