/*
 * Builds the read and write requests for the device's settings and firmware, and the encoded
 * frames of many of them. Each message that is built goes through makeMessage, which fills in
 * start byte, command type and operation code. Data, where there is any, begins with a selector
 * byte that picks the item within the operation code, and setData derives the byte count from it.
 * Each Frame function only encodes what the Request function of the same name returns, so a data
 * layout is changed in the Request function alone. No state is kept between calls.
 */
#include "ZrqProtocolBuilders.h"

#include "ZrqEqBand.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolVocabulary.h"

namespace {
// DATA_0 selectors.
constexpr quint8 kSelectorMainStatus = 0x00;
constexpr quint8 kSelectorMainBlock = 0x01;
constexpr quint8 kSelectorDspStatus = 0x02;
constexpr quint8 kSelectorDspBlock = 0x03;
// Selector values repeat between operation codes: 0x00 is the EQ info here and the speaker preset,
// unlock or digital mux below, so a selector means nothing without its operation code.
constexpr quint8 kSelectorInfo = 0x00;
constexpr quint8 kSelectorInputs = 0x20;
// The channel is added to a base: channel 2 is 0x32 for pre-processing and 0x42 for an output. The
// outputs' base is also sent unchanged, for the gains or delays of the outputs in one message.
constexpr quint8 kSelectorPreProcessingBase = 0x30;
constexpr quint8 kSelectorOutputsBase = 0x40;
constexpr quint8 kSelectorFrontPanelGains = 0x80;
constexpr quint8 kSelectorSpeakerPreset = 0x00;
constexpr quint8 kSelectorSpeakerMode = 0x01;
constexpr quint8 kSelectorUnlock = 0x00;
constexpr quint8 kSelectorLock = 0x01;
constexpr quint8 kSelectorDigitalMux = 0x00;
constexpr quint8 kSelectorNetworkDelayCompensation = 0x01;

// Firmware statuses that carry a 16-bit value and a payload.
constexpr quint8 kMainStatusWithPayload = 0x81;
// An inclusive range, 0x81 to 0x83, where the main firmware has the single status 0x81.
constexpr quint8 kDspStatusWithPayloadFirst = 0x81;
constexpr quint8 kDspStatusWithPayloadLast = 0x83;

// The PIN's length travels in one byte.
constexpr int kMaxPinLength = 0xFF;

// Without data the message keeps its default byte count of 2, for CMD and OP. The checksum and the
// valid flag also keep their defaults here, 0 and false.
ZrqMessageGeneric makeMessage(quint8 commandType, quint8 operationCode)
{
    ZrqMessageGeneric message;
    message.setStartOfFrame(kZrqStartOfFrame);
    message.setCommandType(commandType);
    message.setOperationCode(operationCode);
    return message;
}

ZrqMessageGeneric makeMessage(quint8 commandType, quint8 operationCode, const QRawData& data)
{
    ZrqMessageGeneric message = makeMessage(commandType, operationCode);
    // Goes through setData so that the byte count follows the data: a lone selector gives a count
    // of 3.
    message.setData(data);
    return message;
}

// Starts the data of a write, or is the whole data of a read that needs nothing more than its
// selector.
QRawData selectorOnly(quint8 selector)
{
    QRawData data;
    data.append(static_cast<unsigned char>(selector));
    return data;
}

// The channel is not range checked, and the sum is cut to eight bits. Pre-processing channels 0 to
// 15 stay below the outputs' base; 0x30 + 16 would already be 0x40.
quint8 channelSelector(quint8 base, int channel)
{
    return static_cast<quint8>(base + channel);
}

ZrqMessageGeneric buildStatusWrite(
    quint8 firmware, quint8 status, bool sendsPayload, quint16 value, const QRawData& payload)
{
    QRawData data = selectorOnly(firmware);
    data.append(static_cast<unsigned char>(status));
    // For other statuses the value and the payload are dropped and the data is just selector and
    // status. With them, a 4-byte payload makes 1 + 1 + 2 + 4 = 8 data bytes.
    if (sendsPayload) {
        data.append(static_cast<unsigned short>(value), true);
        data.append(payload);
    }
    return makeMessage(kZrqCommandWrite, kZrqOpDeviceFirmware, data);
}

// The firmware selector comes first and the block index second; isBlockWriteRequest relies on
// these two leading bytes. The block's own length is not sent as a separate field and follows from
// the byte count.
ZrqMessageGeneric buildBlockWrite(quint8 firmware, quint8 blockIndex, const QRawData& block)
{
    QRawData data = selectorOnly(firmware);
    data.append(static_cast<unsigned char>(blockIndex));
    data.append(block);
    return makeMessage(kZrqCommandWrite, kZrqOpDeviceFirmware, data);
}

// The same two leading bytes as a block write, under the read command.
ZrqMessageGeneric buildBlockRead(quint8 firmware, quint8 blockIndex)
{
    QRawData data = selectorOnly(firmware);
    data.append(static_cast<unsigned char>(blockIndex));
    return makeMessage(kZrqCommandRead, kZrqOpDeviceFirmware, data);
}

// Each delay takes two bytes after the selector, so four delays make 9 data bytes. An empty list
// leaves the selector alone.
ZrqMessageGeneric buildDelaysWrite(quint8 selector, const QList<quint16>& delays)
{
    QRawData data = selectorOnly(selector);
    for (const quint16 delay : delays) {
        data.append(static_cast<unsigned short>(delay), true);
    }
    return makeMessage(kZrqCommandWrite, kZrqOpDelaySettings, data);
}

ZrqMessageGeneric buildPatchWrite(quint8 selector, quint8 patch)
{
    QRawData data = selectorOnly(selector);
    data.append(static_cast<unsigned char>(patch));
    return makeMessage(kZrqCommandWrite, kZrqOpPatchSettings, data);
}

// The data is selector, PIN length, then one byte per character: the PIN "12" with the lock
// selector gives 01 02 31 32. The log redaction counts on the first two bytes being selector and
// length.
ZrqMessageGeneric buildSecurityWrite(quint8 selector, const QString& pin, bool* ok)
{
    // Refused rather than sent with a length byte or characters that differ from the PIN typed.
    bool sendable = pin.size() <= kMaxPinLength;
    // A character has one byte on the wire, so code units above 0xFF cannot be sent. The loop
    // stops at the first of them and does not run at all for a PIN that is too long.
    for (int i = 0; sendable && i < pin.size(); ++i) {
        sendable = pin.at(i).unicode() <= 0xFF;
    }
    // The result is reported on success as well as on refusal, and a caller may pass null.
    if (ok != nullptr) {
        *ok = sendable;
    }
    // The refused message is an empty default one with start byte 0 and not a request, so the
    // caller has to look at ok before sending it.
    if (!sendable) {
        return ZrqMessageGeneric();
    }

    QRawData data = selectorOnly(selector);
    data.append(static_cast<unsigned char>(pin.size()));
    for (const QChar character : pin) {
        data.append(static_cast<unsigned char>(character.unicode()));
    }
    return makeMessage(kZrqCommandWrite, kZrqOpSecuritySettings, data);
}
} // namespace

