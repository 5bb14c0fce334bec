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
