/*
 * Tests how the monitor finds a USB device, opens the link and cuts received bytes into frames,
 * against a simulated HID layer. Input reports injected into HidSimulator pass through the
 * transport into the receive buffer and leave as messageArrived; writes go the other way.
 * MonitorFixture keeps the monitor on the test's thread, so its timers fire only while a test runs
 * an event loop, as the QTRY_ macros and qWait do. Bridges and faults are set by static calls on
 * the simulator, not through the monitor. The last test moves the monitor to a thread of its own.
 */
#include "HidSimulator.h"
#include "LinkTestBase.h"
#include "QLoggerManager.h"
#include "QRawData.h"
#include "ReceivedBytes.h"
#include "UsbHidUart.h"
#include "ZrqMessageGeneric.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolTypes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Detection period and parse time-out of the monitor.
constexpr int kCheckIntervalMs = 250;
// An unfinished frame may wait this long for its remaining bytes before the receive buffer is
// cleared.
constexpr int kParseTimeoutMs = 50;
// Qt's coarse timers may fire up to 5 % early.
constexpr int kEarliestCheckMs = kCheckIntervalMs * 95 / 100;

// setData keeps the byte count in step and encodeMessage computes the checksum, so the result is a
// valid frame of data length + 7 bytes. The first reply below has 10 bytes, the second 9.
QByteArray frame(
    quint8 commandType, quint8 operationCode, const QByteArray& data, quint8 startOfFrame = 0x55)
{
    ZrqMessageGeneric message;
    message.setStartOfFrame(startOfFrame);
    message.setCommandType(commandType);
    message.setOperationCode(operationCode);
    message.setData(QRawData(data, 0));
    return encodeMessage(message).byteArray();
}

// A device's reply to a read of the firmware versions.
QByteArray replyA()
{
    return frame(0x80, 0x02, QByteArray::fromHex("030102"));
}

// A device's reply to a write of the output gains.
QByteArray replyB()
{
    return frame(0x81, 0x40, QByteArray::fromHex("0007"));
}

// Flips the lowest bit of the last byte, so replyA ends in 1f instead of 1e. Start byte and count
// stay intact, so the parser still finds a frame of full length and can reject it only by its
// checksum. The input must not be empty.
QByteArray withBadChecksum(QByteArray bytes)
{
    bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
    return bytes;
}

// One input report as the bridge sends it: the payload count, then the payload.
QByteArray report(const QByteArray& payload)
{
    return char(payload.size()) + payload;
}

// Every field of an emitted frame, as text.
QString fieldsOf(const QVariant& value)
{
    return value.value<ZrqMessageGeneric>().toString();
}

// Every field of the frame that the bytes hold.
QString fieldsOf(const QByteArray& bytes)
{
    ZrqMessageGeneric message;
    // The text from toString does not show the valid flag, so validity and length are checked
    // here. A wrong expectation gives a text that no emitted frame can match, instead of a
    // misleading equality.
    if (decodeMessage(QRawData(bytes, 0), &message) != bytes.size() || !message.isValid())
        return QStringLiteral("not one valid frame: ") + QString::fromLatin1(bytes.toHex());
    return message.toString();
}

HidSimulatorBridge bridge(quint16 vendorId, quint16 productId)
{
    HidSimulatorBridge entry;
    entry.vendorId = vendorId;
    entry.productId = productId;
    return entry;
}

// Detection enumerates the devices once per check, so the tests use this number as a count of
// checks.
int enumerations()
{
    return HidSimulator::callCount(QStringLiteral("hid_enumerate"));
}

// A monitor on the test's thread, initialised as its own thread would, with its signals recorded.
struct MonitorFixture
{
    // The spies are attached before initialize() runs, so they miss no signal. Detection stays off
    // until a test calls enable(), which leaves time to add bridges or set faults.
    explicit MonitorFixture(bool acceptBridgeIds = false)
        : monitor(acceptBridgeIds),
          connected(&monitor, &ZrqMonitor::zrqConnected),
          disconnected(&monitor, &ZrqMonitor::zrqDisconnected),
          messages(&monitor, &ZrqMonitor::messageArrived),
          errors(&monitor, &ZrqMonitor::error)
    {
        monitor.initialize();
    }

    // Enables detection and waits for the simulated device to connect.
    bool connectDevice()
    {
        HidSimulator::addBridge();
        monitor.enable();
        return QTest::qWaitFor([this] { return connected.count() == 1; }, 5000);
    }

    // Runs after the transport's readyRead has been handled (parsing included).
    template<typename Function>
    void afterEachRead(Function function)
    {
        // The queued call is delivered in a later turn of the event loop, after the monitor has
        // dealt with the same readyRead. With the monitor as context it runs on the monitor's
        // thread, here the test's own, so callbacks may use the test's local variables.
        QObject::connect(
            monitor.transport(), &UsbHidUart::readyRead, &monitor, function, Qt::QueuedConnection);
    }

