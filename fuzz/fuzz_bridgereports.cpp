// The bridge's reports through UsbHidUart on the simulated bridge: input reports exactly as
// hid_read returns them (any count byte, any length), and the feature reports the bridge answers.
// Input: records of a kind byte, a length byte and that many bytes. One bridge stays open for
// the whole run; each input ends once the listener has queued its reports, which are read.
#include "FuzzSupport.h"
#include "HidSimulator.h"
#include "SilabChipInfo.h"
#include "UsbHidUart.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace {

constexpr int kReportSize = 64;
constexpr int kMaxPayload = kReportSize - 1;
constexpr int kWaitMs = 5000;
constexpr quint8 kOtpBlockId = 0x76;

// The UART bytes a report read into a 64-byte buffer carries.
QByteArray payloadOf(const QByteArray& report)
{
    const QByteArray read = report.left(kReportSize);
    if (read.size() < 2)
        return QByteArray();
    const int count = quint8(read.at(0));
    if (count == 0 || count > kMaxPayload)
        return QByteArray();
    return read.mid(1, count);
}

void waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        QCoreApplication::sendPostedEvents();
        FUZZ_CHECK(timer.elapsed() < kWaitMs);
        QThread::yieldCurrentThread();
    }
}

QByteArray reportWithId(quint8 id, const QByteArray& bytes)
{
    QByteArray report = bytes;
    if (report.isEmpty())
        report.append(char(id));
    report[0] = char(id);
    return report;
}

void getFeature(UsbHidUart& uart, quint8 kind, const QByteArray& bytes, quint8 index)
{
    switch (kind) {
    case 1: {
        HidSimulator::queueFeatureReport(0x60, reportWithId(0x60, bytes));
        SilabChipInfo info;
        if (uart.getUsbConfiguration(&info))
            FUZZ_CHECK(info.vid().byteLen() == 2 && info.releaseVersion().byteLen() <= 2);
        break;
    }
    case 2:
        HidSimulator::queueFeatureReport(0x65, reportWithId(0x65, bytes));
        // 61 string bytes; an odd last byte reads as a character of its own.
        FUZZ_CHECK(uart.getSerialNumber().size() <= (kReportSize - 2) / 2);
        break;
    case 3:
        HidSimulator::queueFeatureReport(0x61, reportWithId(0x61, bytes.left(kReportSize)));
        HidSimulator::queueFeatureReport(0x62, reportWithId(0x62, bytes.mid(kReportSize)));
        FUZZ_CHECK(uart.getManufacturingString().size() <= (2 * kReportSize - 3) / 2);
        break;
    case 4:
        HidSimulator::queueFeatureReport(0x63, reportWithId(0x63, bytes.left(kReportSize)));
        HidSimulator::queueFeatureReport(0x64, reportWithId(0x64, bytes.mid(kReportSize)));
        FUZZ_CHECK(uart.getProductString().size() <= (2 * kReportSize - 3) / 2);
        break;
    case 5:
        HidSimulator::queueFeatureReport(0x66, reportWithId(0x66, bytes));
        FUZZ_CHECK(uart.getPinConfiguration().byteLen() <= 19);
        break;
    case 6:
        HidSimulator::queueFeatureReport(0x47, reportWithId(0x47, bytes));
        FUZZ_CHECK(uart.getLockByte().byteLen() <= 2);
        HidSimulator::queueFeatureReport(0x77, reportWithId(0x77, bytes));
        FUZZ_CHECK(uart.getDeviceRevision().byteLen() <= 2);
        HidSimulator::queueFeatureReport(0x70, reportWithId(0x70, bytes));
        FUZZ_CHECK(uart.getDeviceStatus() <= 0xFF);
        HidSimulator::queueFeatureReport(0x41, reportWithId(0x41, bytes));
        uart.getUartEnable();
        break;
    case 7:
        HidSimulator::queueFeatureReport(kOtpBlockId, reportWithId(kOtpBlockId, bytes));
        break;
    case 8: {
        HidSimulator::queueFeatureReport(0x70, reportWithId(0x70, bytes));
        bool success = false;
        FUZZ_CHECK(uart.getOTPConfiguration(index, success).byteLen() <= 0xFFFF);
        break;
    }
    default:
        break;
    }
}

// One open bridge for the whole run: opening starts the listener thread, closing joins it.
struct OpenBridge
{
    OpenBridge()
    {
        HidSimulator::reset();
        HidSimulator::addBridge(bridge);
        // The listener's blocked read ends within a millisecond when the run ends.
        HidSimulator::setReadTimeoutCap(1);
        // Gets of OTP blocks beyond the queued ones find an empty last block.
        HidSimulator::setFeatureReport(kOtpBlockId, QByteArray("\x76\x00", 2));
        FUZZ_CHECK(uart.initialize(bridge.vendorId, bridge.productId));
    }

    HidSimulatorBridge bridge;
    UsbHidUart uart;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    FuzzSupport::InputReader input(data, size);
    static OpenBridge open;
    UsbHidUart& uart = open.uart;
    FUZZ_CHECK(uart.isOpen());

    QByteArray expected;
    while (!input.atEnd()) {
        const quint8 kind = input.byte() % 9;
        const int length = input.byte();
        const QByteArray bytes = input.bytes(length);
        if (kind == 0) {
            HidSimulator::injectInputReport(bytes);
            expected += payloadOf(bytes);
        } else {
            getFeature(uart, kind, bytes, quint8(length));
        }
    }
    // The listener handles the reports in order: once a last one-byte report is in, all are.
    const QByteArray sentinel("\x01\x5A", 2);
    HidSimulator::injectInputReport(sentinel);
    expected += payloadOf(sentinel);
    waitFor([&expected] { return open.uart.bytesAvailable() >= expected.size(); });
    QRawData received;
    FUZZ_CHECK(uart.read(received) == expected.size());
    FUZZ_CHECK(received.byteArray() == expected);
    FUZZ_CHECK(uart.isOpen());
    FUZZ_CHECK(HidSimulator::misuseCount() == 0);
    // What this input queued and did not take, and the log of its gets, go with it.
    HidSimulator::clearQueuedFeatureReports();
    HidSimulator::clearFeatureReportLog();
    // The readyRead signals of the listener.
    QCoreApplication::sendPostedEvents();
    return 0;
}
