/*
 * Checks the CRC-8, CRC-16 and CRC-32 calculators and the byte-array helpers against fixed values
 * and slow bitwise references. The bytes of a test are wrapped by bytes() into a QRawData for the
 * calculator, while the reference reads the same QByteArray, so both see equal input. Results
 * travel as int: a CRC-32 with its top bit set appears negative, and -1 stands for "no CRC".
 * Random data comes from generators with fixed seeds, so a failing buffer returns on the next run.
 * Qt Test runs the private slots and feeds a slot from the one named like it plus _data.
 */
#include "Crc16.h"
#include "Crc32.h"
#include "Crc8.h"
#include "QByteArrayHelper.h"
#include "QRawData.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QRawData bytes(const QByteArray& array)
{
    QRawData data;
    data.setByteArray(array);
    return data;
}

// Bit-by-bit references written from the polynomials, independent of the tables.
int referenceCrc8(const QByteArray& data)
{
    // Starting from 0 means leading zero bytes leave the register at 0. For the byte 0x01, seven
    // shifts bring the bit up to 0x80 and the eighth pushes it out and folds in 0x07, so the
    // result is 0x07.
    unsigned int crc = 0;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return static_cast<int>(crc);
}

// Moves the register on by 16 bits, XORing in 0x1021 whenever a 1 leaves the top. The caller XORs
// the data word in beforehand and keeps the value within 16 bits, because only bit 0x8000 is
// tested.
unsigned short referenceAdvance16(unsigned int value)
{
    for (int i = 0; i < 16; ++i)
        value = (value & 0x8000) ? ((value << 1) ^ 0x1021) & 0xFFFF : (value << 1) & 0xFFFF;
    return static_cast<unsigned short>(value);
}

int referenceCrc16(const QByteArray& data)
{
    // Polynomial 0x1021, initial value 0xFFFF, most significant bit first, whole words only.
    unsigned int crc = 0xFFFF;
    // Stops before an unpaired last byte: for nine bytes i takes 0, 2, 4 and 6.
    for (int i = 0; i + 1 < data.size(); i += 2) {
        // The first byte of a pair is the high half, so the bytes 0x31 0x32 form the word 0x3132.
        const unsigned int word = (static_cast<unsigned char>(data.at(i)) << 8)
            | static_cast<unsigned char>(data.at(i + 1));
        crc = referenceAdvance16(crc ^ word);
    }
    return static_cast<int>(crc);
}

int referenceCrc32(const QByteArray& data)
{
    // Here bits leave at the low end, so the polynomial appears bit-reversed as 0xEDB88320 and
    // each byte enters at the bottom of the register. Start value and final XOR are both all ones,
    // which cancel for empty data and give 0.
    unsigned int crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// The bound of bounded() is exclusive, so maxLen + 1 lets lengths run from 0 to maxLen and
// includes the empty buffer.
QByteArray randomBytes(QRandomGenerator& random, int maxLen)
{
    QByteArray array(static_cast<int>(random.bounded(maxLen + 1)), '\0');
    for (char& c : array)
        c = static_cast<char>(random.bounded(256));
    return array;
}

} // namespace

