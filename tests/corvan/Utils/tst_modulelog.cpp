/*
 * Tests that ModuleLog decides by level before a message is built, writes accepted records through
 * the shared logger, and sees level changes made on other threads. A test adds a destination for a
 * module, logs through the macros, calls sync() and reads the resulting file back. The logger is
 * one instance for the whole program, and overwriteLogLevel() reaches destinations of earlier
 * tests too, so each test uses module and file names of its own. LogRateLimit is tested apart,
 * with times passed in instead of a clock.
 */
#include "ModuleLog.h"
#include "QLoggerManager.h"
#include "logtestsupport.h"

#include <QtTest>

#include <atomic>
#include <memory>

using namespace QLogger;

namespace {

QLoggerManager* logger()
{
    return QLoggerManager::getInstance();
}

// Returns once every record enqueued before it is written: the logger's own flush.
void sync()
{
    // A failed QVERIFY here leaves only this helper. The test is marked as failed, but its caller
    // goes on.
    QVERIFY(logger()->flush());
}

} // namespace

class tst_ModuleLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The logger puts its files in a logs folder below the destination folder.
    QString logsPath(const QString& file) const { return m_dir.path() + "/logs/" + file; }

private slots:
    void initTestCase();
    void filteredRecordBuildsNoText_data();
    void filteredRecordBuildsNoText();
    void recordNamesModuleFunctionAndMessage();
    void moduleWithoutDestinationKeepsItsRecords();
    void logNotEnabledPassesNothing();
    void checkSeesEveryLevelChange();
    void levelSetOnOneThreadIsSeenByTheNextCheckOnAnother();
    void levelsSetWhileAnotherThreadChecks();
    void rateLimitPassesABurstThenOneAnInterval_data();
    void rateLimitPassesABurstThenOneAnInterval();
};

void tst_ModuleLog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Must come before the first destination is added, since the tests look for their files under
    // this folder.
    logger()->setDefaultFileDestinationFolder(m_dir.path());
}

void tst_ModuleLog::filteredRecordBuildsNoText_data()
{
    QTest::addColumn<int>("destinationLevel");
    QTest::addColumn<int>("recordLevel");
    QTest::addColumn<bool>("written");

    // A record passes when its level is at least that of the destination, from Trace as the lowest
    // to Fatal as the highest.
    QTest::newRow("below the level") << int(Warning) << int(Debug) << false;
    QTest::newRow("at the level") << int(Warning) << int(Warning) << true;
    QTest::newRow("above the level") << int(Warning) << int(Fatal) << true;
    QTest::newRow("trace destination") << int(Trace) << int(Trace) << true;
    QTest::newRow("fatal destination") << int(Fatal) << int(Error) << false;
}

void tst_ModuleLog::filteredRecordBuildsNoText()
{
    QFETCH(int, destinationLevel);
    QFETCH(int, recordLevel);
    QFETCH(bool, written);

    // Each row gets its own module and file, for example Filterbelowthelevel, so a file holds the
    // records of one row only.
    const QString module = QStringLiteral("Filter%1").arg(QTest::currentDataTag()).remove(' ');
    const QString file = module.toLower();
    QVERIFY(logger()->addDestination(file, module, LogLevel(destinationLevel), QString(), FileOnly,
        NumberSuffix, LogMessageDisplays(ShowMessage)));
    const ModuleLog log(module);
    int built = 0;
    // Counts how often the message is built. The macro must evaluate it once for a written record
    // and not at all for a filtered one.
    const auto text = [&built] {
        ++built;
        return QStringLiteral("probe");
    };

    QCOMPARE(log.passes(LogLevel(recordLevel)), written);
    MODULE_LOG_AT(log, LogLevel(recordLevel), text(), "probe");
    QCOMPARE(built, written ? 1 : 0);

    // A record that always passes closes the file, so that the probe's absence is seen.
    MODULE_LOG(log, Fatal, QStringLiteral("end"));
    // With only the message displayed, a line is the text followed by one space.
    const QStringList expected = written ? QStringList({"probe ", "end "}) : QStringList({"end "});
    sync();
    QCOMPARE(readLines(logsPath(file + ".log")), expected);
}

