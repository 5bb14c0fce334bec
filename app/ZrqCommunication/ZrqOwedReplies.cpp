/*
 * Decides whose answer an arriving frame is while replies to timed-out attempts may still come. A
 * time-out leaves the request's shape in a list of owed replies, and each frame is held against
 * the request in flight and the oldest owed entry it could answer. Content tells replies apart
 * where it can, arrival order otherwise; block writes are told by id once the device has shown
 * that it names them. Times passed in must come from one clock, since entries lapse by it.
 */
#include "ZrqOwedReplies.h"

#include "ZrqLinkConstants.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"

#include <QElapsedTimer>

#include <algorithm>

ZrqOwedReplies::Shape ZrqOwedReplies::Shape::of(const ZrqMessageGeneric& request)
{
    Shape shape;
    shape.kind = request.commandType() & kZrqCommandKindMask;
    shape.operation = request.operationCode();
    shape.data = request.data().byteArray();
    shape.blockWrite = isBlockWriteRequest(request);
    return shape;
}

bool ZrqOwedReplies::Shape::sameFrame(const Shape& other) const
{
    return kind == other.kind && operation == other.operation && data == other.data;
}

bool ZrqOwedReplies::Tally::unmatchedSince(const Tally& start, bool blocksToldById) const
{
    // Frames left unmatched after naming was learned do not count here, because that counter
    // stands still from then on.
    if (blocksToldById)
        return beforeNaming != start.beforeNaming;
    return all != start.all;
}

bool ZrqOwedReplies::Attempt::is(const ZrqRequest* other) const
{
    return request && request.data() == other && retry == other->retryCount();
}

ZrqOwedReplies::enFit ZrqOwedReplies::fit(const Shape& asked, const ZrqMessageGeneric& frame) const
{
    if ((frame.commandType() & kZrqCommandKindMask) != asked.kind
        || frame.operationCode() != asked.operation)
        return enFit_None;
    const QRawData answer = frame.data();
    if (asked.data.isEmpty() || answer.byteLen() == 0)
        return enFit_Order;
    if (answer.at(0) != quint8(asked.data.at(0)))
        return enFit_None;
    if (!asked.blockWrite || frame.hasError() || answer.byteLen() < 2)
        return enFit_Order;
    if (answer.at(1) == quint8(asked.data.at(1)))
        return enFit_Named;
    // With 05 02 asked, an answer of 05 02 is Named. An answer of 05 01 fits by order until naming
    // is learned, and not at all afterwards.
    return m_namesBlocks.load() ? enFit_None : enFit_Order;
}

bool ZrqOwedReplies::toldByName(const Shape& asked) const
{
    return asked.blockWrite && m_namesBlocks.load();
}

bool ZrqOwedReplies::answersOwed(const Shape& owed, const ZrqMessageGeneric& frame) const
{
    const enFit fits = fit(owed, frame);
    // Once blocks are told by name, a Nack or an answer too short to hold an id settles no owed
    // block, as it fits by order only.
    return toldByName(owed) ? fits == enFit_Named : fits != enFit_None;
}

bool ZrqOwedReplies::answersLookAlike(const Shape& one, const Shape& other) const
{
    if (one.kind != other.kind || one.operation != other.operation
        || one.blockWrite != other.blockWrite || one.data.isEmpty() != other.data.isEmpty())
        return false;
    // What fit() compares: DATA_0, and a block's id once blocks are told by name.
    const int compared = toldByName(one) ? 2 : 1;
    return one.data.left(compared) == other.data.left(compared);
}

bool ZrqOwedReplies::lostBehind(const Shape& owed, const Shape& answered) const
{
    // Replies told by order cannot overtake each other, so an answer to a later request means the
    // earlier one is lost. The command kind is left out on purpose of the test: only the operation
    // counts.
    return owed.operation == answered.operation && !toldByName(owed);
}

