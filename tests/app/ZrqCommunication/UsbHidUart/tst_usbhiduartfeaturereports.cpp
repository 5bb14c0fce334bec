/*
 * Runs a UsbHidUart against a simulated HID bridge and checks the feature reports it exchanges:
 * the bytes and sizes sent, how answers are decoded, and what is returned, logged and signalled
 * when a report fails or data does not fit. Qt Test calls init() before a test, and again for the
 * next row of a data-driven one, so a test starts with an opened device and emptied logs and can
 * compare whole lists and exact counts. Tests script the simulator first, then call the device,
 * then compare the simulator's report log; LogCapture::sync() has to come before log lines are
 * counted.
 */
#include "HidSimulator.h"
#include "LinkTestBase.h"
#include "LogCapture.h"
#include "SilabChipInfo.h"
#include "UsbHidUart.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {
// addBridge() is called without ids in init(), so this pair must match the bridge it adds;
// otherwise initialize() finds no device to open.
constexpr quint16 kVid = 0x2B42;
constexpr quint16 kPid = 0x0045;
// The error text the simulator gives for a failed report. uartConfigFailures_data() spells the
// same text out in its log lines, so a change here has to be made there too.
const QString kHidFailure = QStringLiteral("Broken pipe (simulated)");

// QByteArray::fromHex() skips characters that are not hex digits, so a typing slip in a literal
// gives shorter or shifted bytes, not an error.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Fills up with zeros to the 64 bytes of a full report, id included. Input that already has the
// target size or more comes back unchanged, because QByteArray treats a negative count as zero.
QByteArray padded(QByteArray bytes, int size = 64)
{
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Gives the bytes as the string reports carry them: two per UTF-16 unit, low byte first, then a
// two-byte NUL. "A1" becomes 41 00 31 00 00 00, so n characters take 2n + 2 bytes, the figure the
// size limits below are worked out from.
QByteArray utf16WithNul(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text + QChar(0)) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString hexOf(const QRawData& data)
{
    return data.hexString();
}

// One bridge operation, its result made comparable.
using Operation = std::function<QVariant(UsbHidUart&)>;
} // namespace

// Lets QVariant hold an Operation, which QTest::addColumn and QFETCH need for the columns of that
// type. The macro specializes a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class tst_UsbHidUartFeatureReports : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void resetSendsTwoBytes();
    void uartConfigIsSentAndReadBack_data();
    void uartConfigIsSentAndReadBack();
    void uartConfigFailures_data();
    void uartConfigFailures();
    void usbConfigurationTravelsLeastSignificantByteFirst();
    void usbConfigurationIsReadIntoRecord();
    void stringsRoundTrip_data();
    void stringsRoundTrip();
    void manufacturerStringOf30CharactersUsesSecondReport();
    void shortProductStringStillSendsSecondReport();
    void stringTooLongForReportsIsRefused_data();
    void stringTooLongForReportsIsRefused();
    void stringLengthFromBridgeIsBounded_data();
    void stringLengthFromBridgeIsBounded();
    void smallReportsAreSentAndRead();
    void overLongReportDataIsRefused_data();
    void overLongReportDataIsRefused();
    void parametersForNextGetFitOneReport();
    void otpConfigurationIsSentInBlocks_data();
    void otpConfigurationIsSentInBlocks();
    void otpConfigurationIsReadInBlocks_data();
    void otpConfigurationIsReadInBlocks();
    void otpReadFromStuckBridgeEndsAtTheOtpAreaSize();
    void failedReportLogsAndSignals_data();
    void failedReportLogsAndSignals();
    void operationsWithoutDeviceSignalError();

private:
    // Owned by the fixture: created in init(), deleted in cleanup() and null in between, so no
    // device state carries over from one row to the next.
    UsbHidUart* m_uart = nullptr;
};

void tst_UsbHidUartFeatureReports::initTestCase()
{
    LogCapture::install();
}

// The order matters. The bridge has to exist before initialize() can open it, and both logs are
// cleared last, so that reports and log lines from opening the device do not count towards the
// lists and counts the tests expect.
void tst_UsbHidUartFeatureReports::init()
{
    LinkTestBase::init();
    HidSimulator::setReadTimeoutCap(20);
    HidSimulator::addBridge();
    m_uart = new UsbHidUart;
    QVERIFY(m_uart->initialize(kVid, kPid));
    HidSimulator::clearFeatureReportLog();
    // Syncing before clear() lets messages that are still on their way arrive first; otherwise
    // they could turn up after the clearing and be counted by the test.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

// Reverses init(): the device object goes before the base class cleans up what it was running on.
void tst_UsbHidUartFeatureReports::cleanup()
{
    delete m_uart;
    m_uart = nullptr;
    LinkTestBase::cleanup();
}

void tst_UsbHidUartFeatureReports::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_UsbHidUartFeatureReports::resetSendsTwoBytes()
{
    QSignalSpy error(m_uart, &UsbHidUart::error);
    QVERIFY(m_uart->reset());
    // The report is the id 40 and one zero byte, and it goes out at those two bytes, not filled up
    // to 64.
    QCOMPARE(HidSimulator::sentFeatureReports(), QList<QByteArray> {hex("4000")});
    QCOMPARE(error.count(), 0);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("--> 4000")), 1);
}

