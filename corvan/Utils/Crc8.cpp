/*
 * Computes an 8-bit checksum through a 256-entry lookup table that the compiler builds and checks
 * against known entries. Each calculator copies that table at construction, and its calculations
 * only read the copy. The file route ends in the same raw-data loop.
 */
#include "Crc8.h"

#include "CrcFile.h"
#include "QRawData.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<unsigned char, 256> makeTable()
{
    std::array<unsigned char, 256> table {};
    for (int i = 0; i < 256; ++i) {
        unsigned int value = static_cast<unsigned int>(i);
        for (int shift = 0; shift < 8; ++shift)
            value = (value & 0x80) ? ((value << 1) ^ 0x07) & 0xFF : (value << 1) & 0xFF;
        table[i] = static_cast<unsigned char>(value);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kCrc8Table = makeTable();

static_assert(kCrc8Table[0x01] == 0x07 && kCrc8Table[0x02] == 0x0E && kCrc8Table[0x80] == 0x89
        && kCrc8Table[0xFF] == 0xF3,
    "CRC-8 table does not match polynomial 0x07");

} // namespace

Crc8::Crc8()
{
    std::memcpy(m_table, kCrc8Table.data(), sizeof(m_table));
}

int Crc8::calculateFromRawData(const QRawData& data) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.byteArray().constData());
    unsigned char crc = 0;
    const int n = data.byteLen();
    // The bytes 01 02 give m_table[0x01] = 0x07, then m_table[0x07 ^ 0x02] = m_table[0x05] = 0x1B.
    // No bytes give 0.
    for (int i = 0; i < n; ++i)
        crc = m_table[crc ^ bytes[i]];
    return crc;
}

int Crc8::calculateFromByte(unsigned char byte) const
{
    return m_table[byte];
}

int Crc8::calculateFromFile(const QString& path) const
{
    return crcOfFile(*this, path);
}
