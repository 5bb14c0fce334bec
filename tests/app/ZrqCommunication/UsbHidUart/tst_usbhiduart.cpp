/*
 * Drives UsbHidUart through a simulated hidapi and checks the byte stream it builds over 64-byte
 * HID reports, along with its faults, its opening and closing, and its behaviour when threads
 * race. Writes are checked in the simulator's list of reports. Input is injected into the
 * simulator, collected by a listener thread and taken out with bytesAvailable() and read(), and
 * the signals need the test's event loop to run. The simulator and the log capture are shared by
 * the tests, so init() plugs in a bridge and empties the log each time. Log lines arrive late,
 * which is why LogCapture::sync() comes before counting them.
 */
#include "HidSimulator.h"
#include "LinkTestBase.h"
#include "LogCapture.h"
#include "UsbHidUart.h"
#include "UsbHidUartListener_Desktop.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolCodec.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {
// The bridge that HidSimulator::addBridge() adds without arguments answers to these two ids.
constexpr quint16 kVid = 0x2B42;
constexpr quint16 kPid = 0x0045;

QRawData raw(const QByteArray& bytes)
{
    return QRawData(bytes, 0);
}

// A valid request frame of exactly this many bytes (7 bytes of frame around the data).
QByteArray frameOfLength(int length)
{
    QByteArray data;
    // Steps of 7 repeat only after 256 bytes, so neighbouring reports differ and a swapped or
    // shifted piece shows up. A length of 64 gives 57 data bytes: 1, 8, 15 and so on. Lengths
    // below 7 cannot be made.
    for (int i = 0; i < length - 7; ++i) {
        data.append(char(i * 7 + 1));
    }
    return HidSimulatorResponder::encodeFrame(0x01, 0x06, data);
}

// An input report as the bridge sends it, padded to 64 bytes with a pattern that must not
// be taken as payload.
QByteArray inputReport(const QByteArray& payload)
{
    QByteArray report;
    // The first byte holds the payload length, which leaves room for at most 63 bytes. A payload
    // of 42 gives 01 42 and then 62 bytes of padding.
    report.append(char(payload.size()));
    report.append(payload);
    while (report.size() < 64) {
        report.append(char(0xEE));
    }
    return report;
}
} // namespace

class tst_UsbHidUart : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void frameRoundTripsThroughScriptedDevice();
    void writeSplitsIntoReportsOf63Bytes_data();
    void writeSplitsIntoReportsOf63Bytes();
    void writeWhileClosedReturnsMinusOneSilently();
    void emptyWriteSendsNothing();
    void failedOrShortReportEndsWrite_data();
    void failedOrShortReportEndsWrite();
    void writeTimeoutReturnsBytesSentWithoutError();
    void inputReportReachesBytesAvailableAndRead();
    void queuedReportsAreJoinedInArrivalOrder();
    void reportsWithoutPayloadQueueNothing();
    void queueOfReportsIsBounded();
    void reportCountTakesOnlyTheBytesRead_data();
    void reportCountTakesOnlyTheBytesRead();
    void unplugDuringBlockedReadClosesAndSignalsOnce();
    void explicitCloseIsFollowedByDisconnected();
    void secondCloseFindsNothingToClose();
    void initializeWhileOpenKeepsTheLink();
    void initializeFailureLeavesTransportClosed_data();
    void initializeFailureLeavesTransportClosed();
    void enumerationListsDevicesInOrder_data();
    void enumerationListsDevicesInOrder();
    void writeRacingCloseNeverUsesClosedHandle();
    void closeRightAfterOpeningFromAnotherThread();
    void destructionClosesDeviceAndReleasesLibrary();

private:
    void openTransport(UsbHidUart& uart);
};

void tst_UsbHidUart::initTestCase()
{
    // Installed once for the whole class; init() empties it, so each test counts from zero.
    LogCapture::install();
}

