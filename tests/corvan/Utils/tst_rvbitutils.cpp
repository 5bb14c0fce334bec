/*
 * Checks the bit helpers of RVBitUtils.h on 32-bit and 16-bit words, with results worked out by
 * hand. Some slots assert fixed calls. The others are data-driven: Qt Test runs them once for each
 * row added by the slot of the same name ending in _data, and QFETCH reads the row's columns by
 * name. Setters and toggles change a variable through a pointer, so their tests look at the
 * returned value and at the variable too. The slots share no state and can run in any order.
 */
#include "RVBitUtils.h"

#include <QtTest>

#include <limits>

class TestRVBitUtils : public QObject
{
    Q_OBJECT

private slots:
    void bitAtIndexSeesEveryBitIncludingTheSignBit()
    {
        // -1 has all 32 bits set, the smallest int has only bit 31 set, and the largest int has
        // every bit except 31. Together they show that the sign bit is read like the others.
        QVERIFY(RVBitAtIndex(-1, 31));
        QVERIFY(RVBitAtIndex(std::numeric_limits<int>::min(), 31));
        QVERIFY(!RVBitAtIndex(std::numeric_limits<int>::max(), 31));
        QVERIFY(RVBitAtIndex(0x80000000u, 31u));
        QVERIFY(RVBitAtIndex(0x80000000u, 31));
        QVERIFY(RVBitAtIndex(0x4, 2));
        QVERIFY(!RVBitAtIndex(0x4, 1));
        QVERIFY(!RVBitAtIndex(0x4u, 3u));
        // Indexes past the word read as unset rather than shifting out of range.
        QVERIFY(!RVBitAtIndex(-1, 32));
        // A negative index needs its own check, because converted to unsigned it would become a
        // huge shift count.
        QVERIFY(!RVBitAtIndex(-1, -1));
        QVERIFY(!RVBitAtIndex(0xFFFFFFFFu, 40u));
    }

    void maskTestIsTrueForAnyBitOfTheMask()
    {
        // 0x10 & 0x11 is 0x10: one shared bit is enough, even though bit 0 of the mask is unset in
        // the value.
        QVERIFY(RVBitAtIndexMask(0x10, 0x11));
        QVERIFY(!RVBitAtIndexMask(0x10, 0x0F));
        // Only the sign bit is shared, so the masked result is negative as an int. Testing it with
        // "> 0" instead of "!= 0" would fail here.
        QVERIFY(RVBitAtIndexMask(-1, std::numeric_limits<int>::min()));
        QVERIFY(RVBitAtIndexMask(0x80000000u, 0xC0000000u));
        QVERIFY(!RVBitAtIndexMask(0u, 0xFFFFFFFFu));
    }

    void settersStoreAndReturnTheNewValue()
    {
        int value = 0x0F;
        // Each call works on what the one before stored: 0x0F gains bit 4 and becomes 0x1F, then
        // loses bit 0 and becomes 0x1E.
        QCOMPARE(RVBitSetAtIndex(&value, 4, true), 0x1F);
        QCOMPARE(value, 0x1F);
        QCOMPARE(RVBitSetAtIndex(&value, 0, false), 0x1E);
        // The literal does not fit in an int and is unsigned, so the cast gives both sides of
        // QCOMPARE the same type.
        QCOMPARE(RVBitSetAtIndex(&value, 31, true), int(0x8000001E));
        QCOMPARE(value, int(0x8000001E));

        uint unsignedValue = 0;
        QCOMPARE(RVBitSetAtIndex(&unsignedValue, 31u, true), 0x80000000u);
        QCOMPARE(RVBitSetAtIndex(&unsignedValue, 31u, false), 0u);
        QCOMPARE(unsignedValue, 0u);

        int masked = 0x0F;
        QCOMPARE(RVBitSetAtIndexMask(&masked, 0xF0, true), 0xFF);
        // 0xFF & ~0x3C clears bits 2 to 5 and leaves 0xC3.
        QCOMPARE(RVBitSetAtIndexMask(&masked, 0x3C, false), 0xC3);
        QCOMPARE(masked, 0xC3);

        uint unsignedMasked = 0xFFFFFFFFu;
        QCOMPARE(RVBitSetAtIndexMask(&unsignedMasked, 0x80000001u, false), 0x7FFFFFFEu);
        QCOMPARE(unsignedMasked, 0x7FFFFFFEu);
    }

