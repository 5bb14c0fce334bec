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

ZrqOwedReplies::enFit ZrqOwedReplies::Shape::fit(
    const ZrqMessageGeneric& frame, bool namesBlocks) const
{
    if ((frame.commandType() & kZrqCommandKindMask) != kind || frame.operationCode() != operation)
        return enFit_None;
    const QRawData answer = frame.data();
    if (data.isEmpty() || answer.byteLen() == 0)
        return enFit_Order;
    if (answer.at(0) != quint8(data.at(0)))
        return enFit_None;
    if (!blockWrite || frame.hasError() || answer.byteLen() < 2)
        return enFit_Order;
    if (answer.at(1) == quint8(data.at(1)))
        return enFit_Named;
    return namesBlocks ? enFit_None : enFit_Order;
}

bool ZrqOwedReplies::Shape::like(const Shape& other, bool namesBlocks) const
{
    if (kind != other.kind || operation != other.operation || blockWrite != other.blockWrite
        || data.isEmpty() != other.data.isEmpty())
        return false;
    const int told = toldByName(namesBlocks) ? 2 : 1;
    return data.left(told) == other.data.left(told);
}

bool ZrqOwedReplies::Shape::sameQuestion(const Shape& other) const
{
    return kind == other.kind && operation == other.operation && data == other.data;
}

bool ZrqOwedReplies::Attempt::is(const ZrqRequest* other) const
{
    return request && request.data() == other && retry == other->retryCount();
}

ZrqOwedReplies::enVerdict ZrqOwedReplies::match(
    const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs)
{
    dropLapsed(nowMs);
    const Shape asked = inFlight ? Shape::of(inFlight->requestMessage()) : Shape();
    const enFit ofInFlight = inFlight ? asked.fit(frame, m_namesBlocks) : enFit_None;
    const auto owed = std::find_if(m_owed.begin(), m_owed.end(), [&](const Owed& earlier) {
        const enFit fit = earlier.shape.fit(frame, m_namesBlocks);
        return earlier.shape.toldByName(m_namesBlocks) ? fit == enFit_Named : fit != enFit_None;
    });
    const bool anyOwed = owed != m_owed.end();

    enVerdict verdict = enVerdict_Reply;
    if (ofInFlight == enFit_None || m_spent.is(inFlight)) {
        verdict = anyOwed || ofInFlight != enFit_None ? enVerdict_Late : enVerdict_Unexpected;
        if (anyOwed)
            m_owed.erase(owed);
    } else if (anyOwed && !owed->shape.sameQuestion(asked)) {
        // Told by order: the owed reply comes first.
        m_owed.erase(owed);
        m_spent = {inFlight, inFlight->retryCount()};
        verdict = enVerdict_Late;
    } else if (!anyOwed) {
        // The device answered a later request of the operation: what it owed of it, told by
        // order, is lost.
        m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                         [&](const Owed& earlier) {
                             return earlier.shape.operation == asked.operation
                                 && !earlier.shape.toldByName(m_namesBlocks);
                         }),
            m_owed.end());
    }
    // Else the same frame asked again (a retry), whose answer either is; the other stays owed.
    learnNaming(frame, asked, verdict == enVerdict_Reply && !anyOwed && ofInFlight == enFit_Named);
    return verdict;
}

void ZrqOwedReplies::timedOut(ZrqRequest* request, qint64 nowMs)
{
    dropLapsed(nowMs);
    if (m_spent.is(request)) {
        m_spent = Attempt();
        return;
    }
    const Shape shape = Shape::of(request->requestMessage());
    // Replies that no answer tells apart are owed once: were each owed, a device silent for a
    // while would cost each later request of their shape a retry.
    const bool like = std::any_of(m_owed.cbegin(), m_owed.cend(),
        [&](const Owed& earlier) { return earlier.shape.like(shape, m_namesBlocks); });
    if (!like)
        m_owed.append({shape, nowMs + ZrqLinkConstants::kOwedReplyLapseMs});
}

void ZrqOwedReplies::clear()
{
    m_owed.clear();
    m_spent = Attempt();
    m_namesBlocks = false;
    m_namedInARow = -1;
}

qint64 ZrqOwedReplies::clockMs()
{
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
    if (m_namesBlocks)
        return;
    if (namedOwnBlock) {
        const int block = quint8(asked.data.at(1));
        m_namesBlocks = m_namedInARow >= 0 && m_namedInARow != block;
        m_namedInARow = block;
        return;
    }
    // Any other Ack of a firmware write breaks the row: a copy, a late answer, a block's Ack
    // that names no block or another one.
    if (!frame.hasError() && (frame.commandType() & kZrqCommandKindMask) == kZrqCommandWrite
        && frame.operationCode() == kZrqOpDeviceFirmware)
        m_namedInARow = -1;
}
