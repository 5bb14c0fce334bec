// The monitor's receive path as the program runs it: input reports from the simulated bridge,
// read by the transport's listener thread, announced by readyRead to the monitor's parser
// machine, read and parsed. The frames delivered are compared with a reference decode of the
// whole stream by the simulated device's own codec: no valid frame lost, none invented.
// Input: records of a control byte (bits 0-5: the report's byte count, bit 6: the parse time-out
// expires once everything sent so far has been parsed) and that many bytes. One monitor and one
// bridge serve the whole run; each input ends with a time-out, which empties the parser.
#include "FuzzSupport.h"
#include "HidSimulator.h"
#include "HidSimulatorFrameCodec.h"
#include "UsbHidUart.h"
#include "ZrqMonitor.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// A frame's fields as text: start byte, count, command, operation (0 in the short form), data
// and checksum.
QString describe(quint8 start, quint16 count, quint8 command, quint8 operation,
    const QByteArray& data, quint16 checksum)
{
    return QStringLiteral("%1 %2 %3 %4 [%5] %6")
        .arg(start)
        .arg(count)
        .arg(command)
        .arg(operation)
        .arg(QString::fromLatin1(data.toHex()))
        .arg(checksum);
}

constexpr quint8 kLengthMask = 0x3F;
constexpr quint8 kTimeoutBit = 0x40;
constexpr int kWaitMs = 1500;
// The largest byte count of a frame the device sends (a firmware block read back): a start
// byte followed by a larger count is noise.
constexpr int kDeviceMaxCount = 2 + 2 + 512;

// The frames a reader of segment finds, left to right: at each position a valid frame is
// taken whole; an invalid one, noise or a count no device frame has moves one byte on; a frame
// that has not all arrived holds back the rest of the segment, which the time-out drops.
QStringList referenceFrames(const QByteArray& segment)
{
    QStringList frames;
    int position = 0;
    while (position < segment.size()) {
        const QByteArray rest = QByteArray::fromRawData(
            segment.constData() + position, segment.size() - position);
        const quint8 first = quint8(rest.at(0));
        if (first != HidSimulatorFrameCodec::kStartByte
            && first != HidSimulatorFrameCodec::kAlternateStartByte) {
            ++position;
            continue;
        }
        if (rest.size() >= 3 && ((quint8(rest.at(1)) << 8) | quint8(rest.at(2))) > kDeviceMaxCount) {
            ++position;
            continue;
        }
        const HidSimulatorFrameCodec::Result result = HidSimulatorFrameCodec::decode(rest);
        if (result.outcome == HidSimulatorFrameCodec::Outcome::Incomplete)
            break;
        if (result.outcome == HidSimulatorFrameCodec::Outcome::Complete && result.frame.isValid) {
            const HidSimulatorFrame& frame = result.frame;
            const int last = frame.bytes.size() - 1;
            frames << describe(frame.startOfFrame, frame.numberOfBytes, frame.commandType,
                frame.operationCode, frame.data,
                quint16((quint8(frame.bytes.at(last - 1)) << 8) | quint8(frame.bytes.at(last))));
            position += result.length;
        } else {
            ++position;
        }
    }
    return frames;
}

struct Link
{
    Link() : monitor(true)
    {
        HidSimulator::reset();
        HidSimulator::addBridge();
        monitor.initialize();
        QObject::connect(&monitor, &ZrqMonitor::messageArrived,
            [this](const ZrqMessageGeneric& message) {
                FUZZ_CHECK(message.isValid());
                delivered << describe(message.startOfFrame(), message.numberOfBytes(),
                    message.commandType(), message.operationCode(), message.data().byteArray(),
                    message.checksum());
            });
        // Handled after the parser machine's own connection: once it has run for a report,
        // the report's bytes are parsed.
        QObject::connect(monitor.transport(), &UsbHidUart::readyRead, [this] { ++readyReads; });
        monitor.enable();
        QElapsedTimer timer;
        timer.start();
        while (!monitor.isConnected() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        FUZZ_CHECK(monitor.isConnected());
    }

    // Until the parser has handled every report sent. Only posted events are run: the parse
    // timer's own time-out never fires here, the input decides where time-outs fall.
    void waitForReports()
    {
        QElapsedTimer timer;
        timer.start();
        while (readyReads < reportsSent) {
            QCoreApplication::sendPostedEvents();
            if (readyReads >= reportsSent)
                break;
            FUZZ_CHECK(timer.elapsed() < kWaitMs);
            QThread::yieldCurrentThread();
        }
        FUZZ_CHECK(HidSimulator::pendingInputReports() == 0);
        FUZZ_CHECK(monitor.transport()->bytesAvailable() == 0);
    }

    ZrqMonitor monitor;
    QStringList delivered;
    qint64 readyReads = 0;
    qint64 reportsSent = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    static Link link;
    FUZZ_CHECK(link.monitor.isConnected());
    FuzzSupport::InputReader input(data, size);
    link.delivered.clear();

    QStringList expected;
    QByteArray segment;
    const auto timeout = [&] {
        link.waitForReports();
        link.monitor.expireParseTimeout();
        FUZZ_CHECK(link.monitor.receiveBuffer().byteLen() == 0);
        expected += referenceFrames(segment);
        segment.clear();
        FUZZ_CHECK(link.delivered == expected);
    };
    while (!input.atEnd()) {
        const quint8 control = input.byte();
        const QByteArray bytes = input.bytes(control & kLengthMask);
        if (!bytes.isEmpty()) {
            HidSimulator::injectInputReport(char(bytes.size()) + bytes);
            ++link.reportsSent;
            segment += bytes;
        }
        if (control & kTimeoutBit)
            timeout();
    }
    timeout();
    return 0;
}
