/*
 * Checks the device-information reads of a controller group against a simulated HID device, from
 * both ends: the frames that were sent and the signals that were emitted. A test builds a
 * GroupFixture, connects it, prepares how the simulated device will answer, starts a read and lets
 * the fixture settle before it compares. The order counts, because an answer override or a spy set
 * up after the read could miss it. The tables cover usable, malformed, refused and unanswered
 * replies; two further groups of rows cover reads that are repeated after a failure, and the last
 * test covers the merging of equal queued reads.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "ZrqController_DeviceInfo.h"

using namespace ControllerTestSupport;

namespace {

// Operation given to frame() and to the reply overrides; the selector byte that goes with it picks
// the item to read.
constexpr quint8 kOpDeviceInfo = 0x01;

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once per row.
// The last test has no such partner and runs once.
class tst_ZrqControllerDeviceInfo : public LinkTestBase
{
    Q_OBJECT

private slots:
    void eachReadSendsItsFrameAndEmitsAUsableReply_data();
    void eachReadSendsItsFrameAndEmitsAUsableReply();
    void failedIdentityReadIsPostedAgainUntilItSucceeds_data();
    void failedIdentityReadIsPostedAgainUntilItSucceeds();
    void flaggedSecurityReadIsRepeatedUntilItGivesALockState_data();
    void flaggedSecurityReadIsRepeatedUntilItGivesALockState();
    void secondReadWhileFirstIsQueuedIsMergedAndReleased();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerDeviceInfo::eachReadSendsItsFrameAndEmitsAUsableReply_data()
{
    // Slot and signal travel as text, so that one test body can serve all these reads, which
    // differ in name and in argument type.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("selector");
    // The kind is stored as a plain int, a type that a test column takes without further
    // registration.
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    // Empty: nothing emitted.
    QTest::addColumn<QStringList>("expected");

    // A plain literal converts to QByteArray only up to its first zero byte. The first row
    // therefore gives its length: 01 41 42 00 43 are 5 bytes, and the text expected from them is
    // "AB", without the "C" behind the zero.
    const auto row = [](const char* name, const char* slot, const char* signal, int selector,
                         int kind, const QByteArray& reply, const QStringList& expected) {
        QTest::newRow(name) << QByteArray(slot) << QByteArray(signal) << selector << kind << reply
                            << expected;
    };
    // Texts: from byte 1 up to the first zero byte.
    row("name cut at zero", "readDeviceName", "deviceNameRead(QString)", 0x01, Data,
        QByteArray("\x01"
                   "AB\0C",
            5),
        {"AB"});
    // With DeviceState the row supplies no reply bytes; the expected text is what the simulated
    // device holds itself.
    row("type", "readDeviceType", "deviceTypeRead(QString)", 0x00, DeviceState, {}, {"ZRQ"});
    // The literal is split because a hex escape takes in all hex digits that follow it: written in
    // one piece, the "2" would become part of the selector byte.
    row("main version", "readMainFwVersion", "mainFwVersionRead(QString)", 0x03, Data,
        "\x03"
        "2.11",
        {"2.11"});
    row("dsp version", "readDspFwVersion", "dspFwVersionRead(QString)", 0x0A, Data,
        "\x0A"
        "3.1",
        {"3.1"});
    row("preset version", "readPresetFwVersion", "presetFwVersionRead(QString)", 0x0B, Data,
        "\x0B"
        "1.7",
        {"1.7"});
    row("status", "readDeviceStatus", "deviceStatusRead(QString)", 0x04, DeviceState, {},
        {"main mode"});
    // A selector without text gives no signal. Unlike the identity reads further down, the status
    // read is not repeated either: the test body expects a single frame for this row and for the
    // two failures below.
    row("status of one byte", "readDeviceStatus", "deviceStatusRead(QString)", 0x04, Data, "\x04",
        {});
    row("status Nack", "readDeviceStatus", "deviceStatusRead(QString)", 0x04, Nack, {}, {});
    row("status time-out", "readDeviceStatus", "deviceStatusRead(QString)", 0x04, NoReply, {}, {});
    // Invoked without its argument, as the poll sets do: not read again.
    row("security", "readSecurityStatus", "deviceSecurityStatusRead(QString)", 0x05, Data,
        "\x05"
        "locked",
        {"locked"});
    // The text is usable, but the reply starts with 0x04 while 0x05 was asked for. A reply has to
    // carry the selector of its own read, or it is dropped.
    row("security with the status selector", "readSecurityStatus",
        "deviceSecurityStatusRead(QString)", 0x05, Data,
        "\x04"
        "locked",
        {});
    // Meters: every byte after the selector.
    row("input meters", "readInputsMeters", "inputMetersRead(QVector<quint8>)", 0x80, Data,
        QByteArray::fromHex("80010203040506"), {"1 2 3 4 5 6"});
    // The input meters need exactly six values, so one too few and one too many both give no
    // signal.
    row("input meters, five", "readInputsMeters", "inputMetersRead(QVector<quint8>)", 0x80, Data,
        QByteArray::fromHex("800102030405"), {});
    row("input meters, seven", "readInputsMeters", "inputMetersRead(QVector<quint8>)", 0x80, Data,
        QByteArray::fromHex("8001020304050607"), {});
    row("input meters Nack", "readInputsMeters", "inputMetersRead(QVector<quint8>)", 0x80, Nack, {},
        {});
    row("output meters", "readOutputsMeters", "outputMetersRead(QVector<quint8>)", 0x81, Data,
        QByteArray::fromHex("810a141e"), {"10 20 30"});
    // The output meters are less strict than the input meters: three values and four values are
    // both passed on whole, while two are too few.
    row("output meters, four", "readOutputsMeters", "outputMetersRead(QVector<quint8>)", 0x81, Data,
        QByteArray::fromHex("810a141e28"), {"10 20 30 40"});
    row("output meters, two", "readOutputsMeters", "outputMetersRead(QVector<quint8>)", 0x81, Data,
        QByteArray::fromHex("810a14"), {});
    // Meter bytes are unsigned numbers, not text: ff 00 80 gives 255, 0 and 128, and the zero in
    // the middle does not end the list as it would in a name.
    row("compressor meters", "readOutputCompressorMeters",
        "outputCompressorMetersRead(QVector<quint8>)", 0x86, Data, QByteArray::fromHex("86ff0080"),
        {"255 0 128"});
    row("compressor meters, two", "readOutputCompressorMeters",
        "outputCompressorMetersRead(QVector<quint8>)", 0x86, Data, QByteArray::fromHex("86ff00"),
        {});
    // Three values would be enough here; it is the selector 0x81 in place of 0x86 that makes the
    // reply unusable.
    row("compressor meters with the output selector", "readOutputCompressorMeters",
        "outputCompressorMetersRead(QVector<quint8>)", 0x86, Data, QByteArray::fromHex("81ff0080"),
        {});
}

void tst_ZrqControllerDeviceInfo::eachReadSendsItsFrameAndEmitsAUsableReply()
{
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);
    QFETCH(int, selector);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_DeviceInfo> fixture;
    QVERIFY(fixture.connect());
    // Must come before the read is started, since it decides how the device answers the next
    // request with this operation and selector.
    overrideNextReply(*fixture.device, kOpDeviceInfo, selector, replyKind, reply);
    // The leading "2" is the code that Qt's SIGNAL() macro puts before a signature; a string-based
    // spy needs it to recognise the text as a signal.
    QSignalSpy spy(&fixture.group, QByteArray("2" + signal).constData());
    // A misspelled signature in the table would leave a spy that records nothing, and the rows
    // that expect no signal would then pass for the wrong reason.
    QVERIFY(spy.isValid());

    QVERIFY(fixture.invoke(slot.constData()));
    // The absence of a signal cannot be waited for by counting, so these rows let all traffic
    // finish first. The other rows wait for the signal and then settle too, which gives a surplus
    // signal time to show up.
    if (expected.isEmpty()) {
        QVERIFY(fixture.settle());
    } else {
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(fixture.settle());
    }

    QCOMPARE(emitted(spy), expected);
    // The whole list of frames is compared, so a repeated or additional read fails the row, also
    // where the device refused or did not answer.
    QCOMPARE(sentFrames(),
        QStringList {hex(frame(kRead, kOpDeviceInfo, QByteArray(1, char(selector))))});
}

void tst_ZrqControllerDeviceInfo::failedIdentityReadIsPostedAgainUntilItSucceeds_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("selector");
    // Number of answers that fail in a row before the device answers properly.
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("replyKind");

    // Two refusals lead to three equal read frames: two that fail and a third that brings the
    // name.
    QTest::newRow("name, Nack twice")
        << QByteArray("readDeviceName") << QByteArray("deviceNameRead(QString)") << 0x01 << 2
        << int(Nack);
    QTest::newRow("name, time-out")
        << QByteArray("readDeviceName") << QByteArray("deviceNameRead(QString)") << 0x01 << 1
        << int(NoReply);
    // A reply of the selector alone carries no text.
    QTest::newRow("type, selector only")
        << QByteArray("readDeviceType") << QByteArray("deviceTypeRead(QString)") << 0x00 << 2
        << int(Data);
    QTest::newRow("main version, Nack")
        << QByteArray("readMainFwVersion") << QByteArray("mainFwVersionRead(QString)") << 0x03 << 2
        << int(Nack);
    QTest::newRow("dsp version, selector only")
        << QByteArray("readDspFwVersion") << QByteArray("dspFwVersionRead(QString)") << 0x0A << 1
        << int(Data);
    QTest::newRow("preset version, Nack")
        << QByteArray("readPresetFwVersion") << QByteArray("presetFwVersionRead(QString)") << 0x0B
        << 3 << int(Nack);
}

// Identity reads are started once and have to repeat themselves. The test only counts the result:
// one signal at the end and one frame more than there were failures.
void tst_ZrqControllerDeviceInfo::failedIdentityReadIsPostedAgainUntilItSucceeds()
{
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);
    QFETCH(int, selector);
    QFETCH(int, failures);
    QFETCH(int, replyKind);

    GroupFixture<ZrqController_DeviceInfo> fixture;
    QVERIFY(fixture.connect());
    // This text becomes visible only when the failing answers are used up, so receiving "good"
    // shows that a later read got through.
    fixture.device->setItem(kOpDeviceInfo, quint8(selector), "good");
    // The Data rows ignore any text and answer with the selector byte alone, built from the row's
    // own selector so that the reply still matches the read.
    const Override failure = replyKind == Nack ? Override::nack()
        : replyKind == NoReply                 ? Override::noReply()
                                               : Override::data(QByteArray(1, char(selector)));
    fixture.device->overrideReply(kOpDeviceInfo, selector, failure, failures);
    QSignalSpy spy(&fixture.group, QByteArray("2" + signal).constData());

    QVERIFY(fixture.invoke(slot.constData()));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    // Settling after the first signal leaves time for a further repeat, which would appear as a
    // surplus frame or signal in the comparisons below.
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(spy), QStringList {"good"});
    const QString read = hex(frame(kRead, kOpDeviceInfo, QByteArray(1, char(selector))));
    // Builds a list of equal frames: failures = 3 gives four of them, three failed reads and the
    // one that succeeded.
    QCOMPARE(sentFrames(), QStringList(QVector<QString>(failures + 1, read).toList()));
}

void tst_ZrqControllerDeviceInfo::flaggedSecurityReadIsRepeatedUntilItGivesALockState_data()
{
    QTest::addColumn<bool>("repostOnFail");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    // -1: until the cable is pulled, during a pause before the next read, and plugged in again.
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("expected");

    const QByteArray selectorOnly("\x05");
    const QByteArray noLockState("\x05"
                                 "open");
    QTest::newRow("flagged, fails for good")
        << true << int(Nack) << QByteArray() << -1 << QStringList();
    // The "unlocked" is the simulated device's own state, seen once the overridden answers are
    // used up.
    QTest::newRow("flagged, second succeeds")
        << true << int(Nack) << QByteArray() << 1 << QStringList {"unlocked"};
    QTest::newRow("flagged, Nack twice")
        << true << int(Nack) << QByteArray() << 2 << QStringList {"unlocked"};
    QTest::newRow("flagged, unanswered twice")
        << true << int(NoReply) << QByteArray() << 2 << QStringList {"unlocked"};
    QTest::newRow("flagged, selector only twice")
        << true << int(Data) << selectorOnly << 2 << QStringList {"unlocked"};
    // Passed on as read, then read again.
    QTest::newRow("flagged, no lock state twice")
        << true << int(Data) << noLockState << 2 << QStringList {"open", "open", "unlocked"};
    // The polling's reads: the next poll asks again.
    QTest::newRow("not flagged, fails") << false << int(Nack) << QByteArray() << 1 << QStringList();
    QTest::newRow("not flagged, no lock state")
        << false << int(Data) << noLockState << 1 << QStringList {"open"};
}

// The state machine's lock-state read is posted again, paced, until its answer gives a lock
// state or the device goes; the polling's form is not repeated.
void tst_ZrqControllerDeviceInfo::flaggedSecurityReadIsRepeatedUntilItGivesALockState()
{
    QFETCH(bool, repostOnFail);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(int, failures);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_DeviceInfo> fixture;
    QVERIFY(fixture.connect());
    const Override failure = replyKind == Nack ? Override::nack()
        : replyKind == NoReply                 ? Override::noReply()
                                               : Override::data(reply);
    // The row with -1 must keep failing however many reads are posted, so its override has no
    // count and stays until it is cleared.
    fixture.device->overrideReply(kOpDeviceInfo, 0x05, failure,
        failures < 0 ? HidSimulatorDeviceResponder::kUntilCleared : failures);
    QSignalSpy spy(&fixture.group, &ZrqController_DeviceInfo::deviceSecurityStatusRead);
    const QString read = hex(frame(kRead, kOpDeviceInfo, "\x05"));

    // Called directly rather than by name, because the flag that asks for repeats has to be passed
    // along.
    fixture.group.readSecurityStatus(repostOnFail);
    if (failures < 0) {
        // Pulled while the read waits for its longest pause, and plugged in again, its reads
        // answered: the series of the departed device posts nothing more. Slower than the pause,
        // the return finds the series ended by the device's absence alone.
        QVERIFY(QTest::qWaitFor(
            [&] { return sentFrames().count(read) >= 6 && fixture.group.waitingReposts() == 1; },
            kReadRoundMs));
        HidSimulator::unplug();
        QVERIFY(QTest::qWaitFor([&] { return !fixture.link.processor->isZrqConnected(); }, 5000));
        // The record is emptied only after the processor has noticed the departure. The reads sent
        // before then would otherwise be counted against the series that must have ended.
        HidSimulator::clearReceivedFrames();
        // From here on a read would be answered properly, so a series that survived the unplugging
        // would betray itself by a frame and by an "unlocked" signal.
        fixture.device->clearReplyOverrides();
        HidSimulator::replug();
        QVERIFY(QTest::qWaitFor([&] { return fixture.link.processor->isZrqConnected(); }, 5000));
        QVERIFY(fixture.settle());
        QCOMPARE(sentFrames(), QStringList());
        QCOMPARE(emitted(spy), expected);
        return;
    }
    // For a row that expects no signal this condition holds at once; there the settling on the
    // next line does the real waiting.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), expected.size(), kReadRoundMs);
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(spy), expected);
    // A flagged read with two failures gives three frames. An unflagged one gives a single frame,
    // whatever the answer was.
    QCOMPARE(sentFrames(),
        QStringList(QVector<QString>(repostOnFail ? failures + 1 : 1, read).toList()));
}

void tst_ZrqControllerDeviceInfo::secondReadWhileFirstIsQueuedIsMergedAndReleased()
{
    GroupFixture<ZrqController_DeviceInfo> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();
    QSignalSpy statusSpy(&fixture.group, &ZrqController_DeviceInfo::deviceStatusRead);

    // The meters read holds the processor while the two status reads are posted.
    fixture.device->setHoldReplies(true);
    fixture.group.readOutputsMeters();
    // The meters read has to be on its way before the status reads are posted. If it were still
    // queued, the counts below would differ.
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    fixture.group.readDeviceStatus();
    fixture.group.readDeviceStatus();
    // The meters read and the first status read; the merged one is gone.
    QCOMPARE(fixture.liveRequests(), 2);
    // The meters read is live but no longer queued, which leaves just the first status read in the
    // queue.
    QCOMPARE(fixture.link.processor->queuedCount(), 1);

    fixture.device->setHoldReplies(false);
    // Releasing the held reply lets the queue move on, and the remaining status read is sent and
    // answered.
    QTRY_COMPARE(statusSpy.count(), 1);
    QVERIFY(fixture.settle());
    QCOMPARE(sentFrames(),
        (QStringList {
            hex(frame(kRead, kOpDeviceInfo, "\x81")), hex(frame(kRead, kOpDeviceInfo, "\x04"))}));
    // Checked again after settling, because the wait above ends as soon as the first signal
    // arrives and would not see a second one.
    QCOMPARE(statusSpy.count(), 1);
}

// The class is declared in a source file, so the code generated by moc has to be included below it
// for Q_OBJECT to link.
QTEST_MAIN(tst_ZrqControllerDeviceInfo)
#include "tst_zrqcontroller_deviceinfo.moc"
