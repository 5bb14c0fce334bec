.pragma library

.import QtQuick.XmlListModel 2.0 as XmlListModels
.import "ParameterXmlModelHelper.js" as XmlModelHelper
.import "PlotHelper.js" as PlotHelper
.import "RVEQBiquadFilter.js" as RVEQBiquadFilter

// The response curves the EQ views draw: the editor, the EQ thumbnail and the band thumbnail.
//
// isLoaded(model)         whether a value list can be read: more than one row and, for an
//                         XmlListModel, ready
// firstDisplayValue(model, fallback), lastDisplayValue(model, fallback)
//                         the ends of a loaded list, else the fallback (an end of the default
//                         range below)
// curveOfBands(bands, axis)
//                         { frequencies, levels }: the frequency (Hz) of each point of the
//                         frequency axis and the summed level (dB) of the bands
//                         ({type, frequency, gain, q}) there
// curveOfEq(eq, frequencyModel, gainModel, qModel, axis)
//                         the same for the used and enabled bands of an RVEq, whose device values
//                         are looked up in the lists; null while a list is not loaded or when a
//                         band's value is missing from its list
// kCurveColor, kCurveOffColor
//                         the line of an EQ that is on, and off

// The rate of the device's EQ sections, in Hz.
var kSampleRate = 96000

// The axes until the lists have loaded.
var kFrequencyMin = 20
var kFrequencyMax = 20000
var kGainMin = -18
var kGainMax = 18

var kCurveColor = "#007AFF"
var kCurveOffColor = "#FF4C33"

function isLoaded(model) {
    return !!model && model.count > 1
            && (model.status === undefined || model.status === XmlListModels.XmlListModel.Ready)
}

function firstDisplayValue(model, fallback) {
    return isLoaded(model) ? XmlModelHelper.displayValueAt(model, 0) : fallback
}

function lastDisplayValue(model, fallback) {
    return isLoaded(model) ? XmlModelHelper.displayValueAt(model, model.count - 1) : fallback
}

function curveOfBands(bands, axis) {
    var frequencies = []
    for (var i = 0; i < axis.totalPoints; ++i)
        frequencies.push(PlotHelper.frequencyOfPoint(axis, i))
    return {
        frequencies: frequencies,
        levels: RVEQBiquadFilter.responseLevels(bands, frequencies, kSampleRate)
    }
}

function curveOfEq(eq, frequencyModel, gainModel, qModel, axis) {
    if (!isLoaded(frequencyModel) || !isLoaded(gainModel) || !isLoaded(qModel))
        return null
    var bands = RVEQBiquadFilter.bandsOfEq(eq, frequencyModel, gainModel, qModel)
    return bands === null ? null : curveOfBands(bands, axis)
}
