/*
 * Tests the readers that turn C header tables, Intel HEX files and bitmaps into raw bytes, along
 * with their hex and byte helpers. A test builds its input in memory or in one shared temporary
 * directory, calls a static function and compares the result, mostly as a hex string or a byte
 * count. Slots ending in _data fill the rows for the slot of the same name without the suffix.
 * Expected messages are registered before the call that emits them, and a test fails if its
 * message never arrives.
 */
#include "QRawData.h"
#include "QRawData_Utility.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// One Intel HEX record with a correct checksum, upper-case digits.
QString hexRecord(int address, int type, const QByteArray& data)
{
    QByteArray record;
    // The count is one byte, so data must hold at most 255 bytes. The address is cut to 16 bits
    // below; a higher one needs a type 2 or type 4 record in front.
    record.append(static_cast<char>(data.size()));
    record.append(static_cast<char>((address >> 8) & 0xFF));
    record.append(static_cast<char>(address & 0xFF));
    record.append(static_cast<char>(type));
    record.append(data);
    int sum = 0;
    for (const char c : qAsConst(record))
        sum += static_cast<unsigned char>(c);
    // Makes the bytes add up to a multiple of 256: 02 00 00 00 01 02 sums to 5, so FB (251) is
    // appended. The outer modulo turns 256 into 0.
    record.append(static_cast<char>((256 - sum % 256) % 256));
    return QLatin1Char(':') + QString::fromLatin1(record.toHex().toUpper());
}

QString endOfFile()
{
    return hexRecord(0, 1, QByteArray());
}

