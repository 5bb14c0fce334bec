#pragma once

#include <QByteArray>
#include <QPointer>
#include <QVector>

class ZrqMessageGeneric;
class ZrqRequest;

// The replies the device may still send for attempts whose reply time-out has passed, and which
// request a frame from the device answers. The protocol carries no request number: a reply names
// its command (read or write) and operation, and the device echoes the request's DATA_0. Without
// this account a late reply would complete the next request of its kind.
//
// While nothing of its kind is owed, a frame answers the request in flight when the low nibble of
// its command and its operation are the request's (an Ack or a Nack of its read or write). While
// replies of its kind are owed, the device is taken to answer in order:
// - a frame whose DATA_0 only owed replies share is the oldest of them, late, and is dropped;
// - one that could also answer the request in flight is taken for the oldest owed reply it could
//   be; when that one was to the same frame (an earlier attempt, the same read or write asked
//   again) it answers the request all the same, else it is dropped;
// - once a frame was dropped so during an attempt, no later frame answers that attempt: had the
//   device answered out of order, that one would be the late reply. The request waits for its
//   time-out, and its retry is answered afresh.
// So a late reply completes no other request, unless it comes after the window or out of order
// behind a whole attempt of the next request; a lost one costs a request of its kind and DATA_0
// with other data, asked within the window, a retry. A reply is owed for
// ZrqLinkConstants::kLateReplyWindowTimeouts reply time-outs after its own time-out.
// Processor's thread only.
class ZrqOwedReplies
{
public:
    enum enVerdict {
        // The reply of the request in flight.
        enVerdict_Reply,
        // An owed reply, come late: dropped.
        enVerdict_Late,
        // The reply of the request in flight or a late one, which cannot be told apart: dropped.
        enVerdict_Unsure,
        // The reply of nothing the device was asked.
        enVerdict_Unexpected,
    };

    // inFlight: the request written and waiting for its reply, or null.
    enVerdict match(const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs);
    // The reply time-out of the attempt in flight has passed: its reply is owed from now on.
    void timedOut(ZrqRequest* request, qint64 nowMs, int replyTimeoutMs);

    int owedCount() const;
    // Monotonic milliseconds, for nowMs.
    static qint64 clockMs();

private:
    struct Owed
    {
        // The command's low nibble.
        quint8 command = 0;
        quint8 operation = 0;
        // DATA_0, -1 for a request without data.
        int selector = -1;
        QByteArray frame;
        qint64 deadlineMs = 0;
    };

    // The attempt in flight during which a frame was taken for a late reply.
    struct Doubt
    {
        QPointer<ZrqRequest> request;
        int attempt = -1;
        // A frame came since that the attempt's own reply may have been.
        bool answered = false;
        // How long a reply for the attempt stays owed: no longer than the one taken for it.
        qint64 deadlineMs = 0;
    };

    bool isInDoubt(const ZrqRequest* request) const;
    void dropExpired(qint64 nowMs);

    // Oldest first.
    QVector<Owed> m_owed;
    Doubt m_doubt;
};
