/*
 * Checks the asynchronous reads and writes for speaker presets and speaker mode against a
 * simulated device. Requests are posted without waiting, so the tests install signal spies and
 * scripted replies first, post, and then let the fixture settle before comparing emitted values
 * with the frames sent. Both reads share one operation code and differ in the selector byte, which
 * a reply must repeat. The later tests cover what happens between requests: reposting after a
 * failure, the end of that chain on unplugging, and the merging of queued reads.
 */
#include "ControllerTestSupport.h"
#include "CrossThreadCount.h"
#include "LinkTestBase.h"
#include "ZrqController_SpeakerSettings.h"

using namespace ControllerTestSupport;

namespace {

constexpr quint8 kOpSpeakerModeSettings = 0x08;
constexpr quint8 kSelectorPreset = 0x00;
constexpr quint8 kSelectorMode = 0x01;

// A read carries just the selector byte as data; the values come back in the reply.
QString presetRead()
{
    return hex(frame(kRead, kOpSpeakerModeSettings, QByteArray(1, char(kSelectorPreset))));
}

QString modeRead()
{
    return hex(frame(kRead, kOpSpeakerModeSettings, QByteArray(1, char(kSelectorMode))));
}

} // namespace

class tst_ZrqControllerSpeakerSettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void readsEmitOnlyExactReplies_data();
    void readsEmitOnlyExactReplies();
    void flaggedPresetReadIsPostedAgainUntilAccepted_data();
    void flaggedPresetReadIsPostedAgainUntilAccepted();
    void repostChainEndsWhenTheDeviceIsUnplugged();
    void variantWriteKeepsTheModeByte();
    void onlyLikeReadsAreMerged();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerSpeakerSettings::readsEmitOnlyExactReplies_data()
{
    QTest::addColumn<bool>("preset");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    // Empty: nothing emitted.
    QTest::addColumn<QStringList>("expected");

    // Seven bytes: the selector 00, then two presets of three characters each. 58 58 30 is "XX0",
    // and the two are joined with a bar for comparison.
    QTest::newRow("presets") << true << int(Data) << QByteArray::fromHex("00585830585830")
                             << QStringList {"XX0|XX0"};
    // The first field is 41 00 30. Its text ends at the zero byte, giving "A", while the second
    // preset still starts at its fixed offset and reads "YY0".
    QTest::newRow("main preset cut at zero")
        << true << int(Data) << QByteArray::fromHex("00410030595930") << QStringList {"A|YY0"};
    QTest::newRow("presets of the device")
        << true << int(DeviceState) << QByteArray() << QStringList {"XX0|XX0"};
    // One byte short and one byte long are both rejected: the length must match exactly, and no
    // partial preset is emitted.
    QTest::newRow("presets, six bytes")
        << true << int(Data) << QByteArray::fromHex("005858305858") << QStringList();
    QTest::newRow("presets, eight bytes")
        << true << int(Data) << QByteArray::fromHex("0058583058583000") << QStringList();
    QTest::newRow("presets with the mode selector")
        << true << int(Data) << QByteArray::fromHex("01585830585830") << QStringList();
    QTest::newRow("presets Nack") << true << int(Nack) << QByteArray() << QStringList();
    // Four bytes: the selector 01, then the three values 1, 2 and 0.
    QTest::newRow("mode") << false << int(Data) << QByteArray::fromHex("01010200")
                          << QStringList {"1|2|0"};
    QTest::newRow("mode, three bytes")
        << false << int(Data) << QByteArray::fromHex("010102") << QStringList();
    QTest::newRow("mode, five bytes")
        << false << int(Data) << QByteArray::fromHex("0101020000") << QStringList();
    QTest::newRow("mode with the preset selector")
        << false << int(Data) << QByteArray::fromHex("00010200") << QStringList();
    QTest::newRow("mode Nack") << false << int(Nack) << QByteArray() << QStringList();
    QTest::newRow("mode time-out") << false << int(NoReply) << QByteArray() << QStringList();
}

