#include "ZrqLogRedaction.h"

#include "ZrqProtocolCodec.h"
#include "ZrqProtocolVocabulary.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// The header runs up to the operation code.
constexpr int kHeaderLength = kZrqOperationCodeIndex + 1;
// Selector and PIN length.
constexpr int kShownSecurityDataLength = 2;

void appendHex(QString& text, quint8 byte)
{
    static const char kHexDigits[] = "0123456789abcdef";
    text.append(QLatin1Char(kHexDigits[byte >> 4]));
    text.append(QLatin1Char(kHexDigits[byte & 0x0F]));
}

void scan(ZrqLogRedactionState& state, char byte);

// The header has just grown by one byte.
void evaluateHeader(ZrqLogRedactionState& state)
{
    const int length = state.headerLength;
    if (length < kHeaderLength)
        return;
    const char* header = state.header;
    const int numberOfBytes = (quint8(header[1]) << 8) | quint8(header[2]);
    // NB counts CMD and OP as well.
    const int dataLength = numberOfBytes > 2 ? numberOfBytes - 2 : 0;
    const int shown = loggableDataLength(quint8(header[kZrqOperationCodeIndex]), dataLength);
    if (shown < dataLength) {
        if (length < kHeaderLength + shown)
            return;
        state.hiddenRemaining
            = qMax(state.hiddenRemaining, dataLength - shown + kZrqChecksumLength);
    }
    // A frame may also start among the bytes after this start byte (this one may be a false
    // start): look at them again, so that no start byte is ever skipped.
    char rest[ZrqLogRedactionState::kMaxHeaderLength];
    std::copy(header + 1, header + length, rest);
    state.headerLength = 0;
    for (int i = 0; i < length - 1; ++i)
        scan(state, rest[i]);
}

void scan(ZrqLogRedactionState& state, char byte)
{
    if (state.headerLength == 0) {
        if (isStartOfFrame(quint8(byte)))
            state.header[state.headerLength++] = byte;
        return;
    }
    // A header is evaluated, and so emptied, once it holds the bytes that decide its frame.
    Q_ASSERT(state.headerLength < ZrqLogRedactionState::kMaxHeaderLength);
    state.header[state.headerLength++] = byte;
    evaluateHeader(state);
}

// [from, end) of data clipped to its bytes.
void clip(const QRawData& data, int from, int count, int* begin, int* end)
{
    const int length = data.byteLen();
    *begin = qBound(0, from, length);
    *end = count < 0 ? length : qBound(*begin, *begin + count, length);
}

} // namespace

int loggableDataLength(quint8 operationCode, int dataLength)
{
    if (operationCode == kZrqOpSecuritySettings)
        return qMin(dataLength, kShownSecurityDataLength);
    return dataLength;
}

QString redactedFrameHex(const QRawData& bytes, ZrqLogRedactionState* state)
{
    ZrqLogRedactionState fresh;
    ZrqLogRedactionState& current = state ? *state : fresh;
    const QByteArray& raw = bytes.byteArray();
    QString text;
    text.reserve(raw.size() * 2);
    for (const char byte : raw) {
        if (current.hiddenRemaining > 0) {
            text.append(QLatin1String("**"));
            --current.hiddenRemaining;
        } else {
            appendHex(text, quint8(byte));
        }
        scan(current, byte);
    }
    return text;
}

void followRedaction(const QRawData& bytes, ZrqLogRedactionState* state)
{
    followRedaction(bytes.byteArray().constData(), bytes.byteLen(), state);
}

void followRedaction(const char* bytes, int count, ZrqLogRedactionState* state)
{
    if (!state)
        return;
    for (int i = 0; i < count; ++i) {
        if (state->hiddenRemaining > 0)
            --state->hiddenRemaining;
        scan(*state, bytes[i]);
    }
}

QString redactedDataHex(quint8 operationCode, const QRawData& data, int from, int count)
{
    int begin = 0;
    int end = 0;
    clip(data, from, count, &begin, &end);
    const int shown = loggableDataLength(operationCode, data.byteLen());
    QString text;
    text.reserve((end - begin) * 2);
    for (int i = begin; i < end; ++i) {
        if (i < shown) {
            const quint8 byte = data.at(i);
            appendHex(text, byte);
        } else {
            text.append(QLatin1String("**"));
        }
    }
    return text;
}

QString redactedDataPrintable(quint8 operationCode, const QRawData& data, int from, int count)
{
    int begin = 0;
    int end = 0;
    clip(data, from, count, &begin, &end);
    const int shown = loggableDataLength(operationCode, data.byteLen());
    QString text;
    for (int i = begin; i < end; ++i) {
        if (i >= shown) {
            text.append(QLatin1Char('*'));
            continue;
        }
        const quint8 byte = data.at(i);
        // As QRawData::printableString: printable ASCII as it is, anything else as hex.
        if (byte >= 0x20 && byte <= 0x7F) {
            text.append(QLatin1Char(char(byte)));
        } else {
            appendHex(text, byte);
        }
    }
    return text;
}
