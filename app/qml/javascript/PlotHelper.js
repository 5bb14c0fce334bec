.pragma library

// The two axes of a response plot, both ways.
//
// Frequency axis, logarithmic, sampled at totalPoints points spread over the whole width, with
// frequencyMin at x = insetLeft and frequencyMax at x = width - insetRight:
//   var fa = frequencyAxis(width, insetLeft, insetRight, totalPoints, frequencyMin, frequencyMax)
//   fa.pointsPerOctave, fa.leftFrequency, fa.rightFrequency (the frequencies at x = 0 and x = width)
//   frequencyOfPoint(fa, i), xOfPoint(fa, i), xOfFrequency(fa, f), frequencyOfX(fa, x)
//
// Gain axis, linear, gainMax at y = insetTop and gainMin at y = height - insetBottom:
//   var ga = gainAxis(height, insetTop, insetBottom, gainMin, gainMax)
//   yOfGain(ga, g) = ga.offset - ga.scale * g, gainOfY(ga, y) = (ga.offset - y) / ga.scale

function log2(value) {
    return Math.log(value) / Math.LN2
}

function frequencyAxis(width, insetLeft, insetRight, totalPoints, frequencyMin, frequencyMax) {
    var last = totalPoints - 1
    var l = insetLeft / width
    var r = insetRight / width
    var pointsPerOctave = (last - l * last - r * last) / log2(frequencyMax / frequencyMin)
    var leftFrequency = frequencyMin * Math.pow(2, -(l * last) / pointsPerOctave)
    return {
        width: width,
        totalPoints: totalPoints,
        pointsPerOctave: pointsPerOctave,
        leftFrequency: leftFrequency,
        rightFrequency: leftFrequency * Math.pow(2, last / pointsPerOctave)
    }
}

function frequencyOfPoint(axis, i) {
    return axis.leftFrequency * Math.pow(2, i / axis.pointsPerOctave)
}

function xOfPoint(axis, i) {
    return i * axis.width / (axis.totalPoints - 1)
}

function xOfFrequency(axis, frequency) {
    return (axis.width / (axis.totalPoints - 1)) * axis.pointsPerOctave
            * log2(frequency / axis.leftFrequency)
}

function frequencyOfX(axis, x) {
    return axis.leftFrequency
            * Math.pow(2, x * (axis.totalPoints - 1) / (axis.width * axis.pointsPerOctave))
}

function gainAxis(height, insetTop, insetBottom, gainMin, gainMax) {
    var scale = (height - insetTop - insetBottom) / (gainMax - gainMin)
    return {
        scale: scale,
        offset: insetTop + gainMax * scale
    }
}

function yOfGain(axis, gain) {
    return axis.offset - axis.scale * gain
}

function gainOfY(axis, y) {
    return (axis.offset - y) / axis.scale
}

// The EQ plot's labelled frequencies (Hz) and gains (dB), with their texts.
var kFrequencyLabels = [
    { value: 20, text: "20" }, { value: 50, text: "50" }, { value: 100, text: "100" },
    { value: 200, text: "200" }, { value: 500, text: "500" }, { value: 1000, text: "1k" },
    { value: 2000, text: "2k" }, { value: 5000, text: "5k" }, { value: 10000, text: "10k" },
    { value: 20000, text: "20k" }
]
var kGainLabels = [
    { value: -18, text: "-18" }, { value: -12, text: "-12" }, { value: -6, text: "-6" },
    { value: 0, text: "0" }, { value: 6, text: "+6" }, { value: 12, text: "+12" }
]
