/*
 * Posts requests to the processor, tests their replies, repeats failed reads after growing pauses
 * and deletes requests that are done with. A request goes out through post(); its completion comes
 * back to a Reply and a parser for a read, or straight to release() for a write. The re-post
 * counts and the waiting re-posts are both kept by request key, so they follow one read across the
 * separate requests made for it. Nothing here locks this state, so it must be touched on the
 * group's thread only.
 */
#include "ZrqSettingsGroup.h"

#include "QuilConstants.h"
#include "ZrqLogRedaction.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequestProcessor.h"


namespace {

QString describe(const ZrqMessageGeneric& message)
{
    return QStringLiteral("cmd %1, op %2, data %3")
        .arg(message.commandType(), 2, 16, QLatin1Char('0'))
        .arg(message.operationCode(), 2, 16, QLatin1Char('0'))
        .arg(redactedDataHex(message.operationCode(), message.data()));
}

// Command and operation take one byte each in front of the data, so the data start at the same
// place in every key and different reads do not run together.
QByteArray keyOf(const ZrqMessageGeneric& message)
{
    QByteArray key;
    key.append(char(message.commandType()));
    key.append(char(message.operationCode()));
    key.append(message.data().byteArray());
    return key;
}

} // namespace

int ZrqSettingsGroup::repostDelayMs(int repost)
{
    using namespace QuilConstants;
    // The loop stops as soon as the longest pause is reached, so a long series cannot overflow the
    // int. With a first pause of 100 and a longest of 1000, say, the fourth re-post waits 800 and
    // the fifth 1000, cut down from 1600.
    int delay = kRepostFirstDelayMs;
    for (int n = 1; n < repost && delay < kRepostMaxDelayMs; ++n)
        delay *= 2;
    return qMin(delay, kRepostMaxDelayMs);
}

ZrqSettingsGroup::ZrqSettingsGroup(
    ZrqRequestProcessor* processor, const QString& module, QObject* parent)
    : QObject(parent), m_processor(processor), m_log(module)
{
    m_log.addDestination();
    // Single shot, because releaseSignalled() starts it again itself while requests are left.
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(QuilConstants::kReleaseLatestMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &ZrqSettingsGroup::releaseSignalled);
}

ZrqRequestProcessor* ZrqSettingsGroup::processor() const
{
    return m_processor.data();
}

bool ZrqSettingsGroup::canPost() const
{
    return m_processor && m_processor->isZrqConnected();
}

ZrqRequest* ZrqSettingsGroup::newRequest(const ZrqMessageGeneric& message, int flags)
{
    auto* request = new ZrqRequest(message, (flags & ReadFlag_Detached) ? parent() : this);
    request->setRepostOnFail(flags & ReadFlag_RepostOnFail);
    return request;
}

void ZrqSettingsGroup::postWrite(const ZrqMessageGeneric& message, int maxRetry)
{
    if (!canPost())
        return;
    auto* request = new ZrqRequest(message, this);
    request->setMaxRetry(maxRetry);
    // Queued to this thread; the request is the context, as for a read.
    connect(request, &ZrqRequest::completed, request, [this, request] { release(request); });
    post(request, kWritePriority);
}

void ZrqSettingsGroup::post(ZrqRequest* request, int priority)
{
    if (!m_releasing.isEmpty())
        releaseSignalled();
    // A negative priority must not reach the cast: -1 would become 255.
    const bool posted = priority < 0 ? m_processor->postRequest(request)
                                     : m_processor->postRequest(request, uchar(priority));
    if (!posted) {
        MODULE_LOG(m_log, Warning,
            QStringLiteral("Request refused: %1").arg(describe(request->requestMessage())));
        delete request;
        return;
    }
    // A merged request never completes: the like request already queued stands for it.
    if (request->status() == ZrqRequest::enStatus_Merged) {
        MODULE_LOG(
            m_log, Trace,
            QStringLiteral("Request merged: %1").arg(describe(request->requestMessage())));
        delete request;
    }
}

void ZrqSettingsGroup::repostRead(const Reply& reply, std::function<void()> reread)
{
    const QByteArray key = reply.key();
    // The re-post already waiting stands for this failure too. Without this test, two failures of
    // one read would start two timers and raise the count twice.
    if (key.isEmpty() || m_waitingReposts.contains(key))
        return;
    // Read before the connected flag: a departure before the flag is read clears it, a later one
    // changes the count.
    const quint64 departures = m_processor ? m_processor->departureCount() : 0;
    if (!canPost()) {
        m_repostCounts.remove(key);
        return;
    }
    // A missing entry starts at 0, so the first failure gives 1 and the shortest pause.
    const int repost = ++m_repostCounts[key];
    const int delay = repostDelayMs(repost);
    m_waitingReposts.insert(key);
    MODULE_LOG(
        m_log, Debug, QStringLiteral("Read again in %1 ms (%2 in a row)").arg(delay).arg(repost));
    // The group is the timer's context, so the call is dropped if the group is destroyed during
    // the pause.
    QTimer::singleShot(delay, this, [this, key, departures, reread = std::move(reread)] {
        // If the key stayed in the set, the next failure of this read would be taken for one
        // already waiting and never be scheduled.
        m_waitingReposts.remove(key);
        // The device went meanwhile, maybe to come back: the series was the departed one's, and
        // the next device starts a new one.
        if (!canPost() || m_processor->departureCount() != departures) {
            m_repostCounts.remove(key);
            return;
        }
        // The count is kept here, so that another failure waits longer; an accepted reply clears
        // it in ~Reply().
        reread();
    });
}

