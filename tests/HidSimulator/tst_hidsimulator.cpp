#include "HidSimulator.h"
#include "HidSimulatorCallerCpu.h"
#include "HidSimulatorDeviceResponder.h"
#include "HidSimulatorFirmwareResponder.h"
#include "HidSimulatorFrameCodec.h"
#include "HidSimulatorProfiles.h"
#include "LinkTestBase.h"
#include "ZrqFirmwareImageBuilder.h"

#include <hidapi.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
using Outcome = HidSimulatorFrameCodec::Outcome;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

hid_device* openBridge()
{
    const HidSimulatorBridge bridge;
    HidSimulator::addBridge(bridge);
    return hid_open(bridge.vendorId, bridge.productId, nullptr);
}

QString errorOf(hid_device* handle)
{
    return QString::fromWCharArray(hid_error(handle));
}

int sendFeature(hid_device* handle, const QByteArray& report)
{
    return hid_send_feature_report(
        handle, reinterpret_cast<const unsigned char*>(report.constData()), size_t(report.size()));
}

// A get of id with a buffer of length bytes; the buffer as filled, or empty on failure.
QByteArray getFeature(hid_device* handle, quint8 id, int length)
{
    QByteArray buffer(length, '\0');
    buffer[0] = char(id);
    const int result = hid_get_feature_report(
        handle, reinterpret_cast<unsigned char*>(buffer.data()), size_t(length));
    return result < 0 ? QByteArray() : buffer.left(result);
}

// One 64-byte output report carrying the UART bytes.
int writeUart(hid_device* handle, const QByteArray& bytes)
{
    QByteArray report(64, '\0');
    report[0] = char(bytes.size());
    report.replace(1, bytes.size(), bytes);
    return hid_write(handle, reinterpret_cast<const unsigned char*>(report.constData()), 64);
}

// The UART bytes of the next input report, waiting up to timeoutMs; empty when none came.
QByteArray readUart(hid_device* handle, int timeoutMs)
{
    unsigned char report[64] = {};
    const int result = hid_read_timeout(handle, report, sizeof report, timeoutMs);
    if (result < 1) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(report + 1), qMin(int(report[0]), result - 1));
}

hid_device* openWithUart()
{
    hid_device* handle = openBridge();
    if (handle && sendFeature(handle, hex("4101")) != 2) {
        hid_close(handle);
        return nullptr;
    }
    return handle;
}

// A Device Info read of the device type, 8 bytes on the wire.
const QByteArray kRequest = hex("550003000100ffa7");

// The bridge, found again after it came back (old handles stay dead), with its UART enabled.
hid_device* openAgain()
{
    const HidSimulatorBridge bridge;
    hid_device* handle = hid_open(bridge.vendorId, bridge.productId, nullptr);
    if (handle && sendFeature(handle, hex("4101")) != 2) {
        hid_close(handle);
        return nullptr;
    }
    return handle;
}

// The answers of a responder to one frame, as its frame bytes.
QList<QByteArray> answersOf(
    HidSimulatorResponder& device, quint8 command, quint8 operation, const QByteArray& data)
{
    const QByteArray frame = HidSimulatorFrameCodec::encode(command, operation, data);
    return device.respond(HidSimulatorFrameCodec::decode(frame).frame);
}

// The text a Device Info read of that item is answered with.
QString deviceInfo(HidSimulatorResponder& device, quint8 item)
{
    const QList<QByteArray> answers = answersOf(device, 0x00, 0x01, QByteArray(1, char(item)));
    if (answers.isEmpty())
        return QString();
    const HidSimulatorFrame reply = HidSimulatorFrameCodec::decode(answers.first()).frame;
    return QString::fromLatin1(reply.data.mid(1));
}

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 thisThreadId()
{
    return qint64(syscall(SYS_gettid));
}

// The simulator's account of a thread, or null.
const HidSimulatorCallerCpuEntry* callerCpuOf(qint64 thread)
{
    for (const HidSimulatorCallerCpuEntry& entry : hidsim_caller_cpu) {
        if (entry.thread.load() == thread)
            return &entry;
    }
    return nullptr;
}
} // namespace

class tst_HidSimulator : public LinkTestBase
{
    Q_OBJECT

private slots:
    void decoderReadsTheFrameAtTheFront_data();
    void decoderReadsTheFrameAtTheFront();
    void encoderWritesCountAndChecksum_data();
    void encoderWritesCountAndChecksum();

    void outputReportIdsAreOneTo63_data();
    void outputReportIdsAreOneTo63();
    void featureReportsHaveTheBridgesIdsAndLengths_data();
    void featureReportsHaveTheBridgesIdsAndLengths();
    void resetReportTakesTheBridgeOffTheBusAndBack();

    void uartPaceIsOffAfterReset();
    void recordNotKeptStillCountsAndAnswers();
    void deviceFromTheEnvironmentKeepsNoRecord();
    void uartPaceTakesTenBitsPerByte_data();
    void uartPaceTakesTenBitsPerByte();

    void faultFilterHitsMatchingFramesOnly();
    void lateReplyHeldForTheNextFrameGoesWithItsAnswer_data();
    void lateReplyHeldForTheNextFrameGoesWithItsAnswer();
    void answerLatencyKeepsTheAnswersInOrder();
    void callerCpuIsTheSimulatorsWorkOnTheCallersThread();
    void callerCpuEntryIsFreedWhenItsThreadEnds();
    void firmwareDeviceRefusesExchangesOutOfOrder();
    void firmwareDeviceAcknowledgesInTheFormSet_data();
    void firmwareDeviceAcknowledgesInTheFormSet();
    void firmwareDeviceRebootLeavesTheBusAsSet_data();
    void firmwareDeviceRebootLeavesTheBusAsSet();
    void firmwareDeviceRebootEndsItsDownloads_data();
    void firmwareDeviceRebootEndsItsDownloads();
    void cablePulledAtAFirmwareStepFollowsItsPlan_data();
    void cablePulledAtAFirmwareStepFollowsItsPlan();
    void environmentNamesBlocksAndSections_data();
    void environmentNamesBlocksAndSections();
    void cablePlanSwitchesTheDeviceOffAtItsPull();
    void environmentPullsTheCableOnItsPlan();
    void statusReadAfterAReturnAsSet_data();
    void statusReadAfterAReturnAsSet();
    void sectionTakenIsReportedWithTheImagesVersion();
    void imageVersionsAreThoseOfTheSectionHeaders();
};

void tst_HidSimulator::decoderReadsTheFrameAtTheFront_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("commandType");
    QTest::addColumn<int>("operationCode");
    QTest::addColumn<QByteArray>("data");

    const int complete = int(Outcome::Complete);
    const int incomplete = int(Outcome::Incomplete);
    const int notAFrame = int(Outcome::NotAFrame);
    QTest::newRow("device type read")
        << hex("550003000100ffa7") << complete << 8 << true << 0x00 << 0x01 << hex("00");
    // The checksum of 55 00 04 00 02 03 00 is ffa2.
    QTest::newRow("wrong checksum keeps its length")
        << hex("55000400020300ffa1") << complete << 9 << false << 0x00 << 0x02 << hex("0300");
    QTest::newRow("alternate start byte")
        << hex("aa0003000100ff52") << complete << 8 << true << 0x00 << 0x01 << hex("00");
    QTest::newRow("count 1: short form")
        << hex("55000180ff2a") << complete << 6 << true << 0x80 << 0x00 << QByteArray();
    QTest::newRow("count 0: short form")
        << hex("55000080ff2b") << complete << 6 << true << 0x80 << 0x00 << QByteArray();
    QTest::newRow("short form, 5 bytes")
        << hex("55000180ff") << incomplete << 0 << false << 0 << 0 << QByteArray();
    QTest::newRow("start byte and 3 more")
        << hex("55000300") << incomplete << 0 << false << 0 << 0 << QByteArray();
    QTest::newRow("count not yet met")
        << hex("550003000100ff") << incomplete << 0 << false << 0 << 0 << QByteArray();
    QTest::newRow("no start byte")
        << hex("12550003000100ffa7") << notAFrame << 1 << false << 0 << 0 << QByteArray();
    QTest::newRow("empty") << QByteArray() << notAFrame << 1 << false << 0 << 0 << QByteArray();
    QTest::newRow("frame and the start of the next")
        << hex("550003000100ffa75500") << complete << 8 << true << 0x00 << 0x01 << hex("00");
    // 300 bytes of ff sum past 65535: only the low 16 bits count.
    QTest::newRow("sum past 16 bits")
        << hex("55012e0106") + QByteArray(300, char(0xFF)) + hex("d4a1") << complete << 307 << true
        << 0x01 << 0x06 << QByteArray(300, char(0xFF));
}

