import QtQuick 2.10
import "../Buttons"
import "../javascript/LayoutUnit.js" as LayoutUnit

// A title, one bullet per typed digit and a 3 x 4 grid of keys. The typed code is never logged.
// The digit keys take no more than maxDigits digits; where the bullets of the digits typed would
// not fit the pad's width, it shows their count in their place.
// The row changes only where a digit changed: a digit added adds its bullet, which lights; a digit
// removed dims its bullet, which then goes. The bullets of the other digits are neither made anew
// nor drawn again from dark.
// A page that answers a code calls showAnswer after setting the title: each answer then shows as
// new, the title fading in again and, from the second answer on, the attempt named on a line of
// its own under it, so that a second wrong code does not look like nothing happened. An answer
// that is no attempt (the code went nowhere) is shown as new without the attempt's line, and
// counts none. Setting answerCount to 0 starts again.
//
// Every title the page may show (titleTexts: its prompt and its answers) is drawn at one size,
// the largest at which each of them fits the title's place, a bracketed part (a serial number)
// kept whole on its line: an answer is the line the user must read, never smaller than the
// question. The title's place and the attempt's line are kept from the first, so that the keys
// below never move.
Item {
    id: pad

    property string titleText: "Enter Pin"
    property var titleTexts: [titleText]
    property string pin: ""
    property real keySize: 70 * devicePixelRatio
    property real bulletSize: 10 * devicePixelRatio
    property real titleFontSize: 45 * devicePixelRatio
    property color titleColor: "#83DBFC"
    property color bulletColor: "#83DBFC"
    property int answerCount: 0
    // A PIN goes to the device with a one-byte length.
    property int maxDigits: 255

    // The last answer shown counted as an attempt.
    property bool _isAttemptShown: true

    // Bullets drawn: grows with pin at once, shrinks once a removed digit's bullet has dimmed.
    readonly property int _bulletCount: bulletModel.count
    readonly property int _dimDelay: 200
    readonly property int _dimDuration: 100
    readonly property real _minTextPixels: LayoutUnit.minTextPixels(devicePixelRatio)
    // The largest title size: titleFontSize, or less on a low pad, whose keys keep the most of
    // its height.
    readonly property real _maxTitlePixels: Math.max(_minTextPixels, Math.floor(
        height > 0 ? Math.min(titleFontSize, height * 0.12) : titleFontSize))
    // The title's place: two lines of the largest size.
    readonly property real _titleHeight: 2 * largestLine.height
    // The size at which every title fits its place.
    readonly property real _titlePixelSize: {
        var size = _maxTitlePixels
        for (var i = 0; i < fittedTitles.count; ++i) {
            var fitted = fittedTitles.itemAt(i)
            if (fitted)
                size = Math.min(size, fitted.fontInfo.pixelSize)
        }
        return Math.max(_minTextPixels, size)
    }
    readonly property real _attemptPixelSize: Math.max(_minTextPixels,
                                                       Math.floor(_titlePixelSize * 0.6))

    signal pinEntered

    // isAttempt: false for an answer that is no attempt; an attempt when left out.
    function showAnswer(isAttempt) {
        _isAttemptShown = isAttempt !== false
        if (_isAttemptShown)
            answerCount++
        titleFadeIn.restart()
    }

    // The title as drawn: a bracketed part breaks nowhere.
    function _drawnTitle(text) {
        return text.replace(/\([^)]*\)/g, function (part) { return part.replace(/ /g, "\u00a0") })
    }

    implicitWidth: 400 * devicePixelRatio
    implicitHeight: 400 * devicePixelRatio

    // One row per bullet drawn: rows are added and taken away at the end only, so that the other
    // bullets stay as they are (a Repeater over a count makes every bullet anew when it changes).
    ListModel {
        id: bulletModel
    }

    // A digit added gets its bullet at once (a bullet still dimming at its place lights again);
    // a digit removed leaves its bullet to dim, and _dropDimmedBullets then takes it away.
    onPinChanged: {
        var added = []
        for (var i = bulletModel.count; i < pin.length; ++i)
            added.push({})
        if (added.length > 0)
            bulletModel.append(added)
    }

    // Takes away, from the end of the row, the bullets of removed digits that have dimmed; a
    // bullet still dimming keeps its place, and those before it theirs.
    function _dropDimmedBullets() {
        var kept = bulletModel.count
        while (kept > pin.length) {
            var bullet = bulletRepeater.itemAt(kept - 1)
            if (bullet && (bullet.lit || bullet.opacity > 0))
                break
            --kept
        }
        if (kept < bulletModel.count)
            bulletModel.remove(kept, bulletModel.count - kept)
    }

    FontMetrics {
        id: largestLine

        font.family: applicationFont
        font.pixelSize: pad._maxTitlePixels
    }

    // Each title fitted to the title's place, unseen: the smallest of their sizes is the one.
    Repeater {
        id: fittedTitles

        model: pad.titleTexts

        Text {
            visible: false
            width: pad.width
            height: pad._titleHeight
            text: pad._drawnTitle(modelData)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: pad._minTextPixels
            font.family: applicationFont
            font.pixelSize: pad._maxTitlePixels
        }
    }

    FontMetrics {
        id: attemptLine

        font.family: applicationFont
        font.pixelSize: pad._attemptPixelSize
    }

    Item {
        id: titleBlock

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: title.height + attempt.height

        NumberAnimation {
            id: titleFadeIn

            targets: [title, attempt]
            property: "opacity"
            from: 0
            to: 1
            duration: 300
        }

        Text {
            id: title

            objectName: "pinTitle"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            // Its last line over the attempt's.
            height: pad._titleHeight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignBottom
            text: pad._drawnTitle(pad.titleText)
            textFormat: Text.PlainText
            color: pad.titleColor
            font.family: applicationFont
            font.pixelSize: pad._titlePixelSize
            wrapMode: Text.WordWrap
        }

        Text {
            id: attempt

            objectName: "pinAttempt"
            anchors.top: title.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: attemptLine.height
            horizontalAlignment: Text.AlignHCenter
            text: pad.answerCount > 1 && pad._isAttemptShown ? "Attempt " + pad.answerCount : ""
            textFormat: Text.PlainText
            color: pad.titleColor
            font.family: applicationFont
            font.pixelSize: pad._attemptPixelSize
        }
    }

    Item {
        id: bulletArea

        anchors.top: titleBlock.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: pad.bulletSize * 3

        // A bullet and the space after it are as wide as each other.
        readonly property bool bulletsFit: (2 * pad._bulletCount - 1) * pad.bulletSize <= width

        Row {
            objectName: "pinBullets"
            anchors.centerIn: parent
            spacing: pad.bulletSize
            visible: bulletArea.bulletsFit

            Repeater {
                id: bulletRepeater

                objectName: "pinBulletRepeater"
                model: bulletModel

                Rectangle {
                    id: bullet

                    readonly property bool lit: index < pad.pin.length

                    objectName: "pinBullet"
                    width: pad.bulletSize
                    height: pad.bulletSize
                    radius: width / 2
                    color: pad.bulletColor
                    opacity: 0
                    // Bound once created, so that a new bullet lights through its transition.
                    Component.onCompleted: state = Qt.binding(function () {
                        return lit ? "lit" : ""
                    })

                    states: State {
                        name: "lit"
                        PropertyChanges {
                            target: bullet
                            opacity: 1
                        }
                    }
                    transitions: [
                        Transition {
                            to: "lit"
                            NumberAnimation {
                                property: "opacity"
                                duration: 250
                            }
                        },
                        Transition {
                            from: "lit"
                            SequentialAnimation {
                                PauseAnimation {
                                    duration: pad._dimDelay
                                }
                                NumberAnimation {
                                    property: "opacity"
                                    duration: pad._dimDuration
                                }
                                // Dimmed: it goes, once this transition is over.
                                ScriptAction {
                                    script: Qt.callLater(pad._dropDimmedBullets)
                                }
                            }
                        }
                    ]
                }
            }
        }

        Text {
            objectName: "pinDigitCount"
            anchors.fill: parent
            visible: !bulletArea.bulletsFit && pad.pin.length > 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: pad.pin.length + " digits"
            textFormat: Text.PlainText
            color: pad.bulletColor
            font.family: applicationFont
            font.pixelSize: Math.max(pad._minTextPixels, bulletArea.height * 0.7)
        }
    }

    Grid {
        id: keys

        readonly property real cellWidth: width / columns
        readonly property real cellHeight: height / 4
        // Keys apart in every row and column, whatever the pad's size: the cells keep a fifth
        // of a key's diameter between two rings.
        readonly property real keyDiameter: Math.min(pad.keySize, cellWidth / 1.2,
                                                     cellHeight / 1.2)

        anchors.top: bulletArea.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        columns: 3

        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "X", "0", "\u2713"]

            // A cell keeps its place in the grid while its key is hidden.
            Item {
                readonly property bool isBack: modelData === "X"
                readonly property bool isEnter: modelData === "\u2713"

                width: keys.cellWidth
                height: keys.cellHeight

                RoundButton {
                    objectName: parent.isBack ? "pinKeyBack"
                                              : parent.isEnter ? "pinKeyEnter" : "pinKey" + modelData
                    anchors.centerIn: parent
                    width: keys.keyDiameter
                    height: keys.keyDiameter
                    text: modelData
                    visible: !(parent.isBack || parent.isEnter) || pad.pin.length > 0
                    // A full pad's digit keys are inert, and shown so.
                    enabled: parent.isBack || parent.isEnter || pad.pin.length < pad.maxDigits
                    onClicked: {
                        if (parent.isBack)
                            pad.pin = pad.pin.slice(0, -1)
                        else if (parent.isEnter)
                            pad.pinEntered()
                        else if (pad.pin.length < pad.maxDigits)
                            pad.pin += modelData
                    }
                }
            }
        }
    }
}
