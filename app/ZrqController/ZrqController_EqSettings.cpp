#include "ZrqController_EqSettings.h"

#include "ZrqEqBand.h"
#include "ZrqProtocolBuilders.h"

#include <QScopeGuard>

namespace {

constexpr quint8 kSelectorPreProcessingBase = 0x30;
// The channel is in the low four bits of the selector.
constexpr quint8 kSelectorBaseMask = 0xF0;
constexpr quint8 kChannelMask = 0x0F;
// Selector and on/off, then the bands.
constexpr int kBandsOffset = 2;
constexpr int kBandLength = 4;

} // namespace

ZrqController_EqSettings::ZrqController_EqSettings(ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_EqSettings"), parent)
{
}

void ZrqController_EqSettings::setChannelCount(int count)
{
    m_channelCount = count;
}

void ZrqController_EqSettings::read()
{
    for (int channel = 0; channel < m_channelCount; ++channel)
        read(channel);
}

void ZrqController_EqSettings::read(int channelId)
{
    if (!canPost() || !checkChannel(channelId, kZrqPreProcessingChannelCount, __FUNCTION__))
        return;
    postRead(buildEqReadRequest(channelId), &ZrqController_EqSettings::onReadCompleted);
}

void ZrqController_EqSettings::write(int channelId, bool isEnabled, QList<ZrqEqBand*> bands)
{
    // The bands are the group's whatever becomes of the write: each edit composes new ones.
    const auto release = qScopeGuard([&bands] {
        for (ZrqEqBand* band : qAsConst(bands)) {
            if (band)
                band->deleteLater();
        }
    });
    if (!canPost() || !checkChannel(channelId, kZrqPreProcessingChannelCount, __FUNCTION__))
        return;
    postWrite(buildEqWriteRequest(channelId, isEnabled, bands));
}

void ZrqController_EqSettings::onReadCompleted(const Reply& reply)
{
    // The processor pairs a reply with its read by command type and operation: only the
    // selector and the length are tested here.
    if (!reply.isCompleted())
        return;
    const QRawData& data = reply.data();
    const int length = data.byteLen();
    if (reply.message().hasError()) {
        reply.logRefused("Nack");
        return;
    }
    // Not one band, or a last band cut short.
    if (length <= kBandsOffset || (length - kBandsOffset) % kBandLength != 0) {
        reply.logRefused("data length");
        return;
    }
    if ((data.at(0) & kSelectorBaseMask) != kSelectorPreProcessingBase) {
        reply.logRefused("other selector");
        return;
    }

    QList<ZrqEqBand*> bands;
    for (int offset = kBandsOffset; offset < length; offset += kBandLength) {
        auto* band = new ZrqEqBand(this);
        band->setTypeByte(data.at(offset));
        band->setFrequency(data.at(offset + 1));
        band->setGain(data.at(offset + 2));
        band->setQualityFactor(data.at(offset + 3));
        bands.append(band);
    }
    emit eqRead(data.at(0) & kChannelMask, data.at(1) != 0, bands);
    // The receivers, on this thread, have copied what they apply.
    for (ZrqEqBand* band : qAsConst(bands))
        band->deleteLater();
}
