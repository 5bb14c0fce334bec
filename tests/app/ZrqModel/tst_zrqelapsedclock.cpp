/*
 * Checks a restartable stopwatch under a time that the test moves by hand, and once under the
 * running system clock. A ManualTime object takes over the time source for as long as it lives, so
 * its scope decides what the clocks read.
 */
#include "ZrqElapsedClock.h"

#include <QtTest>

class tst_ZrqElapsedClock : public QObject
{
    Q_OBJECT

private slots:
    void clockNeverStartedReadsAsLongElapsed();
    void manualTimeMovesOnlyWhenAdvanced();
    void clockStartedBeforeManualTimeReadsFromItsStart();
    void systemClockRunsWithoutManualTime();
};

void tst_ZrqElapsedClock::clockNeverStartedReadsAsLongElapsed()
{
    ZrqElapsedClock clock;
    QVERIFY(!clock.isStarted());
    QCOMPARE(clock.elapsed(), ZrqElapsedClock::kNeverStarted);
    QVERIFY(clock.hasElapsed(1000));

    clock.start();
    // Invalidating takes a started clock back to the state of one that was never started.
    clock.invalidate();
    QCOMPARE(clock.elapsed(), ZrqElapsedClock::kNeverStarted);

    ZrqElapsedClock::ManualTime time;
    ZrqElapsedClock other;
    QCOMPARE(other.elapsed(), ZrqElapsedClock::kNeverStarted);
}

void tst_ZrqElapsedClock::manualTimeMovesOnlyWhenAdvanced()
{
    ZrqElapsedClock::ManualTime time;
    // Time passed before start() must not count, so the clock is started at 500 and still reads 0.
    time.advance(500);
    ZrqElapsedClock clock;
    clock.start();
    QCOMPARE(clock.elapsed(), qint64(0));

    time.advance(999);
    // 999 is one short of the limit; the next step of 1 reaches 1000, and reaching the limit
    // counts as elapsed.
    QCOMPARE(clock.elapsed(), qint64(999));
    QVERIFY(!clock.hasElapsed(1000));
    time.advance(1);
    QVERIFY(clock.hasElapsed(1000));

    clock.start();
    QCOMPARE(clock.elapsed(), qint64(0));
    QVERIFY(!clock.hasElapsed(1));
}

void tst_ZrqElapsedClock::clockStartedBeforeManualTimeReadsFromItsStart()
{
    ZrqElapsedClock clock;
    {
        ZrqElapsedClock::ManualTime first;
        first.advance(7000);
        // Started at 7000 of a manual time that ends with this block. Under the second one the
        // clock must read 0 and then 250, not a negative difference.
        clock.start();
    }
    ZrqElapsedClock::ManualTime second;
    QCOMPARE(clock.elapsed(), qint64(0));
    second.advance(250);
    QCOMPARE(clock.elapsed(), qint64(250));
}

void tst_ZrqElapsedClock::systemClockRunsWithoutManualTime()
{
    ZrqElapsedClock clock;
    clock.start();
    QVERIFY(clock.elapsed() >= 0);
    QVERIFY(clock.elapsed() < ZrqElapsedClock::kNeverStarted);
    // Polls until real time has moved on, instead of relying on a fixed sleep.
    QTRY_VERIFY(clock.elapsed() >= 2);
}

QTEST_APPLESS_MAIN(tst_ZrqElapsedClock)
#include "tst_zrqelapsedclock.moc"
