#pragma once

#include <QByteArray>
#include <QPointer>
#include <QVector>

#include <atomic>

class ZrqMessageGeneric;
class ZrqRequest;

// Which request a frame from the device answers. The protocol carries no request number: a frame
// answers a request by what it carries of it, however late it comes; what that cannot tell apart
// is told by order, the device being taken to answer in the order it was asked.
// - An answer is an Ack or a Nack of the request's command kind (read or write) and operation.
// - When both carry data, the answer's DATA_0 is the request's. A request without data has
//   nothing to compare, and an answer without data tells nothing more.
// - The Ack of a firmware block write may name its block in data byte 1. That is evidence only
//   once the device has shown that it names its blocks (namesBlocks): then an Ack of two data
//   bytes or more answers only the block it names, and an owed block only such an Ack. Until
//   then, and for a device that does not, a block's Ack goes by DATA_0 and order as any write's
//   Ack.
// - No other data byte is compared: data byte 1 of another answer is no echo (that of the
//   unlock's Ack is its result).
// Matching, what is owed, what erases an owed reply, the collapsing of like owed replies and
// the learning of the naming all go by fit() below.
// Processor's thread only, but for tally().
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

    // What a request's answer must carry of it.
    struct Shape
    {
        static Shape of(const ZrqMessageGeneric& request);

        // The very frame asked again (a retry, or the same request anew): an answer to either
        // answers both.
        bool sameFrame(const Shape& other) const;

        quint8 kind = 0;
        quint8 operation = 0;
        // The request's data.
        QByteArray data;
        bool blockWrite = false;
    };

    // What the processor could not match to the request it answers, counted from the start: a
    // block write's reply time-out, a frame dropped as late and a frame that answers nothing
    // asked. A frame taken for the request in flight counts nothing, however it fits. Any
    // thread: a reader compares two readings, the later one taken once the answer that ends its
    // span has been matched.
    struct Tally
    {
        quint64 all = 0;
        // Those that came while the device had not shown that it names its blocks.
        quint64 beforeNaming = 0;

        // Whether anything was left unmatched since start. blocksToldById: the blocks the span
        // wrote are told apart by their id byte, so that once the device has shown that it names
        // them, no block's Ack can complete another block, however late it comes.
        bool unmatchedSince(const Tally& start, bool blocksToldById) const;
    };

    // inFlight: the request written and waiting for its reply, or null.
    enVerdict match(const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs);
    // The reply time-out of the attempt in flight has passed: its reply is owed from now on,
    // until a frame is taken for it, it lapses (ZrqLinkConstants::kOwedReplyLapseMs) or, told
    // by order, the device answers a later request that it answers in order with this one.
    void timedOut(ZrqRequest* request, qint64 nowMs);
    // The device went: what it owed will not come, and the next one has shown nothing yet.
    void clear();

    // Whether the device has shown that it names its blocks: two Acks in a row, each taken for
    // the block in flight in its time with nothing owed that it could be, named their blocks,
    // two different ones. Any thread.
    bool namesBlocks() const { return m_namesBlocks.load(); }

    Tally tally() const;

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

    enFit fit(const Shape& asked, const ZrqMessageGeneric& frame) const;
    // Its answer is told by the block it names, not by order: once owed, only a frame that
    // names it answers it, and no answer to a later request erases it.
    bool toldByName(const Shape& asked) const;
    // Whether the frame is the answer owed for that request.
    bool answersOwed(const Shape& owed, const ZrqMessageGeneric& frame) const;
    // No answer tells the two requests apart: the answer of either could be the other's.
    bool answersLookAlike(const Shape& one, const Shape& other) const;
    // The device answered a later request that it answers in order with the owed one (of the
    // same operation): told by order, the owed reply will not come.
    bool lostBehind(const Shape& owed, const Shape& answered) const;
    void dropLapsed(qint64 nowMs);
    void learnNaming(const ZrqMessageGeneric& frame, const Shape& asked, bool namedOwnBlock);
    void countUnmatched();

    // Oldest first.
    QVector<Owed> m_owed;
    // The attempt in flight when a frame it fits was taken for an owed reply. Had the device
    // answered out of order, that frame was its own: it takes no later frame, and owes none at
    // its time-out.
    Attempt m_spent;
    // Written on the processor's thread only.
    std::atomic<bool> m_namesBlocks {false};
    // The block write whose Ack named it last, with no other Ack it could take since; no block
    // write (blockWrite false): none.
    Shape m_lastNamed;
    std::atomic<quint64> m_unmatched {0};
    std::atomic<quint64> m_unmatchedBeforeNaming {0};
};