void tst_HidSimulator::decoderReadsTheFrameAtTheFront()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    QFETCH(int, length);
    QFETCH(bool, valid);
    QFETCH(int, commandType);
    QFETCH(int, operationCode);
    QFETCH(QByteArray, data);

    const HidSimulatorFrameCodec::Result result = HidSimulatorFrameCodec::decode(bytes);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.length, length);
    if (result.outcome != Outcome::Complete) {
        return;
    }
    const HidSimulatorFrame& frame = result.frame;
    QCOMPARE(frame.bytes.toHex(), bytes.left(length).toHex());
    QCOMPARE(frame.startOfFrame, quint8(bytes.at(0)));
    QCOMPARE(int(frame.numberOfBytes), (quint8(bytes.at(1)) << 8) | quint8(bytes.at(2)));
    QCOMPARE(frame.isValid, valid);
    QCOMPARE(int(frame.commandType), commandType);
    QCOMPARE(int(frame.operationCode), operationCode);
    QCOMPARE(frame.data.toHex(), data.toHex());
}

void tst_HidSimulator::encoderWritesCountAndChecksum_data()
{
    QTest::addColumn<int>("commandType");
    QTest::addColumn<int>("operationCode");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("read, null command, no data")
        << 0x00 << 0x00 << QByteArray() << hex("5500020000ffa9");
    QTest::newRow("device type read") << 0x00 << 0x01 << hex("00") << hex("550003000100ffa7");
    QTest::newRow("ack write") << 0x81 << 0x06 << hex("3001") << hex("55000481063001feef");
    QTest::newRow("sum past 16 bits")
        << 0x01 << 0x06 << QByteArray(300, char(0xFF))
        << hex("55012e0106") + QByteArray(300, char(0xFF)) + hex("d4a1");
}

void tst_HidSimulator::encoderWritesCountAndChecksum()
{
    QFETCH(int, commandType);
    QFETCH(int, operationCode);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, frame);

    QCOMPARE(
        HidSimulatorFrameCodec::encode(quint8(commandType), quint8(operationCode), data).toHex(),
        frame.toHex());
    const HidSimulatorFrameCodec::Result decoded = HidSimulatorFrameCodec::decode(frame);
    QVERIFY(decoded.frame.isValid);
    QCOMPARE(HidSimulatorFrameCodec::checksum(frame.left(frame.size() - 2)),
        quint16((quint8(frame.at(frame.size() - 2)) << 8) | quint8(frame.at(frame.size() - 1))));
}

void tst_HidSimulator::outputReportIdsAreOneTo63_data()
{
    QTest::addColumn<int>("reportId");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("63") << 63 << true;
    QTest::newRow("64") << 64 << false;
    QTest::newRow("255") << 255 << false;
}

void tst_HidSimulator::outputReportIdsAreOneTo63()
{
    QFETCH(int, reportId);
    QFETCH(bool, accepted);
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    QByteArray report(64, char(0x11));
    report[0] = char(reportId);
    const int result
        = hid_write(handle, reinterpret_cast<const unsigned char*>(report.constData()), 64);
    QCOMPARE(result, accepted ? 64 : -1);
    QCOMPARE(HidSimulator::writtenReports().size(), accepted ? 1 : 0);
    QCOMPARE(HidSimulator::droppedUartBytes(), accepted ? reportId : 0);
    if (!accepted) {
        QVERIFY2(errorOf(handle).contains(QStringLiteral("output report id %1").arg(reportId)),
            qPrintable(errorOf(handle)));
    }
    hid_close(handle);
}

void tst_HidSimulator::featureReportsHaveTheBridgesIdsAndLengths_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");

    // Sends: the report as given. Gets: the id and the buffer's length.
    QTest::newRow("send UART enable") << true << hex("4101") << 2 << 2;
    QTest::newRow("send UART enable, 3 bytes") << true << hex("410100") << 3 << -1;
    QTest::newRow("get UART enable") << false << hex("41") << 2 << 2;
    QTest::newRow("get UART enable, 1 byte") << false << hex("41") << 1 << -1;
    QTest::newRow("send UART configuration") << true << hex("500001c20000000300") << 9 << 9;
    QTest::newRow("send UART configuration, 8 bytes") << true << hex("500001c200000003") << 8 << -1;
    QTest::newRow("get UART configuration, longer buffer") << false << hex("50") << 64 << 9;
    QTest::newRow("get UART configuration, 8 bytes") << false << hex("50") << 8 << -1;
    QTest::newRow("send lock bytes") << true << hex("47f0f0") << 3 << 3;
    QTest::newRow("send lock bytes, 4 bytes") << true << hex("47f0f0f0") << 4 << -1;
    QTest::newRow("send pin configuration, leading bytes") << true << hex("660102") << 3 << 3;
    QTest::newRow("send pin configuration, 21 bytes")
        << true << hex("66") + QByteArray(20, 1) << 21 << -1;
    QTest::newRow("get serial string") << false << hex("65") << 64 << 64;
    QTest::newRow("get serial string, 63 bytes") << false << hex("65") << 63 << -1;
    QTest::newRow("send first OTP block, head only") << true << hex("78000000") << 4 << 4;
    QTest::newRow("send OTP block, 3 bytes") << true << hex("780000") << 3 << -1;
    QTest::newRow("get device status") << false << hex("70") << 3 << 3;
    QTest::newRow("reset cannot be read") << false << hex("40") << 2 << -1;
    QTest::newRow("device status cannot be sent") << true << hex("700000") << 3 << -1;
    QTest::newRow("parameters for the next get cannot be read") << false << hex("7a") << 64 << -1;
    QTest::newRow("unknown id 42 (get)") << false << hex("42") << 6 << -1;
    QTest::newRow("unknown id 00 (send)") << true << hex("0001") << 2 << -1;
    QTest::newRow("unknown id 7b (send)") << true << hex("7b") + QByteArray(63, 0) << 64 << -1;
}

void tst_HidSimulator::featureReportsHaveTheBridgesIdsAndLengths()
{
    QFETCH(bool, send);
    QFETCH(QByteArray, report);
    QFETCH(int, length);
    QFETCH(int, expected);
    hid_device* handle = openBridge();
    QVERIFY(handle);
    const quint8 id = quint8(report.at(0));
    const QByteArray stored = HidSimulator::featureReport(id);

    int result = -1;
    if (send) {
        result = sendFeature(handle, report);
    } else {
        const QByteArray got = getFeature(handle, id, length);
        result = got.isEmpty() ? -1 : got.size();
    }
    QCOMPARE(result, expected);
    const QList<HidSimulatorFeatureReport> log = HidSimulator::featureReportLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).result, expected);
    if (expected < 0) {
        QVERIFY2(errorOf(handle).startsWith(QStringLiteral("Broken pipe (simulated: ")),
            qPrintable(errorOf(handle)));
        // A refused report changes nothing on the bridge.
        QCOMPARE(HidSimulator::featureReport(id).toHex(), stored.toHex());
    }
    hid_close(handle);
}

