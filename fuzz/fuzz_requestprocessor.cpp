// The processor's reply pairing and the frames nobody asked for: requests of any command,
// operation and priority are posted while the simulated device answers each frame it receives
// with any number of valid frames of any command and operation, and streams frames of its own
// in between. Every request that is not merged completes once; a completed request holds a reply
// of its own command (low four bits) and operation, exactly as the device sent it; and the log
// stays bounded however many frames nobody asked for arrive.
// Input: records of a kind byte and its fields.
//   kind 0: post a request: command byte (bit 0: write), operation byte, priority byte (0-3).
//   kind 1: the device's answer to the next frame it receives: a count byte (0-3 frames), then
//           per frame a command byte, an operation byte (0: the received frame's operation)
//           and a byte whose low four bits are the length of further data (0-15) and whose bit 4
//           makes the answer's DATA_0 the received frame's (else 0xA5, which no request has).
//   kind 2: frames the device sends of itself: a count byte (0-63 frames), then per frame a
//           command byte and an operation byte.
#include "FuzzLink.h"
#include "QLoggerManager.h"
#include "ZrqRequest.h"

#include <QHash>
#include <QMutex>
#include <QQueue>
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
// DATA_0 of the frames that do not echo the request's (a request's DATA_0 is its index, below
// kMaxRequests).
constexpr char kForeignData0 = char(0xA5);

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

// Every frame the device sent, by the tag in the two data bytes after DATA_0.
class Device
{
public:
    QByteArray frame(quint8 command, quint8 operation, char first, const QByteArray& extra)
    {
        QMutexLocker lock(&m_mutex);
        const quint16 tag = ++m_tag;
        QByteArray data(1, first);
        data.append(char(tag >> 8));
        data.append(char(tag & 0xFF));
        data += extra;
        const QByteArray bytes = HidSimulatorFrameCodec::encode(
            command, operation, data, HidSimulatorFrameCodec::kAlternateStartByte);
        m_sent.insert(tag, bytes);
        return bytes;
    }

    QByteArray sent(quint16 tag) const
    {
        QMutexLocker lock(&m_mutex);
        return m_sent.value(tag);
    }

    struct Answer
    {
        quint8 command;
        quint8 operation;
        int length;
        bool echoesData0;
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
        const char data0 = received.data.isEmpty() ? char(0) : received.data.at(0);
        for (const Answer& part : qAsConst(answer))
            frames << frame(part.command, part.operation ? part.operation : received.operationCode,
                part.echoesData0 ? data0 : kForeignData0, QByteArray(part.length, char(0x5A)));
        return frames;
    }

    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_answers.clear();
        m_sent.clear();
    }

private:
    mutable QMutex m_mutex;
    quint16 m_tag = 0;
    QHash<quint16, QByteArray> m_sent;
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
            if (posted.size() >= kMaxRequests)
                break;
            auto* request = new ZrqRequest(&holder);
            ZrqMessageGeneric message;
            message.setStartOfFrame(HidSimulatorFrameCodec::kStartByte);
            message.setCommandType(command);
            message.setOperationCode(operation);
            message.setData(QRawData(QByteArray(1, char(posted.size())), 0));
            message.setNumberOfBytes(3);
            request->setRequest(message);
            auto record = std::make_shared<Posted>();
            record->request = request;
            QObject::connect(request, &ZrqRequest::completed, &holder,
                [record] { ++record->completions; });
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
                const quint8 data = input.byte();
                answer << Device::Answer {command, operation, data % 16, (data & 0x10) != 0};
            }
            fixture.device.queueAnswer(answer);
            break;
        }
        default: {
            const int count = input.byte() % 64;
            QByteArray frames;
            for (int i = 0; i < count; ++i) {
                const quint8 command = input.byte();
                frames += fixture.device.frame(command, input.byte(), kForeignData0, QByteArray());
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
        FUZZ_CHECK((reply.commandType() & 0x0F) == (sent.commandType() & 0x0F));
        FUZZ_CHECK(reply.operationCode() == sent.operationCode());
        const QRawData replyData = reply.data();
        FUZZ_CHECK(replyData.byteLen() >= 3);
        const quint16 tag = quint16((replyData.at(1) << 8) | replyData.at(2));
        const QByteArray frame = fixture.device.sent(tag);
        FUZZ_CHECK(!frame.isEmpty());
        const HidSimulatorFrameCodec::Result decoded = HidSimulatorFrameCodec::decode(frame);
        FUZZ_CHECK(decoded.frame.commandType == reply.commandType());
        FUZZ_CHECK(decoded.frame.data == replyData.byteArray());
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
