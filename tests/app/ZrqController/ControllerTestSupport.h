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

// Helpers of the settings group tests: a group on a running processor in front of the simulated
// device's settings.
namespace ControllerTestSupport {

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
