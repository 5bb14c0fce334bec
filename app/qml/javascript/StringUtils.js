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

// What the recovery page says in place of judging a code, by the state machine's state; empty
// in the one state in which a code is judged: the device there, held in its boot loader.
var kNoRecovery = "The ZRQ needs no recovery, go back"
var kReplugDevice = "Unplug and replug the ZRQ, then retry"
var kUnsupportedDevice = "Unsupported device, go back"
// The states in which the device is still being identified or its mode checked: whether it is
// held in its boot loader is not known yet.
var kReadingStates = ["WaitingZrq", "ReadStartupInfos", "CheckStatus"]

function recoveryUnreadyText(isConnected, state) {
    if (!isConnected)
        return kNoDevice
    if (state === "LockedOnBoot")
        return ""
    if (kReadingStates.indexOf(state) >= 0)
        return kReadingDevice
    // A failed update: the device is left alone until it is plugged in again.
    if (state === "Failed" || state === "FatalError")
        return kReplugDevice
    if (state === "UnsupportedDevice")
        return kUnsupportedDevice
    // It has left its boot loader: the main screens, or a firmware update under way.
    return kNoRecovery
}

// The title of a page that asks the device: while the device is away, that it is; otherwise the
// page's last answer, or its prompt when there is none.
function askingTitle(isConnected, answer, prompt) {
    return !isConnected ? kNoDevice : answer !== "" ? answer : prompt
}
