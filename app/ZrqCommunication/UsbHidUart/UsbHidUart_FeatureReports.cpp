/*
 * Configures the CP2110 bridge and reads its settings back by exchanging HID feature reports over
 * the open handle. An operation builds a report with the id in byte 0 and normally passes it to
 * getFeatureReport or sendFeatureReport, which lock the handle, refuse a missing device, log a
 * failure and emit error(). setUartConfig calls hidapi itself, because it also compares what the
 * bridge answers with what was sent. Operations made of several reports hold the recursive
 * m_handleMutex from first to last, so neither close() nor another report can come in between.
 * Caller data with a size limit is checked before anything is sent.
 */
#include "UsbHidUart.h"

#include "SilabChipInfo.h"

#include "ModuleLog.h"

#include <QMutexLocker>

namespace {
const ModuleLog kLog(QStringLiteral("UsbHidUart"));
// Counts the id in byte 0, so a full report has 63 bytes left for its contents.
constexpr int kReportSize = 64;

// Report ids, sent as byte 0. The manufacturer and product strings each take two consecutive ids,
// since getString and setString put the second half under id + 1: 0x61 and 0x62, 0x63 and 0x64.
constexpr unsigned char kReportReset = 0x40;
constexpr unsigned char kReportLockByte = 0x47;
constexpr unsigned char kReportUartConfig = 0x50;
constexpr unsigned char kReportUsbConfig = 0x60;
constexpr unsigned char kReportManufacturer = 0x61;
constexpr unsigned char kReportProduct = 0x63;
constexpr unsigned char kReportSerial = 0x65;
constexpr unsigned char kReportPinConfig = 0x66;
constexpr unsigned char kReportDeviceStatus = 0x70;
constexpr unsigned char kReportOtpBlock = 0x76;
constexpr unsigned char kReportDeviceRevision = 0x77;
constexpr unsigned char kReportCreateOtp = 0x78;
constexpr unsigned char kReportBootIndex = 0x79;
constexpr unsigned char kReportParameterForNextGet = 0x7A;

// These lengths include the id. Here that is 1 id byte, 4 for the baud rate and 4 one-byte
// settings.
constexpr int kUartConfigLength = 9;
// Id, two bytes each of vendor and product id, power, power mode, two bytes of release version,
// flush flags and mask.
constexpr int kUsbConfigLength = 11;
constexpr int kPinConfigLength = 20;
constexpr int kShortReportLength = 3;
// What the reports hold after their id: the pin configuration, the lock bytes, and the release
// version between the fixed fields of the USB configuration.
constexpr int kMaxPinConfiguration = kPinConfigLength - 1;
constexpr int kMaxLockBytes = kShortReportLength - 1;
constexpr int kMaxReleaseVersion = 2;
constexpr unsigned char kStringDescriptorType = 0x03;
// String bytes in the first report after id, length and type, and in the second after its id.
constexpr int kStringBytesFirst = kReportSize - 3;
// With 61 and 63 bytes, a two-report string holds 124 bytes, or 62 UTF-16 units with the
// terminator. A one-report string holds 61 bytes, which is 30 whole units.
constexpr int kStringBytesSecond = kReportSize - 1;
// Parameters after id, report id and count.
constexpr int kMaxParameters = kReportSize - 3;
// Configuration bytes after the first OTP report's id, count and 16-bit total length, and
// after a later one's id and count.
constexpr int kOtpFirstBlock = kReportSize - 4;
constexpr int kOtpBlock = kReportSize - 2;
// Largest value of the 16-bit total. With the two length bytes in front that makes 65537 bytes,
// which at 62 a block rounds up to 1058 blocks.
constexpr int kMaxOtpLength = 0xFFFF;
// The OTP area holds the configuration behind its 16-bit total length, so reading it takes at
// most this many blocks.
constexpr int kMaxOtpBlocks = (2 + kMaxOtpLength + kOtpBlock - 1) / kOtpBlock;

// Refuses, with an error line, caller's bytes that the report cannot hold.
bool fitsReport(const QRawData& data, int capacity, const QString& what, const char* function)
{
    // Data of exactly the capacity still fits, and shorter data passes too: this is an upper limit
    // only.
    if (data.byteLen() <= capacity)
        return true;
    MODULE_LOG_AT(kLog, QLogger::Error,
        QStringLiteral("%1 too long: %2 bytes, at most %3")
            .arg(what)
            .arg(data.byteLen())
            .arg(capacity),
        function);
    return false;
}

// Missing bytes read as 0, so a record holding short fields still gives a whole report.
unsigned char byteOrZero(const QRawData& data, int index)
{
    return index < data.byteLen() ? data.at(index) : 0;
}

// The length matters as much as the id: it is how many bytes getFeatureReport asks for and how
// many sendFeatureReport sends.
QRawData reportOf(unsigned char id, int length)
{
    QRawData report(length);
    report.setAt(0, id);
    return report;
}

// The caller must make sure that at + count stays within report and from + count within bytes;
// setString, for one, relies on its fitsReport call for that.
void copyInto(QRawData& report, int at, const QRawData& bytes, int from, int count)
{
    for (int i = 0; i < count; ++i) {
        report.setAt(at + i, bytes.at(from + i));
    }
}
} // namespace

