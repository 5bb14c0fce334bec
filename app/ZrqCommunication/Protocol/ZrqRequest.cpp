#include "ZrqRequest.h"

#include "ZrqProtocolCodec.h"

#include <QMutexLocker>
#include <QThread>

ZrqRequest::ZrqRequest(QObject* parent)
    : QObject(parent), m_completion(std::make_shared<Completion>())
{
}

namespace {

bool hasOtherEmitter(const QVector<Qt::HANDLE>& emitters)
{
    const Qt::HANDLE self = QThread::currentThreadId();
    for (const Qt::HANDLE emitter : emitters) {
        if (emitter != self)
            return true;
    }
    return false;
}

} // namespace

ZrqRequest::~ZrqRequest()
{
    // A sender on another thread may release the request while the processor's thread is still
    // inside the emission of completed, which reads the request's connections. An emission on
    // this thread (a slot deleting its sender) is done with the request already.
    Completion& completion = *m_completion;
    QMutexLocker locker(&completion.mutex);
    while (hasOtherEmitter(completion.emitters))
        completion.finished.wait(&completion.mutex);
}

bool ZrqRequest::isCompletingElsewhere() const
{
    QMutexLocker locker(&m_completion->mutex);
    return hasOtherEmitter(m_completion->emitters);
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
    const bool completing = isCompleting(status);
    const Qt::HANDLE self = QThread::currentThreadId();
    // Kept by this call: the request itself may be gone once completed has been emitted.
    const std::shared_ptr<Completion> completion = m_completion;
    {
        QMutexLocker locker(&completion->mutex);
        m_status = status;
        if (completing) {
            m_completedTime = QDateTime::currentDateTimeUtc();
            completion->emitters.append(self);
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

    // From here on only the completion block: a slot on this thread, a sender woken below or one
    // that released the request with deleteLater (its destructor waits for this) may destroy it.
    emit completed();

    QMutexLocker locker(&completion->mutex);
    completion->emitters.removeOne(self);
    ++completion->signalled;
    completion->finished.wakeAll();
}

int ZrqRequest::status() const
{
    QMutexLocker locker(&m_completion->mutex);
    return m_status;
}

bool ZrqRequest::isFinished() const
{
    QMutexLocker locker(&m_completion->mutex);
    return m_status == enStatus_Completed || m_status == enStatus_Timeout
        || m_status == enStatus_ErrorWriting || m_status == enStatus_NotSent;
}

void ZrqRequest::waitForCompletion()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    Completion& completion = *m_completion;
    QMutexLocker locker(&completion.mutex);
    // Called from a slot on completed: that emission cannot end while this thread waits.
    if (completion.emitters.contains(self))
        return;

    // A wait condition may wake spuriously: only a completion whose emission has ended (or one
    // already there) ends the wait, and only once no emission of completed is under way.
    const quint64 signalledBefore = completion.signalled;
    while ((!isCompleting(m_status) && completion.signalled == signalledBefore)
        || !completion.emitters.isEmpty()) {
        completion.finished.wait(&completion.mutex);
    }
}

void ZrqRequest::setReply(const ZrqMessageGeneric& message)
{
    const QRawData frame = encodeMessage(message);
    QMutexLocker locker(&m_completion->mutex);
    m_reply = message;
    m_replyFrame = frame;
}

void ZrqRequest::setReplyFromHex(const QString& hexText)
{
    QMutexLocker locker(&m_completion->mutex);
    m_replyFrame.setHexString(hexText);
    decodeMessage(m_replyFrame, &m_reply);
}

void ZrqRequest::setWrittenTime(const QDateTime& writtenTime)
{
    m_writtenTime = writtenTime;
}

void ZrqRequest::setCompletedTime(const QDateTime& completedTime)
{
    QMutexLocker locker(&m_completion->mutex);
    m_completedTime = completedTime;
}

ZrqMessageGeneric ZrqRequest::request() const
{
    return ZrqMessageGeneric(m_request);
}

ZrqMessageGeneric ZrqRequest::reply() const
{
    QMutexLocker locker(&m_completion->mutex);
    return ZrqMessageGeneric(m_reply);
}

QRawData ZrqRequest::requestFrame() const
{
    return m_requestFrame;
}

QRawData ZrqRequest::replyFrame() const
{
    QMutexLocker locker(&m_completion->mutex);
    return m_replyFrame;
}

QDateTime ZrqRequest::writtenTime() const
{
    return m_writtenTime;
}

QDateTime ZrqRequest::completedTime() const
{
    QMutexLocker locker(&m_completion->mutex);
    return m_completedTime;
}
