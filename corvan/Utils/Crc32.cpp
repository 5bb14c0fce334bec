#include "Crc32.h"

#include "CrcFile.h"
#include "QRawData.h"

Crc32::Crc32()
{
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int value = i;
        for (int shift = 0; shift < 8; ++shift)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        m_table[i] = value;
    }
}

int Crc32::calculateFromRawData(const QRawData& data) const
{
    unsigned int crc = 0xFFFFFFFFu;
    const int n = data.byteLen();
    for (int i = 0; i < n; ++i)
        crc = (crc >> 8) ^ m_table[(crc ^ data.at(i)) & 0xFF];
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

int Crc32::calculateFromFile(QString path) const
{
    return crcOfFile(*this, path);
}