    void toggleFlipsOneBitOrTheWholeMask()
    {
        int value = -1;
        QCOMPARE(RVBitToggleAtIndex(&value, 31), std::numeric_limits<int>::max());
        QCOMPARE(value, std::numeric_limits<int>::max());
        QCOMPARE(RVBitToggleAtIndex(&value, 31), -1);

        // Any bit of the mask set: all of them are cleared; none set: all are set.
        int masked = 0x01;
        // 0x01 holds only one of the two mask bits. A plain XOR would give 0x02; the result 0x00
        // shows that the mask is switched as a unit.
        QCOMPARE(RVBitToggleAtIndexMask(&masked, 0x03), 0x00);
        QCOMPARE(RVBitToggleAtIndexMask(&masked, 0x03), 0x03);
        QCOMPARE(masked, 0x03);
    }

    void greatestBitSet_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("width"); // -1: the overload without a width
        QTest::addColumn<int>("expected");

        // Zero has no set bit, so the answer is -1, which cannot be confused with index 0.
        QTest::newRow("0") << 0u << -1 << -1;
        QTest::newRow("1") << 1u << -1 << 0;
        QTest::newRow("bit 31") << 0x80000000u << -1 << 31;
        QTest::newRow("all bits") << 0xFFFFFFFFu << -1 << 31;
        QTest::newRow("bit 8 below 4") << 0x100u << 4 << -1;
        QTest::newRow("0 below 32") << 0u << 32 << -1;
        // 10 is binary 1010. Width 4 covers bits 0 to 3, so bit 3 is found; the width itself is an
        // exclusive limit, as the next row shows.
        QTest::newRow("10 below 4") << 10u << 4 << 3;
        QTest::newRow("bit 3 below 3") << 0x8u << 3 << -1;
        // 0x204 has bits 2 and 9 set. Width 8 hides bit 9, which leaves bit 2 as the greatest.
        QTest::newRow("bits 2 and 9 below 8") << 0x204u << 8 << 2;
        QTest::newRow("bit 31 below 32") << 0x80000000u << 32 << 31;
        QTest::newRow("width above 32") << 0x80000000u << 40 << 31;
        QTest::newRow("width 0") << 0xFFu << 0 << -1;
    }

    void greatestBitSet()
    {
        QFETCH(uint, value);
        QFETCH(int, width);
        QFETCH(int, expected);
        // The width column also picks the overload, so a row cannot pass a negative width on;
        // greatestBitSetOfNegativeWidthIsNone covers that case.
        if (width < 0) {
            QCOMPARE(RVBitIndexOfGreatestBitSet(value), expected);
        } else {
            // The unsigned and the signed call must agree for the same bit pattern.
            QCOMPARE(RVBitIndexOfGreatestBitSet(value, uint(width)), expected);
            QCOMPARE(RVBitIndexOfGreatestBitSet(int(value), width), expected);
        }
    }

    void greatestBitSetOfNegativeWidthIsNone() { QCOMPARE(RVBitIndexOfGreatestBitSet(-1, -3), -1); }

    void extractRange_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<uint>("expected");

        QTest::newRow("byte 0") << 0xA1B2C3D4u << 0 << 8 << 0xD4u;
        // 0xA1B2C3D4 >> 8 is 0xA1B2C3, and its low 8 bits are 0xC3.
        QTest::newRow("byte 1") << 0xA1B2C3D4u << 8 << 8 << 0xC3u;
        QTest::newRow("byte 2") << 0xA1B2C3D4u << 16 << 8 << 0xB2u;
        QTest::newRow("byte 3") << 0xA1B2C3D4u << 24 << 8 << 0xA1u;
        // A mask built as (1u << count) - 1 is undefined for count 32, so the full width is an
        // edge case of its own.
        QTest::newRow("whole value") << 0xA1B2C3D4u << 0 << 32 << 0xA1B2C3D4u;
        QTest::newRow("top bit") << 0x80000000u << 31 << 1 << 1u;
        // 0xF0 >> 3 is 0x1E, and the low four bits of that are 0xE.
        QTest::newRow("nibble 3 to 6") << 0xF0u << 3 << 4 << 0xEu;
        QTest::newRow("count 0") << 0xFFFFFFFFu << 4 << 0 << 0u;
        // Bits 30 to 33 do not all exist. The result is 0, not the two bits that are still inside
        // the word.
        QTest::newRow("past the word") << 0xFFFFFFFFu << 30 << 4 << 0u;
    }

    void extractRange()
    {
        QFETCH(uint, value);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(uint, expected);
        QCOMPARE(RVUIntExtractRange(value, first, count), expected);
    }

    void extractRange16_data()
    {
        QTest::addColumn<ushort>("value");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<ushort>("expected");

        QTest::newRow("BC of ABCD") << ushort(0xABCD) << 4 << 8 << ushort(0xBC);
        QTest::newRow("low byte") << ushort(0xABCD) << 0 << 8 << ushort(0xCD);
        QTest::newRow("high byte") << ushort(0xABCD) << 8 << 8 << ushort(0xAB);
        QTest::newRow("whole value") << ushort(0xABCD) << 0 << 16 << ushort(0xABCD);
        QTest::newRow("top bit") << ushort(0x8000) << 15 << 1 << ushort(1);
        QTest::newRow("count 0") << ushort(0xFFFF) << 3 << 0 << ushort(0);
        QTest::newRow("past the word") << ushort(0xFFFF) << 12 << 8 << ushort(0);
    }

    void extractRange16()
    {
        QFETCH(ushort, value);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(ushort, expected);
        QCOMPARE(RVUInt16ExtractRange(value, first, count), expected);
    }

    void setRange16_data()
    {
        QTest::addColumn<ushort>("bits");
        QTest::addColumn<ushort>("target");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<ushort>("expected");

        QTest::newRow("3 into the top two bits")
            << ushort(3) << ushort(0) << 14 << 2 << ushort(0xC000);
        QTest::newRow("count 0 keeps target")
            << ushort(0xFF) << ushort(0x1234) << 4 << 0 << ushort(0x1234);
        QTest::newRow("negative count keeps target")
            << ushort(0xFF) << ushort(0x1234) << 4 << -1 << ushort(0x1234);
        // Only the low four bits of 0xFFF5, the 5, are taken and moved up to bit 4. Unmasked upper
        // bits would spill over the rest of the target.
        QTest::newRow("only the low bits of bits are used")
            << ushort(0xFFF5) << ushort(0x0000) << 4 << 4 << ushort(0x0050);
        QTest::newRow("other bits of target stay")
            << ushort(0x0) << ushort(0xFFFF) << 4 << 8 << ushort(0xF00F);
        QTest::newRow("whole word")
            << ushort(0xBEEF) << ushort(0x1234) << 0 << 16 << ushort(0xBEEF);
    }

    void setRange16()
    {
        QFETCH(ushort, bits);
        QFETCH(ushort, target);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(ushort, expected);
        QCOMPARE(RVUInt16SetRange(bits, target, first, count), expected);
    }

    void setThenExtractGivesTheFieldBack()
    {
        for (int first = 0; first < 16; ++first) {
            // Covers every field that fits into 16 bits. At count 16 the shift 1u << 16 still fits
            // in 32 bits, so the mask is 0xFFFF.
            for (int count = 1; first + count <= 16; ++count) {
                const ushort field = ushort(0xA5A5 & ((1u << count) - 1));
                const ushort packed = RVUInt16SetRange(field, 0x5A5A, first, count);
                QCOMPARE(RVUInt16ExtractRange(packed, first, count), field);
            }
        }
    }
};

// A class with Q_OBJECT inside a .cpp file needs its moc output included after the class, hence
// the include below.
QTEST_GUILESS_MAIN(TestRVBitUtils)
#include "tst_rvbitutils.moc"
