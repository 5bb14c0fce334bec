import QtQuick 2.10
import QtQml 2.13

// One DeviceValue per output of the model, each following its own output: what a view shows of
// one output at a time, kept for every output, so that with the device away it shows what was
// read for the output it shows, or nothing.
Instantiator {
    id: values

    property int group: 0
    // The value to follow of an output (a ZrqOutputItem), read in the DeviceValue's binding so
    // that the properties it reads are followed.
    property var valueOf: function (output) { return undefined }
    // The source while an output is missing.
    property var noValue

    // The DeviceValue of the output at that index, or null.
    function at(index) {
        return index >= 0 && index < count ? objectAt(index) : null
    }

    model: zrq.outputList().count

    delegate: DeviceValue {
        readonly property QtObject output: zrq.getOutput(index)

        group: values.group
        source: output ? values.valueOf(output) : values.noValue
    }
}
