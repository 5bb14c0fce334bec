import QtQuick 2.10
import "../../Buttons"

// Cover for a device whose main firmware does not fit this program.
FullSizeTextView {
    id: request

    signal updateClicked()

    textColor: "#83DBFC"
    reservedHeight: 100 * devicePixelRatio + spacing
    text: "ZRQ version is not compatible with this application. Update ZRQ or close this application."

    RVCommonButton {
        objectName: "updateButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 300 * devicePixelRatio
        height: 100 * devicePixelRatio
        text: "Update ZRQ"
        fontSize: 30 * devicePixelRatio
        isPushButton: true

        onClicked: request.updateClicked()
    }
}
