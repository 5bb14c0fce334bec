/*
 * Holds a run of bytes and reads, changes, compares and converts it as integers, hex text, strings
 * and single bits. Byte indexes count from the front, while bit numbers count from the lowest bit
 * of the last byte, so the whole buffer reads as one big-endian number. The integer methods put
 * the high byte first, and the Unicode string methods put the low byte first. The length lock is
 * looked at by setByteLen and setHexString; appending, prepending and inserting change the length
 * without asking it. The methods that test their range log a warning and then throw
 * std::invalid_argument, except the bit setters, which warn and either grow the buffer or return.
 */
#include "QRawData.h"

#include "Crc16.h"
#include "Crc32.h"
#include "Crc8.h"
#include "QByteArrayHelper.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Takes two texts because the logged one and the thrown one differ for several callers. Being
// noreturn, it lets the callers go straight on to the access after their test.
[[noreturn]] void throwRangeError(const char* warning, const char* exceptionText)
{
    qWarning("%s", warning);
    throw std::invalid_argument(exceptionText);
}

// Range tests run in 64 bits so that index + len cannot overflow.
bool endsPast(int index, int len, int byteLen)
{
    // With index 2147483647 and len 1 the sum is 2147483648, which an int could not hold. Only the
    // end is tested here: a negative index passes, so callers that must refuse one test it
    // themselves.
    return static_cast<qint64>(index) + len > byteLen;
}

} // namespace

QRawData::QRawData() = default;

// A negative length gives an empty buffer; otherwise all bytes start as zero.
QRawData::QRawData(int byteLen) : m_bytes(qMax(byteLen, 0), '\0') { }

QRawData::QRawData(int byteLen, unsigned char value)
    : m_bytes(qMax(byteLen, 0), static_cast<char>(value))
{
}

QRawData::QRawData(const QByteArray& bytes, int index) : m_bytes(bytes.mid(index)) { }

// QByteArray::mid cuts a range that runs past the end instead of failing, and a len of -1 takes
// everything from index on.
QRawData::QRawData(const QByteArray& bytes, int index, int len) : m_bytes(bytes.mid(index, len)) { }

// Copies the data. By QByteArray's rules a null pointer gives an empty buffer and a negative len
// reads up to the first zero byte.
QRawData::QRawData(const char* data, int len) : m_bytes(data, len) { }

// Copies the bytes only; the other buffer's length lock is not taken over.
QRawData::QRawData(const QRawData& other) : m_bytes(other.m_bytes) { }

QRawData::QRawData(const QString& hexText)
{
    // Text that setHexString refuses (null or of odd length) leaves the new buffer empty, with no
    // error to the caller.
    setHexString(hexText);
}

QRawData& QRawData::operator=(const QRawData& other)
{
    // The lock of this buffer is kept and not consulted.
    if (m_bytes != other.m_bytes)
        m_bytes = other.m_bytes;
    return *this;
}

int QRawData::byteLen() const
{
    return m_bytes.size();
}

void QRawData::setByteLen(int byteLen)
{
    // A locked buffer throws here even when the new length equals the old one.
    verifyByteLenLock();
    const int oldLen = m_bytes.size();
    m_bytes.resize(qMax(byteLen, 0));
    // QByteArray::resize leaves added bytes undefined, so they are cleared here: growing from 4 to
    // 6 zeroes bytes 4 and 5. Shrinking needs no fill.
    if (byteLen > oldLen)
        std::fill(m_bytes.begin() + oldLen, m_bytes.end(), '\0');
}

void QRawData::setByteLenIsLocked(bool locked)
{
    m_byteLenIsLocked = locked;
}

bool QRawData::byteLenIsLocked() const
{
    return m_byteLenIsLocked;
}

void QRawData::verifyByteLenLock() const
{
    if (m_byteLenIsLocked)
        throw std::invalid_argument("ByteLen is locked");
}

void QRawData::setByteArray(const QByteArray& bytes)
{
    m_bytes = bytes;
}

// Clears the contents but keeps the length, so it also suits a locked buffer.
void QRawData::reset()
{
    m_bytes.fill('\0');
}

// The cast keeps bytes from 0x80 up positive, which the shifting and combining in the integer
// getters rely on: 0xFF reads as 255, not -1.
unsigned char QRawData::at(int index) const
{
    // No range test: callers check byteLen first.
    return static_cast<unsigned char>(m_bytes.constData()[index]);
}