void tst_UsbHidUart::init()
{
    LinkTestBase::init();
    // Closing waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
    HidSimulator::addBridge();
    // Lines of the previous test may still be on their way.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_UsbHidUart::cleanup()
{
    LinkTestBase::cleanup();
}

void tst_UsbHidUart::cleanupTestCase()
{
    LogCapture::uninstall();
}

// An open transport means more than an open handle: initialize() also has to switch the UART on,
// which is checked on the device side.
void tst_UsbHidUart::openTransport(UsbHidUart& uart)
{
    QVERIFY(uart.initialize(kVid, kPid));
    QVERIFY(uart.isOpen());
    QVERIFY(HidSimulator::isUartEnabled());
}

void tst_UsbHidUart::frameRoundTripsThroughScriptedDevice()
{
    // The device answers each frame it receives with an acknowledgement that carries three data
    // bytes.
    HidSimulator::setReplyHandler([](const HidSimulatorFrame& request) {
        return QList<QByteArray> {
            HidSimulatorResponder::ackFor(request, QByteArray::fromHex("000102"))};
    });
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy readyRead(&uart, &UsbHidUart::readyRead);

    // The request is spelled out byte by byte instead of built with encodeFrame(), so the
    // simulator's parsing is checked against an independent frame.
    const QByteArray request = QByteArray::fromHex("550003000100ffa7");
    QCOMPARE(uart.write(raw(request), 250), request.size());

    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    const HidSimulatorFrame received = HidSimulator::receivedFrames().at(0);
    QCOMPARE(received.bytes.toHex(), request.toHex());
    QVERIFY(received.isValid);
    QCOMPARE(received.operationCode, quint8(0x01));
    QCOMPARE(received.selector(), 0x00);

    QVERIFY(readyRead.wait(5000));
    // The expected answer is 10 bytes long: three of data and 7 of frame.
    const QByteArray reply
        = HidSimulatorResponder::encodeFrame(0x80, 0x01, QByteArray::fromHex("000102"));
    QCOMPARE(uart.bytesAvailable(), reply.size());
    QRawData out;
    QCOMPARE(uart.read(out), reply.size());
    QCOMPARE(out.hexString(), QString(reply.toHex()));
    QCOMPARE(uart.bytesAvailable(), 0);

    ZrqMessageGeneric message;
    // decodeMessage() returns the number of bytes it used. The full size means that nothing is
    // left over from the report.
    QCOMPARE(decodeMessage(out, &message), reply.size());
    QVERIFY(message.isValid());
    QCOMPARE(message.commandType(), quint8(0x80));
    QCOMPARE(message.data().hexString(), QStringLiteral("000102"));
}

// One byte of each 64-byte report is the count, so 63 are left for data. The rows lie on both
// sides of that limit: 127 is 63 + 63 + 1, and 521 is 8 * 63 = 504 plus 17.
void tst_UsbHidUart::writeSplitsIntoReportsOf63Bytes_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("payloads");
    QTest::newRow("63 bytes: one report") << 63 << QList<int> {63};
    QTest::newRow("64 bytes: 63 then 1") << 64 << QList<int> {63, 1};
    QTest::newRow("126 bytes: two full reports") << 126 << QList<int> {63, 63};
    QTest::newRow("127 bytes: 63, 63, 1") << 127 << QList<int> {63, 63, 1};
    QTest::newRow("521 bytes: eight full reports and 17")
        << 521 << QList<int> {63, 63, 63, 63, 63, 63, 63, 63, 17};
}

