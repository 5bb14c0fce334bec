import QtQuick 2.10
import QtQuick.Controls 2.3
import com.orvi.qmlcomponents 1.0
import "../Buttons"
import "../Controls"
import "../javascript/StringUtils.js" as StringUtils

// Locks an unlocked device, or unlocks a locked one, with the PIN the user types, and says why
// when the device did not take it; the page stays open until it did. The PIN is handed to the
// security group only: it is never logged nor shown.
// The page does one action, the one it was opened for, and sends it only to a device whose lock
// state has been read since it came and is the one the action changes: a lock asked is never an
// unlock sent, whatever the device turns out to be.
Rectangle {
    id: pinView
    objectName: "pinView"

    // "lock" or "unlock", given by what opens the page. Left empty, it is taken from the first
    // lock state read since the device came, and kept.
    property string action: ""

    readonly property string _promptToLock: "Enter PIN to lock"
    readonly property string _promptToUnlock: "Enter PIN to unlock"
    // Before the page knows its action.
    readonly property string _promptToChoose: "Enter PIN"
    readonly property string _prompt: action === "lock" ? _promptToLock
                                    : action === "unlock" ? _promptToUnlock : _promptToChoose
    readonly property string _wrongPin: "Wrong PIN, retry"
    readonly property string _notLocked: "Wrong PIN, device not locked"
    readonly property string _noAnswer: "No answer from the device, retry"
    readonly property string _cannotSend: "PIN cannot be sent, 255 digits at most"
    readonly property string _alreadyLocked: "The ZRQ is already locked"
    readonly property string _alreadyUnlocked: "The ZRQ is already unlocked"
    // The last answer the page gave; empty: the prompt is shown.
    property string _answer: ""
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
        _answer = ""
        pinPad.answerCount = 0
    }

    function _isLockStateRead() {
        return zrq.isConnected && (zrq.readGroups & ZrqModel.ReadGroup_Security) !== 0
    }

    function _takeActionFromDevice() {
        if (action === "" && _isLockStateRead())
            action = zrq.isLocked ? "unlock" : "lock"
    }

    // Why the action cannot be sent now; empty when it can.
    function _refusal() {
        var unready = StringUtils.unreadyText(zrq.isConnected, _isLockStateRead() && action !== "")
        if (unready !== "")
            return unready
        if (action === "lock" && zrq.isLocked)
            return _alreadyLocked
        if (action === "unlock" && !zrq.isLocked)
            return _alreadyUnlocked
        return ""
    }

    // The title after a lock or an unlock that did not succeed.
    function failureText(result, locking) {
        switch (result) {
        case ZrqSecuritySettings.Result_Refused:
            return locking ? _notLocked : _wrongPin
        case ZrqSecuritySettings.Result_NoDevice:
            return StringUtils.kNoDevice
        case ZrqSecuritySettings.Result_CannotSend:
            return _cannotSend
        default:
            return _noAnswer
        }
    }

    function submit(code) {
        if (waiting)
            return
        var refusal = _refusal()
        if (refusal !== "") {
            _answer = refusal
            // Nothing went to the device: no attempt at its PIN.
            pinPad.showAnswer(false)
            pinPad.pin = ""
            return
        }
        var locking = action === "lock"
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
            _answer = failureText(result, locking)
            // A PIN that was not sent was no attempt at the device's PIN.
            pinPad.showAnswer(result !== ZrqSecuritySettings.Result_CannotSend)
            pinPad.pin = ""
        }
    }

    Component.onCompleted: _takeActionFromDevice()

    // The state is set before it counts as read: both are the device's when the groups change.
    // A departure or a return puts the prompt back in place of the last answer; while the
    // device is away the title says so.
    Connections {
        target: zrq
        function onReadGroupsChanged() { pinView._takeActionFromDevice() }
        function onIsConnectedChanged() {
            pinView._answer = ""
            pinPad.showAnswer(false)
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
        titleText: StringUtils.askingTitle(zrq.isConnected, pinView._answer, pinView._prompt)
        titleTexts: [pinView._promptToLock, pinView._promptToUnlock, pinView._promptToChoose,
                     pinView._wrongPin, pinView._notLocked, pinView._noAnswer,
                     pinView._cannotSend, pinView._alreadyLocked, pinView._alreadyUnlocked,
                     StringUtils.kNoDevice, StringUtils.kReadingDevice]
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
