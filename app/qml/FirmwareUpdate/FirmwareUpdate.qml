import QtQuick 2.10
import QtQuick.Controls 2.3
import "../Buttons"
import "../javascript/LayoutUnit.js" as LayoutUnit

// Developer page of the firmware uploader: its log and progress, and a drop area that loads
// another firmware image file in place of the built-in one.
Rectangle {
    id: firmwareView
    objectName: "firmwareView"

    readonly property real _margin: 10 * devicePixelRatio
    readonly property real _topBarHeight: 60 * devicePixelRatio
    readonly property color _areaColor: "#7FFFFFFF"
    readonly property color _dragColor: "#7FFFFF00"
    readonly property string _uploaderState: firmwareUpdater ? firmwareUpdater.state : ""
    readonly property bool _uploading: _uploaderState === "UploadingMain"
                                       || _uploaderState === "UploadingDsp"
                                       || _uploaderState === "UploadingPreset"
    // The page stays while the uploader works: its back arrow and the back keys are inert.
    readonly property bool waiting: _uploaderState !== "Idle"
    // The image file last handed to the uploader, which decides whether it loads it.
    property string lastFile: ""

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    function goBack() {
        var stack = firmwareView.StackView.view
        if (_uploaderState === "Idle" && stack && stack.depth > 1)
            stack.pop()
    }

    // The local path of a "file" URL, or "" for any other URL. The host may only be empty or
    // "localhost"; the query and fragment are not part of the path.
    function localPath(url) {
        var match = /^file:\/\/([^\/?#]*)(\/[^?#]*)/i.exec(url.toString())
        if (!match || (match[1] !== "" && match[1].toLowerCase() !== "localhost"))
            return ""
        try {
            return decodeURIComponent(match[2])
        } catch (error) {
            return ""
        }
    }

    // Hands the first local ".rvf" file of the list to the uploader. The uploader compares it
    // with the file its image came from: the same file dropped again after a failed load is
    // read again.
    function loadFirst(urls) {
        for (var i = 0; i < urls.length; ++i) {
            var path = localPath(urls[i])
            if (!/\.rvf$/.test(path))
                continue
            lastFile = path
            if (firmwareUpdater)
                firmwareUpdater.reload(path)
            return
        }
    }

    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: firmwareView._topBarHeight

        BackButton {
            id: backButton
            objectName: "firmwareBackButton"
            anchors.left: parent.left
            anchors.leftMargin: firmwareView._margin
            anchors.verticalCenter: parent.verticalCenter
            direction: "left"
            onClicked: firmwareView.goBack()
        }

        BusyIndicator {
            objectName: "firmwareBusyIndicator"
            anchors.centerIn: parent
            height: parent.height * 0.8
            width: height
            running: firmwareView._uploading
        }

        Image {
            objectName: "firmwareConnectionIcon"
            anchors.right: parent.right
            anchors.rightMargin: firmwareView._margin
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
        objectName: "firmwareMessageArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: fileMessage.top
        anchors.margins: firmwareView._margin
        color: firmwareView._areaColor
        border.color: "#83DBFC"
        border.width: Math.max(1, devicePixelRatio)
        radius: 4 * devicePixelRatio

        Flickable {
            id: messageFlickable
            anchors.fill: parent
            anchors.margins: firmwareView._margin
            contentWidth: width
            contentHeight: messageText.paintedHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Text {
                id: messageText
                objectName: "firmwareMessage"
                width: messageFlickable.width
                text: firmwareUpdater ? firmwareUpdater.debugMessage : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // Dark on the area's light veil, idle or under a drag (light blue stood at 1.6:1).
                color: "#0f2533"
                font.family: applicationFont
                font.pixelSize: LayoutUnit.textPixels(14 * devicePixelRatio, devicePixelRatio)
            }
        }

        DropArea {
            id: dropArea
            objectName: "firmwareDropArea"
            anchors.fill: parent
            onEntered: {
                if (drag.hasUrls)
                    messageArea.color = firmwareView._dragColor
                drag.accept()
            }
            onExited: messageArea.color = firmwareView._areaColor
            onDropped: {
                messageArea.color = firmwareView._areaColor
                if (drop.hasUrls)
                    firmwareView.loadFirst(drop.urls)
                drop.accept()
            }
        }
    }

    // A file waiting for the upload to end, or why the last one was not loaded.
    Text {
        id: fileMessage

        objectName: "firmwareFileMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: progressBar.top
        anchors.leftMargin: firmwareView._margin
        anchors.rightMargin: firmwareView._margin
        height: text !== "" ? implicitHeight : 0
        visible: text !== ""
        text: firmwareUpdater && firmwareUpdater.fileMessage ? firmwareUpdater.fileMessage : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#83DBFC"
        font.family: applicationFont
        font.pixelSize: 14 * devicePixelRatio
    }

    ProgressBar {
        id: progressBar
        objectName: "firmwareProgressBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: firmwareView._margin
        height: 12 * devicePixelRatio
        from: 0
        to: 1
        value: firmwareUpdater ? firmwareUpdater.progress : 0
        visible: firmwareView._uploaderState === "UploadingMain"
    }
}