void tst_HidSimulator::resetReportTakesTheBridgeOffTheBusAndBack()
{
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    const QByteArray config = hex("500000258000000300");
    QCOMPARE(sendFeature(handle, config), 9);
    QVERIFY(HidSimulator::isUartEnabled());

    QCOMPARE(sendFeature(handle, hex("4000")), 2);
    // The handle went with the bridge: reads fail at once, as after an unplug.
    unsigned char buffer[64] = {};
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(hid_read_timeout(handle, buffer, sizeof buffer, 5000), -1);
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(errorOf(handle), QStringLiteral("Device disconnected (simulated)"));
    QCOMPARE(writeUart(handle, kRequest), -1);
    hid_close(handle);

    // The bridge is back, with its UART off and its stored settings kept.
    QVERIFY(HidSimulator::isPlugged());
    QVERIFY(!HidSimulator::isUartEnabled());
    hid_device* reopened = openBridge();
    QVERIFY(reopened);
    QCOMPARE(getFeature(reopened, 0x41, 2).toHex(), QByteArray("4100"));
    QCOMPARE(getFeature(reopened, 0x50, 64).toHex(), config.toHex());
    hid_close(reopened);
}

void tst_HidSimulator::uartPaceIsOffAfterReset()
{
    HidSimulator::setUartPace(true);
    HidSimulator::reset();
    QVERIFY(HidSimulator::writtenReportTimesUs().isEmpty());
    QCOMPARE(HidSimulator::lastInputReportUs(), qint64(-1));
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    QCOMPARE(writeUart(handle, kRequest), 64);
    // Answered within the write: the reply is there for a read that does not wait.
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
    QCOMPARE(readUart(handle, 0).toHex(), QByteArray("550003800100ff27"));
    hid_close(handle);
}

void tst_HidSimulator::recordNotKeptStillCountsAndAnswers()
{
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    QCOMPARE(writeUart(handle, kRequest), 64);
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
    HidSimulator::markFrames();

    HidSimulator::setRecordKept(false);
    QVERIFY(HidSimulator::receivedFrames().isEmpty());
    QVERIFY(HidSimulator::featureReportLog().isEmpty());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(writeUart(handle, kRequest), 64);
        QCOMPARE(readUart(handle, 0).toHex(), QByteArray("550003800100ff27"));
    }
    QVERIFY(HidSimulator::receivedFrames().isEmpty());
    QVERIFY(HidSimulator::writtenReports().isEmpty());
    QVERIFY(HidSimulator::writtenReportTimesUs().isEmpty());
    QCOMPARE(HidSimulator::framesSinceMark(), 3);

    HidSimulator::reset();
    hid_close(handle);
    handle = openWithUart();
    QVERIFY(handle);
    QCOMPARE(writeUart(handle, kRequest), 64);
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
    QCOMPARE(HidSimulator::writtenReports().size(), 1);
    hid_close(handle);
}

void tst_HidSimulator::deviceFromTheEnvironmentKeepsNoRecord()
{
    // Preloaded under the program nothing reads the record, which grew by every frame for the
    // life of the process: the frames go to the transcript and are counted, and nothing else is
    // kept.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString transcript = folder.filePath(QStringLiteral("transcript"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZRQ_SIM_PROFILE"), QStringLiteral("unlocked"));
    environment.insert(QStringLiteral("ZRQ_SIM_TRANSCRIPT"), transcript);
    environment.remove(QStringLiteral("ZRQ_SIM_UART_PACE"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ORVI_HIDSIM_ENVIRONMENT_PROBE), QStringList());
    // A bound only a hang reaches.
    QVERIFY(probe.waitForFinished(120000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    // Frames, reports, their times and feature reports kept: none; one frame counted; the
    // device answered all the same.
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("0 0 0 0 1 1"));
    QFile lines(transcript);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> frames = lines.readAll().trimmed().split('\n');
    QCOMPARE(frames.size(), 1);
    QVERIFY2(frames.first().endsWith(" 550003000100ffa7"), frames.first().constData());

    // A process of tests keeps its record.
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    QCOMPARE(writeUart(handle, kRequest), 64);
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
    QCOMPARE(HidSimulator::writtenReports().size(), 1);
    QCOMPARE(HidSimulator::writtenReportTimesUs().size(), 1);
    hid_close(handle);
}

void tst_HidSimulator::uartPaceTakesTenBitsPerByte_data()
{
    QTest::addColumn<QByteArray>("uartConfig");
    QTest::addColumn<int>("baudRate");
    QTest::newRow("stored 115200") << hex("500001c20000000300") << 115200;
    QTest::newRow("stored 9600") << hex("500000258000000300") << 9600;
    QTest::newRow("nothing stored") << QByteArray() << 115200;
}

void tst_HidSimulator::uartPaceTakesTenBitsPerByte()
{
    QFETCH(QByteArray, uartConfig);
    QFETCH(int, baudRate);
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    HidSimulator::setFeatureReport(0x50, uartConfig);
    HidSimulator::setUartPace(true);
    const double byteUs = 10 * 1e6 / baudRate;
    const int frameBytes = kRequest.size();

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(writeUart(handle, kRequest), 64);
    QCOMPARE(writeUart(handle, kRequest), 64);
    QVERIFY(HidSimulator::waitForFrames(2, 5000));
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    // The second frame queued behind the first on the line.
    QVERIFY2(frames.at(1).elapsedUs - frames.at(0).elapsedUs >= qint64(frameBytes * byteUs) - 1,
        qPrintable(
            QStringLiteral("%1 us apart").arg(frames.at(1).elapsedUs - frames.at(0).elapsedUs)));

    // Each reply comes back on the other line once its request is in: the second one's last
    // byte after both requests and its own bytes.
    const QByteArray reply = hex("550003800100ff27");
    QCOMPARE(readUart(handle, 5000).toHex(), reply.toHex());
    QCOMPARE(readUart(handle, 5000).toHex(), reply.toHex());
    const double elapsedUs = clock.nsecsElapsed() / 1000.0;
    const double lineUs = (2 * frameBytes + reply.size()) * byteUs;
    QVERIFY2(elapsedUs >= lineUs - 1,
        qPrintable(QStringLiteral("%1 us, the line takes %2 us").arg(elapsedUs).arg(lineUs)));

    // The time stamps, on the frames' clock: a frame is in one line time after its report was
    // taken, the last reply queued for the host one line time after the frame it answers.
    const QList<qint64> written = HidSimulator::writtenReportTimesUs();
    QCOMPARE(written.size(), 2);
    QVERIFY(written.at(0) <= written.at(1));
    QVERIFY(frames.at(0).elapsedUs >= written.at(0) + qint64(frameBytes * byteUs) - 1);
    QVERIFY(HidSimulator::lastInputReportUs()
        >= frames.at(1).elapsedUs + qint64(reply.size() * byteUs) - 1);
    hid_close(handle);
}

void tst_HidSimulator::faultFilterHitsMatchingFramesOnly()
{
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    const auto blockWrites
        = HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, 0x02, 0x03);
    const QByteArray blockRead = HidSimulatorFrameCodec::encode(0x00, 0x02, hex("0307"));
    const QByteArray otherWrite = HidSimulatorFrameCodec::encode(0x01, 0x02, hex("0107aa"));
    const QByteArray blockWrite = HidSimulatorFrameCodec::encode(0x01, 0x02, hex("0307aa"));

    HidSimulator::setFaultNack(1, blockWrites);
    // Frames the filter does not match neither suffer the fault nor use up its count.
    QCOMPARE(writeUart(handle, blockRead), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0x80));
    QCOMPARE(writeUart(handle, otherWrite), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0x81));
    QCOMPARE(writeUart(handle, blockWrite), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0xC1));
    QCOMPARE(writeUart(handle, blockWrite), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0x81));

    // Data byte 1 narrows it to one block.
    HidSimulator::setFaultNack(
        1, HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, 0x02, 0x03, 0x08));
    QCOMPARE(writeUart(handle, blockWrite), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0x81));
    QCOMPARE(writeUart(handle, HidSimulatorFrameCodec::encode(0x01, 0x02, hex("03"))), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0x81));
    QCOMPARE(writeUart(handle, HidSimulatorFrameCodec::encode(0x01, 0x02, hex("0308aa"))), 64);
    QCOMPARE(quint8(readUart(handle, 1000).at(3)), quint8(0xC1));

    // The write fault counts the reports of matching frames: the second block write is lost.
    HidSimulator::setFaultWriteError(1, -1, 1, blockWrites);
    HidSimulator::clearReceivedFrames();
    QCOMPARE(writeUart(handle, otherWrite), 64);
    QCOMPARE(writeUart(handle, blockWrite), 64);
    QCOMPARE(writeUart(handle, otherWrite), 64);
    QCOMPARE(writeUart(handle, blockWrite), -1);
    QCOMPARE(writeUart(handle, blockWrite), 64);
    QCOMPARE(HidSimulator::receivedFrames().size(), 4);
    hid_close(handle);
}