    // Declared before the spies, so it is built first and destroyed last; they are constructed
    // from its address.
    ZrqMonitor monitor;
    QSignalSpy connected;
    QSignalSpy disconnected;
    QSignalSpy messages;
    QSignalSpy errors;
};

} // namespace

// QtTest calls init() before each test function and, for functions with a _data partner, before
// each row.
class tst_ZrqMonitor : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void deviceTableLookups_data();
    void deviceTableLookups();

    void withoutDeviceDetectionChecksEvery250ms();
    void deviceAppearingLaterIsConnected();
    void firstEnumeratedTableEntryDecides_data();
    void firstEnumeratedTableEntryDecides();
    void failedOpeningIsRetriedOnEveryCheck_data();
    void failedOpeningIsRetriedOnEveryCheck();
    void enableTwiceStartsDetectionOnce();
    void disableBeforeEnableDoesNothing();

    void connectionAndUnplugAreSignalledOnceAndDetectionResumes();
    void pauseClosesTheLinkUntilResume();

    void bytesOfOneReadAreSplitIntoFrames_data();
    void bytesOfOneReadAreSplitIntoFrames();
    void frameSplitByLessThanParseTimeoutIsEmitted();
    void frameSplitByMoreThanParseTimeoutIsLost();
    void byteCountThatNeverCompletesIsDiscardedAfterParseTimeout();
    void transportErrorDiscardsPartialFrameAndKeepsTheLink_data();
    void transportErrorDiscardsPartialFrameAndKeepsTheLink();
    void longBufferIsParsedInOnePass_data();
    void longBufferIsParsedInOnePass();

    void writeResults();
    void writesFromProcessorThreadWhileMonitorThreadClosesTheLink();

private:
    // Whether the log file holds a warning line with this text.
    bool loggedWarning(const QString& text) const;

    // Holds the log for the whole run. QTemporaryDir deletes the directory when the test object is
    // destroyed, which comes after cleanupTestCase has closed the logger.
    QTemporaryDir m_dir;
};

void tst_ZrqMonitor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    ZrqProtocolTypes::registerTypes();
    // The folder and the name "monitor" must fit the path that loggedWarning reads,
    // logs/monitor.log below this directory.
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_dir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("monitor"));
}

void tst_ZrqMonitor::init()
{
    // This slot hides the one of the base class, so the base part runs only because it is called
    // here.
    LinkTestBase::init();
    // Closing a link waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
}

void tst_ZrqMonitor::cleanupTestCase()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

// Reads the whole file on each call and gives false while it cannot be opened, so callers can poll
// until the line turns up. Level and text must stand on the same line.
bool tst_ZrqMonitor::loggedWarning(const QString& text) const
{
    QFile file(m_dir.filePath(QStringLiteral("logs/monitor.log")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("[Warning]")) && line.contains(text))
            return true;
    }
    return false;
}

