import QtQuick 2.10
import "../javascript/EqCurve.js" as EqCurve
import "../javascript/RVEQBiquadFilter.js" as RVEQBiquadFilter
import "../javascript/PlotHelper.js" as PlotHelper
import "../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../javascript/LayoutUnit.js" as LayoutUnit

// The EQ plot of one channel: the summed response of its bands over the grid, the crossover
// regions of the current speakers and one handle per used and enabled band. It edits nothing
// itself: it reports selections, values (device values of the nearest list rows), finished
// edits, add requests and refused gestures to the editor.
Item {
    id: control

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    // RVEq of the channel and the frequency, gain and Q value lists (deviceValue, displayValue).
    property QtObject eq: null
    property var frequencyModel: null
    property var gainModel: null
    property var qModel: null
    readonly property bool listsReady: EqCurve.isLoaded(frequencyModel)
                                       && EqCurve.isLoaded(gainModel) && EqCurve.isLoaded(qModel)

    property real frequencyMin: EqCurve.firstDisplayValue(frequencyModel, EqCurve.kFrequencyMin)
    property real frequencyMax: EqCurve.lastDisplayValue(frequencyModel, EqCurve.kFrequencyMax)
    property real gainMin: EqCurve.firstDisplayValue(gainModel, EqCurve.kGainMin)
    property real gainMax: EqCurve.lastDisplayValue(gainModel, EqCurve.kGainMax)
    property int frequencyTotalPoints: 200
    property real insetLeft: width * 0.05
    property real insetRight: width * 0.05
    property real insetTop: height * 0.05
    property real insetBottom: height * 0.05
    readonly property var frequencyAxis: width > 0 && frequencyMax > frequencyMin
                                         ? PlotHelper.frequencyAxis(width, insetLeft, insetRight,
                                               frequencyTotalPoints, frequencyMin, frequencyMax)
                                         : null
    readonly property var gainAxis: height > 0 && gainMax > gainMin
                                    ? PlotHelper.gainAxis(height, insetTop, insetBottom, gainMin,
                                                          gainMax)
                                    : null

    // Locked or in hardware mode: every gesture is only reported.
    property bool isReadOnly: false
    property bool isFrequencyLocked: false
    property bool isGainLocked: false
    property bool showCrossOver: true
    // [{ name, minFrequency, maxFrequency }] in Hz.
    property var crossOverBands: []
    readonly property var crossOverColors: [
        { line: "#FFFFFF", fill: "#3FFFFFFF" },
        { line: "#7F7F7F", fill: "#3F7F7F7F" },
        { line: "#3F3F3F", fill: "#3F3F3F3F" }
    ]

    readonly property bool isEqEnabled: eq ? eq.isEnabled : false
    readonly property color curveColor: isEqEnabled ? EqCurve.kCurveColor : EqCurve.kCurveOffColor
    readonly property color curveFillColor: isEqEnabled ? "#5F0000FF" : "#5FFF0000"

    // The response last drawn: the frequency (Hz) and level (dB) of each point.
    property var frequencies: []
    property var levels: []

    signal bandSelected(int bandIndex)
    signal frequencySent(int deviceValue)
    signal gainSent(int deviceValue)
    signal qSent(int deviceValue)
    signal editFinished
    signal addRequested(int frequency, int gain, int qualityFactor)
    signal readOnlyInteraction

    property int _draggedBand: -1
    // Where the pointer pressed the dragged handle, from the handle's centre: a drag moves the
    // band by the pointer's travel.
    property real _grabOffsetX: 0
    property real _grabOffsetY: 0
    property int _pinchedBand: -1
    property real _rememberedQ: 0
    property var _crossOverItems: []

    // The display value of a device value, NaN when the list lacks it.
    function displayValueOf(model, deviceValue) {
        var value = RVEQBiquadFilter.displayValueOf(model, deviceValue)
        return value === undefined ? NaN : value
    }

    function xOfFrequency(frequency) {
        return PlotHelper.xOfFrequency(frequencyAxis, frequency)
    }

    function yOfGain(gain) {
        return PlotHelper.yOfGain(gainAxis, gain)
    }

    // Only these types have a gain to drag.
    function hasGain(bandType) {
        return bandType === RVEQBiquadFilter.RVEQTypeBell
                || bandType === RVEQBiquadFilter.RVEQTypeHighShelf
                || bandType === RVEQBiquadFilter.RVEQTypeLowShelf
    }

    function maximumQ(bandType) {
        return bandType === RVEQBiquadFilter.RVEQTypeBell
                || bandType === RVEQBiquadFilter.RVEQTypeNotch ? 10 : 1.4
    }

    function clampQ(q, bandType) {
        return Math.max(0.1, Math.min(maximumQ(bandType), q))
    }

    function qDisplayOf(band) {
        return XmlModelHelper.displayValueAt(qModel,
                   Math.max(0, XmlModelHelper.getIndexFromDeviceValue(qModel, band.qualityFactor)))
    }

    function frequencyDeviceValueOfX(x) {
        return XmlModelHelper.getDeviceValueFromDisplayValue(frequencyModel,
                   PlotHelper.frequencyOfX(frequencyAxis, x))
    }

    function gainDeviceValueOfY(y) {
        return XmlModelHelper.getDeviceValueFromDisplayValue(gainModel,
                   PlotHelper.gainOfY(gainAxis, y))
    }

    function scheduleUpdate() {
        Qt.callLater(updateCurve)
        Qt.callLater(updateCrossOvers)
    }

    // A band whose value is missing from its list stops the drawing: the curve stays as it was.
    function updateCurve() {
        if (!eq || !frequencyAxis || !gainAxis)
            return
        var response = EqCurve.curveOfEq(eq, frequencyModel, gainModel, qModel, frequencyAxis)
        if (response === null)
            return
        var points = []
        for (var j = 0; j < response.levels.length; ++j)
            points.push({ x: PlotHelper.xOfPoint(frequencyAxis, j),
                          y: yOfGain(response.levels[j]) })
        var zero = yOfGain(0)
        frequencies = response.frequencies
        levels = response.levels
        curve.fillPoints = points.concat([{ x: width, y: zero }, { x: 0, y: zero }])
        curve.points = points
    }

    // 0 dB between the two frequencies, falling by 12 dB per octave outside them down to the
    // gain of the plot's bottom edge.
    function crossOverOutline(minFrequency, maxFrequency) {
        var zero = yOfGain(0)
        var bottomGain = PlotHelper.gainOfY(gainAxis, height)
        var factor = Math.pow(2, bottomGain / 12)
        var outline = []
        var fromEdge = minFrequency <= frequencyAxis.leftFrequency
        if (fromEdge) {
            outline.push({ x: 0, y: zero })
        } else {
            outline.push({ x: xOfFrequency(minFrequency * factor), y: height })
            outline.push({ x: xOfFrequency(minFrequency), y: zero })
        }
        outline.push({ x: xOfFrequency(maxFrequency), y: zero })
        outline.push({ x: xOfFrequency(maxFrequency / factor), y: height })
        if (fromEdge)
            outline.push({ x: 0, y: height })
        return outline
    }

    // The region items are made with the plot, one per colour, and kept: a canvas made once the
    // view draws may never be given its surface by the software back end, and one destroyed
    // while the view lives keeps its picture. Spare ones are hidden.
    function createCrossOverItems(count) {
        var items = _crossOverItems
        while (items.length < count)
            items.push(crossOverComponent.createObject(crossOverLayer, { visible: false }))
        _crossOverItems = items
    }

    function updateCrossOvers() {
        var bands = frequencyAxis && gainAxis ? crossOverBands : []
        createCrossOverItems(bands.length)
        var items = _crossOverItems
        for (var i = 0; i < items.length; ++i) {
            var region = items[i]
            if (i >= bands.length) {
                region.objectName = ""
                region.visible = false
                region.points = []
                region.fillPoints = []
                continue
            }
            var colors = crossOverColors[Math.min(i, crossOverColors.length - 1)]
            var outline = crossOverOutline(bands[i].minFrequency, bands[i].maxFrequency)
            region.objectName = "crossOver_" + bands[i].name
            region.lineColor = colors.line
            region.fillColor = colors.fill
            region.fillPoints = outline
            region.points = outline
            region.visible = true
        }
    }

    function onHandlePressed(bandIndex, x, y) {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var band = eq ? eq.bandAt(bandIndex) : null
        if (!band || !listsReady)
            return
        bandSelected(bandIndex)
        _rememberedQ = qDisplayOf(band)
        _grabOffsetX = x - xOfFrequency(displayValueOf(frequencyModel, band.frequency))
        _grabOffsetY = y - yOfGain(displayValueOf(gainModel, band.gain))
        _draggedBand = bandIndex
    }

    // A gesture's step sends only a value the band does not hold yet: every value sent is a
    // write to the device, and a drag's last move and a pinch at its clamp land on the value
    // already sent.
    function sendPosition(bandIndex, x, y) {
        var band = eq ? eq.bandAt(bandIndex) : null
        if (!band)
            return
        var frequency = frequencyDeviceValueOfX(x)
        if (!isFrequencyLocked && frequency !== band.frequency)
            frequencySent(frequency)
        var gain = gainDeviceValueOfY(y)
        if (!isGainLocked && hasGain(band.bandType) && gain !== band.gain)
            gainSent(gain)
    }

    function sendQ(band, deviceValue) {
        if (deviceValue !== band.qualityFactor)
            qSent(deviceValue)
    }

    function onHandleMoved(bandIndex, x, y) {
        if (_draggedBand === bandIndex)
            sendPosition(bandIndex, x - _grabOffsetX, y - _grabOffsetY)
    }

    // Each move was sent as it came: the release sends nothing, so that a click that moves
    // nothing (the pointer anywhere on the handle) changes nothing.
    function onHandleReleased(bandIndex) {
        if (_draggedBand !== bandIndex)
            return
        _draggedBand = -1
        editFinished()
    }

    // One row of the Q list per wheel event: a negative delta towards row 0, a positive one
    // towards the last row.
    function onHandleWheel(bandIndex, angleDelta) {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var band = eq ? eq.bandAt(bandIndex) : null
        if (!band || !listsReady || angleDelta === 0)
            return
        bandSelected(bandIndex)
        var row = XmlModelHelper.getIndexFromDeviceValue(qModel, band.qualityFactor)
        row = Math.max(0, Math.min(qModel.count - 1, row + (angleDelta < 0 ? -1 : 1)))
        var q = clampQ(XmlModelHelper.displayValueAt(qModel, row), band.bandType)
        sendQ(band, XmlModelHelper.getDeviceValueFromDisplayValue(qModel, q))
        editFinished()
    }

    function onHandlePinchStarted(bandIndex) {
        if (isReadOnly) {
            readOnlyInteraction()
            return
        }
        var band = eq ? eq.bandAt(bandIndex) : null
        if (!band || !listsReady)
            return
        bandSelected(bandIndex)
        _rememberedQ = qDisplayOf(band)
        _pinchedBand = bandIndex
    }

    function onHandlePinchUpdated(bandIndex, scale) {
        var band = eq ? eq.bandAt(bandIndex) : null
        if (_pinchedBand !== bandIndex || !band || !(scale > 0))
            return
        var q = clampQ(_rememberedQ / scale, band.bandType)
        sendQ(band, XmlModelHelper.getDeviceValueFromDisplayValue(qModel, q))
    }

    function onHandlePinchFinished(bandIndex) {
        if (_pinchedBand !== bandIndex)
            return
        _pinchedBand = -1
        editFinished()
    }

    clip: true

    // A handle dragged or pinched while the plot turns read-only (the device gone) is let go
    // there, refused as a press would be: none of the gesture's later steps is sent, also once
    // the plot takes edits again.
    onIsReadOnlyChanged: {
        if (!isReadOnly || (_draggedBand < 0 && _pinchedBand < 0))
            return
        _draggedBand = -1
        _pinchedBand = -1
        editFinished()
        readOnlyInteraction()
    }
    onFrequencyAxisChanged: scheduleUpdate()
    onGainAxisChanged: scheduleUpdate()
    onListsReadyChanged: scheduleUpdate()
    onEqChanged: scheduleUpdate()
    onCrossOverBandsChanged: Qt.callLater(updateCrossOvers)
    Component.onCompleted: createCrossOverItems(crossOverColors.length)

    Connections {
        target: control.eq
        function onDataChanged() {
            Qt.callLater(control.updateCurve)
        }
        function onMaxBandCountChanged() {
            Qt.callLater(control.updateCurve)
        }
    }

    PlotBackground {
        objectName: "eqPlotBackground"
        anchors.fill: parent
        frequencyAxis: control.frequencyAxis
        gainAxis: control.gainAxis
    }

    // A double click on the plot outside the handles adds a band there.
    MouseArea {
        objectName: "eqPlotArea"
        anchors.fill: parent
        onDoubleClicked: {
            if (control.isReadOnly) {
                control.readOnlyInteraction()
                return
            }
            if (!control.listsReady || !control.frequencyAxis || !control.gainAxis)
                return
            control.addRequested(control.frequencyDeviceValueOfX(mouse.x),
                                 control.gainDeviceValueOfY(mouse.y),
                                 XmlModelHelper.getDeviceValueFromDisplayValue(control.qModel, 1.4))
        }
    }

    Item {
        id: crossOverLayer

        objectName: "eqCrossOverLayer"
        anchors.fill: parent
        opacity: control.showCrossOver ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }

    Component {
        id: crossOverComponent

        Polyline {
            anchors.fill: parent
            lineWidth: Math.max(1, _unit)
        }
    }

    Polyline {
        id: curve

        objectName: "eqCurve"
        anchors.fill: parent
        lineColor: control.curveColor
        fillColor: control.curveFillColor
        lineWidth: 2
    }

    PlotAxisLabels {
        objectName: "eqAxisLabels"
        anchors.fill: parent
        frequencyAxis: control.frequencyAxis
        gainAxis: control.gainAxis
    }

    Repeater {
        id: handles

        model: control.eq ? control.eq.bandListModel() : null

        delegate: Item {
            id: slot

            readonly property real bandFrequency: control.listsReady
                ? control.displayValueOf(control.frequencyModel, model.frequency) : NaN
            readonly property real bandGain: control.listsReady
                ? control.displayValueOf(control.gainModel, model.gain) : NaN

            z: model.isSelected ? 1 : 0

            Loader {
                active: model.isUsed && model.isEnabled

                sourceComponent: EqPinchLabel {
                    objectName: "eqHandle_" + model.deviceIndex
                    plot: control
                    bandIndex: model.deviceIndex
                    displayIndex: model.displayIndex
                    isSelected: model.isSelected
                    isEqEnabled: control.isEqEnabled
                    visible: control.frequencyAxis !== null && control.gainAxis !== null
                             && !isNaN(slot.bandFrequency) && !isNaN(slot.bandGain)
                    x: visible ? control.xOfFrequency(slot.bandFrequency) - width / 2 : 0
                    y: visible ? control.yOfGain(slot.bandGain) - height / 2 : 0

                    onHandlePressed: control.onHandlePressed(bandIndex, pointX, pointY)
                    onHandleMoved: control.onHandleMoved(bandIndex, pointX, pointY)
                    onHandleReleased: control.onHandleReleased(bandIndex)
                    onHandleWheel: control.onHandleWheel(bandIndex, angleDelta)
                    onHandlePinchStarted: control.onHandlePinchStarted(bandIndex)
                    onHandlePinchUpdated: control.onHandlePinchUpdated(bandIndex, pinchScale)
                    onHandlePinchFinished: control.onHandlePinchFinished(bandIndex)
                }
            }
        }
    }
}
