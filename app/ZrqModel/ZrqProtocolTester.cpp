/*
 * Drives the request protocol by hand: a stress run that repeats one raw frame, and one-shot
 * requests that show their result as the debug message. startTest() posts the first request after
 * a short delay; from then on the end of one request is counted and posts the next, so a run has
 * at most one current request, held in m_current. m_outstanding lists the requests the processor
 * may still hold, also those of stopped runs, which the destructor has to settle. One-shot methods
 * instead wait in execute() with a request on the stack and then read its status.
 */
#include "ZrqProtocolTester.h"

#include "ModuleLog.h"
#include "UsbHidUart.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QDateTime>
#include <QTimer>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqProtocolTester"));
const QString kNoProcessor = QStringLiteral("No request processor: the bench is not connected");

// Delay of the first stress request after startTest.
constexpr int kFirstPostDelayMs = 10;

// Relies on the order of the enumerators: the statuses from Completed to NotSent must stay
// adjacent and all be final. Merged is asked for separately where it matters.
bool isCompleting(int status)
{
    return status >= ZrqRequest::enStatus_Completed && status <= ZrqRequest::enStatus_NotSent;
}

} // namespace

ZrqProtocolTester::ZrqProtocolTester(QObject* parent) : QObject(parent)
{
    kLog.addDestination(QLogger::Trace);

    m_fwStatusPayload.setHexString(QStringLiteral("00000000"));
    m_rawTestRequest = buildDeviceInfoReadFrame(0x04).hexString();
    m_rawCustomRequest = m_rawTestRequest;

    // Sender and receiver are the same object, so on its own thread the emit calls the slot
    // directly: the next request is posted before the emitting line returns.
    connect(this, &ZrqProtocolTester::postTestRequest, this, &ZrqProtocolTester::onPostTestRequest);

    emit timeoutChanged();
    emit intervalChanged();
}

ZrqProtocolTester::~ZrqProtocolTester()
{
    // The stress requests are our children: none may stay behind in the processor's hands.
    const QSet<ZrqRequest*> outstanding = m_outstanding;
    for (ZrqRequest* request : outstanding) {
        // Cut before removeRequest(), which completes a queued request at once and would otherwise
        // call back into a bench that is being destroyed.
        disconnect(request, nullptr, this, nullptr);
        if (!m_processor || m_processor->removeRequest(request))
            continue; // deleted with the bench
        // In flight: it outlives the bench and releases itself once the processor is done.
        request->setParent(nullptr);
        // The request is its own receiver, so this connection survives the bench. The status test
        // after it catches a request that had already completed, whose signal will not come again;
        // calling deleteLater() twice is harmless.
        connect(request, &ZrqRequest::completed, request, &QObject::deleteLater);
        if (isCompleting(request->status()))
            request->deleteLater();
    }
}

void ZrqProtocolTester::setRequestProcessor(ZrqRequestProcessor* processor)
{
    m_processor = processor;
}

QString ZrqProtocolTester::stateString() const
{
    switch (m_state) {
    case State_Idle:
        return QStringLiteral("Idle");
    case State_Working:
        return QStringLiteral("Working");
    case State_Paused:
        return QStringLiteral("Paused");
    default:
        return QString();
    }
}

void ZrqProtocolTester::setDebugMessage(const QString& debugMessage)
{
    if (m_debugMessage == debugMessage)
        return;
    m_debugMessage = debugMessage;
    emit debugMessageChanged();
}

QString ZrqProtocolTester::successRate() const
{
    return successRateText(m_succeeded, m_written);
}

void ZrqProtocolTester::setRawTestRequest(const QString& rawTestRequest)
{
    if (m_rawTestRequest == rawTestRequest)
        return;
    m_rawTestRequest = rawTestRequest;
    emit rawTestRequestChanged();
}

void ZrqProtocolTester::setRawCustomRequest(const QString& rawCustomRequest)
{
    if (m_rawCustomRequest == rawCustomRequest)
        return;
    m_rawCustomRequest = rawCustomRequest;
    emit rawCustomRequestChanged();
}

