// The settings groups' reply parsers, reached through the request pattern the groups share: a
// group's read (any public read slot, with channel and flag arguments from the input) goes
// through the running processor to the simulated device, which answers with a frame of any
// command, operation and data; the reply reaches the group's parser as in the program. Every
// read must end with its request released; nothing may be left in flight.
// Input: records of a group byte, a slot byte, an argument byte, a reply kind byte (bits 0-3:
// the reply command's high nibble; bits 4-7: 13 another command, 14 another operation, 15 no
// reply at all, any other value the request's own), a length byte and that many data bytes.
// Frames beyond the replies the input gives are answered with an acknowledge that echoes the
// request's data. A reply the processor does not pair costs the reply time-out: most replies
// pair, so that the inputs' time goes to the parsers.
#include "FuzzLink.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqRequest.h"

#include <QMetaMethod>
#include <QMutex>
#include <QQueue>

namespace {

// Short, so that a reply the processor does not pair costs little.
constexpr int kReplyTimeoutMs = 15;
constexpr int kSettleMs = 1500;
constexpr quint8 kAckRead = 0x80;
// The faults a reply kind's high nibble names.
constexpr int kOtherCommand = 13;
constexpr int kOtherOperation = 14;
constexpr int kNoReply = 15;

struct Reply
{
    quint8 kind = 0;
    QByteArray data;
};

// The replies the input gives, taken by the device in the order it receives frames.
class Replies
{
public:
    void set(const QList<Reply>& replies)
    {
        QMutexLocker lock(&m_mutex);
        m_replies = replies;
    }

    QList<QByteArray> answer(const HidSimulatorFrame& frame)
    {
        QMutexLocker lock(&m_mutex);
        if (m_replies.isEmpty())
            return {HidSimulatorFrameCodec::encode(quint8(kAckRead | (frame.commandType & 0x0F)),
                frame.operationCode, frame.data, HidSimulatorFrameCodec::kAlternateStartByte)};
        const Reply reply = m_replies.takeFirst();
        const int fault = reply.kind >> 4;
        if (fault == kNoReply)
            return {};
        quint8 command = quint8((reply.kind & 0x0F) << 4) | (frame.commandType & 0x0F);
        if (fault == kOtherCommand)
            command ^= 0x01;
        const quint8 operation
            = fault == kOtherOperation ? quint8(frame.operationCode + 1) : frame.operationCode;
        return {HidSimulatorFrameCodec::encode(
            command, operation, reply.data, HidSimulatorFrameCodec::kAlternateStartByte)};
    }

private:
    QMutex m_mutex;
    QList<Reply> m_replies;
};

// The group's own public slots that read (or lock and unlock), whose arguments are ints, bools
// or a text.
QList<QMetaMethod> readSlotsOf(const QObject& group)
{
    QList<QMetaMethod> found;
    const QMetaObject* meta = group.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public)
            continue;
        const QByteArray name = method.name();
        if (!name.startsWith("read") && name != "lock" && name != "unlock")
            continue;
        bool usable = true;
        for (int p = 0; p < method.parameterCount(); ++p) {
            const int type = method.parameterType(p);
            usable = usable
                && (type == QMetaType::Int || type == QMetaType::Bool
                    || type == QMetaType::QString);
        }
        if (usable)
            found << method;
    }
    return found;
}

void invoke(QObject* group, const QMetaMethod& method, quint8 argument)
{
    int number = argument % 12 == 11 ? -1 : argument % 12;
    bool flag = argument & 0x80;
    QString text = QString::number(argument);
    QGenericArgument arguments[2];
    for (int p = 0; p < method.parameterCount() && p < 2; ++p) {
        switch (method.parameterType(p)) {
        case QMetaType::Int:
            arguments[p] = Q_ARG(int, number);
            break;
        case QMetaType::Bool:
            arguments[p] = Q_ARG(bool, flag);
            break;
        default:
            arguments[p] = Q_ARG(QString, text);
            break;
        }
    }
    FUZZ_CHECK(method.parameterCount() <= 2);
    // Slots with a result (lock, unlock) are called for their effect.
    method.invoke(group, Qt::DirectConnection, arguments[0], arguments[1]);
}

struct Fixture
{
    Fixture() : link(kReplyTimeoutMs)
    {
        link.setResponder(
            [this](const HidSimulatorFrame& frame) { return replies.answer(frame); });
    }

    FuzzLink link;
    Replies replies;
};

QList<QObject*> makeGroups(ZrqRequestProcessor* processor, QObject* parent)
{
    return {new ZrqController_CompressorSettings(processor, parent),
        new ZrqController_DelaysSettings(processor, parent),
        new ZrqController_DeviceInfo(processor, parent),
        new ZrqController_EqSettings(processor, parent),
        new ZrqController_GainsSettings(processor, parent),
        new ZrqController_PatchSettings(processor, parent),
        new ZrqController_SecuritySettings(processor, parent),
        new ZrqController_SpeakerSettings(processor, parent),
        new ZrqController_SpecificFunctions(processor, parent)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    Fixture& fixture = FuzzSupport::fixture<Fixture>();
    FUZZ_CHECK(fixture.link.processor->isZrqConnected());
    FuzzSupport::InputReader input(data, size);

    // The controller's place: detached reads are its children.
    QObject controller;
    const QList<QObject*> groups = makeGroups(fixture.link.processor, &controller);
    while (!input.atEnd()) {
        QObject* group = groups.at(input.byte() % groups.size());
        const QList<QMetaMethod> methods = readSlotsOf(*group);
        const quint8 which = input.byte();
        const quint8 argument = input.byte();
        Reply reply;
        reply.kind = input.byte();
        reply.data = input.bytes(input.byte());
        if (methods.isEmpty())
            continue;
        fixture.replies.set({reply});
        invoke(group, methods.at(which % methods.size()), argument);
        // Each read ends: its completion has been signalled, and its parser ran once that
        // signal arrived. A request whose completion the processor's thread was still signalling
        // when the group let it go is deleted at the group's next post (its timer does not run
        // here), so it may stay a child meanwhile.
        FUZZ_CHECK(FuzzLink::waitFor(
            [&controller] {
                for (const ZrqRequest* request : controller.findChildren<ZrqRequest*>()) {
                    if (!request->isFinished() || request->isCompletingElsewhere())
                        return false;
                }
                return true;
            },
            kSettleMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FUZZ_CHECK(fixture.link.processor->queuedCount() == 0);
    FUZZ_CHECK(HidSimulator::misuseCount() == 0);
    HidSimulator::clearReceivedFrames();
    return 0;
}
