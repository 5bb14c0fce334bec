#pragma once

#include "corvan_global.h"

#include <QBitArray>
#include <QByteArray>
#include <QDebug>
#include <QMetaType>
#include <QString>

// Byte buffer of the device link. Multi-byte integer fields are big-endian; the hex text is two
// lower-case digits per byte. Range errors log a qWarning and throw std::invalid_argument.
// Copies share the bytes (implicitly shared QByteArray) and start unlocked.
class CORVAN_EXPORT QRawData
{
public:
    enum enEndianess { enEndianess_BigEndian = 0, enEndianess_LittleEndian = 1 };

    QRawData();
    explicit QRawData(int byteLen);
    QRawData(int byteLen, unsigned char value);
    QRawData(const QByteArray& bytes, int index);
    QRawData(const QByteArray& bytes, int index, int len);
    QRawData(const char* data, int len);
    QRawData(const QRawData& other);
    QRawData(const QString& hexText);

    QRawData& operator=(const QRawData& other);

    // Length, lock and whole content
    int byteLen() const;
    void setByteLen(int byteLen);
    void setByteLenIsLocked(bool locked);
    bool byteLenIsLocked() const;
    void verifyByteLenLock() const;
    void setByteArray(const QByteArray& bytes);
    const QByteArray& byteArray() const { return m_bytes; }
    void reset();

    // Index access
    unsigned char at(int index) const;
    void setAt(int index, unsigned char value);

    // Hex text
    QString hexString() const;
    QString toString() const;
    void setHexString(const QString& hexText);
    static QRawData readFromHex(const QRawData& hexText);
    static bool isValidHexString(const QString& text);

    // Integer fields
    unsigned char getUint8Val(int index) const;
    unsigned short getUint16Val(int index) const;
    unsigned int getUint32Val(int index) const;
    unsigned long long getUint64Val(int index) const;
    int getVal(int index, int len, enEndianess order = enEndianess_BigEndian) const;

    void setVal(int index, int len, unsigned long long value);
    void setVal(int index, int len, signed char value);
    void setVal(int index, int len, unsigned char value);
    void setVal(int index, int len, short value);
    void setVal(int index, int len, unsigned short value);
    void setVal(int index, int len, int value);
    void setVal(int index, int len, unsigned int value);
    void setVal(int index, int len, long value);

    // Text fields
    QString getStringVal(int index, int len) const;
    void setVal(int index, int len, const QString& text, char fill);
    void setVal(int index, int len, const QString& text);
    QString getUnicodeStringVal(int index, int len) const;
    void setUnicodeStringVal(int index, int len, const QString& text);

    // Appends, prepends and inserts; none consults the lock
    void append(char value);
    void append(unsigned char value);
    void append(signed char value);
    void append(unsigned short value, bool bothBytes);
    void append(unsigned int value, bool allBytes);
    void append(unsigned long long value);
    void appendUInt(unsigned int value, int count);
    void append(int count, char value);
    void appendBytes(const unsigned char* data, int count);
    void appendBytes(const char* data, int count);
    void append(const QByteArray& bytes);
    void append(const QRawData& other);
    void append(const QString& hexText);

    void prepend(char value);
    void prepend(unsigned char value);
    void prepend(signed char value);
    void prepend(unsigned short value, bool bothBytes);
    void prepend(unsigned int value, bool allBytes);
    void prepend(const QByteArray& bytes);
    void prepend(const QRawData& other);

    void insert(int index, unsigned char value);
    void insert(int index, const QByteArray& bytes);
    void insert(int index, const QRawData& other);

    // Comparison: == compares bytes, the ordering compares big-endian unsigned values
    bool operator==(const QRawData& other) const;
    bool operator!=(const QRawData& other) const;
    bool equals(const QRawData& other) const;
    bool operator>(const QRawData& other) const;
    bool operator>=(const QRawData& other) const;
    bool operator<(const QRawData& other) const;
    bool operator<=(const QRawData& other) const;

    // XOR aligned at the last bytes
    QRawData& operator^=(const QRawData& other);
    QRawData xorWith0xFFData() const;

    // Bits: bit number b is bit b % 8 of byte n - 1 - b / 8
    bool getBitVal(int byteIndex, int bit) const;
    bool getBitVal(int bitNumber) const;
    // Out of range: a Qt warning; a byte index past the end grows the buffer up to it (unless
    // its length would not fit an int), a negative index or bit number changes nothing.
    void setBitValue(int byteIndex, int bit, bool value);
    void setBitValue(int bitNumber, bool value);
    QString getStringBitRange(int firstBit, int count) const;
    void setBitRange(const QRawData& source, int firstBit, int count);
    int byteIndex2BitOffset(int byteIndex) const;
    QBitArray byteArray2BitArray(const QByteArray& bytes) const;
    QBitArray bitArray() const;
    QByteArray bitArray2ByteArray(const QBitArray& bits) const;
    void setBitArray(const QBitArray& bits);

    // Ranges and slices
    QRawData getRange(int index, int len) const;
    QRawData right(int count) const;
    QRawData reverse() const;
    static QRawData reverse(const QByteArray& bytes);
    static QRawData reverse(const QRawData& data);
    static QRawData reverse(const QString& hexText);
    static bool swapBytes(const QRawData& source, QRawData& destination, int index, int len);
    void swapBytes(int index, int len);

    QString printableString() const;

    // Checksums and CRCs
    unsigned char checksum() const;
    int checksum8() const;
    int checksum82sComplement() const;
    int checksum16() const;
    int checksum32() const;
    int calculateCrc8() const;
    int calculateCrc16_CCITT() const;
    int calculateCrc32() const;

    // Readers of C tables, Intel HEX files and 1-bit bitmaps; they never throw and give an
    // empty buffer on failure.
    static QRawData readFromHTableString(const QString& text);
    static QRawData readFromHFile(const QString& path);
    static QRawData readFromHFile(const QString& path, const QString& tableName);
    static QRawData readFromHexFile(const QString& path);
    static QRawData readFromBitmap1bit8Sweeping(const QString& path);

private:
    QByteArray m_bytes;
    bool m_byteLenIsLocked = false;
};

CORVAN_EXPORT QString& operator<<(QString& text, const QRawData& data);
CORVAN_EXPORT QDebug operator<<(QDebug debug, const QRawData& data);

Q_DECLARE_METATYPE(QRawData)
