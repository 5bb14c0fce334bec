/*
 * Posts the gain requests and turns both kinds of read reply into signals. Each read gives
 * postRead its own small handler, which names the selector to expect and the signal to emit, and
 * the shared parser then tests the reply and emits. A reply that fails the test emits nothing and
 * is not asked for again from here.
 */
#include "ZrqController_GainsSettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

constexpr quint8 kSelectorOutputGains = 0x40;
constexpr quint8 kSelectorFrontPanelGains = 0x80;
// Selector and one gain per output.
constexpr int kGainsLength = 4;

} // namespace

ZrqController_GainsSettings::ZrqController_GainsSettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_GainsSettings"), parent)
{
}

void ZrqController_GainsSettings::readOutputGains()
{
    postRead(
        buildOutputGainsReadRequest(), &ZrqController_GainsSettings::onReadOutputGainsCompleted);
}

void ZrqController_GainsSettings::readFrontPanelGains()
{
    postRead(buildFrontPanelGainsReadRequest(),
        &ZrqController_GainsSettings::onReadFrontPanelGainsCompleted);
}

void ZrqController_GainsSettings::writeOutputGains(QList<quint8> gains)
{
    postWrite(buildOutputGainsWriteRequest(gains));
}

void ZrqController_GainsSettings::onReadOutputGainsCompleted(const Reply& reply)
{
    parseGains(reply, kSelectorOutputGains, &ZrqController_GainsSettings::outputGainsRead);
}

void ZrqController_GainsSettings::onReadFrontPanelGainsCompleted(const Reply& reply)
{
    parseGains(reply, kSelectorFrontPanelGains, &ZrqController_GainsSettings::frontPanelGainsRead);
}

void ZrqController_GainsSettings::parseGains(
    const Reply& reply, quint8 selector, GainsSignal signal)
{
    if (!reply.accepts(kZrqOpGainSettings, kGainsLength, kGainsLength, selector))
        return;
    const QRawData& data = reply.data();
    // The test above has fixed the length at exactly 4, so indices 1 to 3 exist; byte 0 is the
    // selector and is left out.
    emit(this->*signal)({data.at(1), data.at(2), data.at(3)});
}
