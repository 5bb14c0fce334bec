/*
 * Puts a WindowHandler on a real window and checks the window's state, the handler's flags and its
 * change signals after each call. Every test starts with a freshly exposed window of the same
 * geometry and makes its own handler, which takes note of that geometry. Tests that then move the
 * window find out which geometry reduce() goes back to.
 */
#include "WindowHandler.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

// Window states, not pixels: maximizing is up to the window manager. Geometries are compared
// only where the handler sets them itself (reduce).
class tst_WindowHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reduceWithoutMaximizeRestoresTheGeometryOfCreation();
    void maximizeThenReduceRestoresTheWindow();
    void secondMaximizeKeepsTheGeometryOfBeforeTheFirst();
    void minimizedWindowIsNotMaximized();
    void fullScreenCountsAsMaximized();
    void activeFollowsTheWindow();
    void destroyedWindowLeavesTheCallsHarmless();

private:
    const QRect m_start {120, 90, 320, 240};
    std::unique_ptr<QWindow> m_window;
};

void tst_WindowHandler::init()
{
    m_window = std::make_unique<QWindow>();
    m_window->setGeometry(m_start);
    m_window->show();
    // The window system shows a window with some delay, and the tests rely on one that is already
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_WindowHandler::cleanup()
{
    m_window.reset();
}

void tst_WindowHandler::reduceWithoutMaximizeRestoresTheGeometryOfCreation()
{
    WindowHandler handler(m_window.get());
    // Moved after the handler was made, so the geometry in force now differs from the one that
    // reduce() has to restore.
    m_window->setGeometry(10, 20, 200, 150);
    QSignalSpy changed(&handler, &WindowHandler::isMaximizedChanged);

    handler.reduce();

    QCOMPARE(m_window->geometry(), m_start);
    QCOMPARE(m_window->windowState(), Qt::WindowNoState);
    QVERIFY(!handler.isMaximized());
    // The signal is sent even though the window was not maximized before.
    QCOMPARE(changed.count(), 1);
}

void tst_WindowHandler::maximizeThenReduceRestoresTheWindow()
{
    WindowHandler handler(m_window.get());
    QSignalSpy changed(&handler, &WindowHandler::isMaximizedChanged);

    handler.maximize(800, 600);
    QCOMPARE(m_window->windowState(), Qt::WindowMaximized);
    QVERIFY(handler.isMaximized());
    QCOMPARE(changed.count(), 1);

    handler.reduce();
    QCOMPARE(m_window->windowState(), Qt::WindowNoState);
    QVERIFY(!handler.isMaximized());
    QCOMPARE(m_window->geometry(), m_start);
    QCOMPARE(changed.count(), 2);
}

void tst_WindowHandler::secondMaximizeKeepsTheGeometryOfBeforeTheFirst()
{
    const QRect moved(40, 30, 300, 200);
    WindowHandler handler(m_window.get());
    // Differs from m_start, so the test can tell the geometry before the first maximize() from the
    // one at creation.
    m_window->setGeometry(moved);

    handler.maximize(800, 600);
    // A second call must not store the geometry of the already maximized window, or reduce() would
    // go back to that.
    handler.maximize(800, 600);
    handler.reduce();

    QCOMPARE(m_window->geometry(), moved);
    QVERIFY(!handler.isMaximized());
}

void tst_WindowHandler::minimizedWindowIsNotMaximized()
{
    WindowHandler handler(m_window.get());
    handler.maximize(800, 600);
    // Made after maximize(), so it counts the signal of minimize() alone.
    QSignalSpy changed(&handler, &WindowHandler::isMaximizedChanged);

    handler.minimize();

    QCOMPARE(m_window->windowState(), Qt::WindowMinimized);
    QVERIFY(!handler.isMaximized());
    QCOMPARE(changed.count(), 1);
}

void tst_WindowHandler::fullScreenCountsAsMaximized()
{
    WindowHandler handler(m_window.get());
    QVERIFY(!handler.isMaximized());
    // Changed on the window directly, so the handler has to look at the window's state and not
    // just at its own calls.
    m_window->showFullScreen();
    QVERIFY(handler.isMaximized());
    QVERIFY(handler.property("isMaximized").toBool());
}

void tst_WindowHandler::activeFollowsTheWindow()
{
    WindowHandler handler(m_window.get());
    QSignalSpy changed(&handler, &WindowHandler::isActiveChanged);
    // A second window is needed to take the activation away from the first.
    QWindow other;
    other.setGeometry(500, 90, 100, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    other.requestActivate();
    QTRY_VERIFY(other.isActive());
    QVERIFY(!handler.isActive());
    // How many signals arrive up to here depends on the window system, so only growth beyond this
    // count is checked.
    const int deactivated = changed.count();

    m_window->requestActivate();
    QTRY_VERIFY(handler.isActive());
    QVERIFY(changed.count() > deactivated);
    QVERIFY(handler.property("isActive").toBool());
}

void tst_WindowHandler::destroyedWindowLeavesTheCallsHarmless()
{
    WindowHandler handler(m_window.get());
    // The handler outlives its window here. cleanup() resets the empty pointer again, which does
    // nothing.
    m_window.reset();

    handler.maximize(800, 600);
    handler.minimize();
    handler.reduce();
    QVERIFY(!handler.isMaximized());
    QVERIFY(!handler.isActive());
}

QTEST_MAIN(tst_WindowHandler)

#include "tst_windowhandler.moc"
