import QtQuick 2.10
import "../../Controls"
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/ViewStyle.js" as ViewStyle

// Cover during a firmware upload: the uploader's progress and message.
Rectangle {
    id: uploading

    // Kept free at the bottom for the notices shown over the cover.
    property real noticeSpace: 0

    readonly property real _gaugeSize: Math.min(400 * devicePixelRatio, width * 0.9,
                                                Math.max(0, height - noticeSpace - message.height
                                                         - column.spacing))

    visible: opacity > 0

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    // It comes whole at once, over the cover that asked for the update (a fade-in let the
    // screens under both show through), and fades out.
    Behavior on opacity {
        enabled: uploading.visible
        NumberAnimation { duration: 200 }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Column {
        id: column

        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - uploading.noticeSpace - height) / 2
        width: parent.width * 0.9
        spacing: 10 * devicePixelRatio

        Knob {
            objectName: "uploadGauge"
            anchors.horizontalCenter: parent.horizontalCenter
            width: uploading._gaugeSize
            height: uploading._gaugeSize
            size: uploading._gaugeSize
            minValue: 0
            maxValue: 1
            value: firmwareUpdater ? firmwareUpdater.progress : 0
            knobThickness: 25 * devicePixelRatio
            knobForegroundColor: "#479efc"
            knobBackgroundColor: "#808080"
            readOnly: true
        }

        Text {
            id: message

            objectName: "uploadMessage"
            width: parent.width
            height: 60 * devicePixelRatio
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: firmwareUpdater ? firmwareUpdater.displayMessage : ""
            color: ViewStyle.kTitleTextColor
            font.family: applicationFont
            font.pixelSize: 45 * devicePixelRatio
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: LayoutUnit.minTextPixels(devicePixelRatio)
        }
    }
}
