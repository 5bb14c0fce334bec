/*
 * Checks the helpers that turn 1-based ids into 0-based indexes, 32-bit masks and texts and back,
 * and the lookups in plain string and int arrays. The edges get most of the rows: ids below 1, ids
 * above 32, counts that are zero, negative or too large, and offsets that would overflow int. The
 * two small arrays below are shared by the lookup slots and are read-only. Changing an entry or
 * its position changes the expected results there.
 */
#include "RVIDUtils.h"

#include <QtTest>

#include <limits>

namespace {

// The repeated "b" shows which of two equal entries a search reports, and lets address checks tell
// equal texts apart.
const QString kLetters[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")};
// The value 6 sits at positions 1 and 3, so a search for it must stop at the first one.
const int kNumbers[] = {5, 6, 7, 6};

} // namespace

class TestRVIDUtils : public QObject
{
    Q_OBJECT

private slots:
    void idToIndexMaskAndText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QString>("text");

        QTest::newRow("first") << 1 << 0 << 1u << "1";
        QTest::newRow("last with a bit") << 32 << 31 << 0x80000000u << "32";
        // The index goes on counting while the mask wraps: index 32 modulo 32 is bit 0.
        QTest::newRow("33 wraps to the first bit") << 33 << 32 << 1u << "33";
        QTest::newRow("64 wraps to the last bit") << 64 << 63 << 0x80000000u << "64";
        // Index 2147483646 modulo 32 is 30, hence the mask 0x40000000.
        QTest::newRow("largest") << std::numeric_limits<int>::max()
                                 << std::numeric_limits<int>::max() - 1 << 0x40000000u
                                 << "2147483647";
        // Ids below 1 share the index 65535 and an empty mask, yet their text still converts back
        // to the same number.
        QTest::newRow("zero") << 0 << 65535 << 0u << "0";
        QTest::newRow("negative") << -3 << 65535 << 0u << "-3";
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << 65535 << 0u
                                  << "-2147483648";
    }

    void idToIndexMaskAndText()
    {
        QFETCH(int, id);
        QFETCH(int, index);
        QFETCH(uint, mask);
        QFETCH(QString, text);

        QCOMPARE(RVIDIndex(id), index);
        QCOMPARE(RVIDMask(id), mask);
        QCOMPARE(RVIDString(id), text);
        QCOMPARE(RVIDFromString(text), id);
    }

    void idFromStringAndIndex()
    {
        QCOMPARE(RVIDFromString(QStringLiteral("7")), 7);
        // The whole text must be a decimal number; trailing letters or a hex prefix give 0, the
        // same result as a null string.
        QCOMPARE(RVIDFromString(QStringLiteral("12a")), 0);
        QCOMPARE(RVIDFromString(QStringLiteral("0x10")), 0);
        QCOMPARE(RVIDFromString(QString()), 0);
        QCOMPARE(RVIDFromIndex(0u), 1);
        QCOMPARE(RVIDFromIndex(41u), 42);
        // Adding 1 to the largest unsigned index wraps round to 0, which has no bit in a mask.
        QCOMPARE(RVIDFromIndex(0xFFFFFFFFu), 0);
    }

    void idFromMask_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<uint>("count");
        QTest::addColumn<int>("id");

