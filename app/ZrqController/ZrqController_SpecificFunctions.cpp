/*
 * Posts the read and the write of one status byte, and emits the byte of a read reply only once
 * operation, length and selector have passed the test.
 */
#include "ZrqController_SpecificFunctions.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

constexpr quint8 kSelectorDigitalMux = 0x00;
// Selector and the status.
constexpr int kDigitalMuxLength = 2;

} // namespace

ZrqController_SpecificFunctions::ZrqController_SpecificFunctions(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_SpecificFunctions"), parent)
{
}

void ZrqController_SpecificFunctions::readDigitalMuxStatus()
{
    postRead(buildDigitalMuxStatusReadRequest(),
        &ZrqController_SpecificFunctions::onReadDigitalMuxCompleted);
}

void ZrqController_SpecificFunctions::writeDigitalMuxStatus(uchar status)
{
    // No signal follows a write; a caller that needs the device's own state has to post a read.
    postWrite(buildDigitalMuxStatusWriteRequest(status));
}

void ZrqController_SpecificFunctions::onReadDigitalMuxCompleted(const Reply& reply)
{
    if (reply.accepts(kZrqOpDeviceSpecificFunctions, kDigitalMuxLength, kDigitalMuxLength,
            kSelectorDigitalMux)) {
        emit digitalMuxStatusRead(reply.data().at(1));
    }
}
