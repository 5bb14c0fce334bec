.pragma library

// The working screens scale their content with one unit taken from their own size: the design
// window is 640 units wide, its page 640 x 426.7 (3:2).
var kDesignWidth = 640
var kDesignHeight = 640 / 1.5

// The smallest text a view draws, in units of devicePixelRatio: 12 pixels on a screen of up to
// 160 dpi, whose capitals stand about 9 pixels high (those of 9-pixel text, 7 pixels, were too
// small to read). At the window's minimum size the layout unit equals devicePixelRatio, and every
// text there and in any larger window is drawn at least this large.
var kMinTextSize = 15

// kMinTextSize in whole pixels, for a font's pixel size.
function minTextPixels(ratio) {
    return Math.ceil(kMinTextSize * ratio)
}

// A font's pixel size: the size a layout asks for, never under the smallest text.
function textPixels(size, ratio) {
    return Math.max(minTextPixels(ratio), size)
}

// The unit of a screen of this size; the fallback while it has no size yet.
function fromSize(width, height, fallback) {
    if (!(width > 0) || !(height > 0))
        return fallback
    return Math.min(width / kDesignWidth, height / kDesignHeight)
}

// The unit of the nearest enclosing item that publishes one (layoutUnit); the fallback outside
// any screen. Read in a binding, it follows reparenting and the screen's size.
function of(item, fallback) {
    for (var p = item; p; p = p.parent) {
        if (p.layoutUnit !== undefined)
            return p.layoutUnit
    }
    return fallback
}
