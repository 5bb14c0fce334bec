import QtQuick 2.10
import QtQuick.Controls 2.3
import com.orvi.qmlcomponents 1.0
import "Buttons"
import "Controls"
import "Controls" as Orvi
import "javascript/BackKey.js" as BackKey

Rectangle {
    id: root

    // The tutorial, for the pages that start it again.
    readonly property Item tutorial: demo

    property int _timeoutInterval: 1
    property real _devButtonSize: 100 * devicePixelRatio
    property int _devModeMaxClick: 6
    property int devModeClickCounter: 0
    property real _demoButtonWidth: 110 * devicePixelRatio
    property real _demoButtonHeight: 30 * devicePixelRatio
    property real _demoButtonFontSize: 20 * devicePixelRatio
    property real _demoProgressBulletSize: 20 * devicePixelRatio
    property real _verticalMargin: 8 * devicePixelRatio
    property real _horizonMargin: 10 * devicePixelRatio
    property real _logoWidth: 400 * devicePixelRatio

    width: 480 * devicePixelRatio
    height: 320 * devicePixelRatio
    focus: true

    // A self-hiding notice over every page (the program's own, such as a close held back).
    function showNotice(text) {
        programNotice.popupText = text
        programNotice.show()
    }

    function hideNotice() {
        if (programNotice.visible)
            programNotice.hide()
    }

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    Keys.onReleased: {
        if (event.key === Qt.Key_Back) {
            console.log("Back button captured")
            event.accepted = true
        }
    }

    // The application view, the stack's first page, once pushed.
    property Item _applicationView: null

    // The bands beside the pages' 3:2 shape, under them: part of the main screen as the user
    // sees it, they turn the screens by the wheel exactly when the main screen's middle would
    // (one screen per gesture, through the same rule as the list of screens), and take nothing
    // else. Over the pages, a wheel event reaches them only when no page took it.
    Item {
        objectName: "screenWheelBands"
        anchors.fill: parent

        // The list of screens' own condition, read by WheelArea: the user may turn the screens.
        readonly property bool interactive: root._applicationView !== null
                                            && stackView.currentItem === root._applicationView
                                            && !stackView.busy
                                            && root._applicationView.turnsScreensByWheel

        WheelArea.turnsScreens: true
        WheelArea.onTurned: root._applicationView.turnByWheel(angleDelta)
    }

    // The pages, kept at the design's 3:2 shape and centred.
    StackView {
        id: stackView

        readonly property real rate: 480 / 320
        readonly property real screenRate: root.height > 0 ? root.width / root.height : rate

        objectName: "stackView"
        anchors.centerIn: parent
        width: screenRate > rate ? root.height * rate : root.width
        height: screenRate < rate ? root.width / rate : root.height

        pushEnter: Transition {
            PropertyAnimation { property: "x"; from: stackView.width; to: 0; duration: 300 }
        }
        pushExit: Transition {
            PropertyAnimation { property: "x"; from: 0; to: -stackView.width; duration: 300 }
        }
        popEnter: Transition {
            PropertyAnimation { property: "x"; from: -stackView.width; to: 0; duration: 300 }
        }
        popExit: Transition {
            PropertyAnimation { property: "x"; from: 0; to: stackView.width; duration: 300 }
        }

        // A page that left by a transition is back in place for its next entry.
        onBusyChanged: {
            if (busy)
                return
            for (var i = 0; i < depth - 1; ++i) {
                var page = get(i, StackView.DontLoad)
                if (page)
                    page.x = 0
            }
        }

        property bool _backKeyDown: false

        onCurrentItemChanged: forceActiveFocus()
        onActiveFocusChanged: _backKeyDown = false

        // One page per stroke. A page that is waiting (an unlock or a bench call running a local
        // event loop inside its own function, an upload) is not popped: its back arrow is inert
        // too.
        Keys.onPressed: BackKey.pressed(stackView, event, depth > 1)
        Keys.onReleased: {
            if (!BackKey.released(stackView, event) || depth <= 1)
                return
            if (currentItem && currentItem.waiting === true)
                return
            console.log("back key clicked")
            pop()
        }
    }

    HiddenButton {
        id: devModeButton

        objectName: "devModeButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: root._devButtonSize
        height: root._devButtonSize
        visible: !zrq.devModeEnabled && zrq.activeScreen === "main"

        onClicked: {
            console.log("dev button clicked")
            devClearTimer.restart()
            root.devModeClickCounter++
            if (root.devModeClickCounter >= root._devModeMaxClick) {
                zrq.devModeEnabled = true
                root.devModeClickCounter = 0
            }
        }
    }

    Timer {
        id: devClearTimer

        interval: 1000
        repeat: false
        onTriggered: root.devModeClickCounter = 0
    }

    QuilDemo {
        id: demo

        objectName: "demo"
        anchors.fill: parent
        opacity: 0
        visible: opacity > 0
        buttonWidth: root._demoButtonWidth
        buttonHeight: root._demoButtonHeight
        buttonFontSize: root._demoButtonFontSize
        progressBulletSize: root._demoProgressBulletSize
        horizontalMargin: root._horizonMargin
        verticalMargin: root._verticalMargin

        Behavior on opacity { NumberAnimation { duration: 200 } }

        onDemoCompleted: opacity = 0
    }

    // What failed in the last firmware upload, why and what to do next, until the user dismisses
    // it (a click) or asks for another upload; an update's failure whose step is a reconnection
    // also goes when the device comes back. It grows to hold the whole message at its size.
    Orvi.Popup {
        id: uploadFailedNotice

        readonly property string failure: firmwareUpdater && firmwareUpdater.failureMessage
                                          ? firmwareUpdater.failureMessage : ""

        objectName: "uploadFailedNotice"
        anchors.horizontalCenter: stackView.horizontalCenter
        anchors.bottom: stackView.bottom
        anchors.bottomMargin: root._verticalMargin
        width: stackView.width * 0.8
        height: Math.max(50 * devicePixelRatio, failureLayout.contentHeight + 2 * radius)
        // Fixed, rather than a quarter of the height: the text's width must not follow the
        // height it decides.
        radius: 12.5 * devicePixelRatio
        color: "#222222"
        fontColor: "white"
        fontSize: 20 * devicePixelRatio
        autoHide: false

        onFailureChanged: {
            if (failure !== "") {
                popupText = failure
                show()
            } else {
                hide()
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: firmwareUpdater.dismissFailure()
        }

        // The message as the notice lays it out, for its height.
        Text {
            id: failureLayout

            visible: false
            width: uploadFailedNotice.width - 2 * uploadFailedNotice.radius
            text: uploadFailedNotice.popupText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: applicationFont
            font.pixelSize: uploadFailedNotice.fontSize
        }
    }

    Orvi.Popup {
        id: programNotice

        objectName: "programNotice"
        anchors.horizontalCenter: stackView.horizontalCenter
        anchors.bottom: stackView.bottom
        anchors.bottomMargin: root._verticalMargin + (uploadFailedNotice.visible
                                                      ? uploadFailedNotice.height + root._verticalMargin
                                                      : 0)
        width: stackView.width * 0.8
        height: 50 * devicePixelRatio
        color: "#222222"
        fontColor: "white"
        fontSize: 20 * devicePixelRatio
        autoHide: true
    }

    OrviSplashScreen {
        id: splash

        objectName: "splash"
        anchors.fill: parent
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    Timer {
        id: startTimer

        interval: root._timeoutInterval
        repeat: false
        running: true
        onTriggered: {
            var page = stackView.push("qrc:/Views/ApplicationView.qml", {
                "width": stackView.width,
                "height": stackView.height,
                "objectName": "main"
            }, StackView.Immediate)
            // The first page follows the stack when the window is resized.
            if (page) {
                page.width = Qt.binding(function() { return stackView.width })
                page.height = Qt.binding(function() { return stackView.height })
                root._applicationView = page
            }
            if (isFirstUse)
                demo.opacity = 1
            splash.opacity = 0
            splash.enableAnimation = false
        }
    }
}
