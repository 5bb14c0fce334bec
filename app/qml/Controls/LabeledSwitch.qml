import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A row of labelled choices (a list model with the role "name", or a list of texts); the current
// one is drawn with the selected colours. Clicking another choice makes it current and reports it
// with choiceClicked; a read-only switch reports readOnlyInteraction instead.
Rectangle {
    id: labeledSwitch

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property var model
    property int currentIndex: 0
    property bool isReadOnly: false
    property color textColor: "#83DBFC"
    property color selectedColor: ViewStyle.kSelectedBackground
    property color selectedTextColor: "#FFFFFF"
    property real fontSize: 18 * _unit

    signal choiceClicked(int index)
    signal readOnlyInteraction

    implicitWidth: 120 * _unit
    implicitHeight: 40 * _unit
    radius: 6 * _unit
    color: "transparent"
    border.color: selectedColor
    border.width: Math.max(1, _unit)
    clip: true

    Row {
        anchors.fill: parent

        Repeater {
            id: choices

            model: labeledSwitch.model

            Rectangle {
                readonly property bool isSelected: index === labeledSwitch.currentIndex

                objectName: "choice" + index
                width: labeledSwitch.width / Math.max(1, choices.count)
                height: labeledSwitch.height
                radius: labeledSwitch.radius
                color: isSelected ? labeledSwitch.selectedColor : "transparent"

                Text {
                    anchors.fill: parent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: model.name !== undefined ? model.name : modelData
                    textFormat: Text.PlainText
                    color: parent.isSelected ? labeledSwitch.selectedTextColor
                                             : labeledSwitch.textColor
                    font.family: applicationFont
                    font.pixelSize: labeledSwitch.fontSize
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: LayoutUnit.minTextPixels(devicePixelRatio)
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (labeledSwitch.isReadOnly) {
                            labeledSwitch.readOnlyInteraction()
                        } else if (index !== labeledSwitch.currentIndex) {
                            labeledSwitch.currentIndex = index
                            labeledSwitch.choiceClicked(index)
                        }
                    }
                }
            }
        }
    }
}
