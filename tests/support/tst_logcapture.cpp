#include "CorvanLimits.h"
#include "LogCapture.h"
#include "ThreadHold.h"

#include <QSemaphore>
#include <QtTest>

using namespace QLogger;

// LogCapture::sync waits for the logger's own word that everything logged before is written,
// whatever the state of the logger's queue.
class tst_LogCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void syncHoldsWhenTheQueueIsFull();
    void syncSeesRecordsOfOtherThreads();
};

namespace {

const QString kModule = QStringLiteral("Captured");

QLoggerManager* logger()
{
    return QLoggerManager::getInstance();
}

void log(const QString& message)
{
    logger()->enqueueMessage(kModule, Info, message, QStringLiteral("log"), QString(), 0);
}

} // namespace

void tst_LogCapture::initTestCase()
{
    LogCapture::install();
    QVERIFY(logger()->addDestination(QString(), kModule, Trace, QString(), ConsoleOnly,
        NumberSuffix, LogMessageDisplays(ShowMessage)));
}

void tst_LogCapture::cleanupTestCase()
{
    LogCapture::uninstall();
}

// The logger thread is held until the queue holds as many records as it may; the sync that
// follows at once must not be lost to that bound.
void tst_LogCapture::syncHoldsWhenTheQueueIsFull()
{
    LogCapture::clear();
    ThreadHold hold(logger()->thread());
    QVERIFY(hold.waitHeld());
    const int bound = CorvanLimits::kLogQueueMaxRecords;
    for (int i = 0; i < bound; ++i)
        log(QStringLiteral("record %1").arg(i));
    hold.release();

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("record ")), bound);
    QVERIFY(LogCapture::contains(QStringLiteral("record %1").arg(bound - 1)));
}

void tst_LogCapture::syncSeesRecordsOfOtherThreads()
{
    LogCapture::clear();
    QSemaphore logged;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        log(QStringLiteral("from the worker"));
        logged.release();
    }));
    worker->start();
    logged.acquire();

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("from the worker")), 1);
    QVERIFY(worker->wait());
}

QTEST_GUILESS_MAIN(tst_LogCapture)
#include "tst_logcapture.moc"
