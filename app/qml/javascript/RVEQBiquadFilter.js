.pragma library

.import "ParameterXmlModelHelper.js" as XmlModelHelper

// Biquad sections of the EQ band types and their responses.
//
// coefficients(type, f, gain, q)  the record {b0, b1, b2, a1, a2} (a0 = 1) of a band at the
//                                 normalised frequency f = frequency / (sampleRate / 2), gain in dB
// magnitude(c, f), phase(c, f)    the response of a record at a normalised frequency
// levelOf(magnitude)              20 log10(magnitude), or kFloorLevel when it is not above 0
// bandsOfEq(eq, frequencyModel, gainModel, qModel)
//                                 the used and enabled bands of an RVEq as
//                                 {type, frequency, gain, q} in Hz, dB and Q, or null when a band's
//                                 device value is missing from its list
// responseLevels(bands, frequencies, sampleRate)
//                                 the summed level in dB of the bands at each frequency (Hz)

var RVEQTypeThru = 0
var RVEQTypeBell = 1
var RVEQTypeHighPass = 2
var RVEQTypeLowPass = 3
var RVEQTypeHighShelf = 4
var RVEQTypeLowShelf = 5
var RVEQTypeNotch = 6
var RVEQTypeBandPassParallel = 7

var kFloorLevel = -1000

function record(b0, b1, b2, a1, a2) {
    return { b0: b0, b1: b1, b2: b2, a1: a1, a2: a2 }
}

function unity() {
    return record(1, 0, 0, 0, 0)
}

function zeros() {
    return record(0, 0, 0, 0, 0)
}

function isInsideBand(f) {
    return f > 0 && f < 1
}

// Shared denominator of the two-pole types: 1 + K / Q + K^2.
function poles(K, q) {
    var norm = 1 / (1 + K / q + K * K)
    return { norm: norm, a1: 2 * (K * K - 1) * norm, a2: (1 - K / q + K * K) * norm }
}

function bell(K, V, q, gain) {
    var K2 = K * K
    if (gain >= 0) {
        var n = 1 / (1 + K / q + K2)
        var b1 = 2 * (K2 - 1) * n
        return record((1 + V * K / q + K2) * n, b1, (1 - V * K / q + K2) * n, b1,
                      (1 - K / q + K2) * n)
    }
    var m = 1 / (1 + V * K / q + K2)
    var c1 = 2 * (K2 - 1) * m
    return record((1 + K / q + K2) * m, c1, (1 - K / q + K2) * m, c1, (1 - V * K / q + K2) * m)
}

function lowShelf(K, V, q, gain) {
    var K2 = K * K
    var S = Math.sqrt(V)
    if (gain >= 0) {
        var p = poles(K, q)
        return record((1 + S * K / q + V * K2) * p.norm, 2 * (V * K2 - 1) * p.norm,
                      (1 - S * K / q + V * K2) * p.norm, p.a1, p.a2)
    }
    var n = 1 / (1 + S * K / q + V * K2)
    return record((1 + K / q + K2) * n, 2 * (K2 - 1) * n, (1 - K / q + K2) * n,
                  2 * (V * K2 - 1) * n, (1 - S * K / q + V * K2) * n)
}

function highShelf(K, V, q, gain) {
    var K2 = K * K
    var S = Math.sqrt(V)
    if (gain >= 0) {
        var p = poles(K, q)
        return record((V + S * K / q + K2) * p.norm, 2 * (K2 - V) * p.norm,
                      (V - S * K / q + K2) * p.norm, p.a1, p.a2)
    }
    var n = 1 / (V + S * K / q + K2)
    return record((1 + K / q + K2) * n, 2 * (K2 - 1) * n, (1 - K / q + K2) * n,
                  2 * (K2 - V) * n, (V - S * K / q + K2) * n)
}

