/*
 * Encodes messages into wire frames, decodes frames back and computes checksums. All decoding goes
 * through frameAt, which parses the buffer into plain fields without touching a message;
 * decodeMessage then applies them to the caller's message through its setters, while
 * decodedMessage constructs a new one from them. Both encoders share encodeWith and differ only in
 * which checksum is written.
 */
#include "ZrqProtocolCodec.h"

#include "ZrqMessageGeneric.h"

#include <cstring>

namespace {
// Bytes of SOF, NB and CMD.
constexpr int kShortHeaderLength = kZrqOperationCodeIndex;
// SOF, NB, CMD and CHK: the frame the device sends with an NB of 0 or 1.
constexpr int kShortFrameLength = kShortHeaderLength + kZrqChecksumLength;
// SOF, NB and CHK around the NB bytes.
constexpr int kFrameOverhead = 5;

// The bounds are not checked here, so the computeChecksum overloads clamp them first. An empty
// range sums to 0.
int sumRange(const QRawData& data, int from, int to)
{
    int sum = 0;
    for (int i = from; i < to; ++i) {
        sum += data.at(i);
    }
    return sum;
}

// The frame in one allocation: its checksum is appended big-endian last.
QRawData encodeWith(const ZrqMessageGeneric& message, bool freshChecksum)
{
    const QRawData data = message.data();
    const int dataLength = data.byteLen();
    // Leaving the array uninitialized is fine because every byte is written below. With 3 data
    // bytes the size is 5 + 3 + 2 = 10.
    QByteArray frame(kZrqDataIndex + dataLength + kZrqChecksumLength, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<quint8*>(frame.data());
    bytes[0] = message.startOfFrame();
    // The frame is sized from the data, not from this count, so a count that disagrees with the
    // data cannot overrun the array.
    bytes[1] = quint8(message.numberOfBytes() >> 8);
    bytes[2] = quint8(message.numberOfBytes() & 0xFF);
    bytes[3] = message.commandType();
    bytes[kZrqOperationCodeIndex] = message.operationCode();
    if (dataLength > 0)
        std::memcpy(bytes + kZrqDataIndex, data.byteArray().constData(), size_t(dataLength));
    int checksum = message.checksum();
    if (freshChecksum) {
        // Subtracting keeps a negative int whose low 16 bits are the two's complement: bytes that
        // sum to 0x0158 give 0xFEA8, sent as FE A8.
        checksum = 0;
        for (int i = 0; i < kZrqDataIndex + dataLength; ++i)
            checksum -= bytes[i];
    }
    bytes[kZrqDataIndex + dataLength] = quint8((checksum >> 8) & 0xFF);
    bytes[kZrqDataIndex + dataLength + 1] = quint8(checksum & 0xFF);
    QRawData encoded;
    encoded.setByteArray(frame);
    return encoded;
}

// What decodeMessage finds at offset: its result, and the fields of a whole frame.
struct FrameFields
{
    // Also the result for an empty buffer or an offset outside it, so a loop over a buffer must
    // check for its end itself.
    int result = 1;
    // The start byte and the byte count were read; the whole frame was.
    bool header = false;
    bool whole = false;
    quint8 startOfFrame = 0;
    quint16 numberOfBytes = 0;
    quint8 commandType = 0;
    quint8 operationCode = 0;
    int dataLength = 0;
    quint16 checksum = 0;
    bool valid = false;
};

// The result moves from 1 to -1 once a start byte is seen, then to the frame length once all its
// bytes are there.
FrameFields frameAt(const QRawData& buffer, int offset)
{
    FrameFields fields;
    const int available = buffer.byteLen() - offset;
    if (offset < 0 || available < 1)
        return fields;
    const auto* bytes = reinterpret_cast<const quint8*>(buffer.byteArray().constData()) + offset;
    if (!isStartOfFrame(bytes[0]))
        return fields;
    fields.result = -1;
    // Waiting for a fifth byte delays nothing, as the shortest frame has 6.
    if (available <= kShortHeaderLength)
        return fields;
    fields.header = true;
    fields.startOfFrame = bytes[0];
    fields.numberOfBytes = quint16(bytes[1] << 8 | bytes[2]);
    // A count below 2 cannot cover both CMD and OP, so the length is then fixed at 6; a count of 2
    // gives 7.
    const bool isShortFrame = fields.numberOfBytes < 2;
    const int frameLength = isShortFrame ? kShortFrameLength : fields.numberOfBytes + kFrameOverhead;
    // The count has no upper limit here: 0xFFFF yields -1 until 65540 bytes are present. The
    // header fields are already set, so decodeMessage can pass the count on meanwhile.
    if (available < frameLength)
        return fields;
    fields.whole = true;
    fields.result = frameLength;
    fields.commandType = bytes[3];
    if (!isShortFrame) {
        fields.operationCode = bytes[kZrqOperationCodeIndex];
        fields.dataLength = fields.numberOfBytes - 2;
    }
    const int checksumIndex = frameLength - kZrqChecksumLength;
    fields.checksum = quint16(bytes[checksumIndex] << 8 | bytes[checksumIndex + 1]);
    int sum = 0;
    for (int i = 0; i < checksumIndex; ++i)
        sum += bytes[i];
    // Bytes summing to 0x0158 plus a checksum of 0xFEA8 make 0x10000, whose low 16 bits are 0. A
    // mismatch clears only this flag; the result stays the frame length.
    fields.valid = ((sum + fields.checksum) & 0xFFFF) == 0;
    return fields;
}
} // namespace

int decodeMessage(const QRawData& buffer, ZrqMessageGeneric* message)
{
    return decodeMessage(buffer, 0, message);
}

int decodeMessage(const QRawData& buffer, int offset, ZrqMessageGeneric* message)
{
    const FrameFields fields = frameAt(buffer, offset);
    if (!message)
        return fields.result;
    // The other fields of the message keep their earlier values here.
    if (!fields.whole) {
        if (fields.header) {
            message->setStartOfFrame(fields.startOfFrame);
            message->setNumberOfBytes(fields.numberOfBytes);
        }
        message->setIsValid(false);
        return fields.result;
    }
    message->setStartOfFrame(fields.startOfFrame);
    message->setNumberOfBytes(fields.numberOfBytes);
    message->setCommandType(fields.commandType);
    message->setOperationCode(fields.operationCode);
    // A short frame (a byte count of 0 or 1) carries no data: the message keeps its own.
    if (fields.numberOfBytes >= 2)
        message->setData(buffer.getRange(offset + kZrqDataIndex, fields.dataLength));
    message->setChecksum(fields.checksum);
    message->setIsValid(fields.valid);
    return fields.result;
}

// The result pointer is written unconditionally and must not be null.
ZrqMessageGeneric decodedMessage(const QRawData& buffer, int offset, int* result)
{
    const FrameFields fields = frameAt(buffer, offset);
    *result = fields.result;
    if (!fields.whole)
        return ZrqMessageGeneric();
    return ZrqMessageGeneric(fields.startOfFrame, fields.numberOfBytes, fields.commandType,
        fields.operationCode, QRawData(buffer.byteArray(), offset + kZrqDataIndex, fields.dataLength),
        fields.checksum, fields.valid);
}

QRawData encodeMessage(const ZrqMessageGeneric& message)
{
    return encodeWith(message, true);
}

QRawData encodeMessageAsIs(const ZrqMessageGeneric& message)
{
    return encodeWith(message, false);
}

int computeChecksum(const QRawData& data)
{
    return -sumRange(data, 0, data.byteLen());
}

int computeChecksum(const QRawData& data, int count)
{
    return -sumRange(data, 0, qBound(0, count, data.byteLen()));
}

// Clamping the end before the casts keeps both bounds within int, so a very large end simply means
// up to the last byte.
int computeChecksum(const QRawData& data, unsigned int from, unsigned int to)
{
    const unsigned int length = static_cast<unsigned int>(data.byteLen());
    const unsigned int end = qMin(to, length);
    if (from >= end) {
        return 0;
    }
    return -sumRange(data, static_cast<int>(from), static_cast<int>(end));
}
