#include "QLoggerManager.h"
#include "logtestsupport.h"

#include <QtTest>

#include <memory>

using namespace QLogger;

// deleteLogger on a logger that was never closed, and logging after it from destructors and
// ending threads. The process must end with no logger thread left running.

namespace {

void log(const QString& module, const QString& message)
{
    QLoggerManager::getInstance()->enqueueMessage(
        module, Fatal, message, QStringLiteral("log"), QStringLiteral(__FILE__), __LINE__);
}

// Logs from its destructor, as objects torn down after the logger do.
class LogsWhenDestroyed : public QObject
{
public:
    ~LogsWhenDestroyed() override { log("Deleted", "destroyed"); }
};

} // namespace

class TestQLoggerDelete : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString logsPath(const QString& file) const { return m_dir.path() + "/logs/" + file; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void deleteWithoutCloseWritesQueuedRecordsAndStopsThread()
    {
        QLoggerManager* manager = QLoggerManager::getInstance();
        manager->setDefaultFileDestinationFolder(m_dir.path());
        QVERIFY(manager->addDestination("deleted", "Deleted", Trace, QString(), FileOnly,
            NumberSuffix, LogMessageDisplays(ShowMessage)));
        for (int i = 0; i < 200; ++i)
            log("Deleted", QString::number(i));

        QLoggerManager::deleteLogger();
        QVERIFY(!QLoggerManager::instanceIsAlive());
        QVERIFY(!QLoggerManager::getInstanceThread()->isRunning());
        QCOMPARE(readLines(logsPath("deleted.log")).size(), 200);
    }

    void loggingAfterDeleteDoesNotRestartTheLogger()
    {
        delete new LogsWhenDestroyed;

        std::unique_ptr<QThread> ending(QThread::create([] {
            auto* object = new LogsWhenDestroyed;
            QObject::connect(QThread::currentThread(), &QThread::finished, object,
                &QObject::deleteLater, Qt::DirectConnection);
            log("Deleted", "from ending thread");
        }));
        ending->start();
        QVERIFY(ending->wait(5000));

        // A constructor running during shutdown may still add its destination; it stays paused.
        QVERIFY(QLoggerManager::getInstance()->addDestination("late", "Late", Trace, m_dir.path(),
            FileOnly, NumberSuffix, LogMessageDisplays(ShowMessage)));
        log("Late", "late record");
        QCoreApplication::processEvents();

        QVERIFY(!QLoggerManager::instanceIsAlive());
        QVERIFY(!QLoggerManager::getInstanceThread()->isRunning());
        QCOMPARE(readLines(logsPath("deleted.log")).size(), 200);
        QVERIFY(!QFileInfo::exists(logsPath("late.log")));
    }
};

QTEST_GUILESS_MAIN(TestQLoggerDelete)
#include "tst_qloggerdelete.moc"
