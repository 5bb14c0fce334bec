import QtQuick 2.10

// The device's picture in a ring, with a USB mark while the device is connected.
Item {
    id: icon

    property bool isConnected: false

    height: width * 0.8

    Rectangle {
        id: ring

        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height)
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: "#49a3fc"

        Image {
            objectName: "deviceImage"
            anchors.centerIn: parent
            width: icon.width * 0.785
            height: width
            fillMode: Image.PreserveAspectFit
            sourceSize.width: width
            source: "qrc:/images/zrq_icon.svg"
            opacity: icon.isConnected ? 1 : 0

            Behavior on opacity { SpringAnimation { spring: 2; damping: 0.2 } }
        }
    }

    Image {
        objectName: "usbImage"
        anchors.right: ring.right
        anchors.bottom: ring.bottom
        width: icon.width * 0.48
        height: width
        fillMode: Image.PreserveAspectFit
        sourceSize.width: width
        source: "qrc:/images/usb_white.svg"
        opacity: icon.isConnected ? 1 : 0

        Behavior on opacity { SpringAnimation { spring: 2; damping: 0.2 } }
    }
}
