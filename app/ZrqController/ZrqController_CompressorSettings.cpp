#include "ZrqController_CompressorSettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

constexpr quint8 kSelectorOutputBase = 0x40;
// The output is in the low four bits of the selector.
constexpr quint8 kSelectorBaseMask = 0xF0;
constexpr quint8 kChannelMask = 0x0F;
// Selector, ratio, decay, threshold, on/off.
constexpr int kCompressorLength = 5;
// Any other byte, 0x00 included, means off.
constexpr quint8 kCompressorOn = 0x01;

} // namespace

ZrqController_CompressorSettings::ZrqController_CompressorSettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_CompressorSettings"), parent)
{
}

void ZrqController_CompressorSettings::setChannelCount(int count)
{
    m_channelCount = count;
}

void ZrqController_CompressorSettings::read()
{
    for (int channel = 0; channel < m_channelCount; ++channel)
        read(channel);
}

void ZrqController_CompressorSettings::read(int channelId)
{
    if (!canPost() || !checkChannel(channelId, kZrqOutputChannelCount, __FUNCTION__))
        return;
    postRead(buildCompressorReadRequest(channelId),
        &ZrqController_CompressorSettings::onReadCompressorCompleted);
}

void ZrqController_CompressorSettings::write(
    int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled)
{
    if (!canPost() || !checkChannel(channelId, kZrqOutputChannelCount, __FUNCTION__))
        return;
    // The builder takes the threshold before the decay and sends them the other way round.
    postWrite(buildCompressorWriteRequest(channelId, ratio, threshold, decay, isEnabled));
}

void ZrqController_CompressorSettings::onReadCompressorCompleted(const Reply& reply)
{
    if (!reply.accepts(kZrqOpCompressorSettings, kCompressorLength, kCompressorLength,
            kSelectorOutputBase, kSelectorBaseMask)) {
        return;
    }
    const QRawData& data = reply.data();
    emit compressorRead(
        data.at(0) & kChannelMask, data.at(1), data.at(2), data.at(3), data.at(4) == kCompressorOn);
}