void tst_UsbHidUart::writeSplitsIntoReportsOf63Bytes()
{
    QFETCH(int, length);
    QFETCH(QList<int>, payloads);
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy error(&uart, &UsbHidUart::error);

    const QByteArray frame = frameOfLength(length);
    QCOMPARE(frame.size(), length);
    QCOMPARE(uart.write(raw(frame), 250), length);

    const QList<QByteArray> reports = HidSimulator::writtenReports();
    QCOMPARE(reports.size(), payloads.size());
    int offset = 0;
    for (int i = 0; i < reports.size(); ++i) {
        const int n = payloads.at(i);
        QByteArray expected;
        expected.append(char(n));
        expected.append(frame.mid(offset, n));
        // The rest of the report is filled with zeros up to 64 bytes. For the last report of 127
        // bytes, n is 1: the count 01, one data byte and 62 zeros.
        expected.append(QByteArray(64 - 1 - n, '\0'));
        QCOMPARE(reports.at(i).toHex(), expected.toHex());
        QVERIFY(LogCapture::sync());
        // The log shows the count byte and the data without the padding, hence n + 1 bytes. Each
        // line is found exactly once because the reports of a frame differ.
        QCOMPARE(LogCapture::count(
                     QStringLiteral("--> [%1]").arg(QString(expected.left(n + 1).toHex()))),
            1);
        offset += n;
    }
    QVERIFY(LogCapture::contains(QStringLiteral("Write done")));
    QCOMPARE(error.count(), 0);

    // The device got the frame whole, however it was cut.
    QVERIFY(HidSimulator::waitForFrames(1, 5000));
    QCOMPARE(HidSimulator::receivedFrames().at(0).bytes.toHex(), frame.toHex());
    QVERIFY(HidSimulator::receivedFrames().at(0).isValid);
}

void tst_UsbHidUart::writeWhileClosedReturnsMinusOneSilently()
{
    UsbHidUart uart;
    QSignalSpy error(&uart, &UsbHidUart::error);
    // -1 tells a closed transport from an open one that sent 0 bytes. The writer loop in
    // writeRacingCloseNeverUsesClosedHandle() ends on this value.
    QCOMPARE(uart.write(raw(frameOfLength(8)), 250), -1);
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_write")), 0);
    QCOMPARE(error.count(), 0);
}

void tst_UsbHidUart::emptyWriteSendsNothing()
{
    UsbHidUart uart;
    openTransport(uart);
    // On an open link an empty write succeeds with 0, and no report with a zero count goes out.
    QCOMPARE(uart.write(QRawData(), 250), 0);
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_write")), 0);
}

// "reportsBefore" reports succeed before the fault, and only these count in the result: 2 * 63 =
// 126 for the last row. The sizes in the log include the count byte. Of 130 bytes, 4 are left for
// the third report, so 5 are to be written and writing 4 is a failure. The text from hidapi is
// logged only when the call itself returned -1, not for a short write.
void tst_UsbHidUart::failedOrShortReportEndsWrite_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("reportsBefore");
    QTest::addColumn<int>("writeResult");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<bool>("hidErrorLogged");
    QTest::newRow("second report of 65 bytes fails")
        << 65 << 1 << -1 << 63 << "Error writing: -1 bytes written on 3 bytes to write" << true;
    QTest::newRow("first report fails")
        << 100 << 0 << -1 << 0 << "Error writing: -1 bytes written on 64 bytes to write" << true;
    QTest::newRow("short first report")
        << 100 << 0 << 10 << 0 << "Error writing: 10 bytes written on 64 bytes to write" << false;
    QTest::newRow("one byte short on the last report")
        << 130 << 2 << 4 << 126 << "Error writing: 4 bytes written on 5 bytes to write" << false;
}

void tst_UsbHidUart::failedOrShortReportEndsWrite()
{
    QFETCH(int, length);
    QFETCH(int, reportsBefore);
    QFETCH(int, writeResult);
    QFETCH(int, expected);
    QFETCH(QString, logText);
    QFETCH(bool, hidErrorLogged);
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy error(&uart, &UsbHidUart::error);

    HidSimulator::setFaultWriteError(reportsBefore, writeResult, 1);
    QCOMPARE(uart.write(raw(frameOfLength(length)), 250), expected);
    QCOMPARE(error.count(), 1);
    // Nothing follows the failed report: the rest of the frame is given up. The single log line
    // below shows that the report was not tried again.
    QCOMPARE(HidSimulator::writtenReports().size(), reportsBefore);

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(logText), 1);
    QCOMPARE(LogCapture::contains(QStringLiteral("HID write error: Broken pipe (simulated)")),
        hidErrorLogged);
    QVERIFY(!LogCapture::contains(QStringLiteral("Write done")));
}

