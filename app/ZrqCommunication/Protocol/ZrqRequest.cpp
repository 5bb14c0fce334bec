#include "ZrqRequest.h"

#include "ZrqProtocolCodec.h"

#include <QThread>

ZrqRequest::ZrqRequest(QObject* parent) : QObject(parent) { }

ZrqRequest::ZrqRequest(const ZrqMessageGeneric& message, QObject* parent)
    : QObject(parent), m_request(message), m_requestFrame(encodeMessage(message))
{
}

ZrqRequest::~ZrqRequest()
{
    // A sender on another thread may release the request while a thread is still inside the
    // emission of completed, which reads the request's connections: wait for that one. An
    // emission on this thread (a slot deleting its sender) is done with the request already, and
    // is told so.
    const Qt::HANDLE self = QThread::currentThreadId();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (Emission* emission = m_emissions; emission; emission = emission->next) {
        if (emission->thread == self)
            emission->requestGone = true;
    }
    m_emissionEnded.wait(lock, [this, self] { return !isEmittingElsewhere(self); });
}

bool ZrqRequest::isEmittingOn(Qt::HANDLE thread) const
{
    for (const Emission* emission = m_emissions; emission; emission = emission->next) {
        if (emission->thread == thread)
            return true;
    }
    return false;
}

bool ZrqRequest::isEmittingElsewhere(Qt::HANDLE thread) const
{
    for (const Emission* emission = m_emissions; emission; emission = emission->next) {
        if (emission->thread != thread)
            return true;
    }
    return false;
}

bool ZrqRequest::isCompletingElsewhere() const
{
    const Qt::HANDLE self = QThread::currentThreadId();
    std::lock_guard<std::mutex> lock(m_mutex);
    return isEmittingElsewhere(self);
}

void ZrqRequest::setRequest(const ZrqMessageGeneric& message)
{
    m_request = message;
    m_requestFrame = encodeMessage(message);
}

void ZrqRequest::setRequestFromHex(const QString& hexText)
{
    m_requestFrame.setHexString(hexText);
    decodeMessage(m_requestFrame, &m_request);
}

void ZrqRequest::setNoReply(bool noReply)
{
    if (m_noReply != noReply) {
        m_noReply = noReply;
    }
}

void ZrqRequest::setMaxRetry(int maxRetry)
{
    if (m_maxRetry != maxRetry) {
        m_maxRetry = maxRetry;
    }
}

void ZrqRequest::incrementRetryCount()
{
    ++m_retryCount;
}

void ZrqRequest::setRepostOnFail(bool repostOnFail)
{
    if (m_repostOnFail != repostOnFail) {
        m_repostOnFail = repostOnFail;
    }
}

void ZrqRequest::setPriority(const quint8& priority)
{
    if (m_priority != priority) {
        m_priority = priority;
    }
}

bool ZrqRequest::isCompleting(int status)
{
    return status >= enStatus_Completed && status <= enStatus_NotSent;
}

void ZrqRequest::setStatus(int status)
{
    changeStatus(status, nullptr);
}

void ZrqRequest::complete(const ZrqMessageGeneric& reply)
{
    changeStatus(enStatus_Completed, &reply);
}

void ZrqRequest::changeStatus(int status, const ZrqMessageGeneric* reply)
{
    const bool completing = isCompleting(status);
    const QRawData replyFrame = reply ? encodeMessage(*reply) : QRawData();
    Emission emission {QThread::currentThreadId(), nullptr, false};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (reply) {
            m_reply = *reply;
            m_replyFrame = replyFrame;
        }
        m_status = status;
        if (completing) {
            m_completedTime = QDateTime::currentDateTimeUtc();
            emission.next = m_emissions;
            m_emissions = &emission;
        }
    }

    // Emitted outside the mutex: a receiver may read the request.
    switch (status) {
    case enStatus_Posted:
        emit posted();
        break;
    case enStatus_Written:
        emit written();
        break;
    default:
        break;
    }
    if (!completing)
        return;

    // A slot on this thread, a sender woken below or one that released the request on its own
    // thread (its destructor waits for this) may destroy it from here on.
    emit completed();
    if (emission.requestGone)
        return;

    std::lock_guard<std::mutex> lock(m_mutex);
    for (Emission** link = &m_emissions; *link; link = &(*link)->next) {
        if (*link == &emission) {
            *link = emission.next;
            break;
        }
    }
    ++m_signalled;
    m_emissionEnded.notify_all();
}

int ZrqRequest::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

bool ZrqRequest::isFinished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status == enStatus_Completed || m_status == enStatus_Timeout
        || m_status == enStatus_ErrorWriting || m_status == enStatus_NotSent;
}

void ZrqRequest::waitForCompletion()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Called from a slot on completed: that emission cannot end while this thread waits.
    if (isEmittingOn(self))
        return;

    // A wait condition may wake spuriously: only a completion whose emission has ended (or one
    // already there) ends the wait, and only once no emission of completed is under way.
    const quint64 signalledBefore = m_signalled;
    m_emissionEnded.wait(lock, [this, signalledBefore] {
        return (isCompleting(m_status) || m_signalled != signalledBefore) && !m_emissions;
    });
}

void ZrqRequest::setReply(const ZrqMessageGeneric& message)
{
    const QRawData frame = encodeMessage(message);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reply = message;
    m_replyFrame = frame;
}

void ZrqRequest::setReplyFromHex(const QString& hexText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyFrame.setHexString(hexText);
    decodeMessage(m_replyFrame, &m_reply);
}

void ZrqRequest::setWrittenTime(const QDateTime& writtenTime)
{
    m_writtenTime = writtenTime;
}

void ZrqRequest::setCompletedTime(const QDateTime& completedTime)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_completedTime = completedTime;
}

ZrqMessageGeneric ZrqRequest::request() const
{
    return ZrqMessageGeneric(m_request);
}

ZrqMessageGeneric ZrqRequest::reply() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ZrqMessageGeneric(m_reply);
}

QRawData ZrqRequest::requestFrame() const
{
    return m_requestFrame;
}

QRawData ZrqRequest::replyFrame() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replyFrame;
}

QDateTime ZrqRequest::writtenTime() const
{
    return m_writtenTime;
}

QDateTime ZrqRequest::completedTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_completedTime;
}
