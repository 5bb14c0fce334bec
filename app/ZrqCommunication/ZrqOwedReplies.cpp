#include "ZrqOwedReplies.h"

#include "ZrqLinkConstants.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"

#include <QElapsedTimer>

#include <algorithm>

bool ZrqOwedReplies::answers(const ZrqMessageGeneric& frame, const ZrqMessageGeneric& request)
{
    return answersOwed(frame, owedOf(request));
}

ZrqOwedReplies::enVerdict ZrqOwedReplies::match(
    const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs)
{
    dropLapsed(nowMs);
    const Owed asked = inFlight ? owedOf(inFlight->requestMessage()) : Owed();
    const bool ofInFlight = inFlight && answersOwed(frame, asked);
    const bool tookLate = ofInFlight && tookLateFrom(inFlight);
    const auto owed = std::find_if(m_owed.begin(), m_owed.end(),
        [&frame](const Owed& earlier) { return answersOwed(frame, earlier); });
    if (owed == m_owed.end()) {
        if (!ofInFlight)
            return enVerdict_Unexpected;
        if (tookLate)
            return enVerdict_Late;
        // The device answered a later request of the operation (a read or a write): what it
        // still owed of it is lost.
        m_owed.erase(
            std::remove_if(m_owed.begin(), m_owed.end(),
                [&asked](const Owed& earlier) { return earlier.operation == asked.operation; }),
            m_owed.end());
        return enVerdict_Reply;
    }
    // The same frame asked again (a retry): the answer to either answers it, the other stays
    // owed.
    if (ofInFlight && !tookLate && owed->command == asked.command
        && owed->operation == asked.operation && owed->data == asked.data)
        return enVerdict_Reply;
    m_owed.erase(owed);
    if (ofInFlight) {
        m_tookLateFrom = inFlight;
        m_tookLateAttempt = inFlight->retryCount();
    }
    return enVerdict_Late;
}

void ZrqOwedReplies::timedOut(ZrqRequest* request, qint64 nowMs)
{
    dropLapsed(nowMs);
    if (tookLateFrom(request)) {
        m_tookLateFrom = nullptr;
        return;
    }
    Owed owed = owedOf(request->requestMessage());
    // A device that left several requests unanswered whose replies look alike is taken to owe
    // one of them: each would cost a later request that looks alike a retry.
    const bool alike = std::any_of(m_owed.cbegin(), m_owed.cend(), [&owed](const Owed& earlier) {
        const int compared = owed.blockWrite ? 2 : 1;
        return earlier.command == owed.command && earlier.operation == owed.operation
            && earlier.blockWrite == owed.blockWrite
            && earlier.data.left(compared) == owed.data.left(compared);
    });
    if (alike)
        return;
    owed.lapsesAtMs = nowMs + ZrqLinkConstants::kOwedReplyLapseMs;
    m_owed.append(owed);
}

void ZrqOwedReplies::clear()
{
    m_owed.clear();
    m_tookLateFrom = nullptr;
    m_tookLateAttempt = -1;
}

qint64 ZrqOwedReplies::clockMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

ZrqOwedReplies::Owed ZrqOwedReplies::owedOf(const ZrqMessageGeneric& request)
{
    Owed owed;
    owed.command = request.commandType() & kZrqCommandKindMask;
    owed.operation = request.operationCode();
    owed.data = request.data().byteArray();
    owed.blockWrite = isBlockWriteRequest(request);
    return owed;
}

bool ZrqOwedReplies::answersOwed(const ZrqMessageGeneric& frame, const Owed& owed)
{
    if ((frame.commandType() & kZrqCommandKindMask) != owed.command
        || frame.operationCode() != owed.operation)
        return false;
    const QRawData data = frame.data();
    if (data.byteLen() == 0)
        return true;
    if (owed.data.isEmpty() || data.at(0) != quint8(owed.data.at(0)))
        return false;
    if (owed.blockWrite && !frame.hasError() && data.byteLen() >= 2)
        return data.at(1) == quint8(owed.data.at(1));
    return true;
}

bool ZrqOwedReplies::tookLateFrom(const ZrqRequest* request) const
{
    return m_tookLateFrom.data() == request && m_tookLateAttempt == request->retryCount();
}

void ZrqOwedReplies::dropLapsed(qint64 nowMs)
{
    m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                     [nowMs](const Owed& owed) { return owed.lapsesAtMs <= nowMs; }),
        m_owed.end());
}