// The report under test is 50, the baud rate with its most significant byte first (115200 is 00 01
// c2 00), then parity, flow control, data bits and stop bits. The "differs" rows change one of
// these fields each, so a comparison that skips a field fails exactly one row.
void tst_UsbHidUartFeatureReports::uartConfigIsSentAndReadBack_data()
{
    QTest::addColumn<QByteArray>("readBack");
    QTest::addColumn<bool>("expected");
    // An empty read-back: the bridge echoes what it was sent.
    QTest::newRow("echoed") << QByteArray() << true;
    QTest::newRow("baud rate differs") << hex("500001c20100000300") << false;
    QTest::newRow("parity differs") << hex("500001c20001000300") << false;
    QTest::newRow("flow control differs") << hex("500001c20000010300") << false;
    QTest::newRow("data bits differ") << hex("500001c20000000200") << false;
    QTest::newRow("stop bits differ") << hex("500001c20000000301") << false;
    // Seven bytes end after the flow control byte, so data bits and stop bits are missing and the
    // settings cannot be confirmed.
    QTest::newRow("read-back too short") << hex("500001c2000000") << false;
    QTest::newRow("longer read-back, same settings") << padded(hex("500001c20000000300")) << true;
}

// setUartConfig() succeeds only if the settings it reads back equal those it sent. A mismatch
// returns false without the error signal, which uartConfigFailures() expects for reports that fail
// in transfer.
void tst_UsbHidUartFeatureReports::uartConfigIsSentAndReadBack()
{
    QFETCH(QByteArray, readBack);
    QFETCH(bool, expected);
    // With nothing queued the simulator answers with the report it was sent, so the "echoed" row
    // must not queue its empty array.
    if (!readBack.isEmpty()) {
        HidSimulator::queueFeatureReport(0x50, readBack);
    }
    QSignalSpy error(m_uart, &UsbHidUart::error);
    QCOMPARE(m_uart->setUartConfig(115200, 3, 0, 0, 0), expected);
    QCOMPARE(HidSimulator::sentFeatureReports(), QList<QByteArray> {hex("500001c20000000300")});
    const QList<HidSimulatorFeatureReport> log = HidSimulator::featureReportLog();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(1).direction, HidSimulatorFeatureReport::Got);
    // A full 64-byte report is requested whatever the bridge answers; the size logged is 64 even
    // in the row whose queued answer has 7 bytes.
    QCOMPARE(log.at(1).bytes.size(), 64);
    QCOMPARE(error.count(), 0);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("--> 500001c20000000300"), "[Info]"), 1);
}

// A sendResult of -1 is a failed transfer. A result of 5 is a partial one: the report has 9 bytes,
// so fewer accepted bytes must count as a failure too, though there is then no simulator error
// text to expect after "error: ". The last row leaves sendResult unused, because its fault is set
// on the read-back.
void tst_UsbHidUartFeatureReports::uartConfigFailures_data()
{
    QTest::addColumn<int>("sendResult");
    QTest::addColumn<bool>("getFails");
    QTest::addColumn<QStringList>("logTexts");
    QTest::newRow("send fails")
        << -1 << false
        << QStringList {"--> error on hid_send_feature_report:",
               "HID send feature report (setUartConfig) error: Broken pipe (simulated)"};
    QTest::newRow("send short") << 5 << false
                                << QStringList {"--> error on hid_send_feature_report:",
                                       "HID send feature report (setUartConfig) error: "};
    QTest::newRow("read-back fails")
        << 0 << true
        << QStringList {"--> error on hid_get_feature_report:",
               "HID get feature report (setUartConfig) error: Broken pipe (simulated)"};
}

void tst_UsbHidUartFeatureReports::uartConfigFailures()
{
    QFETCH(int, sendResult);
    QFETCH(bool, getFails);
    QFETCH(QStringList, logTexts);
    if (getFails) {
        HidSimulator::setFaultGetFeatureReport(0x50);
    } else {
        HidSimulator::setFaultSendFeatureReport(0x50, sendResult);
    }
    QSignalSpy error(m_uart, &UsbHidUart::error);
    QVERIFY(!m_uart->setUartConfig(9600, 3, 0, 0, 0));
    QCOMPARE(error.count(), 1);
    // A failed send ends the operation after one logged report. A failed read-back leaves two,
    // since the simulator logs the send and also the attempt to read.
    QCOMPARE(HidSimulator::featureReportLog().size(), getFails ? 2 : 1);
    QVERIFY(LogCapture::sync());
    for (const QString& text : logTexts) {
        QVERIFY2(LogCapture::count(text) == 1, qPrintable(text));
    }
}

// The ids travel low byte first: c4 10 is 0x10c4 and b0 ea is 0xeab0. After them come power (32),
// power mode (02), the release version, flush buffers (05) and the mask (ff). The release version
// is not swapped: "0102" is sent as 01 02.
void tst_UsbHidUartFeatureReports::usbConfigurationTravelsLeastSignificantByteFirst()
{
    SilabChipInfo info;
    info.setReleaseVersion(QRawData(QStringLiteral("0102")));
    info.setPowerMode(SilabChipInfo::enPowerMode_SelfPoweredVoltageRegulatorEnabled);
    QVERIFY(m_uart->setUsbConfiguration(info));
    QCOMPARE(HidSimulator::sentFeatureReports(), QList<QByteArray> {hex("60c410b0ea3202010205ff")});

    // What the bridge echoes reads back into an equal record.
    SilabChipInfo readBack;
    // Makes the record differ from the 0x32 that was sent, so the comparison below passes only if
    // the read really overwrites the power field.
    readBack.setPower(0x10);
    QVERIFY(m_uart->getUsbConfiguration(&readBack));
    QVERIFY(readBack == info);
    QCOMPARE(int(readBack.mask()), 0xFF);
}

