// The processor's reply pairing and the frames nobody asked for: requests of any command,
// operation, priority and DATA_0 (firmware block requests with a block id), or without data, are
// posted while the simulated device answers each frame it receives with any number of valid
// frames of any command, operation and data, and streams frames of its own in between. Every
// request that is not merged completes once; a completed request holds a frame the device sent,
// of its own command kind (low four bits) and operation and, when both carry data, with its
// DATA_0; once the device has shown that it names its blocks, a block write is completed by no
// Ack that names another block (data byte 1); and the log stays bounded however many frames
// nobody asked for arrive.
// Input: records of a kind byte and its fields.
//   kind 0: post a request: command byte (bit 0: write), operation byte, priority byte (0-3),
//           data byte (low two bits: DATA_0; bit 2: no data at all instead; bits 4 and 5: the
//           block id of a firmware block request, one whose operation is 2 and DATA_0 1 or 3).
//   kind 1: the device's answer to the next frame it receives: a count byte (0-3 frames), then
//           per frame a command byte, an operation byte (0: the received frame's operation)
//           and a form byte: its low two bits give the data (0: none, 1: DATA_0 alone, 2: DATA_0
//           and the received frame's data byte 1, 3: DATA_0), bit 2 makes DATA_0 the received
//           frame's (else 0xA5, which no request has), and the high four bits are the length of
//           further data (0-15).
//   kind 2: frames the device sends of itself: a count byte (0-63 frames), then per frame a
//           command byte and an operation byte.
#include "FuzzLink.h"
#include "QLoggerManager.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"

#include <QMutex>
#include <QQueue>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <memory>

namespace {

constexpr int kReplyTimeoutMs = 15;
constexpr int kMaxRequests = 24;
constexpr int kWaitMs = 1800;
// Log lines per input: a few per request, a burst and about one a second for frames nobody
// asked for, whatever their number.
constexpr int kLinesPerInput = 16;
constexpr int kLinesPerRequest = 2;
// DATA_0 of the frames that do not echo the request's (a request's DATA_0 is below 4).
constexpr char kForeignData0 = char(0xA5);
constexpr quint8 kOpDeviceFirmware = 0x02;

bool isBlockRequest(quint8 operation, quint8 data0)
{
    return operation == kOpDeviceFirmware && (data0 == 0x01 || data0 == 0x03);
}

// Lines the logger writes to the console (Qt info messages), counted; the sync marker is found
// by its text.
std::atomic<int> g_lines {0};
QMutex g_markerMutex;
QString g_marker;
bool g_markerSeen = false;

void countLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    }
    if (type != QtInfoMsg)
        return;
    QMutexLocker lock(&g_markerMutex);
    if (!g_marker.isEmpty() && text.contains(g_marker)) {
        g_markerSeen = true;
        return;
    }
    ++g_lines;
}

// Waits until the logger has written what was logged before.
void syncLog()
{
    const QString marker = QStringLiteral("sync %1").arg(QUuid::createUuid().toString());
    {
        QMutexLocker lock(&g_markerMutex);
        g_marker = marker;
        g_markerSeen = false;
    }
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        QStringLiteral("ZrqRequestProcessor"), QLogger::Fatal, marker, "sync", __FILE__, __LINE__);
    FUZZ_CHECK(FuzzLink::waitFor(
        [] {
            QMutexLocker lock(&g_markerMutex);
            return g_markerSeen;
        },
        5000));
}

// Every frame the device sent, by its command, operation and data.
class Device
{
public:
    QByteArray frame(quint8 command, quint8 operation, const QByteArray& data)
    {
        QMutexLocker lock(&m_mutex);
        m_sent.insert(keyOf(command, operation, data));
        return HidSimulatorFrameCodec::encode(
            command, operation, data, HidSimulatorFrameCodec::kAlternateStartByte);
    }

    bool sent(quint8 command, quint8 operation, const QByteArray& data) const
    {
        QMutexLocker lock(&m_mutex);
        return m_sent.contains(keyOf(command, operation, data));
    }

    struct Answer
    {
        quint8 command;
        quint8 operation;
        quint8 form;
    };

    void queueAnswer(const QList<Answer>& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.enqueue(answer);
    }

    QList<QByteArray> answer(const HidSimulatorFrame& received)
    {
        QList<Answer> answer;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_answers.isEmpty())
                answer = m_answers.dequeue();
        }
        QList<QByteArray> frames;
        for (const Answer& part : qAsConst(answer)) {
            QByteArray data;
            const int shape = part.form & 0x03;
            if (shape != 0) {
                const bool echo = (part.form & 0x04) != 0 && !received.data.isEmpty();
                data.append(echo ? received.data.at(0) : kForeignData0);
            }
            if (shape == 2)
                data.append(received.data.size() > 1 ? received.data.at(1) : char(0));
            if (shape >= 2)
                data.append(QByteArray(part.form >> 4, char(0x5A)));
            frames << frame(
                part.command, part.operation ? part.operation : received.operationCode, data);
        }
        return frames;
    }

    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_answers.clear();
        m_sent.clear();
    }

private:
    static QByteArray keyOf(quint8 command, quint8 operation, const QByteArray& data)
    {
        return QByteArray(1, char(command)) + char(operation) + data;
    }

    mutable QMutex m_mutex;
    QSet<QByteArray> m_sent;
    QQueue<QList<Answer>> m_answers;
};

