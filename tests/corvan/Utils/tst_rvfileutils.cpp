/*
 * Runs the static operations of RVFileUtils on real files and checks what they leave on disk. A
 * typical test builds its input with path() and writeFile(), calls one operation, then inspects
 * the result through QFileInfo, QDir or readFile(). The operations return a bool and hand failures
 * back through a QError** argument; ErrorHolder receives that record, so its code and message can
 * be compared and it is freed at the end of the test. Log messages a test expects are announced
 * with ignoreMessage before the call that emits them.
 */
#include "RVFileUtils.h"
#include "rvfileutilsfixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

using QError = CorvanConstants::QError;

namespace {

// Tests mask permissions with this and expect nothing to remain when a file must stay private to
// its owner.
constexpr QFileDevice::Permissions kOthersAndGroup = QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup;

constexpr QFileDevice::Permissions kOwnerReadWrite
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Mode bits only: the "User" flags describe the calling user's effective rights, not the file.
QFileDevice::Permissions modeBits(const QString& path)
{
    // Qt reports the User flags next to the Owner flags. Left in, they would break exact
    // comparisons such as the one with ReadOwner alone in
    // copyDirectoryNestedCopiesTreeWithPermissions.
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Owns the record that an operation hands back through its QError** argument.
struct ErrorHolder
{
    // Deleting a null pointer does nothing, so a holder whose operation recorded no error needs no
    // special case.
    ~ErrorHolder() { delete error; }
    // Hands out the address of the member itself. When one holder goes to two calls, the second
    // therefore starts with the record of the first still in place.
    QError** out() { return &error; }
    QError* error = nullptr;
};

// Returns a marker for a file that cannot be opened, so that a failed comparison shows "<missing>"
// and an absent file is not mistaken for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace

// The tests count on starting with an empty dir: they reuse names such as src.txt, and
// removeFilesInEmptyDirectoryLeavesCountUntouched works only if nothing from an earlier test is
// left there.
class TestRVFileUtils : public RVFileUtilsFixture
{
    Q_OBJECT

private slots:
    // --- writing ---

    void writingEmptyDataCreatesEmptyFileWithWarning()
    {
        QFile file(path(QStringLiteral("empty.txt")));
        // The text must match exactly, so it is built from file.fileName(). Qt Test also fails the
        // test if the announced message never appears.
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("RVFileUtils: %1: no data to write").arg(file.fileName())));

        // Having no data is a success with a warning, not an error.
        QVERIFY(RVFileUtils::writeDataToFile(&file, QByteArray()));

        QVERIFY(QFileInfo::exists(file.fileName()));
        QCOMPARE(QFileInfo(file.fileName()).size(), qint64(0));
        // The QFile belongs to the caller, yet the operation closes it again. That lets the same
        // object be used for a second write, as the next test does.
        QVERIFY(!file.isOpen());
    }

    void writingCreatesMissingFolderChainAndTruncates()
    {
        const QString target = path(QStringLiteral("a/b/c/data.bin"));
        QFile file(target);

        QVERIFY(RVFileUtils::writeDataToFile(&file, "first and longer"));
        // The second text is shorter on purpose. Without truncation the file would read "secondand
        // longer".
        QVERIFY(RVFileUtils::writeDataToFile(&file, "second"));

        QCOMPARE(readFile(target), QByteArray("second"));
        QVERIFY(!file.isOpen());
    }

