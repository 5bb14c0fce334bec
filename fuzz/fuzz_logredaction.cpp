// The log redaction of the link's byte stream. A Security Settings frame with a PIN is put
// among arbitrary bytes and the stream is logged in pieces cut anywhere; no piece may show a
// PIN byte, and the pieces together read as the whole stream does.
// Input: command, selector and PIN length bytes, the PIN, a prefix length and the prefix, then
// the rest: cut lengths (low 5 bits) with bit 7 marking a piece that is not logged, and the
// bytes after the frame.
#include "FuzzSupport.h"
#include "ZrqLogRedaction.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolVocabulary.h"

namespace {
constexpr int kMaxPinLength = 32;
constexpr quint8 kCutMask = 0x1F;
constexpr quint8 kQuietBit = 0x80;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    FuzzSupport::InputReader input(data, size);

    ZrqMessageGeneric frame;
    frame.setStartOfFrame(kZrqStartOfFrame);
    frame.setCommandType(input.byte());
    frame.setOperationCode(kZrqOpSecuritySettings);
    const quint8 selector = input.byte();
    const int pinLength = 1 + input.byte() % kMaxPinLength;
    const QByteArray pin = input.bytes(pinLength).leftJustified(pinLength, '7');
    QRawData frameData;
    frameData.append(selector);
    frameData.append(static_cast<unsigned char>(pin.size()));
    frameData.append(pin);
    frame.setData(frameData);
    const QByteArray prefix = input.bytes(input.byte());
    const QByteArray cuts = input.bytes(input.remaining() / 2);
    const QByteArray suffix = input.rest();

    const QByteArray stream = prefix + encodeMessage(frame).byteArray() + suffix;
    // SOF, NB, CMD, OP, selector and length come before the PIN.
    const int pinAt = prefix.size() + kZrqDataIndex + 2;

    const QString whole = redactedFrameHex(QRawData(stream, 0));
    FUZZ_CHECK(whole.size() == 2 * stream.size());
    FUZZ_CHECK(whole.mid(2 * pinAt, 2 * pin.size()) == QString(2 * pin.size(), QLatin1Char('*')));

    ZrqLogRedactionState state;
    QString pieces;
    int at = 0;
    for (int i = 0; at < stream.size(); ++i) {
        const quint8 cut = i < cuts.size() ? quint8(cuts.at(i)) : quint8(kCutMask);
        const int length = qMin(1 + (cut & kCutMask), stream.size() - at);
        const QRawData piece(stream, at, length);
        if (cut & kQuietBit) {
            followRedaction(piece, &state);
            pieces += QString(2 * length, QLatin1Char('-'));
        } else {
            const QString text = redactedFrameHex(piece, &state);
            FUZZ_CHECK(text.size() == 2 * length);
            pieces += text;
        }
        at += length;
    }
    for (int i = 0; i < pieces.size(); ++i)
        FUZZ_CHECK(pieces.at(i) == QLatin1Char('-') || pieces.at(i) == whole.at(i));
    return 0;
}
