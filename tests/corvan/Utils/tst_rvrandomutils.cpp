/*
 * Samples the random helpers for integers, floats and booleans: a slot draws many values, checks
 * their range and, where the spread matters, requires that different outcomes turn up. The seeding
 * slot differs, since it compares two exact sequences. The slots share no fields, but qsrand()
 * changes generator state that outlives the slot calling it.
 */
#include "RVRandomUtils.h"

#include <QtTest>

#include <limits>

class TestRVRandomUtils : public QObject
{
    Q_OBJECT

private slots:
    void intBetweenEqualBoundsIsTheBound()
    {
        QCOMPARE(RVRandomIntBetween(5, 5), 5);
        QCOMPARE(RVRandomIntBetween(-7, -7), -7);
    }

    void intBetweenExcludesTheHighestBound()
    {
        QSet<int> seen;
        for (int i = 0; i < 1000; ++i) {
            const int value = RVRandomIntBetween(0, 2);
            QVERIFY2(value == 0 || value == 1, qPrintable(QString::number(value)));
            seen.insert(value);
        }
        QCOMPARE(seen.size(), 2);
    }

    // The width of this range is 4294967295, which does not fit an int, so high minus low needs a
    // wider type. Seeing both signs rules out results stuck on one side of zero.
    void intBetweenCoversTheFullIntRangeWithoutOverflow()
    {
        const int lowest = std::numeric_limits<int>::min();
        const int highest = std::numeric_limits<int>::max();
        bool sawNegative = false;
        bool sawPositive = false;
        for (int i = 0; i < 200; ++i) {
            const int value = RVRandomIntBetween(lowest, highest);
            QVERIFY(value < highest);
            sawNegative = sawNegative || value < 0;
            sawPositive = sawPositive || value > 0;
        }
        QVERIFY(sawNegative && sawPositive);

        for (int i = 0; i < 200; ++i) {
            const int value = RVRandomIntBetween(-10, -3);
            QVERIFY(value >= -10 && value < -3);
        }
    }

    void floatBetweenStaysWithinBothBounds()
    {
        for (int i = 0; i < 2000; ++i) {
            const float value = RVRandomFloatBetween(1.0f, 2.0f);
            QVERIFY(value >= 1.0f && value <= 2.0f);
            // Bounds given the other way round span the same interval.
            const float reversed = RVRandomFloatBetween(2.0f, 1.0f);
            QVERIFY(reversed >= 1.0f && reversed <= 2.0f);
        }
        QCOMPARE(RVRandomFloatBetween(3.5f, 3.5f), 3.5f);
    }

    // Seeding twice with 1234 must replay the same eight floats, which ties the helper to the
    // qrand() sequence of the calling thread.
    void floatFollowsTheQrandSeed()
    {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        qsrand(1234);
        QT_WARNING_POP
        QVector<float> first;
        for (int i = 0; i < 8; ++i)
            first << RVRandomFloatBetween(0.0f, 100.0f);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        qsrand(1234);
        QT_WARNING_POP
        QVector<float> second;
        for (int i = 0; i < 8; ++i)
            second << RVRandomFloatBetween(0.0f, 100.0f);
        QCOMPARE(second, first);
    }

    // The threshold acts as the chance of false: no draw gets above 1.0, while -0.1 is below them
    // all.
    void boolWithThresholdAtTheEnds()
    {
        for (int i = 0; i < 2000; ++i) {
            QVERIFY(!RVRandomBoolWithThreshold(1.0f));
            QVERIFY(RVRandomBoolWithThreshold(-0.1f));
        }
    }

    void boolWithThresholdHalfGivesBoth()
    {
        int trues = 0;
        for (int i = 0; i < 1000; ++i)
            trues += RVRandomBoolWithThreshold(0.5f) ? 1 : 0;
        QVERIFY(trues > 0 && trues < 1000);
    }
};

QTEST_GUILESS_MAIN(TestRVRandomUtils)
#include "tst_rvrandomutils.moc"
