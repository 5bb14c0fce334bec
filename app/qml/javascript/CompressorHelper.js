.pragma library

// The compressor curve on a square plot of width W, input and output level both running from
// minThreshold to maxThreshold, measured from the bottom left corner: the curve runs from the
// origin to (xThreshold, xThreshold) and on to (W, yCompression).

function getXThreshold(threshold, minThreshold, maxThreshold, width) {
    return (threshold - minThreshold) * width / (maxThreshold - minThreshold)
}

function getYCompression(inverseCompressionRatio, xThreshold, width) {
    return inverseCompressionRatio * (width - xThreshold) + xThreshold
}
