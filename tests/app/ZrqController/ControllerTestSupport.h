#pragma once

#include "HidSimulator.h"
#include "HidSimulatorDeviceResponder.h"
#include "HidSimulatorFrameCodec.h"
#include "LinkFixture.h"
#include "QLoggerManager.h"
#include "QuilTypes.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>
#include <QtTest>

#include <memory>
#include <utility>

// Helpers of the settings group tests: a group on a running processor in front of the simulated
// device's settings.
namespace ControllerTestSupport {

// How long a round of reads may take: only a hang reaches it, as only a hang reaches the reply
// time-out of a request the device answers.
constexpr int kReadRoundMs = 2 * LinkFixture::kAnsweredReplyTimeoutMs;

constexpr quint8 kRead = 0x00;
constexpr quint8 kWrite = 0x01;

using Override = HidSimulatorDeviceResponder::ReplyOverride;

// How the device answers the next request of an item in a reply table.
enum ReplyKind { DeviceState, Data, Nack, NoReply };

inline void overrideNextReply(HidSimulatorDeviceResponder& device, quint8 operationCode,
    int selector, int kind, const QByteArray& data = QByteArray())
{
    switch (kind) {
    case Data:
        device.overrideReply(operationCode, selector, Override::data(data));
        break;
    case Nack:
        device.overrideReply(operationCode, selector, Override::nack());
        break;
    case NoReply:
        device.overrideReply(operationCode, selector, Override::noReply());
        break;
    default:
        break;
    }
}

// A frame as the host must write it, built with the simulator's own codec.
inline QByteArray frame(quint8 commandType, quint8 operationCode, const QByteArray& data)
{
    return HidSimulatorFrameCodec::encode(commandType, operationCode, data);
}

// The frames the simulated device received, as hex text, oldest first.
inline QStringList sentFrames()
{
    QStringList frames;
    for (const HidSimulatorFrame& received : HidSimulator::receivedFrames())
        frames << QString::fromLatin1(received.bytes.toHex());
    return frames;
}

inline QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Runs what is posted to this thread, then the deferred deletes that follow.
inline void flushEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A signal's arguments as text: numbers and texts as they are, vectors as their elements
// separated by blanks, each argument separated by "|".
inline QString argumentsText(const QList<QVariant>& arguments)
{
    QStringList parts;
    for (const QVariant& argument : arguments) {
        if (argument.userType() == qMetaTypeId<QVector<quint8>>()) {
            QStringList values;
            for (const quint8 value : argument.value<QVector<quint8>>())
                values << QString::number(value);
            parts << values.join(' ');
        } else if (argument.userType() == qMetaTypeId<QVector<quint16>>()) {
            QStringList values;
            for (const quint16 value : argument.value<QVector<quint16>>())
                values << QString::number(value);
            parts << values.join(' ');
        } else if (argument.userType() == QMetaType::UChar) {
            parts << QString::number(argument.value<uchar>());
        } else {
            parts << argument.toString();
        }
    }
    return parts.join('|');
}

inline QStringList emitted(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& arguments : spy)
        texts << argumentsText(arguments);
    return texts;
}

// The device, and the reply time-out each request gets as its frame reaches the device (within
// the processor's write, before the processor reads it): one that ends first for the first frame
// the filter matches, whose answer is to come late, and one only a hang reaches for every other.
class LateAnswerTimeouts : public HidSimulatorResponder
{
public:
    LateAnswerTimeouts(std::shared_ptr<HidSimulatorResponder> device,
        ZrqRequestProcessor* processor, const HidSimulatorFrameFilter& late)
        : m_device(std::move(device)), m_processor(processor), m_late(late)
    {
    }

    QList<QByteArray> respond(const HidSimulatorFrame& request) override
    {
        const bool late = !m_lateSeen && m_late.matches(request);
        m_lateSeen = m_lateSeen || late;
        m_processor->setReplyTimeout(
            late ? LinkFixture::kReplyTimeoutMs : LinkFixture::kAnsweredReplyTimeoutMs);
        return m_device->respond(request);
    }

private:
    const std::shared_ptr<HidSimulatorResponder> m_device;
    ZrqRequestProcessor* const m_processor;
    const HidSimulatorFrameFilter m_late;
    // The simulator calls respond() one call at a time.
    bool m_lateSeen = false;
};

// The logger writes into a temporary folder; the program's metatypes are registered.
struct TestEnvironment
{
    TestEnvironment()
    {
        QStandardPaths::setTestModeEnabled(true);
        QuilTypes::registerTypes();
        QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(dir.path());
        QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(
            QStringLiteral("controller"));
    }
    ~TestEnvironment() { QLogger::QLoggerManager::getInstance()->closeLogger(); }

    QTemporaryDir dir;
};

// The group on a processor run as the device controller runs it, the device's settings behind
// the simulated bridge. On destruction the processor stops first and the parsers of what it
// still held run, so no request outlives the test.
template<typename Group>
class GroupFixture
{
public:
    GroupFixture()
    {
        HidSimulator::setResponder(device);
        // Closing the link waits for the listener's blocked read; keep that short.
        HidSimulator::setReadTimeoutCap(20);
    }

    ~GroupFixture()
    {
        device->setHoldReplies(false);
        link.processor->stop();
        // Parsers may post again (refused now), and release what they had.
        for (int round = 0; round < 3; ++round)
            flushEvents();
    }

    GroupFixture(const GroupFixture&) = delete;
    GroupFixture& operator=(const GroupFixture&) = delete;

    // Connects the device and forgets the frames sent so far.
    bool connect()
    {
        if (!link.connectDevice())
            return false;
        HidSimulator::clearReceivedFrames();
        return true;
    }

    // Waits until the group holds no request and no re-post waits: each read has been parsed
    // and released.
    bool settle(int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [this] {
                return group.template findChildren<ZrqRequest*>().isEmpty()
                    && group.waitingReposts() == 0;
            },
            timeoutMs);
    }

    // For a test whose device answers every request: no retry of a reply that comes late.
    void expectEveryReply()
    {
        link.processor->setReplyTimeout(LinkFixture::kAnsweredReplyTimeoutMs);
    }

    // The answer to the first frame the filter matches comes with the device's next answer,
    // ahead of it or behind it: that request times out, while the others wait for their answers
    // as long as only a hang lasts.
    void answerLate(HidSimulator::LateReply order, const HidSimulatorFrameFilter& filter)
    {
        HidSimulator::setResponder(
            std::make_shared<LateAnswerTimeouts>(device, link.processor, filter));
        HidSimulator::setFaultLateReply(order, 1, filter);
    }

    int liveRequests()
    {
        flushEvents();
        return group.template findChildren<ZrqRequest*>().size();
    }

    // Calls a slot of the group by name, as the poll sets and the state machine may.
    bool invoke(const char* slot)
    {
        return QMetaObject::invokeMethod(&group, slot, Qt::DirectConnection);
    }

    std::shared_ptr<HidSimulatorDeviceResponder> device
        = std::make_shared<HidSimulatorDeviceResponder>();
    LinkFixture link;
    Group group {link.processor};
};

} // namespace ControllerTestSupport
