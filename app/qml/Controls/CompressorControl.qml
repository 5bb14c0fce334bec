import QtQuick 2.10
import "../javascript/CompressorHelper.js" as CompressorHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// Interactive compressor graph: input level across, output level up, both over
// minThreshold..maxThreshold. The "T" handle sets the threshold, the "R" handle at the right
// edge the ratio; the graph only reports the moves, its owner feeds the values back. A handle
// moves by the pointer's travel from where it was pressed, along its own axis: the threshold
// across, the ratio up and down.
Item {
    id: control

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property real minThreshold: -60
    property real maxThreshold: 0
    property int thresholdSteps: 6
    property real threshold: -18
    property real inverseCompressionRatio: 1
    property bool isCompressionEnabled: false
    property bool isReadOnly: false
    property real handleSize: 60 * _unit

    property color curveColor: "#007AFF"
    property color gridColor: "#707070"
    property color labelColor: ViewStyle.kLabelTextColor
    property color handleColor: "#283542"

    // Plot geometry (pixels, from the plot's top left; the curve is measured from the bottom left)
    readonly property real plotSize: Math.max(0, Math.floor(Math.min(width - plot.x - handleSize / 2,
                                                                     height - plot.y
                                                                     - _bottomMargin)))
    readonly property real xThreshold: CompressorHelper.getXThreshold(threshold, minThreshold,
                                                                       maxThreshold, plotSize)
    readonly property real yCompression: CompressorHelper.getYCompression(
                                             inverseCompressionRatio, xThreshold, plotSize)
    readonly property string thresholdText: _levelText(threshold)
    readonly property string ratioText: inverseCompressionRatio <= 0
                                        ? "∞:1"
                                        : (Math.round(10 / inverseCompressionRatio) / 10) + ":1"

    readonly property real _fontSize: LayoutUnit.textPixels(12 * _unit, devicePixelRatio)
    readonly property real _labelGap: 0.4 * _fontSize
    // The axis labels stand beyond the handles' reach, half a handle out from the plot's edges:
    // a handle at either end of an axis (the threshold at the bottom, the ratio at the bottom
    // right) leaves them readable.
    readonly property real _labelsOffset: handleSize / 2 + _labelGap
    readonly property real _labelsWidth: longestLabel.advanceWidth
    // Whole pixels keep the plot's lines sharp.
    readonly property real _leftMargin: Math.round(yTitle.height + _labelGap + _labelsWidth
                                                   + _labelsOffset)
    readonly property real _bottomMargin: Math.round(_labelsOffset + labelMetrics.height
                                                     + _labelGap + xTitle.height)

    // "threshold", "ratio" or "" while no handle is held
    property string _dragMode: ""
    // Where the pointer pressed the held handle, from the handle's centre.
    property real _grabOffsetX: 0
    property real _grabOffsetY: 0

    signal thresholdMoved(real newThreshold)
    signal ratioMoved(real newInverse)
    // A handle's press and its end: the owner holds the device's reads off the values between.
    signal notifyEditingStarted
    signal notifyEditingEnded
    signal readOnlyInteraction

    // A handle held while the graph turns read-only (the device gone) is let go there, refused
    // as a press would be: none of the gesture's later moves is a step, also once the graph
    // takes edits again.
    onIsReadOnlyChanged: {
        if (!isReadOnly || _dragMode === "")
            return
        _endDrag()
        readOnlyInteraction()
    }

    // A graph destroyed while a handle is held (its editor closed by a key) ends the gesture there:
    // its release never comes.
    Component.onDestruction: _endDrag()

    state: isCompressionEnabled ? "on" : "off"
    states: [
        State {
            name: "on"
            PropertyChanges { target: control; curveColor: "#007AFF" }
        },
        State {
            name: "off"
            PropertyChanges { target: control; curveColor: "#FF4C33" }
        }
    ]

    function _levelText(value) {
        var rounded = Math.round(value * 10) / 10
        return (rounded > 0 ? "+" : "") + rounded
    }

    function _axisValue(step) {
        return minThreshold + step * (maxThreshold - minThreshold) / thresholdSteps
    }

    function _distance(x1, y1, x2, y2) {
        return Math.sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2))
    }

    function _thresholdFromPointer(pointerX) {
        var value = (pointerX - handleSize / 2) * (maxThreshold - minThreshold) / plotSize
                + minThreshold
        value = Math.max(minThreshold, Math.min(maxThreshold, value))
        return Math.round(value * 10) / 10
    }

    // NaN when the threshold sits at the top of the axis (the ratio handle has no lever there).
    function _inverseFromPointer(pointerY) {
        var inverse = (pointerY - handleSize / 2 + xThreshold - plotSize) / (xThreshold - plotSize)
        if (!isFinite(inverse))
            return NaN
        inverse = Math.max(0, Math.min(1, inverse))
        return Math.round(inverse * 10) / 10
    }

    // Centre of a handle in the drag area's coordinates (the plot's shifted by half a handle).
    function _thresholdCentre() {
        return Qt.point(handleSize / 2 + xThreshold, handleSize / 2 + plotSize - xThreshold)
    }

    function _ratioCentre() {
        return Qt.point(handleSize / 2 + plotSize, handleSize / 2 + plotSize - yCompression)
    }

    function _startDrag(mode, centre, mouse) {
        _grabOffsetX = mouse.x - centre.x
        _grabOffsetY = mouse.y - centre.y
        _dragMode = mode
        notifyEditingStarted()
    }

    function _endDrag() {
        if (_dragMode === "")
            return
        _dragMode = ""
        notifyEditingEnded()
    }

    function _drag(mouse) {
        if (_dragMode === "threshold") {
            thresholdMoved(_thresholdFromPointer(mouse.x - _grabOffsetX))
        } else if (_dragMode === "ratio") {
            var inverse = _inverseFromPointer(mouse.y - _grabOffsetY)
            if (!isNaN(inverse))
                ratioMoved(inverse)
        }
    }

    onXThresholdChanged: curve.requestPaint()
    onYCompressionChanged: curve.requestPaint()
    onCurveColorChanged: curve.requestPaint()
    onPlotSizeChanged: { grid.requestPaint(); curve.requestPaint() }

    FontMetrics {
        id: labelMetrics
        font.family: applicationFont
        font.pixelSize: control._fontSize
    }

    // The axis label of the most characters (the digits are all as wide).
    TextMetrics {
        id: longestLabel
        font: labelMetrics.font
        text: {
            var longest = ""
            for (var step = 0; step <= control.thresholdSteps; ++step) {
                var label = control._levelText(control._axisValue(step))
                if (label.length > longest.length)
                    longest = label
            }
            return longest
        }
    }

    Text {
        id: yTitle
        text: "Output level (dB)"
        color: control.labelColor
        font.family: applicationFont
        font.pixelSize: control._fontSize
        rotation: -90
        x: -width / 2 + height / 2
        y: plot.y + control.plotSize / 2 - height / 2
    }

    Text {
        id: xTitle
        text: "Input level (dB)"
        color: control.labelColor
        font.family: applicationFont
        font.pixelSize: control._fontSize
        x: plot.x + control.plotSize / 2 - width / 2
        y: plot.y + control.plotSize + control._labelsOffset + labelMetrics.height
           + control._labelGap
    }

    Item {
        id: plot
        objectName: "plot"
        x: control._leftMargin
        y: Math.round(control.handleSize / 2)
        width: control.plotSize
        height: control.plotSize

        Repeater {
            model: control.thresholdSteps + 1
            Text {
                objectName: "xLabel" + index
                text: control._levelText(control._axisValue(index))
                color: control.labelColor
                font.family: applicationFont
                font.pixelSize: control._fontSize
                x: index * control.plotSize / control.thresholdSteps - width / 2
                y: control.plotSize + control._labelsOffset
            }
        }

        Repeater {
            model: control.thresholdSteps + 1
            Text {
                objectName: "yLabel" + index
                text: control._levelText(control._axisValue(index))
                color: control.labelColor
                font.family: applicationFont
                font.pixelSize: control._fontSize
                x: -width - control._labelsOffset
                y: control.plotSize - index * control.plotSize / control.thresholdSteps - height / 2
            }
        }

        Canvas {
            id: grid
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var size = control.plotSize
                if (size <= 0)
                    return
                ctx.strokeStyle = control.gridColor
                ctx.lineWidth = 1
                ctx.strokeRect(0.5, 0.5, size - 1, size - 1)
                for (var i = 1; i < control.thresholdSteps; ++i) {
                    var p = Math.round(i * size / control.thresholdSteps) + 0.5
                    dotted(ctx, p, 0, p, size)
                    dotted(ctx, 0, p, size, p)
                }
                dotted(ctx, 0, size, size, 0)
            }
            function dotted(ctx, x1, y1, x2, y2) {
                var length = control._distance(x1, y1, x2, y2)
                var dots = Math.floor(length / (4 * _unit))
                ctx.beginPath()
                for (var i = 0; i < dots; i += 2) {
                    ctx.moveTo(x1 + (x2 - x1) * i / dots, y1 + (y2 - y1) * i / dots)
                    ctx.lineTo(x1 + (x2 - x1) * (i + 1) / dots, y1 + (y2 - y1) * (i + 1) / dots)
                }
                ctx.stroke()
            }
        }

        Canvas {
            id: curve
            objectName: "curveCanvas"
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var size = control.plotSize
                if (size <= 0)
                    return
                var xT = control.xThreshold
                // Guides from the threshold point to both axes.
                ctx.strokeStyle = control.labelColor
                ctx.lineWidth = 1
                grid.dotted(ctx, xT, size - xT, xT, size)
                grid.dotted(ctx, 0, size - xT, xT, size - xT)
                ctx.strokeStyle = control.curveColor
                ctx.lineWidth = 3 * _unit
                ctx.lineJoin = "round"
                ctx.beginPath()
                ctx.moveTo(0, size)
                ctx.lineTo(xT, size - xT)
                ctx.lineTo(size, size - control.yCompression)
                ctx.stroke()
            }
        }

        Rectangle {
            id: thresholdHandle
            objectName: "thresholdHandle"
            property string label: control.thresholdText
            width: control.handleSize
            height: width
            radius: width / 2
            x: control.xThreshold - width / 2
            y: control.plotSize - control.xThreshold - height / 2
            color: control.handleColor
            border.color: control.curveColor
            border.width: 2 * _unit
            opacity: 0.9
            Text {
                anchors.centerIn: parent
                text: thresholdHandle.label
                color: "white"
                font.family: applicationFont
                font.pixelSize: control.handleSize / 4
            }
        }

        Rectangle {
            id: ratioHandle
            objectName: "ratioHandle"
            property string label: control.ratioText
            width: control.handleSize
            height: width
            radius: width / 2
            x: control.plotSize - width / 2
            y: control.plotSize - control.yCompression - height / 2
            color: control.handleColor
            border.color: control.curveColor
            border.width: 2 * _unit
            opacity: 0.9
            Text {
                anchors.centerIn: parent
                text: ratioHandle.label
                color: "white"
                font.family: applicationFont
                font.pixelSize: control.handleSize / 4
            }
        }
    }

    // Pointer coordinates here are the plot's shifted by half a handle.
    MouseArea {
        id: dragArea
        objectName: "dragArea"
        x: plot.x - control.handleSize / 2
        y: plot.y - control.handleSize / 2
        width: control.plotSize + control.handleSize
        height: control.plotSize + control.handleSize
        // A drag on the graph stays its own: the list of screens under the outputs screen's
        // panels would otherwise take a vertical one and leave the screen.
        preventStealing: true

        onPressed: {
            if (control.isReadOnly) {
                control.readOnlyInteraction()
                return
            }
            var half = control.handleSize / 2
            var threshold = control._thresholdCentre()
            var ratio = control._ratioCentre()
            if (control._distance(mouse.x, mouse.y, threshold.x, threshold.y) <= half)
                control._startDrag("threshold", threshold, mouse)
            else if (control._distance(mouse.x, mouse.y, ratio.x, ratio.y) <= half)
                control._startDrag("ratio", ratio, mouse)
        }
        onPositionChanged: {
            if (control.isReadOnly)
                control.readOnlyInteraction()
            else
                control._drag(mouse)
        }
        // Each move was reported as it came: a press and release that moves nothing reports
        // nothing.
        onReleased: {
            if (control.isReadOnly) {
                control.readOnlyInteraction()
                return
            }
            control._endDrag()
        }
        onCanceled: control._endDrag()
    }
}
