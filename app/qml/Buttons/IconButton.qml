import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A picture that acts as a button, with its own pictures for the hovered and pressed looks.
Item {
    id: button

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property url iconSource: ""
    property url iconSourceHovered: iconSource
    property url iconSourcePressed: iconSource
    property bool clickEnabled: true
    readonly property bool isPressed: mouseArea.pressed
    readonly property bool isHovered: mouseArea.containsMouse

    signal clicked

    implicitWidth: 60 * _unit
    implicitHeight: 60 * _unit

    Image {
        objectName: "buttonIcon"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: width
        sourceSize.height: height
        source: button.isPressed ? button.iconSourcePressed
                                 : button.isHovered ? button.iconSourceHovered : button.iconSource
    }

    MouseArea {
        id: mouseArea

        objectName: "buttonMouseArea"
        anchors.fill: parent
        enabled: button.clickEnabled
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