void tst_ZrqMonitor::deviceTableLookups_data()
{
    QTest::addColumn<quint16>("vendorId");
    QTest::addColumn<quint16>("productId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<bool>("bridge");

    // The ids 0:0 are an entry of the table, with kind 0, so looking them up succeeds. During
    // detection such a device therefore counts as a match, not as unknown.
    QTest::newRow("empty row") << quint16(0x0000) << quint16(0x0000) << true << 0u << false;
    QTest::newRow("first device") << quint16(0x2B42) << quint16(0x0045) << true << 3u << false;
    QTest::newRow("last device") << quint16(0x2B42) << quint16(0x0048) << true << 10u << false;
    QTest::newRow("factory bridge") << quint16(0x10C4) << quint16(0xEAB0) << true << 254u << true;
    QTest::newRow("bridge 253") << quint16(0x2B42) << quint16(0x0064) << true << 253u << true;
    QTest::newRow("bridge 252") << quint16(0x2B42) << quint16(0x0050) << true << 252u << true;
    QTest::newRow("unknown product") << quint16(0x2B42) << quint16(0x0051) << false << 0u << false;
    QTest::newRow("ids swapped") << quint16(0x0045) << quint16(0x2B42) << false << 0u << false;
}

void tst_ZrqMonitor::deviceTableLookups()
{
    QFETCH(quint16, vendorId);
    QFETCH(quint16, productId);
    QFETCH(bool, found);
    QFETCH(quint32, kind);
    QFETCH(bool, bridge);

    // The marker values show whether a failed lookup writes to the row: kind must still be 77
    // afterwards.
    ZrqUsbDevice row {77, 1, 2};
    QCOMPARE(findUsbDeviceById(qMakePair(vendorId, productId), row), found);
    if (!found) {
        QCOMPARE(row.kind, 77u); // left untouched
        return;
    }
    QCOMPARE(row.kind, kind);
    QCOMPARE(row.vendorId, vendorId);
    QCOMPARE(row.productId, productId);
    QCOMPARE(isBridgeDeviceKind(row), bridge);

    const ZrqUsbDevice byKind = findUsbDeviceByKind(kind);
    QCOMPARE(byKind.vendorId, vendorId);
    QCOMPARE(byKind.productId, productId);
    // A kind that is not in the table gives kind 0, the same as the empty row, so 0 cannot be told
    // apart from "not found".
    QCOMPARE(findUsbDeviceByKind(99).kind, 0u);
}

void tst_ZrqMonitor::withoutDeviceDetectionChecksEvery250ms()
{
    MonitorFixture f;
    QElapsedTimer clock;
    clock.start();
    f.monitor.enable();

    QTRY_VERIFY_WITH_TIMEOUT(enumerations() >= 3, 5000);
    // Each check comes after a full period, the first one too, so three checks take at least 3 *
    // 237 = 711 ms. A check made at once by enable() would finish too early.
    QVERIFY2(clock.elapsed() >= 3 * kEarliestCheckMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.connected.count(), 0);
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_open")), 0);
    QVERIFY(!f.monitor.isConnected());
}

void tst_ZrqMonitor::deviceAppearingLaterIsConnected()
{
    MonitorFixture f;
    f.monitor.enable();
    // Two checks pass without a device first, so the connection below must come from a later check
    // and not from enable().
    QTRY_VERIFY_WITH_TIMEOUT(enumerations() >= 2, 5000);
    QCOMPARE(f.connected.count(), 0);

    HidSimulator::addBridge();
    QTRY_COMPARE_WITH_TIMEOUT(f.connected.count(), 1, 5000);
    QVERIFY(f.monitor.isConnected());
    QVERIFY(f.monitor.transport()->isOpen());
    QVERIFY(HidSimulator::isUartEnabled());
    QCOMPARE(f.disconnected.count(), 0);
}

void tst_ZrqMonitor::firstEnumeratedTableEntryDecides_data()
{
    QTest::addColumn<QList<HidSimulatorBridge>>("entries");
    QTest::addColumn<bool>("acceptBridgeIds");
    QTest::addColumn<int>("opened"); // index into entries, -1 for none

    const HidSimulatorBridge factoryBridge = bridge(0x10C4, 0xEAB0);
    const HidSimulatorBridge device = bridge(0x2B42, 0x0045);

    // The first enumerated entry that is in the table ends the search. A refused bridge in front
    // therefore hides the device behind it, and nothing is opened.
    QTest::newRow("bridge row first, bridges refused")
        << QList<HidSimulatorBridge> {factoryBridge, device} << false << -1;
    QTest::newRow("bridge row first, bridges accepted")
        << QList<HidSimulatorBridge> {factoryBridge, device} << true << 0;
    QTest::newRow("empty row first")
        << QList<HidSimulatorBridge> {bridge(0, 0), device} << false << -1;
    // Ids that are not in the table do not end the search, so the second entry is opened.
    QTest::newRow("unknown ids passed over")
        << QList<HidSimulatorBridge> {bridge(0x1234, 0x5678), bridge(0x2B42, 0x0048)} << false << 1;
    QTest::newRow("device before bridge row")
        << QList<HidSimulatorBridge> {bridge(0x2B42, 0x0046), factoryBridge} << false << 0;
    QTest::newRow("bridge row alone, accepted")
        << QList<HidSimulatorBridge> {bridge(0x2B42, 0x0050)} << true << 0;
}

void tst_ZrqMonitor::firstEnumeratedTableEntryDecides()
{
    QFETCH(QList<HidSimulatorBridge>, entries);
    QFETCH(bool, acceptBridgeIds);
    QFETCH(int, opened);

    QStringList paths;
    for (const HidSimulatorBridge& entry : entries)
        paths << HidSimulator::addBridge(entry);

    MonitorFixture f(acceptBridgeIds);
    f.monitor.enable();

    if (opened < 0) {
        // Three checks have to pass, so that the missing connection is a decision and not just a
        // matter of time.
        QTRY_VERIFY_WITH_TIMEOUT(enumerations() >= 3, 5000);
        QCOMPARE(f.connected.count(), 0);
        QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_open")), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.connected.count(), 1, 5000);
    QCOMPARE(HidSimulator::openHandleCount(), 1);
    // The UART is enabled on the chosen entry alone; the others must be left as they were.
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(HidSimulator::isUartEnabled(paths.at(i)), i == opened);
}

void tst_ZrqMonitor::failedOpeningIsRetriedOnEveryCheck_data()
{
    // Fault 0 makes hid_open fail. With fault 1 the device opens but its UART stays off, so the
    // monitor also has to close the handle again.
    QTest::addColumn<int>("fault");
    QTest::newRow("open fails") << 0;
    QTest::newRow("UART cannot be enabled") << 1;
}

void tst_ZrqMonitor::failedOpeningIsRetriedOnEveryCheck()
{
    QFETCH(int, fault);
    const auto setFault = [fault](bool on) {
        if (fault == 0)
            HidSimulator::setFaultOpenFails(on);
        else
            HidSimulator::setFaultUartEnableIgnored(on);
    };

    setFault(true);
    HidSimulator::addBridge();
    MonitorFixture f;
    f.monitor.enable();
    // Three calls prove that a failure does not stop detection. Each check has finished when this
    // wait looks again, so the handle count of 0 below shows that no failed attempt leaves a
    // handle open.
    QTRY_VERIFY_WITH_TIMEOUT(HidSimulator::callCount(QStringLiteral("hid_open")) >= 3, 5000);
    QCOMPARE(f.connected.count(), 0);
    QCOMPARE(HidSimulator::openHandleCount(), 0);

    setFault(false);
    QTRY_COMPARE_WITH_TIMEOUT(f.connected.count(), 1, 5000);
}

void tst_ZrqMonitor::enableTwiceStartsDetectionOnce()
{
    MonitorFixture f;
    f.monitor.enable();
    f.monitor.enable();

    // A second start would run two checks per tick of the check timer.
    QTRY_VERIFY_WITH_TIMEOUT(enumerations() >= 1, 5000);
    // Read right after the wait: two checks on the same tick would already show as 2 here. The
    // same comparison at 2 covers the following tick.
    QCOMPARE(enumerations(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(enumerations() >= 2, 5000);
    QCOMPARE(enumerations(), 2);

    // One disable stops it all.
    f.monitor.disable();
    const int stoppedAt = enumerations();
    // 750 ms, room for three checks, if one timer had been left running.
    QTest::qWait(3 * kCheckIntervalMs);
    QCOMPARE(enumerations(), stoppedAt);
}

void tst_ZrqMonitor::disableBeforeEnableDoesNothing()
{
    HidSimulator::addBridge();
    MonitorFixture f;
    f.monitor.disable();
    // The simulated device is present all along, so any check in these 500 ms would raise the
    // enumeration count.
    QTest::qWait(2 * kCheckIntervalMs);
    QCOMPARE(enumerations(), 0);

    // Detection was still off, so enable starts it.
    f.monitor.enable();
    QTRY_COMPARE_WITH_TIMEOUT(f.connected.count(), 1, 5000);
}

void tst_ZrqMonitor::connectionAndUnplugAreSignalledOnceAndDetectionResumes()
{
    MonitorFixture f;
    QElapsedTimer sinceDisconnect;
    // The clock starts inside the signal itself, so the time measured below does not depend on
    // when the waiting test notices the disconnection.
    QObject::connect(&f.monitor, &ZrqMonitor::zrqDisconnected, [&] { sinceDisconnect.start(); });
    QVERIFY(f.connectDevice());

    // No enumeration while connected.
    const int atConnection = enumerations();
    QTest::qWait(3 * kCheckIntervalMs);
    QCOMPARE(enumerations(), atConnection);
    QCOMPARE(f.connected.count(), 1);

    HidSimulator::unplug();
    QTRY_COMPARE_WITH_TIMEOUT(f.disconnected.count(), 1, 5000);
    QVERIFY(!f.monitor.isConnected());
    // The closing of the handle is awaited separately, since the signal alone does not prove that
    // it is already closed.
    QTRY_COMPARE_WITH_TIMEOUT(HidSimulator::openHandleCount(), 0, 5000);

    // Detection resumes, one period after the disconnection.
    QTRY_VERIFY_WITH_TIMEOUT(enumerations() > atConnection, 5000);
    // The next check comes a full period after the loss, at least 237 ms with an early timer, and
    // not at once.
    QVERIFY2(sinceDisconnect.elapsed() >= kEarliestCheckMs,
        qPrintable(QString::number(sinceDisconnect.elapsed())));

    HidSimulator::replug();
    QTRY_COMPARE_WITH_TIMEOUT(f.connected.count(), 2, 5000);
    // The transport's late disconnected() of the first link announced nothing more.
    QCOMPARE(f.disconnected.count(), 1);
    // An unplugged device is reported by zrqDisconnected alone, not by error() as well.
    QCOMPARE(f.errors.count(), 0);
}

void tst_ZrqMonitor::pauseClosesTheLinkUntilResume()
{
    MonitorFixture f;
    QVERIFY(f.connectDevice());

    f.monitor.pause();
    // No wait is needed: called on the monitor's own thread, pause() has closed the link and
    // emitted the signal by the time it returns. From another thread the effect has to be awaited,
    // as the last test does.
    QCOMPARE(f.disconnected.count(), 1);
    QVERIFY(!f.monitor.transport()->isOpen());
    QCOMPARE(HidSimulator::openHandleCount(), 0);
    const int atPause = enumerations();
    // The device is still plugged in, so a check during these 750 ms would be counted and would
    // connect again.
    QTest::qWait(3 * kCheckIntervalMs);
    QCOMPARE(enumerations(), atPause);
    QCOMPARE(f.connected.count(), 1);
    QCOMPARE(f.disconnected.count(), 1);

    f.monitor.resume();
    // The same device, never unplugged, is found and opened a second time.
    QTRY_COMPARE_WITH_TIMEOUT(f.connected.count(), 2, 5000);
}

// After a bad checksum the parser must not skip the whole supposed frame. In the last row 55 00 05
// claims 10 bytes and so covers seven bytes of the real reply; skipping all 10 would lose that
// reply, so the search has to go on inside them.
void tst_ZrqMonitor::bytesOfOneReadAreSplitIntoFrames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("two frames") << replyA() + replyB() << QList<QByteArray> {replyA(), replyB()};
    QTest::newRow("junk before a frame")
        << QByteArray::fromHex("1234") + replyA() << QList<QByteArray> {replyA()};
    QTest::newRow("bad checksum, then a good frame")
        << withBadChecksum(replyA()) + replyB() << QList<QByteArray> {replyB()};
    const QByteArray alternateStart = frame(0x80, 0x02, QByteArray::fromHex("0301"), 0xAA);
    QTest::newRow("start byte AA") << alternateStart << QList<QByteArray> {alternateStart};
    // 55 00 01 80 ff 2a has NB 1 and ends after its command type and checksum. Reading one byte
    // more would take the start byte of replyB.
    QTest::newRow("six-byte frame") << QByteArray::fromHex("55000180ff2a")
            + replyB() << QList<QByteArray> {QByteArray::fromHex("55000180ff2a"), replyB()};
    // No frame of the device counts more bytes: a false start costs one byte, not the reply.
    QTest::newRow("stray start byte before a frame")
        << QByteArray::fromHex("55") + replyA() << QList<QByteArray> {replyA()};
    // A count of 0xFFFF would ask for 65540 bytes and swallow replyB while waiting for them.
    // Instead 55 is dropped, and then both ff bytes, which are no start bytes.
    QTest::newRow("byte count no device frame has")
        << QByteArray::fromHex("55ffff") + replyB() << QList<QByteArray> {replyB()};
    // 55 00 05 takes the reply's first seven bytes into a frame with a bad checksum.
    QTest::newRow("frame behind a bad checksum's start")
        << QByteArray::fromHex("550005") + replyA() << QList<QByteArray> {replyA()};
}

void tst_ZrqMonitor::bytesOfOneReadAreSplitIntoFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<QByteArray>, expected);

    MonitorFixture f;
    QVERIFY(f.connectDevice());
    int reads = 0;
    int messagesAfterFirstRead = -1;
    f.afterEachRead([&] {
        // Taken once the first read has been handled. If this already equals the full number of
        // frames, they were all emitted in that one pass, with no further read or timer.
        if (++reads == 1)
            messagesAfterFirstRead = f.messages.count();
    });

    HidSimulator::injectInputReport(report(payload));
    QTRY_COMPARE_WITH_TIMEOUT(reads, 1, 5000);
    QCOMPARE(messagesAfterFirstRead, expected.size());
    QCOMPARE(f.messages.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(fieldsOf(f.messages.at(i).at(0)), fieldsOf(expected.at(i)));
    // Junk and damaged frames must be gone as well, or they would be put in front of the next
    // read.
    QCOMPARE(f.monitor.receiveBuffer().byteLen(), 0);
}

void tst_ZrqMonitor::frameSplitByLessThanParseTimeoutIsEmitted()
{
    MonitorFixture f;
    QVERIFY(f.connectDevice());
    const QByteArray whole = replyA();
    int reads = 0;
    int bufferedAfterFirstRead = -1;
    f.afterEachRead([&] {
        // The second part is sent as soon as the first has been parsed, which keeps the gap well
        // below the 50 ms time-out. The guard stops later reads from injecting it again.
        if (++reads == 1) {
            bufferedAfterFirstRead = f.monitor.receiveBuffer().byteLen();
            HidSimulator::injectInputReport(report(whole.mid(4)));
        }
    });

    HidSimulator::injectInputReport(report(whole.left(4)));
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 1, 5000);
    // Four bytes, 55 00 05 80, are one short of what the decoder needs for reading the count, so
    // they must be kept unchanged.
    QCOMPARE(bufferedAfterFirstRead, 4);
    QCOMPARE(fieldsOf(f.messages.at(0).at(0)), fieldsOf(whole));
    QCOMPARE(f.monitor.receiveBuffer().byteLen(), 0);
}

void tst_ZrqMonitor::frameSplitByMoreThanParseTimeoutIsLost()
{
    MonitorFixture f;
    QVERIFY(f.connectDevice());
    const QByteArray whole = replyA();
    const QByteArray rest = whole.mid(4);
    // The rest is 02 03 01 02 ff 1e. A start byte in it would begin a new partial frame and leave
    // bytes in the buffer, which would spoil the check for 0 below.
    QVERIFY(!rest.contains(char(0x55)) && !rest.contains(char(0xAA)));
    int reads = 0;
    QList<int> buffered;
    f.afterEachRead([&] {
        ++reads;
        buffered << f.monitor.receiveBuffer().byteLen();
    });

    HidSimulator::injectInputReport(report(whole.left(4)));
    QTRY_COMPARE_WITH_TIMEOUT(reads, 1, 5000);
    QCOMPARE(buffered.at(0), 4);
    // Only the parse time-out empties the buffer.
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.receiveBuffer().byteLen(), 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        loggedWarning(QStringLiteral("Timeout on parsing, clear input buffer [%1]")
                          .arg(QString::fromLatin1(whole.left(4).toHex()))),
        5000);

    // The rest holds no start byte: dropped byte by byte.
    HidSimulator::injectInputReport(report(rest));
    // All six bytes go in the pass of this read; none of them waits for the time-out.
    QTRY_COMPARE_WITH_TIMEOUT(reads, 2, 5000);
    QCOMPARE(buffered.at(1), 0);
    QCOMPARE(f.messages.count(), 0);

    // A whole frame after the loss shows that neither the time-out nor the dropped bytes leave the
    // parser out of step.
    HidSimulator::injectInputReport(report(replyB()));
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 1, 5000);
    QCOMPARE(fieldsOf(f.messages.at(0).at(0)), fieldsOf(replyB()));
}

