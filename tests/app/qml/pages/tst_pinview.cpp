#include "HidSimulator.h"
#include "PageHost.h"
#include "ViewFixture.h"
#include "ZrqController.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqModel.h"
#include "ZrqRequestProcessor.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

constexpr quint8 kSecuritySettings = 0x09;
// The most digits a PIN frame carries: its length is one byte.
constexpr int kMaxDigits = 255;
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
    void outcomeIsSaidAndThePageStaysUnlessDone_data();
    void outcomeIsSaidAndThePageStaysUnlessDone();
    void everyAnswerIsSaidAsNew_data();
    void everyAnswerIsSaidAsNew();
    void padIsInertWhileAnUnlockWaits();
    void backButtonReturnsToTheFirstPage();
    void codeThatCannotBeSentIsSaidAsSuchAndCountsNoAttempt_data();
    void codeThatCannotBeSentIsSaidAsSuchAndCountsNoAttempt();
    void padTakesNoMoreDigitsThanAFrameCarries();
    void typedDigitsCanBeCounted_data();
    void typedDigitsCanBeCounted();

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

void tst_PinView::outcomeIsSaidAndThePageStaysUnlessDone_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("code");
    // The page's title afterwards; empty: the page closed.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lockedAfter");

    const QString noAnswer = QStringLiteral("No answer from the device, retry");
    const QString noDevice = QStringLiteral("No device connected");
    QTest::newRow("unlock, accepted") << true << "answers" << kDevicePin << QString() << false;
    QTest::newRow("unlock, refused") << true << "answers" << QStringLiteral("1111")
                                     << QStringLiteral("Wrong PIN, retry") << true;
    QTest::newRow("unlock, silent") << true << "silent" << kDevicePin << noAnswer << true;
    QTest::newRow("unlock, unplugged") << true << "unplugged" << kDevicePin << noDevice << true;
    QTest::newRow("unlock, busy") << true << "busy" << kDevicePin << noAnswer << true;
    QTest::newRow("lock, accepted") << false << "answers" << kDevicePin << QString() << true;
    QTest::newRow("lock, refused") << false << "answers" << QStringLiteral("13579")
                                   << QStringLiteral("Wrong PIN, device not locked") << false;
    QTest::newRow("lock, silent") << false << "silent" << kDevicePin << noAnswer << false;
    QTest::newRow("lock, unplugged") << false << "unplugged" << kDevicePin << noDevice << false;
    QTest::newRow("lock, busy") << false << "busy" << kDevicePin << noAnswer << false;
}

void tst_PinView::outcomeIsSaidAndThePageStaysUnlessDone()
{
    QFETCH(bool, locked);
    QFETCH(QString, device);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, lockedAfter);

    openPage(locked);
    if (device == QLatin1String("silent") || device == QLatin1String("unplugged")) {
        m_fx->device->overrideReply(kSecuritySettings, HidSimulatorDeviceResponder::kAnySelector,
            HidSimulatorDeviceResponder::ReplyOverride::noReply(),
            HidSimulatorDeviceResponder::kUntilCleared);
    }
    // Pulled once the device has the page's request.
    QTimer unplug;
    unplug.setInterval(5);
    connect(&unplug, &QTimer::timeout, this, [&unplug] {
        if (securityFrames().isEmpty())
            return;
        unplug.stop();
        HidSimulator::unplug();
    });
    if (device == QLatin1String("unplugged"))
        unplug.start();

    type(code);
    if (device == QLatin1String("busy")) {
        // Another lock or unlock waits for a late answer while the page asks.
        HidSimulator::setFaultLateReply(
            200, 1, HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, kSecuritySettings));
        QTimer::singleShot(0, this, [this] { enter(); });
        ZrqController_SecuritySettings* security = m_fx->controller()->security();
        QCOMPARE(locked ? security->unlock(QStringLiteral("0000"))
                        : security->lock(QStringLiteral("0000")),
            ZrqController_SecuritySettings::Result_Refused);
    } else {
        enter();
    }

    if (text.isEmpty()) {
        QCOMPARE(depth(), 1);
        QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
    } else {
        QCOMPARE(title(), text);
        QCOMPARE(typed(), QString());
        QCOMPARE(depth(), 2);
        QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(QTest::currentDataTag())
                                         .replace(QLatin1String(", "), QLatin1String("-"))));
    }
    QCOMPARE(m_fx->device->isLocked(), lockedAfter);
}

