/*
 * Pins down how QRawData, a byte buffer, behaves when read and written as hex text, integers,
 * bits, text fields and checksums. A check typically builds a buffer from hex text, runs one
 * operation and compares hexString() with a lower-case text, so a change to the hex conversion
 * shows up across the whole program. Table tests come in pairs: the slot ending in _data declares
 * typed columns and rows, and its namesake fetches one row per run. Calls that may throw go
 * through thrownText(), which turns the exception into a comparable text, and an expected warning
 * is announced with QTest::ignoreMessage before the call that prints it. Random buffers come from
 * fixed seeds, so a failing run can be repeated.
 */
#include "QRawData.h"

#include <QRandomGenerator>
#include <QtTest>

#include <climits>
#include <functional>
#include <stdexcept>

using RawAction = std::function<void(QRawData&)>;
// A table column stores its cells as meta types, so std::function must be declared as one before
// addColumn<RawAction> and QFETCH compile. The macro specialises a Qt template and therefore
// stands at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(RawAction)

namespace {

// The step through QString selects the hex-text constructor; a char pointer with a length would be
// taken as raw bytes instead. Mind the literals: a text with an odd number of digits gives an
// empty buffer, not an error.
QRawData hex(const char* text)
{
    return QRawData(QString::fromLatin1(text));
}

// The text of the std::invalid_argument thrown by f, or a null string when nothing is thrown.
template<typename F>
QString thrownText(F&& f)
{
    try {
        // An exception of another type is not caught here and leaves through the test. Since a
        // null QString compares equal to an empty one, comparing with QString() would also accept
        // an exception whose text is empty.
        f();
    } catch (const std::invalid_argument& e) {
        return QString::fromLatin1(e.what());
    }
    return QString();
}

// bounded() excludes its upper limit, hence the + 1: lengths run from 0 to maxLen, so an empty
// buffer can be drawn too. The generator is passed by reference so that successive calls carry on
// one sequence.
QRawData randomBuffer(QRandomGenerator& random, int maxLen)
{
    QByteArray bytes(static_cast<int>(random.bounded(maxLen + 1)), '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    QRawData data;
    // The bytes go in raw, not as hex text, so the round-trip tests do not build their input with
    // the very conversion they check.
    data.setByteArray(bytes);
    return data;
}

} // namespace

// QtTest runs the private slots and takes a slot ending in _data as the table of its namesake. The
// class holds no state: every slot makes its own buffers, so a slot can be run alone or moved
// without affecting the others.
class TestQRawData : public QObject
{
    Q_OBJECT

private slots:
    void constructorsGiveTheirBytes_data()
    {
        QTest::addColumn<QRawData>("data");
        QTest::addColumn<QString>("expected");

        const QByteArray source = QByteArray::fromHex("010203");
        QTest::newRow("default") << QRawData() << "";
        QTest::newRow("zeros") << QRawData(3) << "000000";
        QTest::newRow("copies of a byte") << QRawData(2, 0xAB) << "abab";
        // A start index past the end gives an empty buffer, and a length that runs past the end is
        // cut: from three bytes, index 1 with length 9 leaves 0203. Neither case throws, unlike
        // the integer readers in rangeErrorsWarnThenThrow().
        QTest::newRow("array from index") << QRawData(source, 1) << "0203";
        QTest::newRow("array index past end") << QRawData(source, 5) << "";
        QTest::newRow("array range") << QRawData(source, 0, 2) << "0102";
        QTest::newRow("array range clipped") << QRawData(source, 1, 9) << "0203";
        // With an explicit length a zero byte in the middle is kept. In the next row the length -1
        // means "up to the first zero", so the C behind it is dropped.
        QTest::newRow("pointer and length") << QRawData("\x01\x00\x02", 3) << "010002";
        QTest::newRow("pointer up to zero") << QRawData("AB\0C", -1) << "4142";
        QTest::newRow("hex text") << QRawData(QString("0A0b")) << "0a0b";
        // Text that cannot be split into digit pairs is not decoded in part: the whole buffer
        // stays empty.
        QTest::newRow("odd hex text") << QRawData(QString("0a0")) << "";
        QTest::newRow("null text") << QRawData(QString()) << "";
    }

    void constructorsGiveTheirBytes()
    {
        QFETCH(QRawData, data);
        QFETCH(QString, expected);
        QCOMPARE(data.hexString(), expected);
        QCOMPARE(data.toString(), expected);
        // Two hex digits stand for one byte, so the expected length follows from the expected
        // text.
        QCOMPARE(data.byteLen(), expected.size() / 2);
        QVERIFY(!data.byteLenIsLocked());
    }

    void copiesShareBytesUntilWritten()
    {
        QRawData original = hex("0102");
        QRawData copy(original);
        // Equal pointers show that both buffers still use one block of memory. constData() is
        // needed because data() on a non-const QByteArray would detach it, and QVERIFY because
        // QCOMPARE compares char pointers as C strings, which would also pass for separate blocks
        // with the same content.
        QVERIFY(copy.byteArray().constData() == original.byteArray().constData());
        // The first write has to detach the copy; without that the original would change to ff02
        // as well.
        copy.setAt(0, 0xFF);
        QCOMPARE(original.hexString(), QString("0102"));
        QCOMPARE(copy.hexString(), QString("ff02"));
    }

    void lockIsNotCopiedButSurvivesAssignment()
    {
        QRawData locked = hex("0102");
        locked.setByteLenIsLocked(true);

        const QRawData copy(locked);
        QVERIFY(!copy.byteLenIsLocked());
        // Despite the equals sign this is copy construction, not assignment, so the new buffer
        // starts unlocked like the one above.
        QRawData initialised = locked;
        QVERIFY(!initialised.byteLenIsLocked());

        // Assignment neither consults nor clears the lock, so it may change the length.
        locked = hex("aabbcc");
        QVERIFY(locked.byteLenIsLocked());
        QCOMPARE(locked.hexString(), QString("aabbcc"));

        // Self-assignment must keep the bytes and give back a reference to the same object. The
        // brackets make the result of the assignment available for the address check.
        QRawData& self = (locked = locked);
        QCOMPARE(&self, &locked);
        QCOMPARE(locked.hexString(), QString("aabbcc"));
    }

