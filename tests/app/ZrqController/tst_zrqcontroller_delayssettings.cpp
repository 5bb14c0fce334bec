/*
 * The three output delays are tested as they travel in one frame: a selector byte and then three
 * 16-bit values, high byte first. One test feeds the group prepared replies and checks which of
 * them are reported; the other writes delays, reads them back and compares the frames, the
 * device's stored values and the signal. As before, each request has to settle before its results
 * are compared.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "ZrqController_DelaysSettings.h"

using namespace ControllerTestSupport;

namespace {

constexpr quint8 kOpDelaySettings = 0x04;

} // namespace

class tst_ZrqControllerDelaysSettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void readEmitsBigEndianDelaysOfExactReplies_data();
    void readEmitsBigEndianDelaysOfExactReplies();
    void writeSendsBigEndianPairsAndTheDeviceKeepsThem();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerDelaysSettings::readEmitsBigEndianDelaysOfExactReplies_data()
{
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // After the selector 0x40 come 0x000c = 12, 0x0100 = 256 and 0x08e8 = 2280.
    QTest::newRow("three delays") << int(Data) << QByteArray::fromHex("40000c010008e8")
                                  << QStringList {"12 256 2280"};
    // Beyond the value list all the same: nothing is clamped.
    QTest::newRow("largest") << int(Data) << QByteArray::fromHex("40ffff0000ff00")
                             << QStringList {"65535 0 65280"};
    // Only seven bytes are accepted, one selector and three pairs. A reply one byte short or one
    // too long is dropped whole, and no delays are reported from the pairs that did arrive.
    QTest::newRow("six bytes") << int(Data) << QByteArray::fromHex("40000c010008") << QStringList();
    QTest::newRow("eight bytes") << int(Data) << QByteArray::fromHex("40000c010008e800")
                                 << QStringList();
    // The right length does not help if the selector is not the one that was asked for.
    QTest::newRow("other selector")
        << int(Data) << QByteArray::fromHex("41000c010008e8") << QStringList();
    QTest::newRow("Nack") << int(Nack) << QByteArray() << QStringList();
}

void tst_ZrqControllerDelaysSettings::readEmitsBigEndianDelaysOfExactReplies()
{
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_DelaysSettings> fixture;
    QVERIFY(fixture.connect());
    overrideNextReply(*fixture.device, kOpDelaySettings, 0x40, replyKind, reply);
    QSignalSpy spy(&fixture.group, &ZrqController_DelaysSettings::outputDelaysRead);

    fixture.group.readOutputDelays();
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(spy), expected);
    // Exactly one frame in every row, so a rejected reply is not followed by another read.
    QCOMPARE(sentFrames(), QStringList {hex(frame(kRead, kOpDelaySettings, "\x40"))});
}

void tst_ZrqControllerDelaysSettings::writeSendsBigEndianPairsAndTheDeviceKeepsThem()
{
    GroupFixture<ZrqController_DelaysSettings> fixture;
    QVERIFY(fixture.connect());
    QSignalSpy spy(&fixture.group, &ZrqController_DelaysSettings::outputDelaysRead);

    // 258 is 0x0102, whose bytes differ: sent in the wrong order it would arrive as 0x0201 = 513.
    fixture.group.writeOutputDelays({258, 0, 2280});
    QVERIFY(fixture.settle());
    fixture.group.readOutputDelays();
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kWrite, kOpDelaySettings, QByteArray::fromHex("400102000008e8"))),
            hex(frame(kRead, kOpDelaySettings, "\x40"))}));
    // The device's own copy is compared besides the value read back. A byte swap made both in
    // writing and in reading would cancel out in the signal, but not here.
    QCOMPARE(fixture.device->outputDelays(), (QList<quint16> {258, 0, 2280}));
    QCOMPARE(emitted(spy), QStringList {"258 0 2280"});
}

QTEST_MAIN(tst_ZrqControllerDelaysSettings)
#include "tst_zrqcontroller_delayssettings.moc"