void tst_UsbHidUart::writeTimeoutReturnsBytesSentWithoutError()
{
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy error(&uart, &UsbHidUart::error);
    // Each report takes longer than the whole write may.
    HidSimulator::setFaultSlowWrite(20);
    // 200 bytes need four reports of 20 ms each, against 5 ms for the whole write. The first one
    // is still completed, then the time is up, so 63 is returned. A caller learns of the time-out
    // only from the short count, as no error is signalled.
    QCOMPARE(uart.write(raw(frameOfLength(200)), 5), 63);
    QCOMPARE(HidSimulator::writtenReports().size(), 1);
    QCOMPARE(error.count(), 0);
    QVERIFY(LogCapture::sync());
    QVERIFY(!LogCapture::contains(QStringLiteral("Error writing")));
}

void tst_UsbHidUart::inputReportReachesBytesAvailableAndRead()
{
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy readyRead(&uart, &UsbHidUart::readyRead);
    QRawData untouched(QStringLiteral("abcd"));
    // Reading with nothing queued returns 0 at once.
    QCOMPARE(uart.read(untouched), 0);

    HidSimulator::injectInputReport(inputReport(QByteArray::fromHex("0102030405")));
    QVERIFY(readyRead.wait(5000));
    QCOMPARE(uart.bytesAvailable(), 5);
    // Starts with other content to show that read() replaces what is in its argument and does not
    // append to it.
    QRawData out(QStringLiteral("ffff"));
    QCOMPARE(uart.read(out), 5);
    QCOMPARE(out.hexString(), QStringLiteral("0102030405"));
    QCOMPARE(uart.bytesAvailable(), 0);
    QCOMPARE(readyRead.count(), 1);
}

void tst_UsbHidUart::queuedReportsAreJoinedInArrivalOrder()
{
    UsbHidUart uart;
    openTransport(uart);
    HidSimulator::injectInputReport(inputReport(QByteArray::fromHex("a1a2a3")));
    HidSimulator::injectInputReport(inputReport(QByteArray::fromHex("b1b2")));
    // Polls for the total of 3 + 2 bytes, since readyRead for the first report may come before the
    // second is queued. A single read() then takes both.
    QTRY_COMPARE_WITH_TIMEOUT(uart.bytesAvailable(), 5, 5000);
    QRawData out;
    QCOMPARE(uart.read(out), 5);
    QCOMPARE(out.hexString(), QStringLiteral("a1a2a3b1b2"));
}

void tst_UsbHidUart::reportsWithoutPayloadQueueNothing()
{
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy readyRead(&uart, &UsbHidUart::readyRead);
    // hid_read_timeout returns 1 for a report without data, then 0 on every time-out.
    HidSimulator::injectInputReport(QByteArray(1, '\0'));
    HidSimulator::injectInputReport(inputReport(QByteArray::fromHex("42")));
    QVERIFY(readyRead.wait(5000));
    // Reports are handled in order, so the empty one is over by the time the second is announced.
    // A count of one shows that it raised no signal.
    QCOMPARE(readyRead.count(), 1);
    QCOMPARE(uart.bytesAvailable(), 1);
    QRawData out;
    QCOMPARE(uart.read(out), 1);
    QCOMPARE(out.hexString(), QStringLiteral("42"));
}

