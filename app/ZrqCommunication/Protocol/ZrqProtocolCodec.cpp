#include "ZrqProtocolCodec.h"

#include "ZrqMessageGeneric.h"

namespace {
// Bytes of SOF, NB and CMD.
constexpr int kShortHeaderLength = kZrqOperationCodeIndex;
// SOF, NB, CMD and CHK: the frame the device sends with an NB of 0 or 1.
constexpr int kShortFrameLength = kShortHeaderLength + kZrqChecksumLength;
// SOF, NB and CHK around the NB bytes.
constexpr int kFrameOverhead = 5;

int sumRange(const QRawData& data, int from, int to)
{
    int sum = 0;
    for (int i = from; i < to; ++i) {
        sum += data.at(i);
    }
    return sum;
}

QRawData encodeWithoutChecksum(const ZrqMessageGeneric& message)
{
    QRawData frame;
    frame.append(static_cast<unsigned char>(message.startOfFrame()));
    frame.append(static_cast<unsigned short>(message.numberOfBytes()), true);
    frame.append(static_cast<unsigned char>(message.commandType()));
    frame.append(static_cast<unsigned char>(message.operationCode()));
    frame.append(message.data());
    return frame;
}
} // namespace

int decodeMessage(const QRawData& buffer, ZrqMessageGeneric* message)
{
    return decodeMessage(buffer, 0, message);
}

int decodeMessage(const QRawData& buffer, int offset, ZrqMessageGeneric* message)
{
    ZrqMessageGeneric scratch;
    if (message == nullptr) {
        message = &scratch;
    }

    const int available = buffer.byteLen() - offset;
    if (offset < 0 || available < 1 || !isStartOfFrame(buffer.at(offset))) {
        message->setIsValid(false);
        return 1;
    }
    if (available <= kShortHeaderLength) {
        message->setIsValid(false);
        return -1;
    }

    message->setStartOfFrame(buffer.at(offset));
    const int numberOfBytes = buffer.getUint16Val(offset + 1);
    message->setNumberOfBytes(static_cast<quint16>(numberOfBytes));

    const bool isShortFrame = numberOfBytes < 2;
    const int frameLength = isShortFrame ? kShortFrameLength : numberOfBytes + kFrameOverhead;
    if (available < frameLength) {
        message->setIsValid(false);
        return -1;
    }

    message->setCommandType(buffer.at(offset + 3));
    if (isShortFrame) {
        message->setOperationCode(0);
    } else {
        message->setOperationCode(buffer.at(offset + kZrqOperationCodeIndex));
        message->setData(buffer.getRange(offset + kZrqDataIndex, numberOfBytes - 2));
    }

    const int checksumIndex = offset + frameLength - kZrqChecksumLength;
    const quint16 checksum = buffer.getUint16Val(checksumIndex);
    message->setChecksum(checksum);
    const int sum = sumRange(buffer, offset, checksumIndex);
    message->setIsValid(((sum + checksum) & 0xFFFF) == 0);
    return frameLength;
}

QRawData encodeMessage(const ZrqMessageGeneric& message)
{
    QRawData frame = encodeWithoutChecksum(message);
    frame.append(static_cast<unsigned short>(computeChecksum(frame) & 0xFFFF), true);
    return frame;
}

QRawData encodeMessageAsIs(const ZrqMessageGeneric& message)
{
    QRawData frame = encodeWithoutChecksum(message);
    frame.append(static_cast<unsigned short>(message.checksum()), true);
    return frame;
}

int computeChecksum(const QRawData& data)
{
    return -sumRange(data, 0, data.byteLen());
}

int computeChecksum(const QRawData& data, int count)
{
    return -sumRange(data, 0, qBound(0, count, data.byteLen()));
}

int computeChecksum(const QRawData& data, unsigned int from, unsigned int to)
{
    const unsigned int length = static_cast<unsigned int>(data.byteLen());
    const unsigned int end = qMin(to, length);
    if (from >= end) {
        return 0;
    }
    return -sumRange(data, static_cast<int>(from), static_cast<int>(end));
}
