/*
 * Checks the simulated device on its own: decoded request frames go straight into respond(), and
 * the replies are compared as text. Every exchange is built with request() and, but for the lock
 * status, read back with replies(), both through the simulator's codec. In the expected texts the
 * reply type is the request's type plus 0x80 when the device accepts and plus 0xC0 when it
 * refuses, so a write gives 81 or c1 and a read 80 or c0. Each test function run makes its own
 * device, so settings carry over only between the steps of one run, and there the order matters.
 */
#include "HidSimulatorDeviceResponder.h"
#include "HidSimulatorFrameCodec.h"
#include "HidSimulatorProfiles.h"

#include <QtTest>

#include <memory>

namespace {

using Override = HidSimulatorDeviceResponder::ReplyOverride;

// Encoding and then decoding fills both the parsed fields and the raw bytes, which the fallback
// test compares.
HidSimulatorFrame request(quint8 commandType, quint8 operationCode, const QByteArray& data)
{
    return HidSimulatorFrameCodec::decode(
        HidSimulatorFrameCodec::encode(commandType, operationCode, data))
        .frame;
}

// The replies as "command type/operation code/data" in hex, one per frame.
QStringList replies(const QList<QByteArray>& frames)
{
    QStringList texts;
    for (const QByteArray& bytes : frames) {
        const HidSimulatorFrame frame = HidSimulatorFrameCodec::decode(bytes).frame;
        // Type and operation code are padded to two digits: type 0x81, code 0x03 and data 40 0a
        // give "81/03/400a". An Ack without data ends in the slash, and a request left unanswered
        // gives an empty list, not an empty text.
        texts << QStringLiteral("%1/%2/%3")
                     .arg(frame.commandType, 2, 16, QLatin1Char('0'))
                     .arg(frame.operationCode, 2, 16, QLatin1Char('0'))
                     .arg(QString::fromLatin1(frame.data.toHex()));
    }
    return texts;
}

// Records what reaches it and answers with an empty Ack.
class RecordingResponder : public HidSimulatorResponder
{
public:
    QList<QByteArray> respond(const HidSimulatorFrame& frame) override
    {
        received << frame.bytes;
        // The missing data marks the answer as the fallback's: it reads "80/02/", while the
        // device's own refusal of the same frame reads "c0/02/01".
        return {ackFor(frame, QByteArray())};
    }

