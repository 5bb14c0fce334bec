/*
 * Builds byte buffers out of C table text, Intel HEX text and 1-bit pictures. The path versions of
 * readFromHFile load the whole file, cut out the text they want and leave the decoding to
 * readFromHTableString. The HEX reader works in two passes: it first collects the records and the
 * address span they cover, then lays them into one zero-filled image. The readers are static and
 * keep nothing between calls.
 */
#include "QRawData.h"
#include "QRawData_Utility.h"

#include "CorvanLimits.h"

#include <QFile>
#include <QImage>
#include <QRegExp>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QVector>

#include <algorithm>

namespace {

QStringList nonEmptyLines(const QString& text)
{
    return text.split(QRegExp(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
}

bool readTextFile(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *text = QTextStream(&file).readAll();
    return true;
}

} // namespace

// Collects two-digit 0x literals in text order and steps over whatever stands between them, so
// braces and commas need no parsing. The line "{ 0x1A, 0x2B }, // 0x3C" gives the bytes 1A 2B,
// because the scan of a line stops at its first slash.
QRawData QRawData::readFromHTableString(const QString& text)
{
    const QStringList lines = nonEmptyLines(text);
    QRawData result;
    if (lines.isEmpty()) {
        qWarning() << "WARNING: h table is empty";
        return result;
    }
    for (const QString& line : lines) {
        if (line.size() <= 3)
            continue;
        int i = 0;
        while (i + 3 < line.size()) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('/'))
                break;
            if (c == QLatin1Char('0') && line.at(i + 1) == QLatin1Char('x')
                && QRawData_Utility::IsValidHexChar(line.at(i + 2).toLatin1())
                && QRawData_Utility::IsValidHexChar(line.at(i + 3).toLatin1())) {
                result.append(QRawData_Utility::Int8AtIndex(line, i + 2));
                i += 4;
            } else {
                ++i;
            }
        }
    }
    return result;
}

QRawData QRawData::readFromHFile(const QString& path)
{
    QString text;
    if (!readTextFile(path, &text)) {
        qCritical() << "ERROR: can't open h file at path " << path;
        return QRawData();
    }
    return readFromHTableString(text);
}

// A null name takes the first table, the name "all" joins the tables, and another name looks for
// that name followed by square brackets. The patterns are strict about spacing: they want exactly
// one space between the equals sign and the brace, so "={" is not found.
QRawData QRawData::readFromHFile(const QString& path, const QString& tableName)
{
    QString text;
    if (!readTextFile(path, &text)) {
        qCritical() << "ERROR: can't open h file at path " << path;
        return QRawData();
    }

    if (tableName.isNull()) {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("(?<=\\=\\ \\{)[^\\}]*")).match(text);
        if (!match.hasMatch()) {
            qWarning() << "Can't find any table (first table)";
            return QRawData();
        }
        return readFromHTableString(match.captured(0));
    }

    if (tableName == QLatin1String("all")) {
        QRegularExpressionMatchIterator matches
            = QRegularExpression(QStringLiteral("\\ \\=\\ \\{([^\\}]+)\\}")).globalMatch(text);
        if (!matches.hasNext()) {
            qWarning() << "Can't find any table (all tables)";
            return QRawData();
        }
        // The tables follow each other in file order.
        QRawData result;
        while (matches.hasNext())
            result.append(readFromHTableString(matches.next().captured(0)));
        return result;
    }

    // The name is put into the pattern as it is, so it may itself hold pattern characters.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("%1\\[.*?\\]\\ \\=\\ \\{([^\\}]+)\\}").arg(tableName))
              .match(text);
    if (!match.hasMatch()) {
        qWarning() << "Can't find any table (first table)";
        return QRawData();
    }
    return readFromHTableString(match.captured(0));
}

