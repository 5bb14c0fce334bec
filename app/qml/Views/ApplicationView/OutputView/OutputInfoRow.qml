import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../../Controls"
import "../../../javascript/LayoutUnit.js" as LayoutUnit

// The output's name, its speaker's cabinet, mode and variant names, and the cabinet picture. A
// click anywhere on the row asks for the speaker panel.
Rectangle {
    id: row

    objectName: "outputHeader" + outputIndex

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit

    readonly property string _speakerId: speakerId.value
    readonly property int _variant: variant.value
    readonly property string _cabinetName: speakerDb ? speakerDb.getCabinetName(_speakerId) : ""
    readonly property string _modeName: speakerDb ? speakerDb.getCabinetModeName(_speakerId) : ""
    readonly property string _variantName: speakerDb
                                           ? speakerDb.getCabinetVariantName(_speakerId, _variant)
                                           : ""
    readonly property real _margin: 6 * _unit

    signal speakerClicked

    DeviceValue {
        id: speakerId

        group: ZrqModel.ReadGroup_SpeakerPreset
        source: row.output ? row.output.speakerId : ""
    }
    DeviceValue {
        id: variant

        group: ZrqModel.ReadGroup_SpeakerMode
        source: row.output ? row.output.speakerVariant : 0
    }

    // 190 rather than 200 units: the user gain row below it shows whole in the first screenful.
    height: 190 * _unit
    color: "#283542"

    Column {
        id: texts

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: row._margin

        Text {
            objectName: "outputName" + row.outputIndex
            width: parent.width
            text: row.output ? row.output.name : ""
            textFormat: Text.PlainText
            color: "#83DBFC"
            elide: Text.ElideRight
            font.family: applicationFont
            font.pixelSize: LayoutUnit.textPixels(row.titleFontSize * 0.7, devicePixelRatio)
        }
        Text {
            objectName: "cabinetName"
            width: parent.width
            opacity: speakerId.shownOpacity
            text: row._cabinetName
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
            font.family: applicationFont
            font.pixelSize: LayoutUnit.textPixels(row.titleFontSize * 0.5, devicePixelRatio)
        }
        Text {
            objectName: "cabinetModeName"
            width: parent.width
            visible: row._modeName !== " "
            opacity: speakerId.shownOpacity
            text: row._modeName
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
            font.family: applicationFont
            font.pixelSize: LayoutUnit.textPixels(row.titleFontSize * 0.4, devicePixelRatio)
        }
        Text {
            objectName: "variantName"
            width: parent.width
            opacity: Math.min(speakerId.shownOpacity, variant.shownOpacity)
            text: row._variantName
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
            font.family: applicationFont
            font.pixelSize: LayoutUnit.textPixels(row.titleFontSize * 0.3, devicePixelRatio)
        }
    }

    Image {
        id: cabinetImage

        objectName: "cabinetImage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: texts.bottom
        anchors.topMargin: row._margin
        width: Math.min(parent.width - 2 * row._margin, texts.height * 1.6)
        height: Math.min(texts.height * 1.6, parent.height - texts.height - 3 * row._margin)
        fillMode: Image.PreserveAspectFit
        opacity: speakerId.shownOpacity
        source: speakerDb ? speakerDb.getCabinetImage(row._speakerId) : ""

        CabinetBadge {
            objectName: "cabinetBadge"
            source: cabinetImage.source
        }
    }

    MouseArea {
        objectName: "infoMouseArea"
        anchors.fill: parent
        onClicked: row.speakerClicked()
    }
}