// report is both request and answer. It keeps the length it came with however many bytes the
// bridge returned, so callers can index fixed positions.
bool UsbHidUart::getFeatureReport(QRawData& report, const char* function, const char* context)
{
    // Locked before the handle is tested, so that close() cannot release it between the test and
    // the hidapi call.
    QMutexLocker lock(&m_handleMutex);
    if (!m_handle) {
        emit error();
        return false;
    }
    // hidapi writes into a copy, so a failed read leaves the caller's report as it was.
    QByteArray buffer = report.byteArray();
    const int result = hid_get_feature_report(
        m_handle, reinterpret_cast<unsigned char*>(buffer.data()), size_t(buffer.size()));
    if (result < 0) {
        logHidError(m_handle, context);
        emit error();
        return false;
    }
    report.setByteArray(buffer);
    MODULE_LOG_AT(kLog, QLogger::Trace, QStringLiteral("<-- %1").arg(report.hexString()), function);
    return true;
}

bool UsbHidUart::sendFeatureReport(const QRawData& report, const char* function,
    const char* context, QLogger::LogLevel logLevel, bool logBytes, int minResult)
{
    QMutexLocker lock(&m_handleMutex);
    if (!m_handle) {
        emit error();
        return false;
    }
    if (logBytes) {
        MODULE_LOG_AT(kLog, logLevel, QStringLiteral("--> %1").arg(report.hexString()), function);
    }
    const int result = hid_send_feature_report(m_handle,
        reinterpret_cast<const unsigned char*>(report.byteArray().constData()),
        size_t(report.byteLen()));
    // With the default minResult of 0 only a negative result fails. A caller that needs the whole
    // report accepted passes its length.
    if (result < 0 || result < minResult) {
        logHidError(m_handle, context);
        emit error();
        return false;
    }
    return true;
}

// Passing the report's length as minResult makes anything below 2 accepted bytes a failure.
bool UsbHidUart::reset()
{
    QRawData report = reportOf(kReportReset, 2);
    return sendFeatureReport(report, __FUNCTION__, "HID send feature report (reset) error",
        QLogger::Trace, true, report.byteLen());
}

