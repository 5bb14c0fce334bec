#include "ZrqRequestProcessor.h"

#include "ModuleLog.h"
#include "ZrqLinkConstants.h"
#include "ZrqLogRedaction.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutexLocker>
#include <QStateMachine>
#include <QTimer>
#include <QWaitCondition>

#include <memory>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqRequestProcessor"));
constexpr uchar kHighestPriority = 3;
constexpr uchar kExecutePriority = 3;
// Posting is refused once this many requests wait at priorities 0 to 2.
constexpr int kMaxQueuedRequests = 5000;
// How often a caller of stop() looks whether the processor's thread has ended without running
// the stop.
constexpr unsigned long kStopPollMs = 20;

bool isCompletingStatus(int status)
{
    return status >= ZrqRequest::enStatus_Completed && status <= ZrqRequest::enStatus_NotSent;
}

// A call handed to another thread, run there or, when that thread ends first, by the caller.
struct CrossThreadCall
{
    QMutex mutex;
    QWaitCondition done;
    bool claimed = false;
    bool finished = false;
};

} // namespace

ZrqRequestProcessor::ZrqRequestProcessor(bool acceptBridgeIds, QObject* parent)
    : QObject(parent), m_acceptBridgeIds(acceptBridgeIds)
{
    kLog.addDestination();
    m_monitorThread.setObjectName(QLatin1String(ZrqLinkConstants::kMonitorThreadName));
}

ZrqRequestProcessor::~ZrqRequestProcessor()
{
    stop();
}

void ZrqRequestProcessor::setReplyTimeout(int ms)
{
    m_replyTimeout.store(ms);
}

int ZrqRequestProcessor::replyTimeout() const
{
    return m_replyTimeout.load();
}

void ZrqRequestProcessor::setWriteInterval(int ms)
{
    m_writeInterval.store(ms);
}

int ZrqRequestProcessor::writeInterval() const
{
    return m_writeInterval.load();
}

bool ZrqRequestProcessor::isZrqConnected() const
{
    return m_connected.load();
}

quint64 ZrqRequestProcessor::departureCount() const
{
    return m_departures.load();
}

ZrqOwedReplies::Tally ZrqRequestProcessor::unmatchedTally() const
{
    return m_owedReplies.tally();
}

bool ZrqRequestProcessor::namesBlocks() const
{
    return m_owedReplies.namesBlocks();
}

ZrqMonitor* ZrqRequestProcessor::monitor() const
{
    return m_monitor.load();
}

bool ZrqRequestProcessor::isValidPriority(uchar priority)
{
    return priority <= kHighestPriority;
}

// ---- Posting ------------------------------------------------------------------------------------

bool ZrqRequestProcessor::postRequest(ZrqRequest* request)
{
    if (!request) {
        MODULE_LOG(kLog, Error, QStringLiteral("Null request refused"));
        return false;
    }
    return postRequest(request, request->priority());
}

bool ZrqRequestProcessor::postRequest(ZrqRequest* request, uchar priority)
{
    if (!request) {
        MODULE_LOG(kLog, Error, QStringLiteral("Null request refused"));
        return false;
    }
    switch (queueRequest(priority, request, true, __FUNCTION__)) {
    case enQueueResult_Appended:
        emit itemQueued();
        return true;
    case enQueueResult_Merged:
        return true;
    case enQueueResult_Refused:
        break;
    }
    return false;
}

bool ZrqRequestProcessor::repostRequest(ZrqRequest* request)
{
    // Never merged: a merged request would stay in status Written without ever completing.
    if (queueRequest(request->priority(), request, false, __FUNCTION__) != enQueueResult_Appended)
        return false;
    emit itemQueued();
    return true;
}

bool ZrqRequestProcessor::enqueueRequest(uchar priority, ZrqRequest* request)
{
    if (!request)
        return false;
    return queueRequest(priority, request, true, __FUNCTION__) == enQueueResult_Appended;
}

