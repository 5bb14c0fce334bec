/*
 * Turns byte arrays into hex, printable or bit text, tests their characters, copies them out and
 * computes checksums. It keeps no state, so calls need no order. The bit string is built from the
 * bit array, and both additive checksums negate one shared byte sum.
 */
#include "QByteArrayHelper.h"

#include <cstring>

namespace {

qint64 byteSum(const QByteArray& bytes)
{
    qint64 sum = 0;
    // Where char is signed, 0xFF would add -1 instead of 255 without the cast.
    for (const char byte : bytes)
        sum += static_cast<unsigned char>(byte);
    return sum;
}

} // namespace

QString QByteArrayHelper::toHexString(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString QByteArrayHelper::toPrintableString(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x14 && byte <= 0x7E) {
            text.append(QLatin1Char(c));
        } else {
            text.append(QLatin1Char('['));
            text.append(QString::fromLatin1(QByteArray(1, c).toHex()));
            text.append(QLatin1Char(']'));
        }
    }
    return text;
}

QBitArray QByteArrayHelper::toBitArray(const QByteArray& bytes)
{
    QBitArray bits(bytes.size() * 8);
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes.at(i));
        for (int j = 0; j < 8; ++j)
            bits.setBit(8 * i + j, (byte >> j) & 1);
    }
    return bits;
}

QString QByteArrayHelper::toBitString(const QByteArray& bytes)
{
    const QBitArray bits = toBitArray(bytes);
    QString text;
    text.reserve(bits.size());
    // Each byte reads lowest bit first, so 0x01 gives "10000000".
    for (int b = 0; b < bits.size(); ++b)
        text.append(bits.testBit(b) ? QLatin1Char('1') : QLatin1Char('0'));
    return text;
}

bool QByteArrayHelper::isLetterOrNumber(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // The byte value is taken as a Latin-1 code point: 0xE9 (é) passes, 0xD7 (×) fails.
            if (!QChar(static_cast<ushort>(byte)).isLetterOrNumber())
                return false;
        } else if (!((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
                       || (byte >= '0' && byte <= '9'))) {
            return false;
        }
    }
    // An empty array passes too.
    return true;
}

bool QByteArrayHelper::isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QByteArray QByteArrayHelper::getReversedMidByteArray(const QByteArray& bytes, int count, int start)
{
    QByteArray result;
    // For "abcde", count 3 and start 1 this visits 3, 2, 1 and gives "dcb". The 64-bit sum cannot
    // overflow, and positions outside the array are skipped.
    for (qint64 pos = static_cast<qint64>(start) + count - 1; pos >= start; --pos) {
        if (pos >= 0 && pos < bytes.size())
            result.append(bytes.at(static_cast<int>(pos)));
    }
    return result;
}

bool QByteArrayHelper::byteArrayToUint8(
    const QByteArray& bytes, unsigned char* destination, int capacity)
{
    if (capacity < 0 || bytes.size() > capacity)
        return false;
    // An empty array skips memcpy, so destination may then be null.
    if (!bytes.isEmpty())
        std::memcpy(destination, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

char QByteArrayHelper::checksum(const QByteArray& bytes)
{
    // XOR of the bytes: 0x12 and 0x34 give 0x26, an empty array 0.
    char value = 0;
    for (const char byte : bytes)
        value = static_cast<char>(value ^ byte);
    return value;
}

int QByteArrayHelper::checksum8(const QByteArray& bytes)
{
    // The result lies in -255..0: 0xFF and 0x02 sum to 257, leaving 1, so -1 is returned.
    return -static_cast<int>(byteSum(bytes) % 256);
}

int QByteArrayHelper::checksum16(const QByteArray& bytes)
{
    return static_cast<int>(-byteSum(bytes));
}