class TestCrc : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("crc8");
        QTest::addColumn<int>("crc16");
        // QFETCH needs exactly the type declared here. The CRC-32 column is int, so 0xCBF43926,
        // too large for a positive int, is cast in the rows.
        QTest::addColumn<int>("crc32");

        QTest::newRow("123456789")
            << QByteArray("123456789") << 0xF4 << 0xA12B << static_cast<int>(0xCBF43926u);
        // The odd ninth byte is not covered by the CRC-16.
        QTest::newRow("12345678") << QByteArray("12345678") << referenceCrc8("12345678") << 0xA12B
                                  << referenceCrc32("12345678");
        QTest::newRow("empty") << QByteArray() << 0 << -1 << 0;
        // One byte is only half a word, so the CRC-16 reports -1 as it does for empty data, while
        // the other two CRCs give a real value.
        QTest::newRow("one byte") << QByteArray("\x01", 1) << 0x07 << -1 << referenceCrc32("\x01");
        QTest::newRow("two zero bytes")
            << QByteArray(2, '\0') << 0 << 0x1D0F << referenceCrc32(QByteArray(2, '\0'));
    }

    void knownValues()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, crc8);
        QFETCH(int, crc16);
        QFETCH(int, crc32);

        const QRawData raw = bytes(data);
        QCOMPARE(Crc8().calculateFromRawData(raw), crc8);
        QCOMPARE(Crc16().calculateFromRawData(raw), crc16);
        QCOMPARE(Crc32().calculateFromRawData(raw), crc32);
        // QRawData's own methods must agree with the calculator classes on each row, so changing
        // one route without the other fails here.
        QCOMPARE(raw.calculateCrc8(), crc8);
        QCOMPARE(raw.calculateCrc16_CCITT(), crc16);
        QCOMPARE(raw.calculateCrc32(), crc32);
    }

    void crc8SingleByteIsTableEntry_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("expected");

        QTest::newRow("00") << 0x00 << 0x00;
        QTest::newRow("01") << 0x01 << 0x07;
        QTest::newRow("02") << 0x02 << 0x0E;
        // The register goes 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, then 0xC7 and 0x89, as a 1 leaves
        // the top in the first step and in the last two.
        QTest::newRow("80") << 0x80 << 0x89;
        QTest::newRow("ff") << 0xFF << 0xF3;
    }

    void crc8SingleByteIsTableEntry()
    {
        QFETCH(int, byte);
        QFETCH(int, expected);
        QCOMPARE(Crc8().calculateFromByte(static_cast<unsigned char>(byte)), expected);
        // Because the CRC-8 register starts at 0, a one-byte buffer must give the same value as
        // the single-byte call.
        QCOMPARE(
            Crc8().calculateFromRawData(QRawData(1, static_cast<unsigned char>(byte))), expected);
    }

    void crc16SingleWordSteps()
    {
        const Crc16 crc;
        // For the CRC-16 this call takes a whole 16-bit word, not a byte, and starts from 0xFFFF:
        // the word 0 gives 0x1D0F, like the row of two zero bytes.
        QCOMPARE(crc.calculateFromByte(0x0000), 0x1D0F);
        QCOMPARE(crc.calculateFromByte(0x1234), 0x0EC9);
        QCOMPARE(crc.NextCRC16(0xFFFF, 0x3132), static_cast<unsigned short>(0x3DBA));
        QCOMPARE(crc.KVBCRC16(nullptr, 0), -1);

        // The second argument counts words, not bytes. Each word carries its first character in
        // the high half, so these two words equal the text "1234" on hosts of either byte order.
        unsigned short words[] = {0x3132, 0x3334};
        QCOMPARE(crc.KVBCRC16(words, 2), Crc16().calculateFromRawData(bytes("1234")));
    }

    void crc16StepIsTheSixteenBitAdvance()
    {
        const Crc16 crc;
        QRandomGenerator random(7);
        for (int i = 0; i < 2000; ++i) {
            // The trailing underscore avoids the keyword register. Both draws cover the full range
            // 0 to 0xFFFF.
            const auto register_ = static_cast<unsigned short>(random.bounded(0x10000));
            const auto word = static_cast<unsigned short>(random.bounded(0x10000));
            QCOMPARE(crc.NextCRC16(register_, word), referenceAdvance16(register_ ^ word));
        }
        // The reference is linear under XOR, so its values for the sixteen single bits determine
        // its value for the other words. Checking them one by one also shows which bit is wrong,
        // which a random pair does not.
        for (unsigned int bit = 0; bit < 16; ++bit)
            QCOMPARE(crc.NextCRC16(0, static_cast<unsigned short>(1u << bit)),
                referenceAdvance16(1u << bit));
    }

    void randomBuffersMatchBitwiseReferences()
    {
        const Crc8 crc8;
        const Crc16 crc16;
        const Crc32 crc32;
        QRandomGenerator random(42);
        for (int i = 0; i < 300; ++i) {
            const QByteArray data = randomBytes(random, 64);
            const QRawData raw = bytes(data);
            QCOMPARE(crc8.calculateFromRawData(raw), referenceCrc8(data));
            // For fewer than two bytes the reference would hand back its start value 0xFFFF, so
            // the calculator's -1 is expected explicitly.
            QCOMPARE(crc16.calculateFromRawData(raw), data.size() < 2 ? -1 : referenceCrc16(data));
            QCOMPARE(crc32.calculateFromRawData(raw), referenceCrc32(data));
        }
    }

    // Long buffers take the wide paths of the calculators: lengths around their block sizes.
    void longBuffersMatchBitwiseReferences()
    {
        const Crc8 crc8;
        const Crc32 crc32;
        QRandomGenerator random(11);
        // Neighbours such as 79 and 80, or 127, 128 and 129, leave tails of different length after
        // the last full block, where a wide loop and its byte-wise remainder have to join up.
        for (const int length : {64, 65, 79, 80, 127, 128, 129, 1000, 4109, 70000}) {
            QByteArray data(length, '\0');
            for (char& c : data)
                c = static_cast<char>(random.bounded(256));
            const QRawData raw = bytes(data);
            QCOMPARE(crc32.calculateFromRawData(raw), referenceCrc32(data));
            QCOMPARE(crc8.calculateFromRawData(raw), referenceCrc8(data));
        }
    }

    void crcOfFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        const QString checkPath = dir.filePath("check.bin");
        QFile check(checkPath);
        QVERIFY(check.open(QIODevice::WriteOnly));
        check.write("123456789");
        // Closing flushes QFile's buffer; the calculators open the file again by its path and
        // could otherwise read too little.
        check.close();
        QCOMPARE(Crc8().calculateFromFile(checkPath), 0xF4);
        QCOMPARE(Crc16().calculateFromFile(checkPath), 0xA12B);
        QCOMPARE(Crc32().calculateFromFile(checkPath), static_cast<int>(0xCBF43926u));

        const QString emptyPath = dir.filePath("empty.bin");
        QFile empty(emptyPath);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // An empty file counts as empty data and gives 0, while a missing one gives -1. For the
        // CRC-16 both cases end in -1.
        QCOMPARE(Crc8().calculateFromFile(emptyPath), 0);
        QCOMPARE(Crc16().calculateFromFile(emptyPath), -1);
        QCOMPARE(Crc32().calculateFromFile(emptyPath), 0);

        const QString missingPath = dir.filePath("missing.bin");
        QCOMPARE(Crc8().calculateFromFile(missingPath), -1);
        QCOMPARE(Crc16().calculateFromFile(missingPath), -1);
        QCOMPARE(Crc32().calculateFromFile(missingPath), -1);

        // A file with bytes that a text read would alter.
        QRandomGenerator random(3);
        // The explicit length 4 keeps the bytes from the NUL onwards, which a plain C string would
        // cut off. The suffix also guarantees at least two bytes, so referenceCrc16() can be
        // compared without the -1 case.
        const QByteArray binary = randomBytes(random, 4096) + QByteArray("\r\n\0\x1a", 4);
        const QString binaryPath = dir.filePath("binary.bin");
        QFile file(binaryPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(binary);
        file.close();
        QCOMPARE(Crc32().calculateFromFile(binaryPath), referenceCrc32(binary));
        QCOMPARE(Crc16().calculateFromFile(binaryPath), referenceCrc16(binary));
        QCOMPARE(Crc8().calculateFromFile(binaryPath), referenceCrc8(binary));
    }

    void helperRendersBytes()
    {
        QCOMPARE(QByteArrayHelper::toHexString(QByteArray::fromHex("00ab")), QString("00ab"));
        QCOMPARE(QByteArrayHelper::toHexString(QByteArray()), QString(""));
        // Brackets hold the hex form of a byte that is not shown as a character. The two strings
        // pin both edges: 0x13 is bracketed and 0x14 is not, 0x7e is not and 0x7f is.
        QCOMPARE(QByteArrayHelper::toPrintableString(QByteArray::fromHex("410a147e7f")),
            QString("A[0a]") + QChar(0x14) + "~[7f]");
        QCOMPARE(
            QByteArrayHelper::toPrintableString(QByteArray::fromHex("13ff")), QString("[13][ff]"));

        // Each byte is written lowest bit first: 0x01 gives "10000000" and 0x80 gives "00000001".
        QCOMPARE(QByteArrayHelper::toBitString(QByteArray::fromHex("0180")),
            QString("1") + QString(14, '0') + "1");
        // Bit n of byte k lands at index 8 * k + n, so 0x02 sets bit 1 and the 0x80 after it sets
        // bit 8 + 7 = 15.
        const QBitArray bits = QByteArrayHelper::toBitArray(QByteArray::fromHex("0280"));
        QCOMPARE(bits.size(), 16);
        QVERIFY(bits.testBit(1));
        QVERIFY(bits.testBit(15));
        QCOMPARE(bits.count(true), 2);
    }

    void helperReversedMid_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("expected");

        // The count comes before the start: three bytes from index 1 are "bcd", returned as "dcb".
        QTest::newRow("middle") << QByteArray("abcdef") << 3 << 1 << QByteArray("dcb");
        QTest::newRow("count 0") << QByteArray("abcdef") << 0 << 1 << QByteArray();
        QTest::newRow("negative count") << QByteArray("abcdef") << -2 << 1 << QByteArray();
        // A range reaching outside the data is clipped, not refused. Three bytes from -1 cover the
        // positions -1, 0 and 1, of which 0 and 1 exist.
        QTest::newRow("past end") << QByteArray("ab") << 3 << 0 << QByteArray("ba");
        QTest::newRow("before start") << QByteArray("ab") << 3 << -1 << QByteArray("ba");
    }

    void helperReversedMid()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArrayHelper::getReversedMidByteArray(data, count, start), expected);
    }

    void helperChecksums_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("xorSum");
        QTest::addColumn<int>("sum8");
        QTest::addColumn<int>("sum16");

        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
        QTest::newRow("0f f0") << QByteArray::fromHex("0ff0") << 0xFF << -255 << -255;
        QTest::newRow("01 02") << QByteArray::fromHex("0102") << 0x03 << -3 << -3;
        // Both sums are negated. 0xFF + 0xFF is 510, or 0x1FE: the 8-bit form keeps 0xFE and gives
        // -254, the 16-bit form keeps the whole and gives -510. The XOR of two equal bytes is 0.
        QTest::newRow("ff ff") << QByteArray::fromHex("ffff") << 0x00 << -254 << -510;
    }

    void helperChecksums()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, xorSum);
        QFETCH(int, sum8);
        QFETCH(int, sum16);
        // Compared as unsigned bytes, so that 0xFF matches whether or not the returned type is
        // signed.
        QCOMPARE(static_cast<unsigned char>(QByteArrayHelper::checksum(data)),
            static_cast<unsigned char>(xorSum));
        QCOMPARE(QByteArrayHelper::checksum8(data), sum8);
        QCOMPARE(QByteArrayHelper::checksum16(data), sum16);
        QCOMPARE(QByteArrayHelper::checksum8(data), bytes(data).checksum8());
        QCOMPARE(QByteArrayHelper::checksum16(data), bytes(data).checksum16());
    }

    void helperCharacterClasses_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("letterOrNumber");
        QTest::addColumn<bool>("ascii");

        QTest::newRow("letters and digit") << QByteArray("abc1") << true << true;
        QTest::newRow("with a space") << QByteArray("ab c") << false << true;
        QTest::newRow("punctuation") << QByteArray("a_b") << false << true;
        // The bytes are judged as Latin-1 characters: 0xE9 is a letter, 0xB2 counts as a number
        // and 0xD7 is a symbol. None of them is ASCII, which ends at 0x7F.
        QTest::newRow("e acute") << QByteArray::fromHex("e9") << true << false;
        QTest::newRow("superscript two") << QByteArray::fromHex("b2") << true << false;
        QTest::newRow("multiplication sign") << QByteArray::fromHex("d7") << false << false;
        // No byte breaks either rule, so empty data passes both checks.
        QTest::newRow("empty") << QByteArray() << true << true;
        QTest::newRow("delete") << QByteArray::fromHex("7f") << false << true;
    }

    void helperCharacterClasses()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, letterOrNumber);
        QFETCH(bool, ascii);
        QCOMPARE(QByteArrayHelper::isLetterOrNumber(data), letterOrNumber);
        QCOMPARE(QByteArrayHelper::isAscii(data), ascii);
    }

    void helperCopiesOnlyWhatFits()
    {
        // The 0xEE filling shows what was written. A refused copy must leave the first byte alone,
        // and the copy of three must leave the fourth.
        unsigned char destination[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const QByteArray data = QByteArray::fromHex("010203");
        QVERIFY(!QByteArrayHelper::byteArrayToUint8(data, destination, 2));
        QCOMPARE(destination[0], static_cast<unsigned char>(0xEE));
        QVERIFY(!QByteArrayHelper::byteArrayToUint8(data, destination, -1));
        QCOMPARE(destination[0], static_cast<unsigned char>(0xEE));
        QVERIFY(QByteArrayHelper::byteArrayToUint8(data, destination, 3));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(destination), 4),
            QByteArray::fromHex("010203ee"));
        QVERIFY(QByteArrayHelper::byteArrayToUint8(QByteArray(), destination, 0));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The class with Q_OBJECT is defined in a
// source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCrc)
#include "tst_crc.moc"