void tst_ZrqControllerSpeakerSettings::readsEmitOnlyExactReplies()
{
    QFETCH(bool, preset);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_SpeakerSettings> fixture;
    QVERIFY(fixture.connect());
    overrideNextReply(*fixture.device, kOpSpeakerModeSettings,
        preset ? kSelectorPreset : kSelectorMode, replyKind, reply);
    QSignalSpy presetSpy(&fixture.group, &ZrqController_SpeakerSettings::speakerPresetRead);
    QSignalSpy modeSpy(&fixture.group, &ZrqController_SpeakerSettings::speakerModeRead);

    // The polling forms: a failure is not read again.
    QVERIFY(fixture.invoke(preset ? "readSpeakerPreset" : "readSpeakerMode"));
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(preset ? presetSpy : modeSpy), expected);
    // The other signal must stay silent, since the two replies are told apart by selector under
    // the same operation code.
    QCOMPARE((preset ? modeSpy : presetSpy).count(), 0);
    // One frame even in the time-out and Nack rows, so neither the link nor the controller repeats
    // these reads.
    QCOMPARE(sentFrames(), QStringList {preset ? presetRead() : modeRead()});
}

void tst_ZrqControllerSpeakerSettings::flaggedPresetReadIsPostedAgainUntilAccepted_data()
{
    QTest::addColumn<bool>("repostOnFail");
    QTest::addColumn<int>("failureKind");
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("expectedFrames");
    QTest::addColumn<int>("expectedReads");

    const QByteArray shortReply = QByteArray::fromHex("005858305858");
    // Columns are flag, failure kind, failure data, number of failures, frames and reads. Flagged
    // reads need one frame per failure plus one that succeeds: 3 Nacks give 4 frames and 1
    // emission.
    QTest::newRow("three Nacks") << true << int(Nack) << QByteArray() << 3 << 4 << 1;
    QTest::newRow("time-out") << true << int(NoReply) << QByteArray() << 1 << 2 << 1;
    QTest::newRow("short replies") << true << int(Data) << shortReply << 2 << 3 << 1;
    // Three Nacks are scripted but one is used: without the flag, the first failure ends the read
    // with nothing emitted.
    QTest::newRow("Nack, unflagged") << false << int(Nack) << QByteArray() << 3 << 1 << 0;
    QTest::newRow("time-out, unflagged") << false << int(NoReply) << QByteArray() << 1 << 1 << 0;
}

void tst_ZrqControllerSpeakerSettings::flaggedPresetReadIsPostedAgainUntilAccepted()
{
    QFETCH(bool, repostOnFail);
    QFETCH(int, failureKind);
    QFETCH(QByteArray, failure);
    QFETCH(int, failures);
    QFETCH(int, expectedFrames);
    QFETCH(int, expectedReads);

    GroupFixture<ZrqController_SpeakerSettings> fixture;
    QVERIFY(fixture.connect());
    // Overrides for the same selector line up and are used one per reply. Once they run out, the
    // device answers normally and the chain stops.
    for (int i = 0; i < failures; ++i)
        overrideNextReply(
            *fixture.device, kOpSpeakerModeSettings, kSelectorPreset, failureKind, failure);
    QSignalSpy spy(&fixture.group, &ZrqController_SpeakerSettings::speakerPresetRead);

    fixture.group.readSpeakerPreset(repostOnFail);
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(), QStringList(QVector<QString>(expectedFrames, presetRead()).toList()));
    QCOMPARE(spy.count(), expectedReads);
}

