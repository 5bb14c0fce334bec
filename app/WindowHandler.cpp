/*
 * Moves one window between its maximized, minimized and normal states and remembers the geometry
 * to return to. The constructor and maximize() record that geometry and reduce() applies it.
 * Activation changes are passed on from the window, while the three slots announce
 * isMaximizedChanged themselves.
 */
#include "WindowHandler.h"

#include <QWindow>

WindowHandler::WindowHandler(QWindow* window, QObject* parent) : QObject(parent), m_window(window)
{
    if (m_window) {
        m_savedGeometry = m_window->geometry();
        connect(m_window, &QWindow::activeChanged, this, &WindowHandler::isActiveChanged);
    }
}

bool WindowHandler::isActive() const
{
    return m_window && m_window->isActive();
}

bool WindowHandler::isMaximized() const
{
    if (!m_window)
        return false;
    const Qt::WindowState state = m_window->windowState();
    // Full screen counts too, so maximize() called from full screen does not overwrite the saved
    // geometry.
    return state == Qt::WindowMaximized || state == Qt::WindowFullScreen;
}

void WindowHandler::maximize(int screenWidth, int screenHeight)
{
    if (!m_window)
        return;
    // A second maximize keeps the geometry of before the first, so reduce() still restores it.
    if (!isMaximized())
        m_savedGeometry = m_window->geometry();
    m_window->setX(0);
    m_window->setY(0);
    m_window->setWidth(screenWidth);
    m_window->setHeight(screenHeight);
    m_window->showMaximized();
    emit isMaximizedChanged();
}

void WindowHandler::minimize()
{
    if (!m_window)
        return;
    m_window->showMinimized();
    emit isMaximizedChanged();
}

void WindowHandler::reduce()
{
    if (!m_window)
        return;
    // Back to the normal state first, so that the saved position and size go to a normal window.
    m_window->showNormal();
    m_window->setX(m_savedGeometry.x());
    m_window->setY(m_savedGeometry.y());
    m_window->setWidth(m_savedGeometry.width());
    m_window->setHeight(m_savedGeometry.height());
    emit isMaximizedChanged();
}
