/*
 * Checks an event filter that announces a window's close events with closing() and swallows them
 * while canClose is false. The first two tests install it on a real window and follow the close
 * through to the platform window. The last one hands events straight to eventFilter, without any
 * window, and the one before it watches the property's change signal.
 */
#include "CloseEventController.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

class TestCloseEventController : public QObject
{
    Q_OBJECT

private slots:
    // Otherwise closing the only visible window would ask the application to quit in the middle of
    // the run.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    void closeGoesOnWhileAllowed()
    {
        QWindow window;
        CloseEventController controller;
        window.installEventFilter(&controller);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(controller.canClose());
        QSignalSpy closing(&controller, &CloseEventController::closing);

        QVERIFY(window.close());
        QCOMPARE(closing.count(), 1);
        QVERIFY(!window.isVisible());
        // An accepted close destroys the platform window, so the handle is gone and the window is
        // not merely hidden.
        QVERIFY(!window.handle());
    }

    void closeIsHeldBackWhileNotAllowed()
    {
        QWindow window;
        CloseEventController controller;
        window.installEventFilter(&controller);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closing(&controller, &CloseEventController::closing);
        // The window sees closing() before anything else happens to it.
        bool visibleOnClosing = false;
        // Runs inside window.close(), as the connection is direct. The captured locals stay valid
        // because the connection ends with the controller in this same scope.
        connect(&controller, &CloseEventController::closing, this,
            [&] { visibleOnClosing = window.isVisible() && window.handle(); });

        controller.setcanClose(false);
        window.close();
        QCOMPARE(closing.count(), 1);
        QVERIFY(visibleOnClosing);
        QVERIFY(window.isVisible());
        QVERIFY(window.handle());

        // Allowing it again does not close the window by itself; the host does.
        QVERIFY(controller.setProperty("canClose", true));
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        QVERIFY(window.close());
        // One signal for the refused close and one for the accepted close.
        QCOMPARE(closing.count(), 2);
        QVERIFY(!window.isVisible());
    }

    void canCloseSignalsOnlyOnChange()
    {
        CloseEventController controller;
        QSignalSpy changed(&controller, &CloseEventController::canCloseChanged);
        // The controller starts with true, so neither call is a change, whether made directly or
        // through the property.
        controller.setcanClose(true);
        QVERIFY(controller.setProperty("canClose", true));
        QCOMPARE(changed.count(), 0);
        // Calling by name works only while setcanClose is known to the meta-object. The direct
        // call after it repeats false and must add no second signal.
        QVERIFY(QMetaObject::invokeMethod(&controller, "setcanClose", Q_ARG(bool, false)));
        controller.setcanClose(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        QVERIFY(!controller.property("canClose").toBool());
        controller.setcanClose(true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), true);
    }

    void otherEventsPassUntouched_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("show") << int(QEvent::Show);
        QTest::newRow("hide") << int(QEvent::Hide);
        QTest::newRow("expose") << int(QEvent::Expose);
        QTest::newRow("quit") << int(QEvent::Quit);
        QTest::newRow("user") << int(QEvent::User);
    }

    void otherEventsPassUntouched()
    {
        QFETCH(int, type);
        CloseEventController controller;
        controller.setcanClose(false);
        QSignalSpy closing(&controller, &CloseEventController::closing);
        // A plain QObject is enough, since the filter's answer depends on the event type and
        // canClose.
        QObject watched;
        QEvent event(static_cast<QEvent::Type>(type));
        QVERIFY(!controller.eventFilter(&watched, &event));
        QCOMPARE(closing.count(), 0);

        QEvent close(QEvent::Close);
        // True means the event is consumed. Both close events count as closing(), the held one and
        // the one let through.
        QVERIFY(controller.eventFilter(&watched, &close));
        controller.setcanClose(true);
        QVERIFY(!controller.eventFilter(&watched, &close));
        QCOMPARE(closing.count(), 2);
    }
};

QTEST_MAIN(TestCloseEventController)
#include "tst_closeeventcontroller.moc"
