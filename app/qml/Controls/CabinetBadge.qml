import QtQuick 2.10
import "../javascript/LayoutUnit.js" as LayoutUnit

// The plate of a cabinet picture: the id the picture is filed under ("AA", "Y", "?" for the
// picture of an unknown cabinet), white on dark blue (5:1), never smaller than the views'
// smallest text. Inside the Image it belongs to it lies over the lower part of the picture as
// drawn; elsewhere its user places it and gives it the picture's drawn height.
Rectangle {
    id: badge

    // The picture's address, as speakerDb.getCabinetImage gives it.
    property url source
    property real pictureHeight: parent && parent.paintedHeight !== undefined
                                 ? parent.paintedHeight : 0
    readonly property string label: idOf(source)

    function idOf(address) {
        var found = /cabIcon([^\/@]+)(@2x)?\.png$/.exec(String(address))
        if (!found)
            return ""
        return found[1] === "Unknown" ? "?" : found[1]
    }

    visible: label !== ""
    x: parent ? (parent.width - width) / 2 : 0
    // Its middle at 85 % of the drawn picture's height, centred in the Image.
    y: parent ? parent.height / 2 + 0.35 * pictureHeight - height / 2 : 0
    width: plateText.implicitWidth + height * 0.6
    height: plateText.implicitHeight
    radius: height / 4
    color: "#2c6fb8"

    Text {
        id: plateText

        objectName: "cabinetBadgeText"
        anchors.centerIn: parent
        text: badge.label
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: applicationFont
        font.bold: true
        font.pixelSize: Math.max(LayoutUnit.minTextPixels(devicePixelRatio),
                                 Math.round(0.11 * badge.pictureHeight))
    }
}
