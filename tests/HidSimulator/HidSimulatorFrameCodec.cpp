/*
 * Turns raw bytes into frames and frames into bytes, both resting on one 16-bit sum. decode looks
 * only at the front of the buffer and keeps no state, so a caller passes the unconsumed bytes
 * again once more arrive and drops result.length bytes after each outcome but Incomplete, which
 * leaves it 0.
 */
#include "HidSimulatorFrameCodec.h"

namespace {
// Start byte, two count bytes and the command type come before the operation code.
constexpr int kHeadLength = 4;
constexpr int kChecksumLength = 2;
constexpr int kShortFrameLength = kHeadLength + kChecksumLength;

quint8 byteAt(const QByteArray& bytes, int index)
{
    return quint8(bytes.at(index));
}

quint16 sumOf(const QByteArray& bytes, int count)
{
    // Overflow here is harmless, as only the low 16 bits are kept.
    quint32 sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += byteAt(bytes, i);
    }
    return quint16(sum & 0xFFFF);
}
} // namespace

HidSimulatorFrameCodec::Result HidSimulatorFrameCodec::decode(const QByteArray& bytes)
{
    Result result;
    if (bytes.isEmpty()
        || (byteAt(bytes, 0) != kStartByte && byteAt(bytes, 0) != kAlternateStartByte)) {
        result.outcome = Outcome::NotAFrame;
        result.length = 1;
        return result;
    }
    if (bytes.size() <= kHeadLength) {
        result.outcome = Outcome::Incomplete;
        return result;
    }
    const int count = (byteAt(bytes, 1) << 8) | byteAt(bytes, 2);
    const bool shortForm = count < 2;
    // The count already covers the command type, which is also in the head: a count of 2 gives 2 +
    // 4 + 1 = 7 bytes.
    const int length = shortForm ? kShortFrameLength : count + kHeadLength + 1;
    if (bytes.size() < length) {
        result.outcome = Outcome::Incomplete;
        return result;
    }

    HidSimulatorFrame& frame = result.frame;
    frame.bytes = bytes.left(length);
    frame.startOfFrame = byteAt(bytes, 0);
    frame.numberOfBytes = quint16(count);
    frame.commandType = byteAt(bytes, 3);
    if (!shortForm) {
        frame.operationCode = byteAt(bytes, 4);
        frame.data = bytes.mid(kHeadLength + 1, count - 2);
    }
    const int covered = length - kChecksumLength;
    const quint16 received = quint16((byteAt(bytes, covered) << 8) | byteAt(bytes, covered + 1));
    // The outer cast drops the carry: 55 00 02 01 00 sums to 0x0058, and adding its checksum
    // 0xFFA8 gives 0x10000, which must compare as 0. A mismatch still yields Complete.
    frame.isValid = quint16(sumOf(bytes, covered) + received) == 0;
    result.outcome = Outcome::Complete;
    result.length = length;
    return result;
}

QByteArray HidSimulatorFrameCodec::encode(
    quint8 commandType, quint8 operationCode, const QByteArray& data, quint8 startByte)
{
    const int count = data.size() + 2;
    QByteArray frame;
    frame.reserve(count + kHeadLength + 1);
    frame.append(char(startByte));
    frame.append(char((count >> 8) & 0xFF));
    frame.append(char(count & 0xFF));
    frame.append(char(commandType));
    frame.append(char(operationCode));
    frame.append(data);
    const quint16 check = checksum(frame);
    frame.append(char(check >> 8));
    frame.append(char(check & 0xFF));
    return frame;
}

quint16 HidSimulatorFrameCodec::checksum(const QByteArray& bytes)
{
    return quint16(-sumOf(bytes, bytes.size()));
}
