import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// The icon of an EQ band type; a bell with a negative gain has its own picture. Off draws the
// "_off" look, onDark the white one.
Item {
    id: button

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int bandType: 1
    property bool isNegative: false
    property bool isOn: true
    property bool onDark: false
    property bool clickEnabled: true

    signal clicked

    readonly property string iconSource: "qrc:/images/eq/eQType_" + bandType
                                         + (bandType === 1 && isNegative ? "_NEG" : "")
                                         + (onDark ? "_white" : isOn ? "" : "_off") + ".svg"

    implicitWidth: 40 * _unit
    implicitHeight: 40 * _unit
    opacity: mouseArea.pressed ? 0.6 : 1

    Image {
        objectName: "bandTypeIcon"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: width
        sourceSize.height: height
        source: button.iconSource
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        enabled: button.clickEnabled
        onClicked: button.clicked()
    }
}
