.pragma library

// Lookups in a value list model (an XmlListModel or ListModel whose rows carry the roles
// deviceValue and displayValue, or decreasingDisplayValue). Imported as XmlModelHelper.
//
// getIndexFromDeviceValue(model, deviceValue)          nearest row, -1 for a missing or empty model
// getIndexFromDisplayValue(model, displayValue)        nearest row, -1 for a missing or empty model
// getDeviceValueFromDisplayValue(model, displayValue)  device value of the nearest row, -1 when none
// getIndexOfDeviceValue(model, deviceValue)            the row holding exactly that device value, or -1
//
// Each nearest lookup takes its increasing or decreasing variant from the first two rows of the
// column it searches: a list may run one way by device value and the other by display value (the
// Q list), so a row index is never a device value.

function rowCount(model) {
    if (!model || model.count === undefined)
        return 0
    return model.count
}

function deviceValueAt(model, row) {
    return Number(model.get(row).deviceValue)
}

function displayValueAt(model, row) {
    var item = model.get(row)
    if (item.displayValue !== undefined)
        return Number(item.displayValue)
    return Number(item.decreasingDisplayValue)
}

function isDecreasing(model, valueAt) {
    return rowCount(model) > 1 && valueAt(model, 0) > valueAt(model, 1)
}

// The first i from 1 to count - 2 (1 when count is 2) at which a scan would stop skipping, that
// is where beyond(i + 1) is false; a binary search, as the lists are monotonic and the value lies
// within the first and last rows (so the scan stops at count - 2 at the latest).
function firstNotSkipped(count, beyond) {
    var low = 1
    var high = Math.max(1, count - 2)
    while (low < high) {
        var middle = (low + high) >> 1
        if (middle + 1 < count && beyond(middle + 1))
            low = middle + 1
        else
            high = middle
    }
    return low
}

// Nearest row of an ascending column. With two rows the comparison is the one made at row 1 of a
// longer list (a tie goes to row 1).
function nearestIncreasing(model, value, valueAt) {
    var count = rowCount(model)
    if (count < 1 || isNaN(value))
        return -1
    if (value < valueAt(model, 0))
        return 0
    if (value > valueAt(model, count - 1))
        return count - 1
    if (count === 1)
        return 0
    var i = firstNotSkipped(count, function (row) { return value > valueAt(model, row) })
    var d = Math.abs(value - valueAt(model, i))
    if (value < valueAt(model, i))
        return Math.abs(value - valueAt(model, i - 1)) < d ? i - 1 : i
    if (i + 1 < count && Math.abs(value - valueAt(model, i + 1)) < d)
        return i + 1
    return i
}

// The mirror of nearestIncreasing for a descending column.
function nearestDecreasing(model, value, valueAt) {
    var count = rowCount(model)
    if (count < 1 || isNaN(value))
        return -1
    if (value > valueAt(model, 0))
        return 0
    if (value < valueAt(model, count - 1))
        return count - 1
    if (count === 1)
        return 0
    var i = firstNotSkipped(count, function (row) { return value < valueAt(model, row) })
    var d = Math.abs(value - valueAt(model, i))
    if (value > valueAt(model, i))
        return Math.abs(value - valueAt(model, i - 1)) < d ? i - 1 : i
    if (i + 1 < count && Math.abs(value - valueAt(model, i + 1)) < d)
        return i + 1
    return i
}

function getIndexFromIncreasingDeviceValue(model, deviceValue) {
    return nearestIncreasing(model, Number(deviceValue), deviceValueAt)
}

function getIndexFromDecreaisngDeviceValue(model, deviceValue) {
    return nearestDecreasing(model, Number(deviceValue), deviceValueAt)
}

function getIndexFromIncreasingDisplayValue(model, displayValue) {
    return nearestIncreasing(model, Number(displayValue), displayValueAt)
}

function getIndexFromDecreasingDisplayValue(model, displayValue) {
    return nearestDecreasing(model, Number(displayValue), displayValueAt)
}

function getDeviceValueFromIncreasingDisplayValue(model, displayValue) {
    var row = getIndexFromIncreasingDisplayValue(model, displayValue)
    return row < 0 ? -1 : deviceValueAt(model, row)
}

function getDeviceValueFromDecreasingDisplayValue(model, displayValue) {
    var row = getIndexFromDecreasingDisplayValue(model, displayValue)
    return row < 0 ? -1 : deviceValueAt(model, row)
}

function getIndexFromDeviceValue(model, deviceValue) {
    if (isDecreasing(model, deviceValueAt))
        return getIndexFromDecreaisngDeviceValue(model, deviceValue)
    return getIndexFromIncreasingDeviceValue(model, deviceValue)
}

function getIndexFromDisplayValue(model, displayValue) {
    if (isDecreasing(model, displayValueAt))
        return getIndexFromDecreasingDisplayValue(model, displayValue)
    return getIndexFromIncreasingDisplayValue(model, displayValue)
}

function getDeviceValueFromDisplayValue(model, displayValue) {
    if (isDecreasing(model, displayValueAt))
        return getDeviceValueFromDecreasingDisplayValue(model, displayValue)
    return getDeviceValueFromIncreasingDisplayValue(model, displayValue)
}

function getIndexOfDeviceValue(model, deviceValue) {
    var count = rowCount(model)
    var wanted = Number(deviceValue)
    for (var row = 0; row < count; ++row) {
        if (deviceValueAt(model, row) === wanted)
            return row
    }
    return -1
}