        QTest::newRow("lowest set bit wins") << 0b1010u << 4u << 2;
        // Bit 3 belongs to id 4, but a count of 3 covers ids 1 to 3.
        QTest::newRow("bit beyond count") << 0b1000u << 3u << 0;
        QTest::newRow("empty mask") << 0u << 32u << 0;
        QTest::newRow("zero count") << 1u << 0u << 0;
        QTest::newRow("top bit") << 0x80000000u << 32u << 32;
        // The set bit is found at position 31, well before the count is reached, so id 32 comes
        // back.
        QTest::newRow("huge count finds the first bit") << 0x80000000u << 0xFFFFFFFFu << 32;
    }

    void idFromMask()
    {
        QFETCH(uint, mask);
        QFETCH(uint, count);
        QFETCH(int, id);

        QCOMPARE(RVIDFromMask(mask, count), id);
    }

    void idsFromMask_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QList<int>>("ids");

        QTest::newRow("ascending") << 0b1011u << 4u << QList<int> {1, 2, 4};
        QTest::newRow("count cuts") << 0b1011u << 2u << QList<int> {1, 2};
        QTest::newRow("empty mask") << 0u << 8u << QList<int> {};
        QTest::newRow("zero count") << 0b1u << 0u << QList<int> {};
        // Positions 0 to 35 are visited and each reads its bit modulo 32, so 32 and 34 see bits 0
        // and 2 again and add ids 33 and 35.
        QTest::newRow("positions past 32 repeat the bits")
            << 0b101u << 36u << QList<int> {1, 3, 33, 35};
    }

    void idsFromMask()
    {
        QFETCH(uint, mask);
        QFETCH(uint, count);
        QFETCH(QList<int>, ids);

        QCOMPARE(RVIDsFromMask(mask, count), ids);
    }

    void maskFromIDsSetAndContains()
    {
        // Id 0 is skipped, and the repeated 3 sets bit 2 just once.
        QCOMPARE(RVMaskFromIDs({0, 3, 3}), 0b100u);
        QCOMPARE(RVMaskFromIDs({}), 0u);
        // Ids 1 and 33 share bit 0, -4 is skipped and 32 sets bit 31.
        QCOMPARE(RVMaskFromIDs({1, -4, 33, 32}), 0x80000001u);

        QCOMPARE(RVMaskSetID(0b111u, 2, false), 0b101u);
        QCOMPARE(RVMaskSetID(0b101u, 2, true), 0b111u);
        // An id below 1 leaves the mask as it was, whether the flag asks to set or to clear.
        QCOMPARE(RVMaskSetID(5u, 0, true), 5u);
        QCOMPARE(RVMaskSetID(5u, -1, false), 5u);
        QCOMPARE(RVMaskSetID(0u, 34, true), 0b10u);

        QVERIFY(RVMaskContainsID(0b100u, 3));
        QVERIFY(!RVMaskContainsID(0b100u, 2));
        // Id 35 has index 34, which wraps to bit 2, the bit of id 3.
        QVERIFY(RVMaskContainsID(0b100u, 35));
        // Even a full mask contains no id below 1.
        QVERIFY(!RVMaskContainsID(0xFFFFFFFFu, 0));
        QVERIFY(!RVMaskContainsID(0xFFFFFFFFu, -1));
    }

    void stringTableLookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");

        // The result is the position plus the base given as the last argument: 1 + 10 = 11.
        QTest::newRow("first of repeated entries") << "b" << 3 << 11;
        QTest::newRow("first entry") << "a" << 3 << 10;
        QTest::newRow("case matters") << "B" << 3 << -1;
        QTest::newRow("outside count") << "b" << 1 << -1;
        QTest::newRow("zero count") << "a" << 0 << -1;
        QTest::newRow("negative count") << "a" << -2 << -1;
        QTest::newRow("null text") << QString() << 3 << -1;
    }

    void stringTableLookups()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, index);

        QCOMPARE(RVIndexOfString(text, kLetters, count, 10), index);
    }

    void stringAtIndexRefersToTheEntryOrTheNullString()
    {
        // Addresses are compared because the function returns a reference: equal text would not
        // show whether entry 1 or entry 2 was chosen. Here 12 - 10 gives position 2.
        QCOMPARE(&RVStringAtIndex(12, kLetters, 3, 10), &kLetters[2]);
        QCOMPARE(&RVStringAtIndex(10, kLetters, 3, 10), &kLetters[0]);
        QCOMPARE(&RVStringAtIndex(13, kLetters, 3, 10), &kRVNullString);
        QCOMPARE(&RVStringAtIndex(9, kLetters, 3, 10), &kRVNullString);
        QCOMPARE(&RVStringAtIndex(0, kLetters, 0, 0), &kRVNullString);
        QCOMPARE(
            &RVStringAtIndex(std::numeric_limits<int>::max(), kLetters, 3, -1), &kRVNullString);
        // Taking the base from the smallest int would overflow, as would taking -1 from the
        // largest one above; both must still end at the shared null string.
        QCOMPARE(&RVStringAtIndex(std::numeric_limits<int>::min(), kLetters, 3, 1), &kRVNullString);
        QVERIFY(kRVNullString.isNull());
        QVERIFY(kRVNullString.isEmpty());
    }

    void intTableLookups_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("entry");

        QTest::newRow("inside") << 11 << 6;
        // 20 - 10 lies past the last position, 3, so the entry there is returned. It equals the
        // entry at position 1; the shorter count in the edge tests yields 7 and tells them apart.
        QTest::newRow("beyond the end clamps to the last") << 20 << 6;
        QTest::newRow("below the start clamps to the first") << 3 << 5;
        QTest::newRow("extreme high") << std::numeric_limits<int>::max() << 6;
        QTest::newRow("extreme low") << std::numeric_limits<int>::min() << 5;
    }

    void intTableLookups()
    {
        QFETCH(int, value);
        QFETCH(int, entry);

        QCOMPARE(RVIntAtIndex(value, kNumbers, 4, 10), entry);
    }

    void intTableEdges()
    {
        QCOMPARE(RVIntAtIndex(20, kNumbers, 3, 10), 7);
        QCOMPARE(RVIntAtIndex(3, kNumbers, 3, 10), 5);
        // No entries to clamp into: nothing is read.
        QCOMPARE(RVIntAtIndex(10, kNumbers, 0, 10), 0);
        // With a negative count the array pointer is not used, so it may be null.
        QCOMPARE(RVIntAtIndex(10, nullptr, -1, 10), 0);

        QCOMPARE(RVIndexOfInt(6, kNumbers, 4, 10), 11);
        // The base may be negative: position 2 plus -1 gives 1.
        QCOMPARE(RVIndexOfInt(7, kNumbers, 4, -1), 1);
        // The 7 stands at position 2, just outside a count of 2.
        QCOMPARE(RVIndexOfInt(7, kNumbers, 2, 10), -1);
        QCOMPARE(RVIndexOfInt(5, kNumbers, 0, 10), -1);
        QCOMPARE(RVIndexOfInt(8, kNumbers, 4, 10), -1);
    }
};

QTEST_GUILESS_MAIN(TestRVIDUtils)
#include "tst_rvidutils.moc"