// Uses a different value in nearly every field, so that two fields swapped in decoding show up.
// The id bytes 42 2b are turned round to "2b42", while the release bytes 12 34 stay in their
// order.
void tst_UsbHidUartFeatureReports::usbConfigurationIsReadIntoRecord()
{
    HidSimulator::setFeatureReport(0x60, hex("60422b450064011234070f"));
    SilabChipInfo info;
    QVERIFY(m_uart->getUsbConfiguration(&info));
    QCOMPARE(hexOf(info.vid()), QStringLiteral("2b42"));
    QCOMPARE(hexOf(info.pid()), QStringLiteral("0045"));
    QCOMPARE(int(info.power()), 0x64);
    QCOMPARE(info.powerMode(), int(SilabChipInfo::enPowerMode_SelfPoweredVoltageRegulatorDisabled));
    QCOMPARE(hexOf(info.releaseVersion()), QStringLiteral("1234"));
    QCOMPARE(int(info.flushBuffers()), 0x07);
    QCOMPARE(int(info.mask()), 0x0F);
    const QList<HidSimulatorFeatureReport> log = HidSimulator::featureReportLog();
    QCOMPARE(log.size(), 1);
    // Just the 11 bytes of this report are requested: the id, two bytes each for vendor, product
    // and release, and one each for power, power mode, flush buffers and mask.
    QCOMPARE(log.at(0).bytes.size(), 11);
}

// The "longest" rows sit at the limits. 29 serial characters and the NUL are 60 bytes, within the
// 61 of a single report. 61 product characters and the NUL are 124 bytes, exactly the 61 of the
// first report and 63 of the second. The 45 characters of 0x00E9 need 92 bytes and so spill into
// the second report.
void tst_UsbHidUartFeatureReports::stringsRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("serial, short") << "serial"
                                   << "A1";
    QTest::newRow("serial, longest") << "serial" << QString(29, QLatin1Char('s'));
    QTest::newRow("serial, empty") << "serial" << QString();
    QTest::newRow("manufacturer, one report") << "manufacturer"
                                              << "ORVI";
    QTest::newRow("manufacturer, two reports") << "manufacturer" << QString(45, QChar(0x00E9));
    QTest::newRow("product, longest") << "product" << QString(61, QLatin1Char('p'));
    QTest::newRow("product, ends with NUL") << "product" << QStringLiteral("Quil") + QChar(0);
}

// Relies on the simulator returning the string reports it was sent. A serial number takes one
// report; manufacturer and product strings take two whatever their length.
void tst_UsbHidUartFeatureReports::stringsRoundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QSignalSpy error(m_uart, &UsbHidUart::error);
    QString readBack;
    if (kind == "serial") {
        QVERIFY(m_uart->setSerialNumber(text));
        QCOMPARE(HidSimulator::sentFeatureReports().size(), 1);
        readBack = m_uart->getSerialNumber();
    } else if (kind == "manufacturer") {
        QVERIFY(m_uart->setManufacturingString(text));
        QCOMPARE(HidSimulator::sentFeatureReports().size(), 2);
        readBack = m_uart->getManufacturingString();
    } else {
        QVERIFY(m_uart->setProductString(text));
        QCOMPARE(HidSimulator::sentFeatureReports().size(), 2);
        readBack = m_uart->getProductString();
    }
    QString expected = text;
    // NULs in the text are not part of what comes back. For "Quil" with a NUL of its own, the
    // length byte checked below is 12, made of 10 string bytes and 2, so the terminator is counted
    // once.
    expected.remove(QChar(0));
    QCOMPARE(readBack, expected);
    QCOMPARE(error.count(), 0);

    // The descriptor counts the string's bytes, the NUL included, and 2.
    const QByteArray first = HidSimulator::sentFeatureReports().at(0);
    QCOMPARE(first.size(), 64);
    QCOMPARE(int(quint8(first.at(1))), utf16WithNul(expected).size() + 2);
    QCOMPARE(int(first.at(2)), 3);
}

// Covers the smallest text that overflows the first report: 62 bytes against room for 61. The
// length byte is 0x40, that is 62 + 2, and the second report carries one string byte, the high
// byte of the NUL, followed by padding.
void tst_UsbHidUartFeatureReports::manufacturerStringOf30CharactersUsesSecondReport()
{
    const QString text(30, QLatin1Char('M'));
    const QByteArray bytes = utf16WithNul(text);
    QCOMPARE(bytes.size(), 62);
    QVERIFY(m_uart->setManufacturingString(text));
    const QList<QByteArray> sent = HidSimulator::sentFeatureReports();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).toHex(), (hex("614003") + bytes.left(61)).toHex());
    QCOMPARE(sent.at(1).toHex(), padded(hex("62") + bytes.mid(61)).toHex());
    QCOMPARE(m_uart->getManufacturingString(), text);
    // 61 bytes in the first report are not enough: the second one is read too.
    int gets = 0;
    for (const HidSimulatorFeatureReport& record : HidSimulator::featureReportLog()) {
        gets += record.direction == HidSimulatorFeatureReport::Got ? 1 : 0;
    }
    QCOMPARE(gets, 2);
}

