#include "ZrqOwedReplies.h"

#include "ZrqLinkConstants.h"
#include "ZrqMessageGeneric.h"
#include "ZrqRequest.h"

#include <QElapsedTimer>

namespace {

// The low nibble of a command: read or write, whether acknowledged or not.
constexpr quint8 kCommandMask = 0x0F;

int selectorOf(const ZrqMessageGeneric& message)
{
    const QRawData data = message.data();
    return data.byteLen() > 0 ? data.at(0) : -1;
}

// A frame without data may answer anything of its kind.
bool selectorsAgree(int first, int second)
{
    return first < 0 || second < 0 || first == second;
}

} // namespace

ZrqOwedReplies::enVerdict ZrqOwedReplies::match(
    const ZrqMessageGeneric& frame, ZrqRequest* inFlight, qint64 nowMs)
{
    const quint8 command = frame.commandType() & kCommandMask;
    const quint8 operation = frame.operationCode();
    bool ofInFlightKind = false;
    if (inFlight) {
        const ZrqMessageGeneric& sent = inFlight->requestMessage();
        ofInFlightKind
            = (sent.commandType() & kCommandMask) == command && sent.operationCode() == operation;
    }
    if (m_doubt.request != inFlight)
        m_doubt = Doubt();
    if (m_owed.isEmpty() && !m_doubt.request)
        return ofInFlightKind ? enVerdict_Reply : enVerdict_Unexpected;

    dropExpired(nowMs);
    const int selector = selectorOf(frame);
    QVector<int> ofKind;
    QVector<int> candidates;
    for (int i = 0; i < m_owed.size(); ++i) {
        const Owed& owed = m_owed.at(i);
        if (owed.command != command || owed.operation != operation)
            continue;
        ofKind.append(i);
        if (selectorsAgree(owed.selector, selector))
            candidates.append(i);
    }
    bool inFlightCandidate
        = ofInFlightKind && selectorsAgree(selectorOf(inFlight->requestMessage()), selector);
    // A DATA_0 that nothing asked for: the device does not echo it here, so it tells nothing.
    if (candidates.isEmpty() && !inFlightCandidate) {
        candidates = ofKind;
        inFlightCandidate = ofInFlightKind;
    }

    if (!inFlightCandidate) {
        if (candidates.isEmpty())
            return enVerdict_Unexpected;
        m_owed.remove(candidates.first());
        return enVerdict_Late;
    }
    if (isInDoubt(inFlight)) {
        if (!candidates.isEmpty()) {
            m_owed.remove(candidates.first());
            return enVerdict_Unsure;
        }
        if (!m_doubt.answered) {
            m_doubt.answered = true;
            return enVerdict_Unsure;
        }
        return enVerdict_Unexpected;
    }
    if (candidates.isEmpty())
        return enVerdict_Reply;
    // Answered in order, the device sends the oldest owed reply first. One to the same frame
    // answers the request whichever attempt it belongs to; the other reply of the two stays owed.
    const Owed& oldest = m_owed.at(candidates.first());
    if (oldest.frame == inFlight->requestFrame().byteArray())
        return enVerdict_Reply;
    m_doubt.request = inFlight;
    m_doubt.attempt = inFlight->retryCount();
    m_doubt.answered = false;
    m_doubt.deadlineMs = oldest.deadlineMs;
    m_owed.remove(candidates.first());
    return enVerdict_Late;
}

void ZrqOwedReplies::timedOut(ZrqRequest* request, qint64 nowMs, int replyTimeoutMs)
{
    dropExpired(nowMs);
    qint64 deadlineMs = nowMs + qint64(replyTimeoutMs) * ZrqLinkConstants::kLateReplyWindowTimeouts;
    if (isInDoubt(request)) {
        const Doubt doubt = m_doubt;
        m_doubt = Doubt();
        // Either its reply came, or the one taken for a late reply was its own and the late one
        // is still owed: for no longer than it was, so that a lost reply is forgotten in time.
        if (doubt.answered || doubt.deadlineMs <= nowMs)
            return;
        deadlineMs = doubt.deadlineMs;
    }
    const ZrqMessageGeneric& sent = request->requestMessage();
    Owed owed;
    owed.command = sent.commandType() & kCommandMask;
    owed.operation = sent.operationCode();
    owed.selector = selectorOf(sent);
    owed.frame = request->requestFrame().byteArray();
    owed.deadlineMs = deadlineMs;
    m_owed.append(owed);
}

int ZrqOwedReplies::owedCount() const
{
    return m_owed.size();
}

qint64 ZrqOwedReplies::clockMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

bool ZrqOwedReplies::isInDoubt(const ZrqRequest* request) const
{
    return request && m_doubt.request.data() == request && m_doubt.attempt == request->retryCount();
}

void ZrqOwedReplies::dropExpired(qint64 nowMs)
{
    for (int i = m_owed.size() - 1; i >= 0; --i) {
        if (m_owed.at(i).deadlineMs <= nowMs)
            m_owed.remove(i);
    }
}
