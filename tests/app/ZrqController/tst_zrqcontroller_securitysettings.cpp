/*
 * Exercises blocking, PIN-carrying lock and unlock requests against a simulated HID device. Each
 * test builds its own fixture, and all but the no-device test connect it and then set the device's
 * state or script its replies before calling, because lock and unlock return their outcome
 * directly instead of signalling it. The returned result is then checked together with what the
 * simulator recorded: the frames received and, in several tests, the lock state left behind. Slots
 * ending in _data supply the rows, and the slot of the same name runs once per row. A live-request
 * count of zero shows that a finished call leaves no request behind.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "LogCapture.h"
#include "ZrqController_SecuritySettings.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace ControllerTestSupport;

namespace {

constexpr quint8 kOpSecuritySettings = 0x09;
constexpr quint8 kSelectorUnlock = 0x00;
constexpr quint8 kSelectorLock = 0x01;
// Taken from the fixture, so the minimum duration expected of an unanswered request follows the
// fixture's value.
constexpr int kReplyTimeoutMs = LinkFixture::kReplyTimeoutMs;

// Payload layout is selector, one length byte, then the PIN bytes. Unlocking with "1234" gives 00
// 04 31 32 33 34. The length is narrowed to one byte, so 255 is the longest PIN this can describe.
QByteArray securityData(quint8 selector, const QByteArray& pin)
{
    return QByteArray(1, char(selector)) + char(pin.size()) + pin;
}

// Builds the whole write frame as hex text, the form in which sentFrames() lists what was sent, so
// a mismatch is readable in the test output.
QString securityFrame(quint8 selector, const QByteArray& pin)
{
    return hex(frame(kWrite, kOpSecuritySettings, securityData(selector, pin)));
}

// Counts by operation code alone, so lock and unlock frames both count, and so do repeated tries
// of one request.
int securityFrames()
{
    int count = 0;
    for (const HidSimulatorFrame& received : HidSimulator::receivedFrames())
        count += received.operationCode == kOpSecuritySettings ? 1 : 0;
    return count;
}

} // namespace

using Result = ZrqController_SecuritySettings::enResult;

class tst_ZrqControllerSecuritySettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void nothingIsSentWithoutADevice();
    void resultFollowsTheDevicesAnswer_data();
    void resultFollowsTheDevicesAnswer();
    void framesCarryThePinAsTyped_data();
    void framesCarryThePinAsTyped();
    void answerWithTheOtherSelectorIsNoAnswer_data();
    void answerWithTheOtherSelectorIsNoAnswer();
    void unansweredRequestIsSentFourTimes_data();
    void unansweredRequestIsSentFourTimes();
    void deviceUnpluggedDuringTheWait_data();
    void deviceUnpluggedDuringTheWait();
    void requestWhileAnotherWaitsIsBusy_data();
    void requestWhileAnotherWaitsIsBusy();
    void pinNeverReachesTheLog();
};

void tst_ZrqControllerSecuritySettings::initTestCase()
{
    // Makes QStandardPaths return test locations, which keeps the run away from the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QuilTypes::registerTypes();
    // Installed for the whole run; the PIN logging test clears what earlier tests captured before
    // it starts counting.
    LogCapture::install();
}

void tst_ZrqControllerSecuritySettings::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_ZrqControllerSecuritySettings::nothingIsSentWithoutADevice()
{
    GroupFixture<ZrqController_SecuritySettings> fixture;

    // connect() is not called on this fixture, so a sendable PIN gets as far as the device check
    // and fails there.
    QCOMPARE(fixture.group.unlock(QStringLiteral("1234")), Result::Result_NoDevice);
    QCOMPARE(fixture.group.lock(QStringLiteral("1234")), Result::Result_NoDevice);
    // Such a PIN cannot be sent to any device.
    QCOMPARE(fixture.group.unlock(QString(256, '1')), Result::Result_CannotSend);
    // No device is connected here either, yet the result is CannotSend: an unsendable PIN takes
    // precedence over the missing device.
    QCOMPARE(fixture.group.lock(QString(256, '1')), Result::Result_CannotSend);

    QCOMPARE(fixture.liveRequests(), 0);
    QCOMPARE(fixture.link.processor->queuedCount(), 0);
    QCOMPARE(HidSimulator::receivedFrames().size(), 0);
}

void tst_ZrqControllerSecuritySettings::resultFollowsTheDevicesAnswer_data()
{
    QTest::addColumn<bool>("isLock");
    QTest::addColumn<QString>("devicePin");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("expected");
    // The device's lock state afterwards.
    QTest::addColumn<bool>("locked");

    // Held as int because QTest requires the type streamed into a row to match the type declared
    // for its column.
    const int done = Result::Result_Done;
    const int refused = Result::Result_Refused;
    const int noAnswer = Result::Result_NoAnswer;
    // Shortens the rows with a scripted reply. The device PIN is fixed at the one the test types,
    // so a refusal in these rows comes from the reply and not from a wrong PIN.
    const auto row = [](const char* name, bool isLock, int kind, const char* replyHex, int expected,
                         bool locked) {
        QTest::newRow(name) << isLock << QStringLiteral("1234") << kind
                            << QByteArray::fromHex(replyHex) << expected << locked;
    };
    // DeviceState rows let the simulated device judge the PIN itself, so success also changes its
    // lock state: it starts locked and ends unlocked.
    QTest::newRow("unlock, right PIN")
        << false << QStringLiteral("1234") << int(DeviceState) << QByteArray() << done << false;
    QTest::newRow("unlock, wrong PIN")
        << false << QStringLiteral("4321") << int(DeviceState) << QByteArray() << refused << true;
    // A scripted reply stands in for the device's own handling. The caller sees Done for 00 01,
    // while the simulated device stays locked, hence true in the last column.
    row("unlock, accepted", false, Data, "0001", done, true);
    row("unlock, refused", false, Data, "0000", refused, true);
    // Only a result byte of 01 means done; 00 and 02 both count as refused.
    row("unlock, result 2", false, Data, "0002", refused, true);
    // The right selector is not enough: the reply must be exactly two bytes, selector and result.
    // One or three bytes give NoAnswer and not Refused.
    row("unlock, three bytes", false, Data, "000100", noAnswer, true);
    row("unlock, selector only", false, Data, "00", noAnswer, true);
    row("unlock, Nack", false, Nack, "", noAnswer, true);
    QTest::newRow("lock, right PIN")
        << true << QStringLiteral("1234") << int(DeviceState) << QByteArray() << done << true;
    QTest::newRow("lock, wrong PIN")
        << true << QStringLiteral("4321") << int(DeviceState) << QByteArray() << refused << false;
    row("lock, refused", true, Data, "0100", refused, false);
    row("lock, Nack", true, Nack, "", noAnswer, false);
}

void tst_ZrqControllerSecuritySettings::resultFollowsTheDevicesAnswer()
{
    QFETCH(bool, isLock);
    QFETCH(QString, devicePin);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(int, expected);
    QFETCH(bool, locked);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();
    fixture.device->setPin(devicePin);
    // Starts in the opposite state, so a request that takes effect shows up as a change in
    // isLocked().
    fixture.device->setLocked(!isLock);
    const quint8 selector = isLock ? kSelectorLock : kSelectorUnlock;
    overrideNextReply(*fixture.device, kOpSecuritySettings, selector, replyKind, reply);

    const QString pin = QStringLiteral("1234");
    QCOMPARE(int(isLock ? fixture.group.lock(pin) : fixture.group.unlock(pin)), expected);

    // Holds for every row: a Nack or a reply of the wrong length ends the request after one frame.
    // Silence and a foreign selector, tested further down, cause another try.
    QCOMPARE(sentFrames(), QStringList {securityFrame(selector, "1234")});
    QCOMPARE(fixture.device->isLocked(), locked);
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::framesCarryThePinAsTyped_data()
{
    QTest::addColumn<bool>("isLock");
    QTest::addColumn<QString>("pin");
    // Empty: it cannot be sent, nothing is sent.
    QTest::addColumn<QString>("expected");

    QTest::newRow("unlock") << false << QStringLiteral("abcd")
                            << securityFrame(kSelectorUnlock, "abcd");
    QTest::newRow("lock") << true << QStringLiteral("abcd") << securityFrame(kSelectorLock, "abcd");
    QTest::newRow("unlock, empty") << false << QString() << securityFrame(kSelectorUnlock, "");
    QTest::newRow("lock, empty") << true << QString() << securityFrame(kSelectorLock, "");
    // U+00E9 must travel as the single byte E9. Encoded as UTF-8 it would take two bytes and the
    // length byte would be 2 instead of 1.
    QTest::newRow("Latin-1") << false << QString(QChar(0xE9))
                             << securityFrame(kSelectorUnlock, "\xE9");
    // The largest length that fits the length byte, FF. One character more would turn it into 00,
    // which is why the 256-character rows expect no frame.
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
    // The device gets the same PIN that is typed, so every PIN that can be sent has to end in
    // Done.
    fixture.device->setPin(pin);
    fixture.device->setLocked(!isLock);

    const Result result = isLock ? fixture.group.lock(pin) : fixture.group.unlock(pin);
    QCOMPARE(result, expected.isEmpty() ? Result::Result_CannotSend : Result::Result_Done);

    QCOMPARE(sentFrames(), expected.isEmpty() ? QStringList() : QStringList {expected});
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::answerWithTheOtherSelectorIsNoAnswer_data()
{
    QTest::addColumn<bool>("isLock");
    // What the first try is answered with: the other request's selector and "done".
    QTest::addColumn<QByteArray>("reply");
    // The reply is well formed and reports success, so the selector byte is the sole reason to
    // reject it.
    QTest::newRow("unlock answered as a lock") << false << QByteArray::fromHex("0101");
    QTest::newRow("lock answered as an unlock") << true << QByteArray::fromHex("0001");
}

// The link takes such a frame for no answer: the request is sent again, and the device's answer
// to it decides.
void tst_ZrqControllerSecuritySettings::answerWithTheOtherSelectorIsNoAnswer()
{
    QFETCH(bool, isLock);
    QFETCH(QByteArray, reply);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->setLocked(!isLock);
    const quint8 selector = isLock ? kSelectorLock : kSelectorUnlock;
    // Applies to one reply only. The second try reaches the device's normal handling, which
    // performs the request and answers with the matching selector.
    overrideNextReply(*fixture.device, kOpSecuritySettings, selector, Data, reply);
    // The first try ends with the reply time-out, the next one with its answer.
    HidSimulator::setResponder(std::make_shared<LateAnswerTimeouts>(fixture.device,
        fixture.link.processor,
        HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, kOpSecuritySettings)));

    const QString pin = QStringLiteral("1234");
    QCOMPARE(isLock ? fixture.group.lock(pin) : fixture.group.unlock(pin), Result::Result_Done);
    const QString sent = securityFrame(selector, "1234");
    QCOMPARE(sentFrames(), (QStringList {sent, sent}));
    // Shows that the second try really took effect: the misleading first reply claimed success
    // without changing the lock state.
    QCOMPARE(fixture.device->isLocked(), isLock);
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
    // Has to last until cleared. A single missing reply would be made good by the second try, and
    // the request would end in Done.
    fixture.device->overrideReply(kOpSecuritySettings, HidSimulatorDeviceResponder::kAnySelector,
        Override::noReply(), HidSimulatorDeviceResponder::kUntilCleared);

    QElapsedTimer clock;
    clock.start();
    const QString pin = QStringLiteral("1234");
    const Result result = isLock ? fixture.group.lock(pin) : fixture.group.unlock(pin);
    // Read straight after the call, so the comparisons below do not add to the measured time.
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(result, Result::Result_NoAnswer);
    const QString sent = securityFrame(isLock ? kSelectorLock : kSelectorUnlock, "1234");
    // One first try and three repeats, all identical, before the call gives up with NoAnswer.
    QCOMPARE(sentFrames(), (QStringList {sent, sent, sent, sent}));
    // Each try ends with the reply time-out.
    QVERIFY2(elapsed >= 4 * kReplyTimeoutMs - 50, qPrintable(QString::number(elapsed)));
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::deviceUnpluggedDuringTheWait_data()
{
    QTest::addColumn<bool>("isLock");
    QTest::newRow("unlock") << false;
    QTest::newRow("lock") << true;
}

void tst_ZrqControllerSecuritySettings::deviceUnpluggedDuringTheWait()
{
    QFETCH(bool, isLock);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->overrideReply(kOpSecuritySettings, HidSimulatorDeviceResponder::kAnySelector,
        Override::noReply(), HidSimulatorDeviceResponder::kUntilCleared);
    // Pulled once the device has the request.
    QTimer unplug;
    // The call below blocks this function but runs a local event loop, and that loop is what lets
    // this timer fire during the wait.
    unplug.setInterval(5);
    connect(&unplug, &QTimer::timeout, this, [&unplug] {
        // Unplugging before the frame has arrived could also give NoDevice, but without testing
        // the wait, so the timer keeps polling until one is seen.
        if (securityFrames() == 0)
            return;
        unplug.stop();
        HidSimulator::unplug();
    });
    unplug.start();

    const QString pin = QStringLiteral("1234");
    // Silence alone would end in NoAnswer after the repeats; losing the device must end the wait
    // with NoDevice instead.
    QCOMPARE(isLock ? fixture.group.lock(pin) : fixture.group.unlock(pin), Result::Result_NoDevice);
    QCOMPARE(fixture.liveRequests(), 0);
}

void tst_ZrqControllerSecuritySettings::requestWhileAnotherWaitsIsBusy_data()
{
    QTest::addColumn<bool>("firstIsLock");
    QTest::addColumn<bool>("secondIsLock");
    QTest::newRow("unlock, then unlock") << false << false;
    QTest::newRow("unlock, then lock") << false << true;
    QTest::newRow("lock, then lock") << true << true;
    QTest::newRow("lock, then unlock") << true << false;
}

void tst_ZrqControllerSecuritySettings::requestWhileAnotherWaitsIsBusy()
{
    QFETCH(bool, firstIsLock);
    QFETCH(bool, secondIsLock);

    GroupFixture<ZrqController_SecuritySettings> fixture;
    QVERIFY(fixture.connect());
    fixture.device->setLocked(!firstIsLock);
    // The answer comes late: the first request waits in its local event loop meanwhile.
    HidSimulator::setFaultLateReply(
        200, 1, HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, kOpSecuritySettings));
    ZrqController_SecuritySettings& group = fixture.group;
    const auto call = [&group](bool isLock, const QString& pin) {
        return isLock ? group.lock(pin) : group.unlock(pin);
    };

    bool firstReturned = false;
    bool secondBeforeFirst = false;
    // Starts as Done so that a second call that never ran cannot pass for Busy.
    Result second = Result::Result_Done;
    // Queued before the first call starts, and delivered once an event loop runs, which is inside
    // that call's wait. This is how one thread gets two overlapping requests.
    QTimer::singleShot(0, &fixture.group, [&] {
        // A second press of the PIN pad's key, with another PIN.
        second = call(secondIsLock, QStringLiteral("9999"));
        secondBeforeFirst = !firstReturned;
    });
    const Result first = call(firstIsLock, QStringLiteral("1234"));
    firstReturned = true;

    // Without this check, a second call made after the first had returned would not prove any
    // overlap.
    QVERIFY(secondBeforeFirst);
    QCOMPARE(second, Result::Result_Busy);
    QCOMPARE(first, Result::Result_Done);
    // One frame, carrying the first PIN: the busy request was dropped and not queued, so 9999
    // never reached the device.
    QCOMPARE(sentFrames(),
        QStringList {securityFrame(firstIsLock ? kSelectorLock : kSelectorUnlock, "1234")});
    QCOMPARE(fixture.device->isLocked(), firstIsLock);

    // Once the first has returned, the next one is sent.
    QCOMPARE(call(!firstIsLock, QStringLiteral("1234")), Result::Result_Done);
    // Two frames in total: the first request and this follow-up. The rejected one adds none, even
    // now that the link is free.
    QCOMPARE(securityFrames(), 2);
}

void tst_ZrqControllerSecuritySettings::pinNeverReachesTheLog()
{
    const QString pin = QStringLiteral("Pq7Z");
    const QByteArray pinBytes = pin.toLatin1();
    // Drops messages from earlier tests, which would otherwise count towards the totals below.
    LogCapture::clear();
    {
        GroupFixture<ZrqController_SecuritySettings> fixture;
        QVERIFY(fixture.connect());
        fixture.device->setPin(pin);
        QCOMPARE(fixture.group.lock(pin), Result::Result_Done);
        QCOMPARE(fixture.group.unlock(pin), Result::Result_Done);
        // Refused answers and a retried frame are logged too.
        overrideNextReply(*fixture.device, kOpSecuritySettings, kSelectorUnlock, Nack);
        // A Nack is final, so this call adds one frame.
        QCOMPARE(fixture.group.unlock(pin), Result::Result_NoAnswer);
        overrideNextReply(*fixture.device, kOpSecuritySettings, kSelectorUnlock, NoReply);
        // A missing reply makes the link send again, so this call adds two frames and still ends
        // in Done.
        QCOMPARE(fixture.group.unlock(pin), Result::Result_Done);
        // Lock, unlock, the Nacked unlock and two tries of the last one: 1 + 1 + 1 + 2 = 5.
        QCOMPARE(securityFrames(), 5);
    }
    // Runs after the fixture's scope has closed, so messages logged during its teardown are
    // searched too.
    QVERIFY(LogCapture::sync());

    // The frames were logged, without the PIN.
    QVERIFY(LogCapture::count(QStringLiteral("-->")) >= 5);
    // Five frames went out but one got no reply, which leaves four incoming. These minimums keep
    // the search below from passing on an empty log.
    QVERIFY(LogCapture::count(QStringLiteral("<--")) >= 4);
    // Looks for the PIN as text and as hex in both letter cases. The cases differ for this PIN
    // because Z is 5A.
    for (const QString& text : {pin, QString::fromLatin1(pinBytes.toHex()),
             QString::fromLatin1(pinBytes.toHex().toUpper())}) {
        QCOMPARE(LogCapture::count(text), 0);
    }
}

QTEST_MAIN(tst_ZrqControllerSecuritySettings)
#include "tst_zrqcontroller_securitysettings.moc"