// The text QDebug gives a QString: quoted.
QString quoted(const QString& text)
{
    // QDebug also escapes quotes, backslashes and unprintable characters, which this does not, so
    // it matches only for text without them.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class TestQRawDataReaders : public QObject
{
    Q_OBJECT

private:
    // Shared by the slots and removed with its files at the end. File names are reused between
    // data rows.
    QTemporaryDir m_dir;

    // Returns the full path, or a null string if the file can't be opened. The local QFile is
    // closed and flushed on return, so a reader opened afterwards sees the whole content.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

    QString writeHexFile(const QString& name, const QStringList& lines)
    {
        return writeFile(name, lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void hexDigitHelpers()
    {
        QVERIFY(QRawData_Utility::IsValidHexChar('0'));
        QVERIFY(QRawData_Utility::IsValidHexChar('F'));
        QVERIFY(QRawData_Utility::IsValidHexChar('a'));
        QVERIFY(!QRawData_Utility::IsValidHexChar('g'));
        QVERIFY(!QRawData_Utility::IsValidHexChar('x'));
        // A character that is no hex digit converts to 0, the same as '0', so IsValidHexChar is
        // needed to tell the two apart.
        QCOMPARE(static_cast<int>(QRawData_Utility::Ascii2Hex('g')), 0);
        QCOMPARE(static_cast<int>(QRawData_Utility::Ascii2Hex('F')), 15);
        QCOMPARE(static_cast<int>(QRawData_Utility::Ascii2Hex('b')), 11);
        QCOMPARE(static_cast<int>(QRawData_Utility::Ascii2Hex('7')), 7);

        QCOMPARE(static_cast<int>(QRawData_Utility::Int8AtIndex(":1A", 1)), 26);
        QCOMPARE(static_cast<int>(QRawData_Utility::Int8AtIndex("zz", 0)), 0);
        // U+0141 has the low byte 0x41, which is 'A'. Cutting the character to eight bits would
        // give 0x1A; it must count as an invalid digit, giving 0x10.
        QCOMPARE(
            static_cast<int>(QRawData_Utility::Int8AtIndex(QString("1") + QChar(0x0141), 0)), 0x10);
        QCOMPARE(static_cast<int>(QRawData_Utility::Int16AtIndex(":12aB", 1)), 0x12AB);
        QCOMPARE(static_cast<int>(QRawData_Utility::Int16AtIndex("12g4", 0)), 0x1204);
    }

    // The source is 01 02 03 04. Start and count choose a window, the window is clipped to the
    // array, and what remains is reversed.
    void midReversedByteArray_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("middle") << 2 << 1 << QByteArray::fromHex("0302");
        QTest::newRow("count 0") << 0 << 1 << QByteArray();
        QTest::newRow("negative count") << -1 << 1 << QByteArray();
        QTest::newRow("runs past end") << 3 << 2 << QByteArray::fromHex("0403");
        // Index -1 uses up one of the three places, so indexes 0 and 1 remain, not 0 to 2, and the
        // result is 02 01.
        QTest::newRow("starts before") << 3 << -1 << QByteArray::fromHex("0201");
    }

    void midReversedByteArray()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QByteArray, expected);
        QCOMPARE(
            QRawData_Utility::midReversedByteArray(QByteArray::fromHex("01020304"), count, start),
            expected);
    }

    // The order is data by address, then other types, then end of file. Equal records give false,
    // as std::sort requires of a comparison.
    void hexSortOrdersRecords_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("before");

        const QString data0 = hexRecord(0x0000, 0, QByteArray::fromHex("0102"));
        const QString data4 = hexRecord(0x0004, 0, QByteArray::fromHex("05"));
        const QString segment = hexRecord(0x0000, 4, QByteArray::fromHex("0000"));
        QTest::newRow("end of file before data") << endOfFile() << data0 << false;
        QTest::newRow("data before end of file") << data0 << endOfFile() << true;
        QTest::newRow("end of file against itself") << endOfFile() << endOfFile() << false;
        QTest::newRow("other type before end of file") << segment << endOfFile() << true;
        QTest::newRow("lower address first") << data0 << data4 << true;
        QTest::newRow("higher address after") << data4 << data0 << false;
        QTest::newRow("same address") << data0 << data0 << false;
        QTest::newRow("data before other types") << data4 << segment << true;
        QTest::newRow("other types after data") << segment << data0 << false;
        // Both addresses mean 0x000A, yet they don't count as equal. The upper-case one goes
        // first, in the order of the character codes, 'A' being 0x41 and 'a' 0x61.
        QTest::newRow("upper-case address first") << ":01000A0001F4"
                                                  << ":01000a0001F4" << true;
        QTest::newRow("lower-case address after") << ":01000a0001F4"
                                                  << ":01000A0001F4" << false;
    }

    void hexSortOrdersRecords()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, before);
        QCOMPARE(QRawData_Utility::HexSort(first, second), before);
    }

    // Only a lower-case "0x" with two hex digits after it yields a byte. The output is lower-case
    // hex without separators, whatever the case of the input digits.
    void cTableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("comment ends line") << "0x01, 0x02, 0xff, // 0x03"
                                           << "0102ff";
        // "0X01" has the wrong prefix and "0x1" has one digit; "0x123" gives its first two digits,
        // 12, and the 3 is dropped.
        QTest::newRow("only 0x and two digits") << "0X01 0x1 0x123"
                                                << "12";
        QTest::newRow("upper-case digits") << "{0xAB,0xcD}"
                                           << "abcd";
        QTest::newRow("several lines") << "0x01,\r\n0x02,\r\r\n\n0x03"
                                       << "010203";
        // The rest of the line after a comment opens is ignored, including 0x08 behind the closing
        // mark.
        QTest::newRow("comment line") << "// 0x05\n0x06 /* 0x07 */ 0x08"
                                      << "06";
        QTest::newRow("literal at line end") << "a = 0x7f"
                                             << "7f";
        QTest::newRow("short lines skipped") << "0x1\n0x2"
                                             << "";
        QTest::newRow("no literals") << "int x = 12;"
                                     << "";
    }

    void cTableText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QRawData::readFromHTableString(text).hexString(), expected);
    }

    void cTableTextWithoutLinesWarns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("line ends") << "\r\n\n\r";
    }

    void cTableTextWithoutLinesWarns()
    {
        QFETCH(QString, text);
        QTest::ignoreMessage(QtWarningMsg, "WARNING: h table is empty");
        QCOMPARE(QRawData::readFromHTableString(text).byteLen(), 0);
    }

    // The name selects what is read: a null name takes the first table, "all" joins the contents
    // of the tables, and another name is searched for.
    void headerFileTables_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("expected");

        QTest::newRow("null name reads first table") << QString() << "0a0b";
        // The search starts at the name, so the 0x10 in the brackets is read ahead of 01 02. In
        // "first" the size is written as 2, without 0x, and adds nothing.
        QTest::newRow("named table includes size literal") << "data"
                                                           << "100102";
        QTest::newRow("name without size literal") << "first"
                                                   << "0a0b";
        // Here the 0x10 in the brackets is left out, as are the literals in comments, 0x99 and
        // 0x00.
        QTest::newRow("all tables") << "all"
                                    << "0a0b0102ff";
        // The dot matches any character, so "d.ta" finds "data".
        QTest::newRow("name acts as pattern") << "d.ta"
                                              << "100102";
    }

    void headerFileTables()
    {
        QFETCH(QString, tableName);
        QFETCH(QString, expected);

        const QString path = writeFile("tables.h",
            "// generated 0x99\n"
            "const unsigned char first[2] = {0x0a, 0x0b};\n"
            "const unsigned char data[0x10] = {0x01, 0x02};\n"
            "const unsigned char last[] = {\n"
            "    0xff, // 0x00\n"
            "};\n");
        QVERIFY(!path.isEmpty());
        QCOMPARE(QRawData::readFromHFile(path, tableName).hexString(), expected);
    }

    void headerFileWholeText()
    {
        const QString path = writeFile("whole.h",
            "const unsigned char first[2] = {0x0a, 0x0b};\r\n"
            "const unsigned char data[0x10] = {0x01, 0x02}; // 0x03\r\n");
        // Called without a name, the reader takes the whole text instead of looking for a table,
        // so the size literal 0x10 is included. Passing a null name is a different case.
        QCOMPARE(QRawData::readFromHFile(path).hexString(), QString("0a0b100102"));

        const QString empty = writeFile("empty.h", "");
        QTest::ignoreMessage(QtWarningMsg, "WARNING: h table is empty");
        QCOMPARE(QRawData::readFromHFile(empty).byteLen(), 0);
    }

    void headerFileWithoutTableWarns_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("warning");

        QTest::newRow("null name") << QString() << "Can't find any table (first table)";
        QTest::newRow("missing name") << "missing"
                                      << "Can't find any table (first table)";
        QTest::newRow("all") << "all"
                             << "Can't find any table (all tables)";
    }

    void headerFileWithoutTableWarns()
    {
        QFETCH(QString, tableName);
        QFETCH(QString, warning);
        const QString path = writeFile("notable.h", "#define VALUE 0x12\nint x;\n");
        QTest::ignoreMessage(QtWarningMsg, warning.toLatin1().constData());
        QCOMPARE(QRawData::readFromHFile(path, tableName).byteLen(), 0);
    }

    void missingHeaderFileIsCritical()
    {
        const QString path = m_dir.filePath("missing.h");
        const QByteArray message = "ERROR: can't open h file at path  " + quoted(path).toUtf8();
        QTest::ignoreMessage(QtCriticalMsg, message.constData());
        QCOMPARE(QRawData::readFromHFile(path).byteLen(), 0);
        // One registration covers one message, so the second call needs its own.
        QTest::ignoreMessage(QtCriticalMsg, message.constData());
        QCOMPARE(QRawData::readFromHFile(path, "all").byteLen(), 0);
    }

    void intelHexFillsGapsInAnyLineOrder()
    {
        QStringList lines = {hexRecord(0x0000, 0, QByteArray::fromHex("0102")),
            hexRecord(0x0004, 0, QByteArray::fromHex("05")), endOfFile()};
        // next_permutation stops after the last arrangement in sorted order, so it visits all 3! =
        // 6 only when it starts from the sorted one.
        std::sort(lines.begin(), lines.end());
        int permutations = 0;
        do {
            const QString path = writeHexFile("gap.hex", lines);
            // Addresses 0 and 1 hold 01 02, address 4 holds 05, and the gap at 2 and 3 is filled
            // with zeros. An end-of-file record ahead of the data must not stop the reading.
            QCOMPARE(QRawData::readFromHexFile(path).hexString(), QString("0102000005"));
            ++permutations;
        } while (std::next_permutation(lines.begin(), lines.end()));
        QCOMPARE(permutations, 6);
    }

    // The result runs from the lowest data address to the highest, with zeros in the gaps and
    // nothing for the space below the lowest.
    void intelHexRecords_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");

        const QString first = hexRecord(0x0100, 0, QByteArray::fromHex("0102"));
        QTest::newRow("start address is first record")
            << QStringList {first, hexRecord(0x0103, 0, QByteArray::fromHex("03")), endOfFile()}
            << "01020003";
        QTest::newRow("start address records ignored")
            << QStringList {hexRecord(0, 3, QByteArray::fromHex("00001000")), first,
                   hexRecord(0, 5, QByteArray::fromHex("00001000")), endOfFile()}
            << "0102";
        QTest::newRow("address records apply to later records only")
            << QStringList {hexRecord(0, 4, QByteArray::fromHex("0000")), first,
                   hexRecord(0, 2, QByteArray::fromHex("1000")), endOfFile()}
            << "0102";
        QTest::newRow("later record overwrites an earlier one")
            << QStringList {first, hexRecord(0x0101, 0, QByteArray::fromHex("aabb"))} << "01aabb";
        QTest::newRow("earlier address in a later line")
            << QStringList {first, hexRecord(0x00FF, 0, QByteArray::fromHex("ee"))} << "ee0102";
        QTest::newRow("extended linear address")
            << QStringList {hexRecord(0, 4, QByteArray::fromHex("0001")),
                   hexRecord(0x0000, 0, QByteArray::fromHex("01020304")), endOfFile()}
            << "01020304";
        // Type 2 gives a base in units of 16, so 0a lands at 0x1000 * 16 + 2 = 0x10002. The next
        // one returns the base to 0 and 0b lands at 0xFFFF, which makes an image of four bytes.
        QTest::newRow("extended segment address")
            << QStringList {hexRecord(0, 2, QByteArray::fromHex("1000")),
                   hexRecord(0x0002, 0, QByteArray::fromHex("0a")),
                   hexRecord(0, 2, QByteArray::fromHex("0000")),
                   hexRecord(0xFFFF, 0, QByteArray::fromHex("0b")), endOfFile()}
            << "0b00000a";
        QTest::newRow("across 64 KiB")
            << QStringList {hexRecord(0xFFFE, 0, QByteArray::fromHex("0102")),
                   hexRecord(0, 4, QByteArray::fromHex("0001")),
                   hexRecord(0x0001, 0, QByteArray::fromHex("04")), endOfFile()}
            << "01020004";
        QTest::newRow("short address record ignored")
            << QStringList {":0100000401FA", first} << "0102";
        QTest::newRow("end of file sorts last") << QStringList {endOfFile(), first} << "0102";
        QTest::newRow("line without colon skipped") << QStringList {first,
            QString(hexRecord(0x0102, 0, QByteArray::fromHex("09"))).replace(0, 1, '#')}
                                                    << "0102";
        QTest::newRow("short lines ignored") << QStringList {first, ":01020000", "0x99"} << "0102";
        // The count says four bytes, but two stand ahead of the checksum F9, and the result holds
        // just those two.
        QTest::newRow("count beyond data") << QStringList {":040000000102F9"} << "0102";
        QTest::newRow("blank lines") << QStringList {"", first, "", ""} << "0102";
        QTest::newRow("only short lines") << QStringList {":00", "abcdef"} << "";
    }

    void intelHexRecords()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        const QString path = writeHexFile("records.hex", lines);
        QCOMPARE(QRawData::readFromHexFile(path).hexString(), expected);
    }

    // The whole image is allocated: records too far apart are refused, not padded.
    void intelHexSpanTooWideIsRefused()
    {
        const QString path = writeHexFile("wide.hex",
            {hexRecord(0, 0, QByteArray::fromHex("01")),
                hexRecord(0, 4, QByteArray::fromHex("F000")),
                hexRecord(0, 0, QByteArray::fromHex("02")), endOfFile()});
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("hex file spans more than"));
        QCOMPARE(QRawData::readFromHexFile(path).byteLen(), 0);
    }

    // Files written by binutils, below, above and across 64 KiB, read back as the bytes put in.
    void intelHexFromObjcopy_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("address");

        QTest::newRow("first 64 KiB") << 40000 << qint64(0);
        QTest::newRow("at 64 KiB") << 4 << qint64(0x10000);
        QTest::newRow("large image past 64 KiB") << 200000 << qint64(0x10000);
        // 0x30000 - 0x2FC00 = 1024, so 1024 bytes lie below the boundary and the other 1976 above.
        QTest::newRow("across a 64 KiB boundary") << 3000 << qint64(0x2FC00);
        QTest::newRow("high address") << 70000 << qint64(0x08000000);
    }

    void intelHexFromObjcopy()
    {
        QFETCH(int, size);
        QFETCH(qint64, address);
        const QString objcopy = QStandardPaths::findExecutable("objcopy");
        if (objcopy.isEmpty())
            QSKIP("objcopy (binutils) is not installed");

        // The fixed seed gives the same bytes in each run. The 32-bit arithmetic wraps, and the
        // top byte is used because the low bits of such a generator repeat after short periods.
        QByteArray image(size, Qt::Uninitialized);
        quint32 seed = 12345;
        for (char& byte : image) {
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        const QString binary = writeFile("image.bin", image);
        const QString hex = m_dir.filePath("image.hex");
        // The data rows share this name. Without the removal, a result left by an earlier row
        // could be read if objcopy wrote nothing.
        QFile::remove(hex);
        QProcess process;
        process.start(objcopy,
            {"-I", "binary", "-O", "ihex", "--change-addresses", QString::number(address), binary,
                hex});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);

        const QRawData read = QRawData::readFromHexFile(hex);
        QCOMPARE(read.byteLen(), size);
        QVERIFY(read.byteArray() == image);
    }

    void intelHexWrongChecksumIsReportedAndKept()
    {
        QString bad = hexRecord(0x0000, 0, QByteArray::fromHex("0102"));
        bad.replace(bad.size() - 2, 2, "00");
        // 02 + 00 + 00 + 00 + 01 + 02 = 5
        const QString path = writeHexFile(
            "checksum.hex", {bad, hexRecord(0x0002, 0, QByteArray::fromHex("03")), endOfFile()});
        // The message names the plain sum of the bytes, 5, and the checksum read from the line, 0,
        // not the FB that would have been correct.
        const QString message
            = QString("Checksum error in hex line  %1  ( 5  against  0 )").arg(quoted(bad));
        QTest::ignoreMessage(QtCriticalMsg, message.toLatin1().constData());
        QCOMPARE(QRawData::readFromHexFile(path).hexString(), QString("010203"));
    }

    void intelHexFileFailures()
    {
        const QString missing = m_dir.filePath("missing.hex");
        QTest::ignoreMessage(QtCriticalMsg,
            ("ERROR: can't open hex file at path  " + quoted(missing)).toUtf8().constData());
        QCOMPARE(QRawData::readFromHexFile(missing).byteLen(), 0);

        // Line ends alone count as an empty file. This is a warning, unlike the missing file, and
        // ignoreMessage checks the type too.
        const QString empty = writeFile("empty.hex", "\r\n\n");
        QTest::ignoreMessage(QtWarningMsg,
            ("ERROR: hex file is empty at path  " + quoted(empty)).toUtf8().constData());
        QCOMPARE(QRawData::readFromHexFile(empty).byteLen(), 0);
    }

    // The image is read in bands of eight rows, one byte per column, with the top row in bit 0:
    // row 0 gives 0x01, row 7 0x80 and row 4 0x10. Rows 8 to 11 don't fill a band and are left
    // out.
    void bitmapBandsOfEightRows()
    {
        QImage image(3, 12, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixel(0, 0, qRgb(255, 255, 255));
        image.setPixel(1, 7, qRgb(255, 255, 255));
        image.setPixel(2, 3, qRgb(255, 0, 0)); // no blue: 0
        image.setPixel(2, 4, qRgb(0, 0, 1)); // any blue: 1
        image.setPixel(2, 9, qRgb(255, 255, 255)); // below the last whole band
        const QString path = m_dir.filePath("bands.png");
        QVERIFY(image.save(path));
        QCOMPARE(QRawData::readFromBitmap1bit8Sweeping(path).hexString(), QString("018010"));
    }

    void monochromeBitmapTakesWhiteAsOne()
    {
        QImage image(2, 16, QImage::Format_Mono);
        // In a Format_Mono image setPixel takes a colour index, so the table is set to make index
        // 1 white and index 0 black.
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
        image.fill(0);
        for (int y = 0; y < 8; ++y)
            image.setPixel(0, y, 1);
        image.setPixel(1, 8, 1);
        image.setPixel(1, 15, 1);
        const QString path = m_dir.filePath("mono.png");
        QVERIFY(image.save(path));
        // Band 0 column 0, column 1, then band 1 column 0, column 1.
        QCOMPARE(QRawData::readFromBitmap1bit8Sweeping(path).hexString(), QString("ff000081"));
    }

    void bitmapShorterThanABandGivesNothing()
    {
        QImage image(4, 7, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = m_dir.filePath("short.png");
        QVERIFY(image.save(path));
        QCOMPARE(QRawData::readFromBitmap1bit8Sweeping(path).byteLen(), 0);
    }

    void unreadableBitmapIsCritical_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("missing") << "missing.png" << QByteArray();
        QTest::newRow("not an image") << "text.bmp" << QByteArray("no image here");
    }

    void unreadableBitmapIsCritical()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        // Empty content means that no file is written, which leaves the path missing.
        const QString path = content.isEmpty() ? m_dir.filePath(name) : writeFile(name, content);
        QTest::ignoreMessage(QtCriticalMsg,
            ("ERROR: error while reading bitmap file at path  " + quoted(path))
                .toUtf8()
                .constData());
        QCOMPARE(QRawData::readFromBitmap1bit8Sweeping(path).byteLen(), 0);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestQRawDataReaders)
#include "tst_qrawdatareaders.moc"
