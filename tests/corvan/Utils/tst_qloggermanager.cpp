/*
 * Drives the process-wide logger while its thread runs: modules get destinations, records are
 * queued from the calling threads, and the log files are read back and compared line by line.
 * Writing happens on the logger thread, so sync() has to come between logging and reading a file.
 * The functions share one logger, one temporary folder and the logger's defaults, so a function
 * that changes a default must put it back. A module keeps its first destination, which is why
 * functions use module names of their own.
 */
#include "QLoggerManager.h"
#include "logtestsupport.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace QLogger;

// The running logger. It is never closed here: leaving it open at exit must stop its thread
// cleanly all the same.

namespace {

// The format is 23 characters wide: 10 for the date, 1 space and 12 for the time with
// milliseconds. The tests therefore split a line with left(23) for its time and mid(23) for the
// rest.
const QString kDate = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

QLoggerManager* logger()
{
    return QLoggerManager::getInstance();
}

// Queues the record and returns; nothing can be expected in a file until sync() has run. The
// thread id written with a record is that of the thread calling this.
void log(const QString& module, LogLevel level, const QString& message,
    const QString& file = QStringLiteral("tst_qloggermanager.cpp"), int line = 1)
{
    logger()->enqueueMessage(module, level, message, QStringLiteral("log"), file, line);
}

} // namespace