int ZrqProtocolTester::interval() const
{
    // The value is held by the processor, not here: without one the getters give 0 and the setters
    // change nothing.
    return m_processor ? m_processor->writeInterval() : 0;
}

void ZrqProtocolTester::setInterval(int interval)
{
    if (!m_processor) {
        MODULE_LOG(kLog, Warning, kNoProcessor);
        return;
    }
    if (m_processor->writeInterval() == interval)
        return;
    m_processor->setWriteInterval(interval);
    emit intervalChanged();
}

int ZrqProtocolTester::timeout() const
{
    // Through a const processor: the non-const replyTimeout() is the processor's signal.
    const ZrqRequestProcessor* processor = m_processor.data();
    return processor ? processor->replyTimeout() : 0;
}

void ZrqProtocolTester::setTimeout(int timeout)
{
    if (!m_processor) {
        MODULE_LOG(kLog, Warning, kNoProcessor);
        return;
    }
    if (this->timeout() == timeout)
        return;
    m_processor->setReplyTimeout(timeout);
    emit timeoutChanged();
}

void ZrqProtocolTester::setRunForever(bool runForever)
{
    if (m_runForever == runForever)
        return;
    m_runForever = runForever;
    emit runForeverChanged();
}

void ZrqProtocolTester::setMaxRetry(int maxRetry)
{
    if (m_maxRetry == maxRetry)
        return;
    m_maxRetry = maxRetry;
    emit maxRetryChanged();
}

void ZrqProtocolTester::setState(int state)
{
    // Sets the value alone: no stateChanged is sent, and no run is started or stopped. The run
    // itself goes through changeState() instead.
    m_state = state;
}

void ZrqProtocolTester::incrementQueued()
{
    ++m_queued;
}

void ZrqProtocolTester::incrementTimeouts()
{
    ++m_timeouts;
}

void ZrqProtocolTester::incrementErrors()
{
    ++m_errors;
}

void ZrqProtocolTester::addSuccess(int milliseconds)
{
    ++m_succeeded;
    m_totalTime += milliseconds;
}

QString ZrqProtocolTester::progressText() const
{
    // Each arg() call fills the lowest-numbered markers left, so the calls must keep this order.
    // Example: 10 queued, 8 written, 6 succeeded and 1 timed out read as "7 of 10, success rate:
    // 75%"; errors are not part of the 7, and the rate is taken of the written requests, not the
    // queued ones.
    return QStringLiteral("%1 of %2, success rate: %3, avg time: %4, errors: %5, timeouts: %6")
        .arg(m_succeeded + m_timeouts)
        .arg(m_queued)
        .arg(successRateText(m_succeeded, m_written), averageTimeText(m_totalTime, m_written))
        .arg(m_errors)
        .arg(m_timeouts);
}

QString ZrqProtocolTester::finalText() const
{
    return QStringLiteral("Test completed, success rate: %1, avg time: %2, total queued: %3, "
                          "total timeout: %4, total errors: %5")
        .arg(successRateText(m_succeeded, m_written), averageTimeText(m_totalTime, m_written))
        .arg(m_queued)
        .arg(m_timeouts)
        .arg(m_errors);
}

QString ZrqProtocolTester::successRateText(quint64 succeeded, quint64 written)
{
    if (written == 0)
        return QStringLiteral("0%");
    const double rate = double(succeeded) * 100.0 / double(written);
    return QString::number(rate, 'g', 6) + QLatin1Char('%');
}

QString ZrqProtocolTester::averageTimeText(int totalTimeMs, quint64 written)
{
    // Without a written request the text is a bare "0" with no unit; 90 ms over 4 written requests
    // gives "22.5 ms".
    if (written == 0)
        return QStringLiteral("0");
    const double average = double(totalTimeMs) / double(written);
    return QString::number(average, 'g', 6) + QStringLiteral(" ms");
}