QRawData QRawData::readFromHexFile(const QString& path)
{
    QString text;
    if (!readTextFile(path, &text)) {
        qCritical() << "ERROR: can't open hex file at path " << path;
        return QRawData();
    }
    QStringList lines = nonEmptyLines(text);
    if (lines.isEmpty()) {
        qWarning() << "ERROR: hex file is empty at path " << path;
        return QRawData();
    }

    // Records in file order, each at its full address: an extended segment (02) or linear (04)
    // address record sets the base of the data records that follow it. The end-of-file record
    // ends nothing, so records after it still count, whatever the order of the lines.
    struct DataRecord
    {
        qint64 address;
        QByteArray bytes;
    };
    QVector<DataRecord> records;
    qint64 base = 0;
    qint64 lowest = -1;
    qint64 highest = 0;
    for (const QString& line : qAsConst(lines)) {
        // The shortest record has 11 characters: the colon, two for the count, four for the
        // address, two for the type and two for the checksum. The length test also keeps the fixed
        // reads up to index 8 within the line.
        if (line.size() <= 10 || !line.startsWith(QLatin1Char(':')))
            continue;
        const int count = QRawData_Utility::Int8AtIndex(line, 1);
        const int address = QRawData_Utility::Int16AtIndex(line, 3);
        const int type = QRawData_Utility::Int8AtIndex(line, 7);
        if (type != 0 && type != 2 && type != 4)
            continue;

        // The pair two characters before the end is the checksum.
        const int checksumPos = line.size() - 2;
        QByteArray bytes;
        // Stops at the checksum pair when the count claims more bytes than the line holds.
        for (int k = 0; k < count; ++k) {
            const int pos = 9 + 2 * k;
            if (pos >= checksumPos)
                break;
            bytes.append(char(QRawData_Utility::Int8AtIndex(line, pos)));
        }
        // The checksum brings the byte sum to a multiple of 256: in :02001000AABB89 the bytes
        // before it add up to 375, which is 119 modulo 256, and 119 + 137 (0x89) is 256. A
        // mismatch is only logged; the record is still used.
        int sum = 0;
        for (int pos = 1; pos < checksumPos; pos += 2)
            sum = (sum + QRawData_Utility::Int8AtIndex(line, pos)) % 256;
        const int checksum = QRawData_Utility::Int8AtIndex(line, checksumPos);
        if ((sum + checksum) % 256 != 0)
            qCritical() << "Checksum error in hex line " << line << " (" << sum << " against "
                        << checksum << ")";

        if (type != 0) {
            if (bytes.size() < 2)
                continue;
            const qint64 value = (qint64(uchar(bytes.at(0))) << 8) | uchar(bytes.at(1));
            // A type 2 value counts 16-byte steps and a type 4 value holds the upper 16 address
            // bits, so the bytes 10 00 give base 0x10000 or 0x10000000. The new base replaces the
            // previous one instead of adding to it.
            base = type == 2 ? value << 4 : value << 16;
            continue;
        }
        const qint64 full = base + address;
        if (lowest < 0 || full < lowest)
            lowest = full;
        highest = qMax(highest, full + bytes.size());
        records.append({full, bytes});
    }
    if (records.isEmpty())
        return QRawData();
    // Tested before the image is allocated, because two small records with distant addresses
    // already span a huge range. The int casts below rely on the limit fitting an int.
    if (highest - lowest > CorvanLimits::kHexImageMaxBytes) {
        qCritical() << "ERROR: hex file spans more than" << CorvanLimits::kHexImageMaxBytes
                    << "bytes at path " << path;
        return QRawData();
    }

    // The image begins at the lowest address; gaps stay 0 and a later record overwrites an
    // earlier one at the same address.
    QByteArray image(int(highest - lowest), '\0');
    for (const DataRecord& record : qAsConst(records)) {
        if (!record.bytes.isEmpty())
            image.replace(int(record.address - lowest), record.bytes.size(), record.bytes);
    }
    QRawData result;
    result.setByteArray(image);
    return result;
}

QRawData QRawData::readFromBitmap1bit8Sweeping(const QString& path)
{
    const QImage image(path);
    if (image.width() == 0 || image.height() == 0) {
        qCritical() << "ERROR: error while reading bitmap file at path " << path;
        return QRawData();
    }
    QRawData result;
    // A byte covers eight rows of one column with the top row in bit 0; bands run left to right,
    // then down. An image 16 wide and 20 high gives 2 * 16 = 32 bytes, and its last four rows fill
    // no band and are left out.
    for (int top = 0; top + 8 <= image.height(); top += 8) {
        for (int x = 0; x < image.width(); ++x) {
            unsigned char byte = 0;
            for (int j = 0; j < 8; ++j) {
                if (qBlue(image.pixel(x, top + j)) != 0)
                    byte = static_cast<unsigned char>(byte | (1 << j));
            }
            result.append(byte);
        }
    }
    return result;
}
