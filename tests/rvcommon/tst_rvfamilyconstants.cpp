/*
 * Pins the names and hardware flags of setup modes, the delay unit tables, and the conversions
 * between Tarvo and Dwe frequency indexes, gains and slopes. The frequency conversions come in a
 * limited and a free form, and one table feeds both so that their differences stand side by side.
 * Further tests run a conversion and its inverse together, which ties the two formulas to each
 * other. The rows at the ends of the integer range fix how the arithmetic wraps, so a change of
 * integer type inside a formula shows up here.
 */
#include "RVFamilyConstants.h"

#include <QtTest>

class TestRVFamilyConstants : public QObject
{
    Q_OBJECT

private slots:
    void setupModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hardware");

        QTest::newRow("wide band") << 0 << "SETUP_WB" << true;
        QTest::newRow("user") << 1 << "SETUP_USER" << false;
        QTest::newRow("crossover") << 2 << "SETUP_XO" << true;
        // A number without a mode of its own gets the user mode's name yet counts as hardware, so
        // the flag cannot be derived from the name.
        QTest::newRow("unknown") << 7 << "SETUP_USER" << true;
        QTest::newRow("largest") << 0xFFFF << "SETUP_USER" << true;
    }

    void setupModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(bool, hardware);

        const auto setupMode = static_cast<RVSetupMode>(mode);
        QCOMPARE(RVSetupModeName(setupMode), name);
        QCOMPARE(RVSetupModeIsHardware(setupMode), hardware);
    }

    // Both tables must list the units in the same order, since one index serves both. A larger
    // kRVDelayUnitCount needs more entries in the expected list, which has three.
    void delayUnits()
    {
        const QStringList expected {
            QStringLiteral("ms"), QStringLiteral("m"), QStringLiteral("ft")};
        for (int i = 0; i < kRVDelayUnitCount; ++i) {
            QCOMPARE(kZRQDelayUnits[i], expected.at(i));
            QCOMPARE(kTARVODelayUnits[i], expected.at(i));
        }
    }

    // The formula is 2i + 8, and the limited form stops at 255: 123 gives 254 in both, while 124
    // gives 256 and is cut to 255.
    void dweFromTarvoFrequencyIndex_data()
    {
        QTest::addColumn<uint>("index");
        QTest::addColumn<uint>("limited");
        QTest::addColumn<int>("free");

        QTest::newRow("0") << 0u << 8u << 8;
        QTest::newRow("120") << 120u << 248u << 248;
        QTest::newRow("123") << 123u << 254u << 254;
        QTest::newRow("124 reaches the limit") << 124u << 255u << 256;
        QTest::newRow("500") << 500u << 255u << 1008;
        // 2i + 8 wraps in 32 bits before the limit is applied.
        QTest::newRow("wraps to 0") << 0x7FFFFFFCu << 0u << 0;
        QTest::newRow("wraps past 0") << 0x80000000u << 8u << 8;
        // Doubling 0x8000007B loses the top bit and leaves 0xF6, which is 246, and adding 8 gives
        // 254. The limit does not apply, because it sees only the wrapped result.
        QTest::newRow("wraps to 254") << 0x8000007Bu << 254u << 254;
    }

    void dweFromTarvoFrequencyIndex()
    {
        QFETCH(uint, index);
        QFETCH(uint, limited);
        QFETCH(int, free);

        QCOMPARE(kRVEQDweFromTarvoFrequencyIndex(index), limited);
        // This form takes an int, so the rows from 0x80000000 up arrive as negative numbers and
        // must still give the wrapped results.
        QCOMPARE(kRVEQDweFromTarvoFrequencyIndexFree(static_cast<int>(index)), free);
    }

    // There is no lower limit: -4 gives -8 + 8 = 0, and -10 gives -20 + 8 = -12.
    void dweFromTarvoFrequencyIndexFreeOfNegativeIndexes()
    {
        QCOMPARE(kRVEQDweFromTarvoFrequencyIndexFree(-4), 0);
        QCOMPARE(kRVEQDweFromTarvoFrequencyIndexFree(-10), -12);
    }

    // The inverse is i / 2 - 4 in floating point, with 120 as the limited form's upper bound: 255
    // gives 123.5 freely and 120 when limited. Integer division would lose the half that index 9
    // yields.
    void tarvoFromDweFrequencyIndex_data()
    {
        QTest::addColumn<uint>("index");
        QTest::addColumn<double>("limited");
        QTest::addColumn<double>("free");

        QTest::newRow("248") << 248u << 120.0 << 120.0;
        QTest::newRow("255 is limited") << 255u << 120.0 << 123.5;
        QTest::newRow("odd gives a half") << 9u << 0.5 << 0.5;
        QTest::newRow("8") << 8u << 0.0 << 0.0;
        QTest::newRow("no lower limit") << 0u << -4.0 << -4.0;
        QTest::newRow("largest") << 0xFFFFFFFFu << 120.0 << 2147483643.5;
    }

    void tarvoFromDweFrequencyIndex()
    {
        QFETCH(uint, index);
        QFETCH(double, limited);
        QFETCH(double, free);

        QCOMPARE(kRVEQTarvoFromDweFrequencyIndex(index), limited);
        QCOMPARE(kRVEQTarvoFromDweFrequencyIndexFree(index), free);
    }

    // 120 is the last index that comes back unchanged. 121 becomes 250, whose inverse 121 is cut
    // to 120.
    void frequencyIndexesRoundTrip()
    {
        for (unsigned i = 0; i <= 120; ++i)
            QCOMPARE(
                kRVEQTarvoFromDweFrequencyIndex(kRVEQDweFromTarvoFrequencyIndex(i)), double(i));
    }

    // One Tarvo step is 50 Dwe units or half a decibel, counted from 36: 37 gives 50 and 0.5, and
    // 72 gives 36 * 50 = 1800 and 18.
    void gains_data()
    {
        QTest::addColumn<uint>("tarvo");
        QTest::addColumn<int>("dwe");
        QTest::addColumn<double>("decibels");

        // The index is unsigned, so the subtraction of 36 has to be signed to give -1800.
        QTest::newRow("0 is negative") << 0u << -1800 << -18.0;
        QTest::newRow("36 is 0 dB") << 36u << 0 << 0.0;
        QTest::newRow("37") << 37u << 50 << 0.5;
        QTest::newRow("72") << 72u << 1800 << 18.0;
    }

    void gains()
    {
        QFETCH(uint, tarvo);
        QFETCH(int, dwe);
        QFETCH(double, decibels);

        QCOMPARE(kRVEQDweFromTarvoGain(tarvo), dwe);
        QCOMPARE(kRVEQTarvoGainDB(static_cast<int>(tarvo)), decibels);
        // A tolerance is needed because the inverse multiplies by a single-precision factor, which
        // is not exactly 0.02.
        QVERIFY(qAbs(kRVEQTarvoFromDweGain(dwe) - tarvo) < 1e-4);
    }

    void dweGainFactorIsSinglePrecision()
    {
        QCOMPARE(kRVEQTarvoFromDweGain(50), 37.0);
        // 0.02 as a float, not as a double.
        QCOMPARE(kRVEQTarvoFromDweGain(1), static_cast<double>(36.02f));
        // An exact comparison: computing with a double factor would change the result and be
        // noticed here.
        QVERIFY(kRVEQTarvoFromDweGain(1) != 36.02);
        QCOMPARE(kRVEQTarvoFromDweGain(-1800), 0.0);
    }

    void dweFromTarvoGainOfLargeIndexes()
    {
        // Signed subtraction of an unsigned index; 64-bit intermediate, truncated to 32 bits.
        QCOMPARE(kRVEQDweFromTarvoGain(1000u), 48200);
        // The index is 2^32 - 1, so the product is 50 * 2^32 - 1850, and its low 32 bits read as
        // an int are -1850.
        QCOMPARE(
            kRVEQDweFromTarvoGain(0xFFFFFFFFu), static_cast<int>((qint64(0xFFFFFFFFu) - 36) * 50));
    }

    // Slopes have the same numbers on both sides. Only the type changes, to double on the way
    // back, and negative values are kept.
    void slopesPassUnchanged()
    {
        QCOMPARE(kRVEQDweFromTarvoSlope(0u), 0u);
        QCOMPARE(kRVEQDweFromTarvoSlope(7u), 7u);
        QCOMPARE(kRVEQTarvoFromDweSlope(7), 7.0);
        QCOMPARE(kRVEQTarvoFromDweSlope(-3), -3.0);
    }
};

QTEST_GUILESS_MAIN(TestRVFamilyConstants)
#include "tst_rvfamilyconstants.moc"
