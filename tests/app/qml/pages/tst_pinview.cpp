#include "HidSimulator.h"
#include "PageHost.h"
#include "ViewFixture.h"
#include "ZrqController.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqModel.h"
#include "ZrqRequestProcessor.h"

#include <QAnimationDriver>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>

namespace {

constexpr quint8 kSecuritySettings = 0x09;
// The most digits a PIN frame carries: its length is one byte.
constexpr int kMaxDigits = 255;
const QString kDevicePin = QStringLiteral("2468");

// The Security Settings frames the device received, as their data in hex.
QStringList securityFrames()
{
    return ViewFixture::receivedData(kSecuritySettings);
}

// The clock of every animation while it is installed: it stands still but for step, so that a
// test reads each item as every frame of an animation would draw it, whatever the machine's load.
class SteppedAnimationClock : public QAnimationDriver
{
public:
    SteppedAnimationClock()
    {
        install();
        // Qt times a wait during which every running animation is a pause (a bullet's dimming
        // delay) by a wall-clock timer of its own, not by the installed clock: an animation that
        // always runs keeps the clock in charge of pauses too.
        m_keepTicking.setStartValue(0.0);
        m_keepTicking.setEndValue(1.0);
        m_keepTicking.setDuration(1000);
        m_keepTicking.setLoopCount(-1);
        m_keepTicking.start();
    }
    ~SteppedAnimationClock() override
    {
        m_keepTicking.stop();
        uninstall();
    }

    SteppedAnimationClock(const SteppedAnimationClock&) = delete;
    SteppedAnimationClock& operator=(const SteppedAnimationClock&) = delete;

    // Time since the clock was started, as the animation timer reads it.
    qint64 elapsed() const override { return m_elapsed; }
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }
    // Moves every running animation on by ms, as one frame would.
    void step(int ms)
    {
        m_elapsed += ms;
        advance();
    }

private:
    qint64 m_elapsed = 0;
    QVariantAnimation m_keepTicking;
};

// The colour of the PIN page's bullets.
const QColor kBulletColour(0x83, 0xDB, 0xFC);

bool isBulletColour(const QColor& colour)
{
    return qAbs(colour.red() - kBulletColour.red()) <= 8
        && qAbs(colour.green() - kBulletColour.green()) <= 8
        && qAbs(colour.blue() - kBulletColour.blue()) <= 8;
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
    void onlyTheBulletOfAChangedDigitChanges_data();
    void onlyTheBulletOfAChangedDigitChanges();

private:
    // The page on a device in the given lock state, the screen name set to "settings" as the
    // main screen does before pushing it; in a window of the given size, the design surface's
    // when none is given.
    void openPage(bool locked, const QSize& window = QSize());
    void type(const QString& code);
    void enter();
    int depth() const { return m_fx->eval("stack.depth").toInt(); }
    QString title() const { return m_fx->eval("pinPad.titleText", pinView()).toString(); }
    QString typed() const { return m_fx->eval("pinPad.pin", pinView()).toString(); }
    QQuickItem* pinView() const { return m_fx->item("pinView"); }
};

void tst_PinView::openPage(bool locked, const QSize& window)
{
    m_fx->device->setPin(kDevicePin);
    m_fx->device->setLocked(locked);
    QVERIFY2(m_fx->loadSource(pageHostSource("qrc:/Views/PinView.qml"), window),
        qPrintable(m_fx->errors().join('\n')));
    QVERIFY(pinView());
    QVERIFY(waitForFrame(m_fx->view()));
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->model()->isConnected(), true, 20000);
    // The page sends nothing before the lock state is read.
    QTRY_VERIFY_WITH_TIMEOUT(m_fx->model()->readGroups() & ZrqModel::ReadGroup_Security, 20000);
    QCOMPARE(m_fx->model()->isLocked(), locked);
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
    QCOMPARE(title(), QStringLiteral("Enter PIN to unlock"));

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
        // A device read in its boot mode, where a code is judged.
        m_fx->model()->onZrqConnected();
        m_fx->model()->updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
        m_fx->model()->setState(QStringLiteral("LockedOnBoot"));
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

