import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A latch beside the EQ plot that keeps one axis of a handle drag fixed.
Item {
    id: locker

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property string text: ""
    property bool isLocked: false

    implicitWidth: 60 * _unit
    implicitHeight: 60 * _unit

    Image {
        id: icon

        objectName: "lockerIcon"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, parent.height - label.height)
        height: width
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        source: locker.isLocked ? "qrc:/images/locker_locked.svg"
                                : mouseArea.pressed ? "qrc:/images/locker_pressed.svg"
                                                    : "qrc:/images/locker.svg"
    }

    Text {
        id: label

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        text: locker.text
        textFormat: Text.PlainText
        color: locker.isLocked ? "#83DBFC" : ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: LayoutUnit.textPixels(14 * _unit, devicePixelRatio)
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        onClicked: locker.isLocked = !locker.isLocked
    }
}
