import QtQuick 2.10

Rectangle {
    id: root

    width: 480 * devicePixelRatio
    height: 320 * devicePixelRatio
    focus: true

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#26536b" }
        GradientStop { position: 1.0; color: "#223e4c" }
    }
}
