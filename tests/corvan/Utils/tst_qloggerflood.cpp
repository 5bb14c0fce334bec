#include "CorvanLimits.h"
#include "HeapPeak.h"
#include "QLoggerManager.h"
#include "ThreadHold.h"
#include "logtestsupport.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace QLogger;

// A thread floods the logger with more records than it can write (a device streaming frames
// while everything is logged): the queue stays bounded, what is dropped is counted in the log,
// and closing the logger ends within seconds. The functions run in order on the one logger.

namespace {

QLoggerManager* logger()
{
    return QLoggerManager::getInstance();
}

// About as long as a logged frame.
QString frameLine(int index)
{
    return QStringLiteral("<-- %1 ").arg(index) + QString(180, QLatin1Char('a'));
}

// Logs from a thread of its own until stopped, or count records.
std::unique_ptr<QThread> flood(const QString& module, int count, const QAtomicInt* stop = nullptr)
{
    std::unique_ptr<QThread> thread(QThread::create([module, count, stop] {
        for (int i = 0; i < count && !(stop && stop->loadAcquire()); ++i)
            logger()->enqueueMessage(
                module, Info, frameLine(i), QStringLiteral("flood"), QString(), 0);
    }));
    thread->start();
    return thread;
}

const QRegularExpression kDroppedLine(QStringLiteral("^(\\d+) log records dropped"));

// The counts of the drop lines in a file's lines, and how many other lines there are.
QList<int> droppedCounts(const QStringList& lines, int* others)
{
    QList<int> counts;
    *others = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = kDroppedLine.match(line);
        if (match.hasMatch())
            counts.append(match.captured(1).toInt());
        else
            ++*others;
    }
    return counts;
}

} // namespace

class TestQLoggerFlood : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString logsPath(const QString& file) const { return m_dir.path() + "/logs/" + file; }
    bool addMessageOnly(const QString& module)
    {
        return logger()->addDestination(module.toLower(), module, Trace, QString(), FileOnly,
            NumberSuffix, LogMessageDisplays(ShowMessage));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        logger()->setDefaultFileDestinationFolder(m_dir.path());
        logger()->setDefaultMaxFileSize(std::numeric_limits<int>::max());
    }

    // The logger thread is held while ten times the queue's bound of records come.
    void floodIsBoundedAndCounted()
    {
        QVERIFY(addMessageOnly(QStringLiteral("Flood")));
        const int bound = CorvanLimits::kLogQueueMaxRecords;
        const int sent = 10 * bound;

        ThreadHold hold(logger()->thread());
        QVERIFY(hold.waitHeld());

        HeapPeak::start();
        std::unique_ptr<QThread> thread = flood(QStringLiteral("Flood"), sent);
        QVERIFY(thread->wait(60000));
        const std::ptrdiff_t peak = HeapPeak::peak();
        hold.release();

        // Unbounded, the queue would hold all of them: well over 100 MB.
        QVERIFY2(peak < std::ptrdiff_t(bound) * 3000, qPrintable(QString::number(peak)));

        QVERIFY(logger()->flush());
        int written = 0;
        QCOMPARE(
            droppedCounts(readLines(logsPath("flood.log")), &written), QList<int> {sent - bound});
        QCOMPARE(written, bound);
        // The first records are those written, in order.
        const QStringList lines = readLines(logsPath("flood.log"));
        QVERIFY(lines.first().startsWith(QStringLiteral("<-- 0 ")));
    }

    // Records keep coming while the logger closes: it writes what it can for a few seconds,
    // then counts the rest as dropped, and its thread ends.
    void closeEndsWithinSecondsWhileAFloodGoesOn()
    {
        QVERIFY(addMessageOnly(QStringLiteral("Stream")));
        QAtomicInt stop;
        std::unique_ptr<QThread> thread
            = flood(QStringLiteral("Stream"), std::numeric_limits<int>::max(), &stop);
        // Until the queue is full.
        QTRY_VERIFY_WITH_TIMEOUT(readLines(logsPath("stream.log")).size() > 100, 30000);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(logger()->closeLogger());
        const qint64 closing = timer.elapsed();
        stop.storeRelease(1);
        QVERIFY(thread->wait(60000));
        QVERIFY2(closing < CorvanLimits::kLogCloseDrainMaxMs + 5000,
            qPrintable(QString::number(closing)));

        const QStringList lines = readLines(logsPath("stream.log"));
        int written = 0;
        // The last line counts what was left when the time was up.
        QVERIFY(!droppedCounts(lines, &written).isEmpty());
        QVERIFY(written > 100);
        QVERIFY2(kDroppedLine.match(lines.last()).hasMatch(), qPrintable(lines.last()));
        QVERIFY(!QLoggerManager::getInstanceThread()->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestQLoggerFlood)
#include "tst_qloggerflood.moc"