function coefficients(type, f, gain, q) {
    var K = Math.tan(Math.PI * f / 2)
    var V = Math.pow(10, Math.abs(gain) / 20)
    var p
    switch (type) {
    case RVEQTypeBell:
        if (!(q > 0))
            return record(Math.pow(10, gain / 20), 0, 0, 0, 0)
        if (!isInsideBand(f))
            return unity()
        return bell(K, V, q, gain)
    case RVEQTypeHighPass:
        if (f >= 1)
            return zeros()
        if (f <= 0)
            return unity()
        p = poles(K, q)
        return record(p.norm, -2 * p.norm, p.norm, p.a1, p.a2)
    case RVEQTypeLowPass:
        if (f >= 1)
            return unity()
        p = poles(K, q)
        var b0 = K * K * p.norm
        return record(b0, 2 * b0, b0, p.a1, p.a2)
    case RVEQTypeLowShelf:
        return lowShelf(K, V, q, gain)
    case RVEQTypeHighShelf:
        return highShelf(K, V, q, gain)
    case RVEQTypeNotch:
        if (!(q > 0))
            return zeros()
        if (!isInsideBand(f))
            return unity()
        p = poles(K, q)
        var n0 = (1 + K * K) * p.norm
        return record(n0, p.a1, n0, p.a1, p.a2)
    case RVEQTypeBandPassParallel:
        if (!(q > 0))
            return unity()
        if (!isInsideBand(f))
            return zeros()
        p = poles(K, q)
        var c0 = (K / q) * p.norm
        return record(c0, 0, -c0, p.a1, p.a2)
    default:
        return unity()
    }
}

function numerator(c, w) {
    return { re: c.b0 + c.b1 * Math.cos(w) + c.b2 * Math.cos(2 * w),
             im: -(c.b1 * Math.sin(w) + c.b2 * Math.sin(2 * w)) }
}

function denominator(c, w) {
    return { re: 1 + c.a1 * Math.cos(w) + c.a2 * Math.cos(2 * w),
             im: -(c.a1 * Math.sin(w) + c.a2 * Math.sin(2 * w)) }
}

function magnitude(c, f) {
    var w = Math.PI * f
    var n = numerator(c, w)
    var d = denominator(c, w)
    return Math.sqrt((n.re * n.re + n.im * n.im) / (d.re * d.re + d.im * d.im))
}

function phase(c, f) {
    var w = Math.PI * f
    var n = numerator(c, w)
    var d = denominator(c, w)
    var result = Math.atan2(n.im, n.re) - Math.atan2(d.im, d.re)
    if (result > Math.PI)
        result -= 2 * Math.PI
    else if (result < -Math.PI)
        result += 2 * Math.PI
    return result
}

function levelOf(value) {
    return value > 0 ? 20 * Math.log(value) / Math.LN10 : kFloorLevel
}

function displayValueOf(model, deviceValue) {
    var row = XmlModelHelper.getIndexOfDeviceValue(model, deviceValue)
    return row < 0 ? undefined : XmlModelHelper.displayValueAt(model, row)
}

function bandsOfEq(eq, frequencyModel, gainModel, qModel) {
    var bands = []
    if (!eq)
        return bands
    for (var i = 0; i < eq.maxBandCount; ++i) {
        var band = eq.bandAt(i)
        if (!band || !band.isUsed || !band.isEnabled)
            continue
        var frequency = displayValueOf(frequencyModel, band.frequency)
        var gain = displayValueOf(gainModel, band.gain)
        var q = displayValueOf(qModel, band.qualityFactor)
        if (frequency === undefined || gain === undefined || q === undefined)
            return null
        bands.push({ type: band.bandType, frequency: frequency, gain: gain, q: q })
    }
    return bands
}

function responseLevels(bands, frequencies, sampleRate) {
    var nyquist = sampleRate / 2
    var magnitudes = []
    for (var i = 0; i < frequencies.length; ++i)
        magnitudes.push(1)
    for (var b = 0; b < bands.length; ++b) {
        var band = bands[b]
        var c = coefficients(band.type, band.frequency / nyquist, band.gain, band.q)
        for (var j = 0; j < frequencies.length; ++j)
            magnitudes[j] *= magnitude(c, frequencies[j] / nyquist)
    }
    var levels = []
    for (var k = 0; k < magnitudes.length; ++k)
        levels.push(levelOf(magnitudes[k]))
    return levels
}
