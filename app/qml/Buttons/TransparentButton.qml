import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A text without a background that acts as a button; a read-only one is a plain label.
Item {
    id: button

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property alias text: label.text
    property alias horizontalAlignment: label.horizontalAlignment
    property color foreground: "#83DBFC"
    property color foregroundHovered: "#FFFFFF"
    property color foregroundPressed: "#479efc"
    property bool isReadOnly: false
    property real fontSize: 20 * _unit

    signal clicked

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label

        objectName: "buttonText"
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: applicationFont
        font.pixelSize: button.fontSize
        color: mouseArea.pressed ? button.foregroundPressed
                                 : mouseArea.containsMouse ? button.foregroundHovered
                                                           : button.foreground
    }

    MouseArea {
        id: mouseArea

        objectName: "buttonMouseArea"
        anchors.fill: parent
        enabled: !button.isReadOnly
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
