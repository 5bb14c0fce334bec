import QtQuick 2.10
import "OutputView"
import "../../javascript/LayoutUnit.js" as LayoutUnit

// The column of one output on the outputs screen, its rows top to bottom: speaker info, user
// gain, front gain (devices with front-panel gains only), delay, patch, compressor and the two
// meters. Edits go to the output list or the output item; the column only reports what the
// screen handles: refused edits, the speaker and compressor panels, the compressor switch.
Item {
    id: column

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int outputIndex: -1
    property QtObject output: null
    property QtObject outputList: null
    property real titleFontSize: 20 * _unit
    property bool isReadOnly: false
    property bool hasFrontGain: false
    property bool hasSeparator: false
    property var gainValues: null
    property var gainLabels: null
    property var delayValues: []
    property var delayLabels: null

    // The rows, top to bottom, for the list to keep its place by.
    readonly property Item rowColumn: rows

    signal readOnlyInteraction
    signal speakerClicked(int channelIndex)
    signal compressorClicked(int channelIndex)
    signal compressorSwitched(int channelIndex, bool turnOn)

    implicitHeight: rows.height

    Column {
        id: rows

        width: column.hasSeparator ? column.width - separator.width : column.width

        OutputInfoRow {
            width: parent.width
            output: column.output
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize

            onSpeakerClicked: column.speakerClicked(column.outputIndex)
        }

        OutputGainRow {
            objectName: "gainRow" + column.outputIndex
            width: parent.width
            output: column.output
            outputList: column.outputList
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
            isReadOnly: column.isReadOnly
            valuesModel: column.gainValues
            labelsModel: column.gainLabels

            onReadOnlyInteraction: column.readOnlyInteraction()
        }

        OutputFrontGain {
            objectName: "frontGainRow" + column.outputIndex
            width: parent.width
            visible: column.hasFrontGain
            output: column.output
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
            valuesModel: column.gainValues
            labelsModel: column.gainLabels
        }

        OutputDelayRow {
            objectName: "delayRow" + column.outputIndex
            width: parent.width
            output: column.output
            outputList: column.outputList
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
            isReadOnly: column.isReadOnly
            valuesModels: column.delayValues
            labelsModel: column.delayLabels

            onReadOnlyInteraction: column.readOnlyInteraction()
        }

        OutputPatchRow {
            objectName: "patchRow" + column.outputIndex
            width: parent.width
            output: column.output
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
            isReadOnly: column.isReadOnly

            onReadOnlyInteraction: column.readOnlyInteraction()
        }

        OutputCompressorRow {
            objectName: "compressorRow" + column.outputIndex
            width: parent.width
            output: column.output
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
            isReadOnly: column.isReadOnly

            onReadOnlyInteraction: column.readOnlyInteraction()
            onCompressorClicked: column.compressorClicked(column.outputIndex)
            onCompressorSwitched: column.compressorSwitched(column.outputIndex, turnOn)
        }

        OutputOutLevelRow {
            objectName: "outLevelRow" + column.outputIndex
            width: parent.width
            output: column.output
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
        }

        OutputUserCompressorRow {
            objectName: "compressionRow" + column.outputIndex
            width: parent.width
            output: column.output
            outputIndex: column.outputIndex
            titleFontSize: column.titleFontSize
        }
    }

    Rectangle {
        id: separator

        anchors.right: parent.right
        width: 1
        height: column.height
        visible: column.hasSeparator
        color: "#808080"
    }
}
