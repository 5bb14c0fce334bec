import QtQuick 2.10
import "../../Buttons"

// Cover for a device that stays in its boot mode.
FullSizeTextView {
    id: fatal

    signal recoveryClicked()

    textColor: "#83DBFC"
    reservedHeight: 70 * devicePixelRatio + spacing
    text: "Please unplug and replug the ZRQ, or try recovery mode"

    RVCommonButton {
        objectName: "recoveryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 240 * devicePixelRatio
        height: 70 * devicePixelRatio
        text: "Recovery mode"
        fontSize: 24 * devicePixelRatio
        isPushButton: true

        onClicked: fatal.recoveryClicked()
    }
}