void tst_ZrqMonitor::byteCountThatNeverCompletesIsDiscardedAfterParseTimeout()
{
    MonitorFixture f;
    QVERIFY(f.connectDevice());
    // A count that a device frame may have (a block read back), never completed.
    const QByteArray endless = QByteArray::fromHex("55020080010203");
    int reads = 0;
    int bufferedAfterRead = -1;
    f.afterEachRead([&] {
        if (++reads == 1)
            bufferedAfterRead = f.monitor.receiveBuffer().byteLen();
    });

    QElapsedTimer clock;
    clock.start();
    HidSimulator::injectInputReport(report(endless));
    QTRY_COMPARE_WITH_TIMEOUT(reads, 1, 5000);
    // The count 0x0200 is 512, so the frame would need 517 bytes and only 7 are there. All 7 must
    // be kept for now, because the count is within what the parser accepts.
    QCOMPARE(bufferedAfterRead, endless.size());
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.receiveBuffer().byteLen(), 0, 5000);
    // At least 47 ms, as timers may fire early. The clock was started before the report was
    // injected, so the time for delivery can only add to the value.
    QVERIFY(clock.elapsed() >= kParseTimeoutMs * 95 / 100);
    QCOMPARE(f.messages.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        loggedWarning(QStringLiteral("Timeout on parsing, clear input buffer [%1]")
                          .arg(QString::fromLatin1(endless.toHex()))),
        5000);

    // The parser has recovered.
    HidSimulator::injectInputReport(report(replyA()));
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 1, 5000);
}

