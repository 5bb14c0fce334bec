import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../../Controls"
import "../../../javascript/LayoutUnit.js" as LayoutUnit
import "../../../javascript/ViewStyle.js" as ViewStyle

// The gain set on the device's front panel: shown, never edited.
Item {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit
    property var valuesModel: null
    property var labelsModel: null

    readonly property int _frontPanelGain: frontPanelGain.value
    readonly property real _margin: 6 * _unit
    readonly property real _lineHeight: (height - 2 * _margin) / 3

    height: 100 * _unit

    DeviceValue {
        id: frontPanelGain

        group: ZrqModel.ReadGroup_FrontPanelGains
        source: row.output ? row.output.frontPanelGain : 0
    }

    Text {
        id: title

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        anchors.top: parent.top
        anchors.topMargin: row._margin
        height: row._lineHeight
        verticalAlignment: Text.AlignVCenter
        text: "Front Gain"
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: row.titleFontSize / 2
    }

    SlideField {
        id: field

        objectName: "frontGainField" + row.outputIndex
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: title.bottom
        anchors.margins: row._margin
        anchors.topMargin: 0
        height: row._lineHeight
        valuesModels: [row.valuesModel]
        unitOfMeasuresModel: row.labelsModel
        minValue: 0
        maxValue: 72
        deviceValue: row._frontPanelGain
        isSliderVisible: false
        isReadOnly: true
        isBlank: !frontPanelGain.isKnown
        opacity: frontPanelGain.placedOpacity
    }

    OrviSlider {
        objectName: "frontGainSlider" + row.outputIndex
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: field.bottom
        anchors.margins: row._margin
        anchors.topMargin: 0
        height: row._lineHeight
        minimumValue: -6
        maximumValue: 6
        stepSize: 0.5
        resetValue: 0
        value: row._frontPanelGain / 2 - 18
        isReadOnly: true
        isBlank: !frontPanelGain.isKnown
        opacity: frontPanelGain.placedOpacity
    }
}
