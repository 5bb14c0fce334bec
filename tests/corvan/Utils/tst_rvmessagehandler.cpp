/*
 * Checks what RVMessageHandler does with Qt messages in each state of the QLogger singleton: they
 * are dropped without a logger or in console mode and written to the log file in file mode. The
 * tests call the handler directly with contexts they build themselves, and one slot installs it
 * and goes through qWarning. The logger writes from its own thread, so the tests poll the log file
 * through waitForLine and then compare the line's level, source prefix and message.
 */
#include "CorvanConstants.h"
#include "QLoggerManager.h"
#include "logtestsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The logger writes each line with its own source position of the record: the handler's file
// and line, in braces, before the message.
const QString kLoggerOrigin = QStringLiteral("\\[RVMessageHandler\\]\\{[^{}|]*:\\d+\\} ");
} // namespace

// Needed because the data table stores QtMsgType values in QVariants; it must come before the
// first addColumn or QFETCH with that type.
Q_DECLARE_METATYPE(QtMsgType)

// The logger is a process-wide singleton: the slots run in order, from "no logger" through
// "console mode" to "file mode". Each one waits for the lines it caused and checks them.
class TestRVMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_logDir.isValid()); }
    // Runs while m_logDir still exists, so the logger is closed before its folder is deleted.
    void cleanupTestCase() { QLogger::QLoggerManager::getInstance()->closeLogger(); }

    void withoutLoggerNothingHappens()
    {
        QVERIFY(!QLogger::QLoggerManager::instanceIsAlive());
        const QMessageLogContext context("src/a.cpp", 3, "void f()", "default");
        CorvanConstants::RVMessageHandler(QtWarningMsg, context, "dropped");
        // Asked a second time because the handler must not bring the logger to life by itself.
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
        // False means that the handler's module has no destination: in console mode the handler
        // must not add one.
        QVERIFY(!logger->levelOf(CorvanConstants::kRVMessageHandlerModule, &level));
        QVERIFY(!QFile::exists(logPath()));
    }

    void fileModeAddsATraceDestination()
    {
        QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
        // Folder and file name were set by the slot before; only the mode changes here.
        logger->setDefaultMode(QLogger::FileOnly);
        QCOMPARE(logger->defaultLevel(), QLogger::Warning);

        const QMessageLogContext context("src/link/monitor.cpp", 42, "void Monitor::read()", "x");
        CorvanConstants::RVMessageHandler(QtDebugMsg, context, "first");
        // Starts at a value other than the expected one, so the comparison shows that levelOf has
        // really set it.
        QLogger::LogLevel level = QLogger::Fatal;
        QVERIFY(logger->levelOf(CorvanConstants::kRVMessageHandlerModule, &level));
        // The module's destination is made by the first message and takes Trace, not the logger's
        // default of Warning, which would hold back the debug message.
        QCOMPARE(level, QLogger::Trace);
        // Below the default level, a debug message is still written.
        QString line;
        QVERIFY(waitForLine(QStringLiteral(" first "), &line));
        QVERIFY2(line.contains(QStringLiteral("[Debug]")), qPrintable(line));
        // The form is {file|function:line}[type] message. The logger ends the line with a space
        // after the message, so the expected text does too.
        QVERIFY2(line.endsWith(QStringLiteral(" {src/link/monitor.cpp|void Monitor::read():42}"
                                              "[qDebug] first ")),
            qPrintable(line));
    }

    void everyMessageTypeIsForwarded_data()
    {
        QTest::addColumn<QtMsgType>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");

        QTest::newRow("info, no line") << QtInfoMsg << "b.cpp" << 0 << "g"
                                       << "second"
                                       << "Info"
                                       << "{b.cpp|g}[qInfo] second";
        // With neither file nor function the braces disappear altogether. The %1 must arrive
        // unchanged: message text is not to be taken for a placeholder.
        QTest::newRow("warning, no context")
            << QtWarningMsg << QString() << 0 << QString() << "third %1"
            << "Warning"
            << "[qWarning] third %1";
        // The bar and the colon stay when only the function is missing, which gives "c.cpp|:7".
        QTest::newRow("critical, no function")
            << QtCriticalMsg << "c.cpp" << 7 << QString() << "fourth"
            << "Error"
            << "{c.cpp|:7}[qCritical] fourth";
        // Calling the handler directly only logs the message; the abort that follows a real qFatal
        // is not part of it, so the test goes on.
        QTest::newRow("fatal, whole context")
            << QtFatalMsg << "src/link/monitor.cpp" << 42 << "void Monitor::read()"
            << "fifth"
            << "Fatal"
            << "{src/link/monitor.cpp|void Monitor::read():42}[qFatal] fifth";
    }

    void everyMessageTypeIsForwarded()
    {
        QFETCH(QtMsgType, type);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(QString, function);
        QFETCH(QString, message);
        QFETCH(QString, level);
        QFETCH(QString, expected);

        // QMessageLogContext keeps bare pointers, so these arrays must live until the handler has
        // returned.
        const QByteArray fileBytes = file.toLatin1();
        const QByteArray functionBytes = function.toLatin1();
        // A null QString becomes a null pointer, as in a message without context, and not an empty
        // C string.
        const QMessageLogContext context(file.isNull() ? nullptr : fileBytes.constData(), line,
            function.isNull() ? nullptr : functionBytes.constData(), "x");
        CorvanConstants::RVMessageHandler(type, context, message);

        QString written;
        QVERIFY(waitForLine(QLatin1Char(' ') + expected + QLatin1Char(' '), &written));
        QVERIFY2(written.contains(QStringLiteral("[%1]").arg(level)), qPrintable(written));
        // The expected text is escaped because its braces, brackets, bars and dots have a meaning
        // in a pattern. The match ties it to the logger's own origin in front and to the end of
        // the line, so nothing extra may stand between or after.
        QVERIFY2(written.contains(QRegularExpression(
                     kLoggerOrigin + QRegularExpression::escape(expected) + QStringLiteral(" $"))),
            qPrintable(written));
    }

    void unknownMessageTypeIsDropped()
    {
        // The value 42 matches no QtMsgType, so the handler has no level to give it.
        const QMessageLogContext context("src/link/monitor.cpp", 42, "void Monitor::read()", "x");
        CorvanConstants::RVMessageHandler(QtMsgType(42), context, "never");
        // Lines of one thread are written in order: once this one is there, the other would be.
        CorvanConstants::RVMessageHandler(QtWarningMsg, context, "after the unknown type");
        QVERIFY(waitForLine(QStringLiteral(" after the unknown type ")));
        for (const QString& line : readLines(logPath()))
            QVERIFY2(!line.contains(QStringLiteral("never")), qPrintable(line));
    }

    void installedHandlerGetsQtsOwnContext()
    {
        const QtMessageHandler previous = qInstallMessageHandler(CorvanConstants::RVMessageHandler);
        qWarning("sixth");
        // The earlier handler is put back before the first check: a failing QVERIFY leaves the
        // slot and would otherwise keep this one installed.
        qInstallMessageHandler(previous);

        QString line;
        QVERIFY(waitForLine(QStringLiteral(" sixth "), &line));
        QVERIFY2(line.contains(QStringLiteral("[Warning]")), qPrintable(line));
#ifdef QT_MESSAGELOGCONTEXT
        // Qt's context of the message travels in the handler's prefix.
        const QString prefix
            = QStringLiteral("\\{[^{}|]*tst_rvmessagehandler\\.cpp\\|"
                             "[^{}]*installedHandlerGetsQtsOwnContext[^{}]*:\\d+\\}");
#else
        // Without Qt's context (release builds) there is no prefix.
        const QString prefix;
#endif
        // With an empty prefix the pattern demands that [qWarning] follows the logger's origin
        // directly, so a stray pair of braces would fail the test.
        const QRegularExpression sixth(
            kLoggerOrigin + prefix + QStringLiteral("\\[qWarning\\] sixth $"));
        QVERIFY2(line.contains(sixth), qPrintable(line));
    }

private:
    QString logPath() const
    {
        // The logger was given only the folder m_logDir; the "logs" level below it is its own
        // addition.
        return m_logDir.filePath(QStringLiteral("logs/handler.log"));
    }

    // Waits for the logger's thread to write a line holding text; found: the first such line.
    bool waitForLine(const QString& text, QString* found = nullptr) const
    {
        // Reads the whole file again on each try and stops at the first hit, so the full 5000 ms
        // pass only when the line never comes. qWaitFor keeps handling events in the meantime.
        return QTest::qWaitFor(
            [&] {
                for (const QString& line : readLines(logPath())) {
                    if (line.contains(text)) {
                        if (found)
                            *found = line;
                        return true;
                    }
                }
                return false;
            },
            5000);
    }

    QTemporaryDir m_logDir;
};

QTEST_GUILESS_MAIN(TestRVMessageHandler)
#include "tst_rvmessagehandler.moc"