void tst_PinView::onlyTheBulletOfAChangedDigitChanges_data()
{
    QTest::addColumn<int>("digits");
    // What the user does, each "key@ms" on the animations' clock from the first: a digit key,
    // "Back" (X), "Clear" or "Enter" (a wrong PIN: the page empties the code).
    QTest::addColumn<QStringList>("steps");
    // Bullets that light, each "bullet@ms": made at that time, dark, and lit within 250 ms.
    QTest::addColumn<QStringList>("lighting");
    // Bullets that dim, each "bullet@ms": lit for 200 ms more from that time, then dark within
    // 100 ms, and gone.
    QTest::addColumn<QStringList>("dimming");
    // The bullets drawn once all is over.
    QTest::addColumn<int>("after");

    // At the smallest window the pad holds 14 bullets: 13 and 14 digits are drawn as bullets.
    QTest::newRow("a key, 13 digits") << 13 << QStringList {"5@0"} << QStringList {"13@0"}
                                      << QStringList() << 14;
    QTest::newRow("X, 14 digits") << 14 << QStringList {"Back@0"} << QStringList()
                                  << QStringList {"13@0"} << 13;
    QTest::newRow("two keys quickly, 12 digits")
        << 12 << QStringList {"5@0", "6@100"} << QStringList {"12@0", "13@100"} << QStringList()
        << 14;
    QTest::newRow("two X quickly, 14 digits")
        << 14 << QStringList {"Back@0", "Back@100"} << QStringList()
        << QStringList {"13@0", "12@100"} << 12;
    // The digit taken back is typed again before its bullet dimmed: that bullet stays lit.
    QTest::newRow("X and a key, 14 digits")
        << 14 << QStringList {"Back@0", "5@100"} << QStringList() << QStringList() << 14;
    QTest::newRow("X and a key after the dimming, 14 digits")
        << 14 << QStringList {"Back@0", "5@400"} << QStringList {"13@400"}
        << QStringList {"13@0"} << 14;
    QStringList all;
    for (int bullet = 0; bullet < 14; ++bullet)
        all << QStringLiteral("%1@0").arg(bullet);
    QTest::newRow("Clear, 14 digits") << 14 << QStringList {"Clear@0"} << QStringList() << all
                                      << 0;
    QTest::newRow("a wrong PIN, 14 digits") << 14 << QStringList {"Enter@0"} << QStringList()
                                            << all << 0;
}

