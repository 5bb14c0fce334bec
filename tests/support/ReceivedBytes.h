#pragma once

#include <QByteArray>

// Bytes as the receive parser may be handed them, the same in the tests and the benchmarks.
namespace ReceivedBytes {

// Noise of that size: start bytes among it, with byte counts of every kind.
inline QByteArray noise(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    quint32 seed = 12345;
    while (bytes.size() < size) {
        seed = seed * 1103515245u + 12345u;
        bytes.append(char(seed >> 16));
    }
    return bytes;
}

// The frame back to back, as many whole times as fit in that size.
inline QByteArray repeated(const QByteArray& frame, int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() + frame.size() <= size)
        bytes.append(frame);
    return bytes;
}

} // namespace ReceivedBytes
