import QtQuick 2.10
import "../../Controls"
import "../../Buttons"
import "../../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../../javascript/LayoutUnit.js" as LayoutUnit

// The reduced bottom bar of the EQ editor: the selected band's type and its frequency, gain and
// Q fields, with add and delete. It edits nothing itself but reports what the user asks for.
Rectangle {
    id: bar

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    // The selected RVEQBand, or null.
    property QtObject band: null
    property bool isEqEnabled: true
    property bool isReadOnly: false
    // The full bar would fit: offer the button that brings it back.
    property bool canShowFull: false
    // The fade of the band's values and the buttons (not current: the device's EQ not read).
    property real valuesOpacity: 1
    // The device went before its EQ was ever read: said in place of the band.
    property bool isNeverRead: false

    property var frequencyModel: null
    property var gainModel: null
    property var qModel: null
    property var frequencyUnits: null
    property var gainUnits: null
    property var qUnits: null

    signal typeClicked
    signal frequencyEdited(int deviceValue)
    signal gainEdited(int deviceValue)
    signal qEdited(int deviceValue)
    signal editFinished
    signal addClicked
    signal deleteClicked
    signal showFullClicked
    signal readOnlyInteraction

    readonly property int _bandType: band ? band.bandType : 1
    readonly property int _frequency: band ? band.frequency : 0
    readonly property int _gain: band ? band.gain : 0
    readonly property int _qualityFactor: band ? band.qualityFactor : 0
    readonly property bool _hasBand: band !== null
    readonly property bool _hasGain: _bandType === 1 || _bandType === 4 || _bandType === 5
    readonly property bool _hasWideQ: _bandType === 1 || _bandType === 6
    readonly property real _spacing: 8 * _unit
    readonly property real _controlHeight: height * 0.7

    implicitHeight: 56 * _unit
    color: "#1b2a33"

    Row {
        anchors.left: parent.left
        anchors.leftMargin: bar._spacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: bar._spacing
        visible: bar._hasBand
        opacity: bar.valuesOpacity

        EqBandTypeButton {
            objectName: "reducedTypeButton"
            anchors.verticalCenter: parent.verticalCenter
            width: bar._controlHeight
            height: width
            bandType: bar._bandType
            isOn: bar._hasBand && bar.band.isEnabled && bar.isEqEnabled
            clickEnabled: bar._hasBand
            onClicked: bar.typeClicked()
        }

        SlideField {
            objectName: "reducedFrequencyField"
            anchors.verticalCenter: parent.verticalCenter
            width: 150 * _unit
            height: bar._controlHeight
            valuesModels: bar.frequencyModel
            unitOfMeasuresModel: bar.frequencyUnits
            subject: bar.band
            deviceValue: bar._frequency
            precision: 1
            isReadOnly: bar.isReadOnly || !bar._hasBand
            onNotifyDeviceValueChanged: bar.frequencyEdited(devValue)
            onNotifyEditingEnded: bar.editFinished()
            onReadOnlyInteraction: {
                if (bar.isReadOnly)
                    bar.readOnlyInteraction()
            }
        }

        SlideField {
            objectName: "reducedGainField"
            anchors.verticalCenter: parent.verticalCenter
            width: 120 * _unit
            height: bar._controlHeight
            valuesModels: bar.gainModel
            unitOfMeasuresModel: bar.gainUnits
            subject: bar.band
            deviceValue: bar._gain
            resetValue: bar.gainModel
                        ? Math.max(0, XmlModelHelper.getIndexFromDisplayValue(bar.gainModel, 0)) : 0
            precision: 1
            isReadOnly: bar.isReadOnly || !bar._hasBand || !bar._hasGain
            opacity: bar._hasGain ? 1 : 0.3
            onNotifyDeviceValueChanged: bar.gainEdited(devValue)
            onNotifyEditingEnded: bar.editFinished()
            onReadOnlyInteraction: {
                if (bar.isReadOnly)
                    bar.readOnlyInteraction()
            }
        }

        SlideField {
            objectName: "reducedQField"
            anchors.verticalCenter: parent.verticalCenter
            width: 100 * _unit
            height: bar._controlHeight
            valuesModels: bar.qModel
            unitOfMeasuresModel: bar.qUnits
            subject: bar.band
            deviceValue: bar._qualityFactor
            precision: 2
            // What the user may set for the band's type; a Q outside it (as read from the
            // device) is shown all the same.
            maxValue: bar._hasWideQ || !bar.qModel
                      ? Math.max(0, rowCount - 1)
                      : Math.max(0, XmlModelHelper.getIndexFromDisplayValue(bar.qModel, 1.4))
            isReadOnly: bar.isReadOnly || !bar._hasBand
            onNotifyDeviceValueChanged: bar.qEdited(devValue)
            onNotifyEditingEnded: bar.editFinished()
            onReadOnlyInteraction: {
                if (bar.isReadOnly)
                    bar.readOnlyInteraction()
            }
        }
    }

    Row {
        id: buttons

        anchors.right: parent.right
        anchors.rightMargin: bar._spacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: bar._spacing
        opacity: bar.valuesOpacity

        IconButton {
            objectName: "reducedAddButton"
            width: bar._controlHeight
            height: width
            iconSource: "qrc:/images/btn_add.svg"
            iconSourcePressed: "qrc:/images/btn_add_pressed.svg"
            onClicked: bar.addClicked()
        }

        IconButton {
            objectName: "reducedDeleteButton"
            width: bar._controlHeight
            height: width
            iconSource: "qrc:/images/btnTrash.svg"
            iconSourcePressed: "qrc:/images/btnTrash_pressed.svg"
            opacity: bar._hasBand ? 1 : 0.3
            clickEnabled: bar._hasBand
            onClicked: bar.deleteClicked()
        }

        IconButton {
            objectName: "reducedShowFullButton"
            width: bar._controlHeight
            height: width
            visible: bar.canShowFull
            rotation: 180
            iconSource: "qrc:/images/btnHide.svg"
            iconSourceHovered: "qrc:/images/btnHide_hover.svg"
            iconSourcePressed: "qrc:/images/btnHide_pressed.svg"
            onClicked: bar.showFullClicked()
        }
    }

    NotReadNote {
        objectName: "reducedNotReadNote"
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.margins: bar._spacing
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.isNeverRead && !bar._hasBand
    }
}
