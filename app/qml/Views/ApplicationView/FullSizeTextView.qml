import QtQuick 2.10
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/ViewStyle.js" as ViewStyle

// A full-size cover with a centred text; further children are laid out under the text. Shown
// while its opacity is above 0; nothing under it can be operated.
Rectangle {
    id: cover

    property alias text: label.text
    property alias textColor: label.color
    property real textPixelSize: 40 * devicePixelRatio
    // Height taken by the children under the text, spacing included; the text shrinks to leave
    // room for them.
    property real reservedHeight: 0
    readonly property real spacing: 20 * devicePixelRatio
    default property alias content: column.data

    visible: opacity > 0

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    Behavior on opacity { NumberAnimation { duration: 200 } }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    // The text at its full size, to size the shown one: no taller than its lines need.
    Text {
        id: naturalText

        visible: false
        width: column.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: label.text
        font: label.font
    }

    Column {
        id: column

        anchors.centerIn: parent
        width: parent.width * 0.9
        spacing: cover.spacing

        Text {
            id: label

            objectName: "coverText"
            width: parent.width
            height: Math.max(0, Math.min(naturalText.implicitHeight,
                                         cover.height * 0.9 - cover.reservedHeight))
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: LayoutUnit.minTextPixels(devicePixelRatio)
            textFormat: Text.PlainText
            color: ViewStyle.kTitleTextColor
            font.family: applicationFont
            font.pixelSize: cover.textPixelSize
        }
    }
}