ZrqOwedReplies::enVerdict ZrqOwedReplies::match(
    const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs)
{
    dropLapsed(nowMs);
    const Shape asked = inFlight ? Shape::of(inFlight->requestMessage()) : Shape();
    const enFit ofInFlight = inFlight ? fit(asked, frame) : enFit_None;
    // Entries are appended as they time out, so the first hit is the oldest.
    const auto owed = std::find_if(m_owed.begin(), m_owed.end(),
        [&](const Owed& earlier) { return answersOwed(earlier.shape, frame); });
    const bool anyOwed = owed != m_owed.end();

    enVerdict verdict = enVerdict_Reply;
    if (ofInFlight == enFit_None || m_spent.is(inFlight)) {
        verdict = anyOwed || ofInFlight != enFit_None ? enVerdict_Late : enVerdict_Unexpected;
        if (anyOwed)
            m_owed.erase(owed);
    } else if (!anyOwed) {
        m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                         [&](const Owed& earlier) { return lostBehind(earlier.shape, asked); }),
            m_owed.end());
    } else if (owed->shape.sameFrame(asked)) {
        // The answer of either attempt is the answer: the request in flight takes it, and the
        // other attempt's stays owed.
    } else {
        // Told by order: the owed reply comes first.
        m_owed.erase(owed);
        // The frame might have been this attempt's own, so the attempt takes no reply from here on
        // and later fitting frames are Late. A retry has another retry count and can be answered
        // again.
        m_spent = {inFlight, inFlight->retryCount()};
        verdict = enVerdict_Late;
    }
    if (verdict != enVerdict_Reply)
        countUnmatched();
    learnNaming(frame, asked, verdict == enVerdict_Reply && !anyOwed && ofInFlight == enFit_Named);
    return verdict;
}

void ZrqOwedReplies::timedOut(ZrqRequest* request, qint64 nowMs)
{
    dropLapsed(nowMs);
    const Shape shape = Shape::of(request->requestMessage());
    if (shape.blockWrite)
        countUnmatched();
    // A frame that fitted this attempt was already used up for an owed reply, so the attempt
    // leaves no new debt.
    if (m_spent.is(request)) {
        m_spent = Attempt();
        return;
    }
    // Replies that no answer tells apart are owed once: were each owed, a device silent for a
    // while would cost each later request of their shape a retry.
    const bool lookAlike = std::any_of(m_owed.cbegin(), m_owed.cend(),
        [&](const Owed& earlier) { return answersLookAlike(earlier.shape, shape); });
    // An entry that looks alike keeps its first lapse time; a repeated time-out does not extend
    // it.
    if (!lookAlike)
        m_owed.append({shape, nowMs + ZrqLinkConstants::kOwedReplyLapseMs});
}

void ZrqOwedReplies::clear()
{
    // The unmatched counters run on, so a Tally taken before the call can still be compared.
    m_owed.clear();
    m_spent = Attempt();
    m_namesBlocks = false;
    m_lastNamed = Shape();
}

ZrqOwedReplies::Tally ZrqOwedReplies::tally() const
{
    Tally tally;
    tally.beforeNaming = m_unmatchedBeforeNaming.load();
    tally.all = m_unmatched.load();
    return tally;
}

qint64 ZrqOwedReplies::clockMs()
{
    // The value counts from the reference point of the clock, so it is good for comparing and
    // adding, not as a time of day.
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

void ZrqOwedReplies::dropLapsed(qint64 nowMs)
{
    m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                     [nowMs](const Owed& owed) { return owed.lapsesAtMs <= nowMs; }),
        m_owed.end());
}

void ZrqOwedReplies::learnNaming(
    const ZrqMessageGeneric& frame, const Shape& asked, bool namedOwnBlock)
{
    if (m_namesBlocks.load())
        return;
    if (namedOwnBlock) {
        // One match proves nothing, as the device may send a constant there. Block 1 answered with
        // 1 and then block 2 with 2 proves naming; block 1 matched twice does not.
        m_namesBlocks = m_lastNamed.blockWrite && m_lastNamed.data.at(1) != asked.data.at(1);
        m_lastNamed = asked;
        return;
    }
    // Any other Ack the block's write would take breaks the row: a copy, a late answer, a
    // block's Ack that names no block or another one. A Nack is no Ack.
    if (m_lastNamed.blockWrite && !frame.hasError() && fit(m_lastNamed, frame) != enFit_None)
        m_lastNamed = Shape();
}

void ZrqOwedReplies::countUnmatched()
{
    // Both counters rise until naming is learned, then only the total does.
    if (!m_namesBlocks.load())
        ++m_unmatchedBeforeNaming;
    ++m_unmatched;
}