struct Fixture
{
    Fixture()
        : link([] {
              // Warnings and worse of the link's modules are written, and counted.
              QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
              logger->setDefaultMode(QLogger::ConsoleOnly);
              logger->setDefaultLevel(QLogger::Warning);
              qInstallMessageHandler(countLine);
              return kReplyTimeoutMs;
          }())
    {
        link.setResponder([this](const HidSimulatorFrame& frame) { return device.answer(frame); });
    }

    Device device;
    FuzzLink link;
};

struct Posted
{
    ZrqRequest* request;
    int completions = 0;
    // Whether the processor held the device for one that names its blocks when it completed the
    // request (on its own thread).
    std::atomic<bool> namesBlocks {false};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp(true);
    Fixture& fixture = FuzzSupport::fixture<Fixture>();
    ZrqRequestProcessor* processor = fixture.link.processor;
    FUZZ_CHECK(processor->isZrqConnected());
    FuzzSupport::InputReader input(data, size);
    syncLog();
    const int linesBefore = g_lines.load();
    QElapsedTimer clock;
    clock.start();

    QObject holder;
    QList<std::shared_ptr<Posted>> posted;
    while (!input.atEnd()) {
        switch (input.byte() % 3) {
        case 0: {
            const quint8 command = input.byte() & 0x01;
            const quint8 operation = input.byte();
            const quint8 priority = input.byte() % 4;
            const quint8 dataByte = input.byte();
            if (posted.size() >= kMaxRequests)
                break;
            auto* request = new ZrqRequest(&holder);
            const quint8 data0 = dataByte & 0x03;
            QByteArray data;
            if ((dataByte & 0x04) == 0)
                data.append(char(data0));
            if (!data.isEmpty() && isBlockRequest(operation, data0))
                data.append(char((dataByte >> 4) & 0x03));
            ZrqMessageGeneric message;
            message.setStartOfFrame(HidSimulatorFrameCodec::kStartByte);
            message.setCommandType(command);
            message.setOperationCode(operation);
            message.setData(QRawData(data, 0));
            request->setRequest(message);
            auto record = std::make_shared<Posted>();
            record->request = request;
            QObject::connect(request, &ZrqRequest::completed, &holder,
                [record] { ++record->completions; });
            QObject::connect(request, &ZrqRequest::completed,
                [record, processor] { record->namesBlocks = processor->namesBlocks(); });
            if (processor->postRequest(request, priority))
                posted << record;
            break;
        }
        case 1: {
            QList<Device::Answer> answer;
            const int count = input.byte() % 4;
            for (int i = 0; i < count; ++i) {
                const quint8 command = input.byte();
                const quint8 operation = input.byte();
                answer << Device::Answer {command, operation, input.byte()};
            }
            fixture.device.queueAnswer(answer);
            break;
        }
        default: {
            const int count = input.byte() % 64;
            QByteArray frames;
            for (int i = 0; i < count; ++i) {
                const quint8 command = input.byte();
                frames += fixture.device.frame(command, input.byte(), QByteArray(1, kForeignData0));
            }
            if (!frames.isEmpty())
                HidSimulator::sendToHost(frames);
            break;
        }
        }
    }

    // Every request posted and not merged completes, once.
    FUZZ_CHECK(FuzzLink::waitFor(
        [&posted] {
            for (const auto& record : posted) {
                if (record->request->status() != ZrqRequest::enStatus_Merged
                    && record->completions == 0)
                    return false;
            }
            return true;
        },
        kWaitMs));
    for (const auto& record : qAsConst(posted)) {
        const ZrqRequest* request = record->request;
        if (request->status() == ZrqRequest::enStatus_Merged) {
            FUZZ_CHECK(record->completions == 0);
            continue;
        }
        FUZZ_CHECK(record->completions == 1);
        if (request->status() != ZrqRequest::enStatus_Completed)
            continue;
        const ZrqMessageGeneric sent = request->request();
        const ZrqMessageGeneric reply = request->reply();
        FUZZ_CHECK((reply.commandType() & kZrqCommandKindMask)
            == (sent.commandType() & kZrqCommandKindMask));
        FUZZ_CHECK(reply.operationCode() == sent.operationCode());
        const QByteArray asked = sent.data().byteArray();
        const QByteArray replyData = reply.data().byteArray();
        FUZZ_CHECK(fixture.device.sent(reply.commandType(), reply.operationCode(), replyData));
        if (!asked.isEmpty() && !replyData.isEmpty())
            FUZZ_CHECK(replyData.at(0) == asked.at(0));
        const bool blockWrite = (sent.commandType() & kZrqCommandKindMask) == kZrqCommandWrite
            && asked.size() >= 2 && isBlockRequest(sent.operationCode(), quint8(asked.at(0)));
        if (blockWrite && record->namesBlocks && !reply.hasError() && replyData.size() >= 2)
            FUZZ_CHECK(replyData.at(1) == asked.at(1));
    }
    FUZZ_CHECK(processor->queuedCount() == 0);

    // Frames still on their way arrive before the next input's count starts.
    FuzzLink::waitFor([] { return false; }, 2 * kReplyTimeoutMs);
    syncLog();
    const int lines = g_lines.load() - linesBefore;
    const int seconds = int(clock.elapsed() / 1000) + 1;
    FUZZ_CHECK(lines <= kLinesPerInput + kLinesPerRequest * posted.size() + 2 * seconds);
    fixture.device.reset();
    HidSimulator::clearReceivedFrames();
    return 0;
}
