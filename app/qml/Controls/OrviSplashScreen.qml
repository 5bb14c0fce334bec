import QtQuick 2.10
import "../javascript/ViewStyle.js" as ViewStyle

// The start-up cover: the maker's logo, a turning ring and the program's name and version.
Rectangle {
    id: splash

    property bool enableAnimation: true

    color: "#282828"

    // The logo and the ring, centred together above the banner.
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -banner.height / 2
        spacing: 15 * devicePixelRatio

        Image {
            id: logo

            objectName: "splashLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(400 * devicePixelRatio, splash.width * 0.9)
            height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
            fillMode: Image.PreserveAspectFit
            sourceSize.width: width
            source: "qrc:/images/ORVI.svg"
        }

        Image {
            id: busyIndicator

            objectName: "splashBusyIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40 * devicePixelRatio
            height: width
            fillMode: Image.PreserveAspectFit
            source: "qrc:/images/busyIndicator_white.png"

            RotationAnimation on rotation {
                running: splash.enableAnimation
                from: 0
                to: 360
                duration: 2000
                loops: Animation.Infinite
            }
        }
    }

    Text {
        id: banner

        objectName: "splashBanner"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        text: Qt.application.name + " " + Qt.application.version
        textFormat: Text.PlainText
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pointSize: 15
    }

    // Nothing under the cover can be operated.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }
}