void tst_HidSimulator::lateReplyHeldForTheNextFrameGoesWithItsAnswer_data()
{
    QTest::addColumn<bool>("beforeNextAnswer");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("nextUnanswered");
    // The answers that the second and the third frame bring, by the frames they answer.
    QTest::addColumn<QString>("withSecond");
    QTest::addColumn<QString>("withThird");
    // Held past the second frame, for the third (the write).
    QTest::addColumn<bool>("releasedByTheWrite");

    QTest::newRow("before the next answer") << true << 1 << false << "ab" << "c" << false;
    QTest::newRow("after the next answer") << false << 1 << false << "ba" << "c" << false;
    QTest::newRow("next frame unanswered") << true << 1 << true << "a" << "c" << false;
    QTest::newRow("next answer held too") << true << 2 << false << "a" << "bc" << false;
    QTest::newRow("aimed at a later frame") << true << 1 << false << "b" << "ac" << true;
    QTest::newRow("aimed at a later frame, after its answer")
        << false << 1 << false << "b" << "ca" << true;
}

void tst_HidSimulator::lateReplyHeldForTheNextFrameGoesWithItsAnswer()
{
    QFETCH(bool, beforeNextAnswer);
    QFETCH(int, times);
    QFETCH(bool, nextUnanswered);
    QFETCH(QString, withSecond);
    QFETCH(QString, withThird);
    QFETCH(bool, releasedByTheWrite);

    hid_device* handle = openWithUart();
    QVERIFY(handle);
    struct Exchange
    {
        quint8 command;
        quint8 operation;
        QByteArray data;
    };
    // Two reads of Device Info and a write of the gains.
    const QMap<QChar, Exchange> exchanges {
        {'a', {0x00, 0x01, hex("01")}},
        {'b', {0x00, 0x01, hex("03")}},
        {'c', {0x01, 0x03, hex("40010203")}},
    };
    const auto frame = [&exchanges](QChar name) {
        const Exchange exchange = exchanges.value(name);
        return HidSimulatorFrameCodec::encode(exchange.command, exchange.operation, exchange.data);
    };
    // The Ack responder's answers: the request's command with bit 7, and its data.
    const auto answers = [&exchanges](const QString& names) {
        QByteArray bytes;
        for (const QChar name : names) {
            const Exchange exchange = exchanges.value(name);
            bytes += HidSimulatorFrameCodec::encode(
                quint8(exchange.command | 0x80), exchange.operation, exchange.data);
        }
        return bytes;
    };
    HidSimulator::setFaultLateReply(beforeNextAnswer ? HidSimulator::LateReply::BeforeNextAnswer
                                                     : HidSimulator::LateReply::AfterNextAnswer,
        times);
    if (nextUnanswered)
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::NoReply, 2, 1);
    if (releasedByTheWrite)
        HidSimulator::setHeldReplyReleasedBy(
            HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, 0x03));

    // Answers come within the write: a read that does not wait sees whether one was sent.
    QCOMPARE(writeUart(handle, frame('a')), 64);
    QCOMPARE(readUart(handle, 0), QByteArray());
    QCOMPARE(writeUart(handle, frame('b')), 64);
    QCOMPARE(readUart(handle, 0).toHex(), answers(withSecond).toHex());
    QCOMPARE(writeUart(handle, frame('c')), 64);
    QCOMPARE(readUart(handle, 0).toHex(), answers(withThird).toHex());
    QCOMPARE(readUart(handle, 0), QByteArray());
    hid_close(handle);
}