// The null command has no data, not even a selector; its read and write forms differ only in the
// command type.
ZrqMessageGeneric buildNullCommandReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpNullCommand);
}

QRawData buildNullCommandReadFrame()
{
    return encodeMessage(buildNullCommandReadRequest());
}

ZrqMessageGeneric buildNullCommandWriteRequest()
{
    return makeMessage(kZrqCommandWrite, kZrqOpNullCommand);
}

QRawData buildNullCommandWriteFrame()
{
    return encodeMessage(buildNullCommandWriteRequest());
}

// The selector is the caller's and goes out unchanged.
ZrqMessageGeneric buildDeviceInfoReadRequest(quint8 selector)
{
    return makeMessage(kZrqCommandRead, kZrqOpDeviceInfo, selectorOnly(selector));
}

QRawData buildDeviceInfoReadFrame(quint8 selector)
{
    return encodeMessage(buildDeviceInfoReadRequest(selector));
}

ZrqMessageGeneric buildMainStatusWriteRequest(quint8 status, quint16 value, const QRawData& payload)
{
    // The status alone decides whether value and payload are sent; for any status but 0x81 they
    // are ignored.
    return buildStatusWrite(
        kSelectorMainStatus, status, status == kMainStatusWithPayload, value, payload);
}

QRawData buildMainStatusWriteFrame(quint8 status, quint16 value, const QRawData& payload)
{
    return encodeMessage(buildMainStatusWriteRequest(status, value, payload));
}

