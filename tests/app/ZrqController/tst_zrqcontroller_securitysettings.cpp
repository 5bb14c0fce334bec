#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "LogCapture.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqProtocolBuilders.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace ControllerTestSupport;

namespace {

constexpr quint8 kOpSecuritySettings = 0x09;
constexpr quint8 kSelectorUnlock = 0x00;
constexpr quint8 kSelectorLock = 0x01;
constexpr int kReplyTimeoutMs = LinkFixture::kReplyTimeoutMs;

QByteArray securityData(quint8 selector, const QByteArray& pin)
{
    return QByteArray(1, char(selector)) + char(pin.size()) + pin;
}

QString securityFrame(quint8 selector, const QByteArray& pin)
{
    return hex(frame(kWrite, kOpSecuritySettings, securityData(selector, pin)));
}

int securityFrames()
{
    int count = 0;
    for (const HidSimulatorFrame& received : HidSimulator::receivedFrames())
        count += received.operationCode == kOpSecuritySettings ? 1 : 0;
    return count;
}

} // namespace

class tst_ZrqControllerSecuritySettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void nothingIsSentWithoutADevice();
    void unlockIsTrueOnlyForAnAcceptedAnswer_data();
    void unlockIsTrueOnlyForAnAcceptedAnswer();
    void framesCarryThePinAsTyped_data();
    void framesCarryThePinAsTyped();
    void unansweredRequestIsSentFourTimes_data();
    void unansweredRequestIsSentFourTimes();
    void unlockCalledDuringAnUnlockIsRefusedAtOnce();
    void secondQueuedLockCarriesItsPinInTheOneFrame();
    void pinNeverReachesTheLog();
};

void tst_ZrqControllerSecuritySettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QuilTypes::registerTypes();
    LogCapture::install();
}

void tst_ZrqControllerSecuritySettings::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_ZrqControllerSecuritySettings::nothingIsSentWithoutADevice()
{
    GroupFixture<ZrqController_SecuritySettings> fixture;

    QCOMPARE(fixture.group.unlock(QStringLiteral("1234")), false);
    fixture.group.lock(QStringLiteral("1234"));

    QCOMPARE(fixture.liveRequests(), 0);
    QCOMPARE(fixture.link.processor->queuedCount(), 0);
    QCOMPARE(HidSimulator::receivedFrames().size(), 0);
}

void tst_ZrqControllerSecuritySettings::unlockIsTrueOnlyForAnAcceptedAnswer_data()
{
    QTest::addColumn<QString>("devicePin");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char* name, int kind, const char* replyHex, bool expected) {
        QTest::newRow(name) << QStringLiteral("1234") << kind << QByteArray::fromHex(replyHex)
                            << expected;
    };
    QTest::newRow("right PIN") << QStringLiteral("1234") << int(DeviceState) << QByteArray()
                               << true;
    QTest::newRow("wrong PIN") << QStringLiteral("4321") << int(DeviceState) << QByteArray()
                               << false;
    row("unlocked", Data, "0001", true);
    row("refused", Data, "0000", false);
    row("result 2", Data, "0002", false);
    row("lock selector", Data, "0101", false);
    row("three bytes", Data, "000100", false);
    row("selector only", Data, "00", false);
    row("Nack", Nack, "", false);
}

