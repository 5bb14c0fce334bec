/*
 * Checks getTimeFromMs, which turns a count of milliseconds into a QTime, against a table of
 * inputs and expected times. Counts from 0 to 86399999 give a time of day, while a full day or
 * more and negative counts give an invalid QTime instead of wrapping round.
 */
#include "RVTimeUtils.h"

#include <QtTest>

#include <limits>

class TestRVTimeUtils : public QObject
{
    Q_OBJECT

private slots:
    void durationBecomesTimeOfDay_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QTime>("expected");

        QTest::newRow("zero") << 0 << QTime(0, 0, 0, 0);
        // 3723004 = 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4.
        QTest::newRow("1 h 2 min 3 s 4 ms") << 3723004 << QTime(1, 2, 3, 4);
        QTest::newRow("999 ms") << 999 << QTime(0, 0, 0, 999);
        QTest::newRow("last ms of the day") << 86399999 << QTime(23, 59, 59, 999);
        QTest::newRow("24 h") << 86400000 << QTime();
        // The product is 604800000, which still fits in an int.
        QTest::newRow("a week") << 7 * 86400000 << QTime();
        QTest::newRow("largest int") << std::numeric_limits<int>::max() << QTime();
        QTest::newRow("-1 ms") << -1 << QTime();
        QTest::newRow("-1 min") << -60000 << QTime();
        QTest::newRow("-1 h") << -3600000 << QTime();
        QTest::newRow("smallest int") << std::numeric_limits<int>::min() << QTime();
    }

    void durationBecomesTimeOfDay()
    {
        QFETCH(int, ms);
        QFETCH(QTime, expected);
        const QTime time = getTimeFromMs(ms);
        // For an invalid expectation only the validity counts, so those rows do not depend on what
        // the invalid QTime holds.
        QCOMPARE(time.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(time, expected);
    }
};

QTEST_GUILESS_MAIN(TestRVTimeUtils)
#include "tst_rvtimeutils.moc"