// QTest runs the private slots in the order they are declared, initTestCase first. A slot ending
// in _data supplies the rows for the slot of the same name.
class TestQLoggerManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The logger puts its files in a logs folder below the destination folder and adds the
    // extension, so the file name "gate" ends up as logs/gate.log.
    QString logsPath(const QString& file) const { return m_dir.path() + "/logs/" + file; }

    // The empty folder argument selects the default folder set in initTestCase. With ShowMessage
    // alone a line is the message and one trailing space, so expected lines read "error " rather
    // than "error". The result is false if the module already has a destination.
    bool addMessageOnly(const QString& module, const QString& file, LogLevel level = Trace)
    {
        return logger()->addDestination(file, module, level, QString(), FileOnly, NumberSuffix,
            LogMessageDisplays(ShowMessage));
    }

    // Returns once every record enqueued before it is written: the logger's own flush.
    void sync() { QVERIFY(logger()->flush()); }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations, so the user's own folders are left alone. It
        // comes before the first logger() call, which creates the logger.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QLoggerManager::getInstanceThread() != nullptr);
        // This has to be checked before the first logger() call: the thread object exists without
        // a logger, but the instance comes to life only on the next line.
        QVERIFY(!QLoggerManager::instanceIsAlive());
        logger()->setDefaultFileDestinationFolder(m_dir.path());
        QVERIFY(QLoggerManager::instanceIsAlive());
        QVERIFY(QLoggerManager::getInstanceThread()->isRunning());
        QCOMPARE(logger()->thread(), QLoggerManager::getInstanceThread());
        QCOMPARE(logger()->objectName(), QString("QLoggerManager"));
        QCOMPARE(logger()->defaultLevel(), Warning);
        QCOMPARE(logger()->defaultMode(), FileOnly);
    }

    // A record for a module without a destination is held back. Once the module has one, the held
    // record is written ahead of the new record, with the time it was logged and not the time it
    // was written.
    void pendingRecordKeepsItsTimeAndComesFirst()
    {
        const QString file = logsPath("late.log");
        log("Late", Warning, "first");
        sync();
        // The sync before this makes sure the record was already handled, so its time cannot be
        // later than this moment.
        const QDateTime handled = QDateTime::currentDateTime();
        // Leaves a gap of at least 20 ms. A record stamped only when it is written would get a
        // time after handled and fail the check first <= handled below.
        QTRY_VERIFY(QDateTime::currentDateTime() >= handled.addMSecs(20));
        QVERIFY(!QFileInfo::exists(file));

        QVERIFY(logger()->addDestination(
            "late", "Late", Trace, QString(), FileOnly, NumberSuffix, ShowDateTime | ShowMessage));
        log("Late", Warning, "second");
        sync();
        QCOMPARE(readLines(file).size(), 2);

        const QStringList lines = readLines(file);
        // Behind the 23 characters of the time come a space, the message and the trailing space.
        QCOMPARE(lines.at(0).mid(23), QString(" first "));
        QCOMPARE(lines.at(1).mid(23), QString(" second "));
        const QDateTime first = QDateTime::fromString(lines.at(0).left(23), kDate);
        const QDateTime second = QDateTime::fromString(lines.at(1).left(23), kDate);
        QVERIFY(first.isValid() && second.isValid());
        QVERIFY(first <= handled);
        QVERIFY(second >= handled.addMSecs(20));
    }

    // At most 100 records are held for a module. Of the 150 logged here, 0 to 99 are kept and 100
    // to 149 are dropped, so the cap favours the oldest, while the held ones are written from the
    // newest back.
    void pendingRecordsAreCappedAndFlushedNewestFirst()
    {
        for (int i = 0; i < 150; ++i)
            log("Burst", Warning, QString::number(i));
        // All 150 records must be handled while the module has no destination. Without this wait
        // some of them could reach the new destination directly and bypass the cap.
        sync();
        QVERIFY(addMessageOnly("Burst", "burst"));
        log("Burst", Warning, "trigger");

        QStringList expected;
        // Held records come out as 99, 98 and so on down to 0, followed by the record logged after
        // the destination was added.
        for (int i = 99; i >= 0; --i)
            expected << QString::number(i) + " ";
        expected << "trigger ";
        sync();
        QCOMPARE(readLines(logsPath("burst.log")), expected);
    }

    // The level of the destination is applied to held records when they are written: with Warning,
    // only "error" of the three passes.
    void pendingRecordsBelowTheLevelAreDropped()
    {
        log("Leveled", Debug, "debug");
        log("Leveled", Error, "error");
        log("Leveled", Info, "info");
        sync();
        QVERIFY(addMessageOnly("Leveled", "leveled", Warning));
        log("Leveled", Warning, "trigger");
        sync();
        QCOMPARE(readLines(logsPath("leveled.log")), QStringList({"error ", "trigger "}));

        // Skipped records are gone, not kept for a later flush.
        logger()->overwriteLogLevel(Trace);
        // At level Trace the earlier debug and info records would pass if they were still held, so
        // their absence shows they were discarded.
        log("Leveled", Warning, "again");
        sync();
        QCOMPARE(readLines(logsPath("leveled.log")), QStringList({"error ", "trigger ", "again "}));
        // overwriteLogLevel also changes the default level, so Warning is set again for the
        // functions that follow.
        logger()->overwriteLogLevel(Warning);
    }

    void recordsBelowLevelOfADestinationAreDropped()
    {
        // The limit is inclusive: a destination at Error writes Error and Fatal but not Warning.
        QVERIFY(addMessageOnly("Gate", "gate", Error));
        log("Gate", Warning, "warning");
        log("Gate", Error, "error");
        log("Gate", Fatal, "fatal");
        sync();
        QCOMPARE(readLines(logsPath("gate.log")), QStringList({"error ", "fatal "}));
    }

    void disabledAndPausedDestinationsDropRecords()
    {
        QVERIFY(logger()->addDestination(
            "off", "Off", Trace, QString(), Off, NumberSuffix, LogMessageDisplays(ShowMessage)));
        // Even a Fatal record at a destination in mode Off must not create the file.
        log("Off", Fatal, "dropped");
        sync();
        QVERIFY(!QFileInfo::exists(logsPath("off.log")));

        QVERIFY(addMessageOnly("Paused", "paused"));
        logger()->pause();
        QVERIFY(logger()->getLogWriter("Paused")->isPaused());
        log("Paused", Fatal, "while paused");
        // Has the record handled while the pause still holds. Without it, resume() could come
        // first and the record might be written after all.
        sync();
        logger()->resume();
        QVERIFY(!logger()->getLogWriter("Paused")->isPaused());
        log("Paused", Fatal, "after resume");
        sync();
        // Records that arrive during a pause are dropped, not held: only the one logged after
        // resume() is in the file.
        QCOMPARE(readLines(logsPath("paused.log")), QStringList({"after resume "}));
    }

    void secondDestinationForAModuleIsRefused()
    {
        QVERIFY(addMessageOnly("Twice", "twice-first", Error));
        // Every argument differs from the first call, so if the refused call changed the level,
        // mode, path or display of the existing writer, one of the checks below would show it.
        QVERIFY(!logger()->addDestination("twice-second", "Twice", Trace, m_dir.path() + "/other",
            ConsoleOnly, DateTimeSuffix, ShowDefault));
        QLoggerWriter* writer = logger()->getLogWriter("Twice");
        QVERIFY(writer);
        QCOMPARE(writer->getLevel(), Error);
        QCOMPARE(writer->getMode(), FileOnly);
        QCOMPARE(writer->getFileDestination(), logsPath("twice-first.log"));
        QCOMPARE(writer->getMessageDisplay(), LogMessageDisplays(ShowMessage));
    }

    // An empty file name, folder or display set, and the Default... values, stand for the current
    // default. The size limit is not an argument of addDestination, so it is taken from the
    // default in both calls.
    void destinationTakesDefaultsForUnsetArguments()
    {
        const QString folder = m_dir.path() + "/defaults";
        logger()->setDefaultFileDestinationFolder(folder);
        logger()->setDefaultFileDestination("shared");
        logger()->setDefaultLevel(Info);
        logger()->setDefaultMode(FileOnly);
        logger()->setDefaultFileDisplay(NumberSuffix);
        logger()->setDefaultMaxFileSize(500);
        logger()->setDefaultMessageDisplay(ShowLevel | ShowMessage);

        QVERIFY(logger()->addDestination("", "Defaults", DefaultLevel, "", DefaultMode,
            DefaultFileDisplay, LogMessageDisplays()));
        QLoggerWriter* writer = logger()->getLogWriter("Defaults");
        // The default folder and file name are joined in the same way as given ones, with logs
        // between them and .log at the end.
        QCOMPARE(writer->getFileDestination(), folder + "/logs/shared.log");
        QCOMPARE(writer->getLevel(), Info);
        QCOMPARE(writer->getMode(), FileOnly);
        QCOMPARE(writer->getFileDisplay(), NumberSuffix);
        QCOMPARE(writer->getMaxFileSize(), 500);
        QCOMPARE(writer->getMessageDisplay(), ShowLevel | ShowMessage);
        QVERIFY(!writer->isPaused());

        // Given arguments win over the defaults.
        QVERIFY(logger()->addDestination("own", "Given", Error, m_dir.path(), ConsoleOnly,
            DateTimeSuffix, LogMessageDisplays(ShowModule)));
        writer = logger()->getLogWriter("Given");
        QCOMPARE(writer->getFileDestination(), logsPath("own.log"));
        QCOMPARE(writer->getLevel(), Error);
        QCOMPARE(writer->getMode(), ConsoleOnly);
        QCOMPARE(writer->getFileDisplay(), DateTimeSuffix);
        QCOMPARE(writer->getMaxFileSize(), 500);
        QCOMPARE(writer->getMessageDisplay(), LogMessageDisplays(ShowModule));

        // Puts the shared defaults back. The folder matters most: later functions pass an empty
        // folder and read their files through logsPath, which looks below m_dir.
        logger()->setDefaultFileDestinationFolder(m_dir.path());
        logger()->setDefaultFileDestination(QString());
        logger()->setDefaultLevel(Warning);
        logger()->setDefaultFileDisplay(DateTimeSuffix);
        logger()->setDefaultMaxFileSize(1048576);
        logger()->setDefaultMessageDisplay(ShowDefault);
    }

    void listOfModulesGetsOneDestinationEach()
    {
        // ListB is taken beforehand, so the list below holds two new modules and one that must
        // keep its own file and level.
        QVERIFY(addMessageOnly("ListB", "b-own", Error));
        // The call succeeds if at least one module gets a destination, here ListA and ListC. They
        // write to the same file but have separate writers.
        QVERIFY(logger()->addDestination("list", QStringList {"ListA", "ListB", "ListC"}, Trace,
            QString(), FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
        QVERIFY(logger()->getLogWriter("ListA") != logger()->getLogWriter("ListC"));
        QCOMPARE(logger()->getLogWriter("ListA")->getFileDestination(), logsPath("list.log"));
        QCOMPARE(logger()->getLogWriter("ListB")->getFileDestination(), logsPath("b-own.log"));

        // Neither module is new by now, so nothing is added and the result is false. An empty list
        // gives false for the same reason.
        QVERIFY(!logger()->addDestination("list", QStringList {"ListA", "ListC"}, Trace, QString(),
            FileOnly, NumberSuffix, LogMessageDisplays()));
        QVERIFY(!logger()->addDestination(
            "list", QStringList(), Trace, QString(), FileOnly, NumberSuffix, LogMessageDisplays()));
    }

    // An overwrite changes existing destinations and the default alike. Trace and Fatal are chosen
    // so that Error has to raise one level and lower the other.
    void overwritesReachEveryDestinationAndLaterOnes()
    {
        QVERIFY(addMessageOnly("OverA", "over", Trace));
        QVERIFY(addMessageOnly("OverB", "over", Fatal));

        logger()->overwriteLogLevel(Error);
        logger()->overwriteMaxFileSize(1234);
        LogLevel level = Trace;
        QVERIFY(logger()->levelOf("OverA", &level));
        QCOMPARE(level, Error);
        QVERIFY(logger()->levelOf("OverB", &level));
        QCOMPARE(level, Error);
        QCOMPARE(logger()->getLogWriter("OverA")->getMaxFileSize(), 1234);

        // Added after the overwrites with only default arguments, so level Error and size 1234
        // must come from the changed defaults.
        QVERIFY(logger()->addDestination("over", "OverC", DefaultLevel, QString(), DefaultMode,
            DefaultFileDisplay, LogMessageDisplays()));
        QVERIFY(logger()->levelOf("OverC", &level));
        QCOMPARE(level, Error);
        QCOMPARE(logger()->defaultLevel(), Error);
        QCOMPARE(logger()->getLogWriter("OverC")->getMaxFileSize(), 1234);

        // The mode change creates the folder of a destination that had none.
        const QString consoleFolder = m_dir.path() + "/console";
        // A ConsoleOnly destination makes no folder when it is added.
        QVERIFY(logger()->addDestination("c", "OverConsole", Trace, consoleFolder, ConsoleOnly,
            NumberSuffix, LogMessageDisplays(ShowMessage)));
        QVERIFY(!QFileInfo::exists(consoleFolder));
        logger()->overwriteLogMode(FileOnly);
        QVERIFY(QFileInfo(consoleFolder + "/logs").isDir());
        QCOMPARE(logger()->getLogWriter("OverConsole")->getMode(), FileOnly);
        QCOMPARE(logger()->defaultMode(), FileOnly);

        // Level and size go back to the values other functions rely on. The mode can stay, as
        // FileOnly was the default before.
        logger()->overwriteLogLevel(Warning);
        logger()->overwriteMaxFileSize(1048576);
    }

    // The return value tells whether the module is known. For an unknown one the caller's variable
    // keeps its value, so Fatal is still there after the call.
    void levelOfLeavesLevelAloneForUnknownModule()
    {
        LogLevel level = Fatal;
        QVERIFY(!logger()->levelOf("NoSuchModule", &level));
        QCOMPARE(level, Fatal);
        QVERIFY(!logger()->getLogWriter("NoSuchModule"));
    }

    // Only a forward slash separates folders. For "src/" nothing is left after the last slash, and
    // then the whole {file:line} part is left out, the line number included.
    void sourceFileIsCutAfterLastSlash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path") << "src/Link/monitor.src"
                              << "{monitor.src:42} text ";
        QTest::newRow("name only") << "monitor.src"
                                   << "{monitor.src:42} text ";
        QTest::newRow("backslashes stay") << "src\\Link\\monitor.src"
                                          << "{src\\Link\\monitor.src:42} text ";
        QTest::newRow("trailing slash gives no file") << "src/"
                                                      << "text ";
    }

    void sourceFileIsCutAfterLastSlash()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Each row needs a module of its own, because the destination from an earlier row would
        // stay in force. It also needs its own file, since exactly one line is expected; the hash
        // turns a row name with spaces into plain digits.
        const QString module = QString("Source") + QTest::currentDataTag();
        const QString file = QString::number(qHash(module));
        QVERIFY(logger()->addDestination(
            file, module, Debug, QString(), FileOnly, NumberSuffix, ShowFileLine | ShowMessage));
        log(module, Debug, "text", path, 42);
        sync();
        QCOMPARE(readLines(logsPath(file + ".log")), QStringList {expected});
    }

    void threadIdIsTheHexAddressOfTheCallingThread()
    {
        QVERIFY(logger()->addDestination("threads", "Threads", Trace, QString(), FileOnly,
            NumberSuffix, ShowThreadId | ShowMessage));
        std::unique_ptr<QThread> worker(
            QThread::create([] { log("Threads", Info, "from worker"); }));
        worker->start();
        // The worker must have finished before the main thread logs, or the order of the two lines
        // would be open.
        QVERIFY(worker->wait(5000));
        log("Threads", Info, "from main");

        // The thread object still exists after its run has ended, because the unique_ptr holds it
        // until the function returns.
        const QString workerId = threadIdOf(worker.get());
        const QString mainId = threadIdOf(QThread::currentThread());
        // The id is lower-case hex without a 0x prefix.
        QVERIFY(QRegularExpression("^[0-9a-f]{4,}$").match(workerId).hasMatch());
        sync();
        QCOMPARE(readLines(logsPath("threads.log")),
            QStringList({"[" + workerId + "] from worker ", "[" + mainId + "] from main "}));
    }

    // On the logger thread a flush would wait for itself.
    void flushOnTheLoggerThreadAnswersAtOnce()
    {
        // Starts as true, so that only the answer of flush() on the logger thread can make it
        // false.
        bool flushed = true;
        // The blocking call runs the lambda on the logger thread and waits for it, so capturing
        // the local variable by reference is valid.
        QVERIFY(QMetaObject::invokeMethod(
            logger(), [&flushed] { flushed = logger()->flush(); }, Qt::BlockingQueuedConnection));
        QVERIFY(!flushed);
        QVERIFY(logger()->flush());
    }

    // With no display flags given, the layout depends on the level of the destination: at Debug
    // the line also has the source position, at Warning it does not. The third destination gives
    // its flags, and its line shows the function name instead of a position.
    void defaultLayoutThroughTheManager()
    {
        QVERIFY(logger()->addDestination(
            "layout", "Layout", Warning, QString(), FileOnly, NumberSuffix, LogMessageDisplays()));
        QVERIFY(logger()->addDestination("layout", "LayoutDebug", Debug, QString(), FileOnly,
            NumberSuffix, LogMessageDisplays()));
        QVERIFY(logger()->addDestination("layout", "LayoutShell", Warning, QString(), FileOnly,
            NumberSuffix, LogMessageDisplays(0x5f)));
        logger()->enqueueMessage("Layout", Warning, "Timeout", "onTimeout", "a/monitor.src", 42);
        logger()->enqueueMessage(
            "LayoutDebug", Warning, "Timeout", "onTimeout", "a/monitor.src", 42);
        logger()->enqueueMessage("LayoutShell", Error, "Timeout", "onTimeout", "a/monitor.src", 42);
        sync();
        QCOMPARE(readLines(logsPath("layout.log")).size(), 3);

        const QString id = threadIdOf(QThread::currentThread());
        // All three modules write to one file, so the lines come in the order the records were
        // queued, and each tail is compared by its index.
        const QStringList tails {" [Warning][" + id + "][Layout] Timeout ",
            " [Warning][" + id + "][LayoutDebug]{monitor.src:42} Timeout ",
            " [Error][" + id + "][LayoutShell][onTimeout] Timeout "};
        const QStringList lines = readLines(logsPath("layout.log"));
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(QDateTime::fromString(lines.at(i).left(23), kDate).isValid(),
                qPrintable(lines.at(i)));
            QCOMPARE(lines.at(i).mid(23), tails.at(i));
        }
    }

    void oldLogFilesOfTheGivenNamesAreRemoved_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("log folder") << false;
        QTest::newRow("log folder a link") << true;
    }

    // Only regular files of one name of the logger's names that are old enough go, and none
    // through a link.
    void oldLogFilesOfTheGivenNamesAreRemoved()
    {
        QFETCH(bool, throughLink);
        const QString folder = m_dir.filePath(QString("clear-%1").arg(throughLink));
        // In the second row logs is itself a link to the folder elsewhere, which holds the files.
        const QString logs = throughLink ? folder + "/elsewhere" : folder + "/logs";
        QVERIFY(QDir().mkpath(logs));
        if (throughLink)
            QVERIFY(QFile::link(logs, folder + "/logs"));
        const QDateTime now = QDateTime::currentDateTime();
        const auto make = [](const QString& path, const QDateTime& modified) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.write("x") == 1);
            // The byte must be written out before the time is set. Left in the buffer, it would be
            // written when the file closes and make the file look new.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        };
        // With the limit of 31 days used below, a file exactly 31 days old goes and one of 30 days
        // stays.
        make(logs + "/days31.log", now.addDays(-31));
        make(logs + "/days30.log", now.addDays(-30));
        make(logs + "/today.log", now);
        make(logs + "/thesis.docx", now.addDays(-40));
        make(logs + "/.days31.log", now.addDays(-31));
        make(logs + "/notes-days40.log.bak", now.addDays(-40));
        make(folder + "/days40.log", now.addDays(-40)); // beside logs/, not in it
        // The name fits the pattern and the target is 40 days old, so only being a link keeps it
        // from removal.
        QVERIFY(QFile::link(folder + "/days40.log", logs + "/link40.log"));
        // Another name of a file that lives elsewhere is not the logger's own either.
        QCOMPARE(::link(QFile::encodeName(folder + "/days40.log").constData(),
                     QFile::encodeName(logs + "/hard40.log").constData()),
            0);
        // A folder whose name fits the pattern must stay as well.
        QVERIFY(QDir().mkpath(logs + "/sub40.log"));
        // The pattern has to match the whole name. Found anywhere within a name, it would also hit
        // ".days31.log" and "notes-days40.log.bak". The name "today.log" has no digit and does not
        // match at all.
        const QRegularExpression names("[a-z]+[0-9]+\\.log");

        const QLoggerManager::Clearing clearing
            = QLoggerManager::clearFileDestinationFolder(folder, 31, names);
        QStringList kept {".days31.log", "days30.log", "hard40.log", "link40.log",
            "notes-days40.log.bak", "sub40.log", "thesis.docx", "today.log"};
        // Behind a link nothing is removed, so even the one file that qualifies stays.
        if (throughLink)
            kept.append("days31.log");
        // The appended name is out of order, while entryList returns the names sorted.
        std::sort(kept.begin(), kept.end());
        // Hidden is needed to list ".days31.log"; without it that name would be missing from the
        // result.
        QCOMPARE(
            QDir(logs).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            kept);
        QVERIFY(QFileInfo::exists(folder + "/days40.log"));
        // The one file removed is days31.log. Behind a link the call reports a refusal, not a
        // failed removal.
        QCOMPARE(clearing.removed, throughLink ? 0 : 1);
        QCOMPARE(clearing.failed, 0);
        QCOMPARE(clearing.refused, throughLink);
        QVERIFY(!clearing.unreadable);

        // No logs folder: nothing happens, and nothing is wrong.
        const QString bare = m_dir.path() + "/bare";
        QVERIFY(QDir().mkpath(bare));
        // The name and age qualify, but the file lies directly in the folder. Only files in logs
        // are candidates, so it must stay.
        make(bare + "/days40.log", now.addDays(-40));
        const QLoggerManager::Clearing none
            = QLoggerManager::clearFileDestinationFolder(bare, 31, names);
        QVERIFY(QFileInfo::exists(bare + "/days40.log"));
        QVERIFY(!none.refused && !none.unreadable && none.removed == 0);
    }

    // Several threads add destinations, log and read levels while the main thread overwrites
    // level, mode and size. Run under the sanitizers, a race on the maps shows as a failure.
    void concurrentUseIsSafe()
    {
        const QString folder = m_dir.path() + "/stress";
        constexpr int kThreads = 8;
        constexpr int kRounds = 300;
        // Each worker counts this down as its last step, and the main thread goes on overwriting
        // settings until it reaches 0.
        std::atomic<int> running {kThreads};
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < kThreads; ++t) {
            // The odd rounds use five names common to all threads, Shared1, 3, 5, 7 and 9. The
            // even rounds go through 25 names per thread; round 26, for example, gives number 1.
            // With 8 threads that makes 205 modules.
            workers.emplace_back(QThread::create([t, folder, &running] {
                for (int i = 0; i < kRounds; ++i) {
                    // Shared and own modules, so some adds race for the same name.
                    const QString module = (i % 2) ? QString("Shared%1").arg(i % 10)
                                                   : QString("Own%1_%2").arg(t).arg(i % 25);
                    QLoggerManager* manager = QLoggerManager::getInstance();
                    // The result is ignored on purpose: names repeat, so most of these calls are
                    // refused.
                    manager->addDestination("stress", module, DefaultLevel, folder, DefaultMode,
                        NumberSuffix, LogMessageDisplays());
                    manager->enqueueMessage(module, Error, QString("record %1").arg(i), Q_FUNC_INFO,
                        __FILE__, __LINE__);
                    LogLevel level = Trace;
                    // qFatal ends the process from any thread, whereas QVERIFY would only return
                    // from the lambda.
                    if (manager->levelOf(module, &level) && level > Fatal)
                        qFatal("impossible level");
                    // DefaultMode is only a placeholder in arguments, so the default mode read
                    // here must be a real one, whatever the main thread is setting at the time.
                    if (manager->defaultMode() == DefaultMode || manager->defaultLevel() > Fatal)
                        qFatal("impossible default");
                }
                --running;
            }));
            workers.back()->start();
        }

        int round = 0;
        while (running > 0) {
            // The different divisors mix the settings. Round 6 sets Error, 1048576 and Off; round
            // 7 sets Trace, 2000 and FileOnly.
            logger()->overwriteLogLevel(round % 2 ? Trace : Error);
            logger()->overwriteMaxFileSize(round % 2 ? 2000 : 1048576);
            logger()->overwriteLogMode(round % 3 ? FileOnly : Off);
            logger()->setDefaultFileDisplay(NumberSuffix);
            if (round % 5 == 0) {
                logger()->pause();
                logger()->resume();
            }
            ++round;
        }
        // The counter reaches 0 shortly before the threads end. They must have finished before the
        // vector goes away, since destroying a running QThread aborts the program.
        for (auto& worker : workers)
            QVERIFY(worker->wait(30000));

        // The last round could have left either value of each setting, so known ones are set
        // before the checks.
        logger()->overwriteLogLevel(Warning);
        logger()->overwriteMaxFileSize(1048576);
        logger()->overwriteLogMode(FileOnly);
        sync();
        LogLevel level = Trace;
        // Shared1 was added in round 1 of the workers and has seen many overwrites since; it must
        // now have the last one.
        QVERIFY(logger()->levelOf("Shared1", &level));
        QCOMPARE(level, Warning);
        QVERIFY(QFileInfo::exists(folder + "/logs/stress.log"));
    }
};

// Supplies a main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestQLoggerManager)
#include "tst_qloggermanager.moc"
