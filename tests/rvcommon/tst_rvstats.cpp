/*
 * Checks running statistics over a series of ints or floats: values are fed one by one to an
 * append function, and the resulting record, count, difference and stop flag are compared with a
 * table row. The caller owns count, difference and stop, which start at zero or false and carry
 * state from one append to the next. A row's flags choose what is accumulated, whether a
 * difference variable is passed and whether the series may end early. Further tests cover the
 * restart on a count of 0 and the debug text.
 */
#include "RVStats.h"

#include <QtTest>

namespace {

// Flags of a table row.
constexpr int StopEarly = 1;
constexpr int KeepMin = 2;
constexpr int KeepMax = 4;
constexpr int KeepAnd = 8;
constexpr int KeepOr = 16;
constexpr int KeepSum = 32;
// Not an option of the append functions: it decides whether the test passes a pointer for the
// difference or null.
constexpr int WithDifference = 64;

template<typename Stats>
QString debugText(const Stats& stats)
{
    QString text;
    // The temporary stream ends with this statement, so the text is complete on return. It is not
    // trimmed, so a blank left by the operator would show up in the comparisons.
    QDebug(&text) << stats;
    return text;
}

} // namespace

class TestRVStats : public QObject
{
    Q_OBJECT

private slots:
    // min, max and sum start as the first value, and a field that no flag updates keeps it: with
    // KeepMin alone, 1, 2, 3 leaves max at 1 and sum at 1.
    void intStatistics_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<float>("sum");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("difference");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("consumed");

