import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../javascript/LayoutUnit.js" as LayoutUnit
import "../javascript/ViewStyle.js" as ViewStyle

// A value from a value list, shown as text with its unit. The user changes it by dragging the
// handle sideways, turning the wheel over the number and unit, typing, or double-clicking (reset
// value and back). Views set deviceValue (and bind it to the value the device holds); the field
// shows that value and nothing else, also where no row of its list holds it (the nearest row, or,
// for a list that says how it computes its rows, displayValueOf (deviceValue), such as a delay
// beyond the list's end), and also outside minValue and maxValue, which bound only what the user
// sets. value is the nearest row, set by the field itself. A step, a typed value or a reset is a
// row, counted from the device's value and within the bounds; its device value is emitted only
// when the device holds another, so that a gesture that changes nothing on screen sends nothing
// (a press and release of the handle without a step among them). A typed value moves the value
// the way it asks or not at all: above the value shown it never lowers it, below it never raises
// it. A double click goes back only to a value it took from the same subject (a band, an output)
// in a field that follows more than one, and to that value as the device held it, also past the
// list's end or a bound. A click on the unit cycles unitOfMeasureIndex, which breaks a plain
// binding on it: follow an outside index with a Binding element. The field stays inert until its
// list has loaded. Its text shrinks when the longest value of the list would not fit beside the
// unit; requiredWidth is the width that needs no shrinking, for rows that choose between one line
// and two.
//
// The wheel follows WheelArea's rule: in a list that scrolls the field takes it only once the
// user has chosen the field, by a touch on its number, unit or handle as drawn (framed while
// chosen); the blank width the field keeps for longer values belongs to what lies around it.
// Typing is part of the choice, and the user ends both: Enter, Tab or a press anywhere outside
// the field confirms what was typed (a wheel turned over the field or a click on its unit
// confirms it too, and the field stays chosen), Escape puts back the shown value. Whatever else
// ends the choice (the list dragged, the field made read-only, hidden or destroyed, the focus
// taken elsewhere, the window closing) puts back the shown value: nothing typed is written but
// when the user confirms it. Every one of these ways out ends the edit through endEdit, once. A
// key the number cannot take is refused where it is typed, and the field shows it (keyRefused).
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
    // No value is known (nothing read yet): the number is blank.
    property bool isBlank: false
    // What the value belongs to, where the field follows one band or output after another: the
    // value a double click remembers is that one's, and goes when the field is given another.
    property QtObject subject: null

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
    // A key typed into the number that it cannot take (a letter, a second point); nothing typed.
    signal keyRefused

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
    // While a refused key's sign shows.
    readonly property bool isShowingRefusal: refusalTimer.running
    // The longest text of the current list: the lists run one way, so it is at one of their ends
    // (or just before an infinite last row).
    readonly property string longestText: _longestText()
    readonly property real requiredWidth: Math.ceil(_fixedWidth + (longestMetrics.advanceWidth
                                                                   + unitMetrics.advanceWidth)
                                                    / _fitSlack)

    // What the number may hold while typed: digits, a sign, one decimal point or comma.
    readonly property var _numberPattern: /^-?[0-9]*[.,]?[0-9]*$/
    property bool _typing: false
    property bool _dragging: false
    property real _pressY: 0
    property real _lastX: 0
    property real _accumulated: 0
    // The device value a double click left for the reset value, as the device held it; -1 for
    // none.
    property int _rememberedValue: -1
    readonly property real _textMargin: 4 * _unit
    // The handle and the margins around the text.
    readonly property real _fixedWidth: (isSliderVisible ? height : 0) + 2 * _textMargin
    // The width the field takes touches and the wheel on: the number as drawn, or, once chosen,
    // the longest value's (or a longer typed text's), so that the wheel's place does not shrink
    // from under the pointer as the value changes.
    readonly property real _numberWidth: Math.min(textSlot.width, isChosen
        ? Math.max(input.contentWidth,
                   longestMetrics.advanceWidth * fittedFontPixelSize / Math.max(1, fontPixelSize))
        : input.contentWidth)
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

    function textOfDisplayValue(displayValue) {
        return (showK ? displayValue / 1000 : displayValue).toFixed(precision)
    }

    function textOfRow(row) {
        if (!isLoaded || row < 0 || row >= rowCount)
            return ""
        if (enableInfiniteAtLast && row === rowCount - 1)
            return "\u221E"
        return textOfDisplayValue(XmlModelHelper.displayValueAt(currentModel, row))
    }

    // Where the device's value lies among the rows: its row, or half a row beyond the nearest
    // row towards the value (between two rows, or past an end of the list); NaN while no list
    // is loaded.
    function _devicePosition() {
        if (!isLoaded)
            return NaN
        var row = XmlModelHelper.getIndexFromDeviceValue(currentModel, deviceValue)
        if (row < 0)
            return NaN
        var offset = deviceValue - XmlModelHelper.deviceValueAt(currentModel, row)
        if (offset === 0)
            return row
        var isDecreasing = XmlModelHelper.isDecreasing(currentModel, XmlModelHelper.deviceValueAt)
        return row + ((offset > 0) !== isDecreasing ? 0.5 : -0.5)
    }

    // Whether the device's value, at that position among the rows, is shown as its list computes
    // it: a value no row holds, in a list that offers it.
    function _isComputedAt(position) {
        return position !== value && typeof currentModel.displayValueOf === "function"
    }

    // The display value shown for the device's value: its row's, or the one its list computes;
    // NaN while no list is loaded.
    function shownDisplayValue() {
        var position = _devicePosition()
        if (isNaN(position))
            return NaN
        return _isComputedAt(position) ? Number(currentModel.displayValueOf(deviceValue))
                                       : XmlModelHelper.displayValueAt(currentModel, value)
    }

    // The text of the device's value: its row's, or the one its list computes.
    function textOfDeviceValue() {
        var position = _devicePosition()
        if (isNaN(position))
            return ""
        return _isComputedAt(position) ? textOfDisplayValue(shownDisplayValue()) : textOfRow(value)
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
            input.text = isBlank ? "" : textOfDeviceValue()
    }

    function showDeviceValue() {
        if (!isLoaded)
            return
        var row = XmlModelHelper.getIndexFromDeviceValue(currentModel, deviceValue)
        if (row < 0)
            return
        value = row
        refreshText()
    }

    // A device value the user set goes out when the device holds another. The field then shows
    // the device's value again, which the edit has changed if it reached the model.
    function sendDeviceValue(sent) {
        if (sent === deviceValue)
            return false
        notifyDeviceValueChanged(sent)
        showDeviceValue()
        return true
    }

    function sendRow(row) {
        return sendDeviceValue(XmlModelHelper.deviceValueAt(currentModel, row))
    }

    // One user step: the next row beyond the device's value that way, within the bounds; none
    // when the bounds leave no row that way.
    function stepBy(direction) {
        var position = _devicePosition()
        if (isNaN(position))
            return false
        var next = clampRow(direction > 0 ? Math.floor(position) + 1 : Math.ceil(position) - 1)
        if ((next - position) * direction <= 0)
            return false
        return sendRow(next)
    }

    // A typed display value: the nearest row, within the bounds, when it lies beyond the device's
    // value the way the typed value lies beyond the shown one. A value held past the list's end or
    // a bound, with a value typed further out, comes to a row the other way: nothing is sent.
    function sendTyped(typed) {
        var row = clampRow(XmlModelHelper.getIndexFromDisplayValue(currentModel, typed))
        var rowsRise = !XmlModelHelper.isDecreasing(currentModel, XmlModelHelper.displayValueAt)
        var direction = (typed > shownDisplayValue()) === rowsRise ? 1 : -1
        if ((row - _devicePosition()) * direction > 0)
            sendRow(row)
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

    // The one end of an edit, whatever ends it: what was typed is written when confirm and the
    // typed text names a row, else the shown value is back; a drag of the handle ends; the caret
    // goes and the choice ends. The state is cleared first, so that whatever this sets off (the
    // choice's end, a focus change) finds nothing left to end: the first way out decides, and no
    // order of the others can change the outcome.
    function endEdit(confirm) {
        var wasTyping = _typing
        var wasDragging = _dragging
        var typed = wasTyping && confirm ? parseTyped(input.text) : NaN
        _typing = false
        _dragging = false
        // The value shown typed again is no change, also where no row holds it.
        if (isLoaded && !isNaN(typed) && textOfDisplayValue(typed) !== textOfDeviceValue())
            sendTyped(typed)
        refreshText()
        // The keys go to the field itself, and from it to the items around it (a screen's back
        // keys), not to no item at all.
        input.focus = false
        wheelArea.endChoice()
        if (wasTyping || wasDragging)
            notifyEditingEnded()
    }

    function choose() {
        wheelArea.choose()
        if (isChosen && !activeFocus)
            forceActiveFocus()
    }

    // The user confirms what was typed over the field itself (the wheel turned, the unit
    // clicked): the field stays chosen.
    function confirmAndStay() {
        endEdit(true)
        choose()
    }

    // Enter, Tab (confirm) or Escape: the field is left; with nothing to leave, the key goes on
    // to the items around.
    function leaveByKey(event, confirm) {
        if (!isChosen && !_typing) {
            event.accepted = false
            return
        }
        endEdit(confirm)
    }

    // Whether the number can take a typed text in place of the selection (or at the caret).
    function _takesKey(text) {
        var typed = input.text.slice(0, input.selectionStart) + text
                    + input.text.slice(input.selectionEnd)
        return _numberPattern.test(typed)
    }

    // A double click: away from the reset value, to it, remembering the device's value it
    // leaves; at it, back to that value as the device held it, when one is: the subject's own,
    // also where no row holds it or it lies past a bound.
    function toggleReset() {
        notifyEditingStarted()
        if (value !== resetValue) {
            _rememberedValue = deviceValue
            sendRow(clampRow(resetValue))
        } else if (_rememberedValue >= 0) {
            sendDeviceValue(_rememberedValue)
        }
        notifyEditingEnded()
    }

    function cycleUnit() {
        if (unitCount > 1)
            unitOfMeasureIndex = (unitOfMeasureIndex + 1) % unitCount
    }

    onDeviceValueChanged: showDeviceValue()
    onSubjectChanged: _rememberedValue = -1
    onCurrentModelChanged: showDeviceValue()
    onIsLoadedChanged: showDeviceValue()
    onValueChanged: refreshText()
    onPrecisionChanged: refreshText()
    onShowKChanged: refreshText()
    onEnableInfiniteAtLastChanged: refreshText()
    onIsBlankChanged: refreshText()
    // The handle held while the field turns read-only (the device gone): its drag ends there,
    // refused as a press would be, and none of its later moves is a step.
    onIsReadOnlyChanged: {
        if (isReadOnly && handleArea.pressed) {
            endEdit(false)
            readOnlyInteraction()
        }
    }
    Component.onCompleted: showDeviceValue()
    // A field destroyed in an edit (its editor closed under a held handle or a typed value) ends
    // the edit there, dropping what was typed: its release or confirmation never comes.
    Component.onDestruction: endEdit(false)
    // The focus went elsewhere (another control, another screen, another window): the choice
    // ends and what was typed is dropped.
    onActiveFocusChanged: {
        if (!activeFocus)
            endEdit(false)
    }
    Keys.onEscapePressed: leaveByKey(event, false)
    Keys.onTabPressed: leaveByKey(event, true)
    Keys.onBacktabPressed: leaveByKey(event, true)
    Keys.onReturnPressed: leaveByKey(event, true)
    Keys.onEnterPressed: leaveByKey(event, true)

    Timer {
        id: refusalTimer

        interval: ViewStyle.kRefusedKeyShownMs
    }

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
                    field.stepBy(direction)
                }
            }
            // Each step was sent as it was taken: the release sends nothing.
            onReleased: {
                if (!field._dragging)
                    return
                field._dragging = false
                field.notifyEditingEnded()
            }
            onCanceled: field.endEdit(false)
            onDoubleClicked: {
                if (!field.isReadOnly && field.isLoaded)
                    field.toggleReset()
            }
        }
    }

    // Where the number may be drawn, up to the longest value's width.
    Item {
        id: textSlot

        anchors.left: handle.right
        anchors.leftMargin: field._textMargin
        anchors.right: unitLabel.left
        anchors.rightMargin: field._textMargin
        height: parent.height
    }

    TextInput {
        id: input

        objectName: "slideFieldText"
        anchors.right: textSlot.right
        anchors.verticalCenter: parent.verticalCenter
        // No wider than the number (and its caret): the blank width beside it takes no press.
        width: Math.min(textSlot.width, implicitWidth)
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
        validator: RegExpValidator { regExp: field._numberPattern }

        onTextEdited: {
            if (!field._typing) {
                field._typing = true
                field.notifyEditingStarted()
            }
            if (!field.isChosen)
                field.choose()
        }
        // Before the input's own handling, which would take the key.
        Keys.onPressed: {
            // A character (not a control key, not a shortcut) the number cannot take.
            var isCharacter = event.text.length > 0 && event.text.charCodeAt(0) >= 32
                              && (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) === 0
            if (readOnly || !isCharacter || field._takesKey(event.text))
                return
            event.accepted = true
            refusalTimer.restart()
            field.keyRefused()
        }
        Keys.onReturnPressed: field.leaveByKey(event, true)
        Keys.onEnterPressed: field.leaveByKey(event, true)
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
                field.confirmAndStay()
                field.cycleUnit()
            }
            onCanceled: field.endEdit(false)
        }
    }

    // The drawn number and its unit: where the field is touched, turned and framed while chosen.
    // The rest of the field's width is blank and belongs to what lies around it.
    Item {
        id: face

        x: Math.max(textSlot.x - field._textMargin,
                    textSlot.x + textSlot.width - field._numberWidth - field._textMargin)
        width: field.width - x
        height: field.height

        Rectangle {
            objectName: "slideFieldChosenFrame"
            anchors.fill: parent
            // As far from the unit as from the number.
            anchors.rightMargin: -field._textMargin
            visible: field.isChosen || field.isShowingRefusal
            // A refused key: the frame and a veil in the colour of a value out of range.
            color: field.isShowingRefusal ? Qt.rgba(field.outOfRangeColor.r, field.outOfRangeColor.g,
                                                    field.outOfRangeColor.b, 0.3)
                                          : "transparent"
            border.color: field.isShowingRefusal ? field.outOfRangeColor : "#479efc"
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
                // What the first click began to type goes: the double click sets the value.
                field.endEdit(false)
                field.toggleReset()
                field.choose()
            }
            // The list took the press to move: the choice ends.
            onCanceled: field.endEdit(false)
        }

        WheelArea {
            id: wheelArea

            objectName: "slideFieldWheelArea"
            anchors.fill: parent
            enabled: !field.isReadOnly && field.isLoaded

            onTurned: {
                if (field.isChosen)
                    field.confirmAndStay()
                else
                    field.endEdit(true)
                field.notifyEditingStarted()
                field.stepBy(angleDelta > 0 ? 1 : -1)
                field.notifyEditingEnded()
            }
            onChoiceEnded: field.endEdit(isConfirmed)
        }
    }
}