ZrqRequestProcessor::enQueueResult ZrqRequestProcessor::queueRequest(
    uchar priority, ZrqRequest* request, bool mayMerge, const char* function)
{
    // Only priorities 0 to 3 are ever served.
    if (!isValidPriority(priority)) {
        MODULE_LOG_AT(kLog, QLogger::Error,
            QStringLiteral("Priority %1 is not served, request refused").arg(priority), function);
        return enQueueResult_Refused;
    }
    MODULE_LOG_AT(kLog, QLogger::Trace, QStringLiteral("Posting request"), function);
    const ZrqMessageGeneric& incoming = request->requestMessage();
    const quint64 kind = incoming.sameRequestKey();
    QMutexLocker lock(&m_queueMutex);
    if (queuedCountLocked() > kMaxQueuedRequests - 1) {
        MODULE_LOG_AT(kLog, QLogger::Error, QStringLiteral("Request buffer is full"), function);
        return enQueueResult_Refused;
    }
    if (m_runState.load() == enRunState_Stopped) {
        MODULE_LOG_AT(
            kLog, QLogger::Warning, QStringLiteral("Processor stopped, request refused"), function);
        return enQueueResult_Refused;
    }
    Queue& queue = m_queues[priority];
    ZrqRequest* queued = mayMerge ? queue.waitingOfKind(kind) : nullptr;
    if (!queued) {
        queue.append(request, kind);
        return enQueueResult_Appended;
    }
    const ZrqMessageGeneric& waiting = queued->requestMessage();
    if ((waiting.commandType() & kZrqCommandKindMask) != kZrqCommandRead) {
        // A write: the waiting request keeps its place and carries the newest data.
        MODULE_LOG_AT(kLog, QLogger::Trace,
            QStringLiteral("Merging request, changing data from %1 to %2")
                .arg(redactedDataHex(waiting.operationCode(), waiting.data()),
                    redactedDataHex(incoming.operationCode(), incoming.data())),
            "enqueueRequest");
        queued->setRequest(incoming);
    }
    // The waiting request now answers both senders: a sender that asked for its read to be
    // posted again on failure must still get that. The request is not yet in flight, so its
    // sender reads the flag only after the processor completes it.
    if (request->repostOnFail())
        queued->setRepostOnFail(true);
    // A read waiting already gives the same answer.
    request->setStatus(ZrqRequest::enStatus_Merged);
    return enQueueResult_Merged;
}

ZrqRequest* ZrqRequestProcessor::Queue::waitingOfKind(quint64 kind) const
{
    const auto found = placeOfKind.constFind(kind);
    if (found == placeOfKind.cend())
        return nullptr;
    const qint64 index = *found - taken;
    return index >= 0 && index < requests.size() ? requests.at(int(index)) : nullptr;
}

void ZrqRequestProcessor::Queue::append(ZrqRequest* request, quint64 kind)
{
    // A like request waiting ahead (this one is a repost) stays the first of its kind.
    if (!waitingOfKind(kind))
        placeOfKind.insert(kind, taken + requests.size());
    requests.append(request);
}

ZrqRequest* ZrqRequestProcessor::Queue::takeFirst()
{
    if (requests.isEmpty())
        return nullptr;
    ++taken;
    return requests.takeFirst();
}

bool ZrqRequestProcessor::Queue::remove(ZrqRequest* request)
{
    if (!requests.removeOne(request))
        return false;
    // The places behind it moved: index them afresh, the first of each kind last.
    placeOfKind.clear();
    for (int i = requests.size() - 1; i >= 0; --i)
        placeOfKind.insert(requests.at(i)->requestMessage().sameRequestKey(), taken + i);
    return true;
}

QList<ZrqRequest*> ZrqRequestProcessor::Queue::takeAll()
{
    taken += requests.size();
    QList<ZrqRequest*> all;
    all.swap(requests);
    return all;
}

ZrqRequest* ZrqRequestProcessor::takeNextRequest()
{
    QMutexLocker lock(&m_queueMutex);
    for (int priority = kHighestPriority; priority >= 0; --priority) {
        if (ZrqRequest* request = m_queues[size_t(priority)].takeFirst())
            return request;
    }
    return nullptr;
}

bool ZrqRequestProcessor::takeQueuedRequest(ZrqRequest* request)
{
    QMutexLocker lock(&m_queueMutex);
    for (Queue& queue : m_queues) {
        if (queue.remove(request))
            return true;
    }
    return false;
}

QList<ZrqRequest*> ZrqRequestProcessor::takeAllQueuedLocked()
{
    QList<ZrqRequest*> taken;
    for (Queue& queue : m_queues)
        taken.append(queue.takeAll());
    return taken;
}

int ZrqRequestProcessor::queuedCountLocked() const
{
    int count = 0;
    for (int priority = 0; priority < kHighestPriority; ++priority)
        count += m_queues[size_t(priority)].requests.size();
    return count;
}

int ZrqRequestProcessor::queuedCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return queuedCountLocked();
}

bool ZrqRequestProcessor::hasQueuedRequests() const
{
    return queuedCount() > 0;
}

bool ZrqRequestProcessor::isQueueFull(uchar priority) const
{
    QMutexLocker lock(&m_queueMutex);
    if (priority < kHighestPriority)
        return m_queues[priority].requests.size() >= kMaxQueuedRequests;
    if (priority == kHighestPriority)
        return !m_queues[priority].requests.isEmpty();
    return true;
}

