/*
 * Posts reads and writes of the patch of one channel, and reads a whole kind by posting one
 * request per channel. The whole-kind reads loop up to the counts set on the group, while the
 * one-channel calls test their channel against fixed protocol limits. Both kinds of reply end in
 * one parser, which splits byte 0 into selector base and channel and emits the signal it was
 * given.
 */
#include "ZrqController_PatchSettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

constexpr quint8 kSelectorPreProcessingBase = 0x30;
constexpr quint8 kSelectorOutputBase = 0x40;
// The channel is in the low four bits of the selector.
constexpr quint8 kSelectorBaseMask = 0xF0;
constexpr quint8 kChannelMask = 0x0F;
// Selector and the patch value.
constexpr int kPatchLength = 2;

} // namespace

ZrqController_PatchSettings::ZrqController_PatchSettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_PatchSettings"), parent)
{
}

void ZrqController_PatchSettings::setOutputChannelCount(int count)
{
    // Sets only how far readOutputPatch() loops. Each channel is still tested against
    // kZrqOutputChannelCount, so a larger count gives logged refusals, not more requests.
    m_outputChannelCount = count;
}

void ZrqController_PatchSettings::setPreProcessingChannelCount(int count)
{
    m_preProcessingChannelCount = count;
}

void ZrqController_PatchSettings::readPreProcessingPatch()
{
    for (int channel = 0; channel < m_preProcessingChannelCount; ++channel)
        readPreProcessingPatch(channel);
}

void ZrqController_PatchSettings::readOutputPatch()
{
    for (int channel = 0; channel < m_outputChannelCount; ++channel)
        readOutputPatch(channel);
}

void ZrqController_PatchSettings::readPreProcessingPatch(int channelIndex)
{
    // canPost() comes first, so that without a device the call ends silently, with no warning
    // about the channel.
    if (!canPost() || !checkChannel(channelIndex, kZrqPreProcessingChannelCount, __FUNCTION__))
        return;
    postRead(buildPreProcessingPatchReadRequest(channelIndex),
        &ZrqController_PatchSettings::onPreProcessingPatchReadCompleted);
}

void ZrqController_PatchSettings::readOutputPatch(int channelIndex)
{
    if (!canPost() || !checkChannel(channelIndex, kZrqOutputChannelCount, __FUNCTION__))
        return;
    postRead(buildOutputPatchReadRequest(channelIndex),
        &ZrqController_PatchSettings::onOutputPatchReadCompleted);
}

void ZrqController_PatchSettings::writePreProcessingPatch(int channelIndex, uchar patchValue)
{
    if (!canPost() || !checkChannel(channelIndex, kZrqPreProcessingChannelCount, __FUNCTION__))
        return;
    postWrite(buildPreProcessingPatchWriteRequest(channelIndex, patchValue));
}

void ZrqController_PatchSettings::writeOutputPatch(int channelIndex, uchar patchValue)
{
    if (!canPost() || !checkChannel(channelIndex, kZrqOutputChannelCount, __FUNCTION__))
        return;
    postWrite(buildOutputPatchWriteRequest(channelIndex, patchValue));
}

void ZrqController_PatchSettings::onPreProcessingPatchReadCompleted(const Reply& reply)
{
    parsePatch(reply, kSelectorPreProcessingBase, &ZrqController_PatchSettings::preProcessingPatchRead);
}

void ZrqController_PatchSettings::onOutputPatchReadCompleted(const Reply& reply)
{
    parsePatch(reply, kSelectorOutputBase, &ZrqController_PatchSettings::outputPatchRead);
}

void ZrqController_PatchSettings::parsePatch(
    const Reply& reply, quint8 selectorBase, PatchSignal signal)
{
    // Only the high four bits are compared, so a reply for another channel passes too: 0x42 & 0xF0
    // is 0x40, an output reply.
    if (!reply.accepts(
            kZrqOpPatchSettings, kPatchLength, kPatchLength, selectorBase, kSelectorBaseMask))
        return;
    const QRawData& data = reply.data();
    // The low four bits are the channel: 0x42 & 0x0F is 2.
    emit(this->*signal)(data.at(0) & kChannelMask, data.at(1));
}
