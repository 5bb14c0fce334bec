#include "ZrqFirmwareWorker.h"

// Placeholder bodies; the device exchanges and upload sequences come next.

void ZrqFirmwareWorker::setRequestProcessor(ZrqRequestProcessor* processor)
{
    m_requestProcessor = processor;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::stopMainLoad() { return enErrCode_CommunicationError; }
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadFirmwareSlot(enFwTarget, ZrqFirmware*) { return enErrCode_CommunicationError; }
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadMainFirmware() { return enErrCode_CommunicationError; }
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadDspFirmware() { return enErrCode_CommunicationError; }
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadMainPreset(const QString&) { return enErrCode_CommunicationError; }
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadSubPreset(const QString&) { return enErrCode_CommunicationError; }
void ZrqFirmwareWorker::reboot() {}
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::readInfoStatus() { return enErrCode_CommunicationError; }
