/*
 * Checks the routing values, called patches here, of outputs and of pre-processing channels, which
 * share one operation but use different selector ranges and signals. A patch takes two bytes: the
 * selector, which also carries the channel number, and the value. The tests follow reads of all
 * channels through the queue, match replies to the channel asked for, read written values back
 * from the simulated device, and cover answers that arrive late. Late answers matter because the
 * next round must still report each output once and with its own value.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "ZrqController_PatchSettings.h"

using namespace ControllerTestSupport;

namespace {

// The selector is 0x40 plus the output number, or 0x30 plus the pre-processing channel, so 0x42 is
// output 2 and 0x31 is pre-processing channel 1.
constexpr quint8 kOpPatchSettings = 0x05;

} // namespace

class tst_ZrqControllerPatchSettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void readOfAllChannelsSendsOneFramePerChannelInOrder_data();
    void readOfAllChannelsSendsOneFramePerChannelInOrder();
    void replyReportsItsOwnChannel_data();
    void replyReportsItsOwnChannel();
    void writeSendsSelectorAndValueAndTheDeviceKeepsIt_data();
    void writeSendsSelectorAndValueAndTheDeviceKeepsIt();
    void outputAnsweredLateIsReportedInTheNextRound_data();
    void outputAnsweredLateIsReportedInTheNextRound();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerPatchSettings::readOfAllChannelsSendsOneFramePerChannelInOrder_data()
{
    QTest::addColumn<bool>("outputs");
    // One byte per expected frame, in the order of sending: 40 41 42 stands for reads of outputs
    // 0, 1 and 2.
    QTest::addColumn<QByteArray>("selectors");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("outputs") << true << QByteArray::fromHex("404142")
                             << QStringList {"0|1", "1|2", "2|3"};
    QTest::newRow("pre-processing")
        << false << QByteArray::fromHex("3031") << QStringList {"0|5", "1|10"};
}

void tst_ZrqControllerPatchSettings::readOfAllChannelsSendsOneFramePerChannelInOrder()
{
    QFETCH(bool, outputs);
    QFETCH(QByteArray, selectors);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_PatchSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();
    // Reads without a channel go by these counts: three frames for the outputs, two for
    // pre-processing.
    fixture.group.setOutputChannelCount(3);
    fixture.group.setPreProcessingChannelCount(2);
    // The values differ between channels, so a value reported for the wrong channel does not go
    // unnoticed.
    fixture.device->setOutputPatch(0, 1);
    fixture.device->setOutputPatch(1, 2);
    fixture.device->setOutputPatch(2, 3);
    fixture.device->setPreProcessingPatch(0, 5);
    fixture.device->setPreProcessingPatch(1, 10);
    // One spy can serve both cases because the two signals have the same argument types; the
    // conditional expression would not compile otherwise.
    QSignalSpy spy(&fixture.group,
        outputs ? &ZrqController_PatchSettings::outputPatchRead
                : &ZrqController_PatchSettings::preProcessingPatchRead);

    // All reads wait in the queue together: reads of different channels are not merged.
    fixture.device->setHoldReplies(true);
    // This read only keeps the processor busy, so that the reads under test pile up behind it.
    fixture.group.readOutputPatch(1);
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    // Drops the frame of the blocking read, leaving only the reads under test for the comparison.
    HidSimulator::clearReceivedFrames();
    spy.clear();
    if (outputs)
        fixture.group.readOutputPatch();
    else
        fixture.group.readPreProcessingPatch();
    fixture.device->setHoldReplies(false);
    QVERIFY(fixture.settle());

    QStringList frames;
    for (const char selector : selectors)
        frames << hex(frame(kRead, kOpPatchSettings, QByteArray(1, selector)));
    QCOMPARE(sentFrames(), frames);
    // The blocking read is an output read too, and its answer arrives after the spy was emptied.
    // In the outputs row the spy holds 1|2, 0|1, 1|2, 2|3, and the first entry belongs to that
    // read. The pre-processing spy does not see it.
    if (outputs)
        spy.removeFirst();
    QCOMPARE(emitted(spy), expected);
}

void tst_ZrqControllerPatchSettings::replyReportsItsOwnChannel_data()
{
    QTest::addColumn<bool>("outputs");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // In 41 03 the selector names output 1, and the value 3 has its two lowest bits set, one for
    // each source.
    QTest::newRow("output 1 fed by both")
        << true << int(Data) << QByteArray::fromHex("4103") << QStringList {"1|3"};
    // A reply for another output answers no read of this one.
    QTest::newRow("another output")
        << true << int(Data) << QByteArray::fromHex("4f01") << QStringList();
    QTest::newRow("pre-processing selector to output")
        << true << int(Data) << QByteArray::fromHex("3001") << QStringList();
    // A patch reply is exactly two bytes long; one without a value and one with a byte too many
    // are both dropped.
    QTest::newRow("output, one byte")
        << true << int(Data) << QByteArray::fromHex("41") << QStringList();
    QTest::newRow("output, three bytes")
        << true << int(Data) << QByteArray::fromHex("410300") << QStringList();
    QTest::newRow("output Nack") << true << int(Nack) << QByteArray() << QStringList();
    // The value is a bit mask of inputs: 5 is binary 101, which means inputs 0 and 2.
    QTest::newRow("right channel from inputs 0 and 2")
        << false << int(Data) << QByteArray::fromHex("3105") << QStringList {"1|5"};
    QTest::newRow("output selector to pre-processing")
        << false << int(Data) << QByteArray::fromHex("4105") << QStringList();
}

void tst_ZrqControllerPatchSettings::replyReportsItsOwnChannel()
{
    QFETCH(bool, outputs);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_PatchSettings> fixture;
    QVERIFY(fixture.connect());
    // Both kinds are tested on channel 1, so a reply that is usable has to report channel 1 as
    // well.
    const quint8 selector = outputs ? 0x41 : 0x31;
    overrideNextReply(*fixture.device, kOpPatchSettings, selector, replyKind, reply);
    QSignalSpy outputSpy(&fixture.group, &ZrqController_PatchSettings::outputPatchRead);
    QSignalSpy preProcessingSpy(
        &fixture.group, &ZrqController_PatchSettings::preProcessingPatchRead);

    if (outputs)
        fixture.group.readOutputPatch(1);
    else
        fixture.group.readPreProcessingPatch(1);
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(outputs ? outputSpy : preProcessingSpy), expected);
    // A reply must not leave through the signal of the other kind, not even when its selector
    // belongs to that kind.
    QCOMPARE(emitted(outputs ? preProcessingSpy : outputSpy), QStringList());
    QCOMPARE(sentFrames(),
        QStringList {hex(frame(kRead, kOpPatchSettings, QByteArray(1, char(selector))))});
}

void tst_ZrqControllerPatchSettings::writeSendsSelectorAndValueAndTheDeviceKeepsIt_data()
{
    QTest::addColumn<bool>("outputs");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("output 2 from the left") << true << 2 << 1 << QByteArray::fromHex("4201");
    QTest::newRow("pre-processing 0 from nothing")
        << false << 0 << 0 << QByteArray::fromHex("3000");
    // 0x3F has its six lowest bits set, one for each input.
    QTest::newRow("pre-processing 1 from every input")
        << false << 1 << 0x3F << QByteArray::fromHex("313f");
}

void tst_ZrqControllerPatchSettings::writeSendsSelectorAndValueAndTheDeviceKeepsIt()
{
    QFETCH(bool, outputs);
    QFETCH(int, channel);
    QFETCH(int, value);
    QFETCH(QByteArray, data);

    GroupFixture<ZrqController_PatchSettings> fixture;
    QVERIFY(fixture.connect());
    // Starts from a value that no row writes (they use 1, 0 and 0x3F), so reading back the row's
    // value shows that the write took effect.
    fixture.device->setOutputPatch(channel, 0x0F);
    fixture.device->setPreProcessingPatch(channel, 0x0F);
    QSignalSpy spy(&fixture.group,
        outputs ? &ZrqController_PatchSettings::outputPatchRead
                : &ZrqController_PatchSettings::preProcessingPatchRead);

    if (outputs)
        fixture.group.writeOutputPatch(channel, uchar(value));
    else
        fixture.group.writePreProcessingPatch(channel, uchar(value));
    QVERIFY(fixture.settle());
    if (outputs)
        fixture.group.readOutputPatch(channel);
    else
        fixture.group.readPreProcessingPatch(channel);
    QVERIFY(fixture.settle());

    // The read carries only the first byte of the written data: after a write of 42 01 comes a
    // read with 42.
    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kWrite, kOpPatchSettings, data)),
            hex(frame(kRead, kOpPatchSettings, data.left(1)))}));
    QCOMPARE(emitted(spy), QStringList {QStringLiteral("%1|%2").arg(channel).arg(value)});
}

void tst_ZrqControllerPatchSettings::outputAnsweredLateIsReportedInTheNextRound_data()
{
    // Index of the output whose answer is delayed; it is also used as the position of its entry in
    // the list of expected reports.
    QTest::addColumn<int>("lateOutput");
    QTest::addColumn<bool>("aheadOfTheNext");
    QTest::newRow("output 0, ahead of the next answer") << 0 << true;
    QTest::newRow("output 0, behind the next answer") << 0 << false;
    // The next answer is that of the next round's first read.
    QTest::newRow("output 1, ahead of the next answer") << 1 << true;
    QTest::newRow("output 1, behind the next answer") << 1 << false;
}

void tst_ZrqControllerPatchSettings::outputAnsweredLateIsReportedInTheNextRound()
{
    QFETCH(int, lateOutput);
    QFETCH(bool, aheadOfTheNext);

    GroupFixture<ZrqController_PatchSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.group.setOutputChannelCount(2);
    fixture.device->setOutputPatch(0, 1);
    fixture.device->setOutputPatch(1, 2);
    const QStringList outputs {"0|1", "1|2"};
    // Only the read with the selector of the late output is affected. The other answer comes in
    // time, and the late one is delivered just before or just after the next answer.
    fixture.answerLate(aheadOfTheNext ? HidSimulator::LateReply::BeforeNextAnswer
                                      : HidSimulator::LateReply::AfterNextAnswer,
        HidSimulatorFrameFilter::of(
            HidSimulatorFrameFilter::Read, kOpPatchSettings, 0x40 + lateOutput));
    QSignalSpy spy(&fixture.group, &ZrqController_PatchSettings::outputPatchRead);

    // The output that answered in time is reported in the round, the late one in the next.
    fixture.group.readOutputPatch();
    // The round contains a read that gets no answer in time, so settling is given the limit for a
    // whole round of reads.
    QVERIFY(fixture.settle(kReadRoundMs));
    QStringList inTime = outputs;
    // With output 0 late, "1|2" remains to be reported in the first round; with output 1 late,
    // "0|1" does.
    inTime.removeAt(lateOutput);
    QCOMPARE(emitted(spy), inTime);
    spy.clear();
    fixture.group.readOutputPatch();
    QVERIFY(fixture.settle(kReadRoundMs));
    // The late answer must not cause an additional report or be taken for the other output: the
    // second round gives both outputs once, in order.
    QCOMPARE(emitted(spy), outputs);
}

QTEST_MAIN(tst_ZrqControllerPatchSettings)
#include "tst_zrqcontroller_patchsettings.moc"
