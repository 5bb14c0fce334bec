import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// The on/off switch in a thumbnail's corner. A click emits activationClicked (the state asked
// for), or readOnlyInteraction while the thumbnail takes no edits. Where the thumbnail is small
// the switch grows with its text, which is never drawn under the views' smallest size.
Rectangle {
    id: activationSwitch

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)
    readonly property real _fontSize: LayoutUnit.textPixels(18 * _unit * 0.6, devicePixelRatio)

    property bool isOn: false
    property bool isReadOnly: false
    property alias areaName: area.objectName

    signal activationClicked(bool turnOn)
    signal readOnlyInteraction

    height: _fontSize / 0.6
    width: height * 34 / 18
    radius: height / 2
    color: isOn ? ViewStyle.kSelectedBackground : "#4E4D59"
    opacity: isReadOnly ? 0.6 : 1

    Text {
        anchors.centerIn: parent
        text: activationSwitch.isOn ? "On" : "Off"
        color: activationSwitch.isOn ? "#FFFFFF" : ViewStyle.kOffTextColor
        font.family: applicationFont
        font.pixelSize: activationSwitch._fontSize
    }

    MouseArea {
        id: area

        anchors.fill: parent
        anchors.margins: -4 * activationSwitch._unit
        onClicked: {
            if (activationSwitch.isReadOnly)
                activationSwitch.readOnlyInteraction()
            else
                activationSwitch.activationClicked(!activationSwitch.isOn)
        }
    }
}
