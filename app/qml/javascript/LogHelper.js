.pragma library

function _pad(value, digits) {
    var text = String(value)
    while (text.length < digits)
        text = "0" + text
    return text
}

// The local time of date (now when absent) as "yyyy.MM.dd hh:mm:ss.zzz".
function timestamp(date) {
    var now = date !== undefined ? date : new Date()
    return now.getFullYear() + "." + _pad(now.getMonth() + 1, 2) + "." + _pad(now.getDate(), 2)
            + " " + _pad(now.getHours(), 2) + ":" + _pad(now.getMinutes(), 2) + ":"
            + _pad(now.getSeconds(), 2) + "." + _pad(now.getMilliseconds(), 3)
}

// Writes "[timestamp][control][event] message" to the console.
function log(controlName, eventName, message) {
    console.log("[" + timestamp() + "][" + controlName + "][" + eventName + "] " + message)
}