void tst_PinView::everyAnswerIsSaidAsNew_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("answer");

    QTest::newRow("lock") << "pin" << false << "Wrong PIN, device not locked";
    QTest::newRow("unlock") << "pin" << true << "Wrong PIN, retry";
    // The serial number stays with the answer's words; the attempt takes a line of its own.
    QTest::newRow("recovery") << "recovery" << true << "Wrong PUK, retry (SN: 123456)";
}

void tst_PinView::everyAnswerIsSaidAsNew()
{
    QFETCH(QString, page);
    QFETCH(bool, locked);
    QFETCH(QString, answer);

    if (page == QLatin1String("recovery")) {
        m_fx->startDevice(false);
        QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
        m_fx->model()->updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
        QVERIFY(m_fx->loadSource(
            pageHostSource("qrc:/Views/ApplicationView/RecoveryPinView.qml")));
        QVERIFY(waitForFrame(m_fx->view()));
    } else {
        openPage(locked);
    }
    QQuickItem* pad = m_fx->item(page == QLatin1String("recovery") ? "recoveryPinPad" : "pinPad");
    QQuickItem* shown = m_fx->item("pinTitle");
    QQuickItem* attemptLine = m_fx->item("pinAttempt");
    QVERIFY(pad && shown && attemptLine);
    // The prompt as drawn: every answer is drawn as large, the attempt it names aside.
    const qreal promptSize = ViewFixture::drawnPixelSize(shown);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-prompt").arg(page)));
    // Two wrong codes of different lengths, as a technician tries them: the second answer does
    // not look like the first left on screen.
    const QStringList codes {QStringLiteral("4321"), QStringLiteral("12"), QStringLiteral("9")};
    // The keys stay under the fingers from one answer to the next.
    QQuickItem* key = m_fx->item(QStringLiteral("pinKey1"));
    const QPointF keyPlace = key->mapToScene(QPointF());
    for (int attempt = 1; attempt <= codes.size(); ++attempt) {
        QSignalSpy faded(shown, &QQuickItem::opacityChanged);
        type(codes.at(attempt - 1));
        enter();
        QCOMPARE(pad->property("pin").toString(), QString());
        // Drawn with a bracketed part kept whole on its line.
        QCOMPARE(shown->property("text").toString().replace(QChar(0xA0), QLatin1Char(' ')),
            answer);
        QCOMPARE(attemptLine->property("text").toString(),
            attempt == 1 ? QString() : QStringLiteral("Attempt %1").arg(attempt));
        QVERIFY(waitForFrame(m_fx->view()));
        const qreal size = ViewFixture::drawnPixelSize(shown);
        QVERIFY2(qAbs(size - promptSize) < 0.5,
            qPrintable(QStringLiteral("attempt %1 at %2 px, the prompt at %3 px")
                           .arg(attempt)
                           .arg(size)
                           .arg(promptSize)));
        QVERIFY(shown->property("contentWidth").toReal() <= shown->width() + 0.5);
        QVERIFY(shown->property("contentHeight").toReal() <= shown->height() + 0.5);
        QVERIFY(attemptLine->mapToScene(QPointF()).y()
            >= shown->mapToScene(QPointF(0, shown->height())).y() - 0.5);
        QCOMPARE(key->mapToScene(QPointF()), keyPlace);
        // Shown again: it fades in anew.
        QTRY_COMPARE(shown->opacity(), 1.0);
        QVERIFY(faded.count() > 0);
    }
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-third-answer").arg(page)));
    if (page == QLatin1String("recovery"))
        return;
    QCOMPARE(m_fx->device->isLocked(), locked);

    // A new visit starts the count again.
    const QPointer<QQuickItem> visited = pinView();
    m_fx->click(m_fx->item("pinBackButton"));
    QCOMPARE(depth(), 1);
    QTRY_VERIFY(!visited);
    m_fx->eval("stack.push(\"qrc:/Views/PinView.qml\", {}, StackView.Immediate)");
    QVERIFY(waitForFrame(m_fx->view()));
    type(codes.first());
    enter();
    QCOMPARE(m_fx->item("pinTitle")->property("text").toString(), answer);
    QCOMPARE(m_fx->item("pinAttempt")->property("text").toString(), QString());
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

void tst_PinView::codeThatCannotBeSentIsSaidAsSuchAndCountsNoAttempt_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("wrong");

    QTest::newRow("lock") << false << "Wrong PIN, device not locked";
    QTest::newRow("unlock") << true << "Wrong PIN, retry";
}

