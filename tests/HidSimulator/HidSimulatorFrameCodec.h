#pragma once

#include "HidSimulatorTypes.h"
#include "hidsimulator_global.h"

#include <QByteArray>
#include <QtGlobal>

// The simulated device's own reading and writing of frames: start byte (0x55, or 0xAA on
// input), 16-bit big-endian count of the bytes of command type, operation code and data, command
// type, operation code, data, and a 16-bit big-endian checksum that brings the 16-bit sum of the
// whole frame to 0. Written apart from the program's codec, so that a fault there is not mirrored
// here and hidden.
class HIDSIMULATOR_EXPORT HidSimulatorFrameCodec
{
public:
    HidSimulatorFrameCodec() = delete;

    static constexpr quint8 kStartByte = 0x55;
    static constexpr quint8 kAlternateStartByte = 0xAA;

    enum class Outcome {
        // Byte 0 is no start byte: drop it and look again.
        NotAFrame,
        // The frame has not all arrived yet.
        Incomplete,
        // A whole frame (valid or not) of `length` bytes.
        Complete,
    };

    struct Result
    {
        Outcome outcome = Outcome::NotAFrame;
        int length = 0;
        HidSimulatorFrame frame;
    };

    // Reads the frame at the start of bytes. A count below 2 announces the short form: start
    // byte, count, command type and checksum, 6 bytes in all, with no operation code.
    static Result decode(const QByteArray& bytes);

    // The whole frame, with the count taken from the data and a valid checksum.
    static QByteArray encode(quint8 commandType, quint8 operationCode, const QByteArray& data,
        quint8 startByte = kStartByte);

    // The checksum that follows bytes: the two's complement of their 16-bit sum.
    static quint16 checksum(const QByteArray& bytes);
};
