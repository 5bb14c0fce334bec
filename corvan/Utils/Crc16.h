#pragma once

#include "corvan_global.h"

#include <QString>

class QRawData;

// CRC-16 with polynomial 0x1021 and initial value 0xFFFF over big-endian 16-bit words, one word
// per step through the 16-bit advance matrix. An odd last byte is not covered.
class CORVAN_EXPORT Crc16
{
public:
    Crc16();

    // -1 when count is 0.
    int KVBCRC16(unsigned short* words, unsigned int count) const;
    unsigned short NextCRC16(unsigned short crc, unsigned short word) const;
    // -1 for fewer than two bytes.
    int calculateFromRawData(const QRawData& data) const;
    int calculateFromByte(unsigned short value) const;
    // -1 when the file cannot be opened or holds fewer than two bytes.
    int calculateFromFile(const QString& path) const;

private:
    // Row j lists, in descending order, the input bits whose XOR gives bit j of the next
    // register; slots above 15 are unused.
    unsigned short m_matrix[16][8];
};
