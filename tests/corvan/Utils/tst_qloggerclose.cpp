#include "CorvanLimits.h"
#include "ModuleLog.h"
#include "QLoggerManager.h"
#include "logtestsupport.h"

#include <QtTest>

#include <memory>

using namespace QLogger;

// Lifecycle of the logger through closeLogger and then deleteLogger; the test functions run in
// order and share the one process-wide logger.

namespace {

QLoggerManager* logger()
{
    return QLoggerManager::getInstance();
}

void log(const QString& module, LogLevel level, const QString& message)
{
    logger()->enqueueMessage(
        module, level, message, QStringLiteral("log"), QStringLiteral(__FILE__), __LINE__);
}

// The lines of a log file but the close's count of records it did not write, which is added to
// *dropped.
QStringList recordsOf(const QStringList& lines, int* dropped)
{
    static const QRegularExpression droppedLine(QStringLiteral("(\\d+) log records dropped"));
    QStringList records;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = droppedLine.match(line);
        if (match.hasMatch())
            *dropped += match.captured(1).toInt();
        else
            records << line;
    }
    return records;
}

bool addMessageOnly(const QString& module, const QString& file)
{
    return logger()->addDestination(
        file, module, Trace, QString(), FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage));
}

} // namespace

class TestQLoggerClose : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // What the close left in bulk.log, which nothing may add to.
    int m_bulkLines = -1;
    QString logsPath(const QString& file) const { return m_dir.path() + "/logs/" + file; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        logger()->setDefaultFileDestinationFolder(m_dir.path());
    }

    void closeWritesEverythingQueuedBeforeIt()
    {
        QVERIFY(addMessageOnly("Bulk", "bulk"));
        QVERIFY(logger()->addDestination(
            "layout", "Layout", Debug, QString(), FileOnly, NumberSuffix, LogMessageDisplays()));

        // A pending record whose module gets a destination but no later record.
        log("Quiet", Error, "pending");
        QVERIFY(QMetaObject::invokeMethod(
            logger(), [] {}, Qt::BlockingQueuedConnection));
        QVERIFY(addMessageOnly("Quiet", "quiet"));

        // A logger thread that is busy longer than one drain pass, but makes progress.
        QVERIFY(addMessageOnly("Slow", "slow"));
        for (int i = 0; i < 6; ++i) {
            QMetaObject::invokeMethod(
                logger(), [] { QThread::msleep(300); }, Qt::QueuedConnection);
            log("Slow", Info, QString::number(i));
        }

        std::unique_ptr<QThread> worker(QThread::create([] {
            for (int i = 0; i < 500; ++i)
                log("Bulk", Info, QString("w%1").arg(i));
        }));
        worker->start();
        for (int i = 0; i < 1000; ++i)
            log("Bulk", Info, QString("m%1").arg(i));
        QVERIFY(worker->wait(10000));
        logger()->enqueueMessage("Layout", Warning, "Timeout", "onTimeout", "src/monitor.src", 42);

        QElapsedTimer closing;
        closing.start();
        QVERIFY(logger()->closeLogger());
        const qint64 closeMs = closing.elapsed();

        // In order from each thread, without a gap: the first of its records.
        int dropped = 0;
        m_bulkLines = readLines(logsPath("bulk.log")).size();
        const QStringList lines = recordsOf(readLines(logsPath("bulk.log")), &dropped);
        QStringList fromMain;
        QStringList fromWorker;
        for (const QString& line : lines)
            (line.startsWith('m') ? fromMain : fromWorker) << line;
        for (int i = 0; i < fromMain.size(); ++i)
            QCOMPARE(fromMain.at(i), QString("m%1 ").arg(i));
        for (int i = 0; i < fromWorker.size(); ++i)
            QCOMPARE(fromWorker.at(i), QString("w%1 ").arg(i));
        const QStringList slow = recordsOf(readLines(logsPath("slow.log")), &dropped);
        for (int i = 0; i < slow.size(); ++i)
            QCOMPARE(slow.at(i), QString("%1 ").arg(i));
        const QStringList layout = recordsOf(readLines(logsPath("layout.log")), &dropped);
        // Kept for a module without destination, then written at the latest by the close.
        QCOMPARE(readLines(logsPath("quiet.log")), QStringList {"pending "});

        // The drain waits while the logger thread makes progress, for at most its time: what it
        // could not write in that time is counted, none of it lost without a word. A machine
        // busy enough leaves some of it to the count; otherwise everything is written.
        const int written = lines.size() + slow.size() + layout.size();
        QCOMPARE(written + dropped, 1500 + 6 + 1);
        if (dropped > 0) {
            QVERIFY2(closeMs >= CorvanLimits::kLogCloseDrainMaxMs,
                qPrintable(QStringLiteral("%1 of %2 records written in %3 ms")
                               .arg(written)
                               .arg(written + dropped)
                               .arg(closeMs)));
            return;
        }
        QCOMPARE(lines.size(), 1500);
        QCOMPARE(slow.size(), 6);
        QCOMPARE(layout.size(), 1);
        const QString id = threadIdOf(QThread::currentThread());
        QVERIFY(QDateTime::fromString(layout.at(0).left(23), "yyyy-MM-dd hh:mm:ss.zzz").isValid());
        QCOMPARE(layout.at(0).mid(23), " [Warning][" + id + "][Layout]{monitor.src:42} Timeout ");
    }

    void closedLoggerWritesNothingMore()
    {
        QVERIFY(!QLoggerManager::getInstanceThread()->isRunning());
        QVERIFY(QLoggerManager::instanceIsAlive());
        QVERIFY(!logger()->getLogWriter("Bulk"));
        // A level check sees that the destination is gone.
        const ModuleLog bulk(QStringLiteral("Bulk"));
        QVERIFY(!bulk.passes(Fatal, false));

        // Destinations added now are paused; records go nowhere.
        QVERIFY(addMessageOnly("Bulk", "bulk"));
        QVERIFY(logger()->getLogWriter("Bulk")->isPaused());
        QVERIFY(bulk.passes(Trace, false));
        log("Bulk", Fatal, "after close");
        QCoreApplication::processEvents();
        QCOMPARE(readLines(logsPath("bulk.log")).size(), m_bulkLines);
        // Nothing more will be written: a flush says so at once.
        QVERIFY(!logger()->flush());

        // A second close returns at once.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(logger()->closeLogger());
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!logger()->getLogWriter("Bulk"));
        QVERIFY(!bulk.passes(Fatal, false));
    }

    void deleteAfterCloseLeavesNoLoggerBehind()
    {
        QLoggerManager* closed = logger();
        QLoggerManager::deleteLogger();
        QVERIFY(!QLoggerManager::instanceIsAlive());

        // Logging on a shutdown path gets a stand-in that drops records and starts no thread.
        QLoggerManager* standIn = QLoggerManager::getInstance();
        QVERIFY(standIn);
        QCOMPARE(QLoggerManager::getInstance(), standIn);
        QVERIFY(standIn != closed || !QLoggerManager::instanceIsAlive());
        log("Bulk", Fatal, "after delete");
        QVERIFY(!QLoggerManager::instanceIsAlive());
        QVERIFY(!QLoggerManager::getInstanceThread()->isRunning());
        QCOMPARE(readLines(logsPath("bulk.log")).size(), m_bulkLines);

        QLoggerManager::deleteLogger(); // nothing left to delete
        QVERIFY(!QLoggerManager::instanceIsAlive());
    }
};

QTEST_GUILESS_MAIN(TestQLoggerClose)
#include "tst_qloggerclose.moc"