// True only if the bridge reports back the very settings that were sent. The lock covers both the
// send and the read, so no other report can change the settings in between.
bool UsbHidUart::setUartConfig(
    quint32 baudRate, quint8 dataBits, quint8 parity, quint8 stopBits, quint8 flowControl)
{
    QMutexLocker lock(&m_handleMutex);
    if (!m_handle) {
        emit error();
        return false;
    }
    QRawData report;
    report.append(kReportUartConfig);
    // The baud rate fills bytes 1 to 4. Parity, flow control, data bits and stop bits follow at 5
    // to 8, which is not the order of the parameters; the comparison at the end depends on these
    // positions.
    report.append(static_cast<unsigned int>(baudRate), true);
    report.append(static_cast<unsigned char>(parity));
    report.append(static_cast<unsigned char>(flowControl));
    report.append(static_cast<unsigned char>(dataBits));
    report.append(static_cast<unsigned char>(stopBits));
    MODULE_LOG(kLog, Info, QStringLiteral("--> %1").arg(report.hexString()));
    const int sent = hid_send_feature_report(m_handle,
        reinterpret_cast<const unsigned char*>(report.byteArray().constData()),
        size_t(report.byteLen()));
    if (sent < kUartConfigLength) {
        MODULE_LOG(kLog, Error, QStringLiteral("--> error on hid_send_feature_report:"));
        logHidError(m_handle, "HID send feature report (setUartConfig) error");
        emit error();
        return false;
    }

    QByteArray buffer = reportOf(kReportUartConfig, kReportSize).byteArray();
    const int got = hid_get_feature_report(
        m_handle, reinterpret_cast<unsigned char*>(buffer.data()), size_t(buffer.size()));
    if (got < 0) {
        MODULE_LOG(kLog, Warning, QStringLiteral("--> error on hid_get_feature_report:"));
        logHidError(m_handle, "HID get feature report (setUartConfig) error");
        emit error();
        return false;
    }
    // Cut to the bytes really received, so that the length test below does not count the unused
    // part of the 64-byte buffer.
    const QRawData readBack(buffer, 0, got);
    MODULE_LOG(kLog, Trace, QStringLiteral("<-- %1").arg(readBack.hexString()));
    // A short answer, like a mismatch below, returns false without emitting error(): the transfers
    // themselves worked.
    if (readBack.byteLen() < kUartConfigLength) {
        return false;
    }
    return readBack.getUint32Val(1) == baudRate && readBack.at(5) == parity
        && readBack.at(6) == flowControl && readBack.at(7) == dataBits
        && readBack.at(8) == stopBits;
}

bool UsbHidUart::setUsbConfiguration(const SilabChipInfo& info)
{
    // The version is appended as it is, so a longer one would push the flush flags and the mask
    // out of their places.
    if (!fitsReport(info.releaseVersion(), kMaxReleaseVersion, QStringLiteral("Release version"),
            __FUNCTION__)) {
        return false;
    }
    // The record keeps the ids most significant byte first, the report least significant first.
    QRawData report;
    report.append(kReportUsbConfig);
    // A vendor id of 0x1234 is held as 12 34 and goes out as 34 12.
    report.append(byteOrZero(info.vid(), 1));
    report.append(byteOrZero(info.vid(), 0));
    report.append(byteOrZero(info.pid(), 1));
    report.append(byteOrZero(info.pid(), 0));
    report.append(info.power());
    report.append(static_cast<unsigned char>(info.powerMode() & 0xFF));
    report.append(info.releaseVersion());
    report.append(info.flushBuffers());
    report.append(info.mask());
    return sendFeatureReport(
        report, __FUNCTION__, "HID send feature report (setUsbConfiguration) error");
}

// info must point to a record; it is left untouched when the read fails.
bool UsbHidUart::getUsbConfiguration(SilabChipInfo* info)
{
    QRawData report = reportOf(kReportUsbConfig, kUsbConfigLength);
    if (!getFeatureReport(
            report, __FUNCTION__, "HID get feature report (getUsbConfiguration) error")) {
        return false;
    }
    QRawData vid;
    // Swaps the bytes back: the high byte, at 2, goes first into the record, the reverse of
    // setUsbConfiguration.
    vid.append(report.at(2));
    vid.append(report.at(1));
    QRawData pid;
    pid.append(report.at(4));
    pid.append(report.at(3));
    info->setVid(vid);
    info->setPid(pid);
    info->setPower(report.at(5));
    info->setPowerMode(report.at(6));
    info->setReleaseVersion(report.getRange(7, 2));
    info->setFlushBuffers(report.at(9));
    info->setMask(report.at(10));
    return true;
}