void tst_ZrqControllerSecuritySettings::unlockIsTrueOnlyForAnAcceptedAnswer()
{
    QFETCH(QString, devicePin);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(bool, expected);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->setPin(devicePin);
    fixture.device->setLocked(true);
    overrideNextReply(*fixture.device, kOpSecuritySettings, kSelectorUnlock, replyKind, reply);

    QCOMPARE(fixture.group.unlock(QStringLiteral("1234")), expected);

    QCOMPARE(sentFrames(), QStringList {securityFrame(kSelectorUnlock, "1234")});
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::framesCarryThePinAsTyped_data()
{
    QTest::addColumn<bool>("isLock");
    QTest::addColumn<QString>("pin");
    // Empty: refused, nothing sent.
    QTest::addColumn<QString>("expected");

    QTest::newRow("unlock") << false << QStringLiteral("abcd")
                            << securityFrame(kSelectorUnlock, "abcd");
    QTest::newRow("lock") << true << QStringLiteral("abcd") << securityFrame(kSelectorLock, "abcd");
    QTest::newRow("unlock, empty") << false << QString() << securityFrame(kSelectorUnlock, "");
    QTest::newRow("lock, empty") << true << QString() << securityFrame(kSelectorLock, "");
    QTest::newRow("Latin-1") << false << QString(QChar(0xE9))
                             << securityFrame(kSelectorUnlock, "\xE9");
    QTest::newRow("255 characters")
        << true << QString(255, 'x') << securityFrame(kSelectorLock, QByteArray(255, 'x'));
    // The length byte would wrap, or a character would be sent as another one.
    QTest::newRow("unlock, 256 characters") << false << QString(256, 'x') << QString();
    QTest::newRow("lock, 256 characters") << true << QString(256, 'x') << QString();
    QTest::newRow("unlock, outside Latin-1") << false << QString(QChar(0x20AC)) << QString();
    QTest::newRow("lock, outside Latin-1") << true << QString(QChar(0x20AC)) << QString();
}

void tst_ZrqControllerSecuritySettings::framesCarryThePinAsTyped()
{
    QFETCH(bool, isLock);
    QFETCH(QString, pin);
    QFETCH(QString, expected);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->setPin(pin);

    if (isLock) {
        fixture.group.lock(pin);
        QVERIFY(fixture.settle());
    } else {
        QCOMPARE(fixture.group.unlock(pin), !expected.isEmpty());
    }

    QCOMPARE(sentFrames(), expected.isEmpty() ? QStringList() : QStringList {expected});
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::unansweredRequestIsSentFourTimes_data()
{
    QTest::addColumn<bool>("isLock");
    QTest::newRow("unlock") << false;
    QTest::newRow("lock") << true;
}

void tst_ZrqControllerSecuritySettings::unansweredRequestIsSentFourTimes()
{
    QFETCH(bool, isLock);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->overrideReply(kOpSecuritySettings, HidSimulatorDeviceResponder::kAnySelector,
        Override::noReply(), HidSimulatorDeviceResponder::kUntilCleared);

    QElapsedTimer clock;
    clock.start();
    if (isLock) {
        fixture.group.lock(QStringLiteral("1234"));
        QVERIFY(fixture.settle());
    } else {
        QCOMPARE(fixture.group.unlock(QStringLiteral("1234")), false);
    }
    const qint64 elapsed = clock.elapsed();

    const QString sent = securityFrame(isLock ? kSelectorLock : kSelectorUnlock, "1234");
    QCOMPARE(sentFrames(), (QStringList {sent, sent, sent, sent}));
    // Each try ends with the reply time-out.
    QVERIFY2(elapsed >= 4 * kReplyTimeoutMs - 50, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 4 * kReplyTimeoutMs + 2000, qPrintable(QString::number(elapsed)));
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::unlockCalledDuringAnUnlockIsRefusedAtOnce()
{
    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->setLocked(true);
    // The answer comes late: the first unlock waits in its local event loop meanwhile.
    HidSimulator::setFaultLateReply(200, 1,
        HidSimulatorFrameFilter::of(
            HidSimulatorFrameFilter::Write, kOpSecuritySettings, kSelectorUnlock));

    bool firstReturned = false;
    bool secondCalled = false;
    bool secondResult = true;
    bool secondBeforeFirst = false;
    QTimer::singleShot(0, &fixture.group, [&] {
        // A second press of the PIN pad's key, with another PIN.
        secondResult = fixture.group.unlock(QStringLiteral("9999"));
        secondBeforeFirst = !firstReturned;
        secondCalled = true;
    });
    const bool firstResult = fixture.group.unlock(QStringLiteral("1234"));
    firstReturned = true;

    QVERIFY(secondCalled);
    QVERIFY(secondBeforeFirst);
    QCOMPARE(secondResult, false);
    QCOMPARE(firstResult, true);
    QCOMPARE(sentFrames(), QStringList {securityFrame(kSelectorUnlock, "1234")});
    QVERIFY(!fixture.device->isLocked());

    // Once the first has returned, unlock works again.
    QCOMPARE(fixture.group.unlock(QStringLiteral("1234")), true);
    QCOMPARE(securityFrames(), 2);
}

void tst_ZrqControllerSecuritySettings::secondQueuedLockCarriesItsPinInTheOneFrame()
{
    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->setPin(QStringLiteral("2222"));

    // A read held by the device keeps the processor busy while the locks are posted.
    ZrqRequest blocker;
    blocker.setRequest(buildDeviceInfoReadRequest(0x04));
    fixture.device->setHoldReplies(true);
    QVERIFY(fixture.link.processor->postRequest(&blocker, 0));
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    fixture.group.lock(QStringLiteral("1111"));
    fixture.group.lock(QStringLiteral("2222"));
    QCOMPARE(fixture.liveRequests(), 1);
    fixture.device->setHoldReplies(false);

    QVERIFY(fixture.settle());
    QTRY_COMPARE(blocker.status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(sentFrames().mid(1), QStringList {securityFrame(kSelectorLock, "2222")});
    QVERIFY(fixture.device->isLocked());
}

void tst_ZrqControllerSecuritySettings::pinNeverReachesTheLog()
{
    const QString pin = QStringLiteral("Pq7Z");
    const QByteArray pinBytes = pin.toLatin1();
    LogCapture::clear();
    {
        GroupFixture<ZrqController_SecuritySettings> fixture;
        QVERIFY(fixture.connect());
        fixture.device->setPin(pin);
        fixture.group.lock(pin);
        QVERIFY(fixture.settle());
        QCOMPARE(fixture.group.unlock(pin), true);
        // Refused answers and a retried frame are logged too.
        overrideNextReply(*fixture.device, kOpSecuritySettings, kSelectorUnlock, Nack);
        QCOMPARE(fixture.group.unlock(pin), false);
        overrideNextReply(*fixture.device, kOpSecuritySettings, kSelectorUnlock, NoReply);
        QCOMPARE(fixture.group.unlock(pin), true);
        QCOMPARE(securityFrames(), 5);
    }
    QVERIFY(LogCapture::sync());

    // The frames were logged, without the PIN.
    QVERIFY(LogCapture::count(QStringLiteral("-->")) >= 5);
    QVERIFY(LogCapture::count(QStringLiteral("<--")) >= 4);
    for (const QString& text : {pin, QString::fromLatin1(pinBytes.toHex()),
             QString::fromLatin1(pinBytes.toHex().toUpper())}) {
        QCOMPARE(LogCapture::count(text), 0);
    }
}

QTEST_MAIN(tst_ZrqControllerSecuritySettings)
#include "tst_zrqcontroller_securitysettings.moc"
