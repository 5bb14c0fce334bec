import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A value from a value list, shown as text with its unit. The user changes it by dragging the
// handle sideways, turning the wheel over the number and unit, typing, or double-clicking (reset
// value and back). Every change emits the device value of the new row. Views set deviceValue (and
// bind it); value is the row the field shows and is set by the field itself. A click on the unit
// cycles unitOfMeasureIndex, which breaks a plain binding on it: follow an outside index with a
// Binding element. The field stays inert until its list has loaded. Its text shrinks when the
// longest value of the list would not fit beside the unit; requiredWidth is the width that needs
// no shrinking, for rows that choose between one line and two.
//
// The wheel follows WheelArea's rule: in a list that scrolls the field takes it only once the
// user has chosen the field, by a touch on its number, unit or handle (framed while chosen).
// Typing is part of the choice, and the user ends both: Enter, Tab, a press anywhere outside the
// field or a wheel turned over it confirms what was typed, Escape puts back the shown value.
// Whatever else ends the choice (the list dragged, the field made read-only or hidden, the focus
// taken elsewhere, the window closing) puts back the shown value: nothing typed is written but
// when the user confirms it.
FocusScope {
    id: field

    readonly property real _unit: LayoutUnit.of(parent, devicePixelRatio)

    property var valuesModels: []
    property var unitOfMeasuresModel: null
    property int unitOfMeasureIndex: 0
    property int value: 0
    property int minValue: 0
    property int maxValue: Math.max(0, rowCount - 1)
    property int resetValue: 0
    property int deviceValue: 0
    property int precision: 1
    property bool showK: false
    property bool enableInfiniteAtLast: false
    property bool isReadOnly: false
    property bool isSliderVisible: true

    property color textColor: "#FFFFFF"
    property color outOfRangeColor: "#FF0000"
    property real fontPixelSize: height * 0.5
    // The size the value and its unit are drawn at: fontPixelSize, or less where the longest
    // value would not fit, but never under the views' smallest text.
    readonly property real fittedFontPixelSize: LayoutUnit.textPixels(
        Math.floor(fontPixelSize * _fitScale), devicePixelRatio)

    signal notifyDeviceValueChanged(int devValue)
    signal notifyEditingStarted
    signal notifyEditingEnded
    signal readOnlyInteraction

    readonly property var currentModel: {
        if (!valuesModels)
            return null
        if (valuesModels.count !== undefined)
            return valuesModels
        return unitOfMeasureIndex >= 0 && unitOfMeasureIndex < valuesModels.length
                ? valuesModels[unitOfMeasureIndex] : null
    }
    readonly property int rowCount: currentModel && currentModel.count !== undefined
                                    ? currentModel.count : 0
    readonly property bool isLoaded: rowCount > 1 && (currentModel.status === undefined
                                                      || currentModel.status === XmlListModel.Ready)
    readonly property int unitCount: unitOfMeasuresModel && unitOfMeasuresModel.count !== undefined
                                     ? unitOfMeasuresModel.count : 0
    readonly property string unitText: (showK ? "k" : "") + (unitOfMeasureIndex < unitCount
                                       ? unitOfMeasuresModel.get(unitOfMeasureIndex).labelValue : "")
    readonly property bool isTyping: _typing
    readonly property bool isChosen: wheelArea.isChosen
    readonly property bool isOutOfRange: _typing && !enableInfiniteAtLast && _typedOutOfRange()
    // The longest text of the current list: the lists run one way, so it is at one of their ends
    // (or just before an infinite last row).
    readonly property string longestText: _longestText()
    readonly property real requiredWidth: Math.ceil(_fixedWidth + (longestMetrics.advanceWidth
                                                                   + unitMetrics.advanceWidth)
                                                    / _fitSlack)

    property bool _typing: false
    property bool _dragging: false
    property real _pressY: 0
    property real _lastX: 0
    property real _accumulated: 0
    property int _rememberedValue: resetValue
    readonly property real _textMargin: 4 * _unit
    // The handle and the margins around the text.
    readonly property real _fixedWidth: (isSliderVisible ? height : 0) + 2 * _textMargin
    // The width of the drawn number: the longest value's, so that the wheel's place does not
    // shrink from under the pointer as the value changes, or a longer typed text's.
    readonly property real _numberWidth: Math.min(input.width, Math.max(input.contentWidth,
        longestMetrics.advanceWidth * fittedFontPixelSize / Math.max(1, fontPixelSize)))
    // Drawn glyphs may round up a little against the measured advance.
    readonly property real _fitSlack: 0.96
    readonly property real _fitScale: {
        var needed = longestMetrics.advanceWidth + unitMetrics.advanceWidth
        var available = width - _fixedWidth
        if (needed <= 0 || available <= 0)
            return 1
        return Math.min(1, available * _fitSlack / needed)
    }

    implicitWidth: 160 * _unit
    implicitHeight: 40 * _unit

    function clampRow(row) {
        return Math.min(Math.max(row, minValue), maxValue)
    }

    function textOfRow(row) {
        if (!isLoaded || row < 0 || row >= rowCount)
            return ""
        if (enableInfiniteAtLast && row === rowCount - 1)
            return "\u221E"
        var shown = XmlModelHelper.displayValueAt(currentModel, row)
        if (showK)
            shown /= 1000
        return shown.toFixed(precision)
    }

    function _longestText() {
        if (!isLoaded)
            return ""
        var candidates = [textOfRow(0), textOfRow(rowCount - 1)]
        if (enableInfiniteAtLast && rowCount > 2)
            candidates.push(textOfRow(rowCount - 2))
        var longest = ""
        for (var i = 0; i < candidates.length; ++i) {
            if (candidates[i].length > longest.length)
                longest = candidates[i]
        }
        return longest
    }

    function refreshText() {
        if (!_typing)
            input.text = textOfRow(value)
    }

    function showDeviceValue() {
        if (!isLoaded)
            return
        var row = XmlModelHelper.getIndexFromDeviceValue(currentModel, deviceValue)
        if (row < 0)
            return
        value = clampRow(row)
        refreshText()
    }

    function emitRow() {
        notifyDeviceValueChanged(XmlModelHelper.deviceValueAt(currentModel, value))
    }

    // One user step: the row changes (within the bounds) and its device value goes out.
    function stepTo(row) {
        var next = clampRow(row)
        if (next === value)
            return false
        value = next
        refreshText()
        emitRow()
        return true
    }

    function parseTyped(text) {
        var normalised = text.replace(/,/g, ".")
        if (!/^-?(\d+\.?\d*|\.\d+)$/.test(normalised))
            return NaN
        var typed = parseFloat(normalised)
        return showK ? typed * 1000 : typed
    }

    function _typedOutOfRange() {
        var typed = parseTyped(input.text)
        if (isNaN(typed) || !isLoaded)
            return false
        var first = XmlModelHelper.displayValueAt(currentModel, 0)
        var last = XmlModelHelper.displayValueAt(currentModel, rowCount - 1)
        return typed < Math.min(first, last) || typed > Math.max(first, last)
    }

    function finishTyping() {
        if (!_typing) {
            refreshText()
            return
        }
        var typed = parseTyped(input.text)
        _typing = false
        if (isLoaded && !isNaN(typed)) {
            var row = XmlModelHelper.getIndexFromDisplayValue(currentModel, typed)
            if (row >= 0)
                stepTo(row)
        }
        refreshText()
        notifyEditingEnded()
    }

    // The caret goes; the keys go to the field itself, and from it to the items around it (a
    // screen's back keys), not to no item at all.
    function leaveText() {
        input.focus = false
    }

    // What was typed is written (when it names another row) and the caret goes.
    function confirmTyping() {
        finishTyping()
        leaveText()
    }

    // What was typed is dropped: the shown value is back.
    function cancelTyping() {
        var wasTyping = _typing
        _typing = false
        refreshText()
        leaveText()
        if (wasTyping)
            notifyEditingEnded()
    }

    function choose() {
        wheelArea.choose()
        if (isChosen && !activeFocus)
            forceActiveFocus()
    }

    // Enter or Tab: what was typed is written and the field is left; with nothing to leave, the
    // key goes on to the items around.
    function leaveByKey(event) {
        if (!isChosen && !_typing) {
            event.accepted = false
            return
        }
        confirmTyping()
        wheelArea.endChoice()
    }

    // Escape: what was typed is dropped and the field is left; with nothing to leave, the key
    // goes on to the items around.
    function cancelByKey(event) {
        if (!isChosen && !_typing) {
            event.accepted = false
            return
        }
        cancelTyping()
        wheelArea.endChoice()
    }

    function toggleReset() {
        notifyEditingStarted()
        if (value !== resetValue) {
            _rememberedValue = value
            value = clampRow(resetValue)
        } else {
            value = clampRow(_rememberedValue)
        }
        refreshText()
        emitRow()
        notifyEditingEnded()
    }

    function cycleUnit() {
        if (unitCount > 1)
            unitOfMeasureIndex = (unitOfMeasureIndex + 1) % unitCount
    }

    onDeviceValueChanged: showDeviceValue()
    onCurrentModelChanged: showDeviceValue()
    onIsLoadedChanged: showDeviceValue()
    onMinValueChanged: showDeviceValue()
    onMaxValueChanged: showDeviceValue()
    onValueChanged: refreshText()
    onPrecisionChanged: refreshText()
    onShowKChanged: refreshText()
    onEnableInfiniteAtLastChanged: refreshText()
    Component.onCompleted: showDeviceValue()
    // The focus went elsewhere (another control, another screen, another window): the choice
    // ends and what was typed is dropped.
    onActiveFocusChanged: {
        if (!activeFocus) {
            wheelArea.endChoice()
            cancelTyping()
        }
    }
    Keys.onEscapePressed: cancelByKey(event)
    Keys.onTabPressed: leaveByKey(event)
    Keys.onBacktabPressed: leaveByKey(event)
    Keys.onReturnPressed: leaveByKey(event)
    Keys.onEnterPressed: leaveByKey(event)

    TextMetrics {
        id: longestMetrics

        font.family: applicationFont
        font.pixelSize: Math.max(1, field.fontPixelSize)
        text: field.longestText
    }

    TextMetrics {
        id: unitMetrics

        font.family: applicationFont
        font.pixelSize: LayoutUnit.textPixels(field.fontPixelSize * 0.8, devicePixelRatio)
        text: field.unitText
    }

    Image {
        id: handle

        objectName: "slideFieldHandle"
        visible: field.isSliderVisible
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? field.height : 0
        height: field.height
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        source: field._dragging ? "qrc:/images/slideField_pressed.svg"
                                : "qrc:/images/slideField.svg"
        opacity: field.isReadOnly || !field.isLoaded ? 0.5 : 1

        MouseArea {
            id: handleArea

            objectName: "slideFieldHandleArea"
            anchors.fill: parent
            preventStealing: true

            onPressed: {
                if (field.isReadOnly) {
                    field.readOnlyInteraction()
                    return
                }
                if (!field.isLoaded)
                    return
                field.choose()
                field._pressY = mouse.y
                field._lastX = mouse.x
                field._accumulated = 0
                field._dragging = true
                field.notifyEditingStarted()
            }
            onPositionChanged: {
                if (!field._dragging)
                    return
                field._accumulated += mouse.x - field._lastX
                field._lastX = mouse.x
                if (Math.abs(field._accumulated) > Math.abs(mouse.y - field._pressY) / 4) {
                    var direction = field._accumulated > 0 ? 1 : -1
                    field._accumulated = 0
                    field.stepTo(field.value + direction)
                }
            }
            onReleased: {
                if (!field._dragging)
                    return
                field._dragging = false
                field.notifyEditingEnded()
                field.emitRow()
            }
            onCanceled: {
                if (!field._dragging)
                    return
                field._dragging = false
                field.notifyEditingEnded()
            }
            onDoubleClicked: {
                if (!field.isReadOnly && field.isLoaded)
                    field.toggleReset()
            }
        }
    }

    TextInput {
        id: input

        objectName: "slideFieldText"
        anchors.left: handle.right
        anchors.leftMargin: field._textMargin
        anchors.right: unitLabel.left
        anchors.rightMargin: field._textMargin
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: TextInput.AlignRight
        font.family: applicationFont
        font.pixelSize: field.fittedFontPixelSize
        color: field.isOutOfRange ? field.outOfRangeColor : field.textColor
        opacity: field.isLoaded ? 1 : 0.5
        clip: true
        // Scrolled only while typing: a shown value starts at its first digit.
        autoScroll: activeFocus
        selectByMouse: false
        readOnly: field.isReadOnly || !field.isLoaded
        validator: RegExpValidator { regExp: /^-?[0-9]*[.,]?[0-9]*$/ }

        onTextEdited: {
            if (!field._typing) {
                field._typing = true
                field.notifyEditingStarted()
            }
            if (!field.isChosen)
                field.choose()
        }
        // Before the input's own handling, which would take the key.
        Keys.onReturnPressed: field.leaveByKey(event)
        Keys.onEnterPressed: field.leaveByKey(event)
    }

    Text {
        id: unitLabel

        objectName: "slideFieldUnit"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: field.unitText
        font.family: applicationFont
        font.pixelSize: LayoutUnit.textPixels(field.fittedFontPixelSize * 0.8, devicePixelRatio)
        color: field.unitCount > 1 ? "#83DBFC" : ViewStyle.kLabelTextColor

        MouseArea {
            objectName: "slideFieldUnitArea"
            anchors.fill: parent
            anchors.margins: -4 * _unit

            onPressed: {
                if (field.isReadOnly)
                    field.readOnlyInteraction()
            }
            onClicked: {
                if (field.isReadOnly)
                    return
                // What was typed is in the unit shown when it was typed.
                field.confirmTyping()
                field.cycleUnit()
                field.choose()
            }
            onCanceled: wheelArea.endChoice()
        }
    }

    // The drawn number and its unit: where the field is touched, turned and framed while chosen.
    // The rest of the field's width is blank and belongs to what lies around it.
    Item {
        id: face

        x: Math.max(input.x - field._textMargin,
                    input.x + input.width - field._numberWidth - field._textMargin)
        width: field.width - x
        height: field.height

        Rectangle {
            objectName: "slideFieldChosenFrame"
            anchors.fill: parent
            // As far from the unit as from the number.
            anchors.rightMargin: -field._textMargin
            visible: field.isChosen
            color: "transparent"
            border.color: "#479efc"
            border.width: Math.max(1, 2 * _unit)
            radius: 4 * _unit
        }

        MouseArea {
            id: textArea

            objectName: "slideFieldTextArea"
            width: unitLabel.x - face.x
            height: parent.height

            onPressed: {
                if (field.isReadOnly)
                    field.readOnlyInteraction()
            }
            onClicked: {
                if (field.isReadOnly || !field.isLoaded)
                    return
                field.choose()
                input.forceActiveFocus()
                input.selectAll()
            }
            onDoubleClicked: {
                if (field.isReadOnly || !field.isLoaded)
                    return
                field.cancelTyping()
                field.toggleReset()
            }
            // The list took the press to move: the choice ends.
            onCanceled: wheelArea.endChoice()
        }

        WheelArea {
            id: wheelArea

            objectName: "slideFieldWheelArea"
            anchors.fill: parent
            enabled: !field.isReadOnly && field.isLoaded

            onTurned: {
                field.confirmTyping()
                field.notifyEditingStarted()
                field.stepTo(field.value + (angleDelta > 0 ? 1 : -1))
                field.notifyEditingEnded()
            }
            onPressedElsewhere: field.confirmTyping()
            onIsChosenChanged: {
                if (!isChosen)
                    field.cancelTyping()
            }
        }
    }
}
