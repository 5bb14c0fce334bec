#pragma once

#include "corvan_global.h"

#include <QString>

class QRawData;

// Standard reflected CRC-32 (polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF).
// Results are the register's bit pattern in an int.
class CORVAN_EXPORT Crc32
{
public:
    Crc32();

    int calculateFromRawData(const QRawData& data) const;
    // -1 when the file cannot be opened, which equals the CRC 0xFFFFFFFF.
    int calculateFromFile(QString path) const;

private:
    unsigned int m_table[256];
};
