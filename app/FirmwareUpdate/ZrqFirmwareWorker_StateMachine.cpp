#include "ZrqFirmwareWorker.h"

// Placeholder bodies; the state machine comes next.

void ZrqFirmwareWorker::setFileName(const QString& fileName) { m_fileName = fileName; }
void ZrqFirmwareWorker::requestAbort() { m_abortRequested = true; }
void ZrqFirmwareWorker::initialize() {}
void ZrqFirmwareWorker::uploadFirmware(enFwUploadType, const QString&, const QString&) {}
void ZrqFirmwareWorker::uploadFirmware(enFwUploadType fwUploadType, const QString& mainPresetId)
{
    uploadFirmware(fwUploadType, mainPresetId, QString());
}
void ZrqFirmwareWorker::uploadFirmware(enFwUploadType fwUploadType)
{
    uploadFirmware(fwUploadType, QString(), QString());
}
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::lastErrorCode() const { return enErrCode(m_lastErrorCode); }
void ZrqFirmwareWorker::onIdleEntered() {}
void ZrqFirmwareWorker::onRebootEntered() {}
void ZrqFirmwareWorker::onLoadEntered() {}
void ZrqFirmwareWorker::onWaitReconnectionEntered() {}
void ZrqFirmwareWorker::onLockOnBootEntered() {}
void ZrqFirmwareWorker::onUploadMainEntered() {}
void ZrqFirmwareWorker::onUploadDspEntered() {}
void ZrqFirmwareWorker::onUploadPresetEntered() {}
void ZrqFirmwareWorker::onFailedEntered() {}
void ZrqFirmwareWorker::onTimeoutOnRebootDisconnection() {}
void ZrqFirmwareWorker::onTimeoutOnRebootReconnection() {}
void ZrqFirmwareWorker::updateState(enState newState) { m_state = newState; }
