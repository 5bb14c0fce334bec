/*
 * Runs QLoggerWriter against real files and compares what ends up on disk, on standard error and
 * in Qt's message output with exact expected text. Tests that need files take a path from
 * m_folders, build one or more writers on it, write records with fixed field values, then read
 * back the files under its "logs" folder. Table-driven tests come in pairs: the slot ending in
 * _data fills rows, and the slot of the same name runs once per row. Obstacles such as links,
 * pipes and occupied names have to be in place before the write they are meant to disturb. The
 * later tests lower the size limits so that a few short lines are enough to make a file move.
 */
#include "FileSizeLimit.h"
#include "QLoggerWriter.h"
#include "qloggerwritertestsupport.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace QLogger;

namespace {

// Fixed to the millisecond so that whole lines can be compared as text: it is printed as
// "2024-05-01 10:20:30.456".
const QDateTime kWhen(QDate(2024, 5, 1), QTime(10, 20, 30, 456));
// Turns up in two places in the expected texts: in brackets in the line layout, and bare at the
// start of the "Previous log" line of a new file.
const QString kThreadId = QStringLiteral("a3f1c8");

// What is at a path, without following a link: its kind, its link count and, for a link, its
// target.
QString pathState(const QString& path)
{
    // lstat describes a link itself where stat would follow it, so a dangling link is reported as
    // a link and not as "missing".
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    // The mask drops the permission bits and keeps the file type, printed in octal. On Linux a
    // regular file with two names gives "100000 2 " and a pipe "10000 1 ". The target is filled in
    // last, so a percent sign in it cannot be taken for a marker by a later arg call.
    return QStringLiteral("%1 %2 %3")
        .arg(status.st_mode & S_IFMT, 0, 8)
        .arg(status.st_nlink)
        .arg(QFileInfo(path).symLinkTarget());
}

// Only the message and level vary. Callers that compare file content pick display flags that leave
// out the time, thread, module and place, which keeps their expected texts short.
void writeRecord(QLoggerWriter& writer, const QString& message, LogLevel level = Warning)
{
    writer.write(kWhen, kThreadId, QStringLiteral("ZrqMonitor"), level, QStringLiteral("onTimeout"),
        QStringLiteral("monitor.src"), 42, message);
}

} // namespace

// QtTest calls the private slots on one shared object, so tests are kept apart by their folders
// and not by fresh members. initTestCase runs before the others, and if it fails they are not run.
class TestQLoggerWriter : public QObject
{
    Q_OBJECT

private:
    FreshFolders m_folders;

    // The path handed out does not exist yet. modeOffWritesNothing relies on that, and tests that
    // place something there first have to call mkpath themselves.
    QString freshFolder() { return m_folders.next(); }

private slots:
    void initTestCase() { QVERIFY(m_folders.isValid()); }

