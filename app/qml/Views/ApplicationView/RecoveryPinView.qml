import QtQuick 2.10
import QtQuick.Controls 2.3 as QQC2
import "../../Buttons"
import "../../Controls"
import "../../javascript/StringUtils.js" as StringUtils

// Recovery of a device that stays in its boot mode: the recovery code of its serial number
// starts the firmware upload. The typed code is never logged.
// A code is judged only while the device is there and the state machine holds it locked on
// boot, its name read and the upload within reach; otherwise the page says why and what to do
// (StringUtils.recoveryUnreadyText) and judges nothing. The title keeps the serial number last
// read while the device is away.
Rectangle {
    id: recovery

    readonly property Item stack: QQC2.StackView.view
    readonly property string _serialSuffix: serialNumber.value !== ""
                                            ? " (SN: " + serialNumber.value + ")" : ""
    readonly property string _prompt: "Enter PUK"
    readonly property string _wrongPuk: "Wrong PUK, retry"
    // The last answer the page gave; empty: the prompt is shown.
    property string _answer: ""
    readonly property real _margin: 10 * devicePixelRatio
    readonly property real _clearHeight: 75 * devicePixelRatio
    // The pad at its full size does not fit the design's height with the button under it: it
    // takes the page's height, and the button sits beside its last row, on the left, clear of
    // the hidden developer button in the window's lower right corner.
    readonly property real _padSize: Math.max(0, Math.min(400 * devicePixelRatio,
                                                          height - 2 * _margin))

    // Back to the first page, with the title as new.
    function goBack() {
        pinPad.pin = ""
        pinPad.answerCount = 0
        _answer = ""
        if (stack)
            stack.pop(null)
    }

    function submit(code) {
        var unready = StringUtils.recoveryUnreadyText(zrq.isConnected, zrq.state)
        if (unready !== "") {
            _answer = unready
            // Nothing was judged: no attempt.
            pinPad.showAnswer(false)
        } else if (zrq.isValidPuk(code)) {
            zrq.uploadFirmware()
            goBack()
        } else {
            _answer = _wrongPuk
            pinPad.showAnswer()
        }
    }

    // An empty serial number is the device's gone with it, or not read yet: the last one read
    // stays.
    DeviceValue {
        id: serialNumber

        source: zrq.serialNumber
        hasUnknownValue: true
        unknownValue: ""
    }

    // A departure or a return puts the prompt back in place of the last answer; while the
    // device is away the title says so.
    Connections {
        target: zrq
        function onIsConnectedChanged() {
            recovery._answer = ""
            pinPad.showAnswer(false)
        }
    }

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    // Nothing under the page can be operated.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    BackButton {
        objectName: "recoveryBackButton"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: recovery._margin
        direction: "left"

        onClicked: recovery.goBack()
    }

    PinPad {
        id: pinPad

        objectName: "recoveryPinPad"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: recovery._margin
        width: recovery._padSize
        height: recovery._padSize
        titleText: StringUtils.askingTitle(zrq.isConnected, recovery._answer, recovery._prompt)
                   + recovery._serialSuffix
        titleTexts: [recovery._prompt + recovery._serialSuffix,
                     recovery._wrongPuk + recovery._serialSuffix,
                     StringUtils.kNoDevice + recovery._serialSuffix,
                     StringUtils.kReadingDevice + recovery._serialSuffix,
                     StringUtils.kNoRecovery + recovery._serialSuffix,
                     StringUtils.kReplugDevice + recovery._serialSuffix,
                     StringUtils.kUnsupportedDevice + recovery._serialSuffix]

        onPinEntered: {
            var code = pin
            pin = ""
            recovery.submit(code)
        }
    }

    RVCommonButton {
        objectName: "recoveryClearButton"
        anchors.right: pinPad.left
        anchors.rightMargin: recovery._margin
        anchors.bottom: pinPad.bottom
        width: Math.min(150 * devicePixelRatio, pinPad.x - 2 * recovery._margin)
        height: recovery._clearHeight
        text: "Clear"
        fontSize: 20 * devicePixelRatio
        isPushButton: true
        visible: pinPad.pin !== ""

        onClicked: pinPad.pin = ""
    }
}
