import QtQuick 2.10
import "../../Buttons"
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/ViewStyle.js" as ViewStyle

// The screen shown at start: the device's name and connection, the toolbar, and per output its
// speaker, level and names.
Item {
    id: mainScreen

    // The page stack the settings and PIN pages go onto.
    property Item stackView: null

    readonly property real _toolBarHeight: height > 0 ? Math.min(150 * devicePixelRatio, height / 4)
                                                      : 150 * devicePixelRatio
    readonly property real _buttonSize: _toolBarHeight * 0.53
    readonly property real _margin: 10 * devicePixelRatio

    signal inputPatchClicked()
    signal outputSettingsClicked()
    signal editSpeaker(int channelIndex)
    signal settingsClicked()
    signal unlockClicked()

    function openPage(url, properties) {
        zrq.activeScreen = "settings"
        if (stackView && !stackView.busy)
            stackView.push(url, properties || {})
    }

    Item {
        id: toolBar

        objectName: "mainToolBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: mainScreen._toolBarHeight

        ConnectionIcon {
            id: connectionIcon

            objectName: "connectionIcon"
            anchors.left: parent.left
            anchors.leftMargin: mainScreen._margin
            anchors.verticalCenter: parent.verticalCenter
            width: toolBar.height
            isConnected: zrq.isConnected
        }

        Item {
            id: titleArea

            anchors.left: connectionIcon.right
            anchors.leftMargin: mainScreen._margin
            anchors.right: buttonRow.left
            anchors.rightMargin: mainScreen._margin
            anchors.verticalCenter: parent.verticalCenter
            height: titleText.height + (lastConnectionText.visible ? lastConnectionText.height : 0)

            Text {
                id: titleText

                objectName: "mainTitle"
                anchors.left: parent.left
                anchors.top: parent.top
                text: zrq.name + StringUtils.offlineSuffix(zrq.isConnected)
                textFormat: Text.PlainText
                color: ViewStyle.kTitleTextColor
                font.family: applicationFont
                width: titleArea.width
                font.pixelSize: toolBar.height * 0.3
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 1
            }

            Text {
                id: lastConnectionText

                objectName: "lastConnectionText"
                anchors.left: parent.left
                anchors.top: titleText.bottom
                visible: !zrq.isConnected
                text: zrq.lastConnectionTimeString
                textFormat: Text.PlainText
                color: ViewStyle.kTitleTextColor
                font.family: applicationFont
                width: titleArea.width
                font.pixelSize: titleText.font.pixelSize * 0.7
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 1
            }
        }

        Row {
            id: buttonRow

            anchors.right: parent.right
            anchors.rightMargin: mainScreen._margin
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5 * devicePixelRatio

            PatchButton {
                objectName: "patchButton"
                width: mainScreen._buttonSize
                height: mainScreen._buttonSize
                onClicked: mainScreen.inputPatchClicked()
            }

            OutputSettingsButton {
                objectName: "outputSettingsButton"
                width: mainScreen._buttonSize
                height: mainScreen._buttonSize
                onClicked: mainScreen.outputSettingsClicked()
            }

            SettingsButton {
                objectName: "settingsButton"
                width: mainScreen._buttonSize
                height: mainScreen._buttonSize
                onClicked: mainScreen.openPage("qrc:/Views/SettingsView.qml")
            }

            // The lock button's place stays when it hides, so that the buttons beside it never
            // move under the pointer (an unlock hides it).
            Item {
                objectName: "lockButtonPlace"
                width: mainScreen._buttonSize
                height: mainScreen._buttonSize

                LockButton {
                    objectName: "lockButton"
                    anchors.fill: parent
                    visible: zrq.isConnected && zrq.isLocked
                    // Shown only on a locked device: the PIN page unlocks.
                    onClicked: mainScreen.openPage("qrc:/Views/PinView.qml", {"action": "unlock"})
                }
            }
        }
    }

    Item {
        id: outputArea

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom

        ListView {
            id: outputs

            readonly property real itemWidth: outputArea.width / 3.5

            objectName: "outputList"
            anchors.centerIn: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            interactive: count > 3
            spacing: count > 1 ? (outputArea.width * 0.9 - itemWidth * count) / (count - 1) : 0
            width: itemWidth * count + spacing * Math.max(0, count - 1)
            height: Math.min(outputArea.height * 0.9, itemWidth * 1.2)
            model: zrq.outputList()

            delegate: MainScreenDelegate {
                width: outputs.itemWidth
                height: outputs.height
                channelIndex: index
                outputName: model.name
                speakerId: model.speakerId
                outputLevel: model.outputLevel
                compressionLevel: model.compressionLevel

                onEditSpeaker: mainScreen.editSpeaker(channelIndex)
            }
        }
    }

    Component.onCompleted: forceActiveFocus()
}
