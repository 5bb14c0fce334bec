/*
 * Reads the speaker mode and the presets and writes the variants. Each read is paired with a
 * parser that tests the reply before it emits; both replies carry the same operation code, so
 * length and selector tell them apart. A preset read can also go round in a loop: its parser hands
 * a failure to repostRead, which later calls readSpeakerPreset(true) again.
 */
#include "ZrqController_SpeakerSettings.h"

#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

constexpr quint8 kSelectorPreset = 0x00;
constexpr quint8 kSelectorMode = 0x01;
// Selector, mode byte, main and sub variants.
constexpr int kModeLength = 4;
// Selector, then three Latin-1 bytes for the main preset and three for the sub.
constexpr int kPresetLength = 7;
constexpr int kPresetIdLength = 3;

} // namespace

ZrqController_SpeakerSettings::ZrqController_SpeakerSettings(
    ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_SpeakerSettings"), parent)
{
}

void ZrqController_SpeakerSettings::readSpeakerMode()
{
    postRead(
        buildSpeakerModeReadRequest(), &ZrqController_SpeakerSettings::onReadSpeakerModeCompleted);
}

void ZrqController_SpeakerSettings::readSpeakerPreset(bool repostOnFail)
{
    postRead(buildSpeakerPresetReadRequest(),
        &ZrqController_SpeakerSettings::onReadSpeakerPresetCompleted,
        repostOnFail ? ReadFlag_RepostOnFail : ReadFlag_None);
}

void ZrqController_SpeakerSettings::readSpeakerPreset()
{
    readSpeakerPreset(false);
}

void ZrqController_SpeakerSettings::writeSpeakerVariant(uchar mainVariant, uchar subVariant)
{
    postWrite(buildSpeakerVariantWriteRequest(mainVariant, subVariant));
}

void ZrqController_SpeakerSettings::onReadSpeakerModeCompleted(const Reply& reply)
{
    // A failed mode read is not repeated: the next poll reads again.
    if (!reply.accepts(kZrqOpSpeakerModeSettings, kModeLength, kModeLength, kSelectorMode))
        return;
    const QRawData& data = reply.data();
    emit speakerModeRead(data.at(1), data.at(2), data.at(3));
}

void ZrqController_SpeakerSettings::onReadSpeakerPresetCompleted(const Reply& reply)
{
    if (reply.accepts(kZrqOpSpeakerModeSettings, kPresetLength, kPresetLength, kSelectorPreset)) {
        const QRawData& data = reply.data();
        // The main preset is bytes 1 to 3 and the sub preset bytes 4 to 6, which fills the 7 bytes
        // exactly.
        emit speakerPresetRead(data.getStringVal(1, kPresetIdLength),
            data.getStringVal(1 + kPresetIdLength, kPresetIdLength));
    } else if (reply.repostOnFail()) {
        // Passes true again, or the series would end after one repeat.
        repostRead(reply, [this] { readSpeakerPreset(true); });
    }
}
