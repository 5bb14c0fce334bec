#include "ZrqRequest.h"

#include "ZrqProtocolCodec.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>

ZrqRequest::ZrqRequest(QObject* parent) : QObject(parent) { }

ZrqRequest::~ZrqRequest() = default;

void ZrqRequest::setRequest(const ZrqMessageGeneric& message)
{
    m_request = message;
    m_requestFrame.setHexString(encodeMessage(message).hexString());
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
    const bool completing = isCompleting(status);
    const Qt::HANDLE self = QThread::currentThreadId();
    {
        QMutexLocker locker(&m_mutex);
        m_status = status;
        if (completing) {
            m_completedTime = QDateTime::currentDateTimeUtc();
            m_completionEmitters.append(self);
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

    // A slot on this thread may delete the request; waiters are released only after the
    // emission, so none of them can.
    const QPointer<ZrqRequest> alive(this);
    emit completed();
    if (!alive)
        return;

    QMutexLocker locker(&m_mutex);
    m_completionEmitters.removeOne(self);
    ++m_completionsSignalled;
    m_completion.wakeAll();
    // Nothing may touch the request after the unlock: a woken waiter may destroy it.
}

int ZrqRequest::status() const
{
    QMutexLocker locker(&m_mutex);
    return m_status;
}

bool ZrqRequest::isFinished() const
{
    QMutexLocker locker(&m_mutex);
    return m_status == enStatus_Completed || m_status == enStatus_Timeout
        || m_status == enStatus_ErrorWriting || m_status == enStatus_NotSent;
}

void ZrqRequest::waitForCompletion()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker locker(&m_mutex);
    // Called from a slot on completed: that emission cannot end while this thread waits.
    if (m_completionEmitters.contains(self))
        return;

    // A wait condition may wake spuriously: only a completion whose emission has ended (or one
    // already there) ends the wait, and only once no emission of completed is under way.
    const quint64 signalledBefore = m_completionsSignalled;
    while ((!isCompleting(m_status) && m_completionsSignalled == signalledBefore)
        || !m_completionEmitters.isEmpty()) {
        m_completion.wait(&m_mutex);
    }
}

void ZrqRequest::setReply(const ZrqMessageGeneric& message)
{
    const QString frameHex = encodeMessage(message).hexString();
    QMutexLocker locker(&m_mutex);
    m_reply = message;
    m_replyFrame.setHexString(frameHex);
}

void ZrqRequest::setReplyFromHex(const QString& hexText)
{
    QMutexLocker locker(&m_mutex);
    m_replyFrame.setHexString(hexText);
    decodeMessage(m_replyFrame, &m_reply);
}

void ZrqRequest::setWrittenTime(const QDateTime& writtenTime)
{
    m_writtenTime = writtenTime;
}

void ZrqRequest::setCompletedTime(const QDateTime& completedTime)
{
    QMutexLocker locker(&m_mutex);
    m_completedTime = completedTime;
}

ZrqMessageGeneric ZrqRequest::request() const
{
    return ZrqMessageGeneric(m_request);
}

ZrqMessageGeneric ZrqRequest::reply() const
{
    QMutexLocker locker(&m_mutex);
    return ZrqMessageGeneric(m_reply);
}

QRawData ZrqRequest::requestFrame() const
{
    return m_requestFrame;
}

QRawData ZrqRequest::replyFrame() const
{
    QMutexLocker locker(&m_mutex);
    return m_replyFrame;
}

QDateTime ZrqRequest::writtenTime() const
{
    return m_writtenTime;
}

QDateTime ZrqRequest::completedTime() const
{
    QMutexLocker locker(&m_mutex);
    return m_completedTime;
}