// A count of 3f with two bytes behind it gives just these two. A count of ff is above the 63 that
// a report can hold, so that report is dropped whole although 63 bytes did arrive.
void tst_UsbHidUart::reportCountTakesOnlyTheBytesRead_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("count of the bytes read")
        << QByteArray::fromHex("03a1a2a3") << QByteArray::fromHex("a1a2a3");
    QTest::newRow("count beyond the bytes read")
        << QByteArray::fromHex("3fa1a2") << QByteArray::fromHex("a1a2");
    QTest::newRow("count above 63")
        << QByteArray(1, char(0xFF)) + QByteArray(63, char(0xA1)) << QByteArray();
    QTest::newRow("count 0") << QByteArray::fromHex("00a1a2a3") << QByteArray();
}

void tst_UsbHidUart::reportCountTakesOnlyTheBytesRead()
{
    // The count byte comes from the device: a report never gives more than the bytes read.
    QFETCH(QByteArray, report);
    QFETCH(QByteArray, payload);
    UsbHidUart uart;
    openTransport(uart);
    HidSimulator::injectInputReport(report);
    // Tells when the report above has been handled.
    const QByteArray marker = QByteArray::fromHex("7e");
    HidSimulator::injectInputReport(inputReport(marker));

    QByteArray taken;
    // Report and marker may come out of one read() or of two, so each try adds what it gets to
    // "taken".
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QRawData out;
            uart.read(out);
            taken += out.byteArray();
            return taken.endsWith(marker);
        }(),
        5000);
    // Equality with payload plus marker also shows that no surplus byte slipped in between.
    QCOMPARE(taken.toHex(), (payload + marker).toHex());
    QCOMPARE(uart.bytesAvailable(), 0);
}

void tst_UsbHidUart::unplugDuringBlockedReadClosesAndSignalsOnce()
{
    // The listener waits in its read for longer than the test lasts.
    HidSimulator::setReadTimeoutCap(0);
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy disconnected(&uart, &UsbHidUart::disconnected);
    QSignalSpy error(&uart, &UsbHidUart::error);
    HidSimulator::injectInputReport(inputReport(QByteArray::fromHex("0102")));
    // Proves that the listener is running and has bytes queued before the device goes away.
    QTRY_COMPARE_WITH_TIMEOUT(uart.bytesAvailable(), 2, 5000);

    HidSimulator::unplug();
    QVERIFY(disconnected.wait(5000));
    // By the time disconnected() is signalled, the handle is already closed and the transport can
    // be opened anew.
    QVERIFY(!uart.isOpen());
    QCOMPARE(HidSimulator::openHandleCount(), 0);
    // Bytes still queued are lost with the listener.
    QCOMPARE(uart.bytesAvailable(), 0);
    QCOMPARE(uart.write(raw(frameOfLength(8)), 250), -1);
    // Lets a second disconnected() that might still be queued arrive before the signals are
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(error.count(), 0);

    // The listener's lines are polled for, as they come from another thread.
    QTRY_VERIFY_WITH_TIMEOUT(
        LogCapture::contains(QStringLiteral("Device disconnected, returned -1")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        LogCapture::contains(QStringLiteral("HID read error: Device disconnected (simulated)")),
        5000);
}

void tst_UsbHidUart::explicitCloseIsFollowedByDisconnected()
{
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy disconnected(&uart, &UsbHidUart::disconnected);
    uart.close();
    // close() has released the handle when it returns; disconnected() follows later, from the
    // event loop.
    QVERIFY(!uart.isOpen());
    QCOMPARE(HidSimulator::openHandleCount(), 0);
    // The listener's finished() was queued before it was stopped.
    QVERIFY(disconnected.wait(5000));
    // Still one call, although the listener's queued finished() has run through close() a second
    // time.
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_close")), 1);

    // The closed transport opens again with a new listener.
    openTransport(uart);
    HidSimulator::injectInputReport(inputReport(QByteArray::fromHex("77")));
    QTRY_COMPARE_WITH_TIMEOUT(uart.bytesAvailable(), 1, 5000);
}

void tst_UsbHidUart::secondCloseFindsNothingToClose()
{
    UsbHidUart uart;
    openTransport(uart);
    QSignalSpy disconnected(&uart, &UsbHidUart::disconnected);
    uart.close();
    // The listener's queued finished() closes once more: let that happen before counting.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("Device closed")), 1);
    // Forgets the lines of the first close, so the counts below belong to the next call alone.
    LogCapture::clear();

    uart.close();
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("Device already closed")), 1);
    // The call ends before it reaches the listener or the handle; closing a handle twice would be
    // an error in hidapi.
    QCOMPARE(LogCapture::count(QStringLiteral("Close device")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("Stopping listener")), 0);
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_close")), 1);
}

