/*
 * Checks a four-part version number whose mask tells which parts are present: building it,
 * ordering it, packing it into integers, and converting it from and to text. Most tests are
 * tables, where a _data() slot supplies the rows and the slot of the same name runs once for each.
 * Two notions of sameness run through them: the comparison looks at present parts only, while
 * operator==, and so QCOMPARE on versions, also sees the mask and the values of absent parts. A
 * version with mask 0 stands for text that gave no valid version.
 */
#include "RVVersion.h"

#include <QtTest>

namespace QTest {
template<>
char* toString(const RVVersion& v)
{
    return qstrdup(QStringLiteral("%1.%2.%3.%4 mask %5")
                       .arg(v.parts[0])
                       .arg(v.parts[1])
                       .arg(v.parts[2])
                       .arg(v.parts[3])
                       .arg(v.mask)
                       .toLatin1()
                       .constData());
}
} // namespace QTest

namespace {

// Keeps the table rows short. In the mask, 8 stands for part 0, 4 for part 1, 2 for part 2 and 1
// for part 3, so 12 means parts 0 and 1.
RVVersion v(quint32 p0, quint32 p1, quint32 p2, quint32 p3, quint32 mask)
{
    return RVVersionMake(p0, p1, p2, p3, mask);
}

} // namespace

class TestRVVersion : public QObject
{
    Q_OBJECT

private slots:
    void makeSetsEveryField()
    {
        const RVVersion full = RVVersionMake(1, 2, 3, 4, 15);
        QCOMPARE(full.parts[0], 1u);
        QCOMPARE(full.parts[1], 2u);
        QCOMPARE(full.parts[2], 3u);
        QCOMPARE(full.parts[3], 4u);
        QCOMPARE(full.mask, 15u);
        // The short form marks just parts 0 and 1 as present: 8 + 4 = 12.
        QCOMPARE(RVVersionMakeShort(2, 11), v(2, 11, 0, 0, 12));
        QCOMPARE(RVVersion(), v(0, 0, 0, 0, 0));
    }

    // The rows fix two rules. A value that differs in a part both versions have decides over any
    // part that only one of them has. If the shared parts are equal, the version that lacks a part
    // is the greater one.
    void compare_data()
    {
        // A column type must be known to Qt's meta-type system, which RVVersion needs for QFETCH
        // too.
        QTest::addColumn<RVVersion>("a");
        QTest::addColumn<RVVersion>("b");
        QTest::addColumn<int>("result");

        QTest::newRow("smaller part 1") << v(2, 11, 0, 0, 15) << v(2, 12, 0, 0, 15) << -1;
        QTest::newRow("equal") << v(2, 11, 0, 0, 15) << v(2, 11, 0, 0, 15) << 0;
        QTest::newRow("part 0 decides") << v(3, 0, 0, 0, 15) << v(2, 99, 0, 0, 15) << 1;
        // 2.11 without a part 2 ranks above 2.11.0, and the next row is the same pair swapped.
        QTest::newRow("missing part 2 is greater") << v(2, 11, 0, 0, 12) << v(2, 11, 0, 0, 14) << 1;
        QTest::newRow("extra part 2 is smaller") << v(2, 11, 0, 0, 14) << v(2, 11, 0, 0, 12) << -1;
        QTest::newRow("extra part 2 with a value")
            << v(2, 11, 5, 0, 14) << v(2, 11, 0, 0, 12) << -1;
        // The missing part 2 alone would make a greater, but 11 < 12 in part 1 decides.
        QTest::newRow("later value beats earlier presence")
            << v(2, 11, 0, 0, 12) << v(2, 12, 0, 0, 14) << -1;
        // Part 0 exists only in b, so its 9 is not compared with the 0 in a; 11 < 12 in part 1
        // decides.
        QTest::newRow("later value overrides presence of part 0")
            << v(0, 11, 0, 0, 4) << v(9, 12, 0, 0, 12) << -1;
        QTest::newRow("presence of part 3 returns at once")
            << v(1, 2, 3, 4, 15) << v(1, 2, 3, 0, 14) << -1;
        QTest::newRow("absent part 3 in a") << v(1, 2, 3, 0, 14) << v(1, 2, 3, 4, 15) << 1;
        QTest::newRow("part 3 value") << v(1, 2, 3, 5, 15) << v(1, 2, 3, 4, 15) << 1;
        // Mask 12 hides the 7 and the 9, so they do not count against the zeros in b.
        QTest::newRow("absent values are ignored") << v(1, 2, 7, 9, 12) << v(1, 2, 0, 0, 12) << 0;
        // Read as signed, 0xFFFFFFFF would be -1 and thus smaller than 1.
        QTest::newRow("unsigned order") << v(0xFFFFFFFF, 0, 0, 0, 8) << v(1, 0, 0, 0, 8) << 1;
        QTest::newRow("both empty") << v(1, 0, 0, 0, 0) << v(2, 0, 0, 0, 0) << 0;
    }