// A key changes the one bullet of its digit: the bullets of the other digits stay as they were,
// lit, in every frame, and are not made anew. Read on a clock that moves a frame at a time.
void tst_PinView::onlyTheBulletOfAChangedDigitChanges()
{
    QFETCH(int, digits);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lighting);
    QFETCH(QStringList, dimming);
    QFETCH(int, after);

    constexpr int kFrameMs = 10;
    constexpr int kLightMs = 250;
    constexpr int kDimDelayMs = 200;
    constexpr int kDimMs = 100;
    const auto timed = [](const QString& step) {
        const QStringList parts = step.split(QLatin1Char('@'));
        return qMakePair(parts.first(), parts.last().toInt());
    };

    openPage(true, QSize(512, 384));
    QQuickItem* pad = m_fx->item("pinPad");
    QQuickItem* row = m_fx->item("pinBullets");
    QObject* repeater = m_fx->object("pinBulletRepeater");
    QVERIFY(pad && row && repeater);
    // The digits typed before, by their keys, every bullet lit.
    type(QString(digits, QLatin1Char('7')));
    const auto bulletAt = [&](int index) {
        QQuickItem* bullet = nullptr;
        QMetaObject::invokeMethod(
            repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, bullet), Q_ARG(int, index));
        return bullet;
    };
    const auto drawn = [&] { return repeater->property("count").toInt(); };
    QTRY_COMPARE(drawn(), digits);
    for (int index = 0; index < digits; ++index)
        QTRY_COMPARE(bulletAt(index)->opacity(), 1.0);
    QVERIFY(waitForFrame(m_fx->view()));
    QVERIFY(row->isVisible());
    QList<QPointer<QQuickItem>> before;
    for (int index = 0; index < digits; ++index)
        before << bulletAt(index);

    // When each bullet that changes starts to, by its index.
    QHash<int, int> lightsAt;
    for (const QString& bullet : lighting)
        lightsAt.insert(timed(bullet).first.toInt(), timed(bullet).second);
    QHash<int, int> dimsAt;
    for (const QString& bullet : dimming)
        dimsAt.insert(timed(bullet).first.toInt(), timed(bullet).second);
    int end = 0;
    for (const QString& step : steps)
        end = qMax(end, timed(step).second);
    end += kLightMs + kDimDelayMs + kDimMs + 4 * kFrameMs;

    // Every bullet in one frame, at ms on the clock: a fault, or nothing.
    const auto frameFault = [&](int ms) -> QString {
        const int count = drawn();
        for (int index = 0; index < qMax(count, before.size()); ++index) {
            QQuickItem* bullet = index < count ? bulletAt(index) : nullptr;
            const QString at = QStringLiteral("at %1 ms, bullet %2 ").arg(ms).arg(index);
            if (lightsAt.contains(index) && ms >= lightsAt.value(index)) {
                const int since = ms - lightsAt.value(index);
                if (!bullet)
                    return at + QStringLiteral("is not drawn while it lights");
                // Dark when made, lit within 250 ms, rising as the time does.
                const qreal expected = qMin(1.0, qreal(since) / kLightMs);
                if (qAbs(bullet->opacity() - expected) > qreal(kFrameMs) / kLightMs + 0.001)
                    return at + QStringLiteral("lighting at opacity %1, %2 expected")
                                    .arg(bullet->opacity())
                                    .arg(expected);
                if (since == 0 && index < before.size() && bullet == before.at(index))
                    return at + QStringLiteral("lights but was there before");
                continue;
            }
            if (dimsAt.contains(index) && ms >= dimsAt.value(index)) {
                const int since = ms - dimsAt.value(index);
                if (since > kDimDelayMs + kDimMs + kFrameMs) {
                    if (bullet && index >= pad->property("pin").toString().size())
                        return at + QStringLiteral("still there once dimmed");
                    continue;
                }
                if (!bullet) {
                    if (since >= kDimDelayMs + kDimMs)
                        continue; // dimmed, and gone
                    return at + QStringLiteral("gone before it dimmed");
                }
                // Lit for 200 ms more, then dark within 100 ms.
                const qreal expected
                    = qBound(0.0, qreal(kDimDelayMs + kDimMs - since) / kDimMs, 1.0);
                if (qAbs(bullet->opacity() - expected) > qreal(kFrameMs) / kDimMs + 0.001)
                    return at + QStringLiteral("dimming at opacity %1, %2 expected")
                                    .arg(bullet->opacity())
                                    .arg(expected);
                continue;
            }
            if (index >= before.size() && !lightsAt.contains(index)) {
                if (bullet)
                    return at + QStringLiteral("drawn, for no digit");
                continue;
            }
            if (lightsAt.contains(index))
                continue; // not yet typed
            // A bullet of a digit not changed: the same item, lit.
            if (!bullet)
                return at + QStringLiteral("gone, its digit not changed");
            if (bullet->opacity() != 1.0 || !bullet->isVisible())
                return at + QStringLiteral("at opacity %1").arg(bullet->opacity());
            if (bullet != before.at(index))
                return at + QStringLiteral("made anew");
        }
        return QString();
    };
    // The window as drawn at ms: every bullet that stays lit is drawn in the bullets' colour.
    const auto drawnFault = [&](int ms) -> QString {
        const QImage image = m_fx->grab();
        if (image.isNull())
            return QStringLiteral("no picture");
        for (int index = 0; index < before.size(); ++index) {
            if (lightsAt.contains(index) || dimsAt.contains(index) || !before.at(index))
                continue;
            QQuickItem* bullet = before.at(index);
            const QPoint centre
                = bullet->mapToScene(QPointF(bullet->width() / 2, bullet->height() / 2)).toPoint();
            const QColor colour = image.pixelColor(centre);
            if (!isBulletColour(colour))
                return QStringLiteral("at %1 ms, bullet %2 drawn %3")
                    .arg(ms)
                    .arg(index)
                    .arg(colour.name());
        }
        return QString();
    };

    SteppedAnimationClock clock;
    int next = 0;
    for (int ms = 0; ms <= end; ms += kFrameMs) {
        while (next < steps.size() && timed(steps.at(next)).second == ms) {
            const QString key = timed(steps.at(next++)).first;
            if (key == QLatin1String("Clear"))
                m_fx->click(m_fx->item("pinClearButton"));
            else if (key == QLatin1String("Enter"))
                enter();
            else
                m_fx->click(m_fx->item(QStringLiteral("pinKey") + key));
        }
        // Animations begin, and the row takes away what went, once the events are handled.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QString fault = frameFault(ms);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The first frame after a key, and one in the middle of its transition, as drawn.
        if (ms == 0 || ms == 120) {
            fault = drawnFault(ms);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY(m_fx->saveScreenshot(
                QStringLiteral("%1-%2ms")
                    .arg(QString::fromLatin1(QTest::currentDataTag())
                             .replace(QLatin1String(", "), QLatin1String("-"))
                             .replace(QLatin1Char(' '), QLatin1Char('-')))
                    .arg(ms)));
        }
        clock.step(kFrameMs);
    }
    QCOMPARE(drawn(), after);
    QCOMPARE(pad->property("pin").toString().size(), after);
    for (int index = 0; index < after; ++index)
        QCOMPARE(bulletAt(index)->opacity(), 1.0);
}

QTEST_MAIN(tst_PinView)
#include "tst_pinview.moc"