// A code longer than a frame carries, handed to the security group as the page hands any code:
// the page says that it cannot be sent, sends nothing and counts no attempt; the wrong PIN typed
// next is the second attempt.
void tst_PinView::codeThatCannotBeSentIsSaidAsSuchAndCountsNoAttempt()
{
    QFETCH(bool, locked);
    QFETCH(QString, wrong);

    openPage(locked);
    QQuickItem* attemptLine = m_fx->item("pinAttempt");
    QVERIFY(attemptLine);
    type("1111");
    enter();
    QCOMPARE(title(), wrong);
    const QStringList sent = securityFrames();
    QCOMPARE(sent.size(), 1);

    m_fx->eval(
        QStringLiteral("submit(\"%1\")").arg(QString(kMaxDigits + 1, QLatin1Char('5'))), pinView());
    QCOMPARE(title(), QStringLiteral("PIN cannot be sent, 255 digits at most"));
    QCOMPARE(attemptLine->property("text").toString(), QString());
    QCOMPARE(typed(), QString());
    QCOMPARE(depth(), 2);
    QVERIFY(waitForFrame(m_fx->view()));
    QVERIFY(m_fx->saveScreenshot(
        QStringLiteral("cannot-be-sent-%1").arg(QLatin1String(QTest::currentDataTag()))));

    type("2222");
    enter();
    QCOMPARE(title(), wrong);
    QCOMPARE(attemptLine->property("text").toString(), QStringLiteral("Attempt 2"));
    QCOMPARE(securityFrames().size(), 2);
    QCOMPARE(securityFrames().first(), sent.first());
    QCOMPARE(m_fx->device->isLocked(), locked);
}

// The digit keys stop at the most a frame carries, inert and shown so; the full code goes out.
void tst_PinView::padTakesNoMoreDigitsThanAFrameCarries()
{
    openPage(true);
    // All but the last digit, as typed before.
    m_fx->eval(
        QStringLiteral("pinPad.pin = \"%1\"").arg(QString(kMaxDigits - 1, QLatin1Char('5'))),
        pinView());
    type("5");
    QCOMPARE(typed().size(), kMaxDigits);
    for (const QString& digit : {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("9")}) {
        QQuickItem* key = m_fx->item(QStringLiteral("pinKey") + digit);
        QVERIFY(!key->isEnabled());
        QVERIFY(ViewFixture::drawnOpacity(key) < 1.0);
        m_fx->click(key);
    }
    QCOMPARE(typed().size(), kMaxDigits);
    QVERIFY(m_fx->item("pinKeyBack")->isEnabled());
    QVERIFY(m_fx->item("pinKeyEnter")->isEnabled());
    enter();
    QCOMPARE(title(), QStringLiteral("Wrong PIN, retry"));
    // Unlock, 255 characters.
    QCOMPARE(securityFrames(),
        QStringList {
            QStringLiteral("00ff") + QString::fromLatin1(QByteArray(kMaxDigits, '5').toHex())});
    QVERIFY(m_fx->item("pinKey5")->isEnabled());
}

