import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import "../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../javascript/CompressorHelper.js" as CompressorHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A small drawing of a compressor curve, with an on/off switch. A click on the switch emits
// activationClicked (the state asked for); a click elsewhere emits clicked (open the editor).
// Given device values (thresholdDeviceValue, ratioDeviceValue) are looked up in the threshold
// and ratio lists, which also give the scale; a device value missing from its list leaves the
// drawing as it was. threshold (dB) and inverseCompressionRatio (0..1) may also be set directly.
// A blank thumbnail (no compressor known) draws its frame alone.
Rectangle {
    id: thumbnail

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property int thresholdDeviceValue: -1
    property int ratioDeviceValue: -1
    property real threshold: 0
    property real inverseCompressionRatio: 1
    property real minThreshold: -60
    property real maxThreshold: 0
    property bool isOn: false
    property bool isReadOnly: false
    property bool isBlank: false

    readonly property color curveColor: isOn ? "#007AFF" : "#FF4C33"

    signal clicked
    signal activationClicked(bool turnOn)
    signal readOnlyInteraction

    implicitWidth: 140 * _unit
    implicitHeight: 104 * _unit
    radius: 6 * _unit
    color: "#121212"
    border.color: isOn ? "#479efc" : "#4E4D59"
    border.width: Math.max(1, _unit)

    function _isLoaded(model) {
        return model.count > 1 && model.status === XmlListModel.Ready
    }

    function applyThreshold() {
        if (!_isLoaded(thresholdList))
            return
        minThreshold = XmlModelHelper.displayValueAt(thresholdList, 0)
        maxThreshold = XmlModelHelper.displayValueAt(thresholdList, thresholdList.count - 1)
        var row = XmlModelHelper.getIndexOfDeviceValue(thresholdList, thresholdDeviceValue)
        if (row >= 0)
            threshold = XmlModelHelper.displayValueAt(thresholdList, row)
    }

    function applyRatio() {
        if (!_isLoaded(ratioList))
            return
        var row = XmlModelHelper.getIndexOfDeviceValue(ratioList, ratioDeviceValue)
        if (row >= 0)
            inverseCompressionRatio = XmlModelHelper.displayValueAt(ratioList, row)
    }

    onThresholdDeviceValueChanged: applyThreshold()
    onRatioDeviceValueChanged: applyRatio()
    onThresholdChanged: plot.requestPaint()
    onInverseCompressionRatioChanged: plot.requestPaint()
    onMinThresholdChanged: plot.requestPaint()
    onMaxThresholdChanged: plot.requestPaint()
    onIsOnChanged: plot.requestPaint()
    onIsBlankChanged: plot.requestPaint()

    XmlListModel {
        id: thresholdList

        source: "qrc:/xml/thresholdList.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
        onStatusChanged: thumbnail.applyThreshold()
    }

    XmlListModel {
        id: ratioList

        source: "qrc:/xml/compressionRatio.xml"
        query: "/paramList/paramValue"
        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "inverseCompressionRatio/number()" }
        onStatusChanged: thumbnail.applyRatio()
    }

    Canvas {
        id: plot

        objectName: "compressorThumbnailPlot"
        anchors.fill: parent
        anchors.margins: thumbnail.border.width + 4 * _unit

        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var w = width
            var h = height
            if (w <= 0 || h <= 0 || thumbnail.isBlank
                    || thumbnail.maxThreshold === thumbnail.minThreshold)
                return
            // Levels are worked out on a square of side w and drawn scaled to the height.
            var toY = function (level) { return h - level * h / w }
            var xThreshold = CompressorHelper.getXThreshold(thumbnail.threshold,
                                                            thumbnail.minThreshold,
                                                            thumbnail.maxThreshold, w)
            xThreshold = Math.min(Math.max(xThreshold, 0), w)
            var yCompression = CompressorHelper.getYCompression(
                        Math.min(Math.max(thumbnail.inverseCompressionRatio, 0), 1), xThreshold, w)

            ctx.lineWidth = 1
            ctx.strokeStyle = "#444444"
            ctx.setLineDash([2, 2])
            ctx.beginPath()
            ctx.moveTo(0, h)
            ctx.lineTo(w, 0)
            ctx.moveTo(xThreshold, h)
            ctx.lineTo(xThreshold, toY(xThreshold))
            ctx.stroke()
            ctx.setLineDash([])

            ctx.lineWidth = 2
            ctx.strokeStyle = thumbnail.curveColor
            ctx.beginPath()
            ctx.moveTo(0, h)
            ctx.lineTo(xThreshold, toY(xThreshold))
            ctx.lineTo(w, toY(yCompression))
            ctx.stroke()
        }
    }

    MouseArea {
        objectName: "compressorThumbnailArea"
        anchors.fill: parent
        onClicked: thumbnail.clicked()
    }

    ThumbnailSwitch {
        id: activationSwitch

        objectName: "compressorThumbnailSwitch"
        areaName: "compressorThumbnailSwitchArea"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4 * _unit
        visible: !thumbnail.isBlank
        isOn: thumbnail.isOn
        isReadOnly: thumbnail.isReadOnly

        onReadOnlyInteraction: thumbnail.readOnlyInteraction()
        onActivationClicked: thumbnail.activationClicked(turnOn)
    }
}