void tst_UsbHidUart::initializeWhileOpenKeepsTheLink()
{
    UsbHidUart uart;
    openTransport(uart);
    // Reports success without opening again. A second hid_open would leave two handles, of which
    // the transport could later close just one.
    QVERIFY(uart.initialize(kVid, kPid));
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_open")), 1);
    QCOMPARE(HidSimulator::openHandleCount(), 1);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("Device already initialized")), 1);
}

// "errors" is 1 where a feature report fails on a device that is already open. A device that
// cannot be opened gives no error signal, and neither does one that takes the command but reads
// back as still off ("<-- 4100").
void tst_UsbHidUart::initializeFailureLeavesTransportClosed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("logTexts");
    QTest::newRow("no such device")
        << "absent" << 0
        << QStringList {
               "HID open error: No HID devices with requested VID/PID found in the system."};
    QTest::newRow("open refused")
        << "open" << 0
        << QStringList {"HID open error: Failed to open a device with path 'sim:0': Permission "
                        "denied (simulated)"};
    QTest::newRow("UART enable not sent")
        << "send" << 1
        << QStringList {"HID send feature report (setUartEnable) error: Broken pipe (simulated)",
               "Error enabling uart"};
    QTest::newRow("UART enable not read back")
        << "get" << 1
        << QStringList {"HID get feature report (getUartEnable) error: Broken pipe (simulated)",
               "Error enabling uart"};
    QTest::newRow("UART stays off")
        << "ignored" << 0 << QStringList {"<-- 4100", "Error enabling uart"};
}

void tst_UsbHidUart::initializeFailureLeavesTransportClosed()
{
    QFETCH(QString, fault);
    QFETCH(int, errors);
    QFETCH(QStringList, logTexts);
    if (fault == "absent") {
        // Removes the bridge that init() plugged in.
        HidSimulator::reset();
    } else if (fault == "open") {
        HidSimulator::setFaultOpenFails(true);
    } else if (fault == "send") {
        HidSimulator::setFaultSendFeatureReport(0x41);
    } else if (fault == "get") {
        HidSimulator::setFaultGetFeatureReport(0x41);
    } else {
        HidSimulator::setFaultUartEnableIgnored(true);
    }
    UsbHidUart uart;
    QSignalSpy error(&uart, &UsbHidUart::error);
    QSignalSpy disconnected(&uart, &UsbHidUart::disconnected);

    QVERIFY(!uart.initialize(kVid, kPid));
    QVERIFY(!uart.isOpen());
    QCOMPARE(error.count(), errors);
    // Where the open worked and the UART step failed, the handle must have been closed again on
    // the way out.
    QCOMPARE(HidSimulator::openHandleCount(), 0);
    QCOMPARE(uart.bytesAvailable(), 0);
    QVERIFY(LogCapture::sync());
    for (const QString& text : logTexts) {
        QVERIFY2(LogCapture::count(text) == 1, qPrintable(text));
    }
    // The listener starts only once the UART is known to be on. That is why the failed attempt has
    // no thread to stop and no disconnected() to send.
    QVERIFY(!LogCapture::contains(QStringLiteral("Starting listener")));

    // Detection tries again later; the same transport then opens.
    HidSimulator::clearFaults();
    // clearFaults() ends the faults but plugs nothing in, so the missing bridge has to be added
    // here.
    if (fault == "absent") {
        HidSimulator::addBridge();
    }
    openTransport(uart);
    QCOMPARE(disconnected.count(), 0);
}

