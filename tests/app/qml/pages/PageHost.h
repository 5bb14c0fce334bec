#pragma once

#include <QByteArray>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QString>

// A stand-in for the application root: a page stack over the whole design surface, whose parent
// item offers the tutorial as the root does (a stub item here, "tutorialStub"). The stack starts
// with a plain first page ("firstPage") and the page under test pushed on it at once.
inline QByteArray pageHostSource(const QString& pageUrl)
{
    return QStringLiteral(R"(
import QtQuick 2.10
import QtQuick.Controls 2.3
Item {
    width: 480 * devicePixelRatio
    height: 320 * devicePixelRatio
    property Item tutorial: Item {
        objectName: "tutorialStub"
        property int tutorialIndex: 4
        opacity: 0
    }
    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: Item { objectName: "firstPage" }
        Component.onCompleted: push("%1", {}, StackView.Immediate)
    }
}
)")
        .arg(pageUrl)
        .toUtf8();
}

// Positioners (Column, Row, Grid) place their items when the window next draws: a page pushed
// by a test is clicked once a frame has gone.
inline bool waitForFrame(QQuickWindow* window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}