// A device busy with each request for a while answers each that long after it, in the order
// asked; an answer the late-reply fault holds back keeps its own delay and holds none back.
void tst_HidSimulator::answerLatencyKeepsTheAnswersInOrder()
{
    constexpr int kLatencyMs = 60;
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    const QByteArray first = HidSimulatorFrameCodec::encode(0x00, 0x01, hex("01"));
    const QByteArray second = HidSimulatorFrameCodec::encode(0x00, 0x01, hex("03"));
    const auto answerTo = [](const QByteArray& frame) {
        const HidSimulatorFrame request = HidSimulatorFrameCodec::decode(frame).frame;
        return HidSimulatorFrameCodec::encode(0x80, request.operationCode, request.data);
    };
    HidSimulator::setAnswerLatency(kLatencyMs);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(writeUart(handle, first), 64);
    QCOMPARE(writeUart(handle, second), 64);
    QCOMPARE(readUart(handle, 0), QByteArray());
    QCOMPARE(readUart(handle, 5000).toHex(), answerTo(first).toHex());
    QVERIFY2(clock.elapsed() >= kLatencyMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(readUart(handle, 5000).toHex(), answerTo(second).toHex());

    HidSimulator::setFaultLateReply(10 * kLatencyMs, 1);
    QCOMPARE(writeUart(handle, first), 64);
    QCOMPARE(writeUart(handle, second), 64);
    QCOMPARE(readUart(handle, 5000).toHex(), answerTo(second).toHex());
    QCOMPARE(readUart(handle, 5000).toHex(), answerTo(first).toHex());

    // Off again after a reset.
    hid_close(handle);
    HidSimulator::reset();
    handle = openWithUart();
    QVERIFY(handle);
    QCOMPARE(writeUart(handle, first), 64);
    QCOMPARE(readUart(handle, 0).toHex(), answerTo(first).toHex());
    hid_close(handle);
}

void tst_HidSimulator::callerCpuIsTheSimulatorsWorkOnTheCallersThread()
{
    constexpr qint64 kDeviceWorkNs = 30 * 1000 * 1000;
    // The device's answer takes CPU time on the thread that writes (the UART's pace off).
    HidSimulator::setReplyHandler([&](const HidSimulatorFrame&) {
        const qint64 start = threadCpuNs();
        while (threadCpuNs() - start < kDeviceWorkNs) { }
        return QList<QByteArray> {hex("550003800100ff27")};
    });
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    qint64 threadNs = 0;
    qint64 countedNs = 0;
    qint64 waitedNs = 0;
    qint64 calls = 0;
    qint64 waits = 0;
    QByteArray reply;
    QByteArray late;
    std::unique_ptr<QThread> caller(QThread::create([&] {
        const qint64 start = threadCpuNs();
        if (writeUart(handle, kRequest) == 64)
            reply = readUart(handle, 0);
        // Nothing more comes: this read waits out its time-out.
        late = readUart(handle, 50);
        threadNs = threadCpuNs() - start;
        if (const HidSimulatorCallerCpuEntry* entry = callerCpuOf(thisThreadId())) {
            countedNs = entry->cpuNs.load();
            waitedNs = entry->waitNs.load();
            calls = entry->calls.load();
            waits = entry->waits.load();
        }
    }));
    caller->start();
    QVERIFY(caller->wait());
    hid_close(handle);

    QCOMPARE(reply.toHex(), QByteArray("550003800100ff27"));
    QVERIFY(late.isEmpty());
    QCOMPARE(calls, qint64(3));
    QCOMPARE(waits, qint64(1));
    QVERIFY2(countedNs >= kDeviceWorkNs && countedNs + waitedNs <= threadNs,
        qPrintable(QStringLiteral("%1 ns counted, %2 ns waiting, %3 ns on the thread")
                       .arg(countedNs)
                       .arg(waitedNs)
                       .arg(threadNs)));
    // Putting the thread to sleep and waking it is the caller's, as on a real bridge.
    QVERIFY(waitedNs > 0);
}

void tst_HidSimulator::callerCpuEntryIsFreedWhenItsThreadEnds()
{
    QList<qint64> threads;
    QList<qint64> found;
    // More threads, one after the other, than the table has entries. A thread's entry is freed
    // by its thread-local destructor, which runs after QThread::wait() has returned: a join
    // waits for it.
    for (int i = 0; i < HidSimulatorCallerCpu::kEntries + 8; ++i) {
        std::thread caller([&] {
            hid_init();
            threads << thisThreadId();
            const HidSimulatorCallerCpuEntry* entry = callerCpuOf(thisThreadId());
            found << (entry ? entry->calls.load() : 0);
        });
        caller.join();
    }
    QCOMPARE(found, QList<qint64>(QVector<qint64>(threads.size(), 1).toList()));
    for (const qint64 thread : qAsConst(threads))
        QVERIFY(!callerCpuOf(thread));
}

void tst_HidSimulator::firmwareDeviceRefusesExchangesOutOfOrder()
{
    HidSimulatorFirmwareResponder device;
    const auto ask = [&device](quint8 command, quint8 operation, const QByteArray& data) {
        const QByteArray frame = HidSimulatorFrameCodec::encode(command, operation, data);
        const HidSimulatorFrame request = HidSimulatorFrameCodec::decode(frame).frame;
        const QList<QByteArray> replies = device.respond(request);
        return replies.isEmpty() ? QByteArray() : replies.first();
    };
    const auto commandOf
        = [](const QByteArray& reply) { return reply.size() > 3 ? int(quint8(reply.at(3))) : -1; };

    // Blocks only while an upload runs; a second start is refused until the end status.
    QCOMPARE(commandOf(ask(0x01, 0x02, hex("0300aa"))), 0xC1);
    QCOMPARE(commandOf(ask(0x01, 0x02, hex("0202"))), 0x81);
    QCOMPARE(commandOf(ask(0x01, 0x02, hex("0203"))), 0xC1);
    QCOMPARE(ask(0x00, 0x02, hex("02")), HidSimulatorFrameCodec::encode(0x80, 0x02, hex("0202")));
    QCOMPARE(commandOf(ask(0x01, 0x02, hex("0300aabb"))), 0x81);
    QCOMPARE(
        ask(0x00, 0x02, hex("0300")), HidSimulatorFrameCodec::encode(0x80, 0x02, hex("0300aabb")));
    QCOMPARE(commandOf(ask(0x00, 0x02, hex("0301"))), 0xC0);
    // The end status is taken silently and leaves the target idle.
    QCOMPARE(ask(0x01, 0x02, hex("0282000201020304")), QByteArray());
    QCOMPARE(int(device.status(HidSimulatorFirmwareResponder::Target::Dsp)), 0);
    const auto end = device.endStatus(HidSimulatorFirmwareResponder::Target::Dsp);
    QVERIFY(end.written);
    QCOMPARE(int(end.status), 0x82);
    QCOMPARE(int(end.value), 2);
    QCOMPARE(end.checksum, hex("01020304"));
    QCOMPARE(device.statusWrites(HidSimulatorFirmwareResponder::Target::Dsp),
        (QList<quint8> {0x02, 0x03, 0x82}));
    QCOMPARE(int(device.status(HidSimulatorFirmwareResponder::Target::Main)), 0);

    // What it does not answer is left to a device that forwards to it.
    const QByteArray name = HidSimulatorFrameCodec::encode(0x00, 0x01, hex("01"));
    QVERIFY(!HidSimulatorFirmwareResponder::handles(HidSimulatorFrameCodec::decode(name).frame));
    QCOMPARE(ask(0x00, 0x01, hex("01")), QByteArray());
    QCOMPARE(ask(0x01, 0x03, hex("400a141e")), QByteArray());
    QCOMPARE(ask(0x00, 0x01, hex("04")),
        HidSimulatorFrameCodec::encode(0x80, 0x01, hex("04") + QByteArray("main mode")));
    // The boot lock gets the short acknowledgement and holds the device in its boot loader.
    QCOMPARE(ask(0x00, 0x00, QByteArray()), hex("55000080ff2b"));
    QCOMPARE(ask(0x00, 0x01, hex("04")),
        HidSimulatorFrameCodec::encode(0x80, 0x01, hex("04") + QByteArray("boot mode")));
}

void tst_HidSimulator::firmwareDeviceAcknowledgesInTheFormSet_data()
{
    QTest::addColumn<int>("blockAck");
    QTest::addColumn<int>("bootLockAck");
    // The Ack of block 7's write, and of the boot lock.
    QTest::addColumn<QByteArray>("blockAnswer");
    QTest::addColumn<QByteArray>("bootLockAnswer");

    using BlockAck = HidSimulatorFirmwareResponder::BlockAck;
    using BootLockAck = HidSimulatorFirmwareResponder::BootLockAck;
    const QByteArray shortAck = hex("55000080ff2b");
    const QByteArray byteAck = HidSimulatorFrameCodec::encode(0x80, 0x00, hex("01"));
    QTest::newRow("selector and id")
        << int(BlockAck::SelectorAndId) << int(BootLockAck::NoData)
        << HidSimulatorFrameCodec::encode(0x81, 0x02, hex("0307")) << shortAck;
    QTest::newRow("selector and 0x01")
        << int(BlockAck::SelectorAndOne) << int(BootLockAck::OneByte)
        << HidSimulatorFrameCodec::encode(0x81, 0x02, hex("0301")) << byteAck;
    QTest::newRow("selector and 0x00")
        << int(BlockAck::SelectorAndZero) << int(BootLockAck::NoData)
        << HidSimulatorFrameCodec::encode(0x81, 0x02, hex("0300")) << shortAck;
    QTest::newRow("selector alone")
        << int(BlockAck::SelectorOnly) << int(BootLockAck::OneByte)
        << HidSimulatorFrameCodec::encode(0x81, 0x02, hex("03")) << byteAck;
    QTest::newRow("no data") << int(BlockAck::NoData) << int(BootLockAck::NoData)
                             << HidSimulatorFrameCodec::encode(0x81, 0x02, QByteArray())
                             << shortAck;
}

void tst_HidSimulator::firmwareDeviceAcknowledgesInTheFormSet()
{
    QFETCH(int, blockAck);
    QFETCH(int, bootLockAck);
    QFETCH(QByteArray, blockAnswer);
    QFETCH(QByteArray, bootLockAnswer);

    HidSimulatorFirmwareResponder device;
    device.setBlockAck(HidSimulatorFirmwareResponder::BlockAck(blockAck));
    device.setBootLockAck(HidSimulatorFirmwareResponder::BootLockAck(bootLockAck));
    const auto ask = [&device](quint8 command, quint8 operation, const QByteArray& data) {
        const QByteArray frame = HidSimulatorFrameCodec::encode(command, operation, data);
        const QList<QByteArray> replies
            = device.respond(HidSimulatorFrameCodec::decode(frame).frame);
        return replies.isEmpty() ? QByteArray() : replies.first();
    };
    QCOMPARE(ask(0x00, 0x00, QByteArray()).toHex(), bootLockAnswer.toHex());
    QVERIFY(device.mode() == HidSimulatorFirmwareResponder::Mode::Boot);
    QCOMPARE(quint8(ask(0x01, 0x02, hex("0202")).at(3)), quint8(0x81));
    QCOMPARE(ask(0x01, 0x02, hex("0307aabb")).toHex(), blockAnswer.toHex());
    QCOMPARE(device.blocks(HidSimulatorFirmwareResponder::Target::Dsp).value(7), hex("aabb"));

    // A copy of block 7's Ack goes ahead of block 8's answer, a Nack here, once.
    device.setAckCopiedAheadOfBlock(8);
    device.setBlockRefused(8);
    const QByteArray block8 = HidSimulatorFrameCodec::encode(0x01, 0x02, hex("0308ccdd"));
    const HidSimulatorFrame request = HidSimulatorFrameCodec::decode(block8).frame;
    QCOMPARE(device.respond(request),
        (QList<QByteArray> {blockAnswer, HidSimulatorResponder::nackFor(request)}));
    QCOMPARE(device.respond(request).size(), 1);
    QCOMPARE(device.blocks(HidSimulatorFirmwareResponder::Target::Dsp).value(8), hex("ccdd"));
}

void tst_HidSimulator::firmwareDeviceRebootLeavesTheBusAsSet_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("pluggedAfterWrite");
    QTest::addColumn<bool>("comesBack");

    using Reboot = HidSimulatorFirmwareResponder::Reboot;
    QTest::newRow("returns after its delay") << int(Reboot::ReturnsAfterDelay) << false << true;
    QTest::newRow("ignored") << int(Reboot::Ignored) << true << true;
    QTest::newRow("never returns") << int(Reboot::NeverReturns) << false << false;
}

