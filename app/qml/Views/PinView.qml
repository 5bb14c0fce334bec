import QtQuick 2.10
import QtQuick.Controls 2.3
import com.orvi.qmlcomponents 1.0
import "../Buttons"
import "../Controls"

// Locks an unlocked device, or unlocks a locked one, with the PIN the user types, and says why
// when the device did not take it; the page stays open until it did. The PIN is handed to the
// security group only: it is never logged nor shown.
Rectangle {
    id: pinView
    objectName: "pinView"

    readonly property string _title: "Enter PIN"
    readonly property string _wrongPin: "Wrong PIN, retry"
    readonly property string _notLocked: "Wrong PIN, device not locked"
    readonly property string _noDevice: "No device connected"
    readonly property string _noAnswer: "No answer from the device, retry"
    readonly property string _cannotSend: "PIN cannot be sent, 255 digits at most"
    readonly property real _margin: 10 * devicePixelRatio
    readonly property real _clearHeight: 75 * devicePixelRatio
    // 400 units at most, and never taller than the page leaves room for: the bottom row of keys
    // holds the check key.
    readonly property real _padSize: Math.max(0, Math.min(400 * devicePixelRatio,
                                                          height - _clearHeight - 3 * _margin))
    // True while a lock or an unlock waits for the device. The wait runs a local event loop, so
    // the page stays live meanwhile: it takes no input until the answer is in.
    property bool waiting: false

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    function goBack() {
        var stack = pinView.StackView.view
        if (stack && stack.depth > 1)
            stack.pop(null)
        zrq.activeScreen = "main"
        pinPad.titleText = _title
        pinPad.answerCount = 0
    }

    // The title after a lock or an unlock that did not succeed.
    function failureText(result, locking) {
        switch (result) {
        case ZrqSecuritySettings.Result_Refused:
            return locking ? _notLocked : _wrongPin
        case ZrqSecuritySettings.Result_NoDevice:
            return _noDevice
        case ZrqSecuritySettings.Result_CannotSend:
            return _cannotSend
        default:
            return _noAnswer
        }
    }

    function submit(code) {
        if (waiting)
            return
        var locking = !zrq.isLocked
        var result = ZrqSecuritySettings.Result_NoDevice
        if (securityTool) {
            waiting = true
            result = locking ? securityTool.lock(code) : securityTool.unlock(code)
            waiting = false
        }
        if (result === ZrqSecuritySettings.Result_Done) {
            pinPad.pin = ""
            goBack()
        } else {
            pinPad.titleText = failureText(result, locking)
            // A PIN that was not sent was no attempt at the device's PIN.
            pinPad.showAnswer(result !== ZrqSecuritySettings.Result_CannotSend)
            pinPad.pin = ""
        }
    }

    BackButton {
        id: backButton
        objectName: "pinBackButton"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: pinView._margin
        direction: "left"
        enabled: !pinView.waiting
        onClicked: pinView.goBack()
    }

    PinPad {
        id: pinPad
        objectName: "pinPad"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: pinView._margin
        width: pinView._padSize
        height: pinView._padSize
        keySize: 70 * devicePixelRatio
        bulletSize: 10 * devicePixelRatio
        titleFontSize: 45 * devicePixelRatio
        titleColor: "#83DBFC"
        titleText: pinView._title
        titleTexts: [pinView._title, pinView._wrongPin, pinView._notLocked, pinView._noDevice,
                     pinView._noAnswer, pinView._cannotSend]
        enabled: !pinView.waiting
        onPinEntered: pinView.submit(pin)
    }

    RVCommonButton {
        id: clearButton
        objectName: "pinClearButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: pinPad.bottom
        anchors.topMargin: pinView._margin
        width: 150 * devicePixelRatio
        height: pinView._clearHeight
        text: "Clear"
        fontSize: 24 * devicePixelRatio
        isPushButton: true
        visible: pinPad.pin !== ""
        enabled: !pinView.waiting
        onClicked: pinPad.pin = ""
    }
}