    QList<QByteArray> received;
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot whose name ends in _data
// supplies the rows for the test it is named after. The class is declared in a .cpp, so the moc
// include at the end of the file is needed to build it.
class tst_HidSimulatorDeviceResponder : public QObject
{
    Q_OBJECT

private slots:
    void writesOfAcceptedLengthChangeLaterReads_data();
    void writesOfAcceptedLengthChangeLaterReads();
    void framesOfOperationsNotModelledGoToTheFallback();
    void lockAndUnlockFollowTheDevicePin();
    void overridesAreUsedInOrderForTheirCount();
    void profilesPutTheModeSwitchWhereTheyNameIt_data();
    void profilesPutTheModeSwitchWhereTheyNameIt();
    void uploadedPresetIsWhatTheDeviceReports_data();
    void uploadedPresetIsWhatTheDeviceReports();
};

void tst_HidSimulatorDeviceResponder::writesOfAcceptedLengthChangeLaterReads_data()
{
    QTest::addColumn<int>("operationCode");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QString>("writeReply");
    QTest::addColumn<QString>("readReply");

    // The first data byte selects the item, here 0x40, and three values follow. An accepted write
    // is echoed whole, a refused one returns only the item byte.
    QTest::newRow("gains") << 0x03 << QByteArray::fromHex("400a141e") << "81/03/400a141e"
                           << "80/03/400a141e";
    // One value is missing. The zeros read back show that the two values sent were not stored
    // either.
    QTest::newRow("gains, two") << 0x03 << QByteArray::fromHex("400a14") << "c1/03/40"
                                << "80/03/40000000";
    QTest::newRow("front panel is read only")
        << 0x03 << QByteArray::fromHex("80010203") << "c1/03/80"
        << "80/03/80000000";
    // After 31 01 come bands of four bytes each, here c13c2414 and 82780a28.
    QTest::newRow("eq, two bands")
        << 0x06 << QByteArray::fromHex("3101c13c241482780a28") << "81/06/3101c13c241482780a28"
        << "80/06/3101c13c241482780a28";
    QTest::newRow("eq, band cut short") << 0x06 << QByteArray::fromHex("3101c13c24") << "c1/06/31"
                                        << "80/06/3100";
    // 2 + 9 * 4 = 38 bytes, all whole bands, so this row is refused for the number of bands and
    // not for a cut one.
    QByteArray nineBands = QByteArray::fromHex("3101");
    for (int k = 0; k < 9; ++k)
        nineBands += QByteArray::fromHex("c13c2414");
    QTest::newRow("eq, nine bands") << 0x06 << nineBands << "c1/06/31"
                                    << "80/06/3100";
    QTest::newRow("compressor") << 0x07 << QByteArray::fromHex("4203146401") << "81/07/4203146401"
                                << "80/07/4203146401";
    // The mode byte stays the device's.
    QTest::newRow("speaker variants") << 0x08 << QByteArray::fromHex("010201") << "81/08/010201"
                                      << "80/08/01000201";
    // A write shaped like the read reply, mode byte included, is refused as a whole: the variants
    // 02 01 stay at zero too.
    QTest::newRow("speaker mode byte") << 0x08 << QByteArray::fromHex("01050201") << "c1/08/01"
                                       << "80/08/01000000";
    QTest::newRow("speaker presets are read only")
        << 0x08 << QByteArray::fromHex("00414231595930") << "c1/08/00"
        << "80/08/00" + QString::fromLatin1(QByteArray("XX0XX0").toHex());
    QTest::newRow("unknown item") << 0x05 << QByteArray::fromHex("4501") << "c1/05/45"
                                  << "c0/05/45";
}

void tst_HidSimulatorDeviceResponder::writesOfAcceptedLengthChangeLaterReads()
{
    QFETCH(int, operationCode);
    QFETCH(QByteArray, write);
    QFETCH(QString, writeReply);
    QFETCH(QString, readReply);

    HidSimulatorDeviceResponder device;
    QCOMPARE(replies(device.respond(request(0x01, quint8(operationCode), write))),
        QStringList {writeReply});
    // The first byte of the write is its item, so the read asks for what was just written:
    // 400a141e is followed by a read of 40.
    QCOMPARE(replies(device.respond(request(0x00, quint8(operationCode), write.left(1)))),
        QStringList {readReply});
}

void tst_HidSimulatorDeviceResponder::framesOfOperationsNotModelledGoToTheFallback()
{
    HidSimulatorDeviceResponder device;
    auto fallback = std::make_shared<RecordingResponder>();
    device.setFallback(fallback);
    const HidSimulatorFrame firmware = request(0x00, 0x02, QByteArray::fromHex("01"));
    const HidSimulatorFrame null = request(0x00, 0x00, QByteArray());

    QCOMPARE(replies(device.respond(firmware)), QStringList {"80/02/"});
    QCOMPARE(replies(device.respond(null)), QStringList {"80/00/"});
    QCOMPARE(replies(device.respond(request(0x00, 0x01, "\x04"))),
        QStringList {"80/01/04" + QString::fromLatin1(QByteArray("main mode").toHex())});
    // Only the two unmodelled frames arrive, unchanged and in order; the read of operation 0x01
    // was answered by the device itself.
    QCOMPARE(fallback->received, (QList<QByteArray> {firmware.bytes, null.bytes}));

    device.setFallback(nullptr);
    QCOMPARE(replies(device.respond(firmware)), QStringList {"c0/02/01"});
}

void tst_HidSimulatorDeviceResponder::lockAndUnlockFollowTheDevicePin()
{
    HidSimulatorDeviceResponder device;
    // The data is 01 to lock or 00 to unlock, the PIN's length, then its digits as ASCII. A
    // well-formed request gets an Ack even when the PIN is wrong, and the second reply byte tells
    // the result: 01 04 39393939 gives 01 00 and leaves the device unlocked.
    const auto security = [&device](const char* hexData) {
        return replies(device.respond(request(0x01, 0x09, QByteArray::fromHex(hexData))));
    };
    const auto status = [&device] {
        // value(0) yields an empty array when no reply comes, so the comparison fails instead of
        // reading past the list. mid(1) drops the selector byte before the text.
        const QByteArray reply = device.respond(request(0x00, 0x01, "\x05")).value(0);
        return QString::fromLatin1(HidSimulatorFrameCodec::decode(reply).frame.data.mid(1));
    };
    QCOMPARE(device.pin(), QStringLiteral("1234"));
    QVERIFY(!device.isLocked());

    QCOMPARE(security("010439393939"), QStringList {"81/09/0100"});
    QVERIFY(!device.isLocked());
    QCOMPARE(security("010431323334"), QStringList {"81/09/0101"});
    QVERIFY(device.isLocked());
    QCOMPARE(status(), QStringLiteral("locked"));
    QCOMPARE(security("000430303030"), QStringList {"81/09/0000"});
    QVERIFY(device.isLocked());
    // The length byte must match the PIN's bytes.
    QCOMPARE(security("000531323334"), QStringList {"c1/09/00"});
    // Announces two digits and carries none.
    QCOMPARE(security("0002"), QStringList {"c1/09/00"});
    QCOMPARE(security("000431323334"), QStringList {"81/09/0001"});
    QVERIFY(!device.isLocked());
    QCOMPARE(status(), QStringLiteral("unlocked"));

    device.setPin(QString());
    QCOMPARE(security("0100"), QStringList {"81/09/0101"});
    QVERIFY(device.isLocked());
}

void tst_HidSimulatorDeviceResponder::overridesAreUsedInOrderForTheirCount()
{
    HidSimulatorDeviceResponder device;
    // A value that differs from the override's 05 and from the 00 written later, so each reply
    // shows where it came from.
    device.setDigitalMux(1);
    // The size is given because a "\0" literal would convert to an empty array.
    const HidSimulatorFrame read = request(0x00, 0xFD, QByteArray(1, '\0'));
    device.overrideReply(0xFD, 0x00, Override::nack());
    // Matches by wildcard yet keeps its place in the queue: it serves reads two and three before
    // the later override for selector 0x00 gets its turn at read four. Read five finds the queue
    // used up and shows the device's state.
    device.overrideReply(0xFD, HidSimulatorDeviceResponder::kAnySelector,
        Override::data(QByteArray::fromHex("0005")), 2);
    device.overrideReply(0xFD, 0x00, Override::noReply());

    QCOMPARE(replies(device.respond(read)), QStringList {"c0/fd/00"});
    QCOMPARE(replies(device.respond(read)), QStringList {"80/fd/0005"});
    QCOMPARE(replies(device.respond(read)), QStringList {"80/fd/0005"});
    QCOMPARE(replies(device.respond(read)), QStringList());
    QCOMPARE(replies(device.respond(read)), QStringList {"80/fd/0001"});

    // An overridden write is not applied.
    device.overrideReply(0xFD, 0x00, Override::nack(), HidSimulatorDeviceResponder::kUntilCleared);
    QCOMPARE(replies(device.respond(request(0x01, 0xFD, QByteArray::fromHex("0000")))),
        QStringList {"c1/fd/00"});
    // The same override answers the write and then this read, so it is neither used up nor tied to
    // one command type.
    QCOMPARE(replies(device.respond(read)), QStringList {"c0/fd/00"});
    device.clearReplyOverrides();
    QCOMPARE(replies(device.respond(read)), QStringList {"80/fd/0001"});
    QCOMPARE(device.digitalMux(), quint8(1));
}

void tst_HidSimulatorDeviceResponder::profilesPutTheModeSwitchWhereTheyNameIt_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("modeByte");