void tst_HidSimulator::firmwareDeviceRebootLeavesTheBusAsSet()
{
    QFETCH(int, behaviour);
    QFETCH(bool, pluggedAfterWrite);
    QFETCH(bool, comesBack);

    auto device = std::make_shared<HidSimulatorFirmwareResponder>();
    device->setReboot(HidSimulatorFirmwareResponder::Reboot(behaviour), 50,
        HidSimulatorFirmwareResponder::Mode::Boot);
    HidSimulator::setResponder(device);
    hid_device* handle = openWithUart();
    QVERIFY(handle);

    QCOMPARE(writeUart(handle, hex("5500020100ffa8")), 64);
    QCOMPARE(HidSimulator::isPlugged(), pluggedAfterWrite);
    QCOMPARE(device->rebootCount(), 1);
    if (comesBack) {
        QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 2000);
    } else {
        // Only a replug of the test's own brings it back: the device's would come sooner.
        QElapsedTimer clock;
        clock.start();
        HidSimulator::replugAfter(200);
        QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 2000);
        QVERIFY(clock.elapsed() >= 200);
    }
    hid_close(handle);
}

void tst_HidSimulator::firmwareDeviceRebootEndsItsDownloads_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("rebootEndsDownloads");
    QTest::addColumn<bool>("ended");

    using Reboot = HidSimulatorFirmwareResponder::Reboot;
    QTest::newRow("a reboot taken") << int(Reboot::ReturnsAfterDelay) << true << true;
    QTest::newRow("a reboot taken, downloads kept") << int(Reboot::ReturnsAfterDelay) << false
                                                    << false;
    QTest::newRow("a reboot ignored") << int(Reboot::Ignored) << true << false;
}

// A boot loader starting afresh holds no download: the reboot every full update begins with ends
// the one a cut update left under way, unless a test keeps it.
void tst_HidSimulator::firmwareDeviceRebootEndsItsDownloads()
{
    QFETCH(int, behaviour);
    QFETCH(bool, rebootEndsDownloads);
    QFETCH(bool, ended);

    using Target = HidSimulatorFirmwareResponder::Target;
    HidSimulatorFirmwareResponder device;
    device.setReboot(HidSimulatorFirmwareResponder::Reboot(behaviour), 50,
        HidSimulatorFirmwareResponder::Mode::Boot);
    device.setRebootEndsDownloads(rebootEndsDownloads);
    device.setStatus(Target::Main, 0x01);
    device.setStatus(Target::Dsp, 0x03);

    const QByteArray reboot = HidSimulatorFrameCodec::encode(0x01, 0x00, QByteArray());
    QCOMPARE(device.respond(HidSimulatorFrameCodec::decode(reboot).frame), QList<QByteArray>());
    QCOMPARE(int(device.status(Target::Main)), ended ? 0 : 0x01);
    QCOMPARE(int(device.status(Target::Dsp)), ended ? 0 : 0x03);

    // Switched off and on, it holds none either way.
    device.powerCycle();
    QCOMPARE(int(device.status(Target::Main)), 0);
    QCOMPARE(int(device.status(Target::Dsp)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged() || HidSimulator::bridges().isEmpty(), 2000);
}

void tst_HidSimulator::cablePulledAtAFirmwareStepFollowsItsPlan_data()
{
    QTest::addColumn<QString>("where");

    QTest::newRow("at a DSP block, after the same id of the main firmware") << "dspBlock";
    QTest::newRow("at the sub preset's end, after the main preset's") << "subPresetEnd";
    QTest::newRow("after the main firmware's end, taken") << "afterMainEnd";
    QTest::newRow("at the status read after the DSP blocks") << "dspStatusRead";
    QTest::newRow("at a frame") << "frame";
}

// A cable pulled by a fault switch comes back after the plan's delay, is pulled once more after
// its return, and comes back again; where it went with a section's end, that end is lost.
void tst_HidSimulator::cablePulledAtAFirmwareStepFollowsItsPlan()
{
    QFETCH(QString, where);

    using Section = HidSimulatorFirmwareResponder::Section;
    using Target = HidSimulatorFirmwareResponder::Target;
    auto device = std::make_shared<HidSimulatorFirmwareResponder>();
    HidSimulator::setResponder(device);
    HidSimulator::setCablePlan(100, 300);
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    // A status read is the selector alone.
    const auto write = [handle](const char* data) {
        const QByteArray bytes = hex(data);
        return writeUart(handle,
                   HidSimulatorFrameCodec::encode(bytes.size() == 1 ? 0x00 : 0x01, 0x02, bytes))
            == 64;
    };

    QList<const char*> frames;
    if (where == QLatin1String("dspBlock")) {
        device->setUnplugAfterBlock(1, Section::Dsp);
        frames = {"0001", "0101aa", "0201", "0301bb"};
    } else if (where == QLatin1String("subPresetEnd")) {
        device->setUnplugAtEnd(Section::SubPreset);
        frames = {"0202", "0300aa", "02820001a1a2a3a4", "0203", "0300bb", "02830001b1b2b3b4"};
    } else if (where == QLatin1String("afterMainEnd")) {
        device->setUnplugAfterEnd(Section::Main);
        // A DSP end first: another section's.
        frames = {"0201", "0300aa", "02810001a1a2a3a4", "0001", "0100bb", "00810001b1b2b3b4"};
    } else if (where == QLatin1String("dspStatusRead")) {
        device->setUnplugAtStatusRead(Section::Dsp);
        // The read of an idle target and of the main target's download are answered.
        frames = {"02", "0201", "0001", "00", "0300aa", "02"};
    } else {
        HidSimulator::markFrames();
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::Unplug, 3, 1);
        frames = {"0201", "0300aa", "0301bb"};
    }
    for (const char* frame : frames) {
        QCOMPARE(HidSimulator::unplugCount(), 0);
        QVERIFY(write(frame));
    }
    QCOMPARE(HidSimulator::unplugCount(), 1);
    QVERIFY(!HidSimulator::isPlugged());
    if (where == QLatin1String("dspBlock")) {
        QCOMPARE(device->blocks(Target::Main).value(1), hex("aa"));
        QCOMPARE(device->blocks(Target::Dsp).value(1), hex("bb"));
    } else if (where == QLatin1String("subPresetEnd")) {
        QCOMPARE(device->endStatus(Target::Dsp).status, quint8(0x82));
        QCOMPARE(int(device->status(Target::Dsp)), 0x03);
    } else if (where == QLatin1String("afterMainEnd")) {
        QCOMPARE(device->endStatus(Target::Main).status, quint8(0x81));
        QCOMPARE(int(device->status(Target::Main)), 0);
    } else if (where == QLatin1String("dspStatusRead")) {
        QCOMPARE(device->blocks(Target::Dsp).value(0), hex("aa"));
        QCOMPARE(int(device->status(Target::Dsp)), 0x01);
        QVERIFY(!device->endStatus(Target::Dsp).written);
    }
    QCOMPARE(HidSimulator::cablePulls(), 1);
    hid_close(handle);

    QTRY_COMPARE_WITH_TIMEOUT(HidSimulator::unplugCount(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 5000);
    QCOMPARE(HidSimulator::unplugCount(), 2);
    QCOMPARE(HidSimulator::cablePulls(), 2);
}

void tst_HidSimulator::environmentNamesBlocksAndSections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("blockId");
    QTest::addColumn<int>("section");

    using Section = HidSimulatorFirmwareResponder::Section;
    QTest::newRow("an id alone") << "40" << true << 40 << int(Section::Any);
    QTest::newRow("main") << "main:0" << true << 0 << int(Section::Main);
    QTest::newRow("dsp") << "dsp:30" << true << 30 << int(Section::Dsp);
    QTest::newRow("main preset") << "main-preset:1" << true << 1 << int(Section::MainPreset);
    QTest::newRow("sub preset") << "sub-preset:255" << true << 255 << int(Section::SubPreset);
    for (const char* text : {"256", "-1", "", "dsp:", ":3", "presets:3", "dsp:x", "DSP:3"})
        QTest::addRow("refused: \"%s\"", text) << text << false << -1 << int(Section::Any);
}

