/*
 * Decodes hex digits from text, orders Intel HEX lines and copies byte ranges backwards. The
 * decoders go through Ascii2Hex digit by digit, most significant first, so "3F" gives (3 << 4) |
 * 15 = 63.
 */
#include "QRawData_Utility.h"

namespace {

// Characters above U+00FF give 0, which is no hex digit.
char latin1At(const QString& text, int index)
{
    return text.at(index).toLatin1();
}

} // namespace

bool QRawData_Utility::IsValidHexChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

char QRawData_Utility::Ascii2Hex(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<char>(c - 'a' + 10);
    return 0;
}

unsigned char QRawData_Utility::Int8AtIndex(const QString& text, int index)
{
    return static_cast<unsigned char>(
        (Ascii2Hex(latin1At(text, index)) << 4) | Ascii2Hex(latin1At(text, index + 1)));
}

unsigned short QRawData_Utility::Int16AtIndex(const QString& text, int index)
{
    unsigned int value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 4) | static_cast<unsigned int>(Ascii2Hex(latin1At(text, index + i)));
    return static_cast<unsigned short>(value);
}

// A strict ordering, as std::sort needs: of two end-of-file lines neither sorts before the other.
// Addresses compare as text, which matches their numeric order as long as the digits share one
// letter case.
bool QRawData_Utility::HexSort(const QString& first, const QString& second)
{
    const QString firstType = first.mid(7, 2);
    const QString secondType = second.mid(7, 2);
    if (firstType == QLatin1String("01"))
        return false;
    if (secondType == QLatin1String("01"))
        return true;
    if (firstType == secondType)
        return first.mid(3, 4) < second.mid(3, 4);
    return firstType < secondType;
}

QByteArray QRawData_Utility::midReversedByteArray(const QByteArray& bytes, int count, int start)
{
    QByteArray result;
    // The 64-bit position keeps start + count from overflowing. Positions outside the array are
    // skipped. From 10 20 30 40, count 2 and start 1 give 30 20.
    for (qint64 pos = static_cast<qint64>(start) + count - 1; pos >= start; --pos) {
        if (pos >= 0 && pos < bytes.size())
            result.append(bytes.at(static_cast<int>(pos)));
    }
    return result;
}
