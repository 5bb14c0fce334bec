import QtQuick 2.10
import "../Buttons"
import "../javascript/ViewStyle.js" as ViewStyle

// A notice that offers a download: it stays until one of its two buttons, which each report
// their choice and hide the bar.
Popup {
    id: popup

    signal downloadButtonClicked
    signal discardButtonClicked

    autoHide: false
    _hidesOnClick: false
    _textRightInset: buttons.width

    Row {
        id: buttons

        anchors.right: parent.right
        anchors.rightMargin: popup.radius
        anchors.verticalCenter: parent.verticalCenter
        spacing: popup.radius / 2

        RVCommonButton {
            objectName: "downloadButton"
            width: popup.width / 4
            height: popup.height * 0.7
            text: "Download"
            fontSize: popup.fontSize * 0.8
            cornerRadius: height / 4
            rvColorBkgdIdle: ViewStyle.kSelectedBackground
            rvColorTextIdle: "#FFFFFF"
            onClicked: {
                popup.downloadButtonClicked()
                popup.hide()
            }
        }

        RVCommonButton {
            objectName: "discardButton"
            width: popup.width / 4
            height: popup.height * 0.7
            text: "Discard"
            fontSize: popup.fontSize * 0.8
            cornerRadius: height / 4
            rvColorBkgdIdle: "transparent"
            onClicked: {
                popup.discardButtonClicked()
                popup.hide()
            }
        }
    }
}