void tst_ZrqMonitor::transportErrorDiscardsPartialFrameAndKeepsTheLink_data()
{
    // linkErrors is the number of error() signals the failure may cause: none for a write, one for
    // a failed feature report on either thread.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("linkErrors");

    // The write's result tells its caller; the link's error() would fail a later request.
    QTest::newRow("a write") << "write" << 0;
    QTest::newRow("a feature report") << "feature report" << 1;
    QTest::newRow("a feature report sent from another thread") << "feature report, thread" << 1;
}

void tst_ZrqMonitor::transportErrorDiscardsPartialFrameAndKeepsTheLink()
{
    QFETCH(QString, failure);
    QFETCH(int, linkErrors);

    MonitorFixture f;
    QVERIFY(f.connectDevice());
    QList<QThread*> errorThreads;
    // The direct connection makes the lambda run on the emitting thread, so currentThread() names
    // the emitter. A queued call would name the monitor's thread whoever had emitted the signal,
    // and the check below would prove nothing.
    QObject::connect(
        &f.monitor, &ZrqMonitor::error, &f.monitor,
        [&errorThreads] { errorThreads.append(QThread::currentThread()); }, Qt::DirectConnection);
    int reads = 0;
    int bufferedBeforeError = -1;
    ZrqMonitor::enErrCode result = ZrqMonitor::enErrCode_Ok;
    f.afterEachRead([&] {
        // The failure is set off on the first read only, while half a frame is buffered. The reply
        // sent later also comes through here and must pass undisturbed.
        if (++reads != 1)
            return;
        bufferedBeforeError = f.monitor.receiveBuffer().byteLen();
        UsbHidUart* transport = f.monitor.transport();
        if (failure == QLatin1String("write")) {
            // The next output report fails.
            HidSimulator::setFaultWriteError(0, -1, 1);
            result = f.monitor.write(QRawData(replyB(), 0));
            return;
        }
        HidSimulator::setFaultGetFeatureReport(0x41);
        if (failure == QLatin1String("feature report")) {
            transport->getUartEnable();
            return;
        }
        // The monitor's thread waits here until the sender has ended, so the failure happens on
        // the other thread while the monitor can handle nothing. The error has to be passed to the
        // monitor's thread and taken up later.
        std::unique_ptr<QThread> sender(
            QThread::create([transport] { transport->getUartEnable(); }));
        sender->start();
        sender->wait();
    });

    // Five bytes, 55 00 05 80 02, are enough to read the count; the parser then waits for the
    // other five of the ten.
    HidSimulator::injectInputReport(report(replyA().left(5)));
    QTRY_COMPARE_WITH_TIMEOUT(reads, 1, 5000);
    QCOMPARE(bufferedBeforeError, 5);
    if (failure == QLatin1String("write"))
        QCOMPARE(result, ZrqMonitor::enErrCode_CommunicationError);
    QTRY_COMPARE_WITH_TIMEOUT(f.monitor.receiveBuffer().byteLen(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(f.errors.count(), linkErrors, 5000);
    // Every error() comes from the monitor's own thread.
    QCOMPARE(errorThreads.count(), linkErrors);
    // Together with the total above, this shows that no error() came from the sending thread.
    QCOMPARE(errorThreads.count(f.monitor.thread()), linkErrors);

    // The link stays open and carries the next frame.
    HidSimulator::injectInputReport(report(replyA()));
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 1, 5000);
    QCOMPARE(fieldsOf(f.messages.at(0).at(0)), fieldsOf(replyA()));
    QCOMPARE(f.disconnected.count(), 0);
    QVERIFY(f.monitor.isConnected());
    QVERIFY(f.monitor.transport()->isOpen());
    QCOMPARE(f.errors.count(), linkErrors);
}

void tst_ZrqMonitor::longBufferIsParsedInOnePass_data()
{
    QTest::addColumn<bool>("noise");
    QTest::newRow("noise") << true;
    QTest::newRow("valid frames") << false;
}

// One parse pass over a megabyte: every frame in it arrives, and only a frame that may still
// complete stays behind. (How the pass's time grows with the bytes is the benchmark's
// ReceiveParseGrowth.)
void tst_ZrqMonitor::longBufferIsParsedInOnePass()
{
    QFETCH(bool, noise);
    constexpr int kBytes = 1 << 20;

    const QByteArray input
        = noise ? ReceivedBytes::noise(kBytes) : ReceivedBytes::repeated(replyA(), kBytes);

    // Neither initialised nor enabled: the test feeds the buffer and calls the parser itself, so
    // no transport or timer takes part and a single call has to do all the work.
    ZrqMonitor monitor(false);
    int frames = 0;
    QObject::connect(&monitor, &ZrqMonitor::messageArrived, [&frames] { ++frames; });
    monitor.appendToReceiveBuffer(QRawData(input, 0));
    monitor.parseReceiveBuffer();
    // The longest frame the parser waits for is the greatest device count plus 5 bytes for start
    // byte, count and checksum. More than that left behind would mean that the pass stopped early.
    QVERIFY2(monitor.receiveBuffer().byteLen() <= kZrqMaxDeviceNumberOfBytes + 5,
        qPrintable(QString::number(monitor.receiveBuffer().byteLen())));
    if (!noise) {
        // 1048576 / 10 gives 104857 frames, rounded down to whole ones.
        QCOMPARE(frames, kBytes / replyA().size());
        QCOMPARE(monitor.receiveBuffer().byteLen(), 0);
    }
}

void tst_ZrqMonitor::writeResults()
{
    const QByteArray request = frame(0x00, 0x01, QByteArray::fromHex("00"));
    {
        // write() can be called even before initialize() and then reports that there is no
        // connection. The fixture below repeats this with an initialised monitor whose detection
        // is still off.
        ZrqMonitor uninitialized(false);
        QCOMPARE(uninitialized.write(QRawData(request, 0)), ZrqMonitor::enErrCode_NotConnected);
    }

    MonitorFixture f;
    QCOMPARE(f.monitor.write(QRawData(request, 0)), ZrqMonitor::enErrCode_NotConnected);

    QVERIFY(f.connectDevice());
    QCOMPARE(f.monitor.write(QRawData(request, 0)), ZrqMonitor::enErrCode_Ok);
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    QCOMPARE(HidSimulator::receivedFrames().at(0).bytes.toHex(), request.toHex());

    // 70 bytes take two reports; the second one fails.
    const QByteArray longRequest = frame(0x01, 0x40, QByteArray(63, char(0x11)));
    QCOMPARE(longRequest.size(), 70);
    // The first argument lets one report through before the fault strikes, where 0 in the earlier
    // test hit the very next one. The request is then half sent, and write() must report the
    // failure for the whole of it.
    HidSimulator::setFaultWriteError(1, -1, 1);
    QCOMPARE(f.monitor.write(QRawData(longRequest, 0)), ZrqMonitor::enErrCode_CommunicationError);
    // Told by the result alone.
    QCOMPARE(f.errors.count(), 0);
    QVERIFY(f.monitor.isConnected());

    // The fault is used up, and the failed write has not closed the link, so the next request goes
    // out with no new connection.
    QCOMPARE(f.monitor.write(QRawData(request, 0)), ZrqMonitor::enErrCode_Ok);
    QCOMPARE(f.disconnected.count(), 0);
}

void tst_ZrqMonitor::writesFromProcessorThreadWhileMonitorThreadClosesTheLink()
{
    // As the request processor runs it: the monitor on a thread of its own, writes from here.
    QThread monitorThread;
    // Created without a parent, since Qt does not move an object that has one to another thread.
    auto* monitor = new ZrqMonitor(false);
    monitor->moveToThread(&monitorThread);
    // started() is emitted on the new thread, where the monitor now lives, so initialize() runs
    // there and not on the test's thread.
    QObject::connect(&monitorThread, &QThread::started, monitor, &ZrqMonitor::initialize);

    // Stays on the test's thread and serves as context for the connections below. Their lambdas
    // are therefore queued to this thread, and the plain counters and the list need no lock.
    QObject receiver;
    int connected = 0;
    int disconnected = 0;
    QList<QByteArray> messages;
    QObject::connect(monitor, &ZrqMonitor::zrqConnected, &receiver, [&] { ++connected; });
    QObject::connect(monitor, &ZrqMonitor::zrqDisconnected, &receiver, [&] { ++disconnected; });
    QObject::connect(
        monitor, &ZrqMonitor::messageArrived, &receiver, [&](const ZrqMessageGeneric& message) {
            // QCOMPARE returns only from this lambda when it fails. The message is then not added,
            // and the wait for it fails as well.
            QCOMPARE(QThread::currentThread(), receiver.thread());
            messages << encodeMessageAsIs(message).byteArray();
        });

    HidSimulator::addBridge();
    monitorThread.start();
    // Called from the test's thread, possibly before initialize() has run on the other one, so
    // enabling must work in either order.
    monitor->enable();
    QTRY_COMPARE_WITH_TIMEOUT(connected, 1, 5000);
    QVERIFY(monitor->isConnected());

    // Replies to the writes come back queued to this thread.
    const QByteArray request = frame(0x00, 0x01, QByteArray::fromHex("00"));
    QCOMPARE(monitor->write(QRawData(request, 0)), ZrqMonitor::enErrCode_Ok);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);

    // Unplugged in the middle of a run of writes: the monitor's thread closes the transport.
    QList<ZrqMonitor::enErrCode> results;
    QElapsedTimer clock;
    clock.start();
    // No event loop runs inside this loop, so the result of write() is the only news of the lost
    // link; the disconnected counter moves in the wait after it. The time limit ends the loop if
    // the link is never reported as gone.
    while (results.count(ZrqMonitor::enErrCode_NotConnected) < 20 && clock.elapsed() < 5000) {
        // Each pass adds one result, so this is true exactly once, after 20 writes and before the
        // 21st. Those first 20 must all have succeeded.
        if (results.size() == 20)
            HidSimulator::unplug();
        results << monitor->write(QRawData(request, 0));
    }
    QTRY_COMPARE_WITH_TIMEOUT(disconnected, 1, 5000);
    QCOMPARE(monitor->write(QRawData(request, 0)), ZrqMonitor::enErrCode_NotConnected);
    QCOMPARE(results.mid(0, 20).count(ZrqMonitor::enErrCode_Ok), 20);
    // Writes made while the link breaks may end in another result, so only the first 20 and the
    // presence of this one are fixed.
    QVERIFY(results.contains(ZrqMonitor::enErrCode_NotConnected));
    QCOMPARE(HidSimulator::misuseCount(), 0);

    // pause and resume come from the processor's thread too.
    HidSimulator::replug();
    QTRY_COMPARE_WITH_TIMEOUT(connected, 2, 5000);
    monitor->pause();
    // The monitor closes the link on its own thread and its signal is queued to this one, so the
    // effect of pause() has to be awaited before the state is checked.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected, 2, 5000);
    QVERIFY(!monitor->isConnected());
    monitor->resume();
    QTRY_COMPARE_WITH_TIMEOUT(connected, 3, 5000);
    QCOMPARE(HidSimulator::misuseCount(), 0);

    // Shut down as the processor does: deleted on its own thread as that thread ends.
    monitor->deleteLater();
    // The deletion requested above is carried out on the monitor's thread, at the latest when that
    // thread ends. The wait below is needed before the thread object goes out of scope.
    monitorThread.quit();
    QVERIFY(monitorThread.wait(5000));
    // Destroying the monitor must also close the link, which was still connected at that point.
    QCOMPARE(HidSimulator::openHandleCount(), 0);
}

// The application object made here lets timers and queued signals be delivered while a test waits.
QTEST_GUILESS_MAIN(tst_ZrqMonitor)
#include "tst_zrqmonitor.moc"