// Returns a null string on failure. If the second report fails, the half already read is discarded
// rather than returned as a shortened text.
QString UsbHidUart::getString(quint8 firstReportId, bool twoReports, const char* function,
    const char* context, const char* context2)
{
    QMutexLocker lock(&m_handleMutex);
    QRawData first = reportOf(firstReportId, kReportSize);
    if (!getFeatureReport(first, function, context)) {
        return QString();
    }
    // The descriptor length comes from the bridge: keep it within what the reports hold.
    const int capacity = twoReports ? kStringBytesFirst + kStringBytesSecond : kStringBytesFirst;
    // Byte 1 counts itself and the type byte as well, hence the 2 taken off. A value of 66 means
    // 64 string bytes: 61 from the first report and 3 from the second. A value of 0 would give -2
    // and is raised to 0.
    const int length = qBound(0, int(first.at(1)) - 2, capacity);
    QRawData bytes = first.getRange(3, qMin(length, kStringBytesFirst));
    if (twoReports && length > kStringBytesFirst) {
        QRawData second = reportOf(firstReportId + 1, kReportSize);
        if (!getFeatureReport(second, function, context2)) {
            return QString();
        }
        bytes.append(second.getRange(1, length - kStringBytesFirst));
    }
    return bytes.getUnicodeStringVal(0, bytes.byteLen());
}

// Byte 1 gets the string's size plus 2, as getString expects. "AB" becomes three UTF-16 units with
// its terminator, so 6 bytes and a length of 8. If the second report fails, the first has already
// reached the bridge.
bool UsbHidUart::setString(quint8 firstReportId, bool twoReports, const QString& text,
    const char* function, const char* context, const char* context2)
{
    // The terminator is added before the size check and takes up room: 29 characters at most fit
    // in one report, 61 in two.
    QString terminated = text;
    if (!terminated.endsWith(QChar(0))) {
        terminated.append(QChar(0));
    }
    QRawData bytes(terminated.size() * 2);
    bytes.setUnicodeStringVal(0, bytes.byteLen(), terminated);
    const int capacity = twoReports ? kStringBytesFirst + kStringBytesSecond : kStringBytesFirst;
    // Checked before the first send, so a text that is too long changes nothing on the bridge.
    if (!fitsReport(bytes, capacity, QStringLiteral("String"), function)) {
        return false;
    }

    QMutexLocker lock(&m_handleMutex);
    const int firstCount = qMin(bytes.byteLen(), kStringBytesFirst);
    QRawData first = reportOf(firstReportId, kReportSize);
    first.setAt(1, static_cast<unsigned char>((bytes.byteLen() + 2) & 0xFF));
    first.setAt(2, kStringDescriptorType);
    copyInto(first, 3, bytes, 0, firstCount);
    if (!sendFeatureReport(first, function, context)) {
        return false;
    }
    if (!twoReports) {
        return true;
    }
    // Sent even when the first report held the whole text; the count is then 0 and nothing is
    // copied into it.
    QRawData second = reportOf(firstReportId + 1, kReportSize);
    copyInto(second, 1, bytes, firstCount, bytes.byteLen() - firstCount);
    return sendFeatureReport(second, function, context2);
}

QString UsbHidUart::getSerialNumber()
{
    // The serial number has a single report, so the second context is never used and can be null.
    return getString(kReportSerial, false, __FUNCTION__,
        "HID get feature report (getSerialNumber) error", nullptr);
}

QString UsbHidUart::getManufacturingString()
{
    return getString(kReportManufacturer, true, __FUNCTION__,
        "HID get feature report (getManufacturingString) error",
        "HID get feature report2 (getManufacturingString) error");
}

QString UsbHidUart::getProductString()
{
    return getString(kReportProduct, true, __FUNCTION__,
        "HID get feature report (getProductString) error",
        "HID get feature report2 (getProductString) error");
}

bool UsbHidUart::setSerialNumber(const QString& text)
{
    return setString(kReportSerial, false, text, __FUNCTION__,
        "HID send feature report (setSerialNumber) error", nullptr);
}

