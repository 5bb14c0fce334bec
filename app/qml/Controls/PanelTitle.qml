import QtQuick 2.10
import "../javascript/ViewStyle.js" as ViewStyle

// The title of a panel on one line: a name in the title colour, then a suffix in "#83DBFC", drawn
// smaller in proportion when it is wider than the item.
Item {
    id: title

    property string name
    property string suffix
    property real fontSize: 20 * devicePixelRatio
    property string nameObjectName: "titleName"
    property string suffixObjectName: "titleSuffix"

    readonly property real _naturalWidth: nameText.implicitWidth + suffixText.implicitWidth
    readonly property real _scale: _naturalWidth > width && _naturalWidth > 0
                                   ? width / _naturalWidth : 1

    implicitWidth: _naturalWidth
    implicitHeight: nameText.implicitHeight

    Row {
        anchors.verticalCenter: parent.verticalCenter
        scale: title._scale
        transformOrigin: Item.Left

        Text {
            id: nameText

            objectName: title.nameObjectName
            text: title.name
            textFormat: Text.PlainText
            color: ViewStyle.kTitleTextColor
            font.family: applicationFont
            font.pixelSize: title.fontSize
        }
        Text {
            id: suffixText

            objectName: title.suffixObjectName
            text: title.suffix
            textFormat: Text.PlainText
            color: "#83DBFC"
            font.family: applicationFont
            font.pixelSize: title.fontSize
        }
    }
}
