import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A flat, rounded button with a text and/or an icon. A push button only reports clicks; any other
// button (a check box too) latches: each click toggles isActivated.
RVItem {
    id: button

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property string text: ""
    property url icon: ""
    property bool hasIcon: icon.toString() !== ""
    property bool isPushButton: true
    // A check box latches and shows its icon only while activated.
    property bool isCheckBox: false
    // The initial or bound state: isActivated follows it whenever it changes.
    property bool setActivated: false
    property real cornerRadius: 4 * _unit
    // When set, the implicit size follows the content, never below minItemWidth/minItemHeight.
    property bool sizeAuto: true
    property real minItemWidth: 0
    property real minItemHeight: 0
    property real fontSize: 16 * _unit
    property real iconSize: fontSize * 1.4
    property real borderWidth: Math.max(1, _unit)

    readonly property real _padding: 8 * _unit

    signal clicked(int button)
    signal pressed(int button)

    isActivated: setActivated
    isHovered: mouseArea.containsMouse
    isHighlighted: mouseArea.pressed
    implicitWidth: sizeAuto ? Math.max(minItemWidth, content.implicitWidth + 2 * _padding)
                            : minItemWidth
    implicitHeight: sizeAuto ? Math.max(minItemHeight, content.implicitHeight + _padding)
                             : minItemHeight
    opacity: enabled ? 1 : ViewStyle.kDisabledOpacity

    onSetActivatedChanged: isActivated = setActivated

    Rectangle {
        id: background

        objectName: "buttonBackground"
        anchors.fill: parent
        radius: button.cornerRadius
        color: button.rvBkgdColor
        border.color: button.rvBorderColor
        border.width: button.borderWidth
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6 * _unit

        Image {
            objectName: "buttonIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: button.iconSize
            height: button.iconSize
            visible: button.hasIcon && (!button.isCheckBox || button.isActivated)
            source: button.icon
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
        }

        Text {
            objectName: "buttonText"
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: button.text
            textFormat: Text.PlainText
            color: button.rvTextColor
            font.family: applicationFont
            font.pixelSize: button.fontSize
        }
    }

    MouseArea {
        id: mouseArea

        property int pressedButton: Qt.NoButton

        objectName: "buttonMouseArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true

        onPressed: {
            pressedButton = mouse.button
            button.pressed(mouse.button)
        }
        onReleased: {
            if (mouse.x < 0 || mouse.y < 0 || mouse.x >= width || mouse.y >= height) {
                console.log("RVCommonButton: ignoring mouse release")
                return
            }
            if (!button.isPushButton || button.isCheckBox)
                button.isActivated = !button.isActivated
            button.clicked(pressedButton)
        }
    }
}
