.pragma library

// Looks the views share.

// The fade of what is shown but is not the device's current state: a lost device's meters, and
// the values the views keep while it is away or until they are read again.
var kStaleOpacity = 0.35