// For statuses without a payload. Status 0x81 given here would still carry its 16-bit value, as 0,
// and no payload bytes.
ZrqMessageGeneric buildMainStatusWriteRequest(quint8 status)
{
    return buildMainStatusWriteRequest(status, 0, QRawData());
}

QRawData buildMainStatusWriteFrame(quint8 status)
{
    return encodeMessage(buildMainStatusWriteRequest(status));
}

ZrqMessageGeneric buildDspStatusWriteRequest(quint8 status, quint16 value, const QRawData& payload)
{
    // Both ends count: 0x81, 0x82 and 0x83 send value and payload, 0x80 and 0x84 only the status.
    const bool sendsPayload
        = status >= kDspStatusWithPayloadFirst && status <= kDspStatusWithPayloadLast;
    return buildStatusWrite(kSelectorDspStatus, status, sendsPayload, value, payload);
}

QRawData buildDspStatusWriteFrame(quint8 status, quint16 value, const QRawData& payload)
{
    return encodeMessage(buildDspStatusWriteRequest(status, value, payload));
}

// Statuses 0x81 to 0x83 given here still carry a 16-bit 0.
ZrqMessageGeneric buildDspStatusWriteRequest(quint8 status)
{
    return buildDspStatusWriteRequest(status, 0, QRawData());
}

QRawData buildDspStatusWriteFrame(quint8 status)
{
    return encodeMessage(buildDspStatusWriteRequest(status));
}

ZrqMessageGeneric buildMainStatusReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpDeviceFirmware, selectorOnly(kSelectorMainStatus));
}

QRawData buildMainStatusReadFrame()
{
    return encodeMessage(buildMainStatusReadRequest());
}

ZrqMessageGeneric buildDspStatusReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpDeviceFirmware, selectorOnly(kSelectorDspStatus));
}

QRawData buildDspStatusReadFrame()
{
    return encodeMessage(buildDspStatusReadRequest());
}

ZrqMessageGeneric buildMainBlockWriteRequest(quint8 blockIndex, const QRawData& block)
{
    return buildBlockWrite(kSelectorMainBlock, blockIndex, block);
}

ZrqMessageGeneric buildDspBlockWriteRequest(quint8 blockIndex, const QRawData& block)
{
    return buildBlockWrite(kSelectorDspBlock, blockIndex, block);
}

QRawData buildDspBlockWriteFrame(quint8 blockIndex, const QRawData& block)
{
    return encodeMessage(buildDspBlockWriteRequest(blockIndex, block));
}

// Block writes need telling apart because isSameRequest compares only DATA_0: two blocks of equal
// length for one firmware look alike to it, although their index in DATA_1 differs.
bool isBlockWriteRequest(const ZrqMessageGeneric& message)
{
    const QRawData data = message.data();
    // The mask leaves only the command kind to compare, so bits outside it do not matter. The
    // length is tested before byte 0 is read; two bytes are selector and block index, so an empty
    // block still counts.
    return (message.commandType() & kZrqCommandKindMask) == kZrqCommandWrite
        && message.operationCode() == kZrqOpDeviceFirmware && data.byteLen() >= 2
        && (data.at(0) == kSelectorMainBlock || data.at(0) == kSelectorDspBlock);
}