void ZrqRequestProcessor::clearQueue(uchar priority)
{
    if (!isValidPriority(priority))
        return;
    QList<ZrqRequest*> dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        dropped = m_queues[priority].takeAll();
    }
    completeDropped(dropped);
}

void ZrqRequestProcessor::clearAllQueues()
{
    QList<ZrqRequest*> dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        dropped = takeAllQueuedLocked();
    }
    completeDropped(dropped);
}

bool ZrqRequestProcessor::removeRequest(ZrqRequest* request)
{
    if (!request || !takeQueuedRequest(request))
        return false;
    completeDropped({request});
    return true;
}

void ZrqRequestProcessor::completeDropped(const QList<ZrqRequest*>& requests)
{
    if (requests.isEmpty())
        return;
    MODULE_LOG(kLog, Debug, QStringLiteral("Dropping %1 queued requests").arg(requests.size()));
    // Outside the queue mutex: a sender's slot may post again.
    for (ZrqRequest* request : requests) {
        if (request)
            completeRequest(request, ZrqRequest::enStatus_NotSent);
    }
}

void ZrqRequestProcessor::completeRequest(ZrqRequest* request, int status)
{
    request->setStatus(status);
}

bool ZrqRequestProcessor::executeRequest(ZrqRequest* request)
{
    if (!request) {
        MODULE_LOG(kLog, Error, QStringLiteral("Null request refused"));
        return false;
    }
    QEventLoop loop;
    connect(request, &ZrqRequest::completed, &loop, &QEventLoop::quit);
    connect(this, &ZrqRequestProcessor::stopped, &loop, &QEventLoop::quit);

    const int stopsBefore = m_stopCount.load();
    if (!postRequest(request, kExecutePriority)
        || request->status() == ZrqRequest::enStatus_Merged) {
        request->setStatus(ZrqRequest::enStatus_NotSent);
        return false;
    }
    if (!isCompletingStatus(request->status()))
        loop.exec();

    // The loop ended early (its thread is quitting): the processor must not keep the request.
    // One in flight is completed by its reply, its time-out or a stop.
    const bool dropped
        = !isCompletingStatus(request->status()) && takeQueuedRequest(request);
    if (dropped)
        request->setStatus(ZrqRequest::enStatus_NotSent);
    // The processor's thread may still be signalling the completion; the caller may destroy the
    // request as soon as this returns.
    request->waitForCompletion();

    const bool stoppedMeanwhile = m_stopCount.load() != stopsBefore;
    if (dropped || (stoppedMeanwhile && request->status() == ZrqRequest::enStatus_NotSent))
        return false;
    return request->isFinished();
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void ZrqRequestProcessor::start()
{
    if (m_stateMachine)
        return;
    m_stopping = false;
    m_stopHandled = false;
    m_framesReceived = 0;
    useFineTimerSlack();

    auto* monitor = new ZrqMonitor(m_acceptBridgeIds);
    monitor->moveToThread(&m_monitorThread);
    m_monitor.store(monitor);

    initializeStateMachine();

    connect(&m_monitorThread, &QThread::started, monitor, &ZrqMonitor::initialize);
    connect(&m_monitorThread, &QThread::started, m_stateMachine, &QStateMachine::start);
    connect(monitor, &ZrqMonitor::finished, &m_monitorThread, &QThread::quit);
    connect(monitor, &ZrqMonitor::finished, monitor, &QObject::deleteLater);
    connect(monitor, &ZrqMonitor::zrqConnected, this, &ZrqRequestProcessor::onZrqConnected,
        Qt::DirectConnection);
    connect(monitor, &ZrqMonitor::zrqDisconnected, this, &ZrqRequestProcessor::onZrqDisconnected,
        Qt::DirectConnection);
    if (m_autoEnable)
        connect(m_stateMachine, &QStateMachine::started, monitor, &ZrqMonitor::enable);
    connect(monitor, &ZrqMonitor::messageArrived, this, &ZrqRequestProcessor::onMessageArrived);

    {
        QMutexLocker lock(&m_queueMutex);
        m_runState.store(enRunState_Running);
    }
    m_monitorThread.start(QThread::InheritPriority);
}

void ZrqRequestProcessor::stop()
{
    runOnOwnThread([this] { stopStateMachine(); });

    // Nothing writes through the monitor any more: the machine has stopped.
    if (ZrqMonitor* monitor = m_monitor.exchange(nullptr))
        monitor->deleteLater();
    m_monitorThread.quit();
    m_monitorThread.wait();
    m_connected.store(false);
    emit finished();
}

void ZrqRequestProcessor::runOnOwnThread(const std::function<void()>& work)
{
    QThread* ownThread = thread();
    if (!ownThread || ownThread == QThread::currentThread() || !ownThread->isRunning()) {
        work();
        return;
    }
    auto call = std::make_shared<CrossThreadCall>();
    QMetaObject::invokeMethod(
        this,
        [call, work] {
            {
                QMutexLocker lock(&call->mutex);
                if (call->claimed)
                    return;
                call->claimed = true;
            }
            work();
            QMutexLocker lock(&call->mutex);
            call->finished = true;
            call->done.wakeAll();
        },
        Qt::QueuedConnection);

    QMutexLocker lock(&call->mutex);
    while (!call->finished) {
        // A thread that ends without running the call leaves nothing running that it could race.
        if (!call->claimed && !ownThread->isRunning()) {
            call->claimed = true;
            lock.unlock();
            work();
            return;
        }
        call->done.wait(&call->mutex, kStopPollMs);
    }
}

void ZrqRequestProcessor::stopStateMachine()
{
    QStateMachine* machine = m_stateMachine;
    if (!machine && m_runState.load() == enRunState_Stopped)
        return;
    m_stopping = true;
    if (machine) {
        // The monitor's thread asks for the machine's start as it begins, maybe only now: that
        // start would run the machine after this stop, against a monitor that is going.
        disconnect(&m_monitorThread, nullptr, machine, nullptr);
        const bool onOwnThread = QThread::currentThread() == thread();
        if (onOwnThread) {
            m_replyTimer->stop();
            if (machine->isRunning()) {
                machine->stop();
                // The stop takes effect in a call the machine has queued for itself: deliver it
                // now, unless the machine is the caller further up this stack.
                if (m_handlerDepth == 0)
                    QCoreApplication::sendPostedEvents(machine, QEvent::MetaCall);
            } else {
                // A start already on its way never runs.
                QCoreApplication::removePostedEvents(machine, QEvent::MetaCall);
            }
        }
        // Whatever the machine still does, nothing of it reaches the processor.
        disconnect(machine, nullptr, this, nullptr);
        const QList<QObject*> parts = machine->findChildren<QObject*>();
        for (QObject* part : parts)
            disconnect(part, nullptr, this, nullptr);
        m_stateMachine = nullptr;
        if (onOwnThread)
            machine->deleteLater();
        else
            delete machine; // its thread does not run
    }
    if (!m_stopHandled) {
        m_stopHandled = true;
        releaseHeldRequests();
    }
}

void ZrqRequestProcessor::releaseHeldRequests()
{
    ZrqRequest* inFlight = m_currentRequest;
    m_currentRequest = nullptr;
    QList<ZrqRequest*> dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        m_runState.store(enRunState_Stopped);
        dropped = takeAllQueuedLocked();
    }
    m_stopCount.fetch_add(1);
    if (inFlight)
        completeRequest(inFlight, ZrqRequest::enStatus_NotSent);
    completeDropped(dropped);
    emit stopped();
}