// "Q" and its NUL are 4 bytes, so the length byte is 06 and the first report holds the whole
// string. The second report is still sent, with zeros after its id.
void tst_UsbHidUartFeatureReports::shortProductStringStillSendsSecondReport()
{
    QVERIFY(m_uart->setProductString(QStringLiteral("Q")));
    const QList<QByteArray> sent = HidSimulator::sentFeatureReports();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).toHex(), padded(hex("63060351000000")).toHex());
    QCOMPARE(sent.at(1).toHex(), padded(hex("64")).toHex());
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("--> 64000000")), 1);
}

// The limits follow from the 64-byte report. The first one loses 3 bytes to id, length and type
// and holds 61; the second loses only its id and holds 63, which makes 124 for two. 62
// manufacturer characters and the NUL need 126 bytes, one character too many.
void tst_UsbHidUartFeatureReports::stringTooLongForReportsIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logText");
    // 30 characters and the NUL are 62 bytes, one more than the serial report holds.
    QTest::newRow("serial") << "serial" << QString(30, QLatin1Char('s'))
                            << "String too long: 62 bytes, at most 61";
    QTest::newRow("manufacturer") << "manufacturer" << QString(62, QLatin1Char('m'))
                                  << "String too long: 126 bytes, at most 124";
    QTest::newRow("product") << "product" << QString(200, QLatin1Char('p'))
                             << "String too long: 402 bytes, at most 124";
}

void tst_UsbHidUartFeatureReports::stringTooLongForReportsIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, logText);
    bool result = true;
    if (kind == "serial") {
        result = m_uart->setSerialNumber(text);
    } else if (kind == "manufacturer") {
        result = m_uart->setManufacturingString(text);
    } else {
        result = m_uart->setProductString(text);
    }
    QVERIFY(!result);
    // The size is checked before anything is sent, so a refused string leaves the bridge
    // untouched, without even a first report written.
    QCOMPARE(HidSimulator::featureReportLog().size(), 0);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(logText), 1);
}

// The length byte comes from the bridge and may claim more than was received, or less than the 2
// bytes it counts for itself and the type. Lengths 0 and 1 must give an empty string and not a
// negative size. 0xFF is cut to what was read: 61 bytes for the serial number and 61 + 63 = 124
// bytes, or 62 characters, for the product.
void tst_UsbHidUartFeatureReports::stringLengthFromBridgeIsBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lengthByte");
    QTest::addColumn<QString>("expected");
    // Reports full of 'A' without a NUL: the string ends where the reports end.
    QTest::newRow("serial, length past the report") << "serial" << 0xFF << QString(31, 'A');
    QTest::newRow("serial, length 1") << "serial" << 1 << QString();
    QTest::newRow("serial, length 0") << "serial" << 0 << QString();
    QTest::newRow("product, length past both reports") << "product" << 0xFF << QString(62, 'A');
    // 12 less the 2 header bytes leaves 10 bytes, which are 5 characters, although both reports
    // hold more.
    QTest::newRow("product, length within first report") << "product" << 12 << QString(5, 'A');
    QTest::newRow("manufacturer, length 1") << "manufacturer" << 1 << QString();
}

// Builds the answer for the kind's first report id and the id after it. Byte 63 of the first
// report is 41 and byte 1 of the second is 00, so one character straddles the two. A serial number
// has no second report to complete it, yet is expected to give 31 characters: 30 whole ones and
// the last 41 with a zero high byte.
void tst_UsbHidUartFeatureReports::stringLengthFromBridgeIsBounded()
{
    QFETCH(QString, kind);
    QFETCH(int, lengthByte);
    QFETCH(QString, expected);
    const quint8 firstId = kind == "serial" ? 0x65 : (kind == "product" ? 0x63 : 0x61);
    QByteArray first;
    first.append(char(firstId));
    first.append(char(lengthByte));
    first.append(char(0x03));
    QByteArray second;
    second.append(char(firstId + 1));
    // Units 'A' (41 00) from byte 3 of the first report and byte 1 of the second; the last
    // byte of each report starts a unit.
    while (first.size() < 64) {
        first.append(first.size() % 2 ? char(0x41) : char(0));
    }
    while (second.size() < 64) {
        second.append(second.size() % 2 ? char(0) : char(0x41));
    }
    HidSimulator::setFeatureReport(firstId, first);
    HidSimulator::setFeatureReport(firstId + 1, second);
    QString result;
    if (kind == "serial") {
        result = m_uart->getSerialNumber();
    } else if (kind == "manufacturer") {
        result = m_uart->getManufacturingString();
    } else {
        result = m_uart->getProductString();
    }
    QCOMPARE(result, expected);
}

