import QtQuick 2.10

// A thin separator line between rows.
Rectangle {
    implicitWidth: Math.max(1, devicePixelRatio)
    implicitHeight: Math.max(1, devicePixelRatio)
    color: "#838992"
    opacity: 0.5
}
