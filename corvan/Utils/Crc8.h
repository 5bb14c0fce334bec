#pragma once

#include "corvan_global.h"

#include <QString>

class QRawData;

// CRC-8 with polynomial 0x07, initial value 0, no reflection and no final XOR.
class CORVAN_EXPORT Crc8
{
public:
    Crc8();

    int calculateFromRawData(const QRawData& data) const;
    int calculateFromByte(unsigned char byte) const;
    // -1 when the file cannot be opened.
    int calculateFromFile(const QString& path) const;

private:
    unsigned char m_table[256];
};
