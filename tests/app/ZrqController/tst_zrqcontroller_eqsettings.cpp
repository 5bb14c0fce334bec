/*
 * Checks how EQ reads and writes travel between a controller group, its ZrqEqBand objects and a
 * simulated HID device. A reply is turned into band objects that exist only while the eqRead
 * signal is delivered, and a write takes over the bands it is given; several tests therefore count
 * or watch bands as well as frames. Data starts with a selector of 0x30 plus the channel, then an
 * on/off byte, then four bytes per band. The remaining tests cover the merging of queued writes,
 * edits that cannot be sent, and answers that arrive after their read has ended.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "RVEQBand.h"
#include "RVEq.h"
#include "ZrqController_EqSettings.h"
#include "ZrqEqBand.h"

#include <QPointer>

using namespace ControllerTestSupport;

namespace {

// Shared by reads and writes of an EQ. The channel is in the selector, so channel 1 is read with
// 0x31.
constexpr quint8 kOpEqSettings = 0x06;

// The new band belongs to parent until someone else deletes it. The type byte packs three things:
// 0x80 marks the band as used, 0x40 as enabled, and the low bits hold the type. So 0xC1 is type 1,
// used and enabled, while 0x82 is type 2, used but not enabled.
ZrqEqBand* makeBand(QObject* parent, quint8 typeByte, quint8 frequency, quint8 gain, quint8 q)
{
    auto* band = new ZrqEqBand(parent);
    band->setTypeByte(typeByte);
    band->setFrequency(frequency);
    band->setGain(gain);
    band->setQualityFactor(q);
    return band;
}

// What a receiver of eqRead sees, copied while the signal is delivered: the bands are released
// once it has returned.
struct EqReceiver
{
    // The lambda keeps a pointer to this object, so a receiver has to stay where it was created.
    // Its QObject member already rules out copying.
    explicit EqReceiver(ZrqController_EqSettings* group)
    {
        QObject::connect(group, &ZrqController_EqSettings::eqRead, &context,
            [this](int channel, bool enabled, const QList<ZrqEqBand*>& bands) {
                // One read becomes one line of text, such as "1|on|t1 e1 u1 f60 g36 q20". Plain
                // text can still be compared after the bands are gone, which pointers to them
                // could not.
                QStringList parts {QString::number(channel), enabled ? "on" : "off"};
                for (const ZrqEqBand* band : bands) {
                    parts << QStringLiteral("t%1 e%2 u%3 f%4 g%5 q%6")
                                 .arg(band->bandType())
                                 .arg(band->isEnabled())
                                 .arg(band->isUsed())
                                 .arg(band->frequency())
                                 .arg(band->gain())
                                 .arg(band->qualityFactor());
                }
                reads << parts.join('|');
            });
    }

    // Context of the connection: when it is destroyed together with the receiver, Qt drops the
    // connection, and the lambda cannot be called on a dead object.
    QObject context;
    QStringList reads;
};

} // namespace

class tst_ZrqControllerEqSettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void replyBecomesBandsInWireOrder_data();
    void replyBecomesBandsInWireOrder();
    void readOfAllChannelsSendsOneFramePerChannel();
    void bandsOfReadsAreReleasedByTheGroup();
    void writeSendsEveryBandAndReleasesThem_data();
    void writeSendsEveryBandAndReleasesThem();
    void editsThatCannotBeSentLeaveNoBands_data();
    void editsThatCannotBeSentLeaveNoBands();
    void quickWritesMergeOnlyWithTheSameBandCount_data();
    void quickWritesMergeOnlyWithTheSameBandCount();
    void channelAnsweredLateIsReportedInTheNextRound_data();
    void channelAnsweredLateIsReportedInTheNextRound();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerEqSettings::replyBecomesBandsInWireOrder_data()
{
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // Byte by byte: 31 is channel 1, 01 is on, and c1 3c 24 14 is one band with type byte 0xC1,
    // frequency 60, gain 36 and quality 20.
    QTest::newRow("one band") << int(Data) << QByteArray::fromHex("3101c13c2414")
                              << QStringList {"1|on|t1 e1 u1 f60 g36 q20"};
    // Selector and off byte; the loop adds eight bands of four bytes, 34 bytes in all.
    QByteArray eight = QByteArray::fromHex("3100");
    QStringList eightBands {"1", "off"};
    for (int k = 0; k < 8; ++k) {
        // The values differ from band to band, so a changed order would show. For k = 3 the bytes
        // are 80 1e 03 25, expected as "t0 e0 u1 f30 g3 q37".
        eight += QByteArray::fromHex("80") + char(10 * k) + char(k) + char(40 - k);
        eightBands << QStringLiteral("t0 e0 u1 f%1 g%2 q%3").arg(10 * k).arg(k).arg(40 - k);
    }
    QTest::newRow("eight bands") << int(Data) << eight << QStringList {eightBands.join('|')};
    // Any value other than 0 is on; the band type is not tested.
    QTest::newRow("packed type only") << int(Data) << QByteArray::fromHex("310205010203")
                                      << QStringList {"1|on|t5 e0 u0 f1 g2 q3"};
    QTest::newRow("no band") << int(Data) << QByteArray::fromHex("3001") << QStringList();
    QTest::newRow("three bytes") << int(Data) << QByteArray::fromHex("3001c1") << QStringList();
    QTest::newRow("five bytes") << int(Data) << QByteArray::fromHex("3001c13c24") << QStringList();
    QTest::newRow("seven bytes") << int(Data) << QByteArray::fromHex("3001c13c2414c1")
                                 << QStringList();
    QTest::newRow("output selector")
        << int(Data) << QByteArray::fromHex("4001c13c2414") << QStringList();
    QTest::newRow("Nack") << int(Nack) << QByteArray() << QStringList();
}

void tst_ZrqControllerEqSettings::replyBecomesBandsInWireOrder()
{
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_EqSettings> fixture;
    QVERIFY(fixture.connect());
    overrideNextReply(*fixture.device, kOpEqSettings, 0x31, replyKind, reply);
    // Connected before the read, since the bands can be looked at only during the signal.
    EqReceiver receiver(&fixture.group);

    fixture.group.read(1);
    QVERIFY(fixture.settle());

    QCOMPARE(receiver.reads, expected);
    QCOMPARE(sentFrames(), QStringList {hex(frame(kRead, kOpEqSettings, "\x31"))});
    // The search goes through the group's children at all depths, so a band still held there after
    // the signal is found.
    QCOMPARE(fixture.group.findChildren<ZrqEqBand*>().size(), 0);
}

void tst_ZrqControllerEqSettings::readOfAllChannelsSendsOneFramePerChannel()
{
    GroupFixture<ZrqController_EqSettings> fixture;
    QVERIFY(fixture.connect());
    // A read without a channel covers the channels from 0 up to this count, in ascending order and
    // with one frame for each.
    fixture.group.setChannelCount(2);
    fixture.device->setEq(0, true, QByteArray::fromHex("c13c2414"));
    fixture.device->setEq(1, false, QByteArray());
    EqReceiver receiver(&fixture.group);

    fixture.group.read();
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(),
        (QStringList {
            hex(frame(kRead, kOpEqSettings, "\x30")), hex(frame(kRead, kOpEqSettings, "\x31"))}));
    // Channel 1 has no band: its reply of two bytes is not used.
    QCOMPARE(receiver.reads, QStringList {"0|on|t1 e1 u1 f60 g36 q20"});
}

void tst_ZrqControllerEqSettings::bandsOfReadsAreReleasedByTheGroup()
{
    GroupFixture<ZrqController_EqSettings> fixture;
    QVERIFY(fixture.connect());
    QByteArray bands;
    // Eight equal bands make 32 bytes per channel; their values do not matter here, only their
    // number.
    for (int k = 0; k < 8; ++k)
        bands += QByteArray::fromHex("c13c2414");
    fixture.device->setEq(0, true, bands);
    fixture.device->setEq(1, true, bands);
    // A receiver that applies nothing, as an editor in use.
    int reads = 0;
    // The comparison adds 1 for a list of eight bands and 0 otherwise, so a shortened list lowers
    // the total.
    QObject::connect(&fixture.group, &ZrqController_EqSettings::eqRead, &fixture.group,
        [&reads](int, bool, const QList<ZrqEqBand*>& list) { reads += list.size() == 8; });

    for (int round = 0; round < 100; ++round) {
        fixture.group.read();
        QVERIFY(fixture.settle());
    }

    // 100 rounds with two channels each give 200 full lists. The channel count is not set in this
    // test, so the figure rests on the group's default being two.
    QCOMPARE(reads, 200);
    // Objects marked for later deletion still exist until the event loop has run; without this
    // step they could be counted as left over.
    flushEvents();
    QCOMPARE(fixture.group.findChildren<ZrqEqBand*>().size(), 0);
}

void tst_ZrqControllerEqSettings::writeSendsEveryBandAndReleasesThem_data()
{
    QTest::addColumn<int>("bandCount");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("readBack");

    QTest::newRow("one band") << 1 << QByteArray::fromHex("3001c13c2414")
                              << QStringList {"0|on|t1 e1 u1 f60 g36 q20"};
    // The second band is 82 78 0a 28: type 2, used but not enabled, frequency 120, gain 10,
    // quality 40.
    QTest::newRow("two bands") << 2 << QByteArray::fromHex("3001c13c241482780a28")
                               << QStringList {"0|on|t1 e1 u1 f60 g36 q20|t2 e0 u1 f120 g10 q40"};
    // The device takes an EQ without bands; its reply of two bytes is not used.
    QTest::newRow("no band") << 0 << QByteArray::fromHex("3001") << QStringList();
}

void tst_ZrqControllerEqSettings::writeSendsEveryBandAndReleasesThem()
{
    QFETCH(int, bandCount);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, readBack);

    GroupFixture<ZrqController_EqSettings> fixture;
    QVERIFY(fixture.connect());
    // Stands in for the owner of the bands. It outlives the checks below, so bands that vanish
    // earlier were deleted by the group and not along with their parent.
    QObject editor;
    const QList<ZrqEqBand*> all {
        makeBand(&editor, 0xC1, 60, 36, 20), makeBand(&editor, 0x82, 120, 10, 40)};
    // Bands that are not handed over stay with the editor and are deleted with it at the end of
    // the test.
    const QList<ZrqEqBand*> bands = all.mid(0, bandCount);
    // A QPointer turns null when its object is destroyed. The pointers have to be taken before the
    // write, because the plain ones in bands may dangle afterwards.
    QList<QPointer<ZrqEqBand>> watched;
    for (ZrqEqBand* band : bands)
        watched << band;
    EqReceiver receiver(&fixture.group);

    fixture.group.write(0, true, bands);
    // The write has to be finished before the read is posted, so that the read shows what the
    // device stored.
    QVERIFY(fixture.settle());
    fixture.group.read(0);
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(),
        (QStringList {
            hex(frame(kWrite, kOpEqSettings, data)), hex(frame(kRead, kOpEqSettings, "\x30"))}));
    // The device keeps what follows the selector: the on/off byte and the bands, so 9 bytes for
    // two bands.
    QCOMPARE(fixture.device->eq(0), data.mid(1));
    QCOMPARE(receiver.reads, readBack);
    for (const QPointer<ZrqEqBand>& band : qAsConst(watched))
        QVERIFY(band.isNull());
}

void tst_ZrqControllerEqSettings::editsThatCannotBeSentLeaveNoBands_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("channel");

    // Two different reasons for a write to go nowhere: nothing is connected, or the device is
    // there but channel 5 is not one of its EQ channels.
    QTest::newRow("no device") << false << 0;
    QTest::newRow("channel out of range") << true << 5;
}

// Each edit of an EQ composes its bands anew and hands them to the group.
void tst_ZrqControllerEqSettings::editsThatCannotBeSentLeaveNoBands()
{
    QFETCH(bool, connected);
    QFETCH(int, channel);

    GroupFixture<ZrqController_EqSettings> fixture;
    if (connected)
        QVERIFY(fixture.connect());
    RVEq eq;
    eq.setChannelIndex(uchar(channel));
    // An edit reaches the group through this connection: changing a band makes the EQ emit its
    // request, and the group receives a fresh list of bands to write.
    QObject::connect(
        &eq, &RVEq::notifyRequestToWrite, &fixture.group, &ZrqController_EqSettings::write);
    QVERIFY(eq.addBand(60, 36, 20));
    // Whatever adding the band left pending is dealt with first, so that the count taken next is a
    // stable baseline.
    flushEvents();
    const int before = eq.findChildren<ZrqEqBand*>().size();

    RVEQBand* band = eq.bandAt(0);
    QVERIFY(band);
    // The gain runs from 0 to 71 and starts over, so it differs from the previous one at each
    // step, also at the first, where it goes from 36 to 0. No edit can be skipped as unchanged.
    for (int edit = 0; edit < 500; ++edit)
        band->setGain(uchar(edit % 72));
    flushEvents();

    // One band left behind per edit would put the count 500 above the baseline.
    QCOMPARE(eq.findChildren<ZrqEqBand*>().size(), before);
    QCOMPARE(fixture.liveRequests(), 0);
    QCOMPARE(HidSimulator::receivedFrames().size(), 0);
}

void tst_ZrqControllerEqSettings::quickWritesMergeOnlyWithTheSameBandCount_data()
{
    QTest::addColumn<int>("secondChannel");
    QTest::addColumn<int>("secondBands");
    QTest::addColumn<QStringList>("writes");

    // A merged write leaves one frame carrying the second write's data.
    QTest::newRow("same channel and count") << 0 << 1 << QStringList {"3001c13c2414"};
    // The frames differ in length here, so the second write does not replace the first, and both
    // are sent in the order in which they were posted.
    QTest::newRow("same channel, more bands")
        << 0 << 2 << QStringList {"300001010203", "3001c13c241482780a28"};
    QTest::newRow("other channel") << 1 << 1 << QStringList {"300001010203", "3101c13c2414"};
}

void tst_ZrqControllerEqSettings::quickWritesMergeOnlyWithTheSameBandCount()
{
    QFETCH(int, secondChannel);
    QFETCH(int, secondBands);
    QFETCH(QStringList, writes);

    GroupFixture<ZrqController_EqSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();
    QObject editor;

    // A read holds the processor while both writes are posted.
    fixture.device->setHoldReplies(true);
    fixture.group.read(1);
    // Without this wait the read might still be in the queue, and the writes would not be certain
    // to meet there.
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    // Sent on its own, this write reads 30 00 01 01 02 03: channel 0, off, type byte 0x01, then 1,
    // 2 and 3. Finding it among the frames means that it was not merged.
    fixture.group.write(0, false, {makeBand(&editor, 0x01, 1, 2, 3)});
    const QList<ZrqEqBand*> second {
        makeBand(&editor, 0xC1, 60, 36, 20), makeBand(&editor, 0x82, 120, 10, 40)};
    fixture.group.write(secondChannel, true, second.mid(0, secondBands));
    fixture.device->setHoldReplies(false);
    QVERIFY(fixture.settle());

    // The held read was already on its way, so its frame comes first in all rows.
    QStringList expected {hex(frame(kRead, kOpEqSettings, "\x31"))};
    for (const QString& data : qAsConst(writes))
        expected << hex(frame(kWrite, kOpEqSettings, QByteArray::fromHex(data.toLatin1())));
    QCOMPARE(sentFrames(), expected);
}

void tst_ZrqControllerEqSettings::channelAnsweredLateIsReportedInTheNextRound_data()
{
    QTest::addColumn<int>("lateChannel");
    QTest::addColumn<bool>("aheadOfTheNext");
    QTest::newRow("channel 0, ahead of the next answer") << 0 << true;
    QTest::newRow("channel 0, behind the next answer") << 0 << false;
    // The next answer is that of the next round's first read.
    QTest::newRow("channel 1, ahead of the next answer") << 1 << true;
    QTest::newRow("channel 1, behind the next answer") << 1 << false;
}

void tst_ZrqControllerEqSettings::channelAnsweredLateIsReportedInTheNextRound()
{
    QFETCH(int, lateChannel);
    QFETCH(bool, aheadOfTheNext);

    GroupFixture<ZrqController_EqSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.group.setChannelCount(2);
    fixture.device->setEq(0, true, QByteArray::fromHex("c13c2414"));
    fixture.device->setEq(1, false, QByteArray::fromHex("c2501a10"));
    // Bytes c2 50 1a 10 of channel 1 stand for type 2, enabled and used, frequency 80, gain 26 and
    // quality 16. The channels differ in all values except the two flags, so an answer credited to
    // the wrong channel is noticed.
    const QStringList channels {"0|on|t1 e1 u1 f60 g36 q20", "1|off|t2 e1 u1 f80 g26 q16"};
    // Only the read of the chosen channel is answered late; the selector in the filter keeps the
    // other one punctual.
    fixture.answerLate(aheadOfTheNext ? HidSimulator::LateReply::BeforeNextAnswer
                                      : HidSimulator::LateReply::AfterNextAnswer,
        HidSimulatorFrameFilter::of(
            HidSimulatorFrameFilter::Read, kOpEqSettings, 0x30 + lateChannel));
    EqReceiver receiver(&fixture.group);

    // The channel that answered in time is reported in the round, the late one in the next.
    fixture.group.read();
    QVERIFY(fixture.settle(kReadRoundMs));
    QStringList inTime = channels;
    inTime.removeAt(lateChannel);
    QCOMPARE(receiver.reads, inTime);
    // Emptied between the rounds, so that the last comparison sees the second round alone.
    receiver.reads.clear();
    fixture.group.read();
    QVERIFY(fixture.settle(kReadRoundMs));
    // Both channels appear once and in order: the stale answer neither adds a report nor takes the
    // place of another channel's answer.
    QCOMPARE(receiver.reads, channels);
}

QTEST_MAIN(tst_ZrqControllerEqSettings)
#include "tst_zrqcontroller_eqsettings.moc"
