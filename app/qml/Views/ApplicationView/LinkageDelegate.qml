import QtQuick 2.10
import "../../Buttons"

// The link check of one output under its column: checked while the output is linked.
Item {
    id: linkage

    property int outputIndex: -1
    property QtObject output: null
    property QtObject outputList: null

    readonly property real _size: Math.min(width, height) * 0.8

    RVCommonButton {
        id: check

        objectName: "linkCheck" + linkage.outputIndex
        anchors.centerIn: parent
        sizeAuto: false
        minItemWidth: linkage._size
        minItemHeight: linkage._size
        width: linkage._size
        height: linkage._size
        cornerRadius: linkage._size / 2
        isPushButton: false
        isCheckBox: true
        icon: "qrc:/images/checkIcon.svg"
        iconSize: linkage._size * 0.6
        setActivated: linkage.output ? linkage.output.isLinked : false

        onClicked: {
            if (linkage.outputList)
                linkage.outputList.setIsLinked(linkage.outputIndex, isActivated)
        }
    }
}
