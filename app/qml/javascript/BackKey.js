.pragma library

// The back keys (Escape, Backspace) go back one level per stroke. A level acts on the release,
// and only on the release of a stroke whose press it took itself: when a level closes on a
// stroke, the release that follows reaches the level below without its press and is ignored
// there, and so is the release of a stroke that a text field took. An item keeps the stroke in
// its own property `_backKeyDown` (bool).

function isBackKey(event) {
    return event.key === Qt.Key_Escape || event.key === Qt.Key_Backspace
}

// From Keys.onPressed: takes the stroke when the item can go back now.
function pressed(item, event, canGoBack) {
    if (!isBackKey(event) || !canGoBack)
        return
    event.accepted = true
    if (!event.isAutoRepeat)
        item._backKeyDown = true
}

// From Keys.onReleased: true when the item goes back now (the end of a stroke it took).
function released(item, event) {
    if (!isBackKey(event) || !item._backKeyDown)
        return false
    event.accepted = true
    if (event.isAutoRepeat)
        return false
    item._backKeyDown = false
    return true
}
