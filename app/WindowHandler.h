#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWindow;

// Maximize, minimize and restore for the bar of a frameless window. Works on one window that it
// does not own.
class WindowHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isMaximized READ isMaximized NOTIFY isMaximizedChanged)

public:
    // Records the window's geometry as the one reduce() goes back to.
    WindowHandler(QWindow* window, QObject* parent = nullptr);

    bool isActive() const;
    // Maximized or full screen.
    bool isMaximized() const;

signals:
    void isActiveChanged();
    void isMaximizedChanged();

public slots:
    void maximize(int screenWidth, int screenHeight);
    void minimize();
    void reduce();

private:
    // Guarded, so that a window destroyed first turns the calls into no-ops.
    QPointer<QWindow> m_window;
    QRect m_savedGeometry;
};
