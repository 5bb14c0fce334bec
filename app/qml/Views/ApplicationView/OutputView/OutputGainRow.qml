import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../../Controls"
import "../../../javascript/LayoutUnit.js" as LayoutUnit
import "../../../javascript/ViewStyle.js" as ViewStyle

// The user gain of one output: a value field over the gain list and a slider in dB. Every edit
// goes through the output list, bracketed by the output's gain editing flag.
Item {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property QtObject outputList: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit
    property bool isReadOnly: false
    property var valuesModel: null
    property var labelsModel: null

    readonly property int _gain: gain.value
    readonly property bool _isReadOnly: isReadOnly || !gain.isRead
    readonly property real _margin: 6 * _unit
    readonly property real _lineHeight: (height - 2 * _margin) / 3

    signal readOnlyInteraction

    DeviceValue {
        id: gain

        group: ZrqModel.ReadGroup_Gains
        source: row.output ? row.output.gain : 0
    }

    function setEditing(isEditing) {
        if (output)
            output.setIsEditingGain(isEditing)
    }

    height: 100 * _unit

    Text {
        id: title

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        anchors.top: parent.top
        anchors.topMargin: row._margin
        height: row._lineHeight
        verticalAlignment: Text.AlignVCenter
        text: "User Gain"
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: row.titleFontSize / 2
    }

    Image {
        objectName: "gainLinkIcon" + row.outputIndex
        anchors.left: title.right
        anchors.leftMargin: row._margin
        anchors.verticalCenter: title.verticalCenter
        height: title.height * 0.7
        width: height
        fillMode: Image.PreserveAspectFit
        sourceSize.height: height
        source: "qrc:/images/linkIconSmall@2x.svg"
        opacity: row.output && row.output.isLinked ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }
    }

    SlideField {
        id: field

        objectName: "gainField" + row.outputIndex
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
        resetValue: 36
        deviceValue: row._gain
        isSliderVisible: false
        isReadOnly: row._isReadOnly
        isBlank: !gain.isKnown
        opacity: gain.placedOpacity

        onNotifyEditingStarted: row.setEditing(true)
        onNotifyEditingEnded: row.setEditing(false)
        onNotifyDeviceValueChanged: row.outputList.setGain(row.outputIndex, devValue)
        onReadOnlyInteraction: row.readOnlyInteraction()
    }

    OrviSlider {
        id: slider

        objectName: "gainSlider" + row.outputIndex
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: field.bottom
        anchors.margins: row._margin
        anchors.topMargin: 0
        height: row._lineHeight
        minimumValue: -18
        maximumValue: 18
        stepSize: 0.5
        resetValue: 0
        value: row._gain / 2 - 18
        isReadOnly: row._isReadOnly
        isBlank: !gain.isKnown
        opacity: gain.placedOpacity

        onNotifyEditingStarted: row.setEditing(true)
        onNotifyEditingEnded: row.setEditing(false)
        onValueMoved: row.outputList.setGain(row.outputIndex, Math.round((newValue + 18) * 2))
        onReadOnlyInteraction: row.readOnlyInteraction()
    }
}