void tst_HidSimulator::environmentNamesBlocksAndSections()
{
    QFETCH(QString, text);
    QFETCH(bool, named);
    QFETCH(int, blockId);
    QFETCH(int, section);

    int id = -1;
    HidSimulatorProfiles::Section found = HidSimulatorProfiles::Section::Any;
    QCOMPARE(HidSimulatorProfiles::blockAt(text, &id, &found), named);
    QCOMPARE(id, blockId);
    QCOMPARE(int(found), section);
    // A section alone, as ZRQ_SIM_UNPLUG_AT_END names it.
    if (named && text.contains(QLatin1Char(':'))) {
        found = HidSimulatorProfiles::Section::Any;
        QVERIFY(HidSimulatorProfiles::sectionNamed(text.section(QLatin1Char(':'), 0, 0), &found));
        QCOMPARE(int(found), section);
    }
    QVERIFY(!HidSimulatorProfiles::sectionNamed(text, &found));
}

// The device switched off and on with the pull the plan names: the first return is a plain
// reconnection, which keeps a download under way; the second pull ends it.
void tst_HidSimulator::cablePlanSwitchesTheDeviceOffAtItsPull()
{
    using Target = HidSimulatorFirmwareResponder::Target;
    auto device = std::make_shared<HidSimulatorFirmwareResponder>();
    device->setReboot(HidSimulatorFirmwareResponder::Reboot::ReturnsAfterDelay, 50,
        HidSimulatorFirmwareResponder::Mode::Main);
    device->setMode(HidSimulatorFirmwareResponder::Mode::Boot);
    HidSimulator::setResponder(device);
    HidSimulator::setCablePlan(100, 300, 2);
    HidSimulator::addBridge();
    device->setStatus(Target::Dsp, 0x03);

    HidSimulator::unplugByFault();
    QCOMPARE(HidSimulator::cablePulls(), 1);
    QVERIFY(!HidSimulator::isPlugged());
    QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 5000);
    QCOMPARE(int(device->status(Target::Dsp)), 0x03);
    QVERIFY(device->mode() == HidSimulatorFirmwareResponder::Mode::Boot);

    // The plan's own second pull.
    QTRY_COMPARE_WITH_TIMEOUT(HidSimulator::cablePulls(), 2, 5000);
    QCOMPARE(int(device->status(Target::Dsp)), 0);
    QVERIFY(device->mode() == HidSimulatorFirmwareResponder::Mode::Main);
    QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 5000);
    // A reboot or an unplug of the test's own is no pull of the plan.
    HidSimulator::unplug();
    HidSimulator::replug();
    QCOMPARE(HidSimulator::cablePulls(), 2);
}