// Goes through the short reports in one run. The values read first are the ones the simulator
// starts with.
void tst_UsbHidUartFeatureReports::smallReportsAreSentAndRead()
{
    QCOMPARE(hexOf(m_uart->getPinConfiguration()),
        QStringLiteral("03030303030404040403040302020000000000"));
    QVERIFY(m_uart->setPinConfiguration(QRawData(QStringLiteral("0102"))));
    QCOMPARE(hexOf(m_uart->getLockByte()), QStringLiteral("ffff"));
    QVERIFY(m_uart->setLockByte(QRawData(QStringLiteral("f0f0"))));
    QCOMPARE(m_uart->getDeviceStatus(), 0);
    // The status is a 16-bit number with its low byte first, so c8 00 reads as 200.
    HidSimulator::setFeatureReport(0x70, hex("70c800"));
    QCOMPARE(m_uart->getDeviceStatus(), 200);
    QCOMPARE(hexOf(m_uart->getDeviceRevision()), QStringLiteral("0100"));
    QVERIFY(m_uart->setBootConfigurationIndex(3));

    // Pin configuration and lock bytes go out at their own length, but the boot configuration
    // index is filled up to 64 bytes.
    QCOMPARE(HidSimulator::sentFeatureReports(),
        (QList<QByteArray> {hex("660102"), hex("47f0f0"), padded(hex("7903"))}));
    QList<int> getLengths;
    for (const HidSimulatorFeatureReport& record : HidSimulator::featureReportLog()) {
        if (record.direction == HidSimulatorFeatureReport::Got) {
            getLengths.append(record.bytes.size());
        }
    }
    // One length per read, in call order: the pin configuration with 19 bytes and its id, then
    // lock bytes, status twice and revision with 2 bytes and the id.
    QCOMPARE(getLengths, (QList<int> {20, 3, 3, 3, 3}));
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("<-- 47ffff")), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("--> 47f0f0")), 1);
}

void tst_UsbHidUartFeatureReports::overLongReportDataIsRefused_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    // The pin configuration report holds 19 bytes after its id, the lock byte report 2, and the
    // USB configuration report a release version of 2.
    const auto pins = [](int length) {
        // The length is captured by value because the operation runs after the data function has
        // returned; a reference would dangle by then.
        return Operation([length](UsbHidUart& u) {
            return QVariant(u.setPinConfiguration(QRawData(length, 0x03)));
        });
    };
    const auto lock = [](int length) {
        return Operation(
            [length](UsbHidUart& u) { return QVariant(u.setLockByte(QRawData(length, 0xF0))); });
    };
    const auto release = [](int length) {
        return Operation([length](UsbHidUart& u) {
            SilabChipInfo info;
            info.setReleaseVersion(QRawData(length, 0x01));
            return QVariant(u.setUsbConfiguration(info));
        });
    };
    QTest::newRow("pin configuration of 19 bytes") << pins(19) << 19 << true;
    QTest::newRow("pin configuration of 20 bytes") << pins(20) << 20 << false;
    QTest::newRow("lock bytes, 2") << lock(2) << 2 << true;
    QTest::newRow("lock bytes, 3") << lock(3) << 3 << false;
    QTest::newRow("lock bytes, 300") << lock(300) << 300 << false;
    QTest::newRow("release version of 2 bytes") << release(2) << 2 << true;
    QTest::newRow("release version of 3 bytes") << release(3) << 3 << false;
}

// Data that is too long is refused before sending and logged as an error, but does not raise the
// error signal. Data of exactly the maximum size must still go out as one report.
void tst_UsbHidUartFeatureReports::overLongReportDataIsRefused()
{
    QFETCH(Operation, operation);
    QFETCH(int, length);
    QFETCH(bool, fits);
    QSignalSpy errors(m_uart, &UsbHidUart::error);
    QCOMPARE(operation(*m_uart).toBool(), fits);
    QCOMPARE(HidSimulator::sentFeatureReports().size(), fits ? 1 : 0);
    QCOMPARE(errors.count(), 0);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral(" too long: %1 bytes, at most ").arg(length),
                 QStringLiteral("[Error]")),
        fits ? 0 : 1);
}

// The report is 7a, the id of the report to be read next, the number of parameters and the
// parameters themselves. Three bytes of head leave 61 for parameters, so 61 (3d) fills the report
// exactly and 62 is refused with nothing sent.
void tst_UsbHidUartFeatureReports::parametersForNextGetFitOneReport()
{
    QVERIFY(m_uart->setParameterForNextGet(0x76, hex("aabb")));
    QVERIFY(m_uart->setParameterForNextGet(0x76, QByteArray(61, char(0x11))));
    QVERIFY(!m_uart->setParameterForNextGet(0x76, QByteArray(62, char(0x11))));
    const QList<QByteArray> sent = HidSimulator::sentFeatureReports();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).toHex(), padded(hex("7a7602aabb")).toHex());
    QCOMPARE(sent.at(1).toHex(), (hex("7a763d") + QByteArray(61, char(0x11))).toHex());
    QVERIFY(LogCapture::sync());
    // Sent without a byte line.
    QVERIFY(!LogCapture::contains(QStringLiteral("--> 7a")));
    QCOMPARE(LogCapture::count(QStringLiteral("Too many parameters: 62, at most 61")), 1);
}

// The first report has a 4-byte head and holds 60 bytes; the following ones have a 2-byte head and
// hold 62. 200 bytes therefore split into 60 + 62 + 62 + 16. An empty configuration still sends
// one report, which is just the head.
void tst_UsbHidUartFeatureReports::otpConfigurationIsSentInBlocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("blocks");
    QTest::newRow("empty") << 0 << QList<int> {0};
    QTest::newRow("40 bytes") << 40 << QList<int> {40};
    QTest::newRow("60 bytes fill the first report") << 60 << QList<int> {60};
    QTest::newRow("61 bytes") << 61 << QList<int> {60, 1};
    QTest::newRow("200 bytes") << 200 << QList<int> {60, 62, 62, 16};
}