    void compare()
    {
        QFETCH(RVVersion, a);
        QFETCH(RVVersion, b);
        QFETCH(int, result);

        // The result must be exactly -1, 0 or 1, while the operators below need only agree with
        // its sign.
        QCOMPARE(RVVersionCompare(a, b), result);
        QCOMPARE(a < b, result < 0);
        QCOMPARE(a > b, result > 0);
        QCOMPARE(a <= b, result <= 0);
        QCOMPARE(a >= b, result >= 0);
    }

    // The parts column uses the mask's bits to select which parts take part in the comparison, so
    // 12 looks at parts 0 and 1 only.
    void comparePartially_data()
    {
        QTest::addColumn<RVVersion>("a");
        QTest::addColumn<RVVersion>("b");
        QTest::addColumn<uint>("parts");
        QTest::addColumn<int>("result");

        QTest::newRow("ignored part 2") << v(2, 11, 1, 0, 14) << v(2, 11, 9, 0, 14) << 12u << 0;
        QTest::newRow("only part 2") << v(2, 11, 1, 0, 14) << v(3, 0, 9, 0, 14) << 2u << -1;
        // Part 3 is present only in a. Selecting 14 leaves it out and gives equality; the next row
        // selects it alone, and having it makes a the smaller one.
        QTest::newRow("part 3 skipped") << v(1, 2, 3, 4, 15) << v(1, 2, 3, 0, 14) << 14u << 0;
        QTest::newRow("part 3 only") << v(1, 2, 3, 4, 15) << v(1, 2, 3, 0, 14) << 1u << -1;
        QTest::newRow("empty parts mask") << v(1, 0, 0, 0, 15) << v(2, 0, 0, 0, 15) << 0u << 0;
    }

    void comparePartially()
    {
        QFETCH(RVVersion, a);
        QFETCH(RVVersion, b);
        QFETCH(uint, parts);
        QFETCH(int, result);

        QCOMPARE(RVVersionComparePartially(a, b, parts), result);
    }

    // Versions that compare as equal may still be unequal by operator==, so the two must not be
    // swapped for each other.
    void equalityTakesEveryFieldIncludingTheMask()
    {
        const RVVersion twoParts = v(2, 11, 0, 0, 12);
        const RVVersion threeParts = v(2, 11, 0, 0, 14);
        QVERIFY(twoParts != threeParts);
        QVERIFY(!(twoParts == threeParts));
        QCOMPARE(RVVersionCompare(twoParts, threeParts), 1);

        // Equal by comparison, unequal by value of an absent part.
        const RVVersion hidden = v(2, 11, 7, 0, 12);
        QCOMPARE(RVVersionCompare(twoParts, hidden), 0);
        QVERIFY(twoParts != hidden);
        QVERIFY(twoParts == v(2, 11, 0, 0, 12));
    }

    // The two versions tie in the comparison but differ in hidden parts, which operator== sees, so
    // QCOMPARE can tell which of them was returned.
    void maxAndMinOfEqualVersionsGiveTheSecond()
    {
        const RVVersion a = v(2, 11, 0, 0, 12);
        const RVVersion b = v(2, 11, 5, 9, 12); // equal by comparison, other hidden parts
        QCOMPARE(RVVersionMax(a, b), b);
        QCOMPARE(RVVersionMin(a, b), b);
        QCOMPARE(RVVersionMax(b, a), a);

        const RVVersion newer = v(2, 12, 0, 0, 12);
        QCOMPARE(RVVersionMax(newer, a), newer);
        QCOMPARE(RVVersionMax(a, newer), newer);
        QCOMPARE(RVVersionMin(newer, a), a);
        QCOMPARE(RVVersionMin(a, newer), a);
    }