void tst_ModuleLog::recordNamesModuleFunctionAndMessage()
{
    const ModuleLog log(QStringLiteral("Named"));
    QCOMPARE(log.module(), QStringLiteral("Named"));
    QVERIFY(logger()->addDestination(QStringLiteral("named"), log.module(), Trace, QString(),
        FileOnly, NumberSuffix, ShowLevel | ShowModule | ShowFunction | ShowMessage));

    // MODULE_LOG takes the name of the enclosing function, MODULE_LOG_AT the name it is given. The
    // checks look for parts of the line, leaving its layout free.
    MODULE_LOG(log, Info, QStringLiteral("by the caller's name"));
    MODULE_LOG_AT(log, Error, QStringLiteral("by a given name"), "someOperation");
    sync();

    const QStringList lines = readLines(logsPath("named.log"));
    QCOMPARE(lines.size(), 2);
    for (const char* part :
        {"Info", "Named", "recordNamesModuleFunctionAndMessage", "by the caller's name"})
        QVERIFY2(lines.at(0).contains(part), qPrintable(lines.at(0)));
    for (const char* part : {"Error", "Named", "someOperation", "by a given name"})
        QVERIFY2(lines.at(1).contains(part), qPrintable(lines.at(1)));
}

void tst_ModuleLog::moduleWithoutDestinationKeepsItsRecords()
{
    const ModuleLog log(QStringLiteral("Later"));
    // The logger keeps the records of a module until its destination is added.
    QVERIFY(log.passes(Trace));
    // The second argument says whether a module still without a destination counts as passing.
    // With false, the answer is true only if a destination would take the record.
    QVERIFY(!log.passes(Trace, false));
    MODULE_LOG(log, Warning, QStringLiteral("kept"));
    sync();

    QVERIFY(logger()->addDestination(QStringLiteral("later"), log.module(), Warning, QString(),
        FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
    QVERIFY(!log.passes(Info));
    MODULE_LOG(log, Warning, QStringLiteral("written"));
    sync();
    // The record logged before the destination existed comes first, so the queue is written out
    // ahead of later records.
    QCOMPARE(readLines(logsPath("later.log")), QStringList({"kept ", "written "}));
}

void tst_ModuleLog::logNotEnabledPassesNothing()
{
    const ModuleLog quiet(QStringLiteral("Quiet"), false);
    QVERIFY(logger()->addDestination(QStringLiteral("quiet"), quiet.module(), Trace, QString(),
        FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
    int built = 0;
    // The extra parentheses keep the comma expression a single macro argument. built would rise if
    // the text were evaluated.
    MODULE_LOG(quiet, Fatal, (++built, QStringLiteral("dropped")));
    QCOMPARE(built, 0);
    QVERIFY(!quiet.passes(Fatal));

    // The same module through an enabled log still writes.
    const ModuleLog loud(quiet.module());
    MODULE_LOG(loud, Info, QStringLiteral("written"));
    sync();
    QCOMPARE(readLines(logsPath("quiet.log")), QStringList({"written "}));
}

void tst_ModuleLog::checkSeesEveryLevelChange()
{
    const ModuleLog early(QStringLiteral("Changes"));
    // Fatal is the highest level, so a refusal can only come from the missing destination.
    QVERIFY(!early.passes(Fatal, false));
    QVERIFY(early.passes(Trace));

    QVERIFY(logger()->addDestination(QStringLiteral("changes"), early.module(), Error, QString(),
        FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
    // A log made after the destination reads the same level as one made before it.
    const ModuleLog late(early.module());
    for (const ModuleLog* log : {&early, &late}) {
        QVERIFY(!log->passes(Warning));
        QVERIFY(log->passes(Error, false));
    }

    // Neither log is made anew, so both have to read the current level at each check instead of a
    // copy from their construction.
    logger()->overwriteLogLevel(Trace);
    for (const ModuleLog* log : {&early, &late})
        QVERIFY(log->passes(Trace));
    logger()->overwriteLogLevel(Warning);
    for (const ModuleLog* log : {&early, &late}) {
        QVERIFY(!log->passes(Info));
        QVERIFY(log->passes(Warning));
    }
}

void tst_ModuleLog::levelSetOnOneThreadIsSeenByTheNextCheckOnAnother()
{
    QVERIFY(logger()->addDestination(QStringLiteral("handed"), QStringLiteral("Handed"), Warning,
        QString(), FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
    // The order makes the answer for Info flip at each step: true, false, true, false, true,
    // false. A check that still used the previous level would therefore give a wrong result.
    const QList<LogLevel> levels {Trace, Error, Debug, Fatal, Info, Warning};
    // The semaphores force strict turns: set a level, check it, set the next. They also order the
    // accesses to seen, which has no lock.
    QSemaphore set;
    QSemaphore checked;
    QList<bool> seen;
    // Made on the checking thread: it looks its cell up there.
    std::unique_ptr<QThread> checker(QThread::create([&] {
        const ModuleLog log(QStringLiteral("Handed"));
        for (int i = 0; i < levels.size(); ++i) {
            set.acquire();
            seen << log.passes(Info);
            checked.release();
        }
    }));
    checker->start();
    QList<bool> expected;
    for (const LogLevel level : levels) {
        logger()->overwriteLogLevel(level);
        expected << (Info >= level);
        set.release();
        checked.acquire();
    }
    QVERIFY(checker->wait());
    QCOMPARE(seen, expected);
}

// A thread checks levels, and makes logs of modules whose destinations are being added, while
// this thread overwrites the level: each check reads a level that was set (with the sanitizers,
// a cell freed or moved under a check shows too), and every log sees the last one.
void tst_ModuleLog::levelsSetWhileAnotherThreadChecks()
{
    constexpr int kModules = 100;
    constexpr int kRounds = 2000;
    const auto moduleName = [](int i) { return QStringLiteral("Busy%1").arg(i); };
    QVERIFY(logger()->addDestination(QStringLiteral("busy"), moduleName(0), Error, QString(),
        FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
    std::atomic<bool> stop {false};
    std::atomic<int> impossible {0};
    QSemaphore started;
    std::unique_ptr<QThread> checker(QThread::create([&] {
        const ModuleLog first(moduleName(0));
        // Holds back the level changes until the checker has its first log, so that the two
        // threads really overlap.
        started.release();
        // Runs i through 1 to 99 and back to 1, since 99 % 99 + 1 is 1. Module 0 is left out
        // because its destination exists from the start.
        for (int i = 1; !stop; i = i % (kModules - 1) + 1) {
            // Trace and Error are the only levels set: a Fatal record always passes.
            if (!first.passes(Fatal, false))
                ++impossible;
            // Added or not yet: either may be seen, but a destination seen once stays.
            const ModuleLog added(moduleName(i));
            // Passing Trace with false proves that the destination was there. A refused Fatal
            // right after would mean that it vanished or had a level nobody set.
            if (added.passes(Trace, false) && !added.passes(Fatal, false))
                ++impossible;
        }
    }));
    checker->start();
    started.acquire();
    for (int round = 0; round < kRounds; ++round) {
        // Rounds 1 to 99 each add one destination, so additions and level changes mix early on;
        // the remaining rounds only change levels.
        if (round > 0 && round < kModules)
            logger()->addDestination(QStringLiteral("busy"), moduleName(round), Error, QString(),
                FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage));
        logger()->overwriteLogLevel(round % 2 ? Trace : Error);
    }
    logger()->overwriteLogLevel(Warning);
    stop = true;
    // Waiting before impossible is read ensures that the last check has been counted.
    QVERIFY(checker->wait());
    QCOMPARE(impossible.load(), 0);
    for (int i = 0; i < kModules; ++i) {
        const ModuleLog log(moduleName(i));
        // Passing Warning but not Info pins the level to Warning exactly, and the false makes a
        // module without a destination fail.
        QVERIFY2(log.passes(Warning, false) && !log.passes(Info), qPrintable(log.module()));
    }
}

void tst_ModuleLog::rateLimitPassesABurstThenOneAnInterval_data()
{
    // Record times in ms; what each gives: "-" held back, else the count it reports.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("results");

    QTest::newRow("burst") << QList<int> {0, 0, 0} << QStringList {"0", "0", "0"};
    // Five records pass, then 5, 6 and 999 are held back. 1004 is 1000 ms after the last one
    // passed, at 4, and reports those 3. 1005 is held back again and reported as 1 at 2004.
    QTest::newRow("flood") << QList<int> {0, 1, 2, 3, 4, 5, 6, 999, 1004, 1005, 2004}
                           << QStringList {"0", "0", "0", "0", "0", "-", "-", "-", "3", "-", "1"};
    // Nothing held back for an interval: the burst is whole again.
    QTest::newRow("quiet interval")
        << QList<int> {0, 1, 2, 3, 4, 5, 1004, 3000, 3001, 3002, 3003, 3004, 3005}
        << QStringList {"0", "0", "0", "0", "0", "-", "1", "0", "0", "0", "0", "0", "-"};
}

void tst_ModuleLog::rateLimitPassesABurstThenOneAnInterval()
{
    QFETCH(QList<int>, times);
    QFETCH(QStringList, results);

    LogRateLimit limit(5, 1000);
    QStringList found;
    for (const int time : times) {
        // Starts at -1 so that a record admitted without a count being stored would show up as
        // "-1" in the results.
        int heldBack = -1;
        found << (limit.admitAt(time, &heldBack) ? QString::number(heldBack) : QStringLiteral("-"));
    }
    QCOMPARE(found, results);
}

// A QCoreApplication is enough here, as nothing in these tests draws a window.
QTEST_GUILESS_MAIN(tst_ModuleLog)
#include "tst_modulelog.moc"