void tst_UsbHidUartFeatureReports::otpConfigurationIsSentInBlocks()
{
    QFETCH(int, length);
    QFETCH(QList<int>, blocks);
    QByteArray configuration;
    for (int i = 0; i < length; ++i) {
        // Counts up from 1, so bytes that are lost, repeated or out of order show, and a data byte
        // is not mistaken for zero padding.
        configuration.append(char(i + 1));
    }
    QVERIFY(m_uart->createOTPConfiguration(QRawData(configuration, 0)));

    const QList<QByteArray> sent = HidSimulator::sentFeatureReports();
    QCOMPARE(sent.size(), blocks.size());
    QByteArray first;
    first.append(char(0x78));
    first.append(char(blocks.at(0)));
    first.append(char(length & 0xFF));
    first.append(char(length >> 8));
    first.append(configuration.left(blocks.at(0)));
    // The first report is compared without padding: 40 bytes of configuration give a report of 44
    // bytes. Its head holds the total length low byte first, so 200 is c8 00. The later reports
    // are filled up to 64.
    QCOMPARE(sent.at(0).toHex(), first.toHex());
    int offset = blocks.at(0);
    for (int i = 1; i < blocks.size(); ++i) {
        QByteArray report;
        report.append(char(0x78));
        report.append(char(blocks.at(i)));
        report.append(configuration.mid(offset, blocks.at(i)));
        QCOMPARE(sent.at(i).toHex(), padded(report).toHex());
        offset += blocks.at(i);
    }
    QCOMPARE(offset, length);
    // The first report is logged at info level, the others at trace level.
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("--> %1").arg(QString(first.toHex())), "[Info]"), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("--> 78"), "[Trace]"), blocks.size() - 1);
}

// The expected length is the bytes received less the 2-byte head: 62 + 62 + 10 = 134 gives 132. A
// nonzero device status makes the read unsuccessful, though the 18 bytes already read are still
// returned. An empty block gives length 0, not -2.
void tst_UsbHidUartFeatureReports::otpConfigurationIsReadInBlocks_data()
{
    QTest::addColumn<QList<int>>("blocks");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expectedLength");
    QTest::addColumn<bool>("expectedSuccess");
    QTest::newRow("62, 62 and 10 bytes") << QList<int> {62, 62, 10} << 0 << 132 << true;
    QTest::newRow("bridge reports a status") << QList<int> {20} << 1 << 18 << false;
    QTest::newRow("first block empty") << QList<int> {0} << 0 << 0 << true;
    QTest::newRow("first block empty, bad status") << QList<int> {0} << 2 << 0 << false;
    // The report has room for 62 bytes after its id and length byte, so a claimed 200 is cut to
    // 62, and 60 remain without the head.
    QTest::newRow("length byte beyond the report") << QList<int> {200} << 0 << 60 << true;
}

void tst_UsbHidUartFeatureReports::otpConfigurationIsReadInBlocks()
{
    QFETCH(QList<int>, blocks);
    QFETCH(int, status);
    QFETCH(int, expectedLength);
    QFETCH(bool, expectedSuccess);
    QByteArray all;
    int value = 0;
    for (int count : blocks) {
        QByteArray report;
        report.append(char(0x76));
        report.append(char(count));
        // The length byte keeps its claimed value while the data stops at what fits. The value
        // runs on across blocks, so joining them in the wrong order would be noticed.
        for (int i = 0; i < qMin(count, 62); ++i) {
            report.append(char(++value));
        }
        all.append(report.mid(2));
        HidSimulator::queueFeatureReport(0x76, padded(report));
    }
    HidSimulator::setFeatureReport(0x70, QByteArray::fromHex("70") + char(status) + char(0));

    // Starts as the opposite of the expected result, so a call that leaves the flag alone fails
    // the test.
    bool success = !expectedSuccess;
    const QRawData result = m_uart->getOTPConfiguration(5, success);
    QCOMPARE(success, expectedSuccess);
    QCOMPARE(result.byteLen(), expectedLength);
    if (expectedLength > 0) {
        // The two length bytes that head the configuration are dropped.
        QCOMPARE(hexOf(result), QString(all.mid(2).toHex()));
    }
    // The read is prepared by one parameter report for 0x76 with a single parameter byte, the 5
    // passed to getOTPConfiguration().
    QCOMPARE(HidSimulator::sentFeatureReports(), QList<QByteArray> {padded(hex("7a760105"))});
}