    void writingToUnopenablePathRecordsCode6()
    {
        // A folder at the target path cannot be opened for writing, not even by root, so this
        // fails in the same way for every user.
        QDir().mkpath(path(QStringLiteral("folder")));
        QFile file(path(QStringLiteral("folder")));
        ErrorHolder holder;
        QTest::ignoreMessage(QtCriticalMsg,
            qPrintable(QStringLiteral("RVFileUtils: Unable to open file for writing %1")
                           .arg(file.fileName())));

        QVERIFY(!RVFileUtils::writeDataToFile(&file, "x", holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 6);
        QCOMPARE(holder.error->type, 3);
        // Only the start and the end of the message are compared; the error text between them is
        // left open.
        QVERIFY2(holder.error->message.startsWith(
                     QStringLiteral("Unable to open file for writing %1: ").arg(file.fileName())),
            qPrintable(holder.error->message));
        QVERIFY(holder.error->message.endsWith(QStringLiteral(" (code 5).")));
    }

    void writeThatNeverReachesDiskIsReportedAsFailure()
    {
        // On Linux this device can be opened, but writes to it fail as if the disk were full.
        // Systems without it skip the test.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("needs /dev/full");
        QFile file(QStringLiteral("/dev/full"));
        ErrorHolder holder;

        // QFile buffers small writes, so the failure can surface as late as the flush. A result
        // based only on the call to write() could miss it.
        QVERIFY(!RVFileUtils::writeDataToFile(&file, "data", holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 7);
        // 4 is the length of "data", and -1 stands in place of a byte count when the write failed.
        QVERIFY2(holder.error->message.startsWith(QStringLiteral(
                     "/dev/full: write to file failed: total bytes 4, bytes written -1: ")),
            qPrintable(holder.error->message));
        QVERIFY(!file.isOpen());
    }

    void writeDataToFolderJoinsNameOrUsesFolderAlone()
    {
        // The folder ends with a slash and the name starts with one; the file still ends up at
        // docs/a.txt.
        QVERIFY(RVFileUtils::writeDataToFolder(
            path(QStringLiteral("docs/")), QStringLiteral("/a.txt"), "joined"));
        QCOMPARE(readFile(path(QStringLiteral("docs/a.txt"))), QByteArray("joined"));

        // With a null name the folder path is itself the path of the file, so "alone" becomes a
        // file, not a folder.
        QVERIFY(RVFileUtils::writeDataToFolder(path(QStringLiteral("alone")), QString(), "alone"));
        QVERIFY(QFileInfo(path(QStringLiteral("alone"))).isFile());
        QCOMPARE(readFile(path(QStringLiteral("alone"))), QByteArray("alone"));
    }

    void writeDataToFolderGrantsNothingToOthers()
    {
        const QString target = path(QStringLiteral("private.txt"));
        writeFile(target, "old");
        // The existing file is read-only even for its owner. The write must still get through and
        // leave the owner able to write.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));

        QVERIFY(RVFileUtils::writeDataToFolder(dir->path(), QStringLiteral("private.txt"), "new"));

        const QFileDevice::Permissions permissions = modeBits(target);
        // Root can write to read-only files anyway, so the content alone would not prove that the
        // permission was changed.
        QVERIFY(permissions & QFileDevice::WriteOwner);
        QCOMPARE(permissions & kOthersAndGroup, QFileDevice::Permissions());
        QCOMPARE(readFile(target), QByteArray("new"));
    }

    void temporaryFileGetsUniqueNameFromTemplate_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("pattern");

        // The six characters that make the name unique go between the base name and the extension,
        // so the file keeps its suffix.
        QTest::newRow("with extension") << "backup.json"
                                        << "^backup.{6}\\.json$";
        QTest::newRow("without extension") << "notes"
                                           << "^notes.{6}$";
        // With an empty template the name consists of the six unique characters alone.
        QTest::newRow("empty") << ""
                               << "^.{6}$";
    }

    void temporaryFileGetsUniqueNameFromTemplate()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, pattern);

        // An empty folder means the system's temporary folder, here one of the test's own.
        const QByteArray savedTmpDir = qgetenv("TMPDIR");
        // On Unix QDir::tempPath() takes its value from TMPDIR.
        qputenv("TMPDIR", QFile::encodeName(dir->path()));
        QString written;
        const bool ok = RVFileUtils::writeDataToTemporaryFile(
            QString(), nameTemplate, "payload", nullptr, &written);
        // The variable is restored before the first QVERIFY, because a failing check returns from
        // the function at once and would leave the changed value to later tests. A null array
        // means that the variable was not set at all, which differs from being set to an empty
        // string.
        if (savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmpDir);