// Without a switch that pulls it during an upload, ZRQ_SIM_UNPLUG_MS pulls the cable once,
// counted from the start, and ZRQ_SIM_REPLUG_MS puts it back: a pull of the one cable plan. The
// other switches of the plan and of the read after a return are taken with the device.
void tst_HidSimulator::environmentPullsTheCableOnItsPlan()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZRQ_SIM_PROFILE"), QStringLiteral("unlocked"));
    // Well after the probe's request, which follows its first look for the bridge at once.
    environment.insert(QStringLiteral("ZRQ_SIM_UNPLUG_MS"), QStringLiteral("1000"));
    environment.insert(QStringLiteral("ZRQ_SIM_REPLUG_MS"), QStringLiteral("300"));
    // Set up with the device, before the simulator is ready for its own calls.
    environment.insert(QStringLiteral("ZRQ_SIM_READ_AFTER_RETURN"), QStringLiteral("nack"));
    environment.insert(QStringLiteral("ZRQ_SIM_POWER_OFF_AT_PULL"), QStringLiteral("1"));
    for (const char* variable : {"ZRQ_SIM_UART_PACE", "ZRQ_SIM_TRANSCRIPT",
             "ZRQ_SIM_UNPLUG_AT_BLOCK", "ZRQ_SIM_UNPLUG_AT_END", "ZRQ_SIM_UNPLUG_AFTER_END",
             "ZRQ_SIM_UNPLUG_AT_STATUS_READ", "ZRQ_SIM_UNPLUG_AT_FRAME", "ZRQ_SIM_PLUG_MS"})
        environment.remove(QString::fromLatin1(variable));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Long after the pull and the return on any machine; the plan pulls nothing more.
    probe.start(QStringLiteral(ORVI_HIDSIM_ENVIRONMENT_PROBE), {QStringLiteral("5000")});
    QVERIFY(probe.waitForFinished(120000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(fields.size(), 8);
    QCOMPARE(fields.at(6), QByteArray("1"));
    QCOMPARE(fields.at(7), QByteArray("1"));
}

void tst_HidSimulator::statusReadAfterAReturnAsSet_data()
{
    QTest::addColumn<int>("what");

    using Read = HidSimulatorFirmwareResponder::ReadAfterReturn;
    QTest::newRow("lost") << int(Read::Lost);
    QTest::newRow("refused") << int(Read::Nacked);
    QTest::newRow("unanswered") << int(Read::Unanswered);
    QTest::newRow("late") << int(Read::Late);
    QTest::newRow("twice") << int(Read::Twice);
}

// The first firmware status read after the cable came back gets what the switch says; the reads
// before the pull, and after that one, are answered.
void tst_HidSimulator::statusReadAfterAReturnAsSet()
{
    QFETCH(int, what);

    using Read = HidSimulatorFirmwareResponder::ReadAfterReturn;
    const Read read = Read(what);
    auto device = std::make_shared<HidSimulatorFirmwareResponder>();
    HidSimulator::setResponder(device);
    HidSimulator::setCablePlan(50);
    device->setStatus(HidSimulatorFirmwareResponder::Target::Dsp, 0x02);
    device->setStatusReadAfterReturn(read);
    hid_device* handle = openWithUart();
    QVERIFY(handle);
    const QByteArray statusRead = HidSimulatorFrameCodec::encode(0x00, 0x02, hex("02"));
    const QByteArray answer = HidSimulatorFrameCodec::encode(0x80, 0x02, hex("0202"));
    QCOMPARE(writeUart(handle, statusRead), 64);
    QCOMPARE(readUart(handle, 0).toHex(), answer.toHex());

    HidSimulator::unplugByFault();
    hid_close(handle);
    QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 5000);
    handle = openAgain();
    QVERIFY(handle);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(writeUart(handle, statusRead), 64);
    switch (read) {
    case Read::Lost:
        QVERIFY(!HidSimulator::isPlugged());
        QCOMPARE(HidSimulator::cablePulls(), 2);
        hid_close(handle);
        QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 5000);
        handle = openAgain();
        QVERIFY(handle);
        break;
    case Read::Nacked:
        QCOMPARE(readUart(handle, 0).toHex(),
            HidSimulatorFrameCodec::encode(0xC0, 0x02, hex("02")).toHex());
        break;
    case Read::Unanswered:
        QCOMPARE(readUart(handle, 100), QByteArray());
        // Nor its retries, until the cable goes again.
        QCOMPARE(writeUart(handle, statusRead), 64);
        QCOMPARE(readUart(handle, 100), QByteArray());
        HidSimulator::unplugByFault();
        hid_close(handle);
        QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::isPlugged(), 5000);
        handle = openAgain();
        QVERIFY(handle);
        break;
    case Read::Late:
        QCOMPARE(readUart(handle, 0), QByteArray());
        QCOMPARE(readUart(handle, 5000).toHex(), answer.toHex());
        QVERIFY(clock.elapsed() >= HidSimulatorFirmwareResponder::kLateAnswerMs);
        break;
    case Read::Twice:
        QCOMPARE(readUart(handle, 0).toHex(), (answer + answer).toHex());
        break;
    case Read::Answered:
        break;
    }
    // The next one is answered.
    QCOMPARE(writeUart(handle, statusRead), 64);
    QCOMPARE(readUart(handle, 0).toHex(), answer.toHex());
    hid_close(handle);
}

// No frame carries a section's version: a device that took a main or DSP section reports the
// version of the program's built-in image (here in the test's resources too), never one of its
// own; a section it did not take leaves its version, and a preset it took is the one it reports.
void tst_HidSimulator::sectionTakenIsReportedWithTheImagesVersion()
{
    HidSimulatorProfiles::Profile profile;
    QVERIFY(HidSimulatorProfiles::profileFor(
        QStringLiteral("mismatch"), QString(), QString(), &profile));
    auto device = std::make_shared<HidSimulatorDeviceResponder>();
    const auto firmware = HidSimulatorProfiles::configureDevice(device, profile);
    device->setDspFwVersion(QStringLiteral("2.09"));
    constexpr quint8 kMainVersion = 0x03;
    constexpr quint8 kDspVersion = 0x0A;
    QCOMPARE(deviceInfo(*device, kMainVersion), QStringLiteral("2.10"));
    const auto write = [&](const char* data) { answersOf(*device, 0x01, 0x02, hex(data)); };

    constexpr quint8 kDeviceStatus = 0x04;
    const auto bootLock = [&] { answersOf(*device, 0x00, 0x00, QByteArray()); };

    // The main end lost with the cable: the device stays in its boot loader, its main firmware
    // download under way; switched off and on, it is in main mode again.
    QCOMPARE(deviceInfo(*device, kDeviceStatus), QStringLiteral("main mode"));
    firmware->setUnplugAtEnd(HidSimulatorProfiles::Section::Main);
    bootLock();
    write("0001");
    write("0100aa");
    write("00810001a1a2a3a4");
    QCOMPARE(deviceInfo(*device, kMainVersion), QStringLiteral("2.10"));
    QCOMPARE(deviceInfo(*device, kDeviceStatus), QStringLiteral("boot mode"));
    firmware->powerCycle();
    QCOMPARE(deviceInfo(*device, kDeviceStatus), QStringLiteral("main mode"));

    // A main download under way is run by the boot loader; taken, the device leaves it.
    write("0001");
    QCOMPARE(deviceInfo(*device, kDeviceStatus), QStringLiteral("boot mode"));
    write("0100aa");
    write("00810001a1a2a3a4");
    QCOMPARE(deviceInfo(*device, kMainVersion), QStringLiteral("2.11"));
    QCOMPARE(deviceInfo(*device, kDeviceStatus), QStringLiteral("main mode"));
    QCOMPARE(deviceInfo(*device, kDspVersion), QStringLiteral("2.09"));
    write("0201");
    write("0300bb");
    write("02810001b1b2b3b4");
    QCOMPARE(deviceInfo(*device, kDspVersion), QStringLiteral("2.11"));
    write("0203");
    // Block 0 of preset "KC".
    write("03004b4300");
    write("02830001c1c2c3c4");
    QCOMPARE(device->item(0x08, 0x00).mid(3, 3), QByteArray("KC\0", 3));
}

void tst_HidSimulator::imageVersionsAreThoseOfTheSectionHeaders()
{
    ZrqFirmwareImageBuilder builder;
    const QByteArray main = ZrqFirmwareImageBuilder::frame(builder.section("OZRQ", 1, 8, "3.07"));
    const QByteArray dsp
        = ZrqFirmwareImageBuilder::frame(builder.section("ODSP", 1, 8, QByteArray("4.2\0", 4)));
    const QByteArray preset
        = ZrqFirmwareImageBuilder::frame(builder.preset("AB1", "PASS", 1, 140, "9.99"));
    const QByteArray later = ZrqFirmwareImageBuilder::frame(builder.section("OZRQ", 1, 8, "3.08"));

    HidSimulatorProfiles::ImageVersions versions
        = HidSimulatorProfiles::imageVersions(main + preset + dsp);
    QCOMPARE(versions.main, QStringLiteral("3.07"));
    QCOMPARE(versions.dsp, QStringLiteral("4.2"));
    // A later section of a kind takes the earlier one's place, as the program reads it.
    QCOMPARE(HidSimulatorProfiles::imageVersions(main + dsp + later).main, QStringLiteral("3.08"));
    // A frame cut short ends the reading.
    versions = HidSimulatorProfiles::imageVersions(main + dsp.left(dsp.size() - 5));
    QCOMPARE(versions.main, QStringLiteral("3.07"));
    QCOMPARE(versions.dsp, QString());
    QCOMPARE(HidSimulatorProfiles::imageVersions(QByteArray()).main, QString());

    // The program's own.
    QFile image(QStringLiteral(":/FirmwareUpdate/ZRQ_firmware.rvf"));
    QVERIFY(image.open(QIODevice::ReadOnly));
    versions = HidSimulatorProfiles::imageVersions(image.readAll());
    QCOMPARE(versions.main, QStringLiteral("2.11"));
    QCOMPARE(versions.dsp, QStringLiteral("2.11"));
}

QTEST_GUILESS_MAIN(tst_HidSimulator)
#include "tst_hidsimulator.moc"
