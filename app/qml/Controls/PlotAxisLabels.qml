import QtQuick 2.10
import "../javascript/PlotHelper.js" as PlotHelper
import "../javascript/LayoutUnit.js" as LayoutUnit

// The EQ plot's axis labels, over everything the plot draws but its handles: each on a plate of
// the plot's own background, so that the crossover regions, the curve and the grid lines pass
// behind it and its grey stays readable (5.7:1), never smaller than the views' smallest text.
// A frequency's label stands right of its grid line at the bottom, a gain's above its line at
// the left.
Item {
    id: labels

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property var frequencyAxis: null
    property var gainAxis: null
    property color plateColor: "#121212"
    property color labelColor: "#8F8F8F"
    readonly property real fontSize: Math.max(LayoutUnit.minTextPixels(devicePixelRatio),
                                              Math.round(11 * _unit))
    readonly property real gap: 3 * _unit
    readonly property real padding: Math.max(1, _unit)

    component Label: Rectangle {
        property alias text: label.text

        width: label.implicitWidth + 2 * labels.padding
        height: label.implicitHeight
        color: labels.plateColor

        Text {
            id: label

            objectName: "axisLabelText"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: labels.labelColor
            font.family: applicationFont
            font.pixelSize: labels.fontSize
        }
    }

    visible: frequencyAxis !== null && gainAxis !== null

    Repeater {
        model: labels.visible ? PlotHelper.kFrequencyLabels : []

        delegate: Label {
            objectName: "frequencyLabel_" + modelData.text
            text: modelData.text
            x: PlotHelper.xOfFrequency(labels.frequencyAxis, modelData.value) + labels.gap
               - labels.padding
            y: labels.height - labels.gap - height
        }
    }

    Repeater {
        model: labels.visible ? PlotHelper.kGainLabels : []

        delegate: Label {
            objectName: "gainLabel_" + modelData.text
            text: modelData.text
            x: labels.gap - labels.padding
            y: PlotHelper.yOfGain(labels.gainAxis, modelData.value) - labels.gap / 2 - height
        }
    }
}
