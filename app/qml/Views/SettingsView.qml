import QtQuick 2.10
import QtQuick.Controls 2.3
import RVQuil.constants 1.0
import com.orvi.qmlcomponents 1.0
import "../Buttons"
import "../Controls"
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/StringUtils.js" as StringUtils
import "../javascript/ViewStyle.js" as ViewStyle

// The settings page: locking, the tutorial, the user guide, the update check and, in developer
// mode, the developer pages and switches. A lost device is said in the title, and the lock row
// keeps the lock state last read, faded, until the device's is read again.
Rectangle {
    id: settingsView

    // One unit for the whole screen, from its size.
    readonly property real layoutUnit: LayoutUnit.fromSize(width, height, devicePixelRatio)
    objectName: "settingsView"

    readonly property real _titleBarHeight: 60 * layoutUnit
    readonly property real _rowHeight: 50 * layoutUnit
    readonly property real _iconSize: 30 * layoutUnit
    readonly property real _margin: 10 * layoutUnit
    readonly property real _fontSize: 20 * layoutUnit
    readonly property color _textColor: "#ffffff"
    readonly property bool _isAndroid: Qt.platform.os === "android"
    // Opacity of the rows shown in developer mode only.
    readonly property real _devRowOpacity: zrq.devModeEnabled ? 1 : 0

    DeviceValue {
        id: isLocked

        group: ZrqModel.ReadGroup_Security
        source: zrq.isLocked
    }

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    function stack() {
        return settingsView.StackView.view
    }

    function push(url, properties) {
        var view = stack()
        if (view && !view.busy)
            view.push(url, properties || {})
    }

    function goBack() {
        var view = stack()
        if (!view || view.depth <= 1)
            return
        view.pop()
        if (view.depth === 1)
            zrq.activeScreen = "main"
    }

    function restartTutorial() {
        var root = stack() ? stack().parent : null
        var tutorial = root ? root.tutorial : null
        if (!tutorial)
            return
        tutorial.tutorialIndex = 0
        tutorial.opacity = 1
    }

    // The user guide beside the program, opened by the desktop; a guide that is not there (or
    // that the desktop cannot open) is said in a notice.
    function openUserGuide() {
        var name = zrq.getQuilConstantString(RVQuilConstants.RVQuilConstant_UserGuide_En)
        var opened = desktopServices ? desktopServices.openLocalFile(applicationDirPath + "/" + name)
                                     : false
        if (!opened) {
            userGuidePopup.popupText = "User guide not found: " + name
            userGuidePopup.show()
        }
    }

    // One row: an icon (a picture or a short text) and a text button, or a label with a switch;
    // a thin line under it. A row of developer mode fades with it and, once faded out, is
    // hidden, so that it takes no clicks.
    component SettingsRow: Item {
        id: row

        property string text
        property string iconSource
        property string iconText
        property bool hasSwitch: false
        property bool switchOn: false
        property bool devModeOnly: false
        property bool shown: true
        signal clicked()

        width: parent ? parent.width : 0
        height: settingsView._rowHeight
        opacity: devModeOnly ? settingsView._devRowOpacity : 1
        visible: shown && opacity > 0

        Behavior on opacity { NumberAnimation { duration: 200 } }

        Item {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: settingsView._iconSize
            height: settingsView._iconSize

            Image {
                anchors.fill: parent
                source: row.iconSource
                sourceSize.width: width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
                visible: row.iconSource !== ""
            }

            Text {
                anchors.centerIn: parent
                text: row.iconText
                color: settingsView._textColor
                font.family: applicationFont
                font.pixelSize: settingsView._fontSize
                font.bold: true
                visible: row.iconText !== ""
            }
        }

        TransparentButton {
            objectName: row.objectName + "Button"
            anchors.left: icon.right
            anchors.leftMargin: settingsView._margin
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            text: row.text
            visible: !row.hasSwitch
            onClicked: row.clicked()
        }

        Text {
            anchors.left: icon.right
            anchors.leftMargin: settingsView._margin
            anchors.right: toggle.left
            anchors.rightMargin: settingsView._margin
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            color: settingsView._textColor
            font.family: applicationFont
            font.pixelSize: settingsView._fontSize
            elide: Text.ElideRight
            visible: row.hasSwitch
        }

        Rectangle {
            id: toggle
            objectName: row.objectName + "Switch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 50 * layoutUnit
            height: 26 * layoutUnit
            radius: height / 2
            color: row.switchOn ? "#298CF2" : "transparent"
            border.color: row.switchOn ? "#0045BF" : "#8C8C8C"
            border.width: Math.max(1, 2 * layoutUnit)
            visible: row.hasSwitch

            Behavior on color { ColorAnimation { duration: 100 } }
            Behavior on border.color { ColorAnimation { duration: 100 } }

            Rectangle {
                readonly property real inset: 4 * layoutUnit
                width: parent.height - 2 * inset
                height: width
                radius: width / 2
                y: inset
                x: row.switchOn ? parent.width - width - inset : inset
                color: row.switchOn ? "#ffffff" : "#8C8C8C"

                Behavior on x { NumberAnimation { duration: 100 } }
                Behavior on color { ColorAnimation { duration: 100 } }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: row.clicked()
            }
        }

        RVLineView {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    Item {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: settingsView._margin
        height: settingsView._titleBarHeight

        BackButton {
            id: backButton
            objectName: "settingsBackButton"
            anchors.left: parent.left
            anchors.leftMargin: settingsView._margin
            anchors.verticalCenter: parent.verticalCenter
            direction: "left"
            onClicked: settingsView.goBack()
        }

        TransparentButton {
            id: titleButton
            objectName: "settingsTitleButton"
            anchors.left: backButton.right
            anchors.leftMargin: settingsView._margin
            anchors.verticalCenter: parent.verticalCenter
            text: "Settings" + StringUtils.offlineSuffix(zrq.isConnected)
            onClicked: settingsView.goBack()
        }
    }

    Flickable {
        id: flickable
        objectName: "settingsFlickable"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: settingsView._margin
        anchors.rightMargin: settingsView._margin
        contentWidth: width
        contentHeight: rows.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: rows
            width: flickable.width

            SettingsRow {
                // The action the label names is the one the PIN page is opened for.
                readonly property string action: isLocked.value ? "unlock" : "lock"

                objectName: "securityRow"
                iconSource: "qrc:/images/locker_lightblue.svg"
                text: action === "unlock" ? "Unlock device" : "Lock device"
                opacity: isLocked.isRead ? 1 : ViewStyle.kStaleOpacity
                onClicked: settingsView.push("qrc:/Views/PinView.qml", {"action": action})
            }

            SettingsRow {
                objectName: "tutorialRow"
                iconSource: "qrc:/images/quickstart.svg"
                text: "Tutorial"
                onClicked: settingsView.restartTutorial()
            }

            SettingsRow {
                objectName: "helpRow"
                iconSource: "qrc:/images/help.svg"
                text: "Help"
                shown: !settingsView._isAndroid
                onClicked: settingsView.openUserGuide()
            }

            SettingsRow {
                objectName: "testRow"
                iconSource: "qrc:/images/test.svg"
                text: "Test communication"
                devModeOnly: true
                onClicked: {
                    var view = settingsView.stack()
                    if (!view || view.busy)
                        return
                    zrq.activeScreen = "test"
                    view.push("qrc:/Test/TestCommunication.qml")
                }
            }

            SettingsRow {
                objectName: "firmwareRow"
                iconSource: "qrc:/images/upload.svg"
                text: "Change Firmware"
                devModeOnly: true
                onClicked: settingsView.push("qrc:/FirmwareUpdate/FirmwareUpdate.qml")
            }

            SettingsRow {
                objectName: "updateCheckRow"
                iconSource: "qrc:/images/refresh.svg"
                text: "Automatically look for Quil updates"
                hasSwitch: true
                shown: !settingsView._isAndroid && !zrq.isBetaVersion
                // Starts with the model's value, then follows its own clicks.
                Component.onCompleted: switchOn = zrq.autoUpdateEnabled
                onClicked: {
                    switchOn = !switchOn
                    zrq.autoUpdateEnabled = !zrq.autoUpdateEnabled
                }
            }

            SettingsRow {
                objectName: "logsRow"
                iconText: "..."
                text: "Logs"
                hasSwitch: true
                switchOn: zrq.logEnabled
                devModeOnly: true
                onClicked: zrq.logEnabled = !zrq.logEnabled
            }

            SettingsRow {
                objectName: "devModeRow"
                iconText: "{ }"
                text: "Dev mode"
                hasSwitch: true
                switchOn: zrq.devModeEnabled
                devModeOnly: true
                onClicked: zrq.devModeEnabled = !zrq.devModeEnabled
            }
        }
    }

    Popup {
        id: userGuidePopup

        objectName: "userGuidePopup"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8 * layoutUnit
        width: parent.width * 0.8
        height: 50 * layoutUnit
        color: "#222222"
        fontColor: "white"
        fontSize: settingsView._fontSize
        autoHide: true
    }
}