bool UsbHidUart::setManufacturingString(const QString& text)
{
    return setString(kReportManufacturer, true, text, __FUNCTION__,
        "HID send feature report (setManufacturingString) error",
        "HID send feature report2 (setManufacturingString) error");
}

bool UsbHidUart::setProductString(const QString& text)
{
    return setString(kReportProduct, true, text, __FUNCTION__,
        "HID send feature report (setProductString) error",
        "HID send feature report2 (setProductString) error");
}

// Gives the 19 bytes behind the id, the form setPinConfiguration takes, or an empty result on
// failure.
QRawData UsbHidUart::getPinConfiguration()
{
    QRawData report = reportOf(kReportPinConfig, kPinConfigLength);
    if (!getFeatureReport(
            report, __FUNCTION__, "HID get feature report (getPinConfiguration) error")) {
        return QRawData();
    }
    return report.getRange(1, -1);
}

bool UsbHidUart::setPinConfiguration(const QRawData& configuration)
{
    if (!fitsReport(configuration, kMaxPinConfiguration, QStringLiteral("Pin configuration"),
            __FUNCTION__)) {
        return false;
    }
    QRawData report;
    report.append(kReportPinConfig);
    report.append(configuration);
    return sendFeatureReport(
        report, __FUNCTION__, "HID send feature report (setPinConfiguration) error");
}

QRawData UsbHidUart::getLockByte()
{
    QRawData report = reportOf(kReportLockByte, kShortReportLength);
    if (!getFeatureReport(report, __FUNCTION__, "HID get feature report (getLockByte) error")) {
        return QRawData();
    }
    return report.getRange(1, -1);
}

// Accepts up to two bytes, the same two that getLockByte returns.
bool UsbHidUart::setLockByte(const QRawData& lockBytes)
{
    if (!fitsReport(lockBytes, kMaxLockBytes, QStringLiteral("Lock bytes"), __FUNCTION__)) {
        return false;
    }
    QRawData report;
    report.append(kReportLockByte);
    report.append(lockBytes);
    return sendFeatureReport(report, __FUNCTION__, "HID send feature report (setLockByte) error");
}

// Gives byte 1, from 0 to 255, so -1 can only mean that the read failed. getOTPConfiguration takes
// 0 as success.
int UsbHidUart::getDeviceStatus()
{
    QRawData report = reportOf(kReportDeviceStatus, kShortReportLength);
    if (!getFeatureReport(report, __FUNCTION__, "HID get feature report (getDeviceStatus) error")) {
        return -1;
    }
    return report.at(1);
}

QRawData UsbHidUart::getDeviceRevision()
{
    QRawData report = reportOf(kReportDeviceRevision, kShortReportLength);
    if (!getFeatureReport(
            report, __FUNCTION__, "HID get feature report (getDeviceRevision) error")) {
        return QRawData();
    }
    return report.getRange(1, -1);
}

bool UsbHidUart::setBootConfigurationIndex(quint8 index)
{
    QRawData report = reportOf(kReportBootIndex, kReportSize);
    report.setAt(1, index);
    return sendFeatureReport(
        report, __FUNCTION__, "HID send feature report (setBootConfigurationIndex) error");
}

// Chooses what the next get of reportId will return. The lock taken inside covers only the send,
// so a caller must hold m_handleMutex itself until its get is done, as getOTPConfiguration does.
bool UsbHidUart::setParameterForNextGet(quint8 reportId, const QByteArray& parameters)
{
    if (parameters.size() > kMaxParameters) {
        MODULE_LOG(kLog, Error,
            QStringLiteral("Too many parameters: %1, at most %2")
                .arg(parameters.size())
                .arg(kMaxParameters));
        return false;
    }
    QRawData report = reportOf(kReportParameterForNextGet, kReportSize);
    report.setAt(1, reportId);
    report.setAt(2, static_cast<unsigned char>(parameters.size()));
    copyInto(report, 3, QRawData(parameters, 0), 0, parameters.size());
    // logBytes is false, so the parameters do not appear in the log.
    return sendFeatureReport(report, __FUNCTION__,
        "HID send feature report (setParameterForNextGet) error", QLogger::Trace, false);
}

