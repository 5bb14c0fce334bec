#include "HidSimulator.h"
#include "PageHost.h"
#include "ViewFixture.h"
#include "ZrqController.h"
#include "ZrqModel.h"
#include "ZrqRequestProcessor.h"

#include <QQuickItem>
#include <QTimer>
#include <QtTest>

namespace {

constexpr quint8 kSecuritySettings = 0x09;
const QString kDevicePin = QStringLiteral("2468");

// The Security Settings frames the device received, as their data in hex.
QStringList securityFrames()
{
    QStringList frames;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (frame.operationCode == kSecuritySettings)
            frames << QString::fromLatin1(frame.data.toHex());
    }
    return frames;
}

} // namespace

class tst_PinView : public ViewTestBase
{
    Q_OBJECT

private slots:
    void wrongThenRightPinUnlocks();
    void lockLeavesAtOnceWhateverTheDeviceAnswers_data();
    void lockLeavesAtOnceWhateverTheDeviceAnswers();
    void padIsInertWhileAnUnlockWaits();
    void backButtonReturnsToTheFirstPage();

private:
    // The page on a device in the given lock state, the screen name set to "settings" as the
    // main screen does before pushing it.
    void openPage(bool locked);
    void type(const QString& code);
    void enter();
    int depth() const { return m_fx->eval("stack.depth").toInt(); }
    QString title() const { return m_fx->eval("pinPad.titleText", pinView()).toString(); }
    QString typed() const { return m_fx->eval("pinPad.pin", pinView()).toString(); }
    QQuickItem* pinView() const { return m_fx->item("pinView"); }
};

void tst_PinView::openPage(bool locked)
{
    m_fx->device->setPin(kDevicePin);
    m_fx->device->setLocked(locked);
    QVERIFY2(m_fx->loadSource(pageHostSource("qrc:/Views/PinView.qml")),
        qPrintable(m_fx->errors().join('\n')));
    QVERIFY(pinView());
    QVERIFY(waitForFrame(m_fx->view()));
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->model()->isConnected(), true, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->model()->isLocked(), locked, 20000);
    m_fx->model()->setActiveScreen(QStringLiteral("settings"));
    HidSimulator::clearReceivedFrames();
}

void tst_PinView::type(const QString& code)
{
    for (const QChar digit : code) {
        QQuickItem* key = m_fx->item(QStringLiteral("pinKey") + digit);
        QVERIFY(key);
        m_fx->click(key);
    }
}

void tst_PinView::enter()
{
    QQuickItem* key = m_fx->item(QStringLiteral("pinKeyEnter"));
    QVERIFY(key && key->isVisible());
    m_fx->click(key);
}

void tst_PinView::wrongThenRightPinUnlocks()
{
    openPage(true);
    QCOMPARE(title(), QStringLiteral("Enter PIN"));

    type("1111");
    enter();
    QCOMPARE(title(), QStringLiteral("Wrong PIN, retry"));
    QCOMPARE(typed(), QString());
    QCOMPARE(depth(), 2);
    QVERIFY(m_fx->item("pinClearButton")->isVisible() == false);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("wrong-pin")));

    type(kDevicePin);
    QVERIFY(m_fx->item("pinClearButton")->isVisible());
    enter();
    QCOMPARE(depth(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
    QVERIFY(!m_fx->device->isLocked());
    // Unlock: selector 0x00, the PIN's length and its characters.
    QCOMPARE(securityFrames(), (QStringList {"000431313131", "000432343638"}));
}

void tst_PinView::lockLeavesAtOnceWhateverTheDeviceAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("deviceLocks");

    QTest::newRow("device's PIN") << kDevicePin << true;
    QTest::newRow("another PIN") << QStringLiteral("13579") << false;
}

void tst_PinView::lockLeavesAtOnceWhateverTheDeviceAnswers()
{
    QFETCH(QString, code);
    QFETCH(bool, deviceLocks);

    openPage(false);
    m_fx->device->setHoldReplies(true);
    type(code);
    enter();
    // Gone before the device has answered anything.
    QCOMPARE(depth(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
    m_fx->device->setHoldReplies(false);

    QByteArray expected = QByteArray::fromHex("01") + char(code.size()) + code.toLatin1();
    QTRY_VERIFY(securityFrames().contains(QString::fromLatin1(expected.toHex())));
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->model()->isLocked(), deviceLocks, 5000);
}

void tst_PinView::padIsInertWhileAnUnlockWaits()
{
    openPage(true);
    // Far beyond the late answer, so that a loaded machine sends no retry meanwhile.
    m_fx->controller()->processor()->setReplyTimeout(3000);
    HidSimulator::setFaultLateReply(
        200, 1, HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, kSecuritySettings));
    type("1111");

    // Runs inside the unlock's wait, once the device has the request (its answer is 200 ms
    // away): the pad and the back button take nothing.
    bool ranWhileWaiting = false;
    bool padEnabled = true;
    QString typedMeanwhile;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (securityFrames().isEmpty())
            return;
        poll.stop();
        ranWhileWaiting = m_fx->eval("waiting", pinView()).toBool();
        padEnabled = m_fx->item("pinPad")->isEnabled();
        m_fx->click(m_fx->item("pinKeyEnter"));
        m_fx->click(m_fx->item("pinKey5"));
        m_fx->click(m_fx->item("pinBackButton"));
        typedMeanwhile = typed();
    });
    poll.start();
    enter();

    QVERIFY(ranWhileWaiting);
    QVERIFY(!padEnabled);
    QCOMPARE(typedMeanwhile, QStringLiteral("1111"));
    QCOMPARE(title(), QStringLiteral("Wrong PIN, retry"));
    QCOMPARE(depth(), 2);
    QCOMPARE(securityFrames(), QStringList {"000431313131"});
}

void tst_PinView::backButtonReturnsToTheFirstPage()
{
    // Opened from the settings page: back leaves both.
    QVERIFY(m_fx->loadSource(pageHostSource("qrc:/Views/SettingsView.qml")));
    m_fx->eval("stack.push(\"qrc:/Views/PinView.qml\", {}, StackView.Immediate)");
    QVERIFY(waitForFrame(m_fx->view()));
    QCOMPARE(depth(), 3);
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling")));
    m_fx->model()->setActiveScreen(QStringLiteral("settings"));

    m_fx->click(m_fx->item("pinBackButton"));
    QCOMPARE(depth(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
    QTRY_COMPARE(m_fx->eval("stack.busy").toBool(), false);
    QCOMPARE(m_fx->eval("stack.currentItem.objectName").toString(), QStringLiteral("firstPage"));
}

QTEST_MAIN(tst_PinView)
#include "tst_pinview.moc"
