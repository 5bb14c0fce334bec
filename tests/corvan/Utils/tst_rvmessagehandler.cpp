#include "CorvanConstants.h"
#include "QLoggerManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The logger is a process-wide singleton: the slots run in order, from "no logger" through
// "console mode" to "file mode", and the last one closes the logger and reads its file.
class TestRVMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_logDir.isValid()); }

    void withoutLoggerNothingHappens()
    {
        QVERIFY(!QLogger::QLoggerManager::instanceIsAlive());
        const QMessageLogContext context("src/a.cpp", 3, "void f()", "default");
        CorvanConstants::RVMessageHandler(QtWarningMsg, context, "dropped");
        QVERIFY(!QLogger::QLoggerManager::instanceIsAlive());
    }

    void consoleModeIsNotForwarded()
    {
        QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
        logger->setDefaultFileDestinationFolder(m_logDir.path());
        logger->setDefaultFileDestination("handler.log");
        logger->setDefaultMode(QLogger::ConsoleOnly);

        const QMessageLogContext context("src/a.cpp", 3, "void f()", "default");
        CorvanConstants::RVMessageHandler(QtWarningMsg, context, "dropped");
        QLogger::LogLevel level = QLogger::Fatal;
        QVERIFY(!logger->levelOf(CorvanConstants::kRVMessageHandlerModule, &level));
    }

    void fileModeAddsATraceDestination()
    {
        QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
        logger->setDefaultMode(QLogger::FileOnly);
        QCOMPARE(logger->defaultLevel(), QLogger::Warning);

        const QMessageLogContext context("src/link/monitor.cpp", 42, "void Monitor::read()", "x");
        CorvanConstants::RVMessageHandler(QtDebugMsg, context, "first");
        QLogger::LogLevel level = QLogger::Fatal;
        QVERIFY(logger->levelOf(CorvanConstants::kRVMessageHandlerModule, &level));
        QCOMPARE(level, QLogger::Trace);
    }

    void everyMessageTypeIsForwarded()
    {
        const QMessageLogContext full("src/link/monitor.cpp", 42, "void Monitor::read()", "x");
        const QMessageLogContext noLine("b.cpp", 0, "g", "x");
        const QMessageLogContext fileOnly("c.cpp", 7, nullptr, "x");
        const QMessageLogContext none;
        CorvanConstants::RVMessageHandler(QtInfoMsg, noLine, "second");
        CorvanConstants::RVMessageHandler(QtWarningMsg, none, "third %1");
        CorvanConstants::RVMessageHandler(QtCriticalMsg, fileOnly, "fourth");
        CorvanConstants::RVMessageHandler(QtFatalMsg, full, "fifth");
        CorvanConstants::RVMessageHandler(QtMsgType(42), full, "never");

        // Installed as Qt's handler, it receives qWarning's own context.
        const QtMessageHandler previous = qInstallMessageHandler(CorvanConstants::RVMessageHandler);
        qWarning("sixth");
        qInstallMessageHandler(previous);
    }

    void linesCarryPrefixTextAndLevel()
    {
        QVERIFY(QLogger::QLoggerManager::getInstance()->closeLogger());
        QFile file(m_logDir.filePath("logs/handler.log"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);

        struct Expected
        {
            const char* level;
            QString message;
        };
        const QList<Expected> expected = {
            {"Debug", "{src/link/monitor.cpp|void Monitor::read():42}[qDebug] first"},
            {"Info", "{b.cpp|g}[qInfo] second"},
            {"Warning", "[qWarning] third %1"},
            {"Error", "{c.cpp|:7}[qCritical] fourth"},
            {"Fatal", "{src/link/monitor.cpp|void Monitor::read():42}[qFatal] fifth"},
        };
        QVERIFY2(lines.size() == expected.size() + 1, qPrintable(lines.join("\n")));
        for (int i = 0; i < expected.size(); ++i) {
            const QString& line = lines.at(i);
            QVERIFY2(
                line.contains(QStringLiteral("[%1]").arg(expected.at(i).level)), qPrintable(line));
            QVERIFY2(line.contains("[RVMessageHandler]"), qPrintable(line));
            QVERIFY2(line.endsWith(QLatin1Char(' ') + expected.at(i).message + QLatin1Char(' ')),
                qPrintable(line));
        }

        const QString installed = lines.last();
        QVERIFY2(installed.contains("[Warning]"), qPrintable(installed));
#ifdef QT_MESSAGELOGCONTEXT
        const QRegularExpression sixth("\\{[^|]*tst_rvmessagehandler\\.cpp\\|"
                                       "[^}]*everyMessageTypeIsForwarded[^}]*:\\d+\\}"
                                       "\\[qWarning\\] sixth $");
#else
        const QRegularExpression sixth("[^}] \\[qWarning\\] sixth $");
#endif
        QVERIFY2(installed.contains(sixth), qPrintable(installed));
    }

private:
    QTemporaryDir m_logDir;
};

QTEST_GUILESS_MAIN(TestRVMessageHandler)
#include "tst_rvmessagehandler.moc"