// Never grows the buffer, unlike setBitValue with a byte index past the end.
void QRawData::setAt(int index, unsigned char value)
{
    if (index < 0 || index >= m_bytes.size())
        throwRangeError("RawData::setAt(int) error", "RawData::setAt(int) error");
    m_bytes[index] = static_cast<char>(value);
}

QString QRawData::hexString() const
{
    return QString::fromLatin1(m_bytes.toHex());
}

QString QRawData::toString() const
{
    return hexString();
}

// Refuses silently: whenever the text is not accepted, the buffer stays as it was.
void QRawData::setHexString(const QString& hexText)
{
    // Empty text that is not null passes this test and clears an unlocked buffer.
    if (hexText.isNull() || hexText.size() % 2 != 0)
        return;
    if (hexText.size() / 2 != m_bytes.size()) {
        // The lock's exception is turned into a plain return, so callers of this method never see
        // it.
        try {
            verifyByteLenLock();
        } catch (const std::invalid_argument&) {
            return;
        }
    }
    // Characters that are no hex digits are skipped, so the text's length alone does not fix
    // the decoded one: a locked buffer keeps its length either way.
    const QByteArray decoded = QByteArray::fromHex(hexText.toLatin1());
    // A locked buffer of 2 bytes given "12zz" passes the first length test (4 / 2 = 2), but only
    // 0x12 is decoded, so the text is refused here.
    if (m_byteLenIsLocked && decoded.size() != m_bytes.size())
        return;
    m_bytes = decoded;
}

// The bytes of the argument are themselves the characters of hex text: 0x31 0x46, which is "1F",
// gives the single byte 0x1F.
QRawData QRawData::readFromHex(const QRawData& hexText)
{
    QRawData result;
    result.m_bytes = QByteArray::fromHex(hexText.m_bytes);
    return result;
}