void tst_PinView::typedDigitsCanBeCounted_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("digits");

    const QSize smallest(512, 384);
    QTest::newRow("PIN, 4 digits") << "pin" << smallest << 4;
    QTest::newRow("PIN, 40 digits") << "pin" << smallest << 40;
    QTest::newRow("PIN, 255 digits, large") << "pin" << QSize(1800, 1100) << kMaxDigits;
    QTest::newRow("recovery code, 6 digits") << "recovery" << smallest << 6;
    QTest::newRow("recovery code, 40 digits") << "recovery" << smallest << 40;
}

// What was typed can be counted at every window size: a bullet per digit, the whole row within
// the pad, or where the row would not fit, the number of digits in its place; also once a digit
// is taken back.
void tst_PinView::typedDigitsCanBeCounted()
{
    QFETCH(QString, page);
    QFETCH(QSize, window);
    QFETCH(int, digits);

    const bool isRecovery = page == QLatin1String("recovery");
    if (isRecovery) {
        m_fx->startDevice(false);
        QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
        QVERIFY(m_fx->loadSource(
            pageHostSource("qrc:/Views/ApplicationView/RecoveryPinView.qml"), window));
    } else {
        m_fx->device->setLocked(true);
        QVERIFY(m_fx->loadSource(pageHostSource("qrc:/Views/PinView.qml"), window));
    }
    QQuickItem* pad = m_fx->item(isRecovery ? "recoveryPinPad" : "pinPad");
    QVERIFY(pad);
    QVERIFY(waitForFrame(m_fx->view()));
    // The first digits by their keys, the rest as typed before.
    type(QStringLiteral("12"));
    if (digits > 2)
        pad->setProperty("pin", pad->property("pin").toString() + QString(digits - 2, '7'));
    QQuickItem* bullets = m_fx->item("pinBullets");
    QQuickItem* count = m_fx->item("pinDigitCount");
    QVERIFY(bullets && count);
    const QRectF padArea(pad->mapToScene(QPointF()), QSizeF(pad->width(), pad->height()));
    const auto countable = [&](int typed) -> QString {
        if (!waitForFrame(m_fx->view()))
            return QStringLiteral("no frame");
        if (bullets->isVisible() == count->isVisible())
            return QStringLiteral("bullets and count both shown, or neither");
        if (count->isVisible()) {
            const qreal textWidth = count->property("contentWidth").toReal();
            const QRectF drawn(count->mapToScene(QPointF((count->width() - textWidth) / 2, 0)),
                QSizeF(textWidth, count->height()));
            if (count->property("text").toString() != QStringLiteral("%1 digits").arg(typed))
                return QStringLiteral("count reads ") + count->property("text").toString();
            return padArea.contains(drawn) ? QString() : QStringLiteral("count outside the pad");
        }
        const QRectF row(
            bullets->mapToScene(QPointF()), QSizeF(bullets->width(), bullets->height()));
        int shown = 0;
        for (const QQuickItem* bullet : bullets->childItems())
            shown += bullet->objectName() == QLatin1String("pinBullet") && bullet->isVisible();
        if (shown != typed)
            return QStringLiteral("%1 bullets for %2 digits").arg(shown).arg(typed);
        return padArea.contains(row) ? QString() : QStringLiteral("bullets outside the pad");
    };
    QString fault = countable(digits);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(QTest::currentDataTag())
                                     .replace(QLatin1String(", "), QLatin1String("-"))));
    // Bullets need a wide window: 40 of them cannot stand in the smallest one.
    if (digits >= 40 && window.width() < 800)
        QVERIFY(count->isVisible());

    m_fx->click(m_fx->item("pinKeyBack"));
    QTRY_VERIFY2((fault = countable(digits - 1)).isEmpty(), qPrintable(fault));
}

QTEST_MAIN(tst_PinView)
#include "tst_pinview.moc"
