import QtQuick 2.10
import QtQuick.Controls 2.3
import "../Buttons"

// Developer page of the protocol test bench ("protocolTester"). Without a bench every text is
// empty and every button does nothing.
Rectangle {
    id: testView
    objectName: "testCommunicationView"

    readonly property real _margin: 8 * devicePixelRatio
    readonly property real _topBarHeight: 60 * devicePixelRatio
    readonly property real _buttonHeight: 40 * devicePixelRatio
    readonly property real _fontSize: 16 * devicePixelRatio
    readonly property string _benchState: protocolTester ? protocolTester.stateString : ""
    // True while a bench call runs. Some wait for the device in a local event loop that keeps
    // the page live: it takes no input meanwhile.
    property bool waiting: false

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    function goBack() {
        var stack = testView.StackView.view
        if (waiting || !stack || stack.depth <= 1)
            return
        stack.pop()
        zrq.activeScreen = "main"
    }

    // Taken off the stack by a back key as well: the test screen is no longer polled.
    StackView.onRemoved: zrq.activeScreen = "main"

    function configure() {
        var stack = testView.StackView.view
        if (waiting || !stack || stack.busy)
            return
        stack.push("qrc:/Test/ConfigureTest.qml")
    }

    // Calls a slot of the bench by name.
    function call(slotName) {
        if (waiting || !protocolTester)
            return
        waiting = true
        protocolTester[slotName]()
        waiting = false
    }

    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: testView._topBarHeight

        BackButton {
            id: backButton
            objectName: "testBackButton"
            anchors.left: parent.left
            anchors.leftMargin: testView._margin
            anchors.verticalCenter: parent.verticalCenter
            direction: "left"
            enabled: !testView.waiting
            onClicked: testView.goBack()
        }

        Text {
            objectName: "testTitle"
            anchors.left: backButton.right
            anchors.leftMargin: testView._margin
            anchors.verticalCenter: parent.verticalCenter
            text: "Test Panel "
            color: "#ffffff"
            font.family: applicationFont
            font.pixelSize: 24 * devicePixelRatio
        }

        Image {
            objectName: "testConnectionIcon"
            anchors.right: parent.right
            anchors.rightMargin: testView._margin
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height * 0.6
            width: height
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            source: zrq.isConnected ? "qrc:/images/usb.svg" : "qrc:/images/no_usb.svg"
        }
    }

    Rectangle {
        id: messageArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: buttons.top
        anchors.margins: testView._margin
        color: "#7FFFFFFF"
        radius: 4 * devicePixelRatio

        Flickable {
            id: messageFlickable
            anchors.fill: parent
            anchors.margins: testView._margin
            contentWidth: width
            contentHeight: messageText.paintedHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Text {
                id: messageText
                objectName: "testMessage"
                width: messageFlickable.width
                text: protocolTester ? protocolTester.debugMessage : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#83DBFC"
                font.family: applicationFont
                font.pixelSize: testView._fontSize
            }
        }
    }

    Grid {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: testView._margin
        columns: 3
        enabled: !testView.waiting

        readonly property real cellWidth: width / columns

        // "Test" and "Stop" share a cell: one shows while the bench is idle, the other while it
        // works.
        Item {
            width: buttons.cellWidth
            height: testView._buttonHeight

            BenchButton {
                objectName: "testStartButton"
                text: "Test"
                visible: testView._benchState === "Idle"
                onClicked: testView.call("startTest")
            }

            BenchButton {
                objectName: "testStopButton"
                text: "Stop"
                visible: testView._benchState === "Working"
                onClicked: testView.call("stopTest")
            }
        }

        Item {
            width: buttons.cellWidth
            height: testView._buttonHeight

            BenchButton {
                objectName: "testConfigButton"
                text: "Config"
                visible: testView._benchState === "Idle"
                onClicked: testView.configure()
            }
        }

        BenchButton {
            objectName: "testResetUartButton"
            text: "Reset UART"
            onClicked: testView.call("resetUart")
        }

        BenchButton {
            objectName: "testRebootButton"
            text: "Reboot"
            onClicked: testView.call("reset")
        }

        BenchButton {
            objectName: "testLockBootButton"
            text: "Lock boot"
            onClicked: testView.call("lockOnBoot")
        }

        BenchButton {
            objectName: "testGetStatusButton"
            text: "Get status"
            onClicked: testView.call("getStatus")
        }

        BenchButton {
            objectName: "testGetSnButton"
            text: "Get SN"
            onClicked: testView.call("getSN")
        }

        BenchButton {
            objectName: "testGetDevTypeButton"
            text: "Get Dev Type"
            onClicked: testView.call("getDeviceType")
        }
    }

    component BenchButton: RVCommonButton {
        width: buttons.cellWidth
        height: testView._buttonHeight
        isPushButton: true
    }
}