QString ZrqProtocolTester::statusText(int status)
{
    switch (status) {
    case ZrqRequest::enStatus_Idle:
        return QStringLiteral("Idle");
    case ZrqRequest::enStatus_Queued:
        return QStringLiteral("Queued");
    case ZrqRequest::enStatus_Merged:
        return QStringLiteral("Merged");
    case ZrqRequest::enStatus_Posted:
        return QStringLiteral("Posted");
    case ZrqRequest::enStatus_Written:
        return QStringLiteral("Written");
    case ZrqRequest::enStatus_Timeout:
        return QStringLiteral("Timeout");
    case ZrqRequest::enStatus_ErrorWriting:
        return QStringLiteral("Error writing");
    case ZrqRequest::enStatus_CommunicationError:
        return QStringLiteral("Communication error");
    case ZrqRequest::enStatus_NotSent:
        return QStringLiteral("Not Sent");
    default:
        // showStatus() relies on this null string to leave the shown message alone.
        return QString();
    }
}

void ZrqProtocolTester::changeState(int state)
{
    m_state = state;
    emit stateChanged();
}

// Stress test ------------------------------------------------------------------------------------

void ZrqProtocolTester::startTest()
{
    if (m_state == State_Working) {
        MODULE_LOG(kLog, Debug, QStringLiteral("process is running"));
        return;
    }
    // Tested before anything is changed, so a refused start leaves a paused run as it was.
    // __FUNCTION__ is passed along because inside canSend() it would name canSend() in the log.
    if (!canSend(__FUNCTION__))
        return;

    // A paused run may still have its request in the processor; the new run starts clean.
    dropCurrentRequest();
    changeState(State_Working);
    m_queued = 0;
    m_written = 0;
    m_succeeded = 0;
    m_timeouts = 0;
    m_errors = 0;
    m_totalTime = 0;
    // A run starts as endless. Clearing the flag with setRunForever(false) while it works lets the
    // current request finish, after which the final text is shown and the state goes to Idle.
    m_runForever = true;

    MODULE_LOG(kLog, Error, QStringLiteral("emitting post request signal"));
    // Example: a start, a stop and a new start within 10 ms leave two timers; the first holds run
    // 1, finds m_run at 2 and does nothing, so just one request is posted.
    const quint64 run = ++m_run;
    QTimer::singleShot(kFirstPostDelayMs, this, [this, run] {
        // A stop (or a stop and a new start) within the delay cancels this run's first post.
        if (m_run == run && m_state == State_Working)
            onPostTestRequest();
    });
    MODULE_LOG(kLog, Error, QStringLiteral("Releasing"));
}

void ZrqProtocolTester::onPostTestRequest()
{
    MODULE_LOG(kLog, Error, QStringLiteral("Posting request"));
    ZrqRequestProcessor* processor = m_processor;
    if (!processor) {
        setDebugMessage(kNoProcessor);
        if (m_state != State_Idle)
            changeState(State_Idle);
        return;
    }

    auto* request = new ZrqRequest(this);
    // Read anew for each request, so a changed raw frame or retry limit takes effect with the next
    // post of a running test.
    request->setRequestFromHex(m_rawTestRequest);
    request->setMaxRetry(m_maxRetry);
    connect(request, &ZrqRequest::written, this, &ZrqProtocolTester::onRequestWritten);
    connect(request, &ZrqRequest::completed, this, &ZrqProtocolTester::onRequestCompleted);
    m_current = request;
    m_outstanding.insert(request);

    // The connections, m_current and m_outstanding must be in place before this call: the slots
    // compare the sender with m_current, and a request written or completed during the call would
    // otherwise not be counted.
    if (!processor->postRequest(request)) {
        m_outstanding.remove(request);
        m_current = nullptr;
        request->deleteLater();
        changeState(State_Idle);
        return;
    }
    ++m_queued;

    if (request->status() == ZrqRequest::enStatus_Merged) {
        // A like request was already queued (the application polls the same read): this one
        // never completes. Count it one write interval later, so that a run of merges cannot
        // recurse or hog the GUI thread.
        m_outstanding.remove(request);
        // m_current still points to the request, so a stop or a new start in the meantime makes
        // handleEndedRequest() treat it as a leftover and just delete it.
        QPointer<ZrqRequest> merged(request);
        QTimer::singleShot(interval(), this, [this, merged] {
            if (merged)
                handleEndedRequest(merged, ZrqRequest::enStatus_Merged);
        });
    }
}

