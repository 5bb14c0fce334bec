/*
 * Drives the application's root QML view with clicks, keys and model changes, and checks the page
 * stack's 3:2 shape, the splash, the tutorial, the hidden developer-mode button and the back keys.
 * The fixture is started without a device before each test; the test then loads the root itself,
 * so that it can first choose the window size or the first-use flag. Results are read back from
 * items found by name, from evaluated QML expressions and from the model. Tests that click the
 * hidden button first wait until the splash is gone.
 */
#include "ApplicationTestSupport.h"
#include "ViewFixture.h"

#include "ZrqModel.h"

#include <QQuickItem>
#include <QtTest>

class tst_QuilMain : public ViewTestBase
{
    Q_OBJECT

private slots:
    void init();

    void stackKeepsTheDesignShape_data();
    void stackKeepsTheDesignShape();
    void splashGivesWayToTheFirstPage();
    void splashShowsLogoAndBanner();
    void tutorialFollowsFirstUse_data();
    void tutorialFollowsFirstUse();
    void sixQuickClicksSwitchDeveloperModeOn();
    void clicksMoreThanASecondApartStartAgain();
    void hiddenButtonOnlyOnTheMainScreenWithDeveloperModeOff();
    void backKeysPopOnlyAboveTheFirstPage_data();
    void backKeysPopOnlyAboveTheFirstPage();
    void platformBackKeyIsTakenAndIgnored();

private:
    // The first page on the stack, not the root, as loadRoot() returns it. Qt Test runs all tests
    // on one object, so each test that uses it must set it again after loading.
    QQuickItem* m_main = nullptr;
    void clickHiddenButton(int times);
};

void tst_QuilMain::init()
{
    // This slot hides the base class's init(), which therefore runs only because it is called
    // here.
    ViewTestBase::init();
    // The root needs no device.
    m_fx->startDevice(false);
}

void tst_QuilMain::clickHiddenButton(int times)
{
    QQuickItem* button = m_fx->item(QStringLiteral("devModeButton"));
    // A failed check returns from this helper only; the calling test runs on to its own checks.
    QVERIFY(button);
    // Clicks within one call land a pixel apart: six of them go from y 30 to y 35.
    for (int i = 0; i < times; ++i)
        m_fx->click(button, Qt::LeftButton, QPointF(20, 30 + i));
}

void tst_QuilMain::stackKeepsTheDesignShape_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRectF>("stack");

    // Height limits: 300 * 1.5 = 450 wide, centred at (900 - 450) / 2 = 225.
    QTest::newRow("wider than 3:2") << QSize(900, 300) << QRectF(225, 0, 450, 300);
    // Width limits: 300 / 1.5 = 200 high, centred at (600 - 200) / 2 = 200.
    QTest::newRow("taller than 3:2") << QSize(300, 600) << QRectF(0, 200, 300, 200);
    QTest::newRow("exactly 3:2") << QSize(720, 480) << QRectF(0, 0, 720, 480);
}

void tst_QuilMain::stackKeepsTheDesignShape()
{
    QFETCH(QSize, window);
    QFETCH(QRectF, stack);

    m_main = loadRoot(*m_fx, window);
    QVERIFY(m_main);
    QQuickItem* stackView = m_fx->item(QStringLiteral("stackView"));
    QCOMPARE(QRectF(stackView->position(), stackView->size()), stack);
    QCOMPARE(m_main->size(), stack.size());

    // The first page follows the stack when the window changes.
    m_fx->root()->setSize(QSizeF(window.height(), window.width()));
    // With the sides swapped, 900x300 becomes 300x900, so the other side limits and the stack
    // should be 300x200.
    QCOMPARE(m_main->size(), stackView->size());
    QCOMPARE(stackView->width() / stackView->height(), 1.5);
}

void tst_QuilMain::splashGivesWayToTheFirstPage()
{
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    QQuickItem* splash = m_fx->item(QStringLiteral("splash"));
    QTRY_VERIFY(!splash->isVisible());
    QVERIFY(!m_fx->eval(QStringLiteral("enableAnimation"), splash).toBool());
    QCOMPARE(m_fx->eval(QStringLiteral("stackView.depth")).toInt(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
}

void tst_QuilMain::splashShowsLogoAndBanner()
{
    QVERIFY(m_fx->load(QStringLiteral("qrc:/Controls/OrviSplashScreen.qml"), QSize(480, 320)));
    QCOMPARE(m_fx->item(QStringLiteral("splashBanner"))->property("text").toString(),
        QCoreApplication::applicationName() + QLatin1Char(' ')
            + QCoreApplication::applicationVersion());
    // Status 1 is Image.Ready; waiting for it keeps the logo from missing in the screenshot.
    QTRY_COMPARE(m_fx->item(QStringLiteral("splashLogo"))->property("status").toInt(), 1);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("splash")));
}

void tst_QuilMain::tutorialFollowsFirstUse_data()
{
    QTest::addColumn<bool>("isFirstUse");

    QTest::newRow("first use") << true;
    QTest::newRow("later use") << false;
}

