import QtQuick 2.10

// A picture that acts as a button, with its own pictures for the hovered and pressed looks.
Item {
    id: button

    property url iconSource: ""
    property url iconSourceHovered: iconSource
    property url iconSourcePressed: iconSource
    property bool clickEnabled: true
    readonly property bool isPressed: mouseArea.pressed
    readonly property bool isHovered: mouseArea.containsMouse

    signal clicked

    implicitWidth: 60 * devicePixelRatio
    implicitHeight: 60 * devicePixelRatio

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