        QVERIFY(ok);
        const QFileInfo info(written);
        QCOMPARE(info.absolutePath(), QDir(dir->path()).absolutePath());
        QVERIFY2(QRegularExpression(pattern).match(info.fileName()).hasMatch(),
            qPrintable(info.fileName()));
        // No QTemporaryFile was passed in, and the file is still there after the call: it outlives
        // the operation, and removing it is up to the caller.
        QCOMPARE(readFile(written), QByteArray("payload"));
    }

    void temporaryFileOfCallerKeepsCallerAutoRemove()
    {
        // Declared outside the inner block so that the path can still be checked after the
        // QTemporaryFile is destroyed.
        QString written;
        {
            // Auto-remove is on by default in QTemporaryFile. The operation must leave it on, so
            // the file exists inside this block and is gone once the destructor has run.
            QTemporaryFile file;
            QVERIFY(RVFileUtils::writeDataToTemporaryFile(
                dir->path(), QStringLiteral("a.txt"), "payload", &file, &written));
            QCOMPARE(file.fileName(), written);
            QVERIFY(QFileInfo::exists(written));
            QVERIFY(QFileInfo(written).fileName().startsWith(QLatin1Char('a')));
        }
        QVERIFY(!QFileInfo::exists(written));
    }

    void temporaryFileIntoMissingFolderFailsWithoutCreatingIt()
    {
        const QString missing = path(QStringLiteral("missing"));
        ErrorHolder holder;
        // The message contains the generated file name, which the test cannot know beforehand, so
        // only the beginning is matched.
        QTest::ignoreMessage(QtCriticalMsg,
            QRegularExpression(QStringLiteral("^RVFileUtils: Unable to open file for writing")));

        QVERIFY(!RVFileUtils::writeDataToTemporaryFile(
            missing, QStringLiteral("backup.json"), "payload", nullptr, nullptr, holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 6);
        // writeDataToFile creates missing folders, but this operation does not; a mistyped folder
        // yields an error and leaves no trace on disk.
        QVERIFY(!QFileInfo::exists(missing));
    }

    // --- reading ---

    void readingFailuresRecordCodeAndNullData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("messageStart");

        // The test replaces %1 with the full path of the target. An empty file counts as a failure
        // too, although it can be opened.
        QTest::newRow("missing") << "missing.txt" << 2 << "The file %1 does not exist.";
        QTest::newRow("empty") << "empty.txt" << 5 << "The file %1 is empty.";
        QTest::newRow("folder") << "folder" << 6 << "Unable to open file %1: ";
    }

    void readingFailuresRecordCodeAndNullData()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QString, messageStart);

        writeFile(path(QStringLiteral("empty.txt")), QByteArray());
        QDir().mkpath(path(QStringLiteral("folder")));
        const QString target = path(name);
        // Starts as null and must still be null after the failure, so the caller has nothing to
        // free.
        QByteArray* data = nullptr;
        ErrorHolder holder;

        QVERIFY(!RVFileUtils::readDataFromPath(target, &data, QIODevice::Text, holder.out()));

        QCOMPARE(data, nullptr);
        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, code);
        QCOMPARE(holder.error->type, 3);
        QVERIFY2(holder.error->message.startsWith(messageStart.arg(target)),
            qPrintable(holder.error->message));
    }

    void readingFillsNewOrReusedArray()
    {
        const QString target = path(QStringLiteral("lines.txt"));
        writeFile(target, "one\r\ntwo\n");

        QByteArray* created = nullptr;
        // Given a null pointer, the operation allocates the array and passes ownership to the
        // caller. Text mode turns "\r\n" into "\n".
        QVERIFY(RVFileUtils::readDataFromPath(target, &created, QIODevice::Text, nullptr));
        // Takes over the new array, so it is freed even if a later check returns early; created
        // remains a plain pointer to it.
        QScopedPointer<QByteArray> owner(created);
        QCOMPARE(*created, QByteArray("one\ntwo\n"));

        // A pointer that is not null is filled in place: the address stays the same and the longer
        // old content is replaced completely.
        QByteArray* reused = created;
        *reused = "previous content that is longer";
        // NotOpen has the value 0 and adds no flag to the open mode, so the "\r\n" survives this
        // time.
        QVERIFY(RVFileUtils::readDataFromPath(target, &reused, QIODevice::NotOpen, nullptr));
        QCOMPARE(reused, created);
        QCOMPARE(*reused, QByteArray("one\r\ntwo\n"));
    }

    // --- removing ---

    void removeFileOrDirRemovesFilesAndWholeFolders()
    {
        writeFile(path(QStringLiteral("file.txt")), "x");
        // The file lies two folders deep, so the folder can only go if the removal is recursive.
        writeFile(path(QStringLiteral("tree/sub/deep.txt")), "x");

        QVERIFY(RVFileUtils::removeFileOrDir(path(QStringLiteral("file.txt"))));
        QVERIFY(RVFileUtils::removeFileOrDir(path(QStringLiteral("tree"))));

        QVERIFY(!QFileInfo::exists(path(QStringLiteral("file.txt"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("tree"))));
    }

    void removeFileOrDirOfNothingRecordsCode16()
    {
        const QString target = path(QStringLiteral("nothing"));
        ErrorHolder holder;

        QVERIFY(!RVFileUtils::removeFileOrDir(target, holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 16);
        QCOMPARE(holder.error->message,
            QStringLiteral("error while removing file or directory at: %1").arg(target));
    }

    void removingALinkKeepsTheLinkedFolder_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("removeFileOrDir") << false;
        // removeDir used to empty the folder the link points to.
        QTest::newRow("removeDir") << true;
    }

    void removingALinkKeepsTheLinkedFolder()
    {
        QFETCH(bool, asFolder);
        writeFile(path(QStringLiteral("elsewhere/keep.txt")), "keep");
        writeFile(path(QStringLiteral("elsewhere/sub/also.txt")), "also");
        const QString link = path(QStringLiteral("link"));
        // The link points to a folder with content at two levels, so a removal that followed it
        // would be noticed at either level.
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), link));

        QVERIFY(asFolder ? RVFileUtils::removeDir(link) : RVFileUtils::removeFileOrDir(link));

        // isSymLink() examines the link itself, whereas exists() follows it and would also be
        // false for a link whose target has gone.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readFile(path(QStringLiteral("elsewhere/keep.txt"))), QByteArray("keep"));
        QCOMPARE(readFile(path(QStringLiteral("elsewhere/sub/also.txt"))), QByteArray("also"));
    }

    void removeFileFailureRecordsCode14()
    {
        const QString target = path(QStringLiteral("gone.txt"));
        ErrorHolder holder;

        QVERIFY(!RVFileUtils::removeFile(target, holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 14);
        QVERIFY2(holder.error->message.startsWith(
                     QStringLiteral("error while removing file %1: ").arg(target)),
            qPrintable(holder.error->message));
        // The number comes from QFile, so the pattern accepts any digits here.
        QVERIFY2(QRegularExpression(QStringLiteral(" \\(QFile code: \\d+\\)$"))
                     .match(holder.error->message)
                     .hasMatch(),
            qPrintable(holder.error->message));
    }

    void removeFilesCountsOnlySuccesses()
    {
        writeFile(path(QStringLiteral("a")), "x");
        writeFile(path(QStringLiteral("b")), "x");

        // The missing path stands in the middle on purpose: the count of 2 and the absence of b
        // show that a failure does not stop the loop.
        QCOMPARE(RVFileUtils::removeFiles({path(QStringLiteral("a")),
                     path(QStringLiteral("missing")), path(QStringLiteral("b"))}),
            2);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("b"))));
    }

    void removeFilesInDirectoryMatchesCompleteSuffixIgnoringCase()
    {
        // The complete suffix is everything after the first dot. "a.log" and "B.Log" match LOG
        // without regard to case, while "a.log.1" has the suffix "log.1" and stays.
        for (const char* name : {"a.log", "B.Log", "a.log.1", "c.txt"})
            writeFile(path(QLatin1String(name)), "x");
        // Starts at a value that no count can have, so the check shows that it was really written.
        int count = -1;

        QVERIFY(RVFileUtils::removeFilesInDirectory(
            dir->path(), QStringLiteral("LOG"), QDir::Files, &count));

        QCOMPARE(count, 2);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files, QDir::Name),
            QStringList({"a.log.1", "c.txt"}));
    }

    void removeFilesInEmptyDirectoryLeavesCountUntouched()
    {
        // Nothing to remove is a success, but the count is not written. Callers must therefore
        // initialise it before the call.
        int count = 42;
        QVERIFY(RVFileUtils::removeFilesInDirectory(dir->path(), QString(), QDir::Files, &count));
        QCOMPARE(count, 42);
    }

    void removeFilesInDirectoryReportsFirstFailureOnly()
    {
        // QDir::remove refuses folders, for root too
        QDir().mkpath(path(QStringLiteral("a.d")));
        QDir().mkpath(path(QStringLiteral("b.d")));
        writeFile(path(QStringLiteral("c.d")), "x");
        int count = -1;
        ErrorHolder holder;

        // NoDotAndDotDot keeps the entries "." and ".." out of the list. An empty suffix selects
        // all names.
        QVERIFY(!RVFileUtils::removeFilesInDirectory(dir->path(), QString(),
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, &count, holder.out()));

        // a.d and b.d fail, yet c.d is still removed and counted. The single record names a.d, the
        // first entry that failed.
        QCOMPARE(count, 1);
        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 14);
        QCOMPARE(holder.error->message, QStringLiteral("error while removing file: a.d"));

        // a record that the caller already holds is kept
        QVERIFY(!RVFileUtils::removeFilesInDirectory(
            dir->path(), QString(), QDir::Dirs | QDir::NoDotAndDotDot, nullptr, holder.out()));
        QCOMPARE(holder.error->message, QStringLiteral("error while removing file: a.d"));
    }

    // --- copying and renaming ---

    void copyOntoExistingTargetWithoutReplaceRecordsCode11()
    {
        const QString source = path(QStringLiteral("src.txt"));
        const QString target = path(QStringLiteral("dst.txt"));
        writeFile(source, "source");
        writeFile(target, "target");
        ErrorHolder holder;

        // The paths go in as URLs without a scheme, so QUrl::path() is the plain path. The third
        // argument says whether an existing target may be replaced.
        QVERIFY(!RVFileUtils::copyFile(QUrl(source), QUrl(target), false, holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 11);
        // The message names the target by its file name alone, not by its full path.
        QCOMPARE(holder.error->message,
            QStringLiteral("dst.txt: a file already exists with the same name and type."));
        QCOMPARE(readFile(source), QByteArray("source"));
        QCOMPARE(readFile(target), QByteArray("target"));
    }

    void copyWithReplaceReplacesFileOrWholeFolder()
    {
        const QString source = path(QStringLiteral("src.txt"));
        writeFile(source, "source");
        writeFile(path(QStringLiteral("file.txt")), "old");
        writeFile(path(QStringLiteral("folder/inside.txt")), "old");

        QVERIFY(RVFileUtils::copyFile(QUrl(source), QUrl(path(QStringLiteral("file.txt"))), true));
        // Replacing also works across kinds: the folder disappears with its content and a plain
        // file takes its place.
        QVERIFY(RVFileUtils::copyFile(QUrl(source), QUrl(path(QStringLiteral("folder"))), true));

        QCOMPARE(readFile(path(QStringLiteral("file.txt"))), QByteArray("source"));
        QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isFile());
        QCOMPARE(readFile(path(QStringLiteral("folder"))), QByteArray("source"));
        QCOMPARE(readFile(source), QByteArray("source"));
    }

    void copyCreatesTargetFolderChain()
    {
        const QString source = path(QStringLiteral("src.txt"));
        writeFile(source, "source");

        QVERIFY(
            RVFileUtils::copyFile(QUrl(source), QUrl(path(QStringLiteral("x/y/z.txt"))), false));

        QCOMPARE(readFile(path(QStringLiteral("x/y/z.txt"))), QByteArray("source"));
    }

    void copyOrRenameOfMissingSourceRecordsCode2()
    {
        const QString source = path(QStringLiteral("missing.txt"));
        ErrorHolder holder;

        // Replacing is allowed and the folder t does not exist yet. That t is still absent
        // afterwards shows that the source is checked before any target folder is created.
        QVERIFY(!RVFileUtils::copyFile(
            QUrl(source), QUrl(path(QStringLiteral("t/dst.txt"))), true, holder.out()));
        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 2);
        QVERIFY2(holder.error->message.startsWith(
                     QStringLiteral("The original file %1 does not exist: ").arg(source)),
            qPrintable(holder.error->message));
        QVERIFY(holder.error->message.endsWith(QStringLiteral(" (code 0).")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("t"))));

        QVERIFY(!RVFileUtils::renameFile(
            QUrl(source), QUrl(path(QStringLiteral("dst.txt"))), false, holder.out()));
        QCOMPARE(holder.error->code, 2);
    }

    void renameMovesFileAndKeepsItPrivate()
    {
        const QString source = path(QStringLiteral("old.txt"));
        const QString target = path(QStringLiteral("moved/new.txt"));
        writeFile(source, "content");
        // Owner-only permissions are set first, so the final check can tell whether the move
        // opened the file to group or others.
        QVERIFY(QFile::setPermissions(source, kOwnerReadWrite));

        QVERIFY(RVFileUtils::renameFile(QUrl(source), QUrl(target), false));

        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(readFile(target), QByteArray("content"));
        QCOMPARE(modeBits(target) & kOthersAndGroup, QFileDevice::Permissions());
    }

    void renameOntoExistingTarget()
    {
        const QString source = path(QStringLiteral("old.txt"));
        const QString target = path(QStringLiteral("new.txt"));
        writeFile(source, "source");
        writeFile(target, "target");
        ErrorHolder holder;

        // The refused rename must leave both files as they were; the second call below depends on
        // the source still being there.
        QVERIFY(!RVFileUtils::renameFile(QUrl(source), QUrl(target), false, holder.out()));
        QCOMPARE(holder.error->code, 11);
        QCOMPARE(readFile(target), QByteArray("target"));

        QVERIFY(RVFileUtils::renameFile(QUrl(source), QUrl(target), true));
        QCOMPARE(readFile(target), QByteArray("source"));
        QVERIFY(!QFileInfo::exists(source));
    }

    void renameFailureRecordsCode13()
    {
        const QString source = path(QStringLiteral("old.txt"));
        writeFile(source, "source");
        // "plain" is a file, so nothing can exist below it. The source is present and the target
        // does not exist, so it is the rename itself that fails, for root as well.
        writeFile(path(QStringLiteral("plain")), "a file, not a folder");
        const QString target = path(QStringLiteral("plain/new.txt"));
        ErrorHolder holder;

        QVERIFY(!RVFileUtils::renameFile(QUrl(source), QUrl(target), false, holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 13);
        // The source appears with its full path, the target only with its name.
        QVERIFY2(holder.error->message.startsWith(
                     QStringLiteral("%1: error renaming to new.txt: ").arg(source)),
            qPrintable(holder.error->message));
        QVERIFY(QRegularExpression(QStringLiteral(" \\(code \\d+\\)\\.$"))
                    .match(holder.error->message)
                    .hasMatch());
        QCOMPARE(readFile(source), QByteArray("source"));
    }

    void copyDirectoryNestedCopiesTreeWithPermissions()
    {
        const QString source = path(QStringLiteral("x/src"));
        const QString target = path(QStringLiteral("y/dst"));
        writeFile(source + QStringLiteral("/sub/a.txt"), "a");
        writeFile(source + QStringLiteral("/b.txt"), "b");
        // QDir leaves hidden entries out unless asked for them, so this file would be lost if the
        // listing lacked QDir::Hidden.
        writeFile(source + QStringLiteral("/.hidden"), "h");
        // An empty folder is copied only if folders are handled as entries of their own, not
        // merely created as parents of files.
        QDir().mkpath(source + QStringLiteral("/empty"));
        // Unusual permissions, so that the exact comparison below cannot succeed by way of default
        // ones.
        QVERIFY(QFile::setPermissions(source + QStringLiteral("/b.txt"), QFileDevice::ReadOwner));

        QVERIFY(RVFileUtils::copyDirectoryNested(source, target, false, false));

        QCOMPARE(readFile(target + QStringLiteral("/sub/a.txt")), QByteArray("a"));
        QCOMPARE(readFile(target + QStringLiteral("/b.txt")), QByteArray("b"));
        QCOMPARE(readFile(target + QStringLiteral("/.hidden")), QByteArray("h"));
        QVERIFY(QFileInfo(target + QStringLiteral("/empty")).isDir());
        QCOMPARE(modeBits(target + QStringLiteral("/b.txt")),
            QFileDevice::Permissions(QFileDevice::ReadOwner));
        QCOMPARE(readFile(source + QStringLiteral("/sub/a.txt")), QByteArray("a"));
    }

    void copyDirectoryNestedOpenAccessGrantsOwnerOnly()
    {
        const QString source = path(QStringLiteral("src"));
        writeFile(source + QStringLiteral("/a.txt"), "a");
        QVERIFY(QFile::setPermissions(source + QStringLiteral("/a.txt"), QFileDevice::ReadOwner));

        // With the last argument true, the copy does not keep the read-only mode of its source:
        // the owner gets read and write, while group and others get nothing.
        QVERIFY(RVFileUtils::copyDirectoryNested(source, path(QStringLiteral("dst")), false, true));

        const QFileDevice::Permissions permissions = modeBits(path(QStringLiteral("dst/a.txt")));
        QCOMPARE(permissions & kOwnerReadWrite, kOwnerReadWrite);
        QCOMPARE(permissions & kOthersAndGroup, QFileDevice::Permissions());
    }

    void copyDirectoryNestedOntoExistingTarget()
    {
        const QString source = path(QStringLiteral("src"));
        const QString target = path(QStringLiteral("dst"));
        writeFile(source + QStringLiteral("/new.txt"), "new");
        writeFile(target + QStringLiteral("/old.txt"), "old");
        ErrorHolder holder;

        QVERIFY(!RVFileUtils::copyDirectoryNested(source, target, false, false, holder.out()));
        QCOMPARE(holder.error->code, 11);
        QCOMPARE(holder.error->message,
            QStringLiteral("dst: a file already exists with the same name and type."));

        // Replacing drops the old folder as a whole. The two trees are not merged, so old.txt is
        // gone.
        QVERIFY(RVFileUtils::copyDirectoryNested(source, target, true, false));
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList({"new.txt"}));
    }

    void copyDirectoryNestedReplacesSourcePathEverywhereInEntryPath()
    {
        const QString savedCurrent = QDir::currentPath();
        // The relative name "src" occurs twice in the entry path src/keep/src/f.txt, which is what
        // this test needs; the full path of the source would not be repeated inside an entry.
        QVERIFY(QDir::setCurrent(dir->path()));
        writeFile(path(QStringLiteral("src/keep/src/f.txt")), "f");

        // The result is kept in a variable so that the working directory is restored before a
        // failing QVERIFY can leave the function.
        const bool copied = RVFileUtils::copyDirectoryNested(
            QStringLiteral("src"), QStringLiteral("dst"), false, false);
        QDir::setCurrent(savedCurrent);

        QVERIFY(copied);
        // Each "src" in the entry path became "dst", the inner folder's name included:
        // src/keep/src/f.txt is copied to dst/keep/dst/f.txt.
        QCOMPARE(readFile(path(QStringLiteral("dst/keep/dst/f.txt"))), QByteArray("f"));
    }

    void copyDirectoryNestedFailuresCarryTheirOwnCode_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        // A trailing slash in the entry column makes the test create a folder instead of a file.
        // Both names in the message are the same because only the last part of each path is shown.
        QTest::newRow("file") << "f.txt" << 17 << "Error copying f.txt to f.txt (code 17).";
        QTest::newRow("folder") << "sub/" << 18
                                << "Error creating subdirectory sub to sub (code 18).";
    }

    void copyDirectoryNestedFailuresCarryTheirOwnCode()
    {
        QFETCH(QString, entry);
        QFETCH(int, code);
        QFETCH(QString, message);

        const QString source = path(QStringLiteral("src"));
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(source + QLatin1Char('/') + entry));
        else
            writeFile(source + QLatin1Char('/') + entry, "x");
        // a folder name longer than the file system allows: nothing can be created below it
        const QString target = path(QString(300, QLatin1Char('d')));
        ErrorHolder holder;

        // The target does not exist, so the check for an existing one lets the call pass, and the
        // record describes the entry that could not be created.
        QVERIFY(!RVFileUtils::copyDirectoryNested(source, target, false, false, holder.out()));

        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, code);
        QCOMPARE(holder.error->message, message);
    }
};

QTEST_GUILESS_MAIN(TestRVFileUtils)
#include "tst_rvfileutils.moc"
