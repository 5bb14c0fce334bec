import QtQuick 2.10
import "../Buttons"
import "../javascript/LayoutUnit.js" as LayoutUnit

// A title, one bullet per typed digit and a 3 x 4 grid of keys. The typed code is never logged.
// A page that answers a code calls showAnswer after setting the title: each answer then shows as
// new, the title fading in again and, from the second answer on, naming the attempt, so that a
// second wrong code does not look like nothing happened. Setting answerCount to 0 starts again.
Item {
    id: pad

    property string titleText: "Enter Pin"
    property string pin: ""
    property real keySize: 70 * devicePixelRatio
    property real bulletSize: 10 * devicePixelRatio
    property real titleFontSize: 45 * devicePixelRatio
    property color titleColor: "#83DBFC"
    property color bulletColor: "#83DBFC"
    property int answerCount: 0

    // Bullets drawn: grows with pin at once, shrinks once a removed digit's bullet has dimmed.
    property int _bulletCount: 0
    readonly property int _dimDelay: 200
    readonly property int _dimDuration: 100
    // The answers that keep one title size; later ones shrink to fit.
    readonly property int _mostAttemptsFitted: 99
    readonly property real _titlePixelSize: titleMetrics.advanceWidth > width && width > 0
                                            ? Math.max(LayoutUnit.minTextPixels(devicePixelRatio),
                                                       Math.floor(titleFontSize * width
                                                                  / titleMetrics.advanceWidth))
                                            : titleFontSize

    function _attemptText(count) {
        return count > 1 ? " (attempt " + count + ")" : ""
    }

    signal pinEntered

    function showAnswer() {
        answerCount++
        titleFadeIn.restart()
    }

    implicitWidth: 400 * devicePixelRatio
    implicitHeight: 400 * devicePixelRatio

    onPinChanged: {
        if (pin.length >= _bulletCount) {
            trimTimer.stop()
            _bulletCount = pin.length
        } else {
            trimTimer.restart()
        }
    }

    Timer {
        id: trimTimer

        interval: pad._dimDelay + pad._dimDuration
        onTriggered: pad._bulletCount = pad.pin.length
    }

    // An answer is fitted to the width with the attempt it may name later, so that the next
    // answer, naming its attempt, is drawn as large as the first.
    TextMetrics {
        id: titleMetrics

        font.family: applicationFont
        font.pixelSize: pad.titleFontSize
        text: pad.titleText + (pad.answerCount > 0 ? pad._attemptText(pad._mostAttemptsFitted) : "")
    }

    FontMetrics {
        id: titleLine

        font.family: applicationFont
        font.pixelSize: pad.titleFontSize
    }

    Text {
        id: title

        objectName: "pinTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        horizontalAlignment: Text.AlignHCenter
        text: pad.titleText + pad._attemptText(pad.answerCount)
        textFormat: Text.PlainText
        color: pad.titleColor
        font.family: applicationFont
        font.pixelSize: pad._titlePixelSize
        // One line of the title's size, whatever the answer, so that the keys below never move;
        // an answer too long for one line even at the smallest text takes two.
        height: titleLine.height
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap

        NumberAnimation on opacity {
            id: titleFadeIn

            running: false
            from: 0
            to: 1
            duration: 300
        }
    }

    Item {
        id: bulletArea

        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: pad.bulletSize * 3

        Row {
            objectName: "pinBullets"
            anchors.centerIn: parent
            spacing: pad.bulletSize

            Repeater {
                model: pad._bulletCount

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
                            }
                        }
                    ]
                }
            }
        }
    }

    Grid {
        id: keys

        readonly property real cellWidth: width / columns
        readonly property real cellHeight: height / 4
        readonly property real keyDiameter: Math.min(pad.keySize, cellWidth, cellHeight)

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
                    onClicked: {
                        if (parent.isBack)
                            pad.pin = pad.pin.slice(0, -1)
                        else if (parent.isEnter)
                            pad.pinEntered()
                        else
                            pad.pin += modelData
                    }
                }
            }
        }
    }
}