void ZrqProtocolTester::onRequestWritten()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("request posted"));
    // Requests of stopped runs do not count.
    if (sender() && sender() == m_current.data())
        ++m_written;
}

void ZrqProtocolTester::onRequestCompleted()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("request completed"));
    auto* request = static_cast<ZrqRequest*>(sender());
    if (!request) {
        MODULE_LOG(kLog, Error, QStringLiteral("return null object"));
        return;
    }
    const int status = request->status();
    if (isCompleting(status))
        m_outstanding.remove(request);
    handleEndedRequest(request, status);
}

void ZrqProtocolTester::handleEndedRequest(ZrqRequest* request, int status)
{
    // Paused passes this test: a request that was pending when the pause began is still counted
    // when it ends.
    if (m_state == State_Idle || request != m_current) {
        // Left over from a stopped run.
        if (isCompleting(status) || status == ZrqRequest::enStatus_Merged)
            request->deleteLater();
        return;
    }

    switch (status) {
    case ZrqRequest::enStatus_Completed: {
        const int milliseconds = executionTime(*request);
        addSuccess(milliseconds);
        MODULE_LOG(kLog, Debug,
            QStringLiteral("request #%1 processed in %2").arg(m_queued).arg(milliseconds));
        break;
    }
    case ZrqRequest::enStatus_Timeout:
        ++m_timeouts;
        MODULE_LOG(kLog, Warning, QStringLiteral("Timeout"));
        break;
    case ZrqRequest::enStatus_ErrorWriting:
        ++m_errors;
        MODULE_LOG(kLog, Warning, QStringLiteral("Error writing"));
        break;
    case ZrqRequest::enStatus_NotSent:
        ++m_errors;
        MODULE_LOG(kLog, Warning, QStringLiteral("Error posting, device disconnected"));
        break;
    case ZrqRequest::enStatus_CommunicationError:
        ++m_errors;
        MODULE_LOG(kLog, Warning, QStringLiteral("Communication error"));
        break;
    case ZrqRequest::enStatus_Merged:
        ++m_errors;
        MODULE_LOG(kLog, Warning, QStringLiteral("Request merged into a queued one"));
        break;
    // Not an end: m_current stays set and the run keeps waiting for this request.
    default:
        return;
    }
    // Cleared before the next post, which sets it to the new request. While paused, the null tells
    // resumeTest() that nothing is pending and that it has to post.
    m_current = nullptr;

    if (m_state == State_Paused) {
        request->deleteLater();
        return;
    }
    if (m_runForever) {
        setDebugMessage(progressText());
        // Asked again because setDebugMessage() can emit a signal, and a slot connected to it may
        // have stopped the test or cleared the flag.
        if (m_runForever && m_state == State_Working)
            emit postTestRequest();
    } else if (m_state == State_Working) {
        MODULE_LOG(kLog, Debug, QStringLiteral("Test completed"));
        setDebugMessage(finalText());
        changeState(State_Idle);
    }
    // Deleted later and not at once, since this can run inside the request's own completed signal.
    request->deleteLater();
}

void ZrqProtocolTester::dropCurrentRequest()
{
    ZrqRequest* request = m_current;
    // Cleared first: removeRequest() may complete the request within the call, and
    // handleEndedRequest() must then find that it is no longer the current one, or it would count
    // it and post another.
    m_current = nullptr;
    // A merged request is no longer in m_outstanding and needs no removal; its timer releases it.
    if (!request || !m_outstanding.contains(request) || !m_processor)
        return;
    // Still queued, it is completed as not sent at once; in flight, it completes later. Either
    // way its completion is then ignored and releases it.
    m_processor->removeRequest(request);
}

void ZrqProtocolTester::stopTest()
{
    if (m_state != State_Working && m_state != State_Paused)
        return;
    m_runForever = false;
    // Only the bench's own request leaves the queues: the application's stay and complete.
    dropCurrentRequest();
    // Up to here the state was unchanged while the request was dropped; the cleared m_current is
    // what keeps its completion from counting.
    changeState(State_Idle);
}