// The number in the log is the size of the whole list, including the entry the test puts in
// beforehand: 0 + 1 = 1 and 3 + 1 = 4. In the last row a bridge is present, but the failing
// enumeration hides it.
void tst_UsbHidUart::enumerationListsDevicesInOrder_data()
{
    QTest::addColumn<QList<HidSimulatorBridge>>("bridges");
    QTest::addColumn<bool>("enumerationFails");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("logText");

    HidSimulatorBridge factory;
    factory.vendorId = 0x10C4;
    factory.productId = 0xEAB0;
    HidSimulatorBridge device;
    HidSimulatorBridge other;
    other.vendorId = 0x046D;
    other.productId = 0xC52B;

    QTest::newRow("nothing present")
        << QList<HidSimulatorBridge>() << false << false << "End: 1 device(s) connected.";
    QTest::newRow("three devices, in order") << QList<HidSimulatorBridge> {other, factory, device}
                                             << false << true << "End: 4 device(s) connected.";
    QTest::newRow("enumeration fails") << QList<HidSimulatorBridge> {
        device} << true << false << "HID enumerate error: Couldn't create udev context (simulated)";
}

void tst_UsbHidUart::enumerationListsDevicesInOrder()
{
    QFETCH(QList<HidSimulatorBridge>, bridges);
    QFETCH(bool, enumerationFails);
    QFETCH(bool, expected);
    QFETCH(QString, logText);
    HidSimulator::setBridges(bridges);
    HidSimulator::setFaultEnumerationFails(enumerationFails);
    UsbHidUart uart;

    // Entries already in the list stay and are counted.
    QList<QPair<quint16, quint16>> found {qMakePair(quint16(1), quint16(2))};
    // Ids of 0 match any device in hidapi. The result tells whether this call found something:
    // with nothing present it is false although the list holds an entry.
    QCOMPARE(uart.checkIsConnected(found, 0, 0), expected);
    QList<QPair<quint16, quint16>> expectedList {qMakePair(quint16(1), quint16(2))};
    // A failed enumeration leaves the list exactly as it was passed in.
    if (!enumerationFails) {
        for (const HidSimulatorBridge& bridge : bridges) {
            expectedList.append(qMakePair(bridge.vendorId, bridge.productId));
        }
    }
    QCOMPARE(found, expectedList);
    // The result is handed back to hidapi once in every case, also when it is empty.
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_free_enumeration")), 1);

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("Enumerating vid[0000], pid[0000]")), 1);
    QCOMPARE(LogCapture::count(logText), 1);
    // hidapi's ordinary text for an empty result is no error.
    QCOMPARE(LogCapture::contains(QStringLiteral("HID enumerate error")), enumerationFails);
}

// Closes the transport while another thread keeps writing, many times over. The simulator notes
// each use of a closed handle, and that list must be empty at the end.
void tst_UsbHidUart::writeRacingCloseNeverUsesClosedHandle()
{
    // Each report takes a little while, so closes fall inside writes.
    HidSimulator::setFaultSlowWrite(1);
    // Every round closes once and waits for the listener's read, so the cap is even shorter than
    // in init().
    HidSimulator::setReadTimeoutCap(2);
    // The device stays silent, so that only the writer and close() compete for the handle.
    HidSimulator::setReplyHandler([](const HidSimulatorFrame&) { return QList<QByteArray>(); });
    const QRawData frame = raw(frameOfLength(200));
    UsbHidUart uart;
    for (int round = 0; round < 40; ++round) {
        // waitForFrames() must count the frames of this round only.
        HidSimulator::clearReceivedFrames();
        QVERIFY(uart.initialize(kVid, kPid));
        std::atomic<int> lastResult {0};
        QThread* writer = QThread::create([&] {
            int result = 0;
            // A write cut off by the close may still return the bytes it had sent. The loop then
            // goes round once more and gets -1 from the closed transport.
            while ((result = uart.write(frame, 250)) >= 0) {
                // The processor leaves 10 ms between writes; without any pause this loop
                // would starve close() of the handle lock.
                QThread::msleep(1);
            }
            lastResult = result;
        });
        writer->start();
        // Waits for 1, 2 or 3 frames in turn, so the close falls at different moments. At least
        // one frame shows that the writer is really under way.
        QVERIFY(HidSimulator::waitForFrames(1 + round % 3, 5000));
        uart.close();
        // The writer uses this round's variables by reference, so it has to end before they go out
        // of scope.
        QVERIFY(writer->wait(5000));
        delete writer;
        QCOMPARE(lastResult.load(), -1);
        QCOMPARE(HidSimulator::openHandleCount(), 0);
    }
    QCOMPARE(HidSimulator::misuses(), QStringList());
}

