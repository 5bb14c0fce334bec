// The request machine of ZrqRequestProcessor and the handlers its states run. Everything here
// runs on the processor's thread.

#include "ZrqRequestProcessor.h"

#include "ModuleLog.h"
#include "ZrqLogRedaction.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor_ReplyArrivedState.h"

#include <QDateTime>
#include <QState>
#include <QStateMachine>
#include <QTimer>
#include <QVariant>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

const ModuleLog kLog(QStringLiteral("ZrqRequestProcessor"));
// Data bytes after DATA_0 shown in full; longer data shows only the first bytes.
constexpr int kMaxDataBytesShown = 32;
constexpr int kRequestBytesShown = 31;
constexpr int kReplyBytesShown = 15;

QString hex2(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Whether a frame line given this level is written at all: it must pass as the level given,
// and is then written at Warning level.
bool frameLogEnabled(QLogger::LogLevel level)
{
    return kLog.passes(level, false) && kLog.passes(QLogger::Warning, false);
}

// "CMD[..](..), OP_CODE[..](..)" and the data of a frame line, the PIN of a Security Settings
// frame hidden.
QString describeMessage(const QString& intro, const ZrqMessageGeneric& message, int bytesShown)
{
    const quint8 commandType = message.commandType();
    const quint8 operationCode = message.operationCode();
    QString text = QStringLiteral("%1, CMD[%2](%3), OP_CODE[%4](%5)")
                       .arg(intro, hex2(commandType), commandTypeToString(commandType),
                           hex2(operationCode), operationCodeToString(operationCode));
    const QRawData data = message.data();
    if (data.byteLen() == 0)
        return text;
    const quint8 selector = data.at(0);
    text += QStringLiteral(", DATA_0[%1](%2)")
                .arg(hex2(selector), parameterToString(operationCode, selector));
    if (data.byteLen() <= 1)
        return text;
    if (data.byteLen() <= kMaxDataBytesShown) {
        text += QStringLiteral(", DATA:[%1](%2)")
                    .arg(redactedDataHex(operationCode, data, 1),
                        redactedDataPrintable(operationCode, data, 1));
    } else {
        text += QStringLiteral(", DATA:[%1...](%2...)")
                    .arg(redactedDataHex(operationCode, data, 1, bytesShown),
                        redactedDataPrintable(operationCode, data, 1, bytesShown));
    }
    return text;
}

// Counts the machine's handlers on the stack.
class HandlerScope
{
public:
    explicit HandlerScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~HandlerScope() { --m_depth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    int& m_depth;
};

// Sleeps until the write interval has passed (the processor's thread keeps a fine timer slack,
// set when it starts). Only writes that follow each other closely wait at all.
void waitForWriteInterval(qint64 remainingNs)
{
    QThread::usleep(static_cast<unsigned long>((remainingNs + 999) / 1000));
}

} // namespace

void ZrqRequestProcessor::useFineTimerSlack()
{
#ifdef Q_OS_LINUX
    // The default timer slack (50 us) would lengthen every wait for the write interval and lower
    // the write rate. Set once for the thread, rather than around each wait: on a virtual
    // machine every system call costs.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void ZrqRequestProcessor::initializeStateMachine()
{
    if (!m_replyTimer) {
        m_replyTimer = new QTimer(this);
        m_replyTimer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; every attempt waits the full reply time-out.
        m_replyTimer->setTimerType(Qt::PreciseTimer);
    }
    m_stateMachine = new QStateMachine();
    // No state assigns properties: the animations' bookkeeping would only cost every transition.
    m_stateMachine->setAnimated(false);
    ZrqMonitor* monitor = m_monitor.load();

    auto* running = new QState();
    auto* errorState = new QState();
    auto* processQueues = new QState(running);
    auto* waitRequest = new QState(running);
    auto* dequeueRequest = new QState(processQueues);
    auto* writeRequest = new QState(processQueues);
    auto* waitReply = new QState(processQueues);
    auto* replyArrivedState = new ZrqRequestProcessor_ReplyArrivedState(processQueues);
    auto* timeout = new QState(processQueues);
    running->setInitialState(processQueues);
    processQueues->setInitialState(dequeueRequest);

    const auto replyArrivedSignal
        = qOverload<const ZrqMessageGeneric&>(&ZrqRequestProcessor::replyArrived);
    running->addTransition(monitor, &ZrqMonitor::error, errorState);
    errorState->addTransition(errorState, &QState::entered, running);
    processQueues->addTransition(this, &ZrqRequestProcessor::queueEmpty, waitRequest);
    waitRequest->addTransition(this, &ZrqRequestProcessor::itemQueued, processQueues);
    dequeueRequest->addTransition(this, &ZrqRequestProcessor::requestDequeued, writeRequest);
    writeRequest->addTransition(this, &ZrqRequestProcessor::requestWritten, waitReply);
    writeRequest->addTransition(this, &ZrqRequestProcessor::requestWrittenNoReply, dequeueRequest);
    writeRequest->addTransition(this, &ZrqRequestProcessor::errorWriting, dequeueRequest);
    writeRequest->addTransition(this, replyArrivedSignal, replyArrivedState);
    waitReply->addTransition(this, replyArrivedSignal, replyArrivedState);
    replyArrivedState->addTransition(
        static_cast<QState*>(replyArrivedState), &QState::entered, dequeueRequest);
    waitReply->addTransition(m_replyTimer, &QTimer::timeout, timeout);
    timeout->addTransition(timeout, &QState::entered, dequeueRequest);

    connect(running, &QState::entered, this, &ZrqRequestProcessor::onRunningEntered);
    connect(errorState, &QState::entered, this, &ZrqRequestProcessor::onErrorStateEntered);
    connect(processQueues, &QState::entered, this, &ZrqRequestProcessor::onProcessQueuesEntered);
    connect(waitRequest, &QState::entered, this, &ZrqRequestProcessor::onWaitRequestEntered);
    connect(dequeueRequest, &QState::entered, this, &ZrqRequestProcessor::onDequeueRequestEntered);
    connect(writeRequest, &QState::entered, this, &ZrqRequestProcessor::onWriteRequestEntered);
    connect(waitReply, &QState::entered, this, &ZrqRequestProcessor::onWaitReplyEntered);
    connect(replyArrivedState, qOverload<QEvent*>(&ZrqRequestProcessor_ReplyArrivedState::entered),
        this, &ZrqRequestProcessor::onReplyArrivedEntered);
    connect(timeout, &QState::entered, this, &ZrqRequestProcessor::onTimeoutEntered);
    connect(
        m_stateMachine, &QStateMachine::started, this, &ZrqRequestProcessor::onStateMachineStarted);
    connect(
        m_stateMachine, &QStateMachine::stopped, this, &ZrqRequestProcessor::onStateMachineStopped);

    m_stateMachine->addState(running);
    m_stateMachine->addState(errorState);
    m_stateMachine->setInitialState(running);
}

void ZrqRequestProcessor::onStateMachineStarted()
{
    HandlerScope scope(m_handlerDepth);
    MODULE_LOG(kLog, Trace, QStringLiteral("State machine started"));
    // A machine that only starts while it is being stopped serves nothing.
    if (!m_stopping)
        emit started();
}

void ZrqRequestProcessor::onStateMachineStopped()
{
    HandlerScope scope(m_handlerDepth);
    MODULE_LOG(kLog, Trace, QStringLiteral("State machine stopped"));
    if (!m_stopHandled) {
        m_stopHandled = true;
        releaseHeldRequests();
    }
}

void ZrqRequestProcessor::onRunningEntered()
{
    HandlerScope scope(m_handlerDepth);
    MODULE_LOG(kLog, Trace, QStringLiteral("Running"));
}

void ZrqRequestProcessor::onErrorStateEntered()
{
    HandlerScope scope(m_handlerDepth);
    MODULE_LOG(kLog, Error, QStringLiteral("Communication error"));
    if (m_stopping)
        return;
    // The request failed: a later time-out must not fire for the next one.
    m_replyTimer->stop();
    if (ZrqRequest* request = m_currentRequest) {
        m_currentRequest = nullptr;
        completeRequest(request, ZrqRequest::enStatus_CommunicationError);
    }
}

void ZrqRequestProcessor::onProcessQueuesEntered()
{
    HandlerScope scope(m_handlerDepth);
    MODULE_LOG(kLog, Trace, QStringLiteral("Process queues"));
}

void ZrqRequestProcessor::onWaitRequestEntered()
{
    HandlerScope scope(m_handlerDepth);
    MODULE_LOG(kLog, Trace, QStringLiteral("Waiting request to process"));
}

void ZrqRequestProcessor::onDequeueRequestEntered()
{
    HandlerScope scope(m_handlerDepth);
    if (m_stopping)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Check for next request to process"));
    // Every completing path has let go of the previous request already.
    m_currentRequest = takeNextRequest();
    if (!m_currentRequest) {
        emit queueEmpty();
        return;
    }
    // Counted from the end of the previous write, so whatever delays a write cannot shorten the
    // gap the device sees; a request after a quiet period goes out at once.
    if (m_writeClock.isValid()) {
        const qint64 remainingNs
            = qint64(m_writeInterval.load()) * 1000000 - m_writeClock.nsecsElapsed();
        if (remainingNs > 0)
            waitForWriteInterval(remainingNs);
    }
    m_currentRequest->setStatus(ZrqRequest::enStatus_Posted);
    emit requestDequeued();
}

void ZrqRequestProcessor::onWriteRequestEntered()
{
    HandlerScope scope(m_handlerDepth);
    ZrqRequest* request = m_currentRequest;
    if (m_stopping || !request)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Write request"));
    request->setWrittenTime(QDateTime::currentDateTimeUtc());
    logRequest(request, QLogger::Debug);
    const QRawData frame = request->requestFrame();
    MODULE_LOG(kLog, Trace, QStringLiteral("--> %1").arg(redactedFrameHex(frame)));

    ZrqMonitor* monitor = m_monitor.load();
    const ZrqMonitor::enErrCode result
        = monitor ? monitor->write(frame) : ZrqMonitor::enErrCode_NotConnected;
    m_writeClock.start();
    switch (result) {
    case ZrqMonitor::enErrCode_Ok:
        MODULE_LOG(kLog, Trace, QStringLiteral("Request written"));
        if (request->noReply()) {
            m_currentRequest = nullptr;
            completeRequest(request, ZrqRequest::enStatus_Completed);
            emit requestWrittenNoReply();
        } else {
            request->setStatus(ZrqRequest::enStatus_Written);
            emit requestWritten();
        }
        break;
    case ZrqMonitor::enErrCode_CommunicationError:
        MODULE_LOG(kLog, Error, QStringLiteral("Error writing"));
        m_currentRequest = nullptr;
        completeRequest(request, ZrqRequest::enStatus_CommunicationError);
        emit errorWriting();
        break;
    case ZrqMonitor::enErrCode_NotConnected:
        MODULE_LOG(kLog, Warning, QStringLiteral("Not connected"));
        m_currentRequest = nullptr;
        completeRequest(request, ZrqRequest::enStatus_NotSent);
        emit errorWriting();
        break;
    }
}

void ZrqRequestProcessor::onWaitReplyEntered()
{
    HandlerScope scope(m_handlerDepth);
    if (m_stopping)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Wait reply"));
    m_replyTimer->start(m_replyTimeout.load());
}

void ZrqRequestProcessor::onReplyArrivedEntered(QEvent* event)
{
    HandlerScope scope(m_handlerDepth);
    if (m_stopping)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Reply arrived"));
    m_replyTimer->stop();

    ZrqRequest* request = m_currentRequest;
    if (!request)
        return;
    m_currentRequest = nullptr;

    // The reply is read where the signal event holds it, without a copy of the message: the
    // list shares the event's arguments, and both live until this returns.
    const ZrqMessageGeneric* reply = nullptr;
    QList<QVariant> arguments;
    QVariant converted;
    if (event && event->type() == QEvent::StateMachineSignal) {
        arguments = static_cast<QStateMachine::SignalEvent*>(event)->arguments();
        if (!arguments.isEmpty()) {
            const int type = qMetaTypeId<ZrqMessageGeneric>();
            if (arguments.constFirst().userType() == type) {
                reply = static_cast<const ZrqMessageGeneric*>(arguments.constFirst().constData());
            } else {
                converted = arguments.constFirst();
                if (converted.convert(type))
                    reply = static_cast<const ZrqMessageGeneric*>(converted.constData());
            }
        }
    }
    // The processor lets go of the request: its reply and status in one step.
    if (reply)
        request->complete(*reply);
    else
        request->complete(ZrqMessageGeneric());
}

void ZrqRequestProcessor::onTimeoutEntered()
{
    HandlerScope scope(m_handlerDepth);
    ZrqRequest* request = m_currentRequest;
    if (m_stopping || !request)
        return;
    m_currentRequest = nullptr;
    // Its reply may still come: a frame that cannot be told from it is then not the next
    // request's answer.
    m_owedReplies.timedOut(request, ZrqOwedReplies::clockMs());
    MODULE_LOG(kLog, Info, QStringLiteral("<-- TIMEOUT:"));
    logRequest(request, QLogger::Debug);

    if (request->maxRetry() > request->retryCount()) {
        MODULE_LOG(kLog, Debug, QStringLiteral("Retrying failed request"));
        request->incrementRetryCount();
        if (repostRequest(request))
            return;
        MODULE_LOG(kLog, Error, QStringLiteral("Error on retry"));
        completeRequest(request, ZrqRequest::enStatus_Timeout);
        return;
    }
    MODULE_LOG(kLog, Info,
        QStringLiteral("Error on retry after request timeout: %1")
            .arg(redactedFrameHex(request->requestFrame())));
    completeRequest(request, ZrqRequest::enStatus_Timeout);
}

void ZrqRequestProcessor::onMessageArrived(const ZrqMessageGeneric& msg)
{
    HandlerScope scope(m_handlerDepth);
    // Handed over in the order the monitor decoded them.
    const quint64 number = m_framesReceived++;
    // Frames still queued when the processor stopped.
    ZrqMonitor* monitor = m_monitor.load();
    if (!m_stateMachine || !monitor)
        return;
    logReplyMessage(msg, QLogger::Debug);

    // In flight once written: no merge changes its message any more. A frame that came before
    // that write answers something else, however late it is handled here: a copy of the last
    // answer, sent with it, may still wait in the bridge's queue or in this thread's while the
    // next request is written.
    ZrqRequest* inFlight = m_currentRequest;
    if (inFlight
        && (inFlight->status() != ZrqRequest::enStatus_Written
            || number < monitor->framesBeforeLastWrite()))
        inFlight = nullptr;
    switch (m_owedReplies.match(msg, inFlight, ZrqOwedReplies::clockMs())) {
    case ZrqOwedReplies::enVerdict_Reply:
        emit replyArrived(msg);
        return;
    case ZrqOwedReplies::enVerdict_Late:
        MODULE_LOG(kLog, Warning, QStringLiteral("Late reply dropped:"));
        logReplyMessage(msg, QLogger::Error);
        return;
    case ZrqOwedReplies::enVerdict_Unexpected:
        break;
    }
    if (!kLog.passes(QLogger::Warning))
        return;
    int heldBack = 0;
    if (!m_unexpectedMessageLog.admit(&heldBack))
        return;
    if (heldBack == 0)
        MODULE_LOG(kLog, Warning, QStringLiteral("Unexpected message:"));
    else
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Unexpected message: (%1 more since the last one logged)")
                .arg(heldBack));
    logReplyMessage(msg, QLogger::Error);
}

void ZrqRequestProcessor::logRequest(ZrqRequest* request, QLogger::LogLevel level)
{
    if (!request || !frameLogEnabled(level))
        return;
    const QString text
        = describeMessage(QStringLiteral("ZRQ Request"), request->request(), kRequestBytesShown);
    // Written at Warning level whatever level let it through.
    kLog.write(QLogger::Warning, text, "logRequest", __FILE__, __LINE__);
}

void ZrqRequestProcessor::logReplyMessage(const ZrqMessageGeneric& message, QLogger::LogLevel level)
{
    if (!frameLogEnabled(level))
        return;
    const QString text
        = describeMessage(QStringLiteral("Message received"), message, kReplyBytesShown);
    kLog.write(QLogger::Warning, text, "logReplyMessage", __FILE__, __LINE__);
}