// Takes nothing out of the processor: the pending request may still end during the pause, and then
// no new one follows.
void ZrqProtocolTester::pauseTest()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Pausing on disconnection"));
    if (m_state != State_Working)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Paused on disconnection"));
    setDebugMessage(QStringLiteral("Device disconnected, reconnect to restart testing"));
    changeState(State_Paused);
}

void ZrqProtocolTester::resumeTest()
{
    if (m_state != State_Paused)
        return;
    if (!m_runForever) {
        setDebugMessage(finalText());
        changeState(State_Idle);
    }
    setDebugMessage(QStringLiteral("Test restarted"));
    MODULE_LOG(kLog, Trace, QStringLiteral("Resumed"));
    changeState(State_Working);
    // A request still pending from before the pause carries the run on when it completes, so
    // that the run never has two requests in the processor.
    if (!m_current)
        emit postTestRequest();
    MODULE_LOG(kLog, Trace, QStringLiteral("Posting request"));
}

// One-shot requests -------------------------------------------------------------------------------

bool ZrqProtocolTester::canSend(const char* function)
{
    if (m_processor)
        return true;
    MODULE_LOG_AT(kLog, QLogger::Warning, kNoProcessor, function);
    setDebugMessage(kNoProcessor);
    return false;
}

// True means that executeRequest() reported the request finished and the bench still exists, not
// that the request succeeded, so callers go on to look at status(). On false they must return
// without touching a member, as the bench may be gone; this method itself uses only locals after
// the call.
bool ZrqProtocolTester::execute(ZrqRequest& request, const char* function)
{
    if (!canSend(function))
        return false;
    ZrqRequestProcessor* processor = m_processor;
    // The local event loop of executeRequest may run the bench's destruction.
    QPointer<ZrqProtocolTester> alive(this);
    const bool finished = processor->executeRequest(&request);
    return finished && alive;
}

int ZrqProtocolTester::executionTime(const ZrqRequest& request)
{
    // Counts from the write to the completion, so time spent waiting before the write is left out:
    // written at 100 ms and completed at 135 ms gives 35.
    return int(request.writtenTime().msecsTo(request.completedTime()));
}

void ZrqProtocolTester::showStatus(int status)
{
    const QString text = statusText(status);
    if (!text.isNull())
        setDebugMessage(text);
}

void ZrqProtocolTester::showInfoReply(ZrqRequest& request, const QString& text)
{
    const int status = request.status();
    if (status != ZrqRequest::enStatus_Completed) {
        showStatus(status);
        return;
    }
    const QRawData data = request.reply().data();
    setDebugMessage(text.arg(data.getStringVal(1, data.byteLen() - 1)));
}

void ZrqProtocolTester::showNoReplyResult(int status)
{
    // These commands are sent with setNoReply(true), so a missing or broken answer counts as done,
    // while statuses such as Error writing and Not Sent are shown as they are.
    if (status == ZrqRequest::enStatus_Completed || status == ZrqRequest::enStatus_Timeout
        || status == ZrqRequest::enStatus_CommunicationError)
        setDebugMessage(QStringLiteral("Reset done"));
    else
        showStatus(status);
}

void ZrqProtocolTester::getDeviceType()
{
    ZrqRequest request;
    request.setRequest(buildDeviceInfoReadRequest(0x00));
    if (!execute(request, __FUNCTION__))
        return;
    showInfoReply(request, QStringLiteral("Device status is %1"));
}

void ZrqProtocolTester::getSN()
{
    ZrqRequest request;
    request.setRequest(buildDeviceInfoReadRequest(0x02));
    if (!execute(request, __FUNCTION__))
        return;
    showInfoReply(request, QStringLiteral("Device SN is %1"));
}

void ZrqProtocolTester::getStatus()
{
    ZrqRequest request;
    request.setRequest(buildDeviceInfoReadRequest(0x04));
    if (!execute(request, __FUNCTION__))
        return;
    showInfoReply(request, QStringLiteral("Device status is %1"));
}