void ZrqRequestProcessor::pause()
{
    if (ZrqMonitor* monitor = m_monitor.load())
        monitor->pause();
}

void ZrqRequestProcessor::resume()
{
    if (ZrqMonitor* monitor = m_monitor.load())
        monitor->resume();
}

// ---- Small slots --------------------------------------------------------------------------------

void ZrqRequestProcessor::onRequestPosted(ZrqRequest* request)
{
    emit requestPosted(request);
}

void ZrqRequestProcessor::onRequestCompleted(ZrqRequest* request)
{
    emit requestCompleted(request);
    m_currentRequest = nullptr;
}

void ZrqRequestProcessor::onResumed()
{
    emit resumed();
}

void ZrqRequestProcessor::onPaused()
{
    emit paused();
}

void ZrqRequestProcessor::onZrqConnected()
{
    MODULE_LOG(kLog, Info, QStringLiteral("Zrq connected"));
    m_connected.store(true);
    emit zrqConnected();
}

void ZrqRequestProcessor::onZrqDisconnected()
{
    MODULE_LOG(kLog, Info, QStringLiteral("Zrq disconnected"));
    m_connected.store(false);
    ++m_departures;
    // On the processor's thread, behind the frames the link took before it closed: a device
    // plugged in again owes nothing, and its answers are not taken for the old one's.
    QMetaObject::invokeMethod(this, [this] { m_owedReplies.clear(); }, Qt::QueuedConnection);
    emit zrqDisconnected();
}