// Splits the configuration over as many reports as it needs. 130 bytes go out as 60, 62 and 8. An
// empty configuration still sends the first report, with count and total 0. A failure part way
// returns false with the earlier reports already sent.
bool UsbHidUart::createOTPConfiguration(const QRawData& configuration)
{
    const int total = configuration.byteLen();
    // The total travels as a 16-bit field.
    if (total > kMaxOtpLength) {
        MODULE_LOG(kLog, Error,
            QStringLiteral("Configuration too long: %1 bytes, at most %2")
                .arg(total)
                .arg(kMaxOtpLength));
        return false;
    }
    QMutexLocker lock(&m_handleMutex);
    // The first report also carries the count and the total: it holds 60 configuration bytes.
    int count = qMin(total, kOtpFirstBlock);
    QRawData first;
    first.append(kReportCreateOtp);
    first.append(static_cast<unsigned char>(count));
    // Low byte first: a total of 300, 0x012C, goes out as 2C 01.
    first.append(static_cast<unsigned char>(total & 0xFF));
    first.append(static_cast<unsigned char>((total >> 8) & 0xFF));
    first.append(configuration.getRange(0, count));
    if (!sendFeatureReport(first, __FUNCTION__,
            "HID send feature report (createOTPConfiguration) error", QLogger::Info)) {
        return false;
    }
    int offset = count;
    while (total - offset >= 1) {
        count = qMin(total - offset, kOtpBlock);
        QRawData report = reportOf(kReportCreateOtp, kReportSize);
        report.setAt(1, static_cast<unsigned char>(count));
        copyInto(report, 2, configuration, offset, count);
        if (!sendFeatureReport(
                report, __FUNCTION__, "HID send feature report2 (createOTPConfiguration) error")) {
            return false;
        }
        offset += count;
    }
    return true;
}

// Reads blocks until one is not full. A configuration of 100 bytes arrives with its length as 102,
// in blocks of 62 and 40; one of 60 bytes fills a block exactly and takes another, empty one to
// end the loop.
QRawData UsbHidUart::getOTPConfiguration(quint8 index, bool& success)
{
    QMutexLocker lock(&m_handleMutex);
    // Cleared first, so that each early return below reports failure.
    success = false;
    if (!setParameterForNextGet(kReportOtpBlock, QByteArray(1, char(index)))) {
        return QRawData();
    }
    QRawData result;
    // A bridge that keeps answering full blocks would hold the handle, and every UART write
    // with it, for ever: no more blocks than the OTP area holds.
    for (int blocks = 0;; ++blocks) {
        // Tested before the read, so all 1058 blocks may be read; the error comes only if the last
        // of them was full too.
        if (blocks == kMaxOtpBlocks) {
            MODULE_LOG(kLog, Error,
                QStringLiteral("OTP configuration longer than the OTP area: %1 blocks read")
                    .arg(blocks));
            return QRawData();
        }
        QRawData block = reportOf(kReportOtpBlock, kReportSize);
        if (!getFeatureReport(
                block, __FUNCTION__, "HID get feature report (getOTPConfiguration) error")) {
            return QRawData();
        }
        const int count = block.at(1);
        if (count > 0) {
            // The count comes from the bridge and can be as high as 255, so it is capped at the 62
            // bytes a block holds.
            result.append(block.getRange(2, qMin(count, kOtpBlock)));
        }
        if (count != kOtpBlock) {
            break;
        }
    }
    // The bytes are returned even when the status is not 0, so callers must look at success and
    // not just at the result. A failed status read gives -1 and counts as failure too.
    success = getDeviceStatus() == 0;
    // The configuration is headed by its 16-bit total length.
    if (result.byteLen() > 2) {
        result = result.getRange(2, -1);
    }
    MODULE_LOG(kLog, Trace, QStringLiteral("Otp configuration is %1").arg(result.hexString()));
    return result;
}
