import QtQuick 2.10
import "Buttons"
import "javascript/ViewStyle.js" as ViewStyle

// The tutorial: one picture at a time. A click on the first picture, or in the right half of any
// other, moves forward; a click in the left half moves back. "Skip" and "Done" end it.
Rectangle {
    id: demo

    property alias tutorialIndex: pictures.currentIndex
    property real buttonWidth: 110 * devicePixelRatio
    property real buttonHeight: 30 * devicePixelRatio
    property real buttonFontSize: 20 * devicePixelRatio
    property real progressBulletSize: 20 * devicePixelRatio
    property real horizontalMargin: 10 * devicePixelRatio
    property real verticalMargin: 8 * devicePixelRatio
    // Behind the buttons' white text: idle, and darker while hovered or pressed.
    readonly property color _buttonColor: ViewStyle.kSelectedBackground
    readonly property color _buttonDownColor: "#1b4f9c"

    readonly property var pictureNames: {
        var first
        switch (Qt.platform.os) {
        case "android":
            return ["Quil_Step_0_Android.png", "Quil_Step_1_Android.png", "Quil_Step_2.png",
                    "Quil_Step_3.png", "Quil_Step_4.png", "Quil_Step_5.png"]
        case "osx":
        case "macos":
            first = "Quil_Step_0_macOS.png"
            break
        default:
            first = "Quil_Step_0_Windows.png"
        }
        return [first, "Quil_Step_1.png", "Quil_Step_2.png", "Quil_Step_3.png", "Quil_Step_4.png",
                "Quil_Step_5.png"]
    }
    readonly property int _lastIndex: pictureNames.length - 1

    signal demoCompleted

    color: "#223e4c"

    ListView {
        id: pictures

        property int _previousIndex: 0

        objectName: "tutorialPictures"
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: false
        clip: true
        model: demo.pictureNames
        highlight: Item {}
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlightMoveDuration: 500
        highlightMoveVelocity: -1

        // A jump of more than one picture (a restart) shows its target at once.
        onCurrentIndexChanged: {
            if (Math.abs(currentIndex - _previousIndex) > 1)
                positionViewAtIndex(currentIndex, ListView.Beginning)
            _previousIndex = currentIndex
        }

        delegate: Image {
            objectName: "tutorialPicture" + index
            width: pictures.width
            height: pictures.height
            fillMode: Image.PreserveAspectFit
            source: "qrc:/images/Presenter/" + modelData
            opacity: ListView.isCurrentItem ? 1 : 0

            Behavior on opacity {
                NumberAnimation {
                    duration: 400
                }
            }
        }
    }

    // Over the whole window: nothing under the tutorial is turned by the wheel either.
    MouseArea {
        objectName: "tutorialArea"
        anchors.fill: parent
        onWheel: wheel.accepted = true
        onReleased: {
            if (mouse.x < 0 || mouse.y < 0 || mouse.x >= width || mouse.y >= height)
                return
            if (demo.tutorialIndex === 0 || mouse.x >= width / 2)
                pictures.incrementCurrentIndex()
            else
                pictures.decrementCurrentIndex()
        }
    }

    Row {
        objectName: "progressBullets"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: demo.verticalMargin + (demo.buttonHeight - demo.progressBulletSize) / 2
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: demo.progressBulletSize / 2

        Repeater {
            model: demo.pictureNames.length

            Rectangle {
                objectName: "progressBullet" + index
                width: demo.progressBulletSize
                height: demo.progressBulletSize
                radius: width / 2
                color: index === demo.tutorialIndex ? "#29A8D1" : "transparent"
                border.color: "#1482A6"
                border.width: Math.max(1, 2 * devicePixelRatio)
            }
        }
    }

    RVCommonButton {
        objectName: "skipButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: demo.horizontalMargin
        anchors.bottomMargin: demo.verticalMargin
        visible: demo.tutorialIndex > 0 && demo.tutorialIndex < demo._lastIndex
        text: "Skip"
        width: demo.buttonWidth
        height: demo.buttonHeight
        fontSize: demo.buttonFontSize
        cornerRadius: 7 * devicePixelRatio
        rvColorBkgdIdle: demo._buttonColor
        rvColorBkgdHovered: demo._buttonDownColor
        rvColorBkgdHighlighted: demo._buttonDownColor
        rvColorBorderIdle: demo._buttonDownColor
        rvColorBorderHovered: demo._buttonDownColor
        rvColorBorderHighlighted: demo._buttonDownColor
        rvColorTextIdle: "#FFFFFF"
        onClicked: demo.demoCompleted()
    }

    RVCommonButton {
        objectName: "doneButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: demo.horizontalMargin
        anchors.bottomMargin: demo.verticalMargin
        visible: demo.tutorialIndex === demo._lastIndex
        text: "Done"
        width: demo.buttonWidth
        height: demo.buttonHeight
        fontSize: demo.buttonFontSize
        cornerRadius: 7 * devicePixelRatio
        rvColorBkgdIdle: demo._buttonColor
        rvColorBkgdHovered: demo._buttonDownColor
        rvColorBkgdHighlighted: demo._buttonDownColor
        rvColorBorderIdle: demo._buttonDownColor
        rvColorBorderHovered: demo._buttonDownColor
        rvColorBorderHighlighted: demo._buttonDownColor
        rvColorTextIdle: "#FFFFFF"
        onClicked: demo.demoCompleted()
    }
}