// A full block makes the driver ask for another one, so these answers would keep it reading
// without a bound of its own. The head bytes 11 11 do not end the read either; it has to stop at
// the largest size a 16-bit length can describe, then report failure and return no data.
void tst_UsbHidUartFeatureReports::otpReadFromStuckBridgeEndsAtTheOtpAreaSize()
{
    // A bridge that answers every read with a full block. The handle stays locked while the
    // OTP read runs, so it must end by itself.
    QByteArray full = hex("763e");
    full.append(QByteArray(62, char(0x11)));
    HidSimulator::setFeatureReport(0x76, full);
    std::atomic<bool> done {false};
    bool success = true;
    QRawData result;
    UsbHidUart* uart = m_uart;
    // Runs on a thread of its own so the test can time it. The result and the success flag are
    // plain variables, written by the reader and looked at here only after wait(); the flag that
    // is polled meanwhile is atomic.
    std::unique_ptr<QThread> reader(QThread::create([&, uart] {
        result = uart->getOTPConfiguration(5, success);
        done = true;
    }));
    reader->start();
    const bool ended = QTest::qWaitFor([&done] { return done.load(); }, 5000);
    if (!ended) {
        // A read that would never end: fail its reports to let it go.
        HidSimulator::unplug();
    }
    // The thread is waited for before the outcome is checked, because a failing QVERIFY returns at
    // once and would destroy a QThread that is still running and uses these local variables.
    QVERIFY(reader->wait(5000));
    QVERIFY(ended);
    QVERIFY(!success);
    QCOMPARE(result.byteLen(), 0);
    // The head's 16-bit length bounds the area: 65535 configuration bytes and the head.
    const int blocks = (0xFFFF + 2 + 61) / 62;
    int blocksRead = 0;
    for (const HidSimulatorFeatureReport& record : HidSimulator::featureReportLog()) {
        if (record.direction == HidSimulatorFeatureReport::Got
            && record.bytes.startsWith(char(0x76)))
            ++blocksRead;
    }
    QCOMPARE(blocksRead, blocks);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("OTP configuration longer than the OTP area"),
                 QStringLiteral("[Error]")),
        1);
}

// A row names an operation, the direction and id of the report that fails, the value the caller
// gets back and the start of the log line. Operations that use two reports have a row for either
// one, and the log line says "report2" for the second.
void tst_UsbHidUartFeatureReports::failedReportLogsAndSignals_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("send");
    QTest::addColumn<int>("reportId");
    QTest::addColumn<QVariant>("failureResult");
    QTest::addColumn<QString>("context");

    const QVariant failed(false);
    // The braces are needed: with round brackets around QString() the line would declare a
    // function.
    const QVariant noText {QString()};
    const QVariant noBytes(QString(""));
    // 40 characters and the NUL are 82 bytes, more than the 61 of a first report, so reading the
    // text back has to go on to the second report, where the fault is placed.
    const QString longText(40, QLatin1Char('L'));

    QTest::newRow("reset") << Operation([](UsbHidUart& u) { return QVariant(u.reset()); }) << true
                           << 0x40 << failed << "HID send feature report (reset) error";
    QTest::newRow("setUsbConfiguration") << Operation([](UsbHidUart& u) {
        SilabChipInfo info;
        return QVariant(u.setUsbConfiguration(info));
    }) << true << 0x60 << failed << "HID send feature report (setUsbConfiguration) error";
    QTest::newRow("getUsbConfiguration") << Operation([](UsbHidUart& u) {
        SilabChipInfo info;
        return QVariant(u.getUsbConfiguration(&info));
    }) << false << 0x60 << failed << "HID get feature report (getUsbConfiguration) error";
    QTest::newRow("getSerialNumber")
        << Operation([](UsbHidUart& u) { return QVariant(u.getSerialNumber()); }) << false << 0x65
        << noText << "HID get feature report (getSerialNumber) error";
    QTest::newRow("setSerialNumber")
        << Operation([](UsbHidUart& u) { return QVariant(u.setSerialNumber("1")); }) << true << 0x65
        << failed << "HID send feature report (setSerialNumber) error";
    QTest::newRow("getManufacturingString")
        << Operation([](UsbHidUart& u) { return QVariant(u.getManufacturingString()); }) << false
        << 0x61 << noText << "HID get feature report (getManufacturingString) error";
    // The text is set first so that the bridge announces a long string. When the second read
    // fails, the caller gets an empty string and not the part that was already read.
    QTest::newRow("getManufacturingString, second report") << Operation([longText](UsbHidUart& u) {
        u.setManufacturingString(longText);
        return QVariant(u.getManufacturingString());
    }) << false << 0x62 << noText << "HID get feature report2 (getManufacturingString) error";
    QTest::newRow("setManufacturingString")
        << Operation([](UsbHidUart& u) { return QVariant(u.setManufacturingString("M")); }) << true
        << 0x61 << failed << "HID send feature report (setManufacturingString) error";
    // One character is enough here, since the second report is sent for short strings too.
    QTest::newRow("setManufacturingString, second report")
        << Operation([](UsbHidUart& u) { return QVariant(u.setManufacturingString("M")); }) << true
        << 0x62 << failed << "HID send feature report2 (setManufacturingString) error";
    QTest::newRow("getProductString")
        << Operation([](UsbHidUart& u) { return QVariant(u.getProductString()); }) << false << 0x63
        << noText << "HID get feature report (getProductString) error";
    QTest::newRow("getProductString, second report") << Operation([longText](UsbHidUart& u) {
        u.setProductString(longText);
        return QVariant(u.getProductString());
    }) << false << 0x64 << noText << "HID get feature report2 (getProductString) error";
    QTest::newRow("setProductString")
        << Operation([](UsbHidUart& u) { return QVariant(u.setProductString("P")); }) << true
        << 0x63 << failed << "HID send feature report (setProductString) error";
    QTest::newRow("setProductString, second report")
        << Operation([](UsbHidUart& u) { return QVariant(u.setProductString("P")); }) << true
        << 0x64 << failed << "HID send feature report2 (setProductString) error";
    QTest::newRow("getPinConfiguration")
        << Operation([](UsbHidUart& u) { return QVariant(u.getPinConfiguration().hexString()); })
        << false << 0x66 << noBytes << "HID get feature report (getPinConfiguration) error";
    QTest::newRow("setPinConfiguration") << Operation([](UsbHidUart& u) {
        return QVariant(u.setPinConfiguration(QRawData(QStringLiteral("01"))));
    }) << true << 0x66 << failed << "HID send feature report (setPinConfiguration) error";
    QTest::newRow("getLockByte") << Operation([](UsbHidUart& u) {
        return QVariant(u.getLockByte().hexString());
    }) << false << 0x47 << noBytes
                                 << "HID get feature report (getLockByte) error";
    QTest::newRow("setLockByte") << Operation([](UsbHidUart& u) {
        return QVariant(u.setLockByte(QRawData(QStringLiteral("00"))));
    }) << true << 0x47 << failed << "HID send feature report (setLockByte) error";
    QTest::newRow("getDeviceStatus")
        << Operation([](UsbHidUart& u) { return QVariant(u.getDeviceStatus()); }) << false << 0x70
        << QVariant(-1) << "HID get feature report (getDeviceStatus) error";
    QTest::newRow("getDeviceRevision")
        << Operation([](UsbHidUart& u) { return QVariant(u.getDeviceRevision().hexString()); })
        << false << 0x77 << noBytes << "HID get feature report (getDeviceRevision) error";
    QTest::newRow("setBootConfigurationIndex")
        << Operation([](UsbHidUart& u) { return QVariant(u.setBootConfigurationIndex(1)); }) << true
        << 0x79 << failed << "HID send feature report (setBootConfigurationIndex) error";
    QTest::newRow("setParameterForNextGet")
        << Operation([](UsbHidUart& u) { return QVariant(u.setParameterForNextGet(0x76, "x")); })
        << true << 0x7A << failed << "HID send feature report (setParameterForNextGet) error";
    // 100 bytes would take two reports, of 60 and 40 bytes, but the failure is expected to be
    // signalled once.
    QTest::newRow("createOTPConfiguration") << Operation([](UsbHidUart& u) {
        return QVariant(u.createOTPConfiguration(QRawData(100, 0x5A)));
    }) << true << 0x78 << failed << "HID send feature report (createOTPConfiguration) error";
    // Checks two results in one value: if the success flag is still true after the failed read,
    // the text "success" is returned and cannot equal the empty string expected.
    QTest::newRow("getOTPConfiguration") << Operation([](UsbHidUart& u) {
        bool success = true;
        const QString bytes = u.getOTPConfiguration(1, success).hexString();
        return QVariant(success ? QStringLiteral("success") : bytes);
    }) << false << 0x76 << noBytes << "HID get feature report (getOTPConfiguration) error";
    // Here the report that prepares the read fails. The log line names setParameterForNextGet, and
    // the caller still sees an unsuccessful, empty result.
    QTest::newRow("getOTPConfiguration, parameter not sent") << Operation([](UsbHidUart& u) {
        bool success = true;
        const QString bytes = u.getOTPConfiguration(1, success).hexString();
        return QVariant(success ? QStringLiteral("success") : bytes);
    }) << true << 0x7A << noBytes << "HID send feature report (setParameterForNextGet) error";
}

