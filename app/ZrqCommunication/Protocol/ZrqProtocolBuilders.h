#pragma once

#include "QRawData.h"
#include "ZrqMessageGeneric.h"

#include <QList>
#include <QString>

class ZrqEqBand;

// Request builders: each fills a fresh message with SOF 0x55, CMD, OP and data (NB follows the
// data; the checksum is computed on encoding). A ...Frame twin returns encodeMessage of the
// message that its builder returns. 16-bit values go big-endian; channels are 0-based and added
// to the selector base, truncated to one byte. Reentrant; safe on any thread.

ZrqMessageGeneric buildNullCommandReadRequest();
QRawData buildNullCommandReadFrame();
ZrqMessageGeneric buildNullCommandWriteRequest();
QRawData buildNullCommandWriteFrame();

ZrqMessageGeneric buildDeviceInfoReadRequest(quint8 selector);
QRawData buildDeviceInfoReadFrame(quint8 selector);

// The value and the payload are sent only for status 0x81 (main) and 0x81 to 0x83 (DSP).
ZrqMessageGeneric buildMainStatusWriteRequest(
    quint8 status, quint16 value, const QRawData& payload);
QRawData buildMainStatusWriteFrame(quint8 status, quint16 value, const QRawData& payload);
ZrqMessageGeneric buildMainStatusWriteRequest(quint8 status);
QRawData buildMainStatusWriteFrame(quint8 status);
ZrqMessageGeneric buildDspStatusWriteRequest(quint8 status, quint16 value, const QRawData& payload);
QRawData buildDspStatusWriteFrame(quint8 status, quint16 value, const QRawData& payload);
ZrqMessageGeneric buildDspStatusWriteRequest(quint8 status);
QRawData buildDspStatusWriteFrame(quint8 status);
ZrqMessageGeneric buildMainStatusReadRequest();
QRawData buildMainStatusReadFrame();
ZrqMessageGeneric buildDspStatusReadRequest();
QRawData buildDspStatusReadFrame();

ZrqMessageGeneric buildMainBlockWriteRequest(quint8 blockIndex, const QRawData& block);
ZrqMessageGeneric buildDspBlockWriteRequest(quint8 blockIndex, const QRawData& block);
QRawData buildDspBlockWriteFrame(quint8 blockIndex, const QRawData& block);
// Whether a message writes a firmware block (main or DSP): [selector, block id, payload].
bool isBlockWriteRequest(const ZrqMessageGeneric& message);
ZrqMessageGeneric buildMainBlockReadRequest(quint8 blockIndex);
QRawData buildMainBlockReadFrame(quint8 blockIndex);
ZrqMessageGeneric buildDspBlockReadRequest(quint8 blockIndex);
QRawData buildDspBlockReadFrame(quint8 blockIndex);

ZrqMessageGeneric buildOutputGainsWriteRequest(const QList<quint8>& gains);
QRawData buildOutputGainsWriteFrame(const QList<quint8>& gains);
ZrqMessageGeneric buildOutputGainsReadRequest();
QRawData buildOutputGainsReadFrame();
ZrqMessageGeneric buildFrontPanelGainsReadRequest();
QRawData buildFrontPanelGainsReadFrame();

ZrqMessageGeneric buildInputDelaysWriteRequest(const QList<quint16>& delays);
QRawData buildInputDelaysWriteFrame(const QList<quint16>& delays);
ZrqMessageGeneric buildOutputDelaysWriteRequest(const QList<quint16>& delays);
QRawData buildOutputDelaysWriteFrame(const QList<quint16>& delays);
ZrqMessageGeneric buildInputDelaysReadRequest();
QRawData buildInputDelaysReadFrame();
ZrqMessageGeneric buildOutputDelaysReadRequest();
QRawData buildOutputDelaysReadFrame();

// The builders do not check a channel: a channel out of range would address another item
// (pre-processing channel 16 is the first output's selector). Their callers check it with these
// and refuse, with a log line, a channel out of range.
constexpr int kZrqPreProcessingChannelCount = 2;
constexpr int kZrqOutputChannelCount = 3;
constexpr bool isValidPreProcessingChannel(int channel)
{
    return channel >= 0 && channel < kZrqPreProcessingChannelCount;
}
constexpr bool isValidOutputChannel(int channel)
{
    return channel >= 0 && channel < kZrqOutputChannelCount;
}

ZrqMessageGeneric buildPreProcessingPatchWriteRequest(int channel, quint8 patch);
ZrqMessageGeneric buildPreProcessingPatchReadRequest(int channel);
ZrqMessageGeneric buildOutputPatchWriteRequest(int channel, quint8 patch);
ZrqMessageGeneric buildOutputPatchReadRequest(int channel);

ZrqMessageGeneric buildEqInfoReadRequest();
QRawData buildEqInfoReadFrame();
// Four bytes per band (packed type byte, frequency, gain, quality factor), null entries skipped.
// The bands are only read: the caller keeps ownership.
ZrqMessageGeneric buildEqWriteRequest(int channel, bool enabled, const QList<ZrqEqBand*>& bands);
QRawData buildEqWriteFrame(int channel, bool enabled, const QList<ZrqEqBand*>& bands);
ZrqMessageGeneric buildEqReadRequest(int channel);
QRawData buildEqReadFrame(int channel);

// On the wire: ratio, decay, threshold, enabled.
ZrqMessageGeneric buildCompressorWriteRequest(
    int channel, quint8 ratio, quint8 threshold, quint8 decay, bool enabled);
QRawData buildCompressorWriteFrame(
    int channel, quint8 ratio, quint8 threshold, quint8 decay, bool enabled);
ZrqMessageGeneric buildCompressorReadRequest(int channel);
QRawData buildCompressorReadFrame(int channel);

ZrqMessageGeneric buildSpeakerPresetReadRequest();
QRawData buildSpeakerPresetReadFrame();
ZrqMessageGeneric buildSpeakerVariantWriteRequest(quint8 mainVariant, quint8 subVariant);
QRawData buildSpeakerVariantWriteFrame(quint8 mainVariant, quint8 subVariant);
ZrqMessageGeneric buildSpeakerModeReadRequest();
QRawData buildSpeakerModeReadFrame();

// The device reads a one-byte length and one Latin-1 byte per character. A PIN longer than 255
// characters or with a character above U+00FF cannot be sent as typed: it is refused, *ok is set
// false and the message returned is a fresh one (no start byte, no data) that must not be posted.
ZrqMessageGeneric buildLockRequest(const QString& pin, bool* ok = nullptr);
ZrqMessageGeneric buildUnlockRequest(const QString& pin, bool* ok = nullptr);

ZrqMessageGeneric buildDigitalMuxStatusReadRequest();
QRawData buildDigitalMuxStatusReadFrame();
ZrqMessageGeneric buildDigitalMuxStatusWriteRequest(quint8 status);
QRawData buildDigitalMuxStatusWriteFrame(quint8 status);
ZrqMessageGeneric buildNetworkDelayCompensationReadRequest();
QRawData buildNetworkDelayCompensationReadFrame();
ZrqMessageGeneric buildNetworkDelayCompensationWriteRequest(quint16 value);
QRawData buildNetworkDelayCompensationWriteFrame(quint16 value);
