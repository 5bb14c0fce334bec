import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../Controls"
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/ViewStyle.js" as ViewStyle

// One output of the main screen: its speaker, its level and its names. While the device's
// speaker is not read it shows the one last read, faded.
Item {
    id: output

    property int channelIndex: 0
    property string outputName: ""
    property string speakerId: ""
    property int outputLevel: 0
    property int compressionLevel: 0

    readonly property string _speakerId: shownSpeaker.value
    readonly property string _cabinetName: speakerDb ? speakerDb.getCabinetName(_speakerId) : ""
    readonly property string _modeName: speakerDb ? speakerDb.getCabinetModeName(_speakerId) : ""
    readonly property bool _hasModeName: _modeName !== " "
    readonly property real _fontSize: 24 * devicePixelRatio
    // The name line is shrunk no further than to the views' smallest text.
    readonly property real _minScale: Math.min(1, LayoutUnit.minTextPixels(devicePixelRatio)
                                                  / _fontSize)
    readonly property bool _hasTwoLines: _hasModeName && wholeLineMetrics.advanceWidth > 0
                                         && output.width / wholeLineMetrics.advanceWidth < _minScale
    // Both lines at one size: that of the wider.
    readonly property real _lineScale: {
        var widest = Math.max(nameLine.width, modeLine.width)
        return widest > output.width ? Math.max(_minScale, output.width / widest) : 1
    }

    signal editSpeaker(int channelIndex)

    DeviceValue {
        id: shownSpeaker

        group: ZrqModel.ReadGroup_SpeakerPreset
        source: output.speakerId
    }

    Row {
        id: pictures

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        height: output.height * 0.65
        spacing: 4 * devicePixelRatio

        Image {
            id: speakerImage

            objectName: "speakerImage"
            width: output.width * 0.7
            height: parent.height
            fillMode: Image.PreserveAspectFit
            opacity: shownSpeaker.shownOpacity
            source: speakerDb ? speakerDb.getCabinetImage(output._speakerId) : ""

            CabinetBadge {
                objectName: "cabinetBadge"
                source: speakerImage.source
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                onClicked: output.editSpeaker(output.channelIndex)
            }
        }

        VerticalVUMeter {
            objectName: "outputLevelMeter"
            width: 12 * devicePixelRatio
            height: parent.height
            minValue: 0
            maxValue: 255
            currentValue: output.outputLevel
            // No level comes from a lost device.
            opacity: zrq.isConnected ? 1 : ViewStyle.kStaleOpacity
        }

        VerticalVUMeter {
            objectName: "compressionMeter"
            width: 12 * devicePixelRatio
            height: parent.height
            minValue: 0
            maxValue: 255
            currentValue: output.compressionLevel
            rotation: 180
            enableMaxReached: false
            visible: false
        }
    }

    TextMetrics {
        id: blankMetrics

        font.family: applicationFont
        font.pixelSize: output._fontSize
        text: " "
    }

    TextMetrics {
        id: wholeLineMetrics

        font.family: applicationFont
        font.pixelSize: output._fontSize
        text: output.outputName + " " + output._cabinetName
              + (output._hasModeName ? " " + output._modeName : "")
    }

    // Three colours on one line, each part plain text, a blank between them; a line wider than
    // the output is shrunk in proportion. Where that would take it under the smallest text, the
    // mode name goes on a second line.
    Row {
        id: nameLine

        objectName: "outputNameLine"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: pictures.bottom
        anchors.topMargin: 4 * devicePixelRatio
        spacing: blankMetrics.advanceWidth
        transformOrigin: Item.Top
        scale: output._lineScale

        Text {
            objectName: "outputName"
            text: output.outputName
            textFormat: Text.PlainText
            color: ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: output._fontSize
        }

        Text {
            objectName: "cabinetName"
            opacity: shownSpeaker.shownOpacity
            text: output._cabinetName
            textFormat: Text.PlainText
            color: "white"
            font.family: applicationFont
            font.pixelSize: output._fontSize
        }

        Text {
            objectName: "modeName"
            parent: output._hasTwoLines ? modeLine : nameLine
            visible: output._hasModeName
            opacity: shownSpeaker.shownOpacity
            text: output._modeName
            textFormat: Text.PlainText
            color: ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: output._fontSize
        }
    }

    Row {
        id: modeLine

        objectName: "outputModeLine"
        anchors.horizontalCenter: parent.horizontalCenter
        y: nameLine.y + nameLine.height * nameLine.scale
        transformOrigin: Item.Top
        scale: output._lineScale
    }
}
