#pragma once

#include "QRawData.h"
#include "ZrqMessageGeneric.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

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
    // a slot may read the request and the sender may release it once woken.
    void setStatus(int status);
    int status() const;
    // True for 5, 6, 7 and 9: a request in status 8 is completed but not finished.
    bool isFinished() const;
    // Returns at once when the status completes the request (5 to 9); else waits once, without
    // time limit, for the next completing status. A merged request (2) never completes.
    void waitForCompletion();

    void setReply(const ZrqMessageGeneric& message);
    void setReplyFromHex(const QString& hexText);

    void setWrittenTime(const QDateTime& writtenTime);
    void setCompletedTime(const QDateTime& completedTime);

    ZrqMessageGeneric request() const;
    ZrqMessageGeneric reply() const;
    QRawData requestFrame() const;
    QRawData replyFrame() const;
    QDateTime writtenTime() const;
    QDateTime completedTime() const;

signals:
    void posted();
    void written();
    void completed();

private:
    static bool isCompleting(int status);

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
    // Guards the status, the reply message, the reply frame and the completed time.
    mutable QMutex m_mutex;
    QWaitCondition m_completion;
};
