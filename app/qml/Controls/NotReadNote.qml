import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// Why a screen's values stand blank: the device went away before they were ever read. Takes no
// height while hidden.
Text {
    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    height: visible ? implicitHeight : 0
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    text: "Nothing read from the device yet"
    color: ViewStyle.kTitleTextColor
    font.family: applicationFont
    font.pixelSize: LayoutUnit.textPixels(18 * _unit, devicePixelRatio)
}
