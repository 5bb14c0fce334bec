/*
 * Checks the reads and writes of gain values, where outputs use selector 0x40 and the front panel
 * uses 0x80 under one operation. Replies are accepted only with the matching selector and exactly
 * three gains, and they leave through a separate signal for each of the two. Writes are checked by
 * reading the gains back from the simulated device, which shows whether it stored or refused them.
 * The last test fixes the order in the queue: a write goes ahead of reads that are still waiting.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "ZrqController_GainsSettings.h"

using namespace ControllerTestSupport;

namespace {

// Outputs and front panel share this operation, so the selector alone tells their frames and
// replies apart.
constexpr quint8 kOpGainSettings = 0x03;

} // namespace

class tst_ZrqControllerGainsSettings : public LinkTestBase
{
    Q_OBJECT

private slots:
    void readsEmitOnlyExactReplies_data();
    void readsEmitOnlyExactReplies();
    void writeSendsTheGainsAsGivenAndTheDeviceKeepsThem_data();
    void writeSendsTheGainsAsGivenAndTheDeviceKeepsThem();
    void writeOvertakesQueuedReads();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerGainsSettings::readsEmitOnlyExactReplies_data()
{
    QTest::addColumn<bool>("frontPanel");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // After the selector, 10 20 48 are three gains in hexadecimal: 16, 32 and 72.
    QTest::newRow("outputs") << false << int(Data) << QByteArray::fromHex("40102048")
                             << QStringList {"16 32 72"};
    // The count has to be exact: a fourth gain is not cut off, it makes the whole reply unusable,
    // just as a missing third one does.
    QTest::newRow("outputs, four gains")
        << false << int(Data) << QByteArray::fromHex("4010204801") << QStringList();
    QTest::newRow("outputs, two gains")
        << false << int(Data) << QByteArray::fromHex("401020") << QStringList();
    // The length is right, but the selector belongs to the other read; the reply must not surface
    // through either signal.
    QTest::newRow("outputs with the front-panel selector")
        << false << int(Data) << QByteArray::fromHex("80102048") << QStringList();
    QTest::newRow("outputs Nack") << false << int(Nack) << QByteArray() << QStringList();
    QTest::newRow("outputs time-out") << false << int(NoReply) << QByteArray() << QStringList();
    QTest::newRow("front panel") << true << int(Data) << QByteArray::fromHex("80002448")
                                 << QStringList {"0 36 72"};
    QTest::newRow("front panel with the outputs selector")
        << true << int(Data) << QByteArray::fromHex("40002448") << QStringList();
    QTest::newRow("front panel Nack") << true << int(Nack) << QByteArray() << QStringList();
}

void tst_ZrqControllerGainsSettings::readsEmitOnlyExactReplies()
{
    QFETCH(bool, frontPanel);
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_GainsSettings> fixture;
    QVERIFY(fixture.connect());
    const quint8 selector = frontPanel ? 0x80 : 0x40;
    overrideNextReply(*fixture.device, kOpGainSettings, selector, replyKind, reply);
    // Both signals are watched, whichever read is started, so that a reply sent out through the
    // wrong one is caught.
    QSignalSpy outputs(&fixture.group, &ZrqController_GainsSettings::outputGainsRead);
    QSignalSpy panel(&fixture.group, &ZrqController_GainsSettings::frontPanelGainsRead);

    if (frontPanel)
        fixture.group.readFrontPanelGains();
    else
        fixture.group.readOutputGains();
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(frontPanel ? panel : outputs), expected);
    // The other signal has to stay silent, also in the rows where the reply is usable.
    QCOMPARE(emitted(frontPanel ? outputs : panel), QStringList());
    QCOMPARE(sentFrames(),
        QStringList {hex(frame(kRead, kOpGainSettings, QByteArray(1, char(selector))))});
}

void tst_ZrqControllerGainsSettings::writeSendsTheGainsAsGivenAndTheDeviceKeepsThem_data()
{
    QTest::addColumn<QList<quint8>>("gains");
    QTest::addColumn<QByteArray>("data");
    // What a read reports after the write. It differs from the written gains where the device
    // refuses them.
    QTest::addColumn<QStringList>("readBack");

    QTest::newRow("three gains") << QList<quint8> {10, 20, 30} << QByteArray::fromHex("400a141e")
                                 << QStringList {"10 20 30"};
    // Out of the value list's range all the same: nothing is clamped.
    QTest::newRow("beyond the list") << QList<quint8> {0, 72, 255}
                                     << QByteArray::fromHex("400048ff") << QStringList {"0 72 255"};
    // The device refuses it and keeps its gains.
    QTest::newRow("empty list") << QList<quint8>() << QByteArray::fromHex("40")
                                << QStringList {"1 2 3"};
}

void tst_ZrqControllerGainsSettings::writeSendsTheGainsAsGivenAndTheDeviceKeepsThem()
{
    QFETCH(QList<quint8>, gains);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, readBack);

    GroupFixture<ZrqController_GainsSettings> fixture;
    QVERIFY(fixture.connect());
    // Known starting gains make a refusal visible: after the empty write the read still gives 1, 2
    // and 3, while a successful write replaces them.
    fixture.device->setOutputGains(QByteArray::fromHex("010203"));
    QSignalSpy spy(&fixture.group, &ZrqController_GainsSettings::outputGainsRead);

    fixture.group.writeOutputGains(gains);
    // The write is completed before the read is posted, so the two are not in the queue together
    // and the read shows its result.
    QVERIFY(fixture.settle());
    fixture.group.readOutputGains();
    QVERIFY(fixture.settle());

    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kWrite, kOpGainSettings, data)),
            hex(frame(kRead, kOpGainSettings, "\x40"))}));
    QCOMPARE(emitted(spy), readBack);
}

void tst_ZrqControllerGainsSettings::writeOvertakesQueuedReads()
{
    GroupFixture<ZrqController_GainsSettings> fixture;
    QVERIFY(fixture.connect());
    fixture.expectEveryReply();

    fixture.device->setHoldReplies(true);
    fixture.group.readOutputGains();
    // The first read has to be on its way before anything else is posted. A frame already sent
    // cannot be overtaken, which fixes it as the first of the three.
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    fixture.group.readFrontPanelGains();
    // Posted last, yet expected ahead of the front-panel read, which is still in the queue at this
    // point.
    fixture.group.writeOutputGains({1, 2, 3});
    fixture.device->setHoldReplies(false);
    QVERIFY(fixture.settle());

    // Posted as read 0x40, read 0x80, write; sent as read 0x40, write, read 0x80.
    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kRead, kOpGainSettings, "\x40")),
            hex(frame(kWrite, kOpGainSettings, QByteArray::fromHex("40010203"))),
            hex(frame(kRead, kOpGainSettings, "\x80"))}));
}

QTEST_MAIN(tst_ZrqControllerGainsSettings)
#include "tst_zrqcontroller_gainssettings.moc"