void tst_QuilMain::tutorialFollowsFirstUse()
{
    QFETCH(bool, isFirstUse);

    // Set before the root loads, so that the tutorial finds the flag from the start.
    m_fx->setIsFirstUse(isFirstUse);
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    QQuickItem* demo = m_fx->item(QStringLiteral("demo"));
    QCOMPARE(m_fx->eval(QStringLiteral("tutorial")).value<QObject*>(), demo);
    QTRY_COMPARE(demo->opacity(), isFirstUse ? 1.0 : 0.0);
    QCOMPARE(demo->isVisible(), isFirstUse);

    // Called by name: invokeMethod() returns false if the item has no such method. On later use
    // the tutorial is already hidden, and this must not bring it up.
    QVERIFY(QMetaObject::invokeMethod(demo, "demoCompleted"));
    QTRY_VERIFY(!demo->isVisible());
}

void tst_QuilMain::sixQuickClicksSwitchDeveloperModeOn()
{
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    QTRY_VERIFY(!m_fx->item(QStringLiteral("splash"))->isVisible());

    clickHiddenButton(5);
    QVERIFY(!m_fx->model()->devModeEnabled());
    // The sixth click has to follow within a second of the fifth, so nothing may wait between the
    // two calls.
    clickHiddenButton(1);
    QVERIFY(m_fx->model()->devModeEnabled());
    QCOMPARE(m_fx->eval(QStringLiteral("devModeClickCounter")).toInt(), 0);
    QVERIFY(!m_fx->item(QStringLiteral("devModeButton"))->isVisible());
}

void tst_QuilMain::clicksMoreThanASecondApartStartAgain()
{
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    QTRY_VERIFY(!m_fx->item(QStringLiteral("splash"))->isVisible());

    clickHiddenButton(5);
    QCOMPARE(m_fx->eval(QStringLiteral("devModeClickCounter")).toInt(), 5);
    // A second without a click clears the count.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->eval(QStringLiteral("devModeClickCounter")).toInt(), 0, 3000);
    // Ten clicks in all, yet the mode stays off: these five count from 0 and stop one short of
    // six.
    clickHiddenButton(5);
    QVERIFY(!m_fx->model()->devModeEnabled());
    QVERIFY(m_fx->item(QStringLiteral("devModeButton"))->isVisible());
}

void tst_QuilMain::hiddenButtonOnlyOnTheMainScreenWithDeveloperModeOff()
{
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    QTRY_VERIFY(!m_fx->item(QStringLiteral("splash"))->isVisible());
    QQuickItem* button = m_fx->item(QStringLiteral("devModeButton"));
    ZrqModel* model = m_fx->model();

    // Out of sight it counts nothing.
    for (const QString& screen : {QStringLiteral("output"), QStringLiteral("settings")}) {
        model->setActiveScreen(screen);
        QVERIFY(!button->isVisible());
        // Six clicks would switch the mode on if the button still took them.
        clickHiddenButton(6);
        QCOMPARE(m_fx->eval(QStringLiteral("devModeClickCounter")).toInt(), 0);
        QVERIFY(!model->devModeEnabled());
    }
    model->setActiveScreen(QStringLiteral("main"));
    QVERIFY(button->isVisible());
    model->setDevModeEnabled(true);
    QVERIFY(!button->isVisible());
    model->setDevModeEnabled(false);
    QVERIFY(button->isVisible());
}

void tst_QuilMain::backKeysPopOnlyAboveTheFirstPage_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("backspace") << int(Qt::Key_Backspace);
}

void tst_QuilMain::backKeysPopOnlyAboveTheFirstPage()
{
    QFETCH(int, key);

    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    // At depth 1 there is nothing to go back to, so the first page must stay.
    m_fx->key(key);
    QCOMPARE(m_fx->eval(QStringLiteral("stackView.depth")).toInt(), 1);
    QCOMPARE(m_fx->eval(QStringLiteral("stackView.currentItem")).value<QObject*>(), m_main);

    m_fx->eval(QStringLiteral(
        "stackView.push(Qt.createQmlObject('import QtQuick 2.10; Item {}', stackView))"));
    // The push has to finish its transition before the key is sent.
    QTRY_VERIFY(!m_fx->eval(QStringLiteral("stackView.busy")).toBool());
    QCOMPARE(m_fx->eval(QStringLiteral("stackView.depth")).toInt(), 2);
    // Announced before the key press; the test also fails if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, "back key clicked");
    m_fx->key(key);
    QTRY_COMPARE(m_fx->eval(QStringLiteral("stackView.depth")).toInt(), 1);
    QTRY_VERIFY(!m_fx->eval(QStringLiteral("stackView.busy")).toBool());
    // Once the pop's transition is over, the first page must stand at the left edge again.
    QCOMPARE(m_main->x(), 0.0);
}

void tst_QuilMain::platformBackKeyIsTakenAndIgnored()
{
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    // The depth would stay 1 even if the key went unnoticed; this expected message shows that it
    // was handled.
    QTest::ignoreMessage(QtDebugMsg, "Back button captured");
    m_fx->key(Qt::Key_Back);
    QCOMPARE(m_fx->eval(QStringLiteral("stackView.depth")).toInt(), 1);
}

QTEST_MAIN(tst_QuilMain)
#include "tst_quilmain.moc"
