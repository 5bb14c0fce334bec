import QtQuick 2.10
import com.orvi.qmlcomponents 1.0
import "../../../Controls"
import "../../../javascript/LayoutUnit.js" as LayoutUnit
import "../../../javascript/ViewStyle.js" as ViewStyle

// The delay of one output: a value field over the three delay lists (time, metres, feet) with
// its unit choice. The unit is shared by every output: a choice here goes to the output list and
// comes back to every column through the outputs' unit index.
Item {
    id: row

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property QtObject output: null
    property QtObject outputList: null
    property int outputIndex: -1
    property real titleFontSize: 20 * _unit
    property bool isReadOnly: false
    property var valuesModels: []
    property var labelsModel: null

    readonly property int _unitIndex: output ? output.delayUnitOfMeasureIndex : 0
    readonly property real _margin: 6 * _unit
    readonly property real _fieldMinWidth: 140 * _unit
    // The field goes under the title where its longest value would not fit beside it.
    readonly property bool isTwoLines: title.implicitWidth + link.width
                                       + Math.max(_fieldMinWidth, field.requiredWidth)
                                       + 4 * _margin > width
    readonly property real _titleLineHeight: (isTwoLines ? 60 : 80) * _unit
    readonly property real _fieldLineHeight: 50 * _unit

    signal readOnlyInteraction

    DeviceValue {
        id: delay

        group: ZrqModel.ReadGroup_Delays
        source: row.output ? row.output.delay : 0
    }

    function setEditing(isEditing) {
        if (output)
            output.setIsEditingDelay(isEditing)
    }

    height: isTwoLines ? _titleLineHeight + _fieldLineHeight : _titleLineHeight

    Text {
        id: title

        anchors.left: parent.left
        anchors.leftMargin: row._margin
        anchors.top: parent.top
        height: row._titleLineHeight
        verticalAlignment: Text.AlignVCenter
        text: "Delay"
        color: ViewStyle.kLabelTextColor
        font.family: applicationFont
        font.pixelSize: row.titleFontSize / 2
    }

    Image {
        id: link

        objectName: "delayLinkIcon" + row.outputIndex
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

    SlideField {
        id: field

        objectName: "delayField" + row.outputIndex
        x: row.isTwoLines ? row._margin : link.x + link.width + row._margin
        y: row.isTwoLines ? row._titleLineHeight : (row._titleLineHeight - height) / 2
        width: row.width - x - row._margin
        height: row._fieldLineHeight
        valuesModels: row.valuesModels
        unitOfMeasuresModel: row.labelsModel
        unitOfMeasureIndex: row._unitIndex
        minValue: 0
        maxValue: 2280
        deviceValue: delay.value
        precision: 2
        showK: false
        isReadOnly: row.isReadOnly || !delay.isRead
        isBlank: !delay.isKnown
        opacity: delay.placedOpacity

        onNotifyEditingStarted: row.setEditing(true)
        onNotifyEditingEnded: row.setEditing(false)
        onNotifyDeviceValueChanged: row.outputList.setDelay(row.outputIndex, devValue)
        onReadOnlyInteraction: row.readOnlyInteraction()
        onUnitOfMeasureIndexChanged: {
            if (unitOfMeasureIndex === row._unitIndex)
                return
            row.outputList.setUnitOfMeasure(unitOfMeasureIndex)
            // The field set its own index: follow the outputs' index again.
            unitOfMeasureIndex = Qt.binding(function () { return row._unitIndex })
        }
    }
}