// False only when the text holds a character below 0x20, such as a tab or a line feed. Hex digits
// are not asked for: "xyz" and an empty text both give true.
bool QRawData::isValidHexString(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

unsigned char QRawData::getUint8Val(int index) const
{
    if (index < 0 || index >= m_bytes.size())
        throwRangeError("RawData.getUInt8Val Invalid len!", "RawData.getUInt8Val -> Invalid len.");
    return at(index);
}

// High byte first: 0x12 0x34 gives 0x1234. The last index that passes is the length minus 2.
unsigned short QRawData::getUint16Val(int index) const
{
    if (index < 0 || endsPast(index, 2, m_bytes.size()))
        throwRangeError(
            "RawData.getUInt16Val Invalid len!", "RawData.getUint16Val -> Invalid len.");
    return static_cast<unsigned short>((at(index) << 8) | at(index + 1));
}

unsigned int QRawData::getUint32Val(int index) const
{
    if (index < 0 || endsPast(index, 4, m_bytes.size()))
        throwRangeError("RawData.getBitVal Invalid len!", "RawData.getUint32Val -> Invalid len.");
    unsigned int value = 0;
    // Each turn moves the bytes read so far up by eight bits and puts the next one below: 00 00 01
    // 02 gives 258.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | at(index + i);
    return value;
}

unsigned long long QRawData::getUint64Val(int index) const
{
    if (index < 0 || endsPast(index, 8, m_bytes.size()))
        throwRangeError("RawData.getBitVal Invalid len!", "RawData.getUInt64Val -> Invalid len.");
    unsigned long long value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | at(index + i);
    return value;
}

// Reads an unsigned number of len bytes in either byte order. A result of 0 can mean zero bytes, a
// len of 0 or a value too large for an int, and the caller cannot tell these apart.
int QRawData::getVal(int index, int len, enEndianess order) const
{
    if (endsPast(index, len, m_bytes.size()))
        throwRangeError("RawData.getBitVal Invalid len!", "RawData.getBitVal -> Invalid len.");
    // Works on a copy, so reversing it for little endian leaves the buffer alone.
    QByteArray range = m_bytes.mid(index, len);
    if (order == enEndianess_LittleEndian)
        std::reverse(range.begin(), range.end());
    // Same result as reading the hex text with QByteArray::toInt(base 16): values that do not
    // fit in 31 bits give 0.
    qint64 value = 0;
    // The limit is tested after each byte, so value never comes near 64 bits however long the
    // range is. Leading zeros do no harm: 00 7F FF FF FF gives 2147483647, while 80 00 00 00 gives
    // 0.
    for (const char byte : qAsConst(range)) {
        value = (value << 8) | static_cast<unsigned char>(byte);
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<int>(value);
}

// Writes the low len bytes of the value, high byte first, and drops what does not fit: 0x123456
// with a len of 2 writes 34 56. The overloads for the other integer types all end here.
void QRawData::setVal(int index, int len, unsigned long long value)
{
    if (index < 0 || endsPast(index, len, m_bytes.size()))
        throwRangeError(
            "RawData::setVal(int, int, qint64) error", "RawData::setVal(int, int, qint64) error");
    // Fields wider than 8 bytes are filled in front with the sign of the 64-bit value.
    const char extension = static_cast<qint64>(value) < 0 ? '\xff' : '\0';
    // k counts from the least significant byte, which stands last in the field. The test for k
    // below 8 also keeps the shift under 64 bits, beyond which it would be undefined.
    for (int k = 0; k < len; ++k) {
        const int pos = index + len - 1 - k;
        m_bytes[pos] = k < 8 ? static_cast<char>((value >> (8 * k)) & 0xFF) : extension;
    }
}

// Widening through long long carries the sign into wide fields: -2 with a len of 4 writes FF FF FF
// FE. The unsigned overloads fill with zeros instead, so 0xFE writes 00 00 00 FE.
void QRawData::setVal(int index, int len, signed char value)
{
    setVal(index, len, static_cast<unsigned long long>(static_cast<long long>(value)));
}

void QRawData::setVal(int index, int len, unsigned char value)
{
    setVal(index, len, static_cast<unsigned long long>(value));
}

void QRawData::setVal(int index, int len, short value)
{
    setVal(index, len, static_cast<unsigned long long>(static_cast<long long>(value)));
}

void QRawData::setVal(int index, int len, unsigned short value)
{
    setVal(index, len, static_cast<unsigned long long>(value));
}

void QRawData::setVal(int index, int len, int value)
{
    setVal(index, len, static_cast<unsigned long long>(static_cast<long long>(value)));
}

void QRawData::setVal(int index, int len, unsigned int value)
{
    setVal(index, len, static_cast<unsigned long long>(value));
}

// long has 32 or 64 bits depending on the platform; widening it first gives the same bytes on
// both.
void QRawData::setVal(int index, int len, long value)
{
    setVal(index, len, static_cast<unsigned long long>(static_cast<long long>(value)));
}

// A range past the end is cut short rather than refused, unlike in getUnicodeStringVal.
QString QRawData::getStringVal(int index, int len) const
{
    // fromLatin1 of a QByteArray stops at the first zero byte and keeps a null array null.
    return QString::fromLatin1(m_bytes.mid(index, len));
}

void QRawData::setVal(int index, int len, const QString& text, char fill)
{
    if (index < 0 || endsPast(index, len, m_bytes.size()))
        throwRangeError("RawData::setVal(int, int, QString char) error",
            "RawData::setVal(int, int, QString, QChar) error");
    // rightJustified puts the fill in front: "42" with a len of 4 and '0' is written as "0042".
    // Longer text keeps its first len characters.
    const QString padded
        = text.size() < len ? text.rightJustified(len, QChar::fromLatin1(fill)) : text;
    for (int k = 0; k < len; ++k) {
        // Only characters up to 0xFF fit in one byte. Others become a zero byte, at which
        // getStringVal stops reading.
        const ushort code = padded.at(k).unicode();
        m_bytes[index + k] = code <= 0xFF ? static_cast<char>(code) : '\0';
    }
}

void QRawData::setVal(int index, int len, const QString& text)
{
    setVal(index, len, text, ' ');
}

// Reads UTF-16 with the low byte first, up to a zero unit or the end of the range; len counts
// bytes, not characters. 41 00 42 00 00 00 gives "AB".
QString QRawData::getUnicodeStringVal(int index, int len) const
{
    if (endsPast(index, len, m_bytes.size()))
        throwRangeError("RawData.getUnicodeStringVal Invalid len!",
            "RawData.getUnicodeStringVal -> Invalid len.");
    const QByteArray range = m_bytes.mid(index, len);
    QVector<ushort> units;
    units.reserve(range.size() / 2 + 1);
    for (int i = 0; i < range.size(); i += 2) {
        const ushort low = static_cast<unsigned char>(range.at(i));
        // With an odd len the last byte has no partner and is read as a unit with a zero high
        // byte.
        const ushort high = i + 1 < range.size() ? static_cast<unsigned char>(range.at(i + 1)) : 0;
        const ushort unit = static_cast<ushort>((high << 8) | low);
        if (unit == 0)
            break;
        units.append(unit);
    }
    return QString::fromUtf16(units.constData(), units.size());
}

// len counts bytes: "AB" with a len of 6 writes 41 00 42 00 00 00. Text of len / 2 units or more
// is cut to fit and gets no ending zero, and the last byte of an odd len is left as it was.
void QRawData::setUnicodeStringVal(int index, int len, const QString& text)
{
    if (index < 0 || endsPast(index, len, m_bytes.size()))
        throwRangeError("RawData::setUnicodeStringVal(int, int, const QString &) error",
            "RawData::setUnicodeStringVal(int, int, const QString &) error");
    // Units past the end of a shorter text are written as zeros, which end the text on reading.
    for (int k = 0; k < len / 2; ++k) {
        const ushort unit = k < text.size() ? text.at(k).unicode() : 0;
        m_bytes[index + 2 * k] = static_cast<char>(unit & 0xFF);
        m_bytes[index + 2 * k + 1] = static_cast<char>(unit >> 8);
    }
}

void QRawData::append(char value)
{
    m_bytes.append(value);
}

void QRawData::append(unsigned char value)
{
    m_bytes.append(static_cast<char>(value));
}

void QRawData::append(signed char value)
{
    m_bytes.append(static_cast<char>(value));
}

// Without bothBytes only the low byte is added: 0x1234 adds 34 instead of 12 34.
void QRawData::append(unsigned short value, bool bothBytes)
{
    if (bothBytes)
        m_bytes.append(static_cast<char>(value >> 8));
    m_bytes.append(static_cast<char>(value & 0xFF));
}

void QRawData::append(unsigned int value, bool allBytes)
{
    if (allBytes)
        appendUInt(value, 4);
    else
        m_bytes.append(static_cast<char>(value & 0xFF));
}

void QRawData::append(unsigned long long value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        m_bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// Adds the low count bytes, high byte first: 0x1234 with a count of 2 adds 12 34. The test for k
// below 4 keeps the shift within the value's 32 bits.
void QRawData::appendUInt(unsigned int value, int count)
{
    // Counts above 4 put zero bytes in front of the value's four bytes.
    for (int k = count - 1; k >= 0; --k)
        m_bytes.append(k < 4 ? static_cast<char>((value >> (8 * k)) & 0xFF) : '\0');
}

// Adds count copies of one byte, not a number of count bytes.
void QRawData::append(int count, char value)
{
    m_bytes.insert(m_bytes.size(), count, value);
}

void QRawData::appendBytes(const unsigned char* data, int count)
{
    appendBytes(reinterpret_cast<const char*>(data), count);
}

void QRawData::appendBytes(const char* data, int count)
{
    // QByteArray::append takes a negative length to mean text ending in a zero byte and would
    // measure it, so such counts are stopped here.
    if (count > 0)
        m_bytes.append(data, count);
}

void QRawData::append(const QByteArray& bytes)
{
    m_bytes.append(bytes);
}

void QRawData::append(const QRawData& other)
{
    m_bytes.append(other.m_bytes);
}

// Has no test for odd length as setHexString does: fromHex pairs the digits from the end, so "ABC"
// adds 0A BC.
void QRawData::append(const QString& hexText)
{
    m_bytes.append(QByteArray::fromHex(hexText.toLatin1()));
}

void QRawData::prepend(char value)
{
    m_bytes.prepend(value);
}

void QRawData::prepend(unsigned char value)
{
    m_bytes.prepend(static_cast<char>(value));
}

void QRawData::prepend(signed char value)
{
    m_bytes.prepend(static_cast<char>(value));
}

void QRawData::prepend(unsigned short value, bool bothBytes)
{
    // The low byte goes in first and the high byte then lands in front of it, so the order is the
    // same as with append: 0x1234 stands as 12 34.
    m_bytes.prepend(static_cast<char>(value & 0xFF));
    if (bothBytes)
        m_bytes.prepend(static_cast<char>(value >> 8));
}

void QRawData::prepend(unsigned int value, bool allBytes)
{
    if (!allBytes) {
        m_bytes.prepend(static_cast<char>(value & 0xFF));
        return;
    }
    QRawData front;
    front.appendUInt(value, 4);
    m_bytes.prepend(front.m_bytes);
}

void QRawData::prepend(const QByteArray& bytes)
{
    m_bytes.prepend(bytes);
}

void QRawData::prepend(const QRawData& other)
{
    m_bytes.prepend(other.m_bytes);
}

// An index past the end makes QByteArray extend the buffer up to it first.
void QRawData::insert(int index, unsigned char value)
{
    m_bytes.insert(index, static_cast<char>(value));
}

void QRawData::insert(int index, const QByteArray& bytes)
{
    m_bytes.insert(index, bytes);
}

void QRawData::insert(int index, const QRawData& other)
{
    m_bytes.insert(index, other.m_bytes);
}

// The length counts as well, so 00 01 is not equal to 01; the length lock does not count.
bool QRawData::operator==(const QRawData& other) const
{
    return m_bytes == other.m_bytes;
}

bool QRawData::operator!=(const QRawData& other) const
{
    return !(*this == other);
}

bool QRawData::equals(const QRawData& other) const
{
    return *this == other;
}

// Compares the buffers as unsigned big-endian numbers of any length: without leading zero digits,
// the one with more digits is larger. 12 34 is above FF, as "1234" has four digits and "ff" two.
bool QRawData::operator>(const QRawData& other) const
{
    const auto significant = [](const QByteArray& bytes) {
        QByteArray hex = bytes.toHex();
        int zeros = 0;
        while (zeros < hex.size() && hex.at(zeros) == '0')
            ++zeros;
        return hex.mid(zeros);
    };
    const QByteArray mine = significant(m_bytes);
    const QByteArray theirs = significant(other.m_bytes);
    if (mine.size() != theirs.size())
        return mine.size() > theirs.size();
    // With equally many digits, text order is number order, since toHex gives lower-case digits
    // and '0' to '9' come before 'a' to 'f' in ASCII.
    return mine > theirs;
}

bool QRawData::operator>=(const QRawData& other) const
{
    return *this > other || *this == other;
}

bool QRawData::operator<(const QRawData& other) const
{
    return !(*this >= other);
}

bool QRawData::operator<=(const QRawData& other) const
{
    return !(*this > other);
}

// Lines the buffers up at their last bytes and keeps this one's length. 11 22 33 with 0F F0 gives
// 11 2D C3; extra front bytes of a longer operand are ignored.
QRawData& QRawData::operator^=(const QRawData& other)
{
    const int n = m_bytes.size();
    const int m = other.m_bytes.size();
    for (int k = 0; k < qMin(n, m); ++k)
        m_bytes[n - 1 - k] = static_cast<char>(m_bytes.at(n - 1 - k) ^ other.m_bytes.at(m - 1 - k));
    return *this;
}

QRawData QRawData::xorWith0xFFData() const
{
    QRawData result;
    result.m_bytes = m_bytes;
    for (char& byte : result.m_bytes)
        byte = static_cast<char>(byte ^ 0xFF);
    return result;
}

bool QRawData::getBitVal(int byteIndex, int bit) const
{
    if (byteIndex < 0 || byteIndex >= m_bytes.size() || bit < 0 || bit > 7)
        throwRangeError("RawData.getBitVal Invalid len!", "RawData.getBitVal -> Invalid len.");
    return (at(byteIndex) >> bit) & 1;
}

// In a buffer of two bytes, bit 9 is bit 1 of byte 0 (2 - 1 - 9 / 8 = 0). A negative number or one
// past the first byte yields an index or bit that the byte overload refuses by throwing.
bool QRawData::getBitVal(int bitNumber) const
{
    return getBitVal(m_bytes.size() - 1 - bitNumber / 8, bitNumber % 8);
}

// A byte index past the end grows the buffer, even when the bit is being cleared. With 2 bytes,
// setting bit 0 of byte 4 appends three zero bytes and makes the last one 01. A negative index or
// a bit outside 0 to 7 only warns.
void QRawData::setBitValue(int byteIndex, int bit, bool value)
{
    if (byteIndex < 0 || byteIndex >= m_bytes.size() || bit < 0 || bit > 7) {
        qWarning("setBitValue(int, int, bool): out of range");
        // A buffer's length is an int: the last index cannot be grown to.
        const qint64 length = static_cast<qint64>(byteIndex) + 1;
        if (byteIndex < 0 || bit < 0 || bit > 7 || length > std::numeric_limits<int>::max())
            return;
        // Grows the buffer up to the index; the bytes in between are zero.
        m_bytes.append(QByteArray(static_cast<int>(length - m_bytes.size()), '\0'));
        m_bytes[byteIndex] = value ? static_cast<char>(1 << bit) : '\0';
        return;
    }
    const char mask = static_cast<char>(1 << bit);
    if (value)
        m_bytes[byteIndex] = static_cast<char>(m_bytes.at(byteIndex) | mask);
    else
        m_bytes[byteIndex] = static_cast<char>(m_bytes.at(byteIndex) & ~mask);
}

void QRawData::setBitValue(int bitNumber, bool value)
{
    // A negative bit number would stand past the last byte: refused, the buffer never grown for
    // it. Bit numbers past the first byte give a negative index, which the byte overload refuses.
    if (bitNumber < 0) {
        qWarning("setBitValue(int, int, bool): out of range");
        return;
    }
    // With two bytes, bit 20 gives 2 - 1 - 2 = -1, so the call warns and changes nothing: this
    // overload cannot grow the buffer.
    const qint64 byteIndex = static_cast<qint64>(m_bytes.size()) - 1 - bitNumber / 8;
    setBitValue(static_cast<int>(qMax<qint64>(byteIndex, -1)), bitNumber % 8, value);
}

// Highest bit first, with a space after each digit, the last one included: bits 0 to 3 of 0x05
// give "0 1 0 1 ". A bit outside the buffer throws.
QString QRawData::getStringBitRange(int firstBit, int count) const
{
    QString text;
    for (qint64 b = static_cast<qint64>(firstBit) + count - 1; b >= firstBit; --b) {
        text.append(getBitVal(static_cast<int>(b)) ? QLatin1Char('1') : QLatin1Char('0'));
        text.append(QLatin1Char(' '));
    }
    return text;
}

// Copies bits to the same bit numbers, so both buffers are lined up at their last bytes. Bits past
// this buffer's first byte are left out, but a source that is too short throws from getBitVal
// after the lower bits were already copied.
void QRawData::setBitRange(const QRawData& source, int firstBit, int count)
{
    const qint64 bitCount = static_cast<qint64>(m_bytes.size()) * 8;
    for (qint64 b = firstBit; b < static_cast<qint64>(firstBit) + count && b < bitCount; ++b)
        setBitValue(static_cast<int>(b), source.getBitVal(static_cast<int>(b)));
}

// The bit number of the byte's lowest bit: in a buffer of 4 bytes, byte 1 starts at (4 - 1) * 8 -
// 8 = 16.
int QRawData::byteIndex2BitOffset(int byteIndex) const
{
    return (m_bytes.size() - byteIndex) * 8 - 8;
}

// Bit 0 of the result is the lowest bit of the last byte, the same numbering as getBitVal.
// bitArray2ByteArray must keep to it to undo this.
QBitArray QRawData::byteArray2BitArray(const QByteArray& bytes) const
{
    const int n = bytes.size();
    QBitArray bits(n * 8);
    for (int b = 0; b < n * 8; ++b)
        bits.setBit(b, (static_cast<unsigned char>(bytes.at(n - 1 - b / 8)) >> (b % 8)) & 1);
    return bits;
}

QBitArray QRawData::bitArray() const
{
    return byteArray2BitArray(m_bytes);
}

QByteArray QRawData::bitArray2ByteArray(const QBitArray& bits) const
{
    const int m = bits.size();
    // Rounds up to whole bytes: 12 bits take 2 bytes, and the upper four bits of the first one
    // stay zero.
    const int n = (m + 7) / 8;
    QByteArray bytes(n, '\0');
    for (int b = 0; b < m; ++b) {
        if (bits.testBit(b))
            bytes[n - 1 - b / 8] = static_cast<char>(bytes.at(n - 1 - b / 8) | (1 << (b % 8)));
    }
    return bytes;
}

void QRawData::setBitArray(const QBitArray& bits)
{
    m_bytes = bitArray2ByteArray(bits);
}

QRawData QRawData::getRange(int index, int len) const
{
    // An index equal to the length passes and gives an empty result; a len running past the end is
    // cut by mid.
    if (index > m_bytes.size())
        throwRangeError("RawData.GetRange() Invalid range!", "RawData.GetRange -> Invalid range.");
    QRawData result;
    result.m_bytes = m_bytes.mid(index, len);
    return result;
}

// A count above the length gives the whole buffer.
QRawData QRawData::right(int count) const
{
    if (count < 0)
        throwRangeError("RawData.right() Invalid len!", "RawData.right -> Invalid len.");
    QRawData result;
    result.m_bytes = m_bytes.right(count);
    return result;
}

QRawData QRawData::reverse() const
{
    return reverse(m_bytes);
}

// Reverses the order of the bytes, not of the bits in them: 12 34 becomes 34 12.
QRawData QRawData::reverse(const QByteArray& bytes)
{
    QRawData result;
    result.m_bytes = bytes;
    std::reverse(result.m_bytes.begin(), result.m_bytes.end());
    return result;
}

QRawData QRawData::reverse(const QRawData& data)
{
    return reverse(data.m_bytes);
}

QRawData QRawData::reverse(const QString& hexText)
{
    return reverse(QRawData(hexText).m_bytes);
}

// Swaps the two halves of each group of 4 bytes and keeps the order inside a half: 11 22 33 44
// becomes 33 44 11 22. The result is added after what destination already holds.
bool QRawData::swapBytes(const QRawData& source, QRawData& destination, int index, int len)
{
    if (len < 0)
        len = source.byteLen();
    // Tested before anything is appended, so a false result leaves destination unchanged.
    if (len % 4 != 0)
        return false;
    destination.m_bytes.reserve(destination.m_bytes.size() + len);
    for (qint64 g = index; g < static_cast<qint64>(index) + len; g += 4) {
        const QRawData group = source.getRange(static_cast<int>(g), 4);
        destination.append(group.getRange(2, 2));
        destination.append(group.getRange(0, 2));
    }
    return true;
}

void QRawData::swapBytes(int index, int len)
{
    QRawData swapped;
    swapBytes(*this, swapped, index, len);
    m_bytes = swapped.m_bytes;
}

// Bytes from 0x20 to 0x7F appear as characters, the others as two hex digits with nothing to mark
// them: 41 0A gives "A0a". The bytes 41 30 61 give the same text, so it cannot be turned back.
QString QRawData::printableString() const
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(m_bytes.size() * 2);
    for (const char c : m_bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7F) {
            text.append(QLatin1Char(c));
        } else {
            text.append(QLatin1Char(digits[byte >> 4]));
            text.append(QLatin1Char(digits[byte & 0x0F]));
        }
    }
    return text;
}

// XOR of all bytes: 12 34 gives 26, and an empty buffer gives 0.
unsigned char QRawData::checksum() const
{
    unsigned char value = 0;
    for (const char byte : m_bytes)
        value ^= static_cast<unsigned char>(byte);
    return value;
}

int QRawData::checksum8() const
{
    return QByteArrayHelper::checksum8(m_bytes);
}

int QRawData::checksum82sComplement() const
{
    return checksum8();
}

int QRawData::checksum16() const
{
    return QByteArrayHelper::checksum16(m_bytes);
}

int QRawData::checksum32() const
{
    return checksum16();
}

int QRawData::calculateCrc8() const
{
    Crc8 crc;
    return crc.calculateFromRawData(*this);
}

int QRawData::calculateCrc16_CCITT() const
{
    Crc16 crc;
    return crc.calculateFromRawData(*this);
}

int QRawData::calculateCrc32() const
{
    Crc32 crc;
    return crc.calculateFromRawData(*this);
}

// Appends the hex digits to the string itself and returns it, so calls can be chained.
QString& operator<<(QString& text, const QRawData& data)
{
    text.append(data.hexString());
    return text;
}

QDebug operator<<(QDebug debug, const QRawData& data)
{
    // The settings stay with the returned stream, so what the caller writes after the buffer also
    // comes without added spaces or quotes.
    debug.nospace().noquote() << data.hexString();
    return debug;
}
