.pragma library

// Looks the views share.

// The fade of what is shown but is not the device's current state: a lost device's meters, and
// the values the views keep while it is away or until they are read again.
var kStaleOpacity = 0.35

// A cover asked for by a state stays this long at least (its 200 ms fade-in included), so that a
// state passed in a moment shows it whole, long enough to be read, rather than a faint flicker.
var kCoverShownAtLeastMs = 800