void ZrqProtocolTester::getFwStatus()
{
    ZrqRequest request;
    request.setRequest(buildMainStatusReadRequest());
    if (!execute(request, __FUNCTION__))
        return;
    const int status = request.status();
    if (status != ZrqRequest::enStatus_Completed) {
        showStatus(status);
        return;
    }
    const QRawData data = request.reply().data();
    if (data.byteLen() < 2) {
        // A Nack or a short Ack has no status byte.
        setDebugMessage(
            QStringLiteral("Fw status reply too short: %1").arg(request.replyFrame().hexString()));
        return;
    }
    setDebugMessage(QStringLiteral("Fw status is %1, executed in %2 ms")
                        .arg(int(data.at(1)))
                        .arg(executionTime(request)));
}

void ZrqProtocolTester::setFwStatus(uchar status)
{
    ZrqRequest request;
    // The cast keeps the low 16 bits of the product: 128 blocks of 256 bytes give 32768, but 256
    // such blocks would give 0.
    const quint16 imageSize = quint16(m_blockCount * m_blockSize);
    request.setRequest(buildMainStatusWriteRequest(status, imageSize, m_fwStatusPayload));
    if (!execute(request, __FUNCTION__))
        return;
    if (request.status() == ZrqRequest::enStatus_Completed)
        setDebugMessage(QStringLiteral("Fw status set to %1").arg(int(status)));
    else
        setDebugMessage(QStringLiteral("Error"));
}

void ZrqProtocolTester::writeBlock()
{
    ZrqRequest request;
    request.setRequest(buildMainBlockWriteRequest(m_nextBlockId, QRawData(m_blockSize, 0)));
    if (!execute(request, __FUNCTION__))
        return;
    if (request.status() == ZrqRequest::enStatus_Completed)
        setDebugMessage(QStringLiteral("Fw block #%1 written").arg(int(m_nextBlockId)));
    else
        setDebugMessage(QStringLiteral("Error"));
    // Moves on after a failed write too, and only after the message above has named the block just
    // tried. With 4 blocks the ids run 0, 1, 2, 3, 0.
    m_nextBlockId = quint8(m_nextBlockId + 1);
    if (m_nextBlockId >= m_blockCount)
        m_nextBlockId = 0;
    emit nextBlockIdChanged();
}

void ZrqProtocolTester::readBlock()
{
    ZrqRequest request;
    // Reads the block writeBlock() would write next and does not advance the index, so repeated
    // reads fetch the same block.
    request.setRequest(buildMainBlockReadRequest(m_nextBlockId));
    if (!execute(request, __FUNCTION__))
        return;
    const int status = request.status();
    if (status == ZrqRequest::enStatus_Completed)
        setDebugMessage(QStringLiteral("Fw block #%1 read in %2 ms")
                            .arg(int(m_nextBlockId))
                            .arg(executionTime(request)));
    else
        showStatus(status);
}

void ZrqProtocolTester::reset()
{
    ZrqRequest request;
    request.setRequest(buildNullCommandWriteRequest());
    request.setNoReply(true);
    if (!execute(request, __FUNCTION__))
        return;
    showNoReplyResult(request.status());
}

void ZrqProtocolTester::lockOnBoot()
{
    ZrqRequest request;
    request.setRequest(buildNullCommandReadRequest());
    request.setNoReply(true);
    if (!execute(request, __FUNCTION__))
        return;
    showNoReplyResult(request.status());
}

void ZrqProtocolTester::resetUart()
{
    if (!canSend(__FUNCTION__))
        return;
    // Works past the request queues, on the transport itself. Both pointers are tested, since
    // either the monitor or its transport can be missing.
    ZrqMonitor* monitor = m_processor->monitor();
    UsbHidUart* transport = monitor ? monitor->transport() : nullptr;
    if (!transport) {
        const QString text
            = QStringLiteral("No device link: the request processor has not started");
        MODULE_LOG(kLog, Warning, text);
        setDebugMessage(text);
        return;
    }
    transport->reset();
}