    void lockedBufferRefusesLengthChanges()
    {
        QRawData data = hex("0102");
        data.setByteLenIsLocked(true);

        // The buffer already has two bytes, yet setByteLen(2) throws: the lock refuses the call
        // itself, whether or not the length would change. verifyByteLenLock() throws the same
        // text.
        QCOMPARE(thrownText([&] { data.setByteLen(2); }), QString("ByteLen is locked"));
        QCOMPARE(thrownText([&] { data.verifyByteLenLock(); }), QString("ByteLen is locked"));
        QCOMPARE(data.hexString(), QString("0102"));

        // Same length: replaced; other length: silently ignored.
        QCOMPARE(thrownText([&] { data.setHexString("0a0b"); }), QString());
        QCOMPARE(data.hexString(), QString("0a0b"));
        QCOMPARE(thrownText([&] { data.setHexString("0a"); }), QString());
        QCOMPARE(data.hexString(), QString("0a0b"));

        // Appends, inserts and setByteArray do not consult the lock.
        data.append(static_cast<unsigned char>(0x0c));
        // The locked buffer has three bytes after the append and one after this call, so both
        // directions of length change get past the lock.
        data.setByteArray(QByteArray(1, '\x01'));
        QCOMPARE(data.hexString(), QString("01"));

        data.setByteLenIsLocked(false);
        QCOMPARE(thrownText([&] { data.verifyByteLenLock(); }), QString());
    }

    void setByteLenShrinksAndGrowsWithZeros()
    {
        QRawData data = hex("a1a2a3");
        data.setByteLen(1);
        QCOMPARE(data.hexString(), QString("a1"));
        // The bytes cut off by the shrink do not come back: a2 and a3 are gone and the three new
        // places hold zeros.
        data.setByteLen(4);
        QCOMPARE(data.hexString(), QString("a1000000"));
        // reset() clears the bytes but keeps the length, so four zero bytes remain. On an empty
        // buffer it has nothing to clear and must not fail.
        data.reset();
        QCOMPARE(data.hexString(), QString("00000000"));

        QRawData empty;
        empty.reset();
        QCOMPARE(empty.byteLen(), 0);
    }

    void setHexStringDecodesEvenTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("lower case") << "0aff"
                                    << "0aff";
        QTest::newRow("upper case") << "0A0B"
                                    << "0a0b";
        // The buffer under test starts as 1234, so an expected 1234 means that the text was
        // ignored. A null QString is ignored in this way, while an empty but non-null one empties
        // the buffer; callers must keep the two apart.
        QTest::newRow("odd length ignored") << "abc"
                                            << "1234";
        QTest::newRow("null ignored") << QString() << "1234";
        QTest::newRow("empty text empties") << ""
                                            << "";
    }

    void setHexStringDecodesEvenTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QRawData data = hex("1234");
        data.setHexString(text);
        QCOMPARE(data.hexString(), expected);
    }

    void hexTextRoundTripsRandomBuffers()
    {
        QRandomGenerator random(1234);
        for (int i = 0; i < 200; ++i) {
            const QRawData data = randomBuffer(random, 40);
            const QString text = data.hexString();
            QCOMPARE(text, text.toLower());
            // Decoding takes both letter cases although hexString() writes lower case, so the
            // upper-case text in the next check must give the same bytes.
            QCOMPARE(QRawData(text), data);
            QCOMPARE(QRawData(text.toUpper()), data);

            QRawData appended = hex("ee");
            // The leading ee shows that append(QString) decodes the text and adds to what is
            // there. getRange(1, -1) then takes everything behind that byte; when the random
            // buffer is empty, it starts exactly at the end and gives an empty buffer.
            appended.append(text);
            QCOMPARE(appended.byteLen(), data.byteLen() + 1);
            QCOMPARE(appended.getRange(1, -1), data);

            // This buffer holds the characters of the hex text as bytes, two for each original
            // byte: 0a becomes the text "0a", stored as 30 61, and readFromHex() turns it back
            // into 0a.
            QRawData ascii;
            ascii.setByteArray(text.toLatin1());
            QCOMPARE(QRawData::readFromHex(ascii), data);
            QVERIFY(QRawData::isValidHexString(text));
        }
    }

    void isValidHexStringOnlyRejectsControlCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("empty") << "" << true;
        QTest::newRow("hex") << "0a1b" << true;
        // Neither the characters nor the even length are checked, so a true result does not
        // promise that setHexString() will decode the text: an odd number of characters is still
        // ignored there.
        QTest::newRow("letters blanks odd") << "xyz 1" << true;
        QTest::newRow("line feed") << "0a\n" << false;
        // 0x1F is the last code before the blank, which the row above accepts, so these two rows
        // fix the border of what is rejected.
        QTest::newRow("unit separator") << QString(QChar(0x1F)) << false;
    }

    void isValidHexStringOnlyRejectsControlCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(QRawData::isValidHexString(text), valid);
    }

    // Each row gives a buffer, a call that must fail on it, the warning it prints and the text it
    // throws. The two texts are separate columns because they often differ in wording, and both
    // are compared exactly, so rewording either in QRawData means changing it here.
    void rangeErrorsWarnThenThrow_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<RawAction>("action");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("exception");

        const QString setAt = "RawData::setAt(int) error";
        QTest::newRow("setAt at n")
            << "0102" << RawAction([](QRawData& d) { d.setAt(2, 9); }) << setAt << setAt;
        QTest::newRow("setAt at -1")
            << "0102" << RawAction([](QRawData& d) { d.setAt(-1, 9); }) << setAt << setAt;

        QTest::newRow("getUint8Val at n")
            << "0102" << RawAction([](QRawData& d) { d.getUint8Val(2); })
            << "RawData.getUInt8Val Invalid len!"
            << "RawData.getUInt8Val -> Invalid len.";
        QTest::newRow("getUint8Val at -1")
            << "0102" << RawAction([](QRawData& d) { d.getUint8Val(-1); })
            << "RawData.getUInt8Val Invalid len!"
            << "RawData.getUInt8Val -> Invalid len.";
        // Two bytes from index 1 would end at 3 in a buffer of 2. The index alone is valid; it is
        // the end of the field that is out of range.
        QTest::newRow("getUint16Val at n-1")
            << "0102" << RawAction([](QRawData& d) { d.getUint16Val(1); })
            << "RawData.getUInt16Val Invalid len!"
            << "RawData.getUint16Val -> Invalid len.";
        // INT_MAX + 2 does not fit in an int, so a check that simply adds index and length would
        // overflow and could let the read through. The getVal and setVal rows near INT_MAX guard
        // the same point.
        QTest::newRow("getUint16Val near INT_MAX")
            << "0102" << RawAction([](QRawData& d) { d.getUint16Val(INT_MAX); })
            << "RawData.getUInt16Val Invalid len!"
            << "RawData.getUint16Val -> Invalid len.";
        QTest::newRow("getUint32Val")
            << "01020304" << RawAction([](QRawData& d) { d.getUint32Val(1); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getUint32Val -> Invalid len.";
        QTest::newRow("getUint64Val")
            << "01020304" << RawAction([](QRawData& d) { d.getUint64Val(0); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getUInt64Val -> Invalid len.";
        QTest::newRow("getVal past end") << "0102" << RawAction([](QRawData& d) { d.getVal(1, 2); })
                                         << "RawData.getBitVal Invalid len!"
                                         << "RawData.getBitVal -> Invalid len.";
        QTest::newRow("getVal near INT_MAX")
            << "0102" << RawAction([](QRawData& d) { d.getVal(INT_MAX, 2); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getBitVal -> Invalid len.";

        // The write needs bytes 2 and 3 of a three-byte buffer. It must be refused as a whole: the
        // unchanged buffer checked at the end shows that byte 2 was not written first.
        const QString setVal = "RawData::setVal(int, int, qint64) error";
        QTest::newRow("setVal past end")
            << "000000" << RawAction([](QRawData& d) { d.setVal(2, 2, 4660); }) << setVal << setVal;
        QTest::newRow("setVal negative index")
            << "000000" << RawAction([](QRawData& d) { d.setVal(-1, 1, 1u); }) << setVal << setVal;
        QTest::newRow("setVal near INT_MAX")
            << "000000" << RawAction([](QRawData& d) { d.setVal(INT_MAX, 2, 1u); }) << setVal
            << setVal;

        QTest::newRow("getBitVal byte index")
            << "0102" << RawAction([](QRawData& d) { d.getBitVal(2, 0); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getBitVal -> Invalid len.";
        QTest::newRow("getBitVal bit 8")
            << "0102" << RawAction([](QRawData& d) { d.getBitVal(0, 8); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getBitVal -> Invalid len.";
        // Two bytes hold bit numbers 0 to 15, so 16 is the first one outside.
        QTest::newRow("getBitVal bit number 16")
            << "0102" << RawAction([](QRawData& d) { d.getBitVal(16); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getBitVal -> Invalid len.";
        QTest::newRow("getBitVal negative bit number")
            << "0102" << RawAction([](QRawData& d) { d.getBitVal(-1); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getBitVal -> Invalid len.";
        // Seven bits from number 10 are bits 10 to 16, and a two-byte buffer ends at 15. The texts
        // are those of getBitVal.
        QTest::newRow("getStringBitRange past the bits")
            << "0102" << RawAction([](QRawData& d) { d.getStringBitRange(10, 7); })
            << "RawData.getBitVal Invalid len!"
            << "RawData.getBitVal -> Invalid len.";

        QTest::newRow("getUnicodeStringVal")
            << "41004200" << RawAction([](QRawData& d) { d.getUnicodeStringVal(2, 3); })
            << "RawData.getUnicodeStringVal Invalid len!"
            << "RawData.getUnicodeStringVal -> Invalid len.";
        // Four bytes from index 1 would end at 5 in a buffer of 4. The field length counts here,
        // not the two characters of the text.
        QTest::newRow("setVal text past end")
            << "00000000" << RawAction([](QRawData& d) { d.setVal(1, 4, QString("AB"), '*'); })
            << "RawData::setVal(int, int, QString char) error"
            << "RawData::setVal(int, int, QString, QChar) error";
        QTest::newRow("setVal text negative index")
            << "00000000" << RawAction([](QRawData& d) { d.setVal(-1, 2, QString("AB")); })
            << "RawData::setVal(int, int, QString char) error"
            << "RawData::setVal(int, int, QString, QChar) error";
        const QString setUnicode = "RawData::setUnicodeStringVal(int, int, const QString &) error";
        QTest::newRow("setUnicodeStringVal past end") << "00000000" << RawAction([](QRawData& d) {
            d.setUnicodeStringVal(0, 6, QString("ABC"));
        }) << setUnicode << setUnicode;
        QTest::newRow("setUnicodeStringVal negative index")
            << "00000000"
            << RawAction([](QRawData& d) { d.setUnicodeStringVal(-2, 2, QString("A")); })
            << setUnicode << setUnicode;

        // Index 3 lies beyond the end of two bytes and throws. An index equal to the length is
        // accepted and gives an empty range, as rangesAndSlices() checks.
        QTest::newRow("getRange past end")
            << "0102" << RawAction([](QRawData& d) { d.getRange(3, 1); })
            << "RawData.GetRange() Invalid range!"
            << "RawData.GetRange -> Invalid range.";
        QTest::newRow("right negative") << "0102" << RawAction([](QRawData& d) { d.right(-1); })
                                        << "RawData.right() Invalid len!"
                                        << "RawData.right -> Invalid len.";
        // The second group of four has just one byte, at index 4, so its upper half would start at
        // 6, past the length of 5. The texts are therefore those of getRange.
        QTest::newRow("member swapBytes short group")
            << "0102030405" << RawAction([](QRawData& d) { d.swapBytes(0, 8); })
            << "RawData.GetRange() Invalid range!"
            << "RawData.GetRange -> Invalid range.";
    }

    void rangeErrorsWarnThenThrow()
    {
        QFETCH(QString, buffer);
        QFETCH(RawAction, action);
        QFETCH(QString, warning);
        QFETCH(QString, exception);

        QRawData data(buffer);
        // This has to come before the call. QtTest also fails the test when an announced message
        // does not arrive, so the line checks the warning as well as keeping it out of the log.
        QTest::ignoreMessage(QtWarningMsg, warning.toLatin1().constData());
        QCOMPARE(thrownText([&] { action(data); }), exception);
        // A refused call must leave the bytes as they were. The comparison uses the row's own
        // text, so buffers in the table have to be written in lower case.
        QCOMPARE(data.hexString(), buffer);
    }

    void unsignedFieldsReadBigEndian()
    {
        // 0x8001 is 32769: a value with its top bit set must stay positive. The next line reads
        // the same field at an odd index, where it is not aligned to two bytes.
        QCOMPARE(hex("8001").getUint16Val(0), static_cast<unsigned short>(32769));
        QCOMPARE(hex("ff8001").getUint16Val(1), static_cast<unsigned short>(32769));
        QCOMPARE(hex("fffffffe").getUint32Val(0), 4294967294u);
        // The upper four bytes hold 1 and the lower four 2, which gives 4294967296 + 2; a mix-up
        // of the two halves would show.
        QCOMPARE(hex("0000000100000002").getUint64Val(0), 4294967298ull);
        QCOMPARE(hex("ff0000000100000002").getUint64Val(1), 4294967298ull);
        QCOMPARE(hex("00ff").getUint8Val(1), static_cast<unsigned char>(0xFF));
        QCOMPARE(hex("00ff").at(1), static_cast<unsigned char>(0xFF));
    }

    void getValReadsAtMost31Bits_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("len");
        // The order travels as an int so that a row can carry 2, which is read like 0, in stored
        // order.
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("expected");

        QTest::newRow("largest 4-byte") << "7fffffff" << 0 << 4 << 0 << 2147483647;
        // The result is an int, so 0x80000000 does not fit; it gives 0 instead of a negative
        // number or an exception. A caller cannot tell this 0 from a stored zero.
        QTest::newRow("bit 31 set gives 0") << "80000000" << 0 << 4 << 0 << 0;
        QTest::newRow("reversed") << "0102" << 0 << 2 << 1 << 513;
        QTest::newRow("stored order") << "0102" << 0 << 2 << 0 << 258;
        QTest::newRow("other order value reads as stored") << "0102" << 0 << 2 << 2 << 258;
        QTest::newRow("three bytes") << "00ffffff" << 1 << 3 << 0 << 16777215;
        QTest::newRow("len 0") << "0102" << 1 << 0 << 0 << 0;
        // The value decides, not the field's width: five bytes holding 1 are read as 1, while
        // 0x0100000000 in the next row needs 33 bits and gives 0. In the last row the bytes fit
        // only until they are reversed into 0x80000000.
        QTest::newRow("wide with leading zeros") << "0000000001" << 0 << 5 << 0 << 1;
        QTest::newRow("wide above 31 bits") << "0100000000" << 0 << 5 << 0 << 0;
        QTest::newRow("reversed above 31 bits") << "00000080" << 0 << 4 << 1 << 0;
    }

    void getValReadsAtMost31Bits()
    {
        QFETCH(QString, buffer);
        QFETCH(int, index);
        QFETCH(int, len);
        QFETCH(int, order);
        QFETCH(int, expected);
        // The cast brings the table's int back to the enumeration type that getVal() takes.
        QCOMPARE(QRawData(buffer).getVal(index, len, static_cast<QRawData::enEndianess>(order)),
            expected);
    }

    void setValWritesLowBytesMostSignificantFirst()
    {
        QRawData data(4);
        data.setVal(0, 4, -2);
        QCOMPARE(data.hexString(), QString("fffffffe"));

        data = QRawData(4);
        // The field takes the low two bytes, 23 45, and drops the 01 above them without an error.
        // The bytes on either side of the field stay zero.
        data.setVal(1, 2, 0x00012345u);
        QCOMPARE(data.hexString(), QString("00234500"));

        data = hex("000099");
        data.setVal(0, 2, 4660);
        QCOMPARE(data.hexString(), QString("123499"));

        // The auto parameter keeps the argument's exact type, so each call below reaches the
        // setVal() overload for that type.
        const auto written = [](int len, auto value) {
            QRawData buffer(len);
            buffer.setVal(0, len, value);
            return buffer.hexString();
        };
        // In a field wider than the value, signed types are extended by their sign and unsigned
        // ones by zeros: -1 as signed char fills two bytes with ffff, while 0xFF as unsigned char
        // gives 00ff.
        QCOMPARE(written(2, static_cast<signed char>(-1)), QString("ffff"));
        QCOMPARE(written(2, static_cast<unsigned char>(0xFF)), QString("00ff"));
        QCOMPARE(written(3, static_cast<short>(-2)), QString("fffffe"));
        QCOMPARE(written(3, static_cast<unsigned short>(0xFFFE)), QString("00fffe"));
        QCOMPARE(written(5, -1), QString("ffffffffff"));
        QCOMPARE(written(5, 0xFFFFFFFFu), QString("00ffffffff"));
        QCOMPARE(written(4, -1L), QString("ffffffff"));
        QCOMPARE(written(8, 0x0102030405060708ull), QString("0102030405060708"));
        // Ten bytes are more than the widest integer holds, and the same filling must go on beyond
        // the eighth byte.
        QCOMPARE(written(10, -1), QString("ffffffffffffffffffff"));
        QCOMPARE(written(10, 1u), QString("00000000000000000001"));

        data = hex("aabb");
        // A zero or negative length writes nothing and does not throw, although an index or end
        // outside the buffer does.
        data.setVal(1, 0, 0xFFu);
        data.setVal(1, -3, 0xFFu);
        QCOMPARE(data.hexString(), QString("aabb"));
    }

    void appendsAndPrependsFollowTheirFlags()
    {
        QRawData data;
        // 4660 is 0x1234. The flag false adds just the low byte, 34, and true adds the whole value
        // with its high byte first; the 32-bit overload below follows the same rule.
        data.append(static_cast<unsigned short>(4660), false);
        QCOMPARE(data.hexString(), QString("34"));
        data.append(static_cast<unsigned short>(4660), true);
        QCOMPARE(data.hexString(), QString("341234"));

        data = QRawData();
        data.append(0x01020304u, true);
        data.append(0x01020304u, false);
        data.append(0x0102030405060708ull);
        QCOMPARE(data.hexString(), QString("01020304040102030405060708"));

        data = QRawData();
        data.append('a');
        data.append(static_cast<unsigned char>(0xFE));
        data.append(static_cast<signed char>(-1));
        // The second argument is the number of bytes: 3 gives 010203, 0 and -1 add nothing, and 5
        // puts a zero in front of the four bytes of 01020304.
        data.appendUInt(0x010203u, 3);
        data.appendUInt(0x010203u, 0);
        data.appendUInt(0x010203u, -1);
        data.appendUInt(0x01020304u, 5);
        // The count comes first here, the character second: two times x, which is 7878.
        data.append(2, 'x');
        QCOMPARE(data.hexString(), QString("61feff") + "010203" + "0001020304" + "7878");

        const unsigned char raw[] = {0xDE, 0xAD};
        data = QRawData();
        data.appendBytes(raw, 2);
        data.appendBytes("\x01\x02", 1);
        data.appendBytes(raw, 0);
        data.append(QByteArray::fromHex("0b"));
        data.append(hex("0c"));
        // A QString is decoded as hex and adds the byte 0d, whereas a QByteArray adds its bytes as
        // they are.
        data.append(QString("0D"));
        QCOMPARE(data.hexString(), QString("dead010b0c0d"));

        data = hex("ff");
        // Every prepend goes in front of the earlier ones, so the result reads from the last call
        // to the first: 34, 1234, 04, 01020304, then the original ff. The bytes inside one value
        // keep their order.
        data.prepend(0x01020304u, true);
        QCOMPARE(data.hexString(), QString("01020304ff"));
        data.prepend(0x01020304u, false);
        data.prepend(static_cast<unsigned short>(4660), true);
        data.prepend(static_cast<unsigned short>(4660), false);
        QCOMPARE(data.hexString(), QString("34123404") + "01020304ff");

        data = QRawData();
        data.prepend('a');
        data.prepend(static_cast<unsigned char>(0xFE));
        data.prepend(static_cast<signed char>(-1));
        data.prepend(QByteArray::fromHex("0b"));
        data.prepend(hex("0c"));
        QCOMPARE(data.hexString(), QString("0c0bfffe61"));
    }

    void insertsBehaveAsByteArrayInsert()
    {
        QRawData data = hex("0102");
        data.insert(1, static_cast<unsigned char>(0xFF));
        QCOMPARE(data.hexString(), QString("01ff02"));
        data.insert(0, QByteArray::fromHex("aa"));
        data.insert(4, hex("bb"));
        QCOMPARE(data.hexString(), QString("aa01ff02bb"));
        // A negative index is ignored without an exception or a warning.
        data.insert(-1, static_cast<unsigned char>(0xCC));
        QCOMPARE(data.hexString(), QString("aa01ff02bb"));

        data = hex("0102");
        // An index past the end is allowed: the gap at positions 2 and 3 is filled with blanks,
        // 0x20. Growing through setByteLen() or setBitValue() fills with zeros instead.
        data.insert(4, static_cast<unsigned char>(0xCC));
        QCOMPARE(data.hexString(), QString("01022020cc"));
    }

    void comparisonReadsBigEndianValues_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("greater");
        QTest::addColumn<bool>("greaterOrEqual");
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("lessOrEqual");

        QTest::newRow("longer value") << "0100"
                                      << "ff" << false << true << true << false << false;
        // 0xff is 255 and 0x0100 is 256, so the shorter buffer is less although its first byte is
        // larger.
        QTest::newRow("shorter value") << "ff"
                                       << "0100" << false << false << false << true << true;
        // Equality needs the same length as well as the same value. When the values match but the
        // lengths differ, < and <= are true and > and >= false, whichever side is longer; code
        // that sorts buffers has to allow for that. An empty buffer counts as value zero, as the
        // row 00 against empty shows.
        QTest::newRow("same value longer") << "0001"
                                           << "01" << false << false << false << true << true;
        QTest::newRow("same value shorter") << "01"
                                            << "0001" << false << false << false << true << true;
        QTest::newRow("both empty") << ""
                                    << "" << true << false << true << false << true;
        QTest::newRow("zero against empty") << "00"
                                            << "" << false << false << false << true << true;
        QTest::newRow("equal bytes") << "0a0b"
                                     << "0a0b" << true << false << true << false << true;
        QTest::newRow("digits below letters") << "0a"
                                              << "10" << false << false << false << true << true;
        QTest::newRow("same length greater") << "0b00"
                                             << "0aff" << false << true << true << false << false;
    }

    void comparisonReadsBigEndianValues()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, equal);
        QFETCH(bool, greater);
        QFETCH(bool, greaterOrEqual);
        QFETCH(bool, less);
        QFETCH(bool, lessOrEqual);

        const QRawData a(left);
        const QRawData b(right);
        QCOMPARE(a == b, equal);
        QCOMPARE(a.equals(b), equal);
        QCOMPARE(a != b, !equal);
        QCOMPARE(a > b, greater);
        QCOMPARE(a >= b, greaterOrEqual);
        QCOMPARE(a < b, less);
        QCOMPARE(a <= b, lessOrEqual);
    }

    void xorAlignsAtLastBytes_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("expected");

        // The single byte ff meets the last byte, 03 ^ ff = fc, and the two bytes in front stay.
        QTest::newRow("shorter other") << "010203"
                                       << "ff"
                                       << "0102fc";
        // The result keeps the left side's length: 01 ^ 0f = 0e, and the leading ff of the longer
        // operand is left out.
        QTest::newRow("longer other") << "01"
                                      << "ff0f"
                                      << "0e";
        QTest::newRow("same length") << "0f0f"
                                     << "ffff"
                                     << "f0f0";
        QTest::newRow("empty other") << "0102"
                                     << ""
                                     << "0102";
    }

    void xorAlignsAtLastBytes()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, expected);
        QRawData data(left);
        QRawData& result = (data ^= QRawData(right));
        // The operator changes the left side in place and returns that same object, not a copy.
        QCOMPARE(&result, &data);
        QCOMPARE(data.hexString(), expected);
    }

    void xorWith0xFFInvertsEveryByte()
    {
        const QRawData data = hex("00f05a");
        QCOMPARE(data.xorWith0xFFData().hexString(), QString("ff0fa5"));
        // The inverted bytes come back in a new buffer; the source keeps its own.
        QCOMPARE(data.hexString(), QString("00f05a"));
        QCOMPARE(QRawData().xorWith0xFFData().byteLen(), 0);
    }

    void bitsFollowBigEndianNumbering()
    {
        const QRawData data = hex("0180");
        // Bit number 0 is the lowest bit of the last byte, so in 01 80 the two set bits are 7 and
        // 8. With two arguments the first is a byte index counted from the front and the second a
        // bit within that byte, 0 being the lowest.
        QCOMPARE(data.getBitVal(0), false);
        QCOMPARE(data.getBitVal(7), true);
        QCOMPARE(data.getBitVal(8), true);
        QCOMPARE(data.getBitVal(15), false);
        QCOMPARE(data.getBitVal(0, 0), true);
        QCOMPARE(data.getBitVal(1, 7), true);
        // The offset is the bit number of a byte's lowest bit: for byte 0 of two it is (2 - 1 - 0)
        // * 8 = 8, for byte 1 it is 0.
        QCOMPARE(data.byteIndex2BitOffset(0), 8);
        QCOMPARE(data.byteIndex2BitOffset(1), 0);
    }

    void setBitValueChangesOneBit()
    {
        QRawData data = hex("ff");
        // Bit 3 has the weight 08, so clearing it turns ff into f7. The other seven bits must not
        // change.
        data.setBitValue(0, 3, false);
        QCOMPARE(data.hexString(), QString("f7"));
        data.setBitValue(0, 3, true);
        QCOMPARE(data.hexString(), QString("ff"));

        data = hex("00");
        data.setBitValue(0, true);
        QCOMPARE(data.hexString(), QString("01"));
        data = hex("0000");
        // Bit number 13 lies in the second byte from the end, which is byte 0 here, at bit 13 - 8
        // = 5, whose weight is 20.
        data.setBitValue(13, true);
        QCOMPARE(data.hexString(), QString("2000"));
        data.setBitValue(13, false);
        QCOMPARE(data.hexString(), QString("0000"));
    }

    void setBitValueOutOfRange_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<int>("byteIndex");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("index n sets") << "ffff" << 2 << 3 << true << "ffff08";
        // Clearing a bit past the end grows the buffer too, by a zero byte.
        QTest::newRow("index n clears") << "ffff" << 2 << 3 << false << "ffff00";
        // One byte grows to four so that index 3 exists; bytes 1 and 2 become zero and bit 7 of
        // the new last byte gives 80.
        QTest::newRow("gap is zero filled") << "ff" << 3 << 7 << true << "ff000080";
        QTest::newRow("empty buffer") << "" << 0 << 0 << true << "01";
        QTest::newRow("negative index") << "ff" << -1 << 0 << false << "ff";
        QTest::newRow("bit 8") << "ff" << 0 << 8 << false << "ff";
        QTest::newRow("negative bit") << "ff" << 0 << -1 << false << "ff";
        // A wrong bit number is refused before the buffer grows, even when the byte index alone
        // would make it grow.
        QTest::newRow("past end with bit 8") << "ff" << 1 << 8 << true << "ff";
        // Growing to it would need a length above INT_MAX.
        QTest::newRow("index INT_MAX") << "ff" << INT_MAX << 0 << true << "ff";
        QTest::newRow("index INT_MIN") << "ff" << INT_MIN << 0 << true << "ff";
    }

    void setBitValueOutOfRange()
    {
        QFETCH(QString, buffer);
        QFETCH(int, byteIndex);
        QFETCH(int, bit);
        QFETCH(bool, value);
        QFETCH(QString, expected);

        QRawData data(buffer);
        // The same warning comes whether the buffer was grown or the call refused, and nothing is
        // thrown, so a caller has to look at the length to learn which happened.
        QTest::ignoreMessage(QtWarningMsg, "setBitValue(int, int, bool): out of range");
        QCOMPARE(thrownText([&] { data.setBitValue(byteIndex, bit, value); }), QString());
        QCOMPARE(data.hexString(), expected);
    }

    void setBitValueOfNegativeBitNumberChangesNothing_data()
    {
        QTest::addColumn<int>("bitNumber");
        // C++ division rounds toward zero, so these rows split differently into byte and bit: -1
        // gives 0 and -1, -8 gives -1 and 0, -9 gives -1 and -1. A check of just one of the two
        // parts would let a row through.
        QTest::newRow("-1") << -1;
        QTest::newRow("-8") << -8;
        QTest::newRow("-9") << -9;
        QTest::newRow("INT_MIN") << INT_MIN;
    }

    void setBitValueOfNegativeBitNumberChangesNothing()
    {
        // A negative bit number would stand past the buffer's first byte: refused, never grown.
        QFETCH(int, bitNumber);
        QRawData data = hex("ff");
        QTest::ignoreMessage(QtWarningMsg, "setBitValue(int, int, bool): out of range");
        QCOMPARE(thrownText([&] { data.setBitValue(bitNumber, true); }), QString());
        QCOMPARE(data.hexString(), QString("ff"));
        QCOMPARE(data.byteLen(), 1);
    }

    void bitRangesReadAndCopyByBitNumber()
    {
        // The bits are written from the highest to the lowest with a blank after each one, the
        // last included: the low half of 05 is 0101.
        QCOMPARE(hex("05").getStringBitRange(0, 4), QString("0 1 0 1 "));
        QCOMPARE(hex("05").getStringBitRange(0, 0), QString(""));
        QCOMPARE(hex("05").getStringBitRange(0, -2), QString(""));
        QCOMPARE(hex("8001").getStringBitRange(14, 2), QString("1 0 "));

        QRawData target = hex("00");
        // The same bit numbers apply to source and target: bits 2 to 5 are copied, which is 0011
        // 1100 or 3c.
        target.setBitRange(hex("ff"), 2, 4);
        QCOMPARE(target.hexString(), QString("3c"));

        // Bits past the target's end are not copied.
        target = hex("00");
        // The range asks for bits 6 to 13, but a one-byte target ends at 7, so bits 6 and 7 are
        // set: c0.
        target.setBitRange(hex("ffff"), 6, 8);
        QCOMPARE(target.hexString(), QString("c0"));

        // A source too short throws after the bits already copied.
        target = hex("0000");
        QTest::ignoreMessage(QtWarningMsg, "RawData.getBitVal Invalid len!");
        QCOMPARE(thrownText([&] { target.setBitRange(hex("ff"), 4, 8); }),
            QString("RawData.getBitVal -> Invalid len."));
        // Bits are copied upwards from number 4. The one-byte source ends at 7, so bits 4 to 7
        // arrive as f0 and are not taken back when bit 8 throws.
        QCOMPARE(target.hexString(), QString("00f0"));
    }

    void bitArraysRoundTrip()
    {
        QRawData data;
        // Twelve bits need two bytes; the four bits left over at the top of the first byte are
        // zero.
        data.setBitArray(QBitArray(12, true));
        QCOMPARE(data.hexString(), QString("0fff"));

        QBitArray bits(9);
        // Index 0 of the bit array is the lowest bit of the last byte and index 8 the lowest of
        // the byte before it, which gives 01 01. The result depends on the argument, not on the
        // bytes held by data.
        bits.setBit(0);
        bits.setBit(8);
        QCOMPARE(data.bitArray2ByteArray(bits).toHex(), QByteArray("0101"));
        QCOMPARE(data.bitArray2ByteArray(QBitArray()).size(), 0);

        QRandomGenerator random(99);
        for (int i = 0; i < 100; ++i) {
            const QRawData buffer = randomBuffer(random, 24);
            const QBitArray array = buffer.bitArray();
            // The array covers whole bytes, so the way back needs no padding and must restore the
            // buffer exactly, leading zeros included.
            QCOMPARE(array.size(), buffer.byteLen() * 8);
            QCOMPARE(array, buffer.byteArray2BitArray(buffer.byteArray()));
            for (int b = 0; b < array.size(); ++b)
                QCOMPARE(array.testBit(b), buffer.getBitVal(b));
            QCOMPARE(buffer.bitArray2ByteArray(array), buffer.byteArray());
            QRawData copy;
            copy.setBitArray(array);
            QCOMPARE(copy, buffer);
        }
    }

    void latin1TextFields()
    {
        const QRawData data = hex("41420043");
        // Reading stops at the zero byte, so the 43 behind it is not part of the text even though
        // the length covers it.
        QCOMPARE(data.getStringVal(0, 4), QString("AB"));
        QCOMPARE(data.getStringVal(3, -1), QString("C"));
        QCOMPARE(data.getStringVal(3, 10), QString("C"));
        // An index past the end gives a null text instead of an exception. At index 4, exactly the
        // end, the result is checked just for being empty, which a null text would satisfy too.
        QVERIFY(data.getStringVal(5, 2).isNull());
        QVERIFY(data.getStringVal(4, 2).isEmpty());

        QRawData field(4);
        // Text stands at the right end of its field and the fill character goes in front. Without
        // a fourth argument the fill is a blank, 20.
        field.setVal(0, 4, QString("AB"), '*');
        QCOMPARE(field.hexString(), QString("2a2a4142"));
        field = QRawData(3);
        // Text too long for the field loses its end, not its beginning: ABC is kept.
        field.setVal(0, 3, QString("ABCDE"));
        QCOMPARE(field.hexString(), QString("414243"));
        field.setVal(0, 3, QString("A"));
        QCOMPARE(field.hexString(), QString("202041"));
        // U+0100 has no Latin-1 code and is written as a zero byte, which getStringVal() would
        // take as the end of the text.
        field.setVal(1, 2, QString("A") + QChar(0x0100));
        QCOMPARE(field.hexString(), QString("204100"));
        field.setVal(1, 0, QString("Z"));
        QCOMPARE(field.hexString(), QString("204100"));
    }

    void utf16TextFields_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("expected");

        QTest::newRow("two units") << "41004200"
                                   << "AB";
        QTest::newRow("ends at zero unit") << "410000004200"
                                           << "A";
        // The lone last byte 42 counts as a unit whose high byte is zero, so it still yields a B.
        QTest::newRow("odd final byte") << "410042"
                                        << "AB";
        // The low byte comes first, so ac 20 is U+20AC, the reverse of the order the integer
        // readers use.
        QTest::newRow("beyond Latin-1") << "ac20" << QString(QChar(0x20AC));
        QTest::newRow("empty") << ""
                               << "";
    }

    void utf16TextFields()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, expected);
        const QRawData data(buffer);
        QCOMPARE(data.getUnicodeStringVal(0, data.byteLen()), expected);
    }

    void setUnicodeStringValWritesLowByteFirst()
    {
        QRawData data(4);
        data.setUnicodeStringVal(0, 4, QString("AB"));
        QCOMPARE(data.hexString(), QString("41004200"));

        data = hex("ffffffffff");
        // Five bytes hold two whole units; the odd fifth byte keeps its old value ff.
        data.setUnicodeStringVal(0, 5, QString("AB"));
        QCOMPARE(data.hexString(), QString("41004200ff"));

        data = hex("ffffffff");
        // The unused part of the field is overwritten with zeros, so reading it back ends after
        // the A instead of running into old bytes.
        data.setUnicodeStringVal(0, 4, QString("A"));
        QCOMPARE(data.hexString(), QString("41000000"));
        QCOMPARE(data.getUnicodeStringVal(0, 4), QString("A"));

        data = hex("ffff");
        // One unit fits into two bytes, so the x is dropped without an error.
        data.setUnicodeStringVal(0, 2, QString(QChar(0x20AC)) + "x");
        QCOMPARE(data.hexString(), QString("ac20"));
    }

    void rangesAndSlices()
    {
        const QRawData data = hex("0102030405");
        QCOMPARE(data.getRange(5, 2).byteLen(), 0);
        QCOMPARE(data.getRange(1, -1).hexString(), QString("02030405"));
        QCOMPARE(data.getRange(3, 9).hexString(), QString("0405"));
        QCOMPARE(data.getRange(1, 2).hexString(), QString("0203"));
        // A negative start uses up part of the length: positions -1, 0 and 1 are asked for, and
        // the two that exist are returned.
        QCOMPARE(data.getRange(-1, 3).hexString(), QString("0102"));

        QCOMPARE(data.right(0).byteLen(), 0);
        QCOMPARE(data.right(2).hexString(), QString("0405"));
        QCOMPARE(data.right(10).hexString(), QString("0102030405"));

        QCOMPARE(data.reverse().hexString(), QString("0504030201"));
        QCOMPARE(QRawData::reverse(QByteArray::fromHex("0a0b")).hexString(), QString("0b0a"));
        QCOMPARE(QRawData::reverse(hex("0a0b0c")).hexString(), QString("0c0b0a"));
        // A QString argument is read as hex before it is reversed, so an odd number of digits
        // gives an empty buffer, as in the constructor.
        QCOMPARE(QRawData::reverse(QString("0A0B")).hexString(), QString("0b0a"));
        QCOMPARE(QRawData::reverse(QString("0A0")).byteLen(), 0);
    }

    void swapBytesExchangesHalfWords()
    {
        QRawData destination = hex("ee");
        // Groups are four bytes long, so a length of 6 is refused: the result is false, with no
        // exception, and the destination stays as it was.
        QVERIFY(!QRawData::swapBytes(hex("010203040506"), destination, 0, 6));
        QCOMPARE(destination.hexString(), QString("ee"));

        // The length -1 means everything from the index on. Within each group the two halves
        // change places, 01020304 becoming 03040102, and the result is added behind the ee already
        // in the destination.
        QVERIFY(QRawData::swapBytes(hex("0102030405060708"), destination, 0, -1));
        QCOMPARE(destination.hexString(), QString("ee0304010207080506"));

        destination = QRawData();
        QVERIFY(QRawData::swapBytes(hex("01020304"), destination, 0, 0));
        QCOMPARE(destination.byteLen(), 0);

        // A last group that runs past the end contributes the bytes it has.
        QVERIFY(QRawData::swapBytes(hex("010203040506"), destination, 0, 8));
        QCOMPARE(destination.hexString(), QString("030401020506"));
        destination = QRawData();
        QVERIFY(QRawData::swapBytes(hex("0102030405060708"), destination, 4, 4));
        QCOMPARE(destination.hexString(), QString("07080506"));

        // A group of one byte throws after the earlier groups were appended.
        destination = QRawData();
        QTest::ignoreMessage(QtWarningMsg, "RawData.GetRange() Invalid range!");
        QCOMPARE(thrownText([&] { QRawData::swapBytes(hex("0102030405"), destination, 0, 8); }),
            QString("RawData.GetRange -> Invalid range."));
        QCOMPARE(destination.hexString(), QString("03040102"));
    }

    void memberSwapBytesKeepsOnlyTheResult()
    {
        QRawData data = hex("010203040506");
        // Six bytes do not make whole groups, so the swap is refused and the buffer ends up empty:
        // the old content is lost without an exception. When the swap throws instead, as in
        // rangeErrorsWarnThenThrow(), the buffer is kept.
        data.swapBytes(0, -1);
        QCOMPARE(data.byteLen(), 0);

        data = hex("0102030405060708");
        // The swapped range replaces the whole buffer; the first four bytes are not kept in front
        // of it.
        data.swapBytes(4, 4);
        QCOMPARE(data.hexString(), QString("07080506"));

        data = hex("0102030405060708");
        data.swapBytes(0, -1);
        QCOMPARE(data.hexString(), QString("0304010207080506"));
    }

    void printableStringShowsOtherBytesAsHex()
    {
        // Bytes below the blank and from 80 up become two hex digits, while 7f is still put out as
        // a character. Nothing marks the digits, so the text cannot be turned back into bytes
        // reliably.
        QCOMPARE(hex("410a7f80").printableString(), QString("A0a") + QChar(0x7F) + "80");
        QCOMPARE(hex("201f").printableString(), QString(" 1f"));
        QCOMPARE(QRawData().printableString(), QString(""));
    }

    void checksums_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<int>("xorSum");
        QTest::addColumn<int>("sum8");
        QTest::addColumn<int>("sum16");

        QTest::newRow("empty") << "" << 0 << 0 << 0;
        QTest::newRow("xor to zero") << "010203" << 0 << -6 << -6;
        QTest::newRow("01 02") << "0102" << 3 << -3 << -3;
        // The sum is 510. The 8-bit form first keeps its low byte, 254, and negates that; the
        // 16-bit form negates the full 510.
        QTest::newRow("ff ff") << "ffff" << 0 << -254 << -510;
        QTest::newRow("sum of 256") << "80 80" << 0 << 0 << -256;
    }

    void checksums()
    {
        QFETCH(QString, buffer);
        QFETCH(int, xorSum);
        QFETCH(int, sum8);
        QFETCH(int, sum16);

        // The blank in the row "80 80" is taken out first because the buffer is built from plain
        // digit pairs.
        const QRawData data(buffer.remove(' '));
        // The cast gives both sides the type int, as QCOMPARE needs.
        QCOMPARE(static_cast<int>(data.checksum()), xorSum);
        QCOMPARE(data.checksum8(), sum8);
        QCOMPARE(data.checksum82sComplement(), sum8);
        QCOMPARE(data.checksum16(), sum16);
        // The byte sums here all fit in 16 bits, so one column serves both the 16-bit and the
        // 32-bit checksum.
        QCOMPARE(data.checksum32(), sum16);
        // The low bits bring the byte sum to zero.
        int sum = 0;
        for (int i = 0; i < data.byteLen(); ++i)
            sum += data.at(i);
        // Masking is needed because the checksums are negative ints: for ff ff, 510 - 254 leaves
        // 256, whose low byte is zero.
        QCOMPARE((sum + data.checksum8()) & 0xFF, 0);
        QCOMPARE((sum + data.checksum16()) & 0xFFFF, 0);
    }

    void rendersIntoTextAndDebug()
    {
        QString text("frame ");
        // Streaming into a QString adds the hex text at its end and keeps what was there.
        text << hex("0aff");
        QCOMPARE(text, QString("frame 0aff"));

        // qDebug() normally puts a blank between items. None is expected here, so writing a buffer
        // switches that off for the rest of the statement.
        QTest::ignoreMessage(QtDebugMsg, "0aff|01");
        qDebug() << hex("0aff") << "|" << hex("01");
    }

    void travelsAsMetaType()
    {
        const QVariant variant = QVariant::fromValue(hex("0102"));
        QCOMPARE(variant.value<QRawData>().hexString(), QString("0102"));
        // The name is part of what is checked, because code that looks a type up by its name
        // depends on it. QCOMPARE compares the two char pointers as texts.
        QCOMPARE(QMetaType::typeName(qMetaTypeId<QRawData>()), "QRawData");
    }
};

// The guiless variant creates a QCoreApplication, so the program needs no display. The include
// that follows brings in the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestQRawData)
#include "tst_qrawdata.moc"