void tst_ZrqControllerSpeakerSettings::repostChainEndsWhenTheDeviceIsUnplugged()
{
    GroupFixture<ZrqController_SpeakerSettings> fixture;
    QVERIFY(fixture.connect());
    // Nacks every preset read, so the chain has no end of its own and unplugging is what must stop
    // it.
    fixture.device->overrideReply(kOpSpeakerModeSettings, kSelectorPreset, Override::nack(),
        HidSimulatorDeviceResponder::kUntilCleared);
    QSignalSpy spy(&fixture.group, &ZrqController_SpeakerSettings::speakerPresetRead);
    // Set up before the unplugging so that the signal cannot be missed.
    const CrossThreadCount disconnected(
        fixture.link.processor, &ZrqRequestProcessor::zrqDisconnected);

    fixture.group.readSpeakerPreset(true);
    // The parsers run on this thread: let them post again.
    QTRY_VERIFY(HidSimulator::receivedFrames().size() >= 3);
    HidSimulator::unplug();
    // Waits until the processor has reported the loss, so the checks below judge the state after
    // it and not a chain still running.
    QTRY_COMPARE(disconnected.count(), 1);

    // No request is left to post the read again.
    QVERIFY(fixture.settle());
    QCOMPARE(fixture.liveRequests(), 0);
    QCOMPARE(spy.count(), 0);
    for (const QString& sent : sentFrames())
        QCOMPARE(sent, presetRead());
}

void tst_ZrqControllerSpeakerSettings::variantWriteKeepsTheModeByte()
{
    GroupFixture<ZrqController_SpeakerSettings> fixture;
    QVERIFY(fixture.connect());
    // The mode starts as 1, a value the write below does not pass, so its survival can be checked.
    fixture.device->setSpeakerMode(1, 0, 0);
    QSignalSpy spy(&fixture.group, &ZrqController_SpeakerSettings::speakerModeRead);

    fixture.group.writeSpeakerVariant(2, 1);
    QVERIFY(fixture.settle());
    // Posted after the write has settled, so the reply shows the stored result.
    fixture.group.readSpeakerMode();
    QVERIFY(fixture.settle());

    // In the frame, 01 is the selector, followed by the two variant values 2 and 1. The mode byte
    // itself is not sent.
    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kWrite, kOpSpeakerModeSettings, QByteArray::fromHex("010201"))),
            modeRead()}));
    // The same three bytes mean something else here: 01 is the mode set beforehand, and 2 and 1
    // are the values just written.
    QCOMPARE(fixture.device->speakerMode(), QByteArray::fromHex("010201"));
    QCOMPARE(emitted(spy), QStringList {"1|2|1"});
}

void tst_ZrqControllerSpeakerSettings::onlyLikeReadsAreMerged()
{
    GroupFixture<ZrqController_SpeakerSettings> fixture;
    QVERIFY(fixture.connect());
    // The held reply comes once the others are posted, however long that takes.
    fixture.expectEveryReply();
    QSignalSpy presetSpy(&fixture.group, &ZrqController_SpeakerSettings::speakerPresetRead);
    QSignalSpy modeSpy(&fixture.group, &ZrqController_SpeakerSettings::speakerModeRead);

    // The first mode read holds the processor while the others are posted.
    fixture.device->setHoldReplies(true);
    fixture.group.readSpeakerMode();
    // The first read must be on its way before the others are posted. While still queued, it could
    // be merged with the second mode read.
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    fixture.group.readSpeakerPreset();
    fixture.group.readSpeakerMode();
    // Joins the preset read already queued, although that one was posted without the repost flag.
    fixture.group.readSpeakerPreset(true);
    // Four reads were posted but three requests exist: one in flight and two queued.
    QCOMPARE(fixture.liveRequests(), 3);
    QCOMPARE(fixture.link.processor->queuedCount(), 2);

    fixture.device->setHoldReplies(false);
    QVERIFY(fixture.settle());
    // The second mode read is sent separately because a read in flight is not merged with; merging
    // applies to queued ones.
    QCOMPARE(sentFrames(), (QStringList {modeRead(), presetRead(), modeRead()}));
    QCOMPARE(presetSpy.count(), 1);
    QCOMPARE(modeSpy.count(), 2);
}

QTEST_MAIN(tst_ZrqControllerSpeakerSettings)
#include "tst_zrqcontroller_speakersettings.moc"
