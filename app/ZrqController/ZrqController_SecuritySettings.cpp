#include "ZrqController_SecuritySettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequestProcessor.h"

namespace {

constexpr quint8 kSelectorUnlock = 0x00;
// The first try and up to three re-posts after a reply time-out.
constexpr int kSecurityMaxRetry = 3;
// Selector and the result.
constexpr int kUnlockReplyLength = 2;
constexpr quint8 kUnlocked = 0x01;

} // namespace

ZrqController_SecuritySettings::ZrqController_SecuritySettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_SecuritySettings"), parent)
{
}

bool ZrqController_SecuritySettings::unlock(QString password)
{
    if (!canPost())
        return false;
    if (m_unlockInProgress) {
        MODULE_LOG(log(), Warning, QStringLiteral("Unlock already in progress, nothing sent"));
        return false;
    }
    bool ok = false;
    const ZrqMessageGeneric message = buildUnlockRequest(password, &ok);
    if (!ok) {
        MODULE_LOG(log(), Warning, QStringLiteral("PIN cannot be sent, nothing sent"));
        return false;
    }
    auto* request = new ZrqRequest(this);
    request->setMaxRetry(kSecurityMaxRetry);
    request->setRequest(message);

    m_unlockInProgress = true;
    const bool executed = processor()->executeRequest(request);
    m_unlockInProgress = false;

    // Released with deleteLater whatever the outcome.
    const Reply reply(request, log());
    if (!executed) {
        MODULE_LOG(log(), Debug, QStringLiteral("Unlock not executed"));
        return false;
    }
    if (!reply.acceptsWriteReply(
            kZrqOpSecuritySettings, kUnlockReplyLength, kUnlockReplyLength, kSelectorUnlock)) {
        return false;
    }
    return reply.data().at(1) == kUnlocked;
}

void ZrqController_SecuritySettings::lock(QString password)
{
    if (!canPost())
        return;
    bool ok = false;
    const ZrqMessageGeneric message = buildLockRequest(password, &ok);
    if (!ok) {
        MODULE_LOG(log(), Warning, QStringLiteral("PIN cannot be sent, nothing sent"));
        return;
    }
    postWrite(message, kSecurityMaxRetry);
}
