import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../../Controls"
import "../../../javascript/LayoutUnit.js" as LayoutUnit
import "../../../javascript/ViewStyle.js" as ViewStyle

// The inputs of one output: the left ("L", bit 1) and right ("R", bit 2) pre-processing channels.
// A click flips only the clicked bit; no input at all (0) is allowed.
Item {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit
    property bool isReadOnly: false

    // No input shows as set while the patch is not known.
    readonly property int _patch: patch.isKnown ? patch.value : 0
    readonly property real _margin: 6 * _unit
    readonly property real _bulletSpacing: 30 * _unit
    readonly property bool isTwoLines: titles.width + 2 * 60 * _unit + _bulletSpacing + 3 * _margin
                                       > width
    readonly property real _lineHeight: (isTwoLines ? 60 : 80) * _unit
    // A margin above and below the bullets, so that they never touch the next row's title.
    readonly property real _bulletSize: Math.min(60 * _unit, _lineHeight - 2 * _margin)

    signal readOnlyInteraction

    DeviceValue {
        id: patch

        group: ZrqModel.ReadGroup_OutputPatch
        source: row.output ? row.output.patch : 0
    }

    function toggle(bit) {
        if (isReadOnly || !patch.isRead) {
            readOnlyInteraction()
            return
        }
        if (!output)
            return
        output.setIsEditingPatch(true)
        output.setPatch(_patch ^ bit)
        output.setIsEditingPatch(false)
    }

    height: isTwoLines ? 2 * _lineHeight : _lineHeight

    Column {
        id: titles

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        y: (row._lineHeight - height) / 2

        Text {
            text: "Patch"
            color: ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: row.titleFontSize / 2
        }
        Text {
            objectName: "patchAttenuation" + row.outputIndex
            visible: row._patch === 3
            opacity: patch.placedOpacity
            text: "(-6dB)"
            color: ViewStyle.kLabelTextColor
            font.family: applicationFont
            font.pixelSize: row.titleFontSize / 3
        }
    }

    Row {
        id: bullets

        x: row.isTwoLines ? (row.width - width) / 2 : row.width - width - row._margin
        y: (row.isTwoLines ? row._lineHeight : 0) + (row._lineHeight - height) / 2
        spacing: row._bulletSpacing

        Repeater {
            model: [{ "label": "L", "bit": 1 }, { "label": "R", "bit": 2 }]

            delegate: Rectangle {
                readonly property bool isSet: (row._patch & modelData.bit) !== 0

                objectName: "patchBullet" + modelData.label + row.outputIndex
                width: row._bulletSize
                height: width
                radius: width / 2
                // Drawn whole: the label, light on a set bullet and grey on one not set, stands
                // out from what lies behind it (grey on light grey, faded to 0.6, did not).
                opacity: patch.placedOpacity
                color: isSet ? ViewStyle.kSelectedBackground : "#223e4c"
                border.color: isSet ? "#FFFFFF" : ViewStyle.kLabelTextColor
                border.width: Math.max(1, 2 * _unit)

                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    color: parent.isSet ? "#FFFFFF" : ViewStyle.kLabelTextColor
                    font.family: applicationFont
                    font.pixelSize: LayoutUnit.textPixels(parent.height * 0.45, devicePixelRatio)
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: row.toggle(modelData.bit)
                }
            }
        }
    }
}
