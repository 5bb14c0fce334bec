.pragma library

// Looks the views share.

// The fade of what is shown but is not the device's current state: a lost device's meters, and
// the values the views keep while it is away or until they are read again.
var kStaleOpacity = 0.35

// The look of a control that cannot be used now.
var kDisabledOpacity = 0.4

// A cover asked for by a state stays this long at least (its 200 ms fade-in included), so that a
// state passed in a moment shows it whole, long enough to be read, rather than a faint flicker.
var kCoverShownAtLeastMs = 800

// How long a value field shows that it refused a typed key (its frame in the colour of a value
// out of range): long enough to be seen beside the digits typed around it.
var kRefusedKeyShownMs = 600

// Text colours that stand at 4.5:1 or more (the usual floor for text) against every background
// the views draw them on: the gradient from "#26536b" to "#223e4c", the panels' "#283542" and
// the plots' "#121212".
// Names in the title bars, the current entry of a list, the covers' texts.
var kTitleTextColor = "#9acfff"
// Parameter titles, units, axis labels and secondary names.
var kLabelTextColor = "#c4c9d1"
// A function switched off.
var kOffTextColor = "#ffb4a6"
// Behind white text: a selected choice, a button switched on.
var kSelectedBackground = "#2166c4"
