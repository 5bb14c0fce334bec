/*
 * The compressor settings are tested in both directions: which replies turn into a signal and with
 * what values, and which frames reads and writes put on the wire. Each test wraps the group in a
 * fixture with a simulated device, connects it, issues requests and lets the fixture settle before
 * comparing. Emissions are compared as text, in the order output, ratio, decay, threshold and
 * switch, separated by bars. Later tests hold or delay the device's answers to see how queued
 * requests merge and how a late answer is treated.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "ZrqController_CompressorSettings.h"

using namespace ControllerTestSupport;

namespace {

// The selector byte that follows is 0x40 plus the output, so output 2 is addressed as 0x42.
constexpr quint8 kOpCompressorSettings = 0x07;

} // namespace

class tst_ZrqControllerCompressorSettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void replyGivesRatioDecayThresholdAndSwitch_data();
    void replyGivesRatioDecayThresholdAndSwitch();
    void writeSendsRatioDecayThresholdAndTheDeviceKeepsThem_data();
    void writeSendsRatioDecayThresholdAndTheDeviceKeepsThem();
    void readOfAllOutputsSendsThreeFramesInOrder();
    void quickWritesMergeOnlyForTheSameOutput_data();
    void quickWritesMergeOnlyForTheSameOutput();
    void outputAnsweredLateIsReportedInTheNextRound_data();
    void outputAnsweredLateIsReportedInTheNextRound();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerCompressorSettings::replyGivesRatioDecayThresholdAndSwitch_data()
{
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // 0x42 is output 2, then come ratio 0x05 = 5, decay 0x10 = 16, threshold 0x50 = 80 and the
    // switch 0x01.
    QTest::newRow("output 2 on") << int(Data) << QByteArray::fromHex("4205105001")
                                 << QStringList {"2|5|16|80|true"};
    // Only exactly 0x01 is on.
    QTest::newRow("switch 0x02 is off")
        << int(Data) << QByteArray::fromHex("4200000002") << QStringList {"2|0|0|0|false"};
    QTest::newRow("switch 0xff is off")
        << int(Data) << QByteArray::fromHex("420a78ffff") << QStringList {"2|10|120|255|false"};
    // A reply must have exactly five bytes and an output's selector. For a shorter or longer one,
    // another selector or a Nack, no signal is emitted and no values are made up.
    QTest::newRow("four bytes") << int(Data) << QByteArray::fromHex("42051050") << QStringList();
    QTest::newRow("six bytes") << int(Data) << QByteArray::fromHex("420510500100") << QStringList();
    QTest::newRow("pre-processing selector")
        << int(Data) << QByteArray::fromHex("3005105001") << QStringList();
    QTest::newRow("Nack") << int(Nack) << QByteArray() << QStringList();
}

void tst_ZrqControllerCompressorSettings::replyGivesRatioDecayThresholdAndSwitch()
{
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_CompressorSettings> fixture;
    QVERIFY(fixture.connect());
    // The override must be in place before the read is sent, as it replaces the answer to that
    // request.
    overrideNextReply(*fixture.device, kOpCompressorSettings, 0x42, replyKind, reply);
    QSignalSpy spy(&fixture.group, &ZrqController_CompressorSettings::compressorRead);

    fixture.group.read(2);
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(spy), expected);
    // Checked for the rejected replies too: the request did go out, and a bad answer does not lead
    // to a second one.
    QCOMPARE(sentFrames(), QStringList {hex(frame(kRead, kOpCompressorSettings, "\x42"))});
}

void tst_ZrqControllerCompressorSettings::writeSendsRatioDecayThresholdAndTheDeviceKeepsThem_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("data");

    // 0x41 is output 1, followed by 0x03 = 3, 0x14 = 20 and 0x64 = 100. Only the last byte differs
    // between the two rows.
    QTest::newRow("off") << false << QByteArray::fromHex("4103146400");
    QTest::newRow("on") << true << QByteArray::fromHex("4103146401");
}

void tst_ZrqControllerCompressorSettings::writeSendsRatioDecayThresholdAndTheDeviceKeepsThem()
{
    QFETCH(bool, enabled);
    QFETCH(QByteArray, data);

    GroupFixture<ZrqController_CompressorSettings> fixture;
    QVERIFY(fixture.connect());
    QSignalSpy spy(&fixture.group, &ZrqController_CompressorSettings::compressorRead);

    // Ratio 3, decay 20, threshold 100.
    fixture.group.write(1, 3, 20, 100, enabled);
    // The write is finished before the read is issued, so the read shows what the device has
    // stored.
    QVERIFY(fixture.settle());
    fixture.group.read(1);
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kWrite, kOpCompressorSettings, data)),
            hex(frame(kRead, kOpCompressorSettings, "\x41"))}));
    // The device keeps the four setting bytes without the selector, hence mid(1).
    QCOMPARE(fixture.device->compressor(1), data.mid(1));
    // One emission for two requests: the read reports the values, the write reports nothing.
    QCOMPARE(emitted(spy),
        QStringList {QStringLiteral("1|3|20|100|%1").arg(enabled ? "true" : "false")});
}

void tst_ZrqControllerCompressorSettings::readOfAllOutputsSendsThreeFramesInOrder()
{
    GroupFixture<ZrqController_CompressorSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();
    // The channel count decides how many outputs a read() without an argument covers.
    fixture.group.setChannelCount(3);
    // The ratio equals the output's number, so each emission shows which output its values came
    // from.
    for (int output = 0; output < 3; ++output)
        fixture.device->setCompressor(output, quint8(output), 0, 0, 1);
    QSignalSpy spy(&fixture.group, &ZrqController_CompressorSettings::compressorRead);

    // All three wait in the queue together behind a held read: none is merged.
    fixture.device->setHoldReplies(true);
    fixture.group.read(0);
    // The held read must have reached the device before the record is cleared; its frame would
    // otherwise land among the three expected ones.
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    HidSimulator::clearReceivedFrames();
    fixture.group.read();
    fixture.device->setHoldReplies(false);
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kRead, kOpCompressorSettings, "\x40")),
            hex(frame(kRead, kOpCompressorSettings, "\x41")),
            hex(frame(kRead, kOpCompressorSettings, "\x42"))}));
    // Output 0 appears twice: once for the held read and once for the round.
    QCOMPARE(emitted(spy),
        (QStringList {"0|0|0|0|true", "0|0|0|0|true", "1|1|0|0|true", "2|2|0|0|true"}));
}

void tst_ZrqControllerCompressorSettings::quickWritesMergeOnlyForTheSameOutput_data()
{
    QTest::addColumn<int>("secondOutput");
    QTest::addColumn<QStringList>("writes");

    // The queued write carries the second write's values.
    QTest::newRow("same output") << 1 << QStringList {"4109081201"};
    // Both writes survive: 1, 2, 3 and off for output 1, then 9, 8, 0x12 = 18 and on for output 2.
    QTest::newRow("other output") << 2 << QStringList {"4101020300", "4209081201"};
}

void tst_ZrqControllerCompressorSettings::quickWritesMergeOnlyForTheSameOutput()
{
    QFETCH(int, secondOutput);
    QFETCH(QStringList, writes);

    GroupFixture<ZrqController_CompressorSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();

    // While the answer to this read is held back, the writes stay in the queue, where they can
    // merge.
    fixture.device->setHoldReplies(true);
    fixture.group.read(0);
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    fixture.group.write(1, 1, 2, 3, false);
    fixture.group.write(secondOutput, 9, 8, 18, true);
    // The held read counts as one. With the same output one write is left, which makes 2; with
    // another output both remain, which makes 3.
    QCOMPARE(fixture.liveRequests(), 1 + writes.size());
    fixture.device->setHoldReplies(false);
    QVERIFY(fixture.settle());

    // The record is not cleared in this test, so the held read's frame comes first.
    QStringList expected {hex(frame(kRead, kOpCompressorSettings, "\x40"))};
    for (const QString& data : qAsConst(writes))
        expected << hex(frame(kWrite, kOpCompressorSettings, QByteArray::fromHex(data.toLatin1())));
    QCOMPARE(sentFrames(), expected);
}

void tst_ZrqControllerCompressorSettings::outputAnsweredLateIsReportedInTheNextRound_data()
{
    QTest::addColumn<int>("lateOutput");
    QTest::addColumn<bool>("aheadOfTheNext");
    QTest::newRow("output 0, ahead of the next answer") << 0 << true;
    QTest::newRow("output 1, behind the next answer") << 1 << false;
    // The next answer is that of the next round's first read.
    QTest::newRow("output 2, ahead of the next answer") << 2 << true;
    QTest::newRow("output 2, behind the next answer") << 2 << false;
}

void tst_ZrqControllerCompressorSettings::outputAnsweredLateIsReportedInTheNextRound()
{
    QFETCH(int, lateOutput);
    QFETCH(bool, aheadOfTheNext);

    GroupFixture<ZrqController_CompressorSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.group.setChannelCount(3);
    // The outputs differ in ratio, decay and threshold, so a late answer credited to the wrong
    // output would show in the text.
    fixture.device->setCompressor(0, 5, 16, 80, 1);
    fixture.device->setCompressor(1, 3, 20, 100, 0);
    fixture.device->setCompressor(2, 10, 1, 120, 1);
    const QStringList outputs {"0|5|16|80|true", "1|3|20|100|false", "2|10|1|120|true"};
    // The filter picks out only the read of the chosen output, 0x40 plus its number. The other two
    // are answered in time.
    fixture.answerLate(aheadOfTheNext ? HidSimulator::LateReply::BeforeNextAnswer
                                      : HidSimulator::LateReply::AfterNextAnswer,
        HidSimulatorFrameFilter::of(
            HidSimulatorFrameFilter::Read, kOpCompressorSettings, 0x40 + lateOutput));
    QSignalSpy spy(&fixture.group, &ZrqController_CompressorSettings::compressorRead);

    // The outputs that answered in time are reported in the round, the late one in the next.
    fixture.group.read();
    QVERIFY(fixture.settle(kReadRoundMs));
    QStringList inTime = outputs;
    // With output 1 late, for example, outputs 0 and 2 are left, still in order.
    inTime.removeAt(lateOutput);
    QCOMPARE(emitted(spy), inTime);
    spy.clear();
    fixture.group.read();
    QVERIFY(fixture.settle(kReadRoundMs));
    // Each output exactly once: the late answer of the first round must neither add an emission
    // nor push out the right one.
    QCOMPARE(emitted(spy), outputs);
}

QTEST_MAIN(tst_ZrqControllerCompressorSettings)
#include "tst_zrqcontroller_compressorsettings.moc"
