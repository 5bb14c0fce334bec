/*
 * Switches the controller between open and closed through the base's setWindowClosed, and stores
 * each message or focus return before signalling it, so a connected slot already finds it in the
 * lists.
 */
#include "RecordingWindowController.h"

#include <QJSEngine>
#include <QTimer>

RecordingWindowController::RecordingWindowController(QObject* parent)
    : QCoreWindowController(parent)
{
}

QApplicationMessage* RecordingWindowController::lastMessage() const
{
    // Null when no message has arrived and also when the last one has since been deleted.
    return m_messages.isEmpty() ? nullptr : m_messages.last().data();
}

void RecordingWindowController::openWindow()
{
    setWindowClosed(false);
}

void RecordingWindowController::closeWindow()
{
    setWindowClosed(true);
    emit closed();
}

QJSEngine* RecordingWindowController::qmlEngine() const
{
    return m_engine.data();
}

void RecordingWindowController::showWindow()
{
    ++m_showCount;
    openWindow();
}

void RecordingWindowController::close()
{
    ++m_closeCount;
    switch (m_closeMode) {
    case CloseAtOnce:
        closeWindow();
        break;
    case CloseLater:
        // With this as context, a pending close is dropped if the controller is destroyed first.
        QTimer::singleShot(0, this, &RecordingWindowController::closeWindow);
        break;
    case CloseNever:
        break;
    }
}

void RecordingWindowController::giveFocusBack(QQuickWindow* p_window)
{
    m_focusReturns.append(p_window);
    emit focusReturned(p_window);
}

void RecordingWindowController::onNewApplicationMessage(QApplicationMessage* p_message)
{
    m_messages.append(p_message);
    emit messageReceived(p_message);
}