void ZrqSettingsGroup::release(ZrqRequest* request)
{
    if (!request->isCompletingElsewhere()) {
        delete request;
        return;
    }
    m_releasing.append(request);
    // A running timer is not restarted, or a steady flow of completions could keep putting the
    // deletion off.
    if (!m_releaseTimer.isActive())
        m_releaseTimer.start();
}

void ZrqSettingsGroup::releaseSignalled()
{
    for (auto it = m_releasing.begin(); it != m_releasing.end();) {
        ZrqRequest* request = *it;
        if (request && request->isCompletingElsewhere()) {
            ++it;
            continue;
        }
        // A request deleted in the meantime, by its parent for instance, reads as null here;
        // deleting null does nothing and the entry just goes.
        delete request;
        it = m_releasing.erase(it);
    }
    // Called from post(), this leaves a running timer its remaining time; called by the timer
    // itself, which has then expired, it starts a new round.
    if (m_releasing.isEmpty())
        m_releaseTimer.stop();
    else if (!m_releaseTimer.isActive())
        m_releaseTimer.start();
}

bool ZrqSettingsGroup::checkChannel(int channel, int count, const char* function) const
{
    if (channel >= 0 && channel < count)
        return true;
    // Logged under the name of the calling function, which is why callers pass __FUNCTION__.
    MODULE_LOG_AT(m_log, QLogger::Warning,
        QStringLiteral("Channel %1 out of range, nothing sent").arg(channel), function);
    return false;
}

ZrqSettingsGroup::Reply::Reply(ZrqRequest* request, ZrqSettingsGroup* group)
    : m_request(request), m_group(group), m_log(group->m_log)
{
    // The processor has let go of it: its reply stays as it is.
    m_completed = m_request->status() == ZrqRequest::enStatus_Completed;
    if (m_completed)
        m_data = m_request->replyMessage().data();
}

ZrqSettingsGroup::Reply::~Reply()
{
    // This has to come before release(), which may delete the request that key() reads. The test
    // for an empty hash saves building a key when no count is held.
    if (m_usable && !m_group->m_repostCounts.isEmpty())
        m_group->m_repostCounts.remove(key());
    m_group->release(m_request);
}

QByteArray ZrqSettingsGroup::Reply::key() const
{
    return keyOf(m_request->requestMessage());
}

bool ZrqSettingsGroup::Reply::accepts(
    quint8 operationCode, int minLength, int maxLength, quint8 selector, quint8 selectorMask) const
{
    return check(false, operationCode, minLength, maxLength, selector, selectorMask);
}

bool ZrqSettingsGroup::Reply::acceptsWriteReply(
    quint8 operationCode, int minLength, int maxLength, quint8 selector) const
{
    return check(true, operationCode, minLength, maxLength, selector, 0xFF);
}

bool ZrqSettingsGroup::Reply::check(bool toWrite, quint8 operationCode, int minLength,
    int maxLength, quint8 selector, quint8 selectorMask) const
{
    if (!m_completed) {
        MODULE_LOG(m_log, Debug,
            QStringLiteral("%1 failed with status %2: %3")
                .arg(QLatin1String(toWrite ? "Write" : "Read"))
                .arg(m_request->status())
                .arg(describe(m_request->requestMessage())));
        return false;
    }
    const char* reason = nullptr;
    const int length = m_data.byteLen();
    const ZrqMessageGeneric& reply = message();
    // The first reason that applies is the one logged, and the order matters: the length test
    // requires at least one byte even for a minLength of 0, so that the selector test can read
    // byte 0. The kind test refuses a mismatch both ways, a write's reply to a read and a read's
    // reply to a write.
    if (reply.hasError())
        reason = "Nack";
    else if (((reply.commandType() & kZrqCommandKindMask) != kZrqCommandRead) != toWrite)
        reason = toWrite ? "not the reply to a write" : "not the reply to a read";
    else if (reply.operationCode() != operationCode)
        reason = "other operation";
    else if (length < qMax(minLength, 1) || length > maxLength)
        reason = "data length";
    else if ((m_data.at(0) & selectorMask) != selector)
        reason = "other selector";
    if (!reason) {
        m_usable = true;
        return true;
    }
    logRefused(reason);
    return false;
}

void ZrqSettingsGroup::Reply::logRefused(const char* reason) const
{
    // Takes back an earlier acceptance, so the destructor leaves the re-post count alone and the
    // pauses go on growing.
    m_usable = false;
    MODULE_LOG(m_log, Debug,
        QStringLiteral("Reply refused (%1): %2").arg(QLatin1String(reason), describe(message())));
}
