import QtQuick 2.10

// The inputs of one output: the left ("L", bit 1) and right ("R", bit 2) pre-processing channels.
// A click flips only the clicked bit; no input at all (0) is allowed.
Item {
    id: row

    property QtObject output: null
    property int outputIndex: -1
    property real titleFontSize: 20 * devicePixelRatio
    property bool isReadOnly: false

    readonly property int _patch: output ? output.patch : 0
    readonly property real _margin: 6 * devicePixelRatio
    readonly property real _bulletSize: 60 * devicePixelRatio
    readonly property real _bulletSpacing: 30 * devicePixelRatio
    readonly property bool isTwoLines: titles.width + bullets.width + 3 * _margin > width
    readonly property real _lineHeight: (isTwoLines ? 60 : 80) * devicePixelRatio

    signal readOnlyInteraction

    function toggle(bit) {
        if (isReadOnly) {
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
            color: "#838992"
            font.family: applicationFont
            font.pixelSize: row.titleFontSize / 2
        }
        Text {
            objectName: "patchAttenuation" + row.outputIndex
            visible: row._patch === 3
            text: "(-6dB)"
            color: "#838992"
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
                opacity: 0.6
                color: isSet ? "#A8A8A8" : "#223e4c"
                border.color: isSet ? "#FFFFFF" : "#807F80"
                border.width: Math.max(1, 2 * devicePixelRatio)

                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    color: parent.isSet ? "#FFFFFF" : "#807F80"
                    font.family: applicationFont
                    font.pixelSize: parent.height * 0.45
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: row.toggle(modelData.bit)
                }
            }
        }
    }
}
