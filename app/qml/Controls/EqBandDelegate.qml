import QtQuick 2.10
import "../Buttons"
import "../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// One row of the band list: type, on/off, frequency, gain and Q, and a more/less toggle that
// swaps the fields for copy, paste and remove. Values are device values; the row edits nothing
// itself but reports what the user asks for.
Rectangle {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int bandIndex: -1
    property int displayIndex: 0
    property int bandType: 1
    property int frequency: 0
    property int gain: 0
    property int qualityFactor: 0
    property bool isEnabled: true
    // The row holds a band; a band added in a freed row is another band.
    property bool isUsed: true
    property bool isSelected: false
    property bool isMoreOpen: false
    property bool isEqEnabled: true
    property bool hasBandCopy: false
    property bool isReadOnly: false

    // Value lists (deviceValue, displayValue) and their unit labels (labelValue).
    property var frequencyModel: null
    property var gainModel: null
    property var qModel: null
    property var frequencyUnits: null
    property var gainUnits: null
    property var qUnits: null

    signal selectRequested
    signal typeClicked
    signal enableClicked(bool turnOn)
    signal frequencyEdited(int deviceValue)
    signal gainEdited(int deviceValue)
    signal qEdited(int deviceValue)
    signal editFinished
    signal moreClicked(bool open)
    signal copyClicked
    signal pasteClicked
    signal removeClicked
    signal readOnlyInteraction

    readonly property bool hasGain: bandType === 1 || bandType === 4 || bandType === 5
    readonly property bool hasWideQ: bandType === 1 || bandType === 6
    readonly property real _spacing: 6 * _unit
    // The band the fields' values belong to.
    readonly property QtObject _subject: isUsed ? row : null

    function displayOf(model, deviceValue, fallback) {
        var index = model ? XmlModelHelper.getIndexOfDeviceValue(model, deviceValue) : -1
        return index < 0 ? fallback : XmlModelHelper.displayValueAt(model, index)
    }

    implicitHeight: 44 * _unit
    color: isSelected ? "#283542" : "transparent"
    border.color: isSelected ? "#479efc" : "transparent"
    border.width: Math.max(1, _unit)
    radius: 4 * _unit

    MouseArea {
        anchors.fill: parent
        onClicked: row.selectRequested()
    }

    Row {
        id: content

        anchors.left: parent.left
        anchors.right: moreButton.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: row._spacing
        spacing: row._spacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 20 * _unit
            text: row.displayIndex
            textFormat: Text.PlainText
            color: ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: 16 * _unit
        }

        EqBandTypeButton {
            objectName: "bandTypeButton"
            anchors.verticalCenter: parent.verticalCenter
            width: row.height * 0.8
            height: width
            bandType: row.bandType
            isNegative: row.displayOf(row.gainModel, row.gain, 0) < 0
            isOn: row.isEnabled && row.isEqEnabled
            onClicked: row.typeClicked()
        }

        EqBandThumbnail {
            objectName: "bandOnOff"
            anchors.verticalCenter: parent.verticalCenter
            width: 60 * _unit
            height: row.height * 0.85
            bandType: row.bandType
            frequency: row.displayOf(row.frequencyModel, row.frequency, 1000)
            gain: row.displayOf(row.gainModel, row.gain, 0)
            q: row.displayOf(row.qModel, row.qualityFactor, 1.4)
            isOn: row.isEnabled
            onClicked: row.selectRequested()
            onActivationClicked: {
                if (row.isReadOnly)
                    row.readOnlyInteraction()
                else
                    row.enableClicked(turnOn)
            }
        }

        Item {
            width: fields.width
            height: row.height

            Row {
                id: fields

                objectName: "bandFields"
                anchors.verticalCenter: parent.verticalCenter
                spacing: row._spacing
                visible: !row.isMoreOpen

                SlideField {
                    objectName: "bandFrequencyField"
                    width: 150 * _unit
                    height: row.height * 0.8
                    valuesModels: row.frequencyModel
                    unitOfMeasuresModel: row.frequencyUnits
                    subject: row._subject
                    deviceValue: row.frequency
                    precision: 1
                    isReadOnly: row.isReadOnly
                    onNotifyEditingStarted: row.selectRequested()
                    onNotifyDeviceValueChanged: row.frequencyEdited(devValue)
                    onNotifyEditingEnded: row.editFinished()
                    onReadOnlyInteraction: row.readOnlyInteraction()
                }

                SlideField {
                    objectName: "bandGainField"
                    width: 120 * _unit
                    height: row.height * 0.8
                    valuesModels: row.gainModel
                    unitOfMeasuresModel: row.gainUnits
                    subject: row._subject
                    deviceValue: row.gain
                    resetValue: row.gainModel
                                ? Math.max(0, XmlModelHelper.getIndexFromDisplayValue(row.gainModel, 0))
                                : 0
                    precision: 1
                    // Only bell and shelf bands have a gain.
                    isReadOnly: row.isReadOnly || !row.hasGain
                    opacity: row.hasGain ? 1 : 0.3
                    onNotifyEditingStarted: row.selectRequested()
                    onNotifyDeviceValueChanged: row.gainEdited(devValue)
                    onNotifyEditingEnded: row.editFinished()
                    onReadOnlyInteraction: {
                        if (row.isReadOnly)
                            row.readOnlyInteraction()
                    }
                }

                SlideField {
                    objectName: "bandQField"
                    width: 100 * _unit
                    height: row.height * 0.8
                    valuesModels: row.qModel
                    unitOfMeasuresModel: row.qUnits
                    subject: row._subject
                    deviceValue: row.qualityFactor
                    precision: 2
                    // What the user may set for the band's type; a Q outside it (as read from
                    // the device) is shown all the same.
                    maxValue: row.hasWideQ || !row.qModel
                              ? Math.max(0, rowCount - 1)
                              : Math.max(0, XmlModelHelper.getIndexFromDisplayValue(row.qModel, 1.4))
                    isReadOnly: row.isReadOnly
                    onNotifyEditingStarted: row.selectRequested()
                    onNotifyDeviceValueChanged: row.qEdited(devValue)
                    onNotifyEditingEnded: row.editFinished()
                    onReadOnlyInteraction: row.readOnlyInteraction()
                }
            }

            Row {
                objectName: "bandMoreActions"
                anchors.verticalCenter: parent.verticalCenter
                spacing: row._spacing * 2
                visible: row.isMoreOpen

                IconButton {
                    objectName: "bandCopyButton"
                    width: row.height * 0.8
                    height: width
                    iconSource: "qrc:/images/btnCopy.svg"
                    iconSourcePressed: "qrc:/images/btnCopy_pressed.svg"
                    onClicked: row.copyClicked()
                }

                IconButton {
                    objectName: "bandPasteButton"
                    width: row.height * 0.8
                    height: width
                    iconSource: "qrc:/images/btnPaste.svg"
                    iconSourcePressed: "qrc:/images/btnPaste_pressed.svg"
                    opacity: row.hasBandCopy ? 1 : 0.1
                    clickEnabled: row.hasBandCopy
                    onClicked: row.pasteClicked()
                }

                IconButton {
                    objectName: "bandRemoveButton"
                    width: row.height * 0.8
                    height: width
                    iconSource: "qrc:/images/btnTrash.svg"
                    iconSourcePressed: "qrc:/images/btnTrash_pressed.svg"
                    onClicked: row.removeClicked()
                }
            }
        }
    }

    IconButton {
        id: moreButton

        objectName: "bandMoreButton"
        anchors.right: parent.right
        anchors.rightMargin: row._spacing
        anchors.verticalCenter: parent.verticalCenter
        width: row.height * 0.6
        height: width
        iconSource: row.isMoreOpen ? "qrc:/images/eq/less.svg" : "qrc:/images/eq/more.svg"
        onClicked: row.moreClicked(!row.isMoreOpen)
    }
}
