/*
 * Checks reading and writing of the digital mux status against a simulated device. Each test posts
 * a request, waits for the fixture to settle, and compares the emitted values and the frames sent.
 * A reply is accepted by selector and exact length, while the status value itself is passed on as
 * received.
 */
#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "ZrqController_SpecificFunctions.h"

using namespace ControllerTestSupport;

namespace {

constexpr quint8 kOpDeviceSpecificFunctions = 0xFD;

} // namespace

class tst_ZrqControllerSpecificFunctions : public LinkTestBase
{
    Q_OBJECT

private slots:
    void readEmitsTheMuxStatusOfExactReplies_data();
    void readEmitsTheMuxStatusOfExactReplies();
    void writeSendsTheStatusAndTheDeviceKeepsIt();

private:
    TestEnvironment m_environment;
};

void tst_ZrqControllerSpecificFunctions::readEmitsTheMuxStatusOfExactReplies_data()
{
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // A valid reply is two bytes, the selector 00 and the status, so 00 01 is emitted as 1.
    QTest::newRow("usb") << int(Data) << QByteArray::fromHex("0001") << QStringList {"1"};
    QTest::newRow("dante") << int(Data) << QByteArray::fromHex("0000") << QStringList {"0"};
    // Passed through without a range test.
    QTest::newRow("unknown source")
        << int(Data) << QByteArray::fromHex("0007") << QStringList {"7"};
    // The length is right but the selector is 01, so the 05 must not be emitted as a mux status.
    QTest::newRow("network delay selector")
        << int(Data) << QByteArray::fromHex("0105") << QStringList();
    QTest::newRow("one byte") << int(Data) << QByteArray::fromHex("00") << QStringList();
    QTest::newRow("three bytes") << int(Data) << QByteArray::fromHex("000100") << QStringList();
    QTest::newRow("Nack") << int(Nack) << QByteArray() << QStringList();
}

void tst_ZrqControllerSpecificFunctions::readEmitsTheMuxStatusOfExactReplies()
{
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    GroupFixture<ZrqController_SpecificFunctions> fixture;
    QVERIFY(fixture.connect());
    // Scripted for selector 0x00, the one the read sends, and set before the request is posted.
    overrideNextReply(*fixture.device, kOpDeviceSpecificFunctions, 0x00, replyKind, reply);
    QSignalSpy spy(&fixture.group, &ZrqController_SpecificFunctions::digitalMuxStatusRead);

    fixture.group.readDigitalMuxStatus();
    QVERIFY(fixture.settle());

    QCOMPARE(emitted(spy), expected);
    // The size is given explicitly because the selector is a zero byte, which a plain string
    // literal would treat as its end.
    QCOMPARE(sentFrames(),
        QStringList {hex(frame(kRead, kOpDeviceSpecificFunctions, QByteArray(1, '\0')))});
}

void tst_ZrqControllerSpecificFunctions::writeSendsTheStatusAndTheDeviceKeepsIt()
{
    GroupFixture<ZrqController_SpecificFunctions> fixture;
    QVERIFY(fixture.connect());
    QSignalSpy spy(&fixture.group, &ZrqController_SpecificFunctions::digitalMuxStatusRead);

    fixture.group.writeDigitalMuxStatus(1);
    // Lets the write finish before the read is posted, so the value read back is the one just
    // stored.
    QVERIFY(fixture.settle());
    fixture.group.readDigitalMuxStatus();
    QVERIFY(fixture.settle());

    // The write carries selector and status, the read the selector alone.
    QCOMPARE(sentFrames(),
        (QStringList {hex(frame(kWrite, kOpDeviceSpecificFunctions, QByteArray::fromHex("0001"))),
            hex(frame(kRead, kOpDeviceSpecificFunctions, QByteArray(1, '\0')))}));
    // Checked on the device as well as through the signal, so a mistake in reading cannot hide one
    // in writing.
    QCOMPARE(fixture.device->digitalMux(), quint8(1));
    QCOMPARE(emitted(spy), QStringList {"1"});
}

QTEST_MAIN(tst_ZrqControllerSpecificFunctions)
#include "tst_zrqcontroller_specificfunctions.moc"
