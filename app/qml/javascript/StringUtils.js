.pragma library

// The text with every "," replaced by "." (a decimal comma made readable as a number).
function formatNumber(text) {
    if (text === undefined || text === null)
        return ""
    return String(text).replace(/,/g, ".")
}

// What a title adds while no device is connected.
function offlineSuffix(isConnected) {
    return isConnected ? "" : " (Offline)"
}

// What a page that asks the device says while the device is away.
var kNoDevice = "No device connected"
// What it says when asked while the device is there but not read as far as the question needs.
var kReadingDevice = "Reading the ZRQ, retry"

// Why a page cannot ask the device now (isRead: what the question rests on has been read since
// the device came); empty when it can.
function unreadyText(isConnected, isRead) {
    return !isConnected ? kNoDevice : !isRead ? kReadingDevice : ""
}

// The title of a page that asks the device: while the device is away, that it is; otherwise the
// page's last answer, or its prompt when there is none.
function askingTitle(isConnected, answer, prompt) {
    return !isConnected ? kNoDevice : answer !== "" ? answer : prompt
}
