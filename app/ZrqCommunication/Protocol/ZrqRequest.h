#pragma once

#include "QRawData.h"
#include "ZrqMessageGeneric.h"

#include <QDateTime>
#include <QObject>

#include <condition_variable>
#include <mutex>

// One exchange with the device: the request, its reply and how far the exchange has come.
// The sender creates it and releases it with deleteLater once completed (or merged, or refused);
// the request processor moves it through its statuses and never deletes it.
class ZrqRequest : public QObject
{
    Q_OBJECT

public:
    // 5 to 9 complete a request; 1 and 7 are never set by the processor.
    enum enStatus {
        enStatus_Idle = 0,
        enStatus_Queued = 1,
        enStatus_Merged = 2,
        enStatus_Posted = 3,
        enStatus_Written = 4,
        enStatus_Completed = 5,
        enStatus_Timeout = 6,
        enStatus_ErrorWriting = 7,
        enStatus_CommunicationError = 8,
        enStatus_NotSent = 9
    };

    explicit ZrqRequest(QObject* parent = nullptr);
    // A request of the message, as setRequest stores it: its message is made a copy of the given
    // one rather than assigned field by field, which nothing could be listening to yet.
    ZrqRequest(const ZrqMessageGeneric& message, QObject* parent);
    // Waits until no other thread is still emitting completed for this request, so that a
    // sender may release it with deleteLater on completed.
    ~ZrqRequest() override;

    // Sender's thread, before posting (and the processor's merge, under its queue mutex).
    void setRequest(const ZrqMessageGeneric& message);
    // The decoder's result is ignored: text that is no whole valid frame leaves a partial message.
    void setRequestFromHex(const QString& hexText);

    bool noReply() const { return m_noReply; }
    void setNoReply(bool noReply);
    int maxRetry() const { return m_maxRetry; }
    void setMaxRetry(int maxRetry);
    int retryCount() const { return m_retryCount; }
    void incrementRetryCount();
    bool repostOnFail() const { return m_repostOnFail; }
    void setRepostOnFail(bool repostOnFail);
    quint8 priority() const { return m_priority; }
    void setPriority(const quint8& priority);

    // Any thread. The signals are emitted on the calling thread after the mutex is released, so
    // a slot may read the request. Waiters are woken only once completed has been emitted. Once
    // completed is emitted the request is no longer touched, so a slot or a woken sender may
    // destroy it.
    void setStatus(int status);
    // The reply and the status Completed in one step, as the processor completes a request whose
    // reply has arrived.
    void complete(const ZrqMessageGeneric& reply);
    int status() const;
    // True for 5, 6, 7 and 9: a request in status 8 is completed but not finished.
    bool isFinished() const;
    // Returns once the request is completed (5 to 9) and no thread is still emitting completed,
    // so the caller may destroy it at once: at once for a request completed earlier, else after
    // the next completion, without time limit. On a thread that is itself emitting completed for
    // this request (a slot connected directly) it returns at once. A merged request (2) never
    // completes.
    void waitForCompletion();
    // Whether another thread is still inside the emission of completed: destroying the request
    // now would wait for it.
    bool isCompletingElsewhere() const;

    void setReply(const ZrqMessageGeneric& message);
    void setReplyFromHex(const QString& hexText);

    void setWrittenTime(const QDateTime& writtenTime);
    void setCompletedTime(const QDateTime& completedTime);

    ZrqMessageGeneric request() const;
    // The request message in place, without the copy request() makes; the same threads as
    // setRequest may read it.
    const ZrqMessageGeneric& requestMessage() const { return m_request; }
    ZrqMessageGeneric reply() const;
    // The reply in place, without the copy reply() makes: for the sender, once completed has
    // been emitted, when nothing changes it any more.
    const ZrqMessageGeneric& replyMessage() const { return m_reply; }
    QRawData requestFrame() const;
    QRawData replyFrame() const;
    QDateTime writtenTime() const;
    QDateTime completedTime() const;

signals:
    void posted();
    void written();
    void completed();

private:
    // One emission of completed under way, on its thread's stack, listed in the request while it
    // lasts (an emission's slot may complete the request again, on its thread or another).
    struct Emission
    {
        Qt::HANDLE thread;
        Emission* next;
        // Set by the request's destructor when a slot of this emission destroyed it: the
        // emitting call must then leave it alone.
        bool requestGone;
    };

    static bool isCompleting(int status);
    // Sets the status, and the reply when one is given, then emits the status's signal.
    void changeStatus(int status, const ZrqMessageGeneric* reply);
    // With m_mutex held.
    bool isEmittingOn(Qt::HANDLE thread) const;
    bool isEmittingElsewhere(Qt::HANDLE thread) const;

    ZrqMessageGeneric m_request;
    ZrqMessageGeneric m_reply;
    QRawData m_requestFrame;
    QRawData m_replyFrame;
    QDateTime m_writtenTime;
    QDateTime m_completedTime;
    int m_status = enStatus_Idle;
    bool m_noReply = false;
    int m_maxRetry = 0;
    int m_retryCount = 0;
    bool m_repostOnFail = false;
    quint8 m_priority = 0;
    // Guards the status, the reply message and frame, the completed time and the emissions.
    mutable std::mutex m_mutex;
    // Woken whenever an emission of completed has ended.
    std::condition_variable m_emissionEnded;
    Emission* m_emissions = nullptr;
    // Emissions of completed that have ended.
    quint64 m_signalled = 0;
};
