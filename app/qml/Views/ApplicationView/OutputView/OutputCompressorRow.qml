import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../../Controls"
import "../../../Buttons"
import "../../../javascript/LayoutUnit.js" as LayoutUnit
import "../../../javascript/ViewStyle.js" as ViewStyle

// The output's compressor: a thumbnail of its curve that opens the compressor editor, with the
// switch that turns the user compressor on or off.
Item {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit
    property bool isReadOnly: false

    readonly property real _margin: 6 * _unit

    signal readOnlyInteraction
    signal compressorClicked
    signal compressorSwitched(bool turnOn)

    DeviceValue {
        id: compressor

        group: ZrqModel.ReadGroup_Compressor
        source: row.output ? { "threshold": row.output.compressionThreshold,
                               "ratio": row.output.compressionRatio,
                               "isOn": row.output.isCustomCompressionEnabled }
                           : { "threshold": -1, "ratio": -1, "isOn": false }
    }

    height: 130 * _unit

    Text {
        id: title

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        anchors.top: parent.top
        text: "Compressor"
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: row.titleFontSize / 2
    }

    Image {
        objectName: "compressorLinkIcon" + row.outputIndex
        anchors.left: title.right
        anchors.leftMargin: row._margin
        anchors.verticalCenter: title.verticalCenter
        height: title.font.pixelSize
        width: height
        fillMode: Image.PreserveAspectFit
        sourceSize.height: height
        source: "qrc:/images/linkIconSmall@2x.svg"
        opacity: row.output && row.output.isLinked ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }
    }

    CompressorThumbnail {
        objectName: "compressorThumbnail" + row.outputIndex
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        readonly property real _scale: Math.min(1, (row.width - 2 * row._margin) / implicitWidth,
                                                (row.height - title.height) / implicitHeight)
        width: implicitWidth * _scale
        height: implicitHeight * _scale
        thresholdDeviceValue: compressor.value.threshold
        ratioDeviceValue: compressor.value.ratio
        isOn: compressor.value.isOn
        isReadOnly: row.isReadOnly || !compressor.isRead
        isBlank: !compressor.isKnown
        opacity: compressor.placedOpacity

        onClicked: row.compressorClicked()
        onActivationClicked: row.compressorSwitched(turnOn)
        onReadOnlyInteraction: row.readOnlyInteraction()
    }
}