void tst_UsbHidUartFeatureReports::failedReportLogsAndSignals()
{
    QFETCH(Operation, operation);
    QFETCH(bool, send);
    QFETCH(int, reportId);
    QFETCH(QVariant, failureResult);
    QFETCH(QString, context);
    // The failure hits the named report only; earlier reports of the operation go through.
    if (send) {
        HidSimulator::setFaultSendFeatureReport(reportId, -1, -1);
    } else {
        HidSimulator::setFaultGetFeatureReport(reportId, -1);
    }
    QSignalSpy error(m_uart, &UsbHidUart::error);
    QCOMPARE(operation(*m_uart), failureResult);
    // One failure gives one signal and one log line, also where the failing report is sent from
    // within another operation; a second signal on the way out would break callers that count on
    // this.
    QCOMPARE(error.count(), 1);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("%1: %2").arg(context, kHidFailure)), 1);
}

// After close() the calls return their failure values, signal the error once per call and do not
// reach the HID layer. The report log is cleared after closing, so reports sent by close() itself
// would not count.
void tst_UsbHidUartFeatureReports::operationsWithoutDeviceSignalError()
{
    m_uart->close();
    HidSimulator::clearFeatureReportLog();
    QSignalSpy error(m_uart, &UsbHidUart::error);
    QVERIFY(!m_uart->reset());
    QVERIFY(!m_uart->setUartConfig(115200, 3, 0, 0, 0));
    QVERIFY(!m_uart->setUartEnable(true));
    QCOMPARE(m_uart->getSerialNumber(), QString());
    QCOMPARE(m_uart->getDeviceStatus(), -1);
    // One for each of the five calls above; adding a call means raising this number.
    QCOMPARE(error.count(), 5);
    QCOMPARE(HidSimulator::featureReportLog().size(), 0);
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_UsbHidUartFeatureReports)
#include "tst_usbhiduartfeaturereports.moc"
