#pragma once

#include <QByteArray>
#include <QPointer>
#include <QVector>

class ZrqMessageGeneric;
class ZrqRequest;

// Which request a frame from the device answers. The protocol carries no request number: a frame
// answers a request by what it carries of it (Shape), however late it comes; what that cannot
// tell apart is told by order, the device being taken to answer in the order it was asked.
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

    // How a frame fits a request.
    enum enFit {
        // Not its answer.
        enFit_None,
        // Its answer, or that of a request asked alike: order tells.
        enFit_Order,
        // A block write's Ack that names the block's low id in data byte 1.
        enFit_Named,
    };

    // What a request's answer must carry and what it may tell of it; matching, what is owed,
    // what erases an owed reply and the collapsing of like owed replies all go by it.
    // - An answer is an Ack or a Nack of the request's command kind (read or write) and
    //   operation.
    // - When both carry data, the answer's DATA_0 is the request's. A request without data has
    //   nothing to compare, and an answer without data tells nothing more.
    // - The Ack of a firmware block write may name its block in data byte 1. That is evidence
    //   only once the device has shown that it names its blocks (namesBlocks): then an Ack of
    //   two data bytes or more answers only the block it names, and an owed block only such an
    //   Ack. Until then, and for a device that does not, a block's Ack goes by DATA_0 and order
    //   as any write's Ack.
    // - No other data byte is compared: data byte 1 of another answer is no echo (that of the
    //   unlock's Ack is its result).
    struct Shape
    {
        static Shape of(const ZrqMessageGeneric& request);

        enFit fit(const ZrqMessageGeneric& frame, bool namesBlocks) const;
        // Its answer is told by the block it names, not by order: once owed, only a frame that
        // names it answers it, and no answer to a later request erases it.
        bool toldByName(bool namesBlocks) const { return blockWrite && namesBlocks; }
        // No answer tells the two apart.
        bool like(const Shape& other, bool namesBlocks) const;
        // The same frame asked again: an answer to either answers both.
        bool sameQuestion(const Shape& other) const;

        quint8 kind = 0;
        quint8 operation = 0;
        // The request's data.
        QByteArray data;
        bool blockWrite = false;
    };

    // inFlight: the request written and waiting for its reply, or null.
    enVerdict match(const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs);
    // The reply time-out of the attempt in flight has passed: its reply is owed from now on,
    // until a frame is taken for it, it lapses (ZrqLinkConstants::kOwedReplyLapseMs) or, told
    // by order, the device answers a later request of its operation with a frame that cannot be
    // it.
    void timedOut(ZrqRequest* request, qint64 nowMs);
    // The device went: what it owed will not come, and the next one has shown nothing yet.
    void clear();

    // Whether the device has shown that it names its blocks: two Acks in a row, each taken for
    // the block in flight in its time with nothing owed that it could be, named their blocks,
    // two different ones.
    bool namesBlocks() const { return m_namesBlocks; }

    // Monotonic milliseconds, for nowMs.
    static qint64 clockMs();

private:
    struct Owed
    {
        Shape shape;
        qint64 lapsesAtMs = 0;
    };

    // One attempt of a request: it and its retry count then.
    struct Attempt
    {
        QPointer<ZrqRequest> request;
        int retry = -1;
        bool is(const ZrqRequest* other) const;
    };

    void dropLapsed(qint64 nowMs);
    void learnNaming(const ZrqMessageGeneric& frame, const Shape& asked, bool namedOwnBlock);

    // Oldest first.
    QVector<Owed> m_owed;
    // The attempt in flight when a frame it fits was taken for an owed reply. Had the device
    // answered out of order, that frame was its own: it takes no later frame, and owes none at
    // its time-out.
    Attempt m_spent;
    bool m_namesBlocks = false;
    // The low id of the block whose Ack named it last, with nothing between; -1: none.
    int m_namedInARow = -1;
};
