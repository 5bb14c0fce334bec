import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// A notice: a rounded bar with a centred text. show() makes it jump twice while it fades in; with
// autoHide it fades out again 5 s later. A click on the bar fades it out.
Rectangle {
    id: popup

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property string popupText: ""
    property color fontColor: "#FFFFFF"
    property real fontSize: 20 * _unit
    property bool autoHide: true
    // How far the bar jumps when shown: up by default, down for a bar at the top of its page.
    property real jumpOffset: -10

    // Used by the notice with buttons, which only its buttons close.
    property bool _hidesOnClick: true
    property real _textRightInset: 0
    readonly property real _shownOpacity: 0.8
    readonly property int _fadeDuration: 250
    readonly property int _stayDuration: 5000

    function show() {
        hideAnimation.stop()
        showAnimation.restart()
        if (autoHide)
            stayTimer.restart()
        else
            stayTimer.stop()
    }

    function hide() {
        stayTimer.stop()
        showAnimation.stop()
        jump.y = 0
        hideAnimation.restart()
    }

    implicitWidth: 300 * _unit
    implicitHeight: 50 * _unit
    radius: height / 4
    color: "#222222"
    opacity: 0
    visible: opacity > 0

    transform: Translate {
        id: jump
    }

    Text {
        objectName: "popupText"
        anchors.fill: parent
        anchors.leftMargin: popup.radius
        anchors.rightMargin: popup.radius + popup._textRightInset
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: popup.popupText
        textFormat: Text.PlainText
        color: popup.fontColor
        font.family: applicationFont
        font.pixelSize: popup.fontSize
        fontSizeMode: Text.Fit
        minimumPixelSize: LayoutUnit.minTextPixels(devicePixelRatio)
        wrapMode: Text.WordWrap
    }

    MouseArea {
        objectName: "popupArea"
        anchors.fill: parent
        onClicked: {
            if (popup._hidesOnClick)
                popup.hide()
        }
    }

    ParallelAnimation {
        id: showAnimation

        SequentialAnimation {
            loops: 2

            NumberAnimation {
                target: jump
                property: "y"
                to: popup.jumpOffset
                duration: 200
            }
            NumberAnimation {
                target: jump
                property: "y"
                to: 0
                duration: 450
                easing.type: Easing.OutBounce
            }
        }
        NumberAnimation {
            target: popup
            property: "opacity"
            to: popup._shownOpacity
            duration: popup._fadeDuration
        }
    }

    // Counts from show(): the fade-in and the time the notice stays.
    Timer {
        id: stayTimer

        interval: popup._fadeDuration + popup._stayDuration
        onTriggered: popup.hide()
    }

    NumberAnimation {
        id: hideAnimation

        target: popup
        property: "opacity"
        to: 0
        duration: popup._fadeDuration
    }
}
