.pragma library

// The values of an output (a ZrqOutputItem) that the outputs screen keeps for its panels.

function compressor(output) {
    return { "isOn": output.isCustomCompressionEnabled, "threshold": output.compressionThreshold,
             "ratio": output.compressionRatio }
}

// Before the output exists: rows no value list holds.
var kNoCompressor = { "isOn": false, "threshold": -1, "ratio": -1 }

function speakerId(output) {
    return output.speakerId
}

function speakerVariant(output) {
    return output.speakerVariant
}