ZrqMessageGeneric buildMainBlockReadRequest(quint8 blockIndex)
{
    return buildBlockRead(kSelectorMainBlock, blockIndex);
}

QRawData buildMainBlockReadFrame(quint8 blockIndex)
{
    return encodeMessage(buildMainBlockReadRequest(blockIndex));
}

ZrqMessageGeneric buildDspBlockReadRequest(quint8 blockIndex)
{
    return buildBlockRead(kSelectorDspBlock, blockIndex);
}

QRawData buildDspBlockReadFrame(quint8 blockIndex)
{
    return encodeMessage(buildDspBlockReadRequest(blockIndex));
}

// One byte per gain in list order, after the outputs' base without a channel added: four gains
// make 5 data bytes. The position in the list is the only thing that tells the outputs apart.
ZrqMessageGeneric buildOutputGainsWriteRequest(const QList<quint8>& gains)
{
    QRawData data = selectorOnly(kSelectorOutputsBase);
    for (const quint8 gain : gains) {
        data.append(static_cast<unsigned char>(gain));
    }
    return makeMessage(kZrqCommandWrite, kZrqOpGainSettings, data);
}

QRawData buildOutputGainsWriteFrame(const QList<quint8>& gains)
{
    return encodeMessage(buildOutputGainsWriteRequest(gains));
}

ZrqMessageGeneric buildOutputGainsReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpGainSettings, selectorOnly(kSelectorOutputsBase));
}

QRawData buildOutputGainsReadFrame()
{
    return encodeMessage(buildOutputGainsReadRequest());
}

ZrqMessageGeneric buildFrontPanelGainsReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpGainSettings, selectorOnly(kSelectorFrontPanelGains));
}

QRawData buildFrontPanelGainsReadFrame()
{
    return encodeMessage(buildFrontPanelGainsReadRequest());
}

// Inputs and outputs share the delay operation code and differ only in the selector, 0x20 or 0x40.
ZrqMessageGeneric buildInputDelaysWriteRequest(const QList<quint16>& delays)
{
    return buildDelaysWrite(kSelectorInputs, delays);
}

QRawData buildInputDelaysWriteFrame(const QList<quint16>& delays)
{
    return encodeMessage(buildInputDelaysWriteRequest(delays));
}

ZrqMessageGeneric buildOutputDelaysWriteRequest(const QList<quint16>& delays)
{
    return buildDelaysWrite(kSelectorOutputsBase, delays);
}

QRawData buildOutputDelaysWriteFrame(const QList<quint16>& delays)
{
    return encodeMessage(buildOutputDelaysWriteRequest(delays));
}

ZrqMessageGeneric buildInputDelaysReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpDelaySettings, selectorOnly(kSelectorInputs));
}

QRawData buildInputDelaysReadFrame()
{
    return encodeMessage(buildInputDelaysReadRequest());
}

ZrqMessageGeneric buildOutputDelaysReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpDelaySettings, selectorOnly(kSelectorOutputsBase));
}

QRawData buildOutputDelaysReadFrame()
{
    return encodeMessage(buildOutputDelaysReadRequest());
}

// Pre-processing and output patches share an operation code as well; the selector carries both the
// side and the channel, so channel 1 is 0x31 here and 0x41 for an output.
ZrqMessageGeneric buildPreProcessingPatchWriteRequest(int channel, quint8 patch)
{
    return buildPatchWrite(channelSelector(kSelectorPreProcessingBase, channel), patch);
}

ZrqMessageGeneric buildPreProcessingPatchReadRequest(int channel)
{
    return makeMessage(kZrqCommandRead, kZrqOpPatchSettings,
        selectorOnly(channelSelector(kSelectorPreProcessingBase, channel)));
}