    // The older version is the available one and the newer is not, so an order that looked at the
    // flag as well could not pass all three checks.
    void availabilityOrderIgnoresTheFlag()
    {
        const auto older = RVVersionAndAvailabilityMake(v(2, 11, 0, 0, 12), true);
        const auto newer = RVVersionAndAvailabilityMake(v(2, 12, 0, 0, 12), false);
        QVERIFY(older < newer);
        QVERIFY(!(newer < older));
        QVERIFY(!(older < RVVersionAndAvailabilityMake(older.version, false)));
        QCOMPARE(older.available, true);

        const auto record = RVFamilyAndVersionMake(RVFamilyUtils::RVFamilyZrq, newer.version);
        QCOMPARE(record.family, RVFamilyUtils::RVFamilyZrq);
        QCOMPARE(record.version, newer.version);
    }

    // RVVersionInt gives each part one byte with part 0 on top, so 2, 11, 3, 4 become 02 0B 03 04.
    // The 16-bit form gives each part four bits. Neither stores the mask, so the caller supplies
    // it when unpacking.
    void integerPackings()
    {
        const RVVersion full = v(2, 11, 3, 4, 15);
        QCOMPARE(RVVersionInt(full), 0x020B0304u);
        QCOMPARE(RVVersionFromInt(0x020B0304u, 15), full);
        // All four parts are filled from the number, even those that mask 3 marks as absent.
        QCOMPARE(RVVersionFromInt(0xFFFEFDFCu, 3), v(255, 254, 253, 252, 3));
        // The mask is ignored.
        QCOMPARE(RVVersionInt(v(2, 11, 3, 4, 0)), 0x020B0304u);
        // A part above 255 spills into the next byte up.
        QCOMPARE(RVVersionInt(v(1, 0, 0x1FF, 0, 15)), 0x01000000u + 0x1FF00u);
        QCOMPARE(RVVersionInt(v(0, 0, 0, 0x1FF, 15)), 0x1FFu);
        // Part 0 has no byte above it, so the top bit of 0x1FF is lost.
        QCOMPARE(RVVersionInt(v(0x1FF, 0, 0, 0, 15)), 0xFF000000u);

        QCOMPARE(RVVersionInt16(full), quint16(0x2B34));
        QCOMPARE(RVVersionFromInt16(0x2B34, 15), full);
        // The expected value holds the low four bits of each part: 17 gives 1, 31 gives 15, 16
        // gives 0 and 15 stays 15.
        QCOMPARE(RVVersionInt16(v(17, 31, 16, 15, 15)), quint16(0x1F0F));
        QCOMPARE(RVVersionFromInt16(0xFFFF, 12), v(15, 15, 15, 15, 12));
    }

    // With a wanted mask of 0 the result's mask follows from the parts found. Otherwise numbers
    // fill the wanted parts in order, and the result carries the whole wanted mask unless the text
    // is empty. A letter counts from 0 for a or A, and goes to part 2, or to part 3 when part 2 is
    // not wanted.
    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("wanted");
        QTest::addColumn<RVVersion>("version");