    void fileDestinationIsBuiltFromFolderAndName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no extension") << "app"
                                      << "app.log";
        QTest::newRow("own extension") << "trace.txt"
                                       << "trace.txt";
        QTest::newRow("empty name") << "" << QDate::currentDate().toString("yyyy-MM-dd") + ".log";
    }

    void fileDestinationIsBuiltFromFolderAndName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        const QString folder = freshFolder();
        // Nothing is written in this test, so the folder and both paths must be ready once the
        // constructor returns.
        QLoggerWriter writer(fileName, Warning, folder, FileOnly, DateTimeSuffix, ShowDefault);
        QCOMPARE(writer.getFileDestinationFolder(), folder + "/logs/");
        QCOMPARE(writer.getFileDestination(), folder + "/logs/" + expected);
        QVERIFY(QFileInfo(folder + "/logs").isDir());
    }

    void emptyFolderMeansWorkingDirectory()
    {
        const QString folder = freshFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        QLoggerWriter writer("app", Warning, QString(), FileOnly, DateTimeSuffix, ShowDefault);
        // The working directory belongs to the whole process, so it is put back before the checks:
        // a failing QCOMPARE returns at once and would leave later tests running in this folder.
        // It also shows that the destination was settled during construction, since it still
        // points to the old directory.
        QDir::setCurrent(previous);
        // The working directory is reported with links resolved, so the expected path has to be
        // canonical too, or a temporary folder reached through a link would not match.
        QCOMPARE(writer.getFileDestination(), QDir(folder).canonicalPath() + "/logs/app.log");
        QVERIFY(QFileInfo(folder + "/logs").isDir());
    }

    void folderIsCreatedForFileModesOnly_data()
    {
        // Enum values travel through the table as int, a type QtTest already knows, and are cast
        // back in the test. An enum column would first have to be declared as a metatype.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("created");
        QTest::newRow("off") << int(Off) << false;
        QTest::newRow("console") << int(ConsoleOnly) << false;
        QTest::newRow("file") << int(FileOnly) << true;
        QTest::newRow("console and file") << int(ConsoleAndFile) << true;
    }

    void folderIsCreatedForFileModesOnly()
    {
        QFETCH(int, mode);
        QFETCH(bool, created);
        const QString folder = freshFolder();
        QLoggerWriter writer("app", Warning, folder, LogMode(mode), DateTimeSuffix, ShowDefault);
        QCOMPARE(QFileInfo(folder + "/logs").isDir(), created);

        // Switching to a file mode later creates it.
        writer.setLogMode(FileOnly);
        // For the rows that start in a file mode this only checks that the folder is still there.
        // For "off" and "console" it shows that setLogMode makes it without waiting for a record.
        QVERIFY(QFileInfo(folder + "/logs").isDir());
    }

    void levelTextsAreTheNamedOnes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << -1 << "Default";
        QTest::newRow("0") << 0 << "Trace";
        QTest::newRow("1") << 1 << "Debug";
        QTest::newRow("2") << 2 << "Info";
        QTest::newRow("3") << 3 << "Warning";
        QTest::newRow("4") << 4 << "Error";
        QTest::newRow("5") << 5 << "Fatal";
        // 6 and -2 lie just outside the named range of -1 to 5 and give an empty text, not a
        // neighbour's name.
        QTest::newRow("6") << 6 << "";
        QTest::newRow("-2") << -2 << "";
    }

    void levelTextsAreTheNamedOnes()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        QCOMPARE(QLoggerWriter::levelToText(LogLevel(level)), text);
    }

    // The rows show what each display bit adds: 0x01 level, 0x02 module, 0x04 date, 0x08 thread,
    // 0x10 function, 0x20 file and line, 0x40 message. So 0x6f is everything but the function, and
    // 0x5f everything but file and line. The order in the line is fixed and does not follow the
    // bit values: date, level, thread, module, function, place, message.
    void lineLayoutFollowsDisplayFlags_data()
    {
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("writerLevel");
        QTest::addColumn<int>("recordLevel");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        // The part shared by the rows that have the date, level, thread and module bits set.
        const QString head = "2024-05-01 10:20:30.456 [Warning][a3f1c8][ZrqMonitor]";
        QTest::newRow("fixed, warning destination")
            << 0x6f << 3 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + " Timeout";
        // The writer's own level decides whether the place is shown, not the record's, which is
        // Warning here as well. Writer levels -1, 0 and 1 show it, 2 and 3 hide it.
        QTest::newRow("fixed, debug destination shows file and line")
            << 0x6f << 1 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + "{monitor.src:42} Timeout";
        QTest::newRow("fixed, trace destination shows file and line")
            << 0x6f << 0 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + "{monitor.src:42} Timeout";
        QTest::newRow("fixed, default level shows file and line")
            << 0x6f << -1 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + "{monitor.src:42} Timeout";
        QTest::newRow("fixed, info destination hides file and line")
            << 0x6f << 2 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + " Timeout";
        // Both halves of the place are needed: a line of 0 or an empty file name drops the whole
        // brace group, so "{monitor.src:0}" or "{:42}" is not printed.
        QTest::newRow("fixed, line 0 hides file and line")
            << 0x6f << 1 << 3 << "onTimeout"
            << "monitor.src" << 0 << "Timeout" << head + " Timeout";
        QTest::newRow("fixed, no file name hides file and line")
            << 0x6f << 1 << 3 << "onTimeout"
            << "" << 42 << "Timeout" << head + " Timeout";
        // 0x7f is 0x6f with the function bit added, yet the function stays out. Dropping the 0x20
        // bit, as in 0x5f, is what brings it in.
        QTest::newRow("0x7f uses the fixed layout without function")
            << 0x7f << 3 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + " Timeout";
        QTest::newRow("0x7f, debug destination")
            << 0x7f << 1 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + "{monitor.src:42} Timeout";
        // Putting the fields in with chained arg calls would let a later value replace the %1 or
        // %2 that came with the message, so the text has to arrive unchanged.
        QTest::newRow("fixed, place markers in the message stay")
            << 0x6f << 3 << 3 << "onTimeout"
            << "monitor.src" << 42 << "100% %1 %2" << head + " 100% %1 %2";
        QTest::newRow("0x5f shows the function")
            << 0x5f << 3 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + "[onTimeout] Timeout";
        QTest::newRow("0x5f, debug destination still has no file and line")
            << 0x5f << 1 << 3 << "onTimeout"
            << "monitor.src" << 42 << "Timeout" << head + "[onTimeout] Timeout";
        QTest::newRow("0x5f, empty function leaves no brackets")
            << 0x5f << 3 << 3 << ""
            << "monitor.src" << 42 << "Timeout" << head + " Timeout";
        // 0x3f is every bit but the message, so the line stops right after the brace. The %2 in
        // the file name must survive just as one in the message does.
        QTest::newRow("custom layout, place markers in the file name stay")
            << 0x3f << 1 << 3 << "onTimeout"
            << "a%2.src" << 42 << "Timeout" << head + "[onTimeout]{a%2.src:42}";
        QTest::newRow("message only") << 0x40 << 3 << 3 << "onTimeout"
                                      << "monitor.src" << 42 << "Timeout"
                                      << "Timeout";
        QTest::newRow("level and message") << 0x41 << 3 << 3 << "onTimeout"
                                           << "monitor.src" << 42 << "Timeout"
                                           << "[Warning] Timeout";
        // Level 7 has no name, so its text is empty, but the level's brackets are still printed.
        // An empty function, in contrast, loses its brackets.
        QTest::newRow("unknown level gives empty brackets") << 0x41 << 3 << 7 << "onTimeout"
                                                            << "monitor.src" << 42 << "Timeout"
                                                            << "[] Timeout";
        // The date brings its own trailing blank, and other fields get one before the message.
        // With the date directly before the message the two must not add up to a double blank.
        QTest::newRow("date and message share one space") << 0x44 << 3 << 3 << "onTimeout"
                                                          << "monitor.src" << 42 << "Timeout"
                                                          << "2024-05-01 10:20:30.456 Timeout";
        // With the blank that ends every line, the file holds two blanks before the line break
        // here.
        QTest::newRow("date alone keeps its blank") << 0x04 << 3 << 3 << "onTimeout"
                                                    << "monitor.src" << 42 << "Timeout"
                                                    << "2024-05-01 10:20:30.456 ";
        // 0x2a is 0x20 + 0x08 + 0x02. The writer level has to be 1, because a Warning writer would
        // hide the place although its bit is set.
        QTest::newRow("thread, module and file") << 0x2a << 1 << 3 << "onTimeout"
                                                 << "monitor.src" << 42 << "Timeout"
                                                 << "[a3f1c8][ZrqMonitor]{monitor.src:42}";
        QTest::newRow("file and message") << 0x60 << 1 << 3 << "onTimeout"
                                          << "monitor.src" << 42 << "Timeout"
                                          << "{monitor.src:42} Timeout";
        // The place bit is set but the level hides it, so nothing comes before the message and no
        // separating blank may be left at the start.
        QTest::newRow("file hidden on warning destination") << 0x60 << 3 << 3 << "onTimeout"
                                                            << "monitor.src" << 42 << "Timeout"
                                                            << "Timeout";
        // The separating blank depends on the message bit, not on the message having text. 0x43
        // with an empty message therefore still ends in a blank.
        QTest::newRow("empty message after fields") << 0x43 << 3 << 3 << "onTimeout"
                                                    << "monitor.src" << 42 << ""
                                                    << "[Warning][ZrqMonitor] ";
    }

    void lineLayoutFollowsDisplayFlags()
    {
        QFETCH(int, display);
        QFETCH(int, writerLevel);
        QFETCH(int, recordLevel);
        QFETCH(QString, function);
        QFETCH(QString, fileName);
        QFETCH(int, line);
        QFETCH(QString, message);
        QFETCH(QString, expected);

        // A new folder for each row means the file holds just the one line, so the whole file can
        // be compared.
        QLoggerWriter writer("app", LogLevel(writerLevel), freshFolder(), FileOnly, DateTimeSuffix,
            LogMessageDisplays(display));
        writer.write(kWhen, kThreadId, "ZrqMonitor", LogLevel(recordLevel), function, fileName,
            line, message);
        // Every line ends with a blank before the line break.
        QCOMPARE(readText(writer.getFileDestination()), expected + " \n");
    }

    void linesAreAppended()
    {
        QLoggerWriter writer(
            "app", Warning, freshFolder(), FileOnly, DateTimeSuffix, LogMessageDisplays(0x41));
        writeRecord(writer, "one");
        writeRecord(writer, "two");
        QCOMPARE(
            readText(writer.getFileDestination()), QString("[Warning] one \n[Warning] two \n"));
    }

    void somethingElseAtTheFilesNameIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file of the user's") << "link";
        QTest::newRow("dangling link") << "dangling link";
        // This one is a regular file like a proper log. Only its link count of 2 gives away that
        // writing to it would change the user's file.
        QTest::newRow("second name of a file of the user's") << "hard link";
        QTest::newRow("folder") << "folder";
        // Opening a pipe for writing normally waits for a reader, and there is none here, so a
        // writer that simply opened it would hang the test.
        QTest::newRow("named pipe") << "pipe";
    }

    // The lines go to the first free numbered name beside it, for every writer of the file, and
    // standard error is told once.
    void somethingElseAtTheFilesNameIsLeftAlone()
    {
        QFETCH(QString, kind);
        const QString folder = freshFolder();
        const QString logs = folder + "/logs/";
        QVERIFY(QDir().mkpath(logs));
        const QString notes = folder + "/notes.txt";
        QVERIFY(writeText(notes, "the user's\n"));
        const QByteArray path = QFile::encodeName(logs + "app.log");
        if (kind == "link")
            QVERIFY(QFile::link(notes, logs + "app.log"));
        else if (kind == "dangling link")
            QVERIFY(QFile::link(folder + "/nothing.txt", logs + "app.log"));
        else if (kind == "hard link")
            QCOMPARE(::link(QFile::encodeName(notes).constData(), path.constData()), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(logs + "app.log"));
        else
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // Taken after the obstacle is in place and before any writer exists, so a change of type,
        // link count or target is put down to the writers.
        const QString before = pathState(logs + "app.log");

        QString destination;
        const QString told = writeFromTwoWriters(folder, &destination);

        QCOMPARE(pathState(logs + "app.log"), before);
        QCOMPARE(readText(notes), QString("the user's\n"));
        // Opening the dangling link for writing would have created its target, which is what this
        // rules out.
        QVERIFY(!QFileInfo::exists(folder + "/nothing.txt"));
        // Numbering starts at 2, the plain name counting as the first. The destination a writer
        // reports must be the name really used, not the one asked for.
        QCOMPARE(destination, logs + "app(2).log");
        QCOMPARE(readText(logs + "app(2).log"), QString("one \ntwo \nthree \n"));
        QCOMPARE(told.count("is not a regular file of its own"), 1);
        QVERIFY2(told.contains(logs + "app(2).log"), qPrintable(told));
    }

    // A log whose folder is gone (its "logs" a link to nowhere, or a file) loses its lines, and
    // standard error says why, once for every writer of the file. Nothing is made where the
    // link leads.
    void logThatCannotBeWrittenIsToldOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("logs a link to nowhere") << "dangling";
        QTest::newRow("logs a file") << "file";
    }

    void logThatCannotBeWrittenIsToldOnce()
    {
        QFETCH(QString, kind);
        const QString folder = freshFolder();
        QVERIFY(QDir().mkpath(folder));
        if (kind == "dangling") {
            QVERIFY(QFile::link(folder + "/missing", folder + "/logs"));
        } else {
            // Opening for writing creates an empty file, and the object closes it at the end of
            // the block, before the writers run.
            QFile file(folder + "/logs");
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString before = pathState(folder + "/logs");

        const QString told = writeFromTwoWriters(folder);

        // One line break in all the captured text means one message, although two writers tried
        // and several records were lost.
        QCOMPARE(told.count('\n'), 1);
        QVERIFY2(told.startsWith("Log file cannot be written: " + folder + "/logs/app.log: "),
            qPrintable(told));
        QVERIFY2(told.contains("nothing is logged there"), qPrintable(told));
        QCOMPARE(pathState(folder + "/logs"), before);
        QVERIFY(!QFileInfo::exists(folder + "/missing"));
    }

    // A "logs" that is a link to a folder the user made is written through, as a linked data
    // folder is, and nothing is said: the folder is there, it needs no making.
    void logsFolderLinkedToAFolderIsWrittenThrough()
    {
        const QString folder = freshFolder();
        const QString elsewhere = folder + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, folder + "/logs"));

        QString destination;
        const QString told = writeFromTwoWriters(folder, &destination);

        QCOMPARE(told, QString());
        // The path is reported as it was asked for, through the link, and not resolved to the
        // folder behind it.
        QCOMPARE(destination, folder + "/logs/app.log");
        QCOMPARE(readText(elsewhere + "/app.log"), QString("one \ntwo \nthree \n"));
        QCOMPARE(QFileInfo(folder + "/logs").symLinkTarget(), elsewhere);
    }

    // A log that reaches the file size limit (as on a full disk) loses the lines that do not fit;
    // standard error says so once, for every writer of the file and every line lost. The lines
    // used to be lost without a word.
    void logThatCannotGrowIsToldOnce()
    {
        const QString folder = freshFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString log = folder + "/logs/app.log";
        // With the closing blank and line break a record takes 602 bytes. Under the limit of 1000
        // the first fits whole, the second gets 398 bytes in, and the third and the short one find
        // no room.
        const QString line(600, QLatin1Char('x'));
        // Declared outside the block so that the text outlives the capture. The block ends before
        // the checks, and its objects go in reverse order: the limit first, then the writers, then
        // the capture.
        QString told;
        {
            // Standard error's file is limited too: the text told is far below the limit.
            StandardErrorCapture error(folder + "/stderr.txt");
            QLoggerWriter first("app", Warning, folder, FileOnly, NumberSuffix, ShowMessage);
            QLoggerWriter second("app", Warning, folder, FileOnly, NumberSuffix, ShowMessage);
            FileSizeLimit limit(1000);
            QVERIFY(limit.isActive());
            writeRecord(first, line);
            writeRecord(second, line);
            writeRecord(first, line);
            writeRecord(second, "short");
            told = error.text();
        }

        QCOMPARE(told.count('\n'), 1);
        QVERIFY2(told.startsWith("Log file cannot grow (a full disk, a file size limit): " + log),
            qPrintable(told));
        QVERIFY2(told.contains("the lines that do not fit in it are lost"), qPrintable(told));
        QVERIFY(readText(log).startsWith(line + " \n"));
        // 602 bytes of the first record plus 398 of the second: the line that hits the limit is
        // cut off, not taken back.
        QCOMPARE(QFileInfo(log).size(), 1000);
    }

    void modeOffWritesNothing()
    {
        const QString folder = freshFolder();
        QLoggerWriter writer("app", Warning, folder, Off, DateTimeSuffix, ShowDefault);
        writeRecord(writer, "Timeout");
        // Neither construction nor a write may create anything, not even the folder above "logs".
        QVERIFY(!QFileInfo::exists(folder));
    }

    void consoleModeWritesInfoMessageOnly()
    {
        const QString folder = freshFolder();
        QLoggerWriter writer(
            "app", Warning, folder, ConsoleOnly, DateTimeSuffix, LogMessageDisplays(0x41));
        // Must be announced before the write: QtTest matches the exact text and type and fails the
        // test if the message never comes. The console text lacks the closing blank that the file
        // line has.
        QTest::ignoreMessage(QtInfoMsg, "[Warning] Timeout");
        writeRecord(writer, "Timeout");
        QVERIFY(!QFileInfo::exists(folder));
    }

    void consoleAndFileModeWritesBoth()
    {
        QLoggerWriter writer("app", Warning, freshFolder(), ConsoleAndFile, DateTimeSuffix,
            LogMessageDisplays(0x41));
        // The quotes must come out bare. Streaming a QString to qInfo without noquote would put
        // quotes around the text and escape those inside it.
        QTest::ignoreMessage(QtInfoMsg, "[Warning] \"quoted\" text");
        writeRecord(writer, "\"quoted\" text");
        QCOMPARE(readText(writer.getFileDestination()), QString("[Warning] \"quoted\" text \n"));
    }

    void fileBelowMaximumIsNotMoved()
    {
        QLoggerWriter writer(
            "app", Warning, freshFolder(), FileOnly, NumberSuffix, LogMessageDisplays(0x40));
        // "Timeout" with its blank and line break is 9 bytes, well under 100. An empty result from
        // renameFileIfFull means that nothing was moved.
        writer.setMaxFileSize(100);
        writeRecord(writer, "Timeout");
        QVERIFY(writer.renameFileIfFull().isEmpty());
        QVERIFY(QFileInfo::exists(writer.getFileDestination()));
    }

    void fullFileIsMovedAsideWithDateTimeSuffix()
    {
        const QString folder = freshFolder();
        QLoggerWriter writer(
            "app", Warning, folder, FileOnly, DateTimeSuffix, LogMessageDisplays(0x40));
        writeRecord(writer, "first");
        // The maximum is set to exactly the current size, 7 bytes for "first" with its blank and
        // break. A file counts as full on reaching the maximum, not only on passing it.
        writer.setMaxFileSize(int(QFileInfo(writer.getFileDestination()).size()));

        const QDateTime before = QDateTime::currentDateTime();
        writeRecord(writer, "second");
        const QDateTime after = QDateTime::currentDateTime();

        const QStringList rotated = QDir(folder + "/logs").entryList({"app_*.log"}, QDir::Files);
        QCOMPARE(rotated.size(), 1);
        QStringList allowed;
        // The name holds whole seconds and the move happens at some moment between the two
        // readings, so each second in that span is allowed, with one spare at both ends. The spare
        // one also covers the last second when the steps, which keep the milliseconds of the first
        // reading, would overshoot it.
        for (QDateTime t = before.addSecs(-1); t <= after.addSecs(1); t = t.addSecs(1))
            allowed << "app_" + t.toString("dd_MM_yy__hh_mm_ss") + ".log";
        QVERIFY2(allowed.contains(rotated.first()), qPrintable(rotated.first()));

        const QString movedPath = folder + "/logs/" + rotated.first();
        QCOMPARE(readText(movedPath), QString("first \n"));
        // The new file opens with a line naming the file moved aside. That text brings its own
        // line break and then gets the usual blank and break, hence the line holding a single
        // blank.
        QCOMPARE(readText(writer.getFileDestination()),
            "a3f1c8 - Previous log " + movedPath + "\n \nsecond \n");
    }

    void failedMoveKeepsWritingToTheFullFile()
    {
        const QString folder = freshFolder();
        QLoggerWriter writer(
            "app", Warning, folder, FileOnly, DateTimeSuffix, LogMessageDisplays(0x40));
        writeRecord(writer, "first");
        writer.setMaxFileSize(1);

        // Occupy every name the move could take in the next seconds, so the rename fails.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 5; ++s) {
            const QString taken
                = folder + "/logs/app_" + now.addSecs(s).toString("dd_MM_yy__hh_mm_ss") + ".log";
            // Makes a folder at the very name of the log file. A rename does not replace it, so
            // the move has nowhere to go.
            QVERIFY(QDir(taken).mkpath("."));
        }
        writeRecord(writer, "second");
        // No "Previous log" line appears, because nothing was moved, and the second record is kept
        // even though the file is past its maximum.
        QCOMPARE(readText(writer.getFileDestination()), QString("first \nsecond \n"));
    }

    void fullFileIsMovedAsideWithNumberSuffix()
    {
        const QString folder = freshFolder();
        const QString logs = folder + "/logs/";
        QLoggerWriter writer(
            "app", Warning, folder, FileOnly, NumberSuffix, LogMessageDisplays(0x40));
        // With a maximum of 1 byte a file holding any line is full, so each record after the first
        // moves the file before it is written.
        writer.setMaxFileSize(1);

        writeRecord(writer, "first");
        writeRecord(writer, "second");
        QCOMPARE(readText(logs + "app(2).log"), QString("first \n"));
        QCOMPARE(readText(logs + "app.log"),
            "a3f1c8 - Previous log " + logs + "app(2).log\n \nsecond \n");

        // app(2).log is taken, so the file goes to app(3).log, still opening with the name of its
        // own predecessor. Following these opening lines leads back through the older logs.
        writeRecord(writer, "third");
        QCOMPARE(readText(logs + "app(3).log"),
            "a3f1c8 - Previous log " + logs + "app(2).log\n \nsecond \n");
        QCOMPARE(readText(logs + "app.log"),
            "a3f1c8 - Previous log " + logs + "app(3).log\n \nthird \n");

        // A freed number is taken again.
        QVERIFY(QFile::remove(logs + "app(2).log"));
        // After this app(2).log is newer than app(3).log, so the numbers say nothing about age.
        // Code that needs the oldest file cannot go by the name.
        writeRecord(writer, "fourth");
        QCOMPARE(readText(logs + "app(2).log"),
            "a3f1c8 - Previous log " + logs + "app(3).log\n \nthird \n");
        QCOMPARE(QDir(logs).entryList(QDir::Files).size(), 3);
    }

    void maximumSizeZeroMovesBeforeEveryLine_data()
    {
        QTest::addColumn<int>("fileDisplay");
        QTest::newRow("date and time") << int(DateTimeSuffix);
        QTest::newRow("number") << int(NumberSuffix);
    }

    void maximumSizeZeroMovesBeforeEveryLine()
    {
        QFETCH(int, fileDisplay);
        const QString folder = freshFolder();
        QLoggerWriter writer("app", Warning, folder, FileOnly, LogFileDisplay(fileDisplay),
            LogMessageDisplays(0x40));
        // Zero is a real limit and not a way to switch moving off: any existing file is full.
        writer.setMaxFileSize(0);

        // No file yet: nothing to move.
        writeRecord(writer, "first");
        QCOMPARE(readText(writer.getFileDestination()), QString("first \n"));

        writeRecord(writer, "second");
        const QStringList files = QDir(folder + "/logs").entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        // The sort order differs between the two naming styles, so the moved file is found as the
        // one that is not app.log.
        const QString moved = files.at(0) == "app.log" ? files.at(1) : files.at(0);
        // The number is known in advance, but the time of the move is not, so for the other style
        // only the shape of the name is checked.
        if (fileDisplay == NumberSuffix)
            QCOMPARE(moved, QString("app(2).log"));
        else
            QVERIFY2(QRegularExpression("^app_\\d\\d_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d\\.log$")
                         .match(moved)
                         .hasMatch(),
                qPrintable(moved));
        QCOMPARE(readText(folder + "/logs/" + moved), QString("first \n"));
        QCOMPARE(readText(writer.getFileDestination()),
            "a3f1c8 - Previous log " + folder + "/logs/" + moved + "\n \nsecond \n");

        // A third record in the date style could fall in the same second and need a name already
        // taken, so only the number style goes on.
        if (fileDisplay == NumberSuffix) {
            writeRecord(writer, "third");
            QCOMPARE(readText(folder + "/logs/app(3).log"),
                "a3f1c8 - Previous log " + folder + "/logs/app(2).log\n \nsecond \n");
            QCOMPARE(readText(writer.getFileDestination()),
                "a3f1c8 - Previous log " + folder + "/logs/app(3).log\n \nthird \n");
        }
    }

    void rotatedFilesStayWithinTheirTotal_data()
    {
        QTest::addColumn<int>("fileDisplay");
        QTest::newRow("date and time") << int(DateTimeSuffix);
        QTest::newRow("number") << int(NumberSuffix);
    }

    // A log that never stops moves files aside without end: the oldest go once the files moved
    // aside outgrow their total, the newest stay.
    void rotatedFilesStayWithinTheirTotal()
    {
        QFETCH(int, fileDisplay);
        const QString folder = freshFolder();
        const QString logs = folder + "/logs/";
        QLoggerWriter writer("app", Warning, folder, FileOnly, LogFileDisplay(fileDisplay),
            LogMessageDisplays(0x40));
        // The default total, 64 MiB or 67108864 bytes, is checked before it is replaced below.
        QCOMPARE(writer.getMaxRotatedSize(), qint64(64 * 1024 * 1024));
        // A record is 40 characters plus 2, so the first file is full after 8 of them (336 bytes;
        // 7 make only 294). All 300 records come to 12600 bytes, far beyond the total of 1000, so
        // old files have to be removed many times over.
        writer.setMaxFileSize(300);
        writer.setMaxRotatedSize(1000);
        // Another destination's files beside them are not this writer's.
        QVERIFY(QDir().mkpath(logs));
        // It has the same numbered form under another base name, is older than the moved files and
        // alone exceeds the total. Counting it, or picking files by the number alone, would show
        // up as its loss.
        QFile other(logs + "other(2).log");
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(other.write(QByteArray(5000, 'x')) == 5000);
        other.close();

        // Date and time names repeat within a second (a move then fails and the file grows):
        // with them only the total is checked. The files are told apart by their times, which
        // the file system keeps to the millisecond here: one line every 2 ms.
        for (int line = 0; line < 300; ++line) {
            writeRecord(writer, QStringLiteral("line %1 ").arg(line).leftJustified(40, '.'));
            QThread::msleep(2);
        }
        qint64 rotatedTotal = 0;
        int rotatedCount = 0;
        for (const QFileInfo& file : QDir(logs).entryInfoList(QDir::Files)) {
            // The total covers only files moved aside, so the log still being written and the
            // other destination's file are left out.
            if (file.fileName() == "app.log" || file.fileName().startsWith("other"))
                continue;
            rotatedTotal += file.size();
            ++rotatedCount;
        }
        QVERIFY2(rotatedTotal <= 1000, qPrintable(QString::number(rotatedTotal)));
        QVERIFY(QFileInfo::exists(logs + "other(2).log"));
        if (fileDisplay == NumberSuffix) {
            // A moved file normally stops within one record of 300 bytes, so two of them fit under
            // 1000. Fewer than two would mean that more was removed than the total asks for.
            QVERIFY(rotatedCount >= 2);
            // The file moved aside last is kept.
            QVERIFY(readText(writer.getFileDestination()).contains("Previous log"));
            // The first section call drops everything up to the marker, the second keeps the rest
            // of that line, which leaves the full path of the file moved last.
            const QString previous = readText(writer.getFileDestination())
                                         .section("Previous log ", 1)
                                         .section('\n', 0, 0);
            QVERIFY2(QFileInfo::exists(previous), qPrintable(previous));
        }
    }

    void duplicateFilenameIsFirstFreeNumber_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing exists") << QStringList() << 1 << "app.log";
        QTest::newRow("base exists") << QStringList {"app.log"} << 1 << "app(2).log";
        QTest::newRow("gap is reused")
            << QStringList {"app.log", "app(3).log"} << 1 << "app(2).log";
        QTest::newRow("run of names")
            << QStringList {"app.log", "app(2).log", "app(3).log"} << 1 << "app(4).log";
        // Starting at 0 or 1 both try the plain name first. From 2 on the number goes into the
        // name.
        QTest::newRow("start at 0") << QStringList() << 0 << "app.log";
        // The search begins at the given number: app(2).log is free as well but is not considered.
        QTest::newRow("start at 5") << QStringList {"app.log"} << 5 << "app(5).log";
    }

    void duplicateFilenameIsFirstFreeNumber()
    {
        QFETCH(QStringList, existing);
        QFETCH(int, number);
        QFETCH(QString, expected);
        const QString folder = freshFolder();
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : existing) {
            QFile file(folder + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The first argument is the path without extension, the second the extension without its
        // dot. The function is static, so no writer or "logs" folder is involved.
        QCOMPARE(QLoggerWriter::generateDuplicateFilename(folder + "/app", "log", number),
            folder + "/" + expected);
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestQLoggerWriter)
#include "tst_qloggerwriter.moc"
