import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../javascript/LayoutUnit.js" as LayoutUnit

// The handle of one EQ band on the plot. It changes nothing itself: it reports the gestures made
// on it with the band's index, pointer positions in the coordinates of `plot`.
Item {
    id: handle

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int bandIndex: -1
    property int displayIndex: 0
    property bool isSelected: false
    property bool isEqEnabled: true
    property Item plot: parent

    signal handlePressed(int bandIndex, real pointX, real pointY)
    signal handleMoved(int bandIndex, real pointX, real pointY)
    signal handleReleased(int bandIndex, real pointX, real pointY)
    signal handleWheel(int bandIndex, int angleDelta)
    signal handlePinchStarted(int bandIndex)
    signal handlePinchUpdated(int bandIndex, real pinchScale)
    signal handlePinchFinished(int bandIndex)

    readonly property color _color: isEqEnabled ? "#007AFF" : "#FF4C33"

    width: 70 * _unit
    height: width

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: handle._color
        opacity: handle.isSelected ? 0.35 : 0.15
    }

    Rectangle {
        id: dot

        anchors.centerIn: parent
        width: parent.width * 0.4
        height: width
        radius: width / 2
        color: handle.isSelected ? handle._color : "#121212"
        border.color: handle._color
        border.width: 2 * _unit

        Text {
            anchors.centerIn: parent
            text: handle.displayIndex
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: applicationFont
            font.pixelSize: parent.height * 0.6
        }
    }

    PinchArea {
        anchors.fill: parent
        onPinchStarted: handle.handlePinchStarted(handle.bandIndex)
        onPinchUpdated: handle.handlePinchUpdated(handle.bandIndex, pinch.scale)
        onPinchFinished: handle.handlePinchFinished(handle.bandIndex)

        MouseArea {
            function plotPoint(mouse) {
                return mapToItem(handle.plot, mouse.x, mouse.y)
            }

            objectName: "handleMouseArea"
            anchors.fill: parent
            preventStealing: true

            onPressed: {
                var p = plotPoint(mouse)
                handle.handlePressed(handle.bandIndex, p.x, p.y)
            }
            onPositionChanged: {
                var p = plotPoint(mouse)
                handle.handleMoved(handle.bandIndex, p.x, p.y)
            }
            onReleased: {
                var p = plotPoint(mouse)
                handle.handleReleased(handle.bandIndex, p.x, p.y)
            }

            WheelArea {
                anchors.fill: parent
                onTurned: handle.handleWheel(handle.bandIndex, angleDelta)
            }
        }
    }
}
