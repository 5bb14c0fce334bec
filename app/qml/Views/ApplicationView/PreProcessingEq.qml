import QtQuick 2.10
import QtQuick.XmlListModel 2.0
import com.orvi.qmlcomponents 1.0
import "../../Controls"
import "../../Buttons"
import "../../javascript/ParameterXmlModelHelper.js" as XmlModelHelper
import "../../javascript/BackKey.js" as BackKey
import "../../javascript/LayoutUnit.js" as LayoutUnit
import "../../javascript/StringUtils.js" as StringUtils
import "../../javascript/ViewStyle.js" as ViewStyle
import "../../javascript/OutputValueOf.js" as OutputValueOf

// The EQ editor of one pre-processing channel: the response plot with its band handles, the
// lockers and the crossover toggle, the toolbar (copy, paste, clear, on/off) and the band list,
// or the reduced bar when the editor is too low or the user hides the list. Every edit goes
// through the pre-processing list or the channel's RVEq; a finished edit orders the bands by
// frequency, on both channels while the EQs are linked. While no device is connected, or it is
// locked or in hardware mode, nothing is edited and each refused touch is reported with
// readOnlyInteraction. A lost device is said in the title; the plot and the band list show the
// EQ last read, faded, until the device's is read again.
Rectangle {
    id: editor

    // One unit for the whole screen, from its size; with the full bottom bar the editor is 500
    // units high.
    readonly property real layoutUnit: height >= _minFullSizeHeight && !isBottomBarHidden
                                       ? Math.min(LayoutUnit.fromSize(width, height, devicePixelRatio),
                                                  height / 500)
                                       : LayoutUnit.fromSize(width, height, devicePixelRatio)

    property int currentChannelIndex: 0

    signal back
    signal readOnlyInteraction

    readonly property QtObject preProcList: zrq ? zrq.preProcList() : null
    readonly property QtObject channel: zrq ? zrq.getPreProc(currentChannelIndex) : null
    readonly property QtObject eq: channel ? channel.eq : null
    readonly property bool isLinked: preProcList ? preProcList.isEqLinked : false
    readonly property bool isReadOnly: zrq ? !zrq.isConnected || zrq.isLocked || zrq.isHwMode
                                             || !eqValues.isRead
                                           : false
    readonly property bool listsReady: frequencyList.count > 1 && gainList.count > 1
                                       && qList.count > 1
    readonly property string channelTitle: _channelTitle()
    readonly property QtObject selectedBand: eq && eq.selectedBandId >= 0
                                             ? eq.bandAt(eq.selectedBandId) : null

    // Whether the EQ is read, and whether it ever was: the inputs screen's, which outlives the
    // editor, or the editor's own when it stands alone. The model keeps the EQ it read last.
    property QtObject eqValues: ownEqValues
    // The device went before its EQ was ever read: the band list stands empty and says why.
    readonly property bool isNeverRead: zrq ? !zrq.isConnected && !eqValues.isKnown : false
    // The speaker and the variant of every output as last read: the inputs screen's, which
    // outlive the editor, or the editor's own when it stands alone.
    property QtObject keptSpeakerIds: ownSpeakerIds
    property QtObject keptVariants: ownVariants
    // [{ name, minFrequency, maxFrequency }] of the main speaker (output 0) and the sub (output 1),
    // as last read: with the device away they stay as they were, also in an editor opened then.
    readonly property var crossOverBands: _crossOverBands(
                                              [_keptValue(keptSpeakerIds, 0, ""),
                                               _keptValue(keptSpeakerIds, 1, "")],
                                              [_keptValue(keptVariants, 0, 0),
                                               _keptValue(keptVariants, 1, 0)])

    // The user's hide button; the reduced bar also shows whenever the full one does not fit.
    property bool isBottomBarHidden: false
    // Only the user's hide and show buttons slide the bar: the editor's first size (the loader
    // sizes it after it is made) and later resizes lay it out at once.
    property bool _isBarSliding: false
    readonly property bool isReduced: height < _minFullSizeHeight || isBottomBarHidden
    readonly property bool isBottomBarMoving: barAnimation.running

    readonly property real _titleHeight: Math.min(100 * layoutUnit, height / 5)
    // The full bottom bar needs a window this high, whatever the content's scale.
    readonly property real _minFullSizeHeight: 500 * devicePixelRatio
    readonly property real _margin: 8 * layoutUnit
    readonly property real _bandRowHeight: 44 * layoutUnit
    readonly property real _barHeaderHeight: 44 * layoutUnit
    readonly property real _reducedBarHeight: 56 * layoutUnit
    readonly property real _fullBarHeight: Math.min(height * 0.45,
                                                    _barHeaderHeight + 8 * _bandRowHeight)
    readonly property real _sideWidth: 70 * layoutUnit
    property int _typeMenuBand: -1
    // The model keeps the EQ it read last: only whether it is current is followed here.
    readonly property real _valuesOpacity: eqValues.isRead ? 1 : ViewStyle.kStaleOpacity

    DeviceValue {
        id: ownEqValues

        group: ZrqModel.ReadGroup_Eq
    }
    OutputValues {
        id: ownSpeakerIds

        active: editor.keptSpeakerIds === ownSpeakerIds
        group: ZrqModel.ReadGroup_SpeakerPreset
        valueOf: OutputValueOf.speakerId
        noValue: ""
    }
    OutputValues {
        id: ownVariants

        active: editor.keptVariants === ownVariants
        group: ZrqModel.ReadGroup_SpeakerMode
        valueOf: OutputValueOf.speakerVariant
        noValue: 0
    }

    function _channelTitle() {
        if (!zrq || !channel)
            return ""
        if (!isLinked || !preProcList)
            return channel.name
        var names = []
        for (var i = 0; i < preProcList.count; ++i) {
            var item = zrq.getPreProc(i)
            if (item)
                names.push(item.name)
        }
        return names.join(" + ")
    }

    // The EQs an EQ-wide operation reaches: the channel's, or every channel's while linked.
    function targetEqs() {
        if (!isLinked || !preProcList)
            return eq ? [eq] : []
        var eqs = []
        for (var i = 0; i < preProcList.count; ++i) {
            var item = zrq.getPreProc(i)
            if (item && item.eq)
                eqs.push(item.eq)
        }
        return eqs
    }

    function refuse() {
        if (!isReadOnly)
            return false
        readOnlyInteraction()
        return true
    }

    function finishEdit() {
        var eqs = targetEqs()
        for (var i = 0; i < eqs.length; ++i)
            eqs[i].orderByFrequency()
    }

    function selectBand(bandIndex) {
        if (preProcList)
            preProcList.setSelectedBandId(currentChannelIndex, bandIndex)
    }

    function sendFrequency(deviceValue) {
        if (!refuse() && preProcList && deviceValue >= 0)
            preProcList.setSelectedBandFrequency(currentChannelIndex, deviceValue)
    }

    function sendGain(deviceValue) {
        if (!refuse() && preProcList && deviceValue >= 0)
            preProcList.setSelectedBandGain(currentChannelIndex, deviceValue)
    }

    function sendQ(deviceValue) {
        if (!refuse() && preProcList && deviceValue >= 0)
            preProcList.setSelectedBandQ(currentChannelIndex, deviceValue)
    }

    function setBandEnabled(bandIndex, isEnabled) {
        if (refuse() || !preProcList)
            return
        selectBand(bandIndex)
        preProcList.setSelectedBandEnabled(currentChannelIndex, isEnabled)
        finishEdit()
    }

    function openTypeMenu(bandIndex) {
        if (refuse() || bandIndex < 0)
            return
        selectBand(bandIndex)
        _typeMenuBand = bandIndex
    }

    function chooseType(bandType) {
        _typeMenuBand = -1
        if (refuse() || !preProcList)
            return
        preProcList.setSelectedBandType(currentChannelIndex, bandType)
        finishEdit()
    }

    function copyBand(bandIndex) {
        if (!preProcList)
            return
        selectBand(bandIndex)
        preProcList.copySelectedBand(currentChannelIndex)
    }

    function pasteBand(bandIndex) {
        if (refuse() || !preProcList || !eq || !eq.hasCopy)
            return
        selectBand(bandIndex)
        preProcList.pasteSelectedBand(currentChannelIndex)
        finishEdit()
    }

    function removeBand(bandIndex) {
        if (refuse() || !preProcList)
            return
        selectBand(bandIndex)
        preProcList.removeSelectedBand(currentChannelIndex)
        finishEdit()
    }

    function removeSelectedBand() {
        if (refuse() || !preProcList)
            return
        preProcList.removeSelectedBand(currentChannelIndex)
        finishEdit()
    }

    function addBand(frequency, gain, qualityFactor) {
        if (refuse() || !preProcList || !eq)
            return
        if (eq.isFull) {
            maxBandsPopup.show()
            return
        }
        preProcList.addBand(currentChannelIndex, frequency, gain, qualityFactor)
        finishEdit()
    }

    // The first band goes to the lowest frequency; a further one part of the way from the highest
    // used band to the top, shared among the bands still free.
    function addBandFromButton() {
        if (refuse() || !eq || !listsReady)
            return
        if (eq.isFull) {
            maxBandsPopup.show()
            return
        }
        var lastRow = frequencyList.count - 1
        var row = 0
        if (eq.usedBandCount > 0) {
            var lastUsedRow = XmlModelHelper.getIndexFromDeviceValue(frequencyList,
                                                                     eq.lastUsedFrequency)
            row = Math.min(lastRow, Math.floor(lastUsedRow + (lastRow - lastUsedRow)
                                               / (eq.maxBandCount - eq.usedBandCount)))
        }
        addBand(XmlModelHelper.deviceValueAt(frequencyList, row),
                XmlModelHelper.getDeviceValueFromDisplayValue(gainList, 0),
                XmlModelHelper.getDeviceValueFromDisplayValue(qList, 1.4))
    }

    // Only an EQ read from the device is copied: one never read holds nothing of the device's.
    function copyEq() {
        if (preProcList && eqValues.isKnown)
            preProcList.copyChannelEq(currentChannelIndex)
    }

    function pasteEq() {
        if (refuse() || !preProcList || !eq || !preProcList.hasEqCopy)
            return
        eq.isEditing = true
        preProcList.pasteChannelEq(currentChannelIndex)
        eq.isEditing = false
    }

    function clearEq() {
        if (refuse())
            return
        var eqs = targetEqs()
        for (var i = 0; i < eqs.length; ++i) {
            eqs[i].isEditing = true
            eqs[i].removeAllBands()
            eqs[i].isEditing = false
        }
    }

    function toggleEqEnabled() {
        if (refuse() || !eq)
            return
        var isEnabled = !eq.isEnabled
        var eqs = targetEqs()
        for (var i = 0; i < eqs.length; ++i) {
            eqs[i].isEditing = true
            eqs[i].isEnabled = isEnabled
            eqs[i].isEditing = false
        }
    }

    function setBottomBarHidden(isHidden) {
        if (isHidden === isBottomBarHidden)
            return
        _isBarSliding = true
        isBottomBarHidden = isHidden
        // A bar already reduced by the editor's height does not move.
        if (!barAnimation.running)
            _isBarSliding = false
    }

    function takeFocusWhenShown() {
        if (zrq && zrq.activeScreen === "eq")
            forceActiveFocus()
    }

    function _keptValue(kept, index, noValue) {
        var value = kept ? kept.at(index) : null
        return value ? value.value : noValue
    }

    function _crossOverBands(speakerIds, variants) {
        var bands = []
        var names = ["main", "sub"]
        for (var i = 0; i < names.length; ++i) {
            if (!speakerDb || speakerDb.getCabinetVariantName(speakerIds[i], variants[i]) === "")
                continue
            bands.push({
                name: names[i],
                minFrequency: speakerDb.getSpeakerCrossOverMinFrequency(speakerIds[i], variants[i]),
                maxFrequency: speakerDb.getSpeakerCrossOverMaxFrequency(speakerIds[i], variants[i])
            })
        }
        return bands
    }

    objectName: "preProcessingEq"
    width: 480 * devicePixelRatio
    height: 320 * devicePixelRatio
    focus: true
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    Component.onCompleted: takeFocusWhenShown()

    property bool _backKeyDown: false

    onActiveFocusChanged: _backKeyDown = false
    Keys.onDeletePressed: removeSelectedBand()
    // A back key closes the type menu when it is open, else the editor.
    Keys.onPressed: BackKey.pressed(editor, event, true)
    Keys.onReleased: {
        if (!BackKey.released(editor, event))
            return
        if (_typeMenuBand >= 0)
            _typeMenuBand = -1
        else
            back()
    }

    Connections {
        target: zrq
        function onActiveScreenChanged() {
            editor.takeFocusWhenShown()
        }
    }

    XmlListModel {
        id: frequencyList

        source: "qrc:/xml/frequencyList.xml"
        query: "/paramList/paramValue"

        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }

    XmlListModel {
        id: frequencyUnitList

        source: "qrc:/xml/frequencyList.xml"
        query: "/paramList/uofLabels"

        XmlRole { name: "labelValue"; query: "uofLabel/string()" }
    }

    XmlListModel {
        id: gainList

        source: "qrc:/xml/gainList.xml"
        query: "/paramList/paramValue"

        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }

    XmlListModel {
        id: gainUnitList

        source: "qrc:/xml/gainList.xml"
        query: "/paramList/uofLabels"

        XmlRole { name: "labelValue"; query: "uofLabel/string()" }
    }

    XmlListModel {
        id: qList

        source: "qrc:/xml/qList.xml"
        query: "/paramList/paramValue"

        XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
        XmlRole { name: "displayValue"; query: "displayValue/number()" }
    }

    XmlListModel {
        id: qUnitList

        source: "qrc:/xml/qList.xml"
        query: "/paramList/uofLabels"

        XmlRole { name: "labelValue"; query: "uofLabel/string()" }
    }

    Item {
        id: titleBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: editor._titleHeight

        BackButton {
            id: backButton

            objectName: "eqBackButton"
            anchors.left: parent.left
            anchors.leftMargin: editor._margin
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height * 0.7
            height: width
            direction: "left"
            onClicked: editor.back()
        }

        PanelTitle {
            id: title

            anchors.left: backButton.right
            anchors.leftMargin: editor._margin
            anchors.right: toolbar.left
            anchors.rightMargin: editor._margin
            anchors.verticalCenter: parent.verticalCenter
            nameObjectName: "eqTitleName"
            suffixObjectName: "eqTitleSuffix"
            name: editor.channelTitle
            suffix: " Edit EQ" + StringUtils.offlineSuffix(zrq ? zrq.isConnected : false)
            fontSize: titleBar.height * 0.45
        }

        Row {
            id: toolbar

            anchors.right: parent.right
            anchors.rightMargin: editor._margin
            anchors.verticalCenter: parent.verticalCenter
            spacing: editor._margin

            IconButton {
                objectName: "eqCopyButton"
                anchors.verticalCenter: parent.verticalCenter
                width: titleBar.height * 0.6
                height: width
                visible: !editor.isLinked
                opacity: clickEnabled ? 1 : 0.1
                clickEnabled: editor.eqValues.isKnown
                iconSource: "qrc:/images/btnCopy.svg"
                iconSourcePressed: "qrc:/images/btnCopy_pressed.svg"
                onClicked: editor.copyEq()
            }

            IconButton {
                objectName: "eqPasteButton"
                anchors.verticalCenter: parent.verticalCenter
                width: titleBar.height * 0.6
                height: width
                visible: !editor.isLinked
                opacity: clickEnabled ? 1 : 0.1
                clickEnabled: editor.preProcList ? editor.preProcList.hasEqCopy : false
                iconSource: "qrc:/images/btnPaste.svg"
                iconSourcePressed: "qrc:/images/btnPaste_pressed.svg"
                onClicked: editor.pasteEq()
            }

            // Both faded with the EQ's values while they are not the device's, and refused at
            // the first touch while nothing can be edited, as every editing control is. The
            // place of "Clear" stays when it hides (a clear hides it), so that the buttons
            // beside it never move under the pointer.
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: clearButton.width
                height: clearButton.height

                RVCommonButton {
                    id: clearButton

                    objectName: "eqClearButton"
                    visible: editor.eq ? editor.eq.usedBandCount > 0 : false
                    text: "Clear"
                    opacity: editor._valuesOpacity
                    minItemHeight: titleBar.height * 0.5
                    minItemWidth: 60 * layoutUnit
                    onPressed: editor.refuse()
                    onClicked: {
                        if (!editor.isReadOnly)
                            editor.clearEq()
                    }
                }
            }

            // In hardware mode the EQ cannot be switched on or off: the button is drawn unusable
            // there, and a touch says why, as the compressor's does.
            RVCommonButton {
                objectName: "eqOnOffButton"
                anchors.verticalCenter: parent.verticalCenter
                text: editor.eq && editor.eq.isEnabled ? "On" : "Off"
                opacity: zrq && zrq.isHwMode ? ViewStyle.kDisabledOpacity * editor._valuesOpacity
                                             : editor._valuesOpacity
                setActivated: editor.eq ? editor.eq.isEnabled : false
                minItemHeight: titleBar.height * 0.5
                minItemWidth: 60 * layoutUnit
                onPressed: editor.refuse()
                onClicked: {
                    if (!editor.isReadOnly)
                        editor.toggleEqEnabled()
                }
            }
        }
    }

    EqControl {
        id: plot

        objectName: "eqControl"
        anchors.left: parent.left
        anchors.right: sideColumn.left
        anchors.top: titleBar.bottom
        anchors.bottom: bottomBar.top
        anchors.leftMargin: editor._margin
        anchors.bottomMargin: editor._margin
        eq: editor.eq
        frequencyModel: frequencyList
        gainModel: gainList
        qModel: qList
        isReadOnly: editor.isReadOnly
        isFrequencyLocked: frequencyLocker.isLocked
        isGainLocked: gainLocker.isLocked
        showCrossOver: crossOverToggle.checked
        crossOverBands: editor.crossOverBands
        opacity: editor._valuesOpacity

        onBandSelected: editor.selectBand(bandIndex)
        onFrequencySent: editor.sendFrequency(deviceValue)
        onGainSent: editor.sendGain(deviceValue)
        onQSent: editor.sendQ(deviceValue)
        onEditFinished: editor.finishEdit()
        onAddRequested: editor.addBand(frequency, gain, qualityFactor)
        onReadOnlyInteraction: editor.readOnlyInteraction()
    }

    Column {
        id: sideColumn

        anchors.right: parent.right
        anchors.top: plot.top
        width: editor._sideWidth
        spacing: editor._margin

        EqLocker {
            id: frequencyLocker

            objectName: "eqFrequencyLocker"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Freq"
        }

        EqLocker {
            id: gainLocker

            objectName: "eqGainLocker"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Gain"
        }

        EqXOverToggle {
            id: crossOverToggle

            objectName: "eqCrossOverToggle"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: editor.crossOverBands.length > 0
            text: "XOver"
        }
    }

    Item {
        id: bottomBar

        objectName: "eqBottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: editor.isReduced ? editor._reducedBarHeight : editor._fullBarHeight
        clip: true

        Behavior on height {
            enabled: editor._isBarSliding

            NumberAnimation {
                id: barAnimation

                duration: 1500
                easing.type: Easing.InOutQuad
                onStopped: editor._isBarSliding = false
            }
        }

        Item {
            id: fullBar

            objectName: "eqFullBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: editor._fullBarHeight
            visible: !editor.isReduced

            Rectangle {
                anchors.fill: parent
                color: "#1b2a33"
                opacity: editor._valuesOpacity
            }

            Item {
                id: barHeader

                opacity: editor._valuesOpacity
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: editor._barHeaderHeight

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: editor._margin
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Bands"
                    textFormat: Text.PlainText
                    color: ViewStyle.kLabelTextColor
                    font.family: applicationFont
                    font.pixelSize: 18 * layoutUnit
                }

                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: editor._margin
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: editor._margin

                    IconButton {
                        objectName: "eqAddButton"
                        width: barHeader.height * 0.8
                        height: width
                        iconSource: "qrc:/images/btn_add.svg"
                        iconSourcePressed: "qrc:/images/btn_add_pressed.svg"
                        onClicked: editor.addBandFromButton()
                    }

                    IconButton {
                        objectName: "eqDeleteButton"
                        width: barHeader.height * 0.8
                        height: width
                        opacity: editor.selectedBand ? 1 : 0.3
                        clickEnabled: editor.selectedBand !== null
                        iconSource: "qrc:/images/btnTrash.svg"
                        iconSourcePressed: "qrc:/images/btnTrash_pressed.svg"
                        onClicked: editor.removeSelectedBand()
                    }

                    HideButton {
                        objectName: "eqHideButton"
                        width: barHeader.height * 0.8
                        height: width
                        onClicked: editor.setBottomBarHidden(true)
                    }
                }
            }

            Flickable {
                id: bandList

                objectName: "eqBandList"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: barHeader.bottom
                anchors.bottom: parent.bottom
                anchors.margins: editor._margin / 2
                // Never read, it holds no band: the note stands in its place.
                visible: !editor.isNeverRead
                opacity: editor._valuesOpacity
                // The rows, clear of the scroll bar that lies over the right edge.
                contentWidth: width - bandScrollBar.space
                contentHeight: (editor.eq ? editor.eq.usedBandCount : 0) * editor._bandRowHeight
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height
                clip: true

                Repeater {
                    model: editor.eq ? editor.eq.bandListModel() : null

                    delegate: EqBandDelegate {
                        objectName: "eqBandRow_" + model.deviceIndex
                        width: bandList.contentWidth
                        height: editor._bandRowHeight
                        y: Math.max(0, model.displayIndex - 1) * editor._bandRowHeight
                        // A row of the list: it shows while its band is used.
                        isUsed: model.isUsed
                        visible: isUsed
                        bandIndex: model.deviceIndex
                        displayIndex: model.displayIndex
                        bandType: model.bandType
                        frequency: model.frequency
                        gain: model.gain
                        qualityFactor: model.qualityFactor
                        isEnabled: model.isEnabled
                        isSelected: model.isSelected
                        isMoreOpen: model.isMoreOpen
                        isEqEnabled: editor.eq ? editor.eq.isEnabled : false
                        hasBandCopy: editor.eq ? editor.eq.hasCopy : false
                        isReadOnly: editor.isReadOnly
                        frequencyModel: frequencyList
                        gainModel: gainList
                        qModel: qList
                        frequencyUnits: frequencyUnitList
                        gainUnits: gainUnitList
                        qUnits: qUnitList

                        onSelectRequested: editor.selectBand(bandIndex)
                        onTypeClicked: editor.openTypeMenu(bandIndex)
                        onEnableClicked: editor.setBandEnabled(bandIndex, turnOn)
                        onFrequencyEdited: {
                            editor.selectBand(bandIndex)
                            editor.sendFrequency(deviceValue)
                        }
                        onGainEdited: {
                            editor.selectBand(bandIndex)
                            editor.sendGain(deviceValue)
                        }
                        onQEdited: {
                            editor.selectBand(bandIndex)
                            editor.sendQ(deviceValue)
                        }
                        onEditFinished: editor.finishEdit()
                        onMoreClicked: {
                            if (editor.eq)
                                editor.eq.setIsMoreOpen(bandIndex, open)
                        }
                        onCopyClicked: editor.copyBand(bandIndex)
                        onPasteClicked: editor.pasteBand(bandIndex)
                        onRemoveClicked: editor.removeBand(bandIndex)
                        onReadOnlyInteraction: editor.readOnlyInteraction()
                    }
                }
            }

            // The band at the top of the list, and how far into it, stay there through a resize,
            // also one that hides the list (the reduced bar) and shows it again.
            ListPlaceKeeper {
                flickable: bandList
                rows: bandList.contentItem
                isRow: function (item) { return item.isUsed === true }
            }

            // Says that bands lie below those in view.
            ScrollBar {
                id: bandScrollBar

                objectName: "eqBandScrollBar"
                width: 15 * layoutUnit
                flickable: bandList
            }

            NotReadNote {
                objectName: "eqNotReadNote"
                anchors.left: bandList.left
                anchors.right: bandList.right
                anchors.top: bandList.top
                visible: editor.isNeverRead
            }
        }

        PreProccesingEqReduceBottomBar {
            id: reducedBar

            objectName: "eqReducedBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: editor._reducedBarHeight
            visible: editor.isReduced
            valuesOpacity: editor._valuesOpacity
            isNeverRead: editor.isNeverRead
            band: editor.selectedBand
            isEqEnabled: editor.eq ? editor.eq.isEnabled : false
            isReadOnly: editor.isReadOnly
            canShowFull: editor.isBottomBarHidden && editor.height >= editor._minFullSizeHeight
            frequencyModel: frequencyList
            gainModel: gainList
            qModel: qList
            frequencyUnits: frequencyUnitList
            gainUnits: gainUnitList
            qUnits: qUnitList

            onTypeClicked: {
                if (editor.selectedBand)
                    editor.openTypeMenu(editor.eq.selectedBandId)
            }
            onFrequencyEdited: editor.sendFrequency(deviceValue)
            onGainEdited: editor.sendGain(deviceValue)
            onQEdited: editor.sendQ(deviceValue)
            onEditFinished: editor.finishEdit()
            onAddClicked: editor.addBandFromButton()
            onDeleteClicked: editor.removeSelectedBand()
            onShowFullClicked: editor.setBottomBarHidden(false)
            onReadOnlyInteraction: editor.readOnlyInteraction()
        }
    }

    Rectangle {
        id: typeMenu

        objectName: "eqTypeMenu"
        anchors.fill: parent
        z: 10
        color: "#A0000000"
        visible: editor._typeMenuBand >= 0

        WindowDim {
            objectName: "eqTypeMenuWindowDim"
            overlay: typeMenu
            color: typeMenu.color
        }

        MouseArea {
            anchors.fill: parent
            onClicked: editor._typeMenuBand = -1
            onWheel: wheel.accepted = true
        }

        Row {
            anchors.centerIn: parent
            spacing: editor._margin

            Repeater {
                // The menu's order.
                model: [2, 3, 4, 5, 1, 6]

                delegate: EqBandTypeDelegate {
                    objectName: "eqTypeEntry_" + modelData
                    bandType: modelData
                    isCurrent: editor.selectedBand !== null
                               && editor.selectedBand.bandType === modelData
                    onChosen: editor.chooseType(bandType)
                }
            }
        }
    }

    Popup {
        id: maxBandsPopup

        objectName: "maxBandsPopup"
        z: 20
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: editor._margin
        width: parent.width * 0.8
        height: 50 * layoutUnit
        popupText: "Maximum number of bands reached"
        autoHide: true
    }
}