        // Without AND or OR the difference is a plain 1, although 3 ^ 5 is 6.
        QTest::newRow("min, max and sum")
            << QList<int> {3, 5, 3} << (KeepMin | KeepMax | KeepSum | WithDifference) << 3 << 3 << 5
            << 11.f << 3 << 1 << false << 3;
        // AND is gathered in min and OR in max: 6 & 3 is 2 and 6 | 3 is 7. The difference is then
        // the XOR, 6 ^ 3 = 5.
        QTest::newRow("AND and OR")
            << QList<int> {0b0110, 0b0011} << (KeepAnd | KeepOr | WithDifference) << 6 << 0b0010
            << 0b0111 << 6.f << 1 << 0b0101 << false << 2;
        QTest::newRow("minimum wins over AND")
            << QList<int> {6, 3} << (KeepMin | KeepAnd | WithDifference) << 6 << 3 << 6 << 6.f << 1
            << 5 << false << 2;
        QTest::newRow("maximum wins over OR")
            << QList<int> {6, 9} << (KeepMax | KeepOr | WithDifference) << 6 << 6 << 9 << 6.f << 1
            << 15 << false << 2;
        // The first XOR, 1 ^ 2 = 3, stays although 8 differs too, while OR goes on to 1 | 2 | 8 =
        // 11.
        QTest::newRow("first difference is kept")
            << QList<int> {1, 2, 8} << (KeepOr | WithDifference) << 1 << 1 << 11 << 1.f << 1 << 3
            << false << 3;
        // The value that differs is still accumulated before the stop: 4 + 4 + 9 = 17 with count
        // 3. The last 1 is not fed.
        QTest::newRow("stop early on the first difference")
            << QList<int> {4, 4, 9, 1} << (StopEarly | KeepMin | KeepMax | KeepSum | WithDifference)
            << 4 << 4 << 9 << 17.f << 3 << 1 << true << 3;
        // With nowhere to report a difference, the first value already raises stop, and count
        // stays 0.
        QTest::newRow("stop early without a difference variable")
            << QList<int> {4, 9} << (StopEarly | KeepSum) << 4 << 4 << 4 << 4.f << 0 << 0 << true
            << 1;
        QTest::newRow("count grows only with the sum")
            << QList<int> {1, 2, 3} << KeepMin << 1 << 1 << 1 << 1.f << 1 << 0 << false << 3;
        QTest::newRow("no difference among equal values")
            << QList<int> {7, 7, 7} << (KeepSum | WithDifference) << 7 << 7 << 7 << 21.f << 3 << 0
            << false << 3;
        QTest::newRow("negative single value")
            << QList<int> {-5} << KeepSum << -5 << -5 << -5 << -5.f << 1 << 0 << false << 1;
    }

    void intStatistics()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, flags);

        RVStats stats;
        int count = 0;
        int difference = 0;
        bool stop = false;
        int consumed = 0;
        for (const int value : values) {
            RVValueSetAppend(stats, value, flags & StopEarly, flags & KeepMin, flags & KeepMax,
                flags & KeepAnd, flags & KeepOr, flags & KeepSum, count,
                (flags & WithDifference) ? &difference : nullptr, &stop);
            // Counted before the break, so the value that raised stop is included.
            ++consumed;
            if (stop)
                break;
        }

        QTEST(stats.first, "first");
        QTEST(stats.min, "min");
        QTEST(stats.max, "max");
        QTEST(stats.sum, "sum");
        QTEST(count, "count");
        QTEST(difference, "difference");
        QTEST(stop, "stop");
        QTEST(consumed, "consumed");
    }

    // Count is still 0 after the first call, so the second value begins the record anew: the sum
    // is 9, not 13.
    void stopEarlyWithoutDifferenceRestartsOnTheNextValue()
    {
        RVStats stats;
        int count = 0;
        RVValueSetAppend(stats, 4, true, false, false, false, false, true, count, nullptr, nullptr);
        QCOMPARE(count, 0);
        RVValueSetAppend(stats, 9, true, false, false, false, false, true, count, nullptr, nullptr);
        QCOMPARE(count, 0);
        QCOMPARE(stats.first, 9);
        QCOMPARE(stats.sum, 9.f);
    }

    void floatStatistics_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<int>("flags");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("sum");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("difference");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("consumed");

        QTest::newRow("min, max and sum")
            << QList<float> {1.5f, 2.5f, 1.f} << (KeepMin | KeepMax | KeepSum | WithDifference)
            << 1.f << 2.5f << 5.f << 3 << true << false << 3;
        // A relative tolerance leaves no room around zero, so even 1e-20 differs from it.
        QTest::newRow("zero against a tiny value differs")
            << QList<float> {0.f, 1e-20f} << WithDifference << 0.f << 0.f << 0.f << 1 << true
            << false << 2;
        QTest::newRow("fuzzy equal values do not differ")
            << QList<float> {1.f, 1.000001f} << (KeepSum | WithDifference) << 1.f << 1.f
            << 2.000001f << 2 << false << false << 2;
        QTest::newRow("stop early on the first difference")
            << QList<float> {2.f, 2.f, 3.f, 4.f} << (StopEarly | KeepMax | WithDifference) << 2.f
            << 3.f << 2.f << 1 << true << true << 3;
        QTest::newRow("stop early without a difference variable")
            << QList<float> {2.f, 3.f} << (StopEarly | KeepSum) << 2.f << 2.f << 2.f << 0 << false
            << true << 1;
    }

    void floatStatistics()
    {
        QFETCH(QList<float>, values);
        QFETCH(int, flags);

        RVStatsF stats;
        int count = 0;
        bool difference = false;
        bool stop = false;
        int consumed = 0;
        for (const float value : values) {
            RVValueSetFAppend(stats, value, flags & StopEarly, flags & KeepMin, flags & KeepMax,
                flags & KeepSum, count, (flags & WithDifference) ? &difference : nullptr, &stop);
            ++consumed;
            if (stop)
                break;
        }

        // Needs a row with at least one value, since first() must not be called on an empty list.
        QCOMPARE(stats.first, values.first());
        QTEST(stats.min, "min");
        QTEST(stats.max, "max");
        // QtTest compares floats with a relative tolerance, so a row's sum need not match to the
        // last digit.
        QTEST(stats.sum, "sum");
        QTEST(count, "count");
        QTEST(difference, "difference");
        QTEST(stop, "stop");
        QTEST(consumed, "consumed");
    }

    void debugTextIsFirstMinimumSumMaximum()
    {
        RVStats stats;
        stats.first = 3;
        stats.min = 2;
        stats.max = 5;
        stats.sum = 11;
        QCOMPARE(debugText(stats), QStringLiteral("{3,2,11,5}"));
        // The sum prints with six significant digits, hence 1.23457e+07 below.
        stats.sum = 12345678;
        QCOMPARE(debugText(stats), QStringLiteral("{3,2,1.23457e+07,5}"));

        RVStatsF floats;
        floats.first = 1.5f;
        floats.min = 1;
        floats.max = 2.5f;
        floats.sum = 5;
        QCOMPARE(debugText(floats), QStringLiteral("{1.5,1,5,2.5}"));

        // No blank after the record; the stream's own spacing resumes after it.
        QString text;
        QDebug(&text) << 1 << stats << 7 << 8;
        // trimmed() drops the blank that the stream leaves after the 8.
        QCOMPARE(text.trimmed(), QStringLiteral("1 {3,2,1.23457e+07,5}7 8"));
    }
};

QTEST_GUILESS_MAIN(TestRVStats)
#include "tst_rvstats.moc"
