import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../Controls"
import "../../Buttons"
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/ViewStyle.js" as ViewStyle

// The EQ of one pre-processing channel under the patch matrix: the label "Eq" and a thumbnail of
// the channel's EQ curve, built in the background. A click opens the EQ editor, the thumbnail's
// switch turns the EQ on or off. Until the device's EQ is read it shows the last one read,
// faded, and its switch refuses; never read, it stands blank and faded.
Item {
    id: delegate

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject preProc: null
    property var frequencyValues: null
    property var gainValues: null
    property var qValues: null
    property bool isReadOnly: false

    readonly property int channelIndex: preProc ? preProc.channelIndex : -1
    readonly property real _margin: 6 * _unit

    signal eqClicked(int channelIndex)
    signal eqSwitched(int channelIndex)
    signal readOnlyInteraction

    // The model keeps the EQ it read last; only whether it is current is followed here.
    DeviceValue {
        id: eqValues

        group: ZrqModel.ReadGroup_Eq
    }

    Text {
        id: label

        anchors.left: parent.left
        anchors.leftMargin: delegate._margin
        anchors.verticalCenter: parent.verticalCenter
        text: "Eq"
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: Math.min(23 * _unit, delegate.height * 0.4)
    }

    Loader {
        id: thumbnailLoader

        objectName: "eqThumbnailLoader" + delegate.channelIndex
        // The thumbnail keeps its design's shape (140 x 104), centred in the space beside the
        // label.
        readonly property real _spaceLeft: label.x + label.width + delegate._margin
        readonly property real _spaceWidth: Math.max(0, delegate.width - _spaceLeft - delegate._margin)
        readonly property real _spaceHeight: Math.max(0, delegate.height - 2 * delegate._margin)

        x: _spaceLeft + (_spaceWidth - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        height: Math.min(_spaceHeight, _spaceWidth * 104 / 140)
        width: height * 140 / 104
        opacity: eqValues.placedOpacity
        asynchronous: true

        sourceComponent: EqThumbnail {
            objectName: "eqThumbnail" + delegate.channelIndex
            eq: delegate.preProc ? delegate.preProc.eq : null
            frequencyModel: delegate.frequencyValues
            gainModel: delegate.gainValues
            qModel: delegate.qValues
            isOn: delegate.preProc && delegate.preProc.eq ? delegate.preProc.eq.isEnabled : false
            isReadOnly: delegate.isReadOnly || !eqValues.isRead
            isBlank: !eqValues.isKnown

            onClicked: delegate.eqClicked(delegate.channelIndex)
            onActivationClicked: delegate.eqSwitched(delegate.channelIndex)
            onReadOnlyInteraction: delegate.readOnlyInteraction()
        }
    }
}
