#pragma once

#include <QByteArray>
#include <QPointer>
#include <QVector>

class ZrqMessageGeneric;
class ZrqRequest;

// Which request a frame from the device answers. The protocol carries no request number: a
// frame answers a request by what it carries of it (answers()), however late it comes. What
// that cannot tell apart is told by order: the device is taken to answer in the order it was
// asked, so such a frame is first the reply still owed by an attempt that timed out (unless
// that attempt asked the same as the request in flight, whose answer either then is).
// Processor's thread only.
class ZrqOwedReplies
{
public:
    enum enVerdict {
        // The reply of the request in flight.
        enVerdict_Reply,
        // A reply still owed, come late: dropped.
        enVerdict_Late,
        // The reply of nothing the device was asked.
        enVerdict_Unexpected,
    };

    // Whether a frame can be the reply to a request: an Ack or a Nack of its command (read or
    // write) and operation which, when it carries data, begins with the request's DATA_0.
    // The Ack of a firmware block write that carries two data bytes or more names the block's
    // low id byte in data byte 1, as the device answers block writes; one of DATA_0 alone or of
    // no data answers any block write of its DATA_0. No other data byte is compared: data
    // byte 1 of another write's Ack is not an echo (that of the unlock is its result).
    static bool answers(const ZrqMessageGeneric& frame, const ZrqMessageGeneric& request);

    // inFlight: the request written and waiting for its reply, or null.
    enVerdict match(const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs);
    // The reply time-out of the attempt in flight has passed: its reply is owed from now on,
    // until a frame is taken for it, the device answers a later request of its operation (read
    // or write) with a frame that could not be it, or ZrqLinkConstants::kOwedReplyLapseMs have
    // passed.
    void timedOut(ZrqRequest* request, qint64 nowMs);
    // The device went: what it owed will not come.
    void clear();

    // Monotonic milliseconds, for nowMs.
    static qint64 clockMs();

private:
    struct Owed
    {
        // The request's command, operation and data: the frame it was.
        quint8 command = 0;
        quint8 operation = 0;
        QByteArray data;
        bool blockWrite = false;
        qint64 lapsesAtMs = 0;
    };

    static Owed owedOf(const ZrqMessageGeneric& request);
    static bool answersOwed(const ZrqMessageGeneric& frame, const Owed& owed);
    bool tookLateFrom(const ZrqRequest* request) const;
    void dropLapsed(qint64 nowMs);

    // Oldest first.
    QVector<Owed> m_owed;
    // The attempt in flight during which a frame it could answer was taken for an owed reply.
    // No later frame answers it: had the device answered out of order, that one would be the
    // late reply. Nor is its reply owed at its time-out: the frame taken may have been its own,
    // and a reply really lost then costs one retry, not one for each request of its kind that
    // follows.
    QPointer<ZrqRequest> m_tookLateFrom;
    int m_tookLateAttempt = -1;
};
