#pragma once

#include "QApplicationMessage.h"
#include "QCoreWindowController.h"

#include <QJSEngine>
#include <QList>
#include <QPointer>
#include <QQuickWindow>

// A window controller without a window that records what reaches it: the messages posted to it
// (as guarded pointers, so a deleted message reads as null), the focus returns and the calls of
// showWindow and close. Its window opens on showWindow or openWindow; close closes it as the
// close mode says.
class RecordingWindowController : public QCoreWindowController
{
    Q_OBJECT

public:
    enum CloseMode {
        CloseAtOnce, // close() closes the window and emits closed before it returns
        CloseLater, // close() closes the window on the next turn of the event loop
        CloseNever // close() is only counted
    };

    explicit RecordingWindowController(QObject* parent = nullptr);

    const QList<QPointer<QApplicationMessage>>& messages() const { return m_messages; }
    QApplicationMessage* lastMessage() const;
    const QList<QPointer<QQuickWindow>>& focusReturns() const { return m_focusReturns; }
    int showCount() const { return m_showCount; }
    int closeCount() const { return m_closeCount; }

    void setCloseMode(CloseMode mode) { m_closeMode = mode; }
    void setEngine(QJSEngine* engine) { m_engine = engine; }

    // The window opens: the controller counts as open.
    void openWindow();
    // The window has closed: the controller counts as closed and emits closed.
    void closeWindow();

    QJSEngine* qmlEngine() const override;
    void showWindow() override;
    void close() override;
    void giveFocusBack(QQuickWindow* p_window) override;

public slots:
    void onNewApplicationMessage(QApplicationMessage* p_message) override;

signals:
    void messageReceived(QApplicationMessage* p_message);
    void focusReturned(QQuickWindow* p_window);

private:
    QList<QPointer<QApplicationMessage>> m_messages;
    QList<QPointer<QQuickWindow>> m_focusReturns;
    QPointer<QJSEngine> m_engine;
    CloseMode m_closeMode = CloseAtOnce;
    int m_showCount = 0;
    int m_closeCount = 0;
};
