import QtQuick 2.10
import QtQuick.Controls 2.3
import "../Buttons"

// Configuration of the protocol test bench ("protocolTester"): the stress request, the write
// interval and the retry limit. Without a bench the fields are empty and edits go nowhere.
Rectangle {
    id: configureView
    objectName: "configureTestView"

    readonly property real _margin: 8 * devicePixelRatio
    readonly property real _topBarHeight: 60 * devicePixelRatio
    readonly property real _rowHeight: 34 * devicePixelRatio
    readonly property real _fontSize: 16 * devicePixelRatio
    readonly property real _labelWidth: 130 * devicePixelRatio
    readonly property color _textColor: "#ffffff"
    readonly property string _shortRequest: "550003000100FFA7"
    readonly property string _longRequest: "55000400020300FFA1"
    // The framed request row: 0 short, 1 long, 2 custom.
    property int currentRequest: {
        if (!protocolTester)
            return -1
        var request = protocolTester.rawTestRequest.toUpperCase()
        return request === _shortRequest ? 0 : request === _longRequest ? 1 : 2
    }

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }

    function goBack() {
        var stack = configureView.StackView.view
        if (stack && stack.depth > 1)
            stack.pop()
    }

    function selectRequest(index) {
        currentRequest = index
        if (!protocolTester)
            return
        protocolTester.rawTestRequest = index === 0 ? _shortRequest
                                      : index === 1 ? _longRequest
                                                    : protocolTester.rawCustomRequest
    }

    component FieldLabel: Text {
        color: configureView._textColor
        font.family: applicationFont
        font.pixelSize: configureView._fontSize
        verticalAlignment: Text.AlignVCenter
    }

    component Field: TextField {
        height: configureView._rowHeight
        font.family: applicationFont
        font.pixelSize: configureView._fontSize
        color: acceptableInput ? "#000000" : "#ff0000"
        selectByMouse: true
    }

    // One row of the request list; the current one is framed.
    component RequestRow: Rectangle {
        id: requestRow
        property int index
        property string text
        default property alias content: extra.data

        width: parent ? parent.width : 0
        height: configureView._rowHeight
        color: "transparent"
        radius: 4 * devicePixelRatio
        border.color: "#83DBFC"
        border.width: configureView.currentRequest === index ? Math.max(1, 2 * devicePixelRatio) : 0

        MouseArea {
            anchors.fill: parent
            onClicked: configureView.selectRequest(requestRow.index)
        }

        FieldLabel {
            id: rowLabel
            anchors.left: parent.left
            anchors.leftMargin: configureView._margin
            anchors.verticalCenter: parent.verticalCenter
            text: requestRow.text
        }

        Item {
            id: extra
            anchors.left: rowLabel.right
            anchors.leftMargin: configureView._margin
            anchors.right: parent.right
            anchors.rightMargin: configureView._margin
            anchors.top: parent.top
            anchors.bottom: parent.bottom
        }
    }

    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: configureView._topBarHeight

        BackButton {
            id: backButton
            objectName: "configureBackButton"
            anchors.left: parent.left
            anchors.leftMargin: configureView._margin
            anchors.verticalCenter: parent.verticalCenter
            direction: "left"
            onClicked: configureView.goBack()
        }

        FieldLabel {
            anchors.left: backButton.right
            anchors.leftMargin: configureView._margin
            anchors.verticalCenter: parent.verticalCenter
            text: "Configure Test"
            font.pixelSize: 24 * devicePixelRatio
        }
    }

    Flickable {
        id: flickable
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        anchors.margins: configureView._margin
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: flickable.width
            spacing: configureView._margin

            FieldLabel {
                text: "Test request"
                font.bold: true
            }

            RequestRow {
                objectName: "shortRequestRow"
                index: 0
                text: "short (read device type)"
            }

            RequestRow {
                objectName: "longRequestRow"
                index: 1
                text: "long (get dsp block #1)"
            }

            RequestRow {
                objectName: "customRequestRow"
                index: 2
                text: "custom"

                Field {
                    objectName: "customRequestField"
                    anchors.fill: parent
                    anchors.topMargin: 2 * devicePixelRatio
                    anchors.bottomMargin: 2 * devicePixelRatio
                    text: protocolTester ? protocolTester.rawCustomRequest : ""
                    validator: RegExpValidator { regExp: /[0-9A-Fa-f ]*/ }
                    // Only the first blank goes.
                    onEditingFinished: {
                        if (protocolTester)
                            protocolTester.rawCustomRequest = text.replace(" ", "")
                    }
                }
            }

            Row {
                spacing: configureView._margin

                FieldLabel {
                    width: configureView._labelWidth
                    height: configureView._rowHeight
                    text: "Test interval"
                }

                Field {
                    objectName: "intervalField"
                    width: 100 * devicePixelRatio
                    text: protocolTester ? protocolTester.interval : ""
                    validator: IntValidator { bottom: 0; top: 1000 }
                    onEditingFinished: {
                        if (protocolTester)
                            protocolTester.interval = parseInt(text, 10)
                    }
                }

                FieldLabel {
                    height: configureView._rowHeight
                    text: "ms"
                }
            }

            Row {
                spacing: configureView._margin

                FieldLabel {
                    width: configureView._labelWidth
                    height: configureView._rowHeight
                    text: "Max retry"
                }

                Field {
                    objectName: "maxRetryField"
                    width: 100 * devicePixelRatio
                    text: protocolTester ? protocolTester.maxRetry : ""
                    validator: IntValidator { bottom: 0; top: 100 }
                    onEditingFinished: {
                        if (protocolTester)
                            protocolTester.maxRetry = parseInt(text, 10)
                    }
                }
            }
        }
    }
}