void tst_UsbHidUart::closeRightAfterOpeningFromAnotherThread()
{
    // A stop that comes before the listener's loop has started must still end it. The close
    // runs on another thread, as the monitor's pause() may do it.
    UsbHidUart uart;
    for (int round = 0; round < 30; ++round) {
        QVERIFY(uart.initialize(kVid, kPid));
        // Nothing waits for the listener to get going, so the stop can overtake the start of its
        // loop; 30 rounds vary the timing.
        QThread* closer = QThread::create([&uart] { uart.close(); });
        closer->start();
        // This thread runs no event loop while it waits, so close() has to finish without any
        // event being handled here.
        QVERIFY(closer->wait(5000));
        delete closer;
        QVERIFY(!uart.isOpen());
    }
    QCOMPARE(HidSimulator::openHandleCount(), 0);
    // The listener threads' objects were handed to this thread for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_UsbHidUart::destructionClosesDeviceAndReleasesLibrary()
{
    // Created on the heap so that the test decides when the destructor runs.
    auto* uart = new UsbHidUart;
    openTransport(*uart);
    delete uart;
    QCOMPARE(HidSimulator::openHandleCount(), 0);
    // Nobody called close() here: the destructor does it, and just once.
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_close")), 1);
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_exit")), 1);
    // The transport never initialises hidapi itself.
    QCOMPARE(HidSimulator::callCount(QStringLiteral("hid_init")), 0);
}

// A device that streams faster than the parser takes its bytes: the queue stops growing.
void tst_UsbHidUart::queueOfReportsIsBounded()
{
    // Used without a device and without starting the thread: the reports are put in directly from
    // the test.
    UsbHidUartListener_Desktop listener(nullptr);
    const QByteArray report = QByteArray(1, char(63)) + QByteArray(63, 'x');
    // Whole reports that fit under the limit, rounded down. Only the 63 data bytes count, not the
    // count byte: a limit of 1000 would give 15 reports and 945 bytes.
    const int fitting = UsbHidUartListener_Desktop::kMaxPendingBytes / 63;
    for (int i = 0; i < fitting; ++i)
        QVERIFY(listener.enqueueReport(report));
    for (int i = 0; i < 1000; ++i)
        QVERIFY(!listener.enqueueReport(report));
    // Refused reports are dropped whole, so the total is the same as before the extra 1000.
    QCOMPARE(listener.pendingBytes(), fitting * 63);

    // Once the parser has taken the bytes, the queue takes reports again.
    QCOMPARE(listener.read().byteLen(), fitting * 63);
    QCOMPARE(listener.pendingBytes(), 0);
    QVERIFY(listener.enqueueReport(report));
    QCOMPARE(listener.pendingBytes(), 63);
}

// Needs no display, but the application object still provides the event loop that the queued
// signals depend on.
QTEST_GUILESS_MAIN(tst_UsbHidUart)
#include "tst_usbhiduart.moc"