    // 1: the user position, where the program may edit the settings.
    for (const char* name : {"unlocked", "locked", "mismatch", "boot"})
        QTest::newRow(name) << name << 1;
    QTest::newRow("hwmode") << "hwmode" << 0;
}

void tst_HidSimulatorDeviceResponder::profilesPutTheModeSwitchWhereTheyNameIt()
{
    QFETCH(QString, profile);
    QFETCH(int, modeByte);

    HidSimulatorProfiles::Profile chosen;
    QVERIFY(HidSimulatorProfiles::profileFor(profile, QString(), QString(), &chosen));
    auto device = std::make_shared<HidSimulatorDeviceResponder>();
    HidSimulatorProfiles::configureDevice(device, chosen);

    // The reply holds the item 01, the mode byte and two variant bytes, so "hwmode" reads 01 00
    // 0000 before the write and 01 00 0201 after it.
    QCOMPARE(replies(device->respond(request(0x00, 0x08, QByteArray::fromHex("01")))),
        QStringList {
            QStringLiteral("80/08/01%1%2").arg(modeByte, 2, 16, QLatin1Char('0')).arg("0000")});
    // A variant write changes the variants only.
    device->respond(request(0x01, 0x08, QByteArray::fromHex("010201")));
    QCOMPARE(replies(device->respond(request(0x00, 0x08, QByteArray::fromHex("01")))),
        QStringList {
            QStringLiteral("80/08/01%1%2").arg(modeByte, 2, 16, QLatin1Char('0')).arg("0201")});
}

void tst_HidSimulatorDeviceResponder::uploadedPresetIsWhatTheDeviceReports_data()
{
    QTest::addColumn<quint8>("startStatus");
    QTest::addColumn<quint8>("endStatus");
    QTest::addColumn<QByteArray>("firstPayload");
    QTest::addColumn<QByteArray>("presets");

    // With the three id bytes this makes 512, the same payload size as the other block. The end
    // statuses in the rows are the start statuses with 0x80 added.
    const QByteArray filler(509, '\x5a');
    QTest::newRow("main") << quint8(0x02) << quint8(0x82) << QByteArray("AB1") + filler
                          << QByteArray("AB1YY0");
    QTest::newRow("sub") << quint8(0x03) << quint8(0x83) << QByteArray("S18") + filler
                         << QByteArray("XX0S18");
    // The lengths are explicit because the id contains zero bytes, at which a plain literal would
    // end. The report must keep them, so that the second id still starts at the fourth byte.
    QTest::newRow("short id") << quint8(0x02) << quint8(0x82) << QByteArray("Q\0\0", 3) + filler
                              << QByteArray("Q\0\0YY0", 6);
}

// The firmware side takes a preset as the worker uploads it: start status, blocks, end status.
void tst_HidSimulatorDeviceResponder::uploadedPresetIsWhatTheDeviceReports()
{
    QFETCH(quint8, startStatus);
    QFETCH(quint8, endStatus);
    QFETCH(QByteArray, firstPayload);
    QFETCH(QByteArray, presets);

    HidSimulatorProfiles::Profile chosen;
    QVERIFY(HidSimulatorProfiles::profileFor(
        QStringLiteral("unlocked"), QString(), QString(), &chosen));
    auto device = std::make_shared<HidSimulatorDeviceResponder>();
    HidSimulatorProfiles::configureDevice(device, chosen);
    constexpr quint8 kFirmware = 0x02;
    constexpr quint8 kDspStatus = 0x02;
    constexpr quint8 kDspBlock = 0x03;

    device->respond(request(0x01, kFirmware, QByteArray(1, char(kDspStatus)) + char(startStatus)));
    // Blocks go in the order of their ids; the first one carries the preset's id.
    device->respond(request(
        0x01, kFirmware, QByteArray(1, char(kDspBlock)) + '\x01' + QByteArray(512, '\x11')));
    // The byte after kDspBlock is the block's id. Block 0 arrives second here, yet the id reported
    // comes from its payload and not from the 0x11 bytes that arrived first.
    device->respond(
        request(0x01, kFirmware, QByteArray(1, char(kDspBlock)) + '\x00' + firstPayload));
    // With both blocks received but no end status yet, the old ids must still be reported.
    QCOMPARE(replies(device->respond(request(0x00, 0x08, QByteArray::fromHex("00")))),
        QStringList {"80/08/00" + QString::fromLatin1(QByteArray("XX0YY0").toHex())});
    device->respond(request(0x01, kFirmware,
        QByteArray(1, char(kDspStatus)) + char(endStatus) + QByteArray::fromHex("0010aabb")));

    // Only the uploaded half changes: the "main" row turns XX0YY0 into AB1YY0, the "sub" row into
    // XX0S18.
    QCOMPARE(replies(device->respond(request(0x00, 0x08, QByteArray::fromHex("00")))),
        QStringList {"80/08/00" + QString::fromLatin1(presets.toHex())});
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_HidSimulatorDeviceResponder)
#include "tst_hidsimulatordeviceresponder.moc"