        QTest::newRow("empty") << "" << 0u << v(0, 0, 0, 0, 0);
        QTest::newRow("empty keeps no wanted mask") << "" << 15u << v(0, 0, 0, 0, 0);
        QTest::newRow("two parts") << "2.11" << 0u << v(2, 11, 0, 0, 12);
        QTest::newRow("three parts") << "2.11.3" << 0u << v(2, 11, 3, 0, 14);
        QTest::newRow("text after the fourth part") << "1.2.3.4.5" << 0u << v(1, 2, 3, 4, 15);
        QTest::newRow("leading word") << "rev2.11" << 0u << v(2, 11, 0, 0, 12);
        QTest::newRow("letter fills part 2") << "2.11b" << 0u << v(2, 11, 1, 0, 14);
        QTest::newRow("lower case after a separator skipped")
            << "2.11 beta" << 0u << v(2, 11, 0, 0, 12);
        // B puts 1 into part 2, and the digit 2 continues it to 1 * 10 + 2 = 12. Part 1 stays
        // absent, so the mask is 8 + 2 = 10.
        QTest::newRow("capital after a separator starts a part")
            << "1.B.2" << 0u << v(1, 0, 12, 0, 10);
        QTest::newRow("capital at the end") << "2.11 B" << 0u << v(2, 11, 1, 0, 14);
        QTest::newRow("digits after a letter continue it") << "2.11b3" << 0u << v(2, 11, 13, 0, 14);
        QTest::newRow("letter after part 2 replaces it") << "2.11.3c" << 0u << v(2, 11, 2, 0, 14);
        QTest::newRow("last of several letters") << "2.11ab" << 0u << v(2, 11, 1, 0, 14);
        // The final a has the value 0, so only the mask shows that part 2 was set.
        QTest::newRow("no digit: last character is read") << "beta" << 0u << v(0, 0, 0, 0, 2);
        QTest::newRow("no digit nor letter") << "-.-" << 0u << v(0, 0, 0, 0, 0);
        QTest::newRow("no digit nor letter, wanted") << "-.-" << 15u << v(0, 0, 0, 0, 15);
        // The low byte of U+0132 is the code of the digit 2, so cutting the character to eight
        // bits would read 122. U+0162 in the next row ends in the code of b in the same way.
        QTest::newRow("above U+00FF is a separator")
            << QStringLiteral("1\u01322") << 0u << v(1, 2, 0, 0, 12);
        QTest::newRow("above U+00FF at the end")
            << QStringLiteral("2.11\u0162") << 0u << v(2, 11, 0, 0, 12);
        QTest::newRow("Latin-1 letter is no letter")
            << QStringLiteral("2.11\u00E9") << 0u << v(2, 11, 0, 0, 12);
        QTest::newRow("wanted all") << "2.11" << 15u << v(2, 11, 0, 0, 15);
        QTest::newRow("wanted all, letter") << "2.11b" << 15u << v(2, 11, 1, 0, 15);
        // Only parts 2 and 3 are wanted, so 2 goes to part 2 and 11 to part 3.
        QTest::newRow("wanted mask skips parts 0 and 1") << "2.11" << 3u << v(0, 0, 2, 11, 3);
        QTest::newRow("wanted part 1 only") << "2.11" << 4u << v(0, 2, 0, 0, 4);
        QTest::newRow("letter into part 3 when only it is wanted")
            << "2b" << 9u << v(2, 0, 0, 1, 9);
        // Neither part 2 nor part 3 is wanted, so the letter has no place and 3 still lands in
        // part 1.
        QTest::newRow("letter ignored") << "2b.3" << 12u << v(2, 3, 0, 0, 12);
        QTest::newRow("digits run to the end") << "12345" << 0u << v(12345, 0, 0, 0, 8);
        QTest::newRow("lower case word then digits") << "2 rc 4" << 0u << v(2, 4, 0, 0, 12);
        QTest::newRow("largest part") << "4294967295.1" << 0u << v(4294967295u, 1, 0, 0, 12);
    }

    // A part beyond 32 bits never wraps into a small number: the version is invalid.
    void overflowingPartIsInvalid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("wanted");

        QTest::newRow("just past 2^32") << "4294967296" << 0u;
        // 4294967298 is 2^32 + 2, which 32-bit arithmetic would turn into 2.
        QTest::newRow("wraps to 2.0") << "4294967298.0" << 0u;
        QTest::newRow("eleven digits") << "99999999999" << 0u;
        QTest::newRow("second part") << "2.99999999999" << 15u;
        QTest::newRow("fourth part") << "1.2.3.4294967296" << 0u;
        // The letter b gives 1 and the digits continue it to 14294967295, which is too large
        // although the digits alone would fit.
        QTest::newRow("continued after a letter") << "2.11b4294967295" << 0u;
        QTest::newRow("wanted part 3 only") << "4294967296" << 1u;
    }

    void overflowingPartIsInvalid()
    {
        QFETCH(QString, text);
        QFETCH(uint, wanted);

        const RVVersion version = RVVersionFromString(text, wanted);
        QCOMPARE(version, v(0, 0, 0, 0, 0));
        QVERIFY(!RVVersionIsValid(version));
        // The largest 32-bit value must still be accepted with the same wanted mask, which pins
        // the limit from both sides.
        QVERIFY(RVVersionIsValid(RVVersionFromString(QStringLiteral("4294967295"), wanted)));
    }

    void fromString()
    {
        QFETCH(QString, text);
        QFETCH(uint, wanted);
        QFETCH(RVVersion, version);

        QCOMPARE(RVVersionFromString(text, wanted), version);
    }

    // The text is cut to run from its first digit to its last ASCII letter or digit. What lies
    // between is left as it is, and text without a digit gives an empty result.
    void cleanString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");

        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no digit") << "beta"
                                  << "";
        QTest::newRow("wrapped") << "(rev2.11b)"
                                 << "2.11b";
        QTest::newRow("already clean") << "2.11"
                                       << "2.11";
        QTest::newRow("single digit") << "v7)"
                                      << "7";
        QTest::newRow("trailing separators") << "2.11 - "
                                             << "2.11";
        QTest::newRow("above U+00FF is not kept at the end")
            << QStringLiteral("2.11\u0131") << "2.11";
        QTest::newRow("inner characters are kept")
            << QStringLiteral("x2\u0131.1y!") << QStringLiteral("2\u0131.1y");
    }

    void cleanString()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);

        QCOMPARE(RVVersionCleanString(text), clean);
    }

    // At most the first four characters count, and character i sets bit length - 1 - i. "1100"
    // sets bits 3 and 2, which is 12; with five characters the bits are 4 to 1, which is 0x1E.
    void maskFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("mask");

        QTest::newRow("two of four") << "1100" << 12u;
        QTest::newRow("two characters") << "11" << 3u;
        QTest::newRow("five characters shift up") << "11111" << 0x1Eu;
        QTest::newRow("zero is clear") << "0101" << 5u;
        // The space sorts before the character 1, so its bit stays clear while x and ~ set theirs.
        QTest::newRow("any character from 1 to U+007F") << "x~ 1" << 0b1101u;
        QTest::newRow("above U+007F is clear") << QStringLiteral("\u00E91") << 1u;
        QTest::newRow("empty") << "" << 0u;
        // With 34 characters the bit numbers are 33, 32, 31 and 30. The first two wrap to 1 and 0,
        // which gives 0xC0000003.
        QTest::newRow("long text wraps the bit number")
            << QString(34, QLatin1Char('1')) << 0xC0000003u;
    }

    void maskFromString()
    {
        QFETCH(QString, text);
        QFETCH(uint, mask);

        QCOMPARE(RVMaskFromString(text), mask);
    }

    // Part 1 is padded to two digits and the other parts are not. Absent parts leave no gap, so
    // the text does not tell which parts it holds: "3.7" comes from parts 0 and 2 here, but reads
    // back as parts 0 and 1.
    void versionString_data()
    {
        QTest::addColumn<RVVersion>("version");
        QTest::addColumn<QString>("text");

        QTest::newRow("two parts") << v(2, 11, 0, 0, 12) << "2.11";
        QTest::newRow("part 1 padded") << v(2, 5, 0, 0, 12) << "2.05";
        QTest::newRow("part 1 wide") << v(2, 123, 0, 0, 12) << "2.123";
        QTest::newRow("four parts, only part 1 padded") << v(1, 2, 3, 4, 15) << "1.02.3.4";
        QTest::newRow("parts 0 and 2") << v(3, 0, 7, 0, 10) << "3.7";
        QTest::newRow("empty mask prints parts 0 and 1") << v(2, 11, 3, 4, 0) << "2.11";
        QTest::newRow("part 1 alone") << v(2, 5, 0, 0, 4) << "05";
        QTest::newRow("unsigned") << v(4294967295u, 0, 0, 0, 8) << "4294967295";
    }

    void versionString()
    {
        QFETCH(RVVersion, version);
        QFETCH(QString, text);

        QCOMPARE(RVVersionString(version), text);
    }

    void versionTravelsInAVariant()
    {
        const RVVersion version = v(2, 11, 3, 0, 14);
        const QVariant variant = QVariant::fromValue(version);
        QVERIFY(variant.canConvert<RVVersion>());
        QCOMPARE(variant.value<RVVersion>(), version);
        // The lookup by name finds the type only once it is registered, which fromValue() above
        // has already done.
        QCOMPARE(QMetaType::type("RVVersion"), qMetaTypeId<RVVersion>());
    }
};

QTEST_GUILESS_MAIN(TestRVVersion)
#include "tst_rvversion.moc"
