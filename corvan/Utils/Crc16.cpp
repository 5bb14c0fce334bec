/*
 * Computes a CRC-16 a whole word at a time instead of bit by bit. The matrix is worked out at
 * compile time and copied into each calculator; raw data and single values then pass through
 * KVBCRC16, which chains NextCRC16 from 0xFFFF.
 */
#include "Crc16.h"

#include "CrcFile.h"
#include "QRawData.h"

#include <QVector>

#include <array>
#include <cstring>

namespace {

using Matrix = std::array<std::array<unsigned short, 8>, 16>;

// Register advanced by 16 zero bits, polynomial 0x1021, most significant bit first.
constexpr unsigned int advance16(unsigned int value)
{
    for (int shift = 0; shift < 16; ++shift)
        value = (value & 0x8000) ? ((value << 1) ^ 0x1021) & 0xFFFF : (value << 1) & 0xFFFF;
    return value;
}

constexpr Matrix makeMatrix()
{
    Matrix matrix {};
    for (int row = 0; row < 16; ++row) {
        int slot = 0;
        for (int input = 15; input >= 0; --input) {
            // Input bit 0 advances to 0x1021, so it is listed in rows 0, 5 and 12. A ninth entry
            // in a row would stop compilation, as the matrix is a constant expression.
            if ((advance16(1u << input) >> row) & 1)
                matrix[row][slot++] = static_cast<unsigned short>(input);
        }
        // 16 is no valid bit number, so NextCRC16 skips these slots.
        while (slot < 8)
            matrix[row][slot++] = 16;
    }
    return matrix;
}

constexpr Matrix kCrc16Matrix = makeMatrix();

constexpr bool rowIs(int row, std::array<unsigned short, 8> expected)
{
    for (int slot = 0; slot < 8; ++slot) {
        if (kCrc16Matrix[row][slot] != expected[slot])
            return false;
    }
    return true;
}

static_assert(rowIs(0, {12, 11, 8, 4, 0, 16, 16, 16}) && rowIs(4, {15, 12, 8, 4, 16, 16, 16, 16})
        && rowIs(5, {13, 12, 11, 9, 8, 5, 4, 0}),
    "CRC-16 matrix does not match polynomial 0x1021");

} // namespace

Crc16::Crc16()
{
    for (int row = 0; row < 16; ++row)
        std::memcpy(m_matrix[row], kCrc16Matrix[row].data(), sizeof(m_matrix[row]));
}

int Crc16::KVBCRC16(unsigned short* words, unsigned int count) const
{
    // A CRC lies within 0 to 0xFFFF, so -1 cannot be mistaken for one.
    if (count == 0)
        return -1;
    unsigned short crc = 0xFFFF;
    for (unsigned int i = 0; i < count; ++i)
        crc = NextCRC16(crc, words[i]);
    return crc;
}

unsigned short Crc16::NextCRC16(unsigned short crc, unsigned short word) const
{
    // The step is linear, so register and word can be merged first: 0xFFFF with word 0xFFFE leaves
    // 1, which gives 0x1021.
    const unsigned int x = (crc ^ word) & 0xFFFF;
    unsigned int next = 0;
    for (int row = 0; row < 16; ++row) {
        unsigned int bit = 0;
        for (const unsigned short input : m_matrix[row]) {
            if (input <= 15)
                bit ^= (x >> input) & 1;
        }
        next |= bit << row;
    }
    return static_cast<unsigned short>(next);
}

int Crc16::calculateFromRawData(const QRawData& data) const
{
    // Five bytes make two words; the fifth is ignored. Bytes 0x12, 0x34 form 0x1234.
    const int count = data.byteLen() / 2;
    if (count == 0)
        return -1;
    QVector<unsigned short> words(count);
    for (int i = 0; i < count; ++i)
        words[i] = static_cast<unsigned short>((data.at(2 * i) << 8) | data.at(2 * i + 1));
    return KVBCRC16(words.data(), static_cast<unsigned int>(count));
}

int Crc16::calculateFromByte(unsigned short value) const
{
    return KVBCRC16(&value, 1);
}

int Crc16::calculateFromFile(const QString& path) const
{
    return crcOfFile(*this, path);
}