ZrqMessageGeneric buildOutputPatchWriteRequest(int channel, quint8 patch)
{
    return buildPatchWrite(channelSelector(kSelectorOutputsBase, channel), patch);
}

ZrqMessageGeneric buildOutputPatchReadRequest(int channel)
{
    return makeMessage(kZrqCommandRead, kZrqOpPatchSettings,
        selectorOnly(channelSelector(kSelectorOutputsBase, channel)));
}

// Selector 0x00 asks for the EQ info, while a channel's EQ is read with 0x30 plus the channel.
ZrqMessageGeneric buildEqInfoReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpEqSettings, selectorOnly(kSelectorInfo));
}

QRawData buildEqInfoReadFrame()
{
    return encodeMessage(buildEqInfoReadRequest());
}

// The data is selector, one enabled byte for the whole channel, then four bytes per band. The
// enabled flag of each band travels separately, inside its type byte.
ZrqMessageGeneric buildEqWriteRequest(int channel, bool enabled, const QList<ZrqEqBand*>& bands)
{
    QRawData data = selectorOnly(channelSelector(kSelectorPreProcessingBase, channel));
    data.append(static_cast<unsigned char>(enabled ? 0x01 : 0x00));
    for (const ZrqEqBand* band : bands) {
        // A null band adds no bytes, so the bands after it move up: three entries with one null
        // make 2 + 2 * 4 = 10 data bytes.
        if (band == nullptr) {
            continue;
        }
        // The type byte goes out packed, with type, enabled and used flags together.
        data.append(static_cast<unsigned char>(band->typeByte()));
        data.append(static_cast<unsigned char>(band->frequency()));
        data.append(static_cast<unsigned char>(band->gain()));
        data.append(static_cast<unsigned char>(band->qualityFactor()));
    }
    return makeMessage(kZrqCommandWrite, kZrqOpEqSettings, data);
}

QRawData buildEqWriteFrame(int channel, bool enabled, const QList<ZrqEqBand*>& bands)
{
    return encodeMessage(buildEqWriteRequest(channel, enabled, bands));
}

ZrqMessageGeneric buildEqReadRequest(int channel)
{
    return makeMessage(kZrqCommandRead, kZrqOpEqSettings,
        selectorOnly(channelSelector(kSelectorPreProcessingBase, channel)));
}

QRawData buildEqReadFrame(int channel)
{
    return encodeMessage(buildEqReadRequest(channel));
}

ZrqMessageGeneric buildCompressorWriteRequest(
    int channel, quint8 ratio, quint8 threshold, quint8 decay, bool enabled)
{
    QRawData data = selectorOnly(channelSelector(kSelectorOutputsBase, channel));
    // Decay goes before threshold on the wire, unlike in the parameter list. Channel 1 with ratio
    // 4, threshold 10, decay 20 and enabled gives 41 04 14 0A 01.
    data.append(static_cast<unsigned char>(ratio));
    data.append(static_cast<unsigned char>(decay));
    data.append(static_cast<unsigned char>(threshold));
    data.append(static_cast<unsigned char>(enabled ? 0x01 : 0x00));
    return makeMessage(kZrqCommandWrite, kZrqOpCompressorSettings, data);
}

QRawData buildCompressorWriteFrame(
    int channel, quint8 ratio, quint8 threshold, quint8 decay, bool enabled)
{
    return encodeMessage(buildCompressorWriteRequest(channel, ratio, threshold, decay, enabled));
}

ZrqMessageGeneric buildCompressorReadRequest(int channel)
{
    return makeMessage(kZrqCommandRead, kZrqOpCompressorSettings,
        selectorOnly(channelSelector(kSelectorOutputsBase, channel)));
}

QRawData buildCompressorReadFrame(int channel)
{
    return encodeMessage(buildCompressorReadRequest(channel));
}

