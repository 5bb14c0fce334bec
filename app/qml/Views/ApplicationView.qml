import QtQuick 2.10
import QtQuick.Controls 2.3 as QQC2
import QtQml.Models 2.3
import com.orvi.qmlcomponents 1.0
import "../Controls"
import "ApplicationView"
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// The first page: the three working screens in a vertically snapping list, the overlays that
// follow the device's and the uploader's states, and the notices.
Item {
    id: main

    property bool isLocked: zrq.isLocked
    property real _popupWidth: width * 0.8
    property real _popupHeight: 50 * devicePixelRatio
    property real _popupFontSize: 20 * devicePixelRatio
    property real _verticalMargin: 8 * devicePixelRatio
    property real _horizonMargin: 10 * devicePixelRatio

    // The page stack this view is the first page of.
    readonly property Item stack: QQC2.StackView.view
    readonly property string _uploaderState: firmwareUpdater ? firmwareUpdater.state : ""
    // The uploader's states from its reboot of the device to the end of its last upload.
    readonly property var _uploadStates: ["Reboot", "WaitReconnection", "LockOnBoot",
                                          "UploadingMain", "UploadingDsp", "UploadingPreset"]

    // Where the last press on the view was, and where the notices of refused edits stand: at the
    // bottom, or at the top when the control pressed lies in the lower half, so that a notice
    // never hides the control it is about.
    property real _lastPressY: -1
    property bool _refusalAtTop: false
    // At the top, the notice stands under the screens' title bars (as high as theirs: the
    // smaller of 100 units and a fifth of the height), clear of the back buttons and the title
    // bars' buttons: a click on a notice only hides it.
    readonly property real _titleBarHeight: height > 0
                                            ? Math.min(100 * LayoutUnit.fromSize(width, height,
                                                                                 devicePixelRatio),
                                                       height / 5)
                                            : 0
    readonly property real _refusalY: _refusalAtTop ? _titleBarHeight + _verticalMargin
                                                    : height - _popupHeight - _verticalMargin

    // A refused edit on a working screen: no device first, then the lock; otherwise the value
    // touched is not read yet from a device that has just come.
    function showRefusal() {
        _refusalAtTop = _lastPressY > height / 2
        if (!zrq.isConnected)
            offlinePopup.show()
        else if (zrq.isLocked)
            lockedPopup.show()
        else if (zrq.isHwMode)
            hwModePopup.show()
        else
            readingPopup.show()
    }

    // Whether a wheel gesture over the main screen turns the screens now: the list stands at the
    // main screen and takes input, and no cover lies over it. The root's bands around the page
    // ask it too, so that the whole main screen turns alike.
    readonly property bool turnsScreensByWheel: views.interactive && views.currentIndex === 1
                                                && !_isCovered
    readonly property bool _isCovered: firmwareRequestView.visible || firmwareUploadingView.visible
                                       || waitingView.visible || unsupportedView.visible
                                       || fatalView.visible

    // One wheel gesture's turn (angleDelta: the vertical delta of its first event): up the screen
    // above, down the one below.
    function turnByWheel(angleDelta) {
        var next = views.currentIndex + (angleDelta > 0 ? -1 : 1)
        if (next >= 0 && next < views.count)
            views.leaveMainFor(next)
    }

    function versionSuffix(isBeta) {
        var marker = String(isBeta)
        if (marker === "~")
            return ""
        if (marker === "a")
            return " (alpha)"
        return " (beta)"
    }

    focus: true

    // Back on top of the stack (a page above it closed): the main screen is polled again, as
    // the pages that leave from it write.
    QQC2.StackView.onActivated: {
        if (views.currentIndex === 1)
            zrq.activeScreen = "main"
    }

    ListView {
        id: views

        objectName: "screenList"
        anchors.fill: parent
        // It moves only between whole screens: the value fields on them follow their own lists.
        // One wheel gesture over it turns one screen, the same both ways (up the screen above,
        // down the one below), where a flick could take the user.
        WheelArea.turnsScreens: true
        // It is interactive on the main screen alone, so a turn leaves it, as a flick does.
        WheelArea.onTurned: main.turnByWheel(angleDelta)
        orientation: ListView.Vertical
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: 0
        boundsBehavior: Flickable.StopAtBounds
        // A change of screen moves at the list's height a second; anything else that moves the
        // current screen's place (a resize) places it at once, as no duration and no velocity do.
        highlightMoveVelocity: _isTurning && height > 0 ? height : -1
        clip: true
        currentIndex: 1

        // From a change of screen until the list stands at the new one. Set before the index
        // changes: the list starts its move as the index changes.
        property bool _isTurning: false

        model: ObjectModel {
            InputPatchScreen {
                id: inputPatchScreen

                objectName: "inputPatchScreen"
                width: views.width
                height: views.height

                onBackButtonClicked: views.turnTo(views.currentIndex + 1)
                onReadOnlyInteraction: main.showRefusal()
            }

            MainScreen {
                id: mainScreen

                objectName: "mainScreen"
                width: views.width
                height: views.height
                stackView: main.stack

                onInputPatchClicked: views.leaveMainFor(0)
                onOutputSettingsClicked: views.leaveMainFor(2)
                onEditSpeaker: {
                    views.leaveMainFor(2)
                    outputScreen.editSpeaker(channelIndex)
                }
            }

            OutputScreen {
                id: outputScreen

                objectName: "outputScreen"
                width: views.width
                height: views.height
                currentOutputIndex: 0

                onBackButtonClicked: views.turnTo(views.currentIndex - 1)
                onReadOnlyInteraction: main.showRefusal()
            }
        }

        onCurrentIndexChanged: {
            if (currentIndex === 0) {
                zrq.activeScreen = "input"
            } else if (currentIndex === 1) {
                zrq.activeScreen = "main"
                interactive = true
            } else if (currentIndex === 2) {
                zrq.activeScreen = "output"
            }
        }

        function turnTo(index) {
            if (index < 0 || index >= count || index === currentIndex)
                return
            _isTurning = true
            currentIndex = index
        }

        function leaveMainFor(index) {
            turnTo(index)
            interactive = false
        }

        onContentYChanged: {
            if (_isTurning && currentItem && Math.abs(contentY - currentItem.y) < 0.5)
                _isTurning = false
        }
        onHeightChanged: _isTurning = false
        // The user's drag or flick moves the list itself.
        onMovementStarted: _isTurning = false

        // Away from the main screen only the screens' back buttons lead back.
        onMovementEnded: {
            if (currentIndex !== 1)
                interactive = false
        }
    }

    // Notes each press and lets it through to the screens below.
    MouseArea {
        objectName: "pressWatch"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: {
            main._lastPressY = mouse.y
            mouse.accepted = false
        }
    }

    FirmwareRequestView {
        id: firmwareRequestView

        objectName: "firmwareRequestView"
        anchors.fill: parent
        opacity: zrq.state === "RequireMainFw" ? 1 : 0

        onUpdateClicked: zrq.uploadFirmware()
    }

    FirmwareUploadingView {
        id: firmwareUploadingView

        // From the moment the update is asked for: the device first reboots into its loader
        // (gone from the link meanwhile), and the screens under the cover would show it offline.
        readonly property bool isWanted: zrq.state === "UploadingMainFw"
                                         || zrq.state === "UploadingPreset"
                                         || main._uploadStates.indexOf(main._uploaderState) >= 0

        objectName: "firmwareUploadingView"
        anchors.fill: parent
        // The program's notices stand at the bottom of the page (a close held back).
        noticeSpace: main._popupHeight + 2 * main._verticalMargin
        opacity: isWanted ? 1 : 0
    }

    FullSizeTextView {
        id: waitingView

        // From the first read of a device that has come (its identity), so that the cover comes
        // as the titles lose "(Offline)", not after them: whole at once, as a fade-in would show
        // the old faded values under a title that says the device is there.
        readonly property bool isWanted: zrq.state === "ReadStartupInfos"
                                         || zrq.state === "FatalError" || zrq.state === "CheckStatus"
                                         || zrq.state === "ReadLockStatus"
        // The states that want it may pass in less than its fade: once asked for, it stays until
        // it has been seen whole, over whatever is open (an editor), rather than a faint ghost.
        property bool _isHeld: false

        objectName: "waitingView"
        anchors.fill: parent
        fadesIn: false
        opacity: isWanted || _isHeld ? 1 : 0
        text: "Loading, please wait"

        onIsWantedChanged: {
            if (isWanted) {
                _isHeld = true
                holdTimer.restart()
            }
        }

        Timer {
            id: holdTimer

            interval: ViewStyle.kCoverShownAtLeastMs
            onTriggered: waitingView._isHeld = false
        }
    }

    FullSizeTextView {
        id: unsupportedView

        objectName: "unsupportedView"
        anchors.fill: parent
        opacity: zrq.state === "UnsupportedDevice" ? 1 : 0
        text: "Unsupported device: " + zrq.name
    }

    FatalView {
        id: fatalView

        objectName: "fatalView"
        anchors.fill: parent
        opacity: zrq.state === "LockedOnBoot" ? 1 : 0

        onRecoveryClicked: {
            if (main.stack)
                main.stack.push("qrc:/Views/ApplicationView/RecoveryPinView.qml")
        }
    }

    // The notice of a refused edit, at the place showRefusal chose. It goes as soon as what it
    // says no longer holds (the device is back, unlocked, in its user mode).
    component RefusalNotice: Popup {
        property bool holds: true

        onHoldsChanged: {
            if (!holds && visible)
                hide()
        }

        anchors.horizontalCenter: parent.horizontalCenter
        y: main._refusalY
        jumpOffset: main._refusalAtTop ? 10 : -10
        width: main._popupWidth
        height: main._popupHeight
        color: "#222222"
        fontColor: "white"
        fontSize: main._popupFontSize
        autoHide: true
    }

    RefusalNotice {
        id: hwModePopup

        objectName: "hwModePopup"
        holds: zrq.isHwMode
        popupText: "Device in hardware mode. Please put mode switch in USER position to edit"
    }

    RefusalNotice {
        id: lockedPopup

        objectName: "lockedPopup"
        holds: zrq.isLocked
        popupText: "Device is locked. Unlock to edit settings"
    }

    RefusalNotice {
        id: offlinePopup

        objectName: "offlinePopup"
        holds: !zrq.isConnected
        popupText: "No device connected"
    }

    RefusalNotice {
        id: readingPopup

        objectName: "readingPopup"
        holds: zrq.isConnected
        popupText: "Reading the device, please wait"
    }

    PopupDownload {
        id: newAppVersionPopup

        objectName: "newAppVersionPopup"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: main._verticalMargin
        width: main._popupWidth
        height: main._popupHeight
        color: "#222222"
        fontColor: "white"
        fontSize: main._popupFontSize
        autoHide: false
        popupText: "ORVI Quil " + zrq.latestAppDistantVersion.versionString
                   + main.versionSuffix(zrq.latestAppDistantVersion.isBeta) + " available"

        onDownloadButtonClicked: zrq.downloadLatestDistantVersion(true)
    }

    Connections {
        target: zrq
        function onHasNewAppDistantVersionChanged() {
            if (zrq.hasNewAppDistantVersion)
                newAppVersionPopup.show()
        }
    }

    Component.onCompleted: {
        zrq.activeScreen = "main"
        forceActiveFocus()
    }
}
