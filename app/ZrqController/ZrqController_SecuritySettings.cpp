/*
 * Sends one lock or unlock request and holds its caller until the outcome is known. Both entry
 * points go through execute(), which tests the PIN, the connection and the in-progress flag in
 * that order, runs the request through the processor and maps the outcome to an enResult. It does
 * without postRead and postWrite because the reply has to be judged within the same call.
 */
#include "ZrqController_SecuritySettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequestProcessor.h"

namespace {

constexpr quint8 kSelectorUnlock = 0x00;
constexpr quint8 kSelectorLock = 0x01;
// The first try and up to three re-posts after a reply time-out.
constexpr int kSecurityMaxRetry = 3;
// Selector and the result.
constexpr int kReplyLength = 2;
// Any other value of the result byte counts as a refusal.
constexpr quint8 kAccepted = 0x01;

} // namespace

ZrqController_SecuritySettings::ZrqController_SecuritySettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_SecuritySettings"), parent)
{
}

ZrqController_SecuritySettings::enResult ZrqController_SecuritySettings::unlock(QString password)
{
    return execute(kSelectorUnlock, password);
}

ZrqController_SecuritySettings::enResult ZrqController_SecuritySettings::lock(QString password)
{
    return execute(kSelectorLock, password);
}

ZrqController_SecuritySettings::enResult ZrqController_SecuritySettings::execute(
    quint8 selector, const QString& password)
{
    const QString action
        = selector == kSelectorUnlock ? QStringLiteral("Unlock") : QStringLiteral("Lock");
    // First: such a PIN cannot be sent to any device.
    bool ok = false;
    const ZrqMessageGeneric message = selector == kSelectorUnlock
        ? buildUnlockRequest(password, &ok)
        : buildLockRequest(password, &ok);
    if (!ok) {
        MODULE_LOG(
            log(), Warning, QStringLiteral("%1: PIN cannot be sent, nothing sent").arg(action));
        return Result_CannotSend;
    }
    if (!canPost())
        return Result_NoDevice;
    // The local event loop of the wait can bring a second call in on this same thread, nested
    // inside the first; the flag is what stops it.
    if (m_inProgress) {
        MODULE_LOG(log(), Warning,
            QStringLiteral("%1 while another request of the lock waits, nothing sent").arg(action));
        return Result_Busy;
    }
    auto* request = new ZrqRequest(message, this);
    request->setMaxRetry(kSecurityMaxRetry);

    m_inProgress = true;
    const bool executed = processor()->executeRequest(request);
    m_inProgress = false;

    // Released when the reply goes, whatever the outcome.
    const Reply reply(request, this);
    // The reply must carry the selector that was sent, so the answer to a lock cannot pass for
    // that to an unlock. The exact length of 2 makes byte 1 readable.
    if (executed && reply.isCompleted()
        && reply.acceptsWriteReply(kZrqOpSecuritySettings, kReplyLength, kReplyLength, selector)) {
        const bool accepted = reply.data().at(1) == kAccepted;
        MODULE_LOG(log(), Info,
            QStringLiteral("%1 %2 by the device")
                .arg(action, accepted ? QStringLiteral("accepted") : QStringLiteral("refused")));
        return accepted ? Result_Done : Result_Refused;
    }
    // The processor may have gone during the wait.
    if (!canPost()) {
        MODULE_LOG(log(), Info, QStringLiteral("%1: the device went").arg(action));
        return Result_NoDevice;
    }
    // Tested after the connection, so that a request that failed because the device went is told
    // as Result_NoDevice, not as busy.
    if (!executed) {
        MODULE_LOG(log(), Info, QStringLiteral("%1 not taken by the link").arg(action));
        return Result_Busy;
    }
    MODULE_LOG(log(), Info, QStringLiteral("%1: no usable answer").arg(action));
    return Result_NoAnswer;
}