ZrqMessageGeneric buildSpeakerPresetReadRequest()
{
    return makeMessage(
        kZrqCommandRead, kZrqOpSpeakerModeSettings, selectorOnly(kSelectorSpeakerPreset));
}

QRawData buildSpeakerPresetReadFrame()
{
    return encodeMessage(buildSpeakerPresetReadRequest());
}

// Written under the speaker mode selector 0x01, the one buildSpeakerModeReadRequest reads, and not
// under the preset's 0x00. The main variant comes before the sub variant.
ZrqMessageGeneric buildSpeakerVariantWriteRequest(quint8 mainVariant, quint8 subVariant)
{
    QRawData data = selectorOnly(kSelectorSpeakerMode);
    data.append(static_cast<unsigned char>(mainVariant));
    data.append(static_cast<unsigned char>(subVariant));
    return makeMessage(kZrqCommandWrite, kZrqOpSpeakerModeSettings, data);
}

QRawData buildSpeakerVariantWriteFrame(quint8 mainVariant, quint8 subVariant)
{
    return encodeMessage(buildSpeakerVariantWriteRequest(mainVariant, subVariant));
}

ZrqMessageGeneric buildSpeakerModeReadRequest()
{
    return makeMessage(
        kZrqCommandRead, kZrqOpSpeakerModeSettings, selectorOnly(kSelectorSpeakerMode));
}

QRawData buildSpeakerModeReadFrame()
{
    return encodeMessage(buildSpeakerModeReadRequest());
}

// Lock and unlock differ only in the selector; both return an empty message and set ok to false
// when the PIN cannot be sent.
ZrqMessageGeneric buildLockRequest(const QString& pin, bool* ok)
{
    return buildSecurityWrite(kSelectorLock, pin, ok);
}

ZrqMessageGeneric buildUnlockRequest(const QString& pin, bool* ok)
{
    return buildSecurityWrite(kSelectorUnlock, pin, ok);
}

ZrqMessageGeneric buildDigitalMuxStatusReadRequest()
{
    return makeMessage(
        kZrqCommandRead, kZrqOpDeviceSpecificFunctions, selectorOnly(kSelectorDigitalMux));
}

QRawData buildDigitalMuxStatusReadFrame()
{
    return encodeMessage(buildDigitalMuxStatusReadRequest());
}

// Shares its operation code with the network delay compensation, so only selector 0x00 against
// 0x01 keeps the two settings apart.
ZrqMessageGeneric buildDigitalMuxStatusWriteRequest(quint8 status)
{
    QRawData data = selectorOnly(kSelectorDigitalMux);
    data.append(static_cast<unsigned char>(status));
    return makeMessage(kZrqCommandWrite, kZrqOpDeviceSpecificFunctions, data);
}

QRawData buildDigitalMuxStatusWriteFrame(quint8 status)
{
    return encodeMessage(buildDigitalMuxStatusWriteRequest(status));
}

ZrqMessageGeneric buildNetworkDelayCompensationReadRequest()
{
    return makeMessage(kZrqCommandRead, kZrqOpDeviceSpecificFunctions,
        selectorOnly(kSelectorNetworkDelayCompensation));
}

QRawData buildNetworkDelayCompensationReadFrame()
{
    return encodeMessage(buildNetworkDelayCompensationReadRequest());
}

// The value takes two bytes, where the digital mux status takes one: 3 data bytes and a byte count
// of 5.
ZrqMessageGeneric buildNetworkDelayCompensationWriteRequest(quint16 value)
{
    QRawData data = selectorOnly(kSelectorNetworkDelayCompensation);
    data.append(static_cast<unsigned short>(value), true);
    return makeMessage(kZrqCommandWrite, kZrqOpDeviceSpecificFunctions, data);
}

QRawData buildNetworkDelayCompensationWriteFrame(quint16 value)
{
    return encodeMessage(buildNetworkDelayCompensationWriteRequest(value));
}
