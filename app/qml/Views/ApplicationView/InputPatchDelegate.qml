import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../Controls"
import "../../javascript/LayoutUnit.js" as LayoutUnit

// One bullet of the patch matrix: whether an input feeds a pre-processing channel. A click
// toggles that input alone, bracketed by the channel's patch editing flag. Until the device's
// patch is read it shows the last one read, faded, and takes no click; never read, it stands
// faded and not set.
Item {
    id: patch

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject preProc: null
    property int inputIndex: -1
    property bool isPatchedValue: false
    property bool isReadOnly: false

    signal readOnlyInteraction

    DeviceValue {
        id: patched

        group: ZrqModel.ReadGroup_InputPatch
        source: patch.isPatchedValue
    }

    readonly property bool _isPatched: patched.isKnown && patched.value

    function toggle() {
        if (isReadOnly || !patched.isRead) {
            readOnlyInteraction()
            return
        }
        if (!preProc)
            return
        preProc.setIsEditingPatch(true)
        preProc.toggleInputPatch(inputIndex)
        preProc.setIsEditingPatch(false)
    }

    height: 75 * _unit

    Rectangle {
        id: bullet

        objectName: "patchBullet" + (patch.preProc ? patch.preProc.channelIndex : -1) + "_"
                    + patch.inputIndex
        anchors.centerIn: parent
        width: Math.min(patch.height * 0.7, patch.width)
        height: width
        radius: width / 2
        opacity: patched.placedOpacity
        color: patch._isPatched ? "#A8A8A8" : "#223e4c"
        border.color: patch._isPatched ? "#BBBBBB" : "#807F80"
        border.width: Math.max(1, 2 * _unit)

        Behavior on color {
            ColorAnimation { duration: 100 }
        }
        Behavior on border.color {
            ColorAnimation { duration: 100 }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: patch.toggle()
        }
    }
}
