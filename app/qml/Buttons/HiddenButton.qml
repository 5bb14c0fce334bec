import QtQuick 2.10

// A transparent square that answers a click with a circle growing from the touch point.
Item {
    id: hiddenButton

    // Radius the circle grows to.
    property real rippleSize: Math.max(width, height)

    signal clicked(var mouse)

    Rectangle {
        id: ripple

        property real size: 0
        property point rippleCentre: Qt.point(0, 0)

        x: rippleCentre.x - size / 2
        y: rippleCentre.y - size / 2
        width: size
        height: size
        radius: size / 2
        color: "#40ffffff"
        visible: size > 0
    }

    SequentialAnimation {
        id: rippleAnimation

        NumberAnimation {
            target: ripple
            property: "size"
            from: 0
            to: hiddenButton.rippleSize
            duration: 400
        }
        NumberAnimation {
            target: ripple
            property: "size"
            to: 0
            duration: 400
        }
    }

    MouseArea {
        objectName: "hiddenButtonArea"
        anchors.fill: parent
        onClicked: {
            ripple.rippleCentre = Qt.point(mouse.x, mouse.y)
            rippleAnimation.restart()
            hiddenButton.clicked(mouse)
        }
    }
}
