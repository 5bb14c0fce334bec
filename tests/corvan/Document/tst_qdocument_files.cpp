/*
 * Checks how a document reads, writes, backs up and watches its file, using real files in a
 * temporary folder. Most tests come in pairs: a function ending in _data fills rows, and its
 * namesake runs once per row. A test prepares files, steers the document through its switches,
 * makes one or more calls, and then compares the returned flag, the error record and the bytes
 * left on disk. The failure tests also list folders or compare snapshots, so a stray or changed
 * file shows. Hooks in the switches let a test act in the middle of a write.
 */
#include "CorvanConstants.h"
#include "DocumentTestSupport.h"
#include "LogCapture.h"
#include "QApplicationMessage.h"
#include "QDocument.h"
#include "RecordingWindowController.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <unistd.h>

using QError = CorvanConstants::QError;

namespace {

// 22 bytes long. The same-size row of saveWithinTheSameSecondIsAnOutsideChange relies on its own
// text having exactly this length, so change both together.
const QByteArray kOldContent = "the user's saved show\n";

// Every file under a folder (relative path -> bytes).
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and System are asked for so that a leftover dot file shows up as well. Without them a
    // stray temporary file could pass the comparisons unseen. Folders themselves are not recorded,
    // so an empty folder makes no difference to a snapshot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys keep a snapshot free of the temporary folder's own path. Two snapshots are
        // equal only if both the names and the bytes agree, so a file added, removed or rewritten
        // in between breaks the comparison.
        files.insert(QDir(folder).relativeFilePath(path), readFileData(path));
    }
    return files;
}

// The mode bits of every file under a folder (relative path -> mode); QFile::permissions adds
// the calling user's rights, which are left out.
QMap<QString, QFileDevice::Permissions> modesUnder(const QString& folder)
{
    QMap<QString, QFileDevice::Permissions> modes;
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        modes.insert(QDir(folder).relativeFilePath(path),
            QFile::permissions(path)
                & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    }
    return modes;
}

QDateTime modificationTime(const QString& path)
{
    // A new QFileInfo on each call reads the time from the file system, not from values cached
    // before the write.
    return QFileInfo(path).lastModified();
}

QStringList actionTitles(const QApplicationMessage* message)
{
    // Keeps the order of actions(), so a title's place can be matched with the index given to
    // executeAction. For the outside-change message the titles are "Continue" and "Reload
    // Document", and index 1 reloads.
    QStringList titles;
    for (QObject* object : message->actions())
        titles << qobject_cast<QApplicationMessageAction*>(object)->title();
    return titles;
}

} // namespace

// QtTest runs the private slots as tests, with init and cleanup around each data row and not just
// around each function. A failed QVERIFY or QCOMPARE returns from the function at once, which is
// why tests that change shared folders put them back with a scope guard.
class TestQDocumentFiles : public DocumentTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        openModule(WithDocumentActions);
        // The log is captured for linkedSessionFolderIsLeftAlone, which counts warnings in it.
        LogCapture::install();
        QLogger::QLoggerManager::getInstance()->addDestination(QString(),
            QStringLiteral("TestDocument"), QLogger::Trace, QString(), QLogger::ConsoleOnly,
            QLogger::LogFileDisplay(-1), QLogger::LogMessageDisplays());
    }

    // Runs before each row. Several tests compare the full list of files in m_dir with one or two
    // expected names, so files from an earlier row must not be there.
    void init() { makeFolder(); }

    void cleanup() { finishTest(); }

    // --- reading ---

    void readingChecksTypeAndData_data()
    {
        QTest::addColumn<bool>("baseDocument");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QByteArray>("fileData"); // null: no file
        // Also tells whether a "lastopened" copy is expected, as the test checks the copy's
        // existence against this same column.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("content"); // as read
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("subclass") << false << "orvi" << QByteArray("show data") << true
                                  << QByteArray("show data") << 0 << "";
        // Text mode: line ends arrive as '\n'.
        QTest::newRow("line ends") << false << "orvi" << QByteArray("a\r\nb\r\n") << true
                                   << QByteArray("a\nb\n") << 0 << "";
        // Type names are compared with their case: "ORVI" is refused where "orvi" is read, and the
        // message repeats the name as it was given.
        QTest::newRow("upper-case type")
            << false << "ORVI" << QByteArray("x") << false << QByteArray() << -1
            << "The file type ORVI is not supported.";
        // A plain QDocument gets as far as the data and then refuses it. The size in the message
        // is the length of the file data, 5 for "12345".
        QTest::newRow("base document") << true << "orvi" << QByteArray("12345") << false
                                       << QByteArray() << -1 << "Data read: type: orvi, size: 5.";
        QTest::newRow("missing file")
            << false << "orvi" << QByteArray() << false << QByteArray() << 2 << "";
        // What a document writes it reads back: an empty file is empty content (it used to be
        // refused as "empty").
        QTest::newRow("empty file")
            << false << "orvi" << QByteArray("") << true << QByteArray("") << 0 << "";
    }

    void readingChecksTypeAndData()
    {
        QFETCH(bool, baseDocument);
        QFETCH(QString, typeName);
        QFETCH(QByteArray, fileData);
        QFETCH(bool, ok);
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(QString, message);

        const QString file = path("Gig.orvi");
        // Null and empty are different cases here: QByteArray() leaves the file missing, while
        // QByteArray("") is not null and makes a file of zero bytes. A test with isEmpty() would
        // turn the "empty file" row into a second "missing file" row.
        if (!fileData.isNull())
            QVERIFY(writeFileData(file, fileData));
        QScopedPointer<QDocument> document(baseDocument ? new QDocument : new TestDocument);
        const QString lastOpened
            = document->obtainBackupFolderUrl().toLocalFile() + "/Gig.orvi.lastopened";

        ErrorHolder error;
        QCOMPARE(document->readFromUrl(QUrl::fromLocalFile(file), typeName, error.out()), ok);

        // The backup copy comes with a successful read only. A refused type, refused data or a
        // missing file leaves no "lastopened" file behind.
        QCOMPARE(QFileInfo::exists(lastOpened), ok);
        if (ok) {
            QVERIFY(!error.error);
            // The cast holds because the only row with a plain QDocument expects a failure, so
            // this branch is reached with a TestDocument.
            QCOMPARE(static_cast<TestDocument*>(document.data())->switches.content, content);
            // The backup is compared with the raw file, not with the converted text. In the "line
            // ends" row the document holds "a\nb\n" while the copy still holds "a\r\nb\r\n".
            QCOMPARE(readFileData(lastOpened), fileData);
        } else {
            QVERIFY(error.error);
            QCOMPARE(error.error->code, code);
            QCOMPARE(error.error->type, 3);
            if (!message.isEmpty())
                QCOMPARE(error.error->message, message);
        }
        // Reading must leave the user's file as it was, whether the read succeeds or not.
        if (!fileData.isNull())
            QCOMPARE(readFileData(file), fileData);
    }

    // A URL made from a path string reads the same file.
    void pathFormUrlReadsToo()
    {
        QVERIFY(writeFileData(path("My Show.orvi"), "spaced"));
        TestDocument document;
        // This URL has no "file" scheme, unlike one from QUrl::fromLocalFile, and the space in the
        // name has to survive the way back to a path. The null error argument shows that a caller
        // may do without a record.
        QVERIFY(document.readFromUrl(QUrl(path("My Show.orvi")), "orvi", nullptr));
        QCOMPARE(document.switches.content, QByteArray("spaced"));
    }

    // --- writing ---

    void writingChecksTypeAndData_data()
    {
        QTest::addColumn<bool>("baseDocument");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("failWriting");
        QTest::addColumn<QString>("message"); // empty: the write succeeds
        // When set, the test puts a record in the holder before the write. The rows with it repeat
        // a good write, a refusal and a failing writer.
        QTest::addColumn<bool>("holderHasRecord"); // a record from an earlier call

        QTest::newRow("subclass") << false << "orvi" << false << "" << false;
        QTest::newRow("upper-case type")
            << false << "ORVI" << false << "The file type ORVI is not supported." << false;
        QTest::newRow("base document")
            << true << "orvi" << false << "Getting data: type: orvi." << false;
        QTest::newRow("failing writer")
            << false << "orvi" << true << "Test writer failed." << false;
        // The holder's earlier record neither fails a good write nor hides a failure.
        QTest::newRow("reused holder") << false << "orvi" << false << "" << true;
        QTest::newRow("reused holder, base document")
            << true << "orvi" << false << "Getting data: type: orvi." << true;
        QTest::newRow("reused holder, failing writer")
            << false << "orvi" << true << "Test writer failed." << true;
    }

    void writingChecksTypeAndData()
    {
        QFETCH(bool, baseDocument);
        QFETCH(QString, typeName);
        QFETCH(bool, failWriting);
        QFETCH(QString, message);
        QFETCH(bool, holderHasRecord);

        // The document is held as a plain QDocument below, so its own switches are out of reach.
        // The shared defaults are set for each row instead, before the document is made.
        TestDocument::defaultSwitches.failWriting = failWriting;
        QScopedPointer<QDocument> document(baseDocument ? new QDocument : new TestDocument);
        const QString file = path("Out.orvi");

        ErrorHolder error;
        // The earlier record's 7 and 1 differ from the -1 and 3 expected of a new failure, so a
        // record left in place of the new one would be noticed.
        if (holderHasRecord)
            CorvanConstants::makeError(error.out(), "An earlier failure.", 7, 1);
        // Success is told by the returned flag, not by the holder being empty. With an earlier
        // record the holder is still filled after a good write.
        QCOMPARE(document->writeToUrl(QUrl::fromLocalFile(file), typeName, error.out()),
            message.isEmpty());
        if (message.isEmpty()) {
            // A default-made Switches supplies the expected bytes, since this test never sets any
            // content of its own.
            QCOMPARE(readFileData(file), TestDocument::Switches().content);
            // A good write neither adds a record nor clears the old one: the holder ends as it
            // began.
            QCOMPARE(bool(error.error), holderHasRecord);
            if (holderHasRecord)
                QCOMPARE(error.error->message, QStringLiteral("An earlier failure."));
        } else {
            QVERIFY(error.error);
            QCOMPARE(error.error->message, message);
            QCOMPARE(error.error->code, -1);
            QCOMPARE(error.error->type, 3);
        }
        // A refused or failed write leaves no file at all, neither "Out.orvi" nor a hidden or
        // partly written one beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
            message.isEmpty() ? QStringList({"Out.orvi"}) : QStringList());
    }

    // Large writes fail while writing, small ones only when the buffer is flushed.
    void writeOntoAFullTargetKeepsTheFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("limit");
        // 64 * 1024 is 65536 bytes against a limit of 4096, and the small row is 100 bytes against
        // 8. In both, the new content cannot fit, whatever the buffering.
        QTest::newRow("large") << 64 * 1024 << qint64(4096);
        QTest::newRow("small") << 100 << qint64(8);
    }

    // The bytes go to a file beside the user's and replace it once complete: a write that runs
    // out of room leaves the file as it was (the write used to truncate it first).
    void writeOntoAFullTargetKeepsTheFile()
    {
        QFETCH(int, size);
        QFETCH(qint64, limit);
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        TestDocument document;
        document.switches.content = QByteArray(size, 'n');

        ErrorHolder error;
        // Starts as true so that only the call itself can turn it into the failure expected below.
        bool written = true;
        {
            // The limit lasts for this block only, so the checks and whatever runs later are not
            // held to it. isActive() is verified first, because without a limit in force the write
            // would simply succeed and the test would say nothing about a full target.
            FileSizeLimit full(limit);
            QVERIFY(full.isActive());
            written = document.writeToUrl(QUrl::fromLocalFile(file), "orvi", error.out());
        }
        QVERIFY(!written);
        QVERIFY(error.error);
        QCOMPARE(error.error->code, 7);
        // The system's reason, which a write cut short used to lose ("Unknown error (code 0)").
        QVERIFY2(error.error->message.contains(qt_error_string(EFBIG)),
            qPrintable(error.error->message));
        QCOMPARE(readFileData(file), kOldContent);
        // Hidden files are listed too: the file written beside the user's must be gone after the
        // failure, whatever its name.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"Gig.orvi"}));
    }

    // Uses the same sizes and limits as the document write, so the copy is also tried with a
    // failure while writing and one at the flush.
    void backupFileCopyReplacesOnlyWhenComplete_data() { writeOntoAFullTargetKeepsTheFile_data(); }

    // The older backup used to be deleted before the copy was made.
    void backupFileCopyReplacesOnlyWhenComplete()
    {
        QFETCH(int, size);
        QFETCH(qint64, limit);
        const QString source = path("Gig.orvi");
        const QString backup = path("backups/Gig.orvi.autosave");
        QVERIFY(writeFileData(backup, "older backup"));
        // The source is written before the limit is set, as it is itself larger than the limit in
        // both rows.
        QVERIFY(writeFileData(source, QByteArray(size, 'n')));

        ErrorHolder error;
        bool copied = true;
        {
            FileSizeLimit full(limit);
            QVERIFY(full.isActive());
            copied = QDocument::writeToBackupFileUrl(
                QUrl::fromLocalFile(source), QUrl::fromLocalFile(backup), error.out());
        }
        QVERIFY(!copied);
        QVERIFY(error.error);
        QCOMPARE(readFileData(backup), QByteArray("older backup"));
        // The half-made copy must not stay in the backup folder, where only the older backup is
        // expected.
        QCOMPARE(QDir(path("backups")).entryList(QDir::Files | QDir::Hidden),
            QStringList({"Gig.orvi.autosave"}));

        // The same copy without the limit succeeds and replaces the older backup. This shows that
        // the failure above came from the limit and not from the paths, and that an existing
        // backup is no obstacle.
        QVERIFY(QDocument::writeToBackupFileUrl(
            QUrl::fromLocalFile(source), QUrl::fromLocalFile(backup), nullptr));
        QCOMPARE(readFileData(backup), QByteArray(size, 'n'));
    }

    // A document whose content converts to no bytes is saved as an empty file and opens again.
    void emptyDocumentIsSavedAndOpensAgain()
    {
        const QString file = path("Gig.orvi");
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        // Emptied after opening, so the save has to shrink a file of 22 bytes to none and may not
        // treat empty content as a reason to refuse.
        document->switches.content.clear();
        QVERIFY(document->writeSafelyToURL(
            document->getFileUrl(), "orvi", QDocument::SaveActionSave, nullptr));
        QCOMPARE(QFileInfo(file).size(), qint64(0));

        ErrorHolder error;
        const QSharedPointer<TestDocument> again
            = TestDocument::open(QUrl::fromLocalFile(file), error.out());
        QVERIFY(again);
        // A document alone is not enough: the holder must be without a record too, so an empty
        // file is not even reported as a problem.
        QVERIFY2(!error.error, qPrintable(error.message()));
        QCOMPARE(again->getFileUrl(), QUrl::fromLocalFile(file));
        QVERIFY(again->switches.content.isEmpty());
    }

    // A link planted in a backup's place goes as a link, and the backup is written in its place:
    // the linked file stays as it was and nothing is written outside the session's folder. The
    // copies used to be written through the links.
    void backupWritersNeverFollowLinks_data()
    {
        QTest::addColumn<QString>("step"); // "open", "save" or "autosave"
        QTest::addColumn<QString>("backup"); // written where the link stood
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("open") << "open"
                              << "Gig.orvi.lastopened" << kOldContent;
        QTest::newRow("save") << "save"
                              << "Gig.orvi.lastsaved" << QByteArray("new content");
        QTest::newRow("autosave") << "autosave"
                                  << "Gig.orvi.autosave" << QByteArray("new content");
    }

    void backupWritersNeverFollowLinks()
    {
        QFETCH(QString, step);
        QFETCH(QString, backup);
        QFETCH(QByteArray, content);
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        QVERIFY(writeFileData(path("outside/precious"), "not a backup"));
        // Made without a file, so that the links can be planted before the first read. Opening the
        // file here would write the "lastopened" copy before its link was in place.
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QVERIFY(document);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        QVERIFY(QDir().mkpath(folder));
        // QFile::link takes the target first and the link's name second: the backup's name inside
        // the session folder now leads to the file outside it.
        QVERIFY(QFile::link(path("outside/precious"), folder + "/" + backup));
        // Dangling, where a save makes its temporary copy.
        QVERIFY(QFile::link(path("outside/created"), folder + "/Gig.orvi.temp"));
        // Taken once the links are in place. It holds "precious" alone, so a file created through
        // the dangling link would show as an extra entry.
        const QMap<QString, QByteArray> outside = snapshot(path("outside"));

        // Runs for each row, as reading is what writes the "lastopened" copy; the "open" row needs
        // no further step. The save and autosave rows go on with "new content" so that their
        // backups differ from the file read here.
        QVERIFY(document->readFromUrl(QUrl::fromLocalFile(file), "orvi", nullptr));
        // The document was read directly and not through open(), so its file URL is set by hand
        // for the save below, which takes its target from getFileUrl().
        document->setFileUrl(QUrl::fromLocalFile(file));
        document->switches.content = "new content";
        if (step == "save") {
            QVERIFY(document->writeSafelyToURL(
                document->getFileUrl(), "orvi", QDocument::SaveActionSave, nullptr));
        } else if (step == "autosave") {
            QVERIFY(document->writeSafelyToURL(document->obtainBackupFileUrl(), "orvi",
                QDocument::SaveActionAutosaveElsewhere, nullptr));
        }

        QCOMPARE(snapshot(path("outside")), outside);
        QVERIFY(!QFileInfo::exists(path("outside/created")));
        // Checked separately, because reading the backup would follow a link and could show the
        // right bytes from the wrong file.
        QVERIFY(!QFileInfo(folder + "/" + backup).isSymLink());
        QCOMPARE(readFileData(folder + "/" + backup), content);
    }

    // A session folder, or the folder of all sessions, that is a link leads to a folder of the
    // user's: an autosave, a Save and a close without saving write no backup there and remove
    // nothing there, and say why in the log; the Save of the document itself goes ahead. They
    // used to replace the read-only "lastsaved" file there and delete the autosave file there.
    void linkedSessionFolderIsLeftAlone_data()
    {
        QTest::addColumn<bool>("sessionsFolder"); // else the session's own folder
        QTest::newRow("session folder is a link") << false;
        QTest::newRow("sessions folder is a link") << true;
    }

    void linkedSessionFolderIsLeftAlone()
    {
        QFETCH(bool, sessionsFolder);
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        RecordingWindowController controller;
        document->addWindowController(&controller);
        // cleanPath drops a trailing slash. The path is used as the name of a link and is also
        // searched for in the log, and both need it without one.
        const QString sessions = QDir::cleanPath(CorvanConstants::qBackupsPath(nullptr));
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        const QString theirs = path("theirs");
        // Where the backups would land if the link were followed. With the session folder as the
        // link that is "theirs" itself; with the folder of all sessions as the link, the session's
        // ID is still added, giving "theirs/<id>".
        const QString theirFolder
            = sessionsFolder ? theirs + "/" + document->getSessionID() : theirs;
        QVERIFY(writeFileData(theirFolder + "/Gig.orvi.lastsaved", "their last save"));
        // Read-only, as the comparison of modes below must also catch a file that was made
        // writable or replaced by one with other rights.
        QVERIFY(QFile::setPermissions(theirFolder + "/Gig.orvi.lastsaved", QFileDevice::ReadOwner));
        QVERIFY(writeFileData(theirFolder + "/Gig.orvi.autosave", "their autosave"));
        QVERIFY(writeFileData(theirFolder + "/notes.txt", "their notes"));
        const QMap<QString, QByteArray> files = snapshot(theirs);
        const QMap<QString, QFileDevice::Permissions> modes = modesUnder(theirs);
        const QString link = sessionsFolder ? sessions : folder;
        // The real folder has to go first, as a link cannot be made under a name that is taken.
        QVERIFY(QDir(link).removeRecursively());
        QVERIFY(QFile::link(sessionsFolder ? theirs : theirFolder, link));
        // If a check below fails and returns early, the link is removed and a real folder of
        // sessions put in its place. Otherwise later tests would work through the link.
        auto unlink = qScopeGuard([&]() {
            QFile::remove(link);
            QDir().mkpath(sessions);
        });
        LogCapture::clear();

        document->switches.content = "edited";
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        // Called by name through the meta-object system. The call is direct when the document
        // lives in the calling thread, so the autosave attempt comes before the Save below.
        QVERIFY(QMetaObject::invokeMethod(document.data(), "autosaveDocument"));
        document->saveDocument();
        // Kept now and checked later, because the next change marks the document as edited again.
        const bool editedAfterSave = document->isDocumentEdited();
        // Edited again and closed without saving: its autosaved state goes, not theirs.
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        // An edited document does not close at once: the call returns false and the question
        // arrives later as a message, which is why the next line waits for it.
        QVERIFY(!document->canCloseDocument(QVariant()));
        QTRY_COMPARE(controller.messages().size(), 1);
        controller.lastMessage()->executeAction(1); // No
        // From here the folder is put back in the open, with each step verified, so the guard is
        // no longer needed.
        unlink.dismiss();
        QVERIFY(QFile::remove(link));
        QVERIFY(QDir().mkpath(sessions));
        // One completion is expected and it belongs to the Save. Neither the autosave nor the
        // close without saving adds one, and the unusable backup folder does not turn the Save
        // into an error.
        QCOMPARE(document->completions.size(), 1);
        QCOMPARE(document->completions.at(0).saveType, QDocument::SaveActionSave);
        QVERIFY2(!document->completions.at(0).hasError,
            qPrintable(document->completions.at(0).errorMessage));
        QVERIFY(!editedAfterSave);
        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("edited"));
        QCOMPARE(snapshot(theirs), files);
        QCOMPARE(modesUnder(theirs), modes);
        // Lets queued work run before counting again: the question about closing stays the only
        // message, and the linked folder is reported in the log alone.
        QCoreApplication::processEvents();
        QCOMPARE(controller.messages().size(), 1);
        // The log is brought up to date before it is searched, so that a warning still on its way
        // is not missed.
        QVERIFY(LogCapture::sync());
        QVERIFY(LogCapture::count(link + " is a link", "[Warning]") > 0);
    }

    // The session folder, or the folder of all sessions, renamed away and replaced by a link to
    // a folder of the user's while an autosave is written on the pool: the write goes on relative
    // to the folder it opened, never through the link. The autosave fails with the reason,
    // nothing in the linked folder changes (bytes and modes), and the write's temporary copy goes
    // from the folder it was made in. The copy used to be removed by its path, through the link:
    // the user's own "Gig.orvi.temp" went.
    void sessionFolderSwappedForALinkDuringAWrite_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("sessionsFolder"); // else the session's own folder
        QTest::newRow("session folder, while the file is written") << "write" << false;
        QTest::newRow("sessions folder, while the file is written") << "write" << true;
        QTest::newRow("session folder, before the safe write") << "start" << false;
    }

    void sessionFolderSwappedForALinkDuringAWrite()
    {
        QFETCH(QString, when);
        QFETCH(bool, sessionsFolder);
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        // The write has to run on another thread. This thread needs to be free to swap the folder
        // while the write is held.
        document->switches.asynchronousWriting = true;
        document->switches.content = "autosaved";
        const QString sessions = QDir::cleanPath(CorvanConstants::qBackupsPath(nullptr));
        const QString id = document->getSessionID();
        const QString theirs = path("theirs");
        const QString theirFolder = sessionsFolder ? theirs + "/" + id : theirs;
        // The files in the linked folder carry the very names the write uses, a temporary copy and
        // an autosave. Any step that went through the link would change or remove one of them.
        QVERIFY(writeFileData(theirFolder + "/Gig.orvi.temp", "their copy"));
        QVERIFY(writeFileData(theirFolder + "/Gig.orvi.autosave", "their autosave"));
        QVERIFY(QFile::setPermissions(theirFolder + "/Gig.orvi.autosave", QFileDevice::ReadOwner));
        QVERIFY(writeFileData(theirFolder + "/notes.txt", "their notes"));
        const QMap<QString, QByteArray> files = snapshot(theirs);
        const QMap<QString, QFileDevice::Permissions> modes = modesUnder(theirs);
        // The path that becomes a link. For the session row it is "<sessions>/<id>" and the real
        // folder moves to "<sessions>/<id>.moved"; for the sessions row it is "<sessions>", and
        // the session is then found at "<sessions>.moved/<id>".
        const QString swapped = sessionsFolder ? sessions : sessions + "/" + id;
        const QString moved = swapped + ".moved";
        const QString movedSession = sessionsFolder ? moved + "/" + id : moved;
        // Never dismissed, so it puts the real folder back on both success and failure. If the
        // swap did not happen it changes nothing: QFile::remove does not remove a folder, and
        // there is no ".moved" folder to rename.
        auto putBack = qScopeGuard([&]() {
            QFile::remove(swapped);
            QDir().rename(moved, swapped);
        });
        // Two signals in opposite directions: "held" tells the test that the writer has reached
        // the hook, and "release" lets the writer go on after the swap.
        QSemaphore held;
        QSemaphore release;
        const auto hold = [&]() {
            held.release();
            // The wait has a limit, so a test that ends early does not leave the pool's thread
            // waiting for good.
            release.tryAcquire(1, kWriteHoldLimitMs);
        };
        // The two hooks stop the write at different points: one as the file is being written, the
        // other before the safe write has begun. The folder must be noticed as a link in both
        // cases.
        if (when == "write")
            document->switches.beforeWriteToFile = [&](const QString&) { hold(); };
        else
            document->switches.beforeSafeWrite = hold;
        LogCapture::clear();

        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        document->saveToUrlForSaveAction(
            document->obtainBackupFileUrl(), "orvi", QDocument::SaveActionAutosaveElsewhere, false);
        QVERIFY(held.tryAcquire(1, kWriteHoldLimitMs));
        // The result is only stored here. The writer is released before it is verified, since a
        // failed QVERIFY would return and leave the writer waiting for its time limit.
        const bool swappedForALink = QDir().rename(swapped, moved)
            && QFile::link(sessionsFolder ? theirs : theirFolder, swapped);
        release.release();
        QVERIFY(swappedForALink);
        // Waits with the event loop running, which lets the result of the write on the pool reach
        // this thread.
        QTRY_COMPARE(document->completions.size(), 1);

        QVERIFY(document->completions.at(0).hasError);
        QVERIFY2(document->completions.at(0).errorMessage.contains(swapped + " is a link"),
            qPrintable(document->completions.at(0).errorMessage));
        QCOMPARE(snapshot(theirs), files);
        QCOMPARE(modesUnder(theirs), modes);
        // Looks in the folder's new place, as the temporary copy was made in the real folder
        // before or during its move. The pattern takes any name with ".temp" in it, not just
        // "Gig.orvi.temp".
        QCOMPARE(
            QDir(movedSession).entryList({"*.temp*"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(readFileData(path("Gig.orvi")), kOldContent);
    }

    // --- metadata ---

    void metadataComesFromTheFileSystem()
    {
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        // An hour back, so that a value taken from the current time could not be mistaken for the
        // file's own.
        const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(setFileModificationTime(file, time));

        QJsonObject metadata;
        // A key the file system knows nothing about. It must still be there afterwards, because
        // the metadata is added to the caller's object and does not replace it.
        metadata.insert("extra", 1);
        QVERIFY(QDocument::readMetadata(QUrl::fromLocalFile(file), metadata, nullptr));
        QCOMPARE(metadata.value("path").toString(), file);
        QCOMPARE(metadata.value("name").toString(), QStringLiteral("Gig.orvi"));
        QVERIFY(!metadata.value("mimeType").toString().isEmpty());
        // The ISO text carries whole seconds, so the expected time is cut in the same way: a time
        // ending in 10.750 seconds is compared as 10.
        QCOMPARE(QDateTime::fromString(metadata.value("modifiedTime").toString(), Qt::ISODate),
            QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch()));
        // Birth times are not kept by every file system.
        QVERIFY(metadata.contains("createdTime"));
        QCOMPARE(metadata.value("permission").toInt(), 3);
        QCOMPARE(metadata.value("extra").toInt(), 1);

        // Root may write to a file whatever its mode bits say, so the read-only case means nothing
        // for that user. For others the value goes from 3 to 1 once the write right is gone.
        if (geteuid() != 0) {
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
            QVERIFY(QDocument::readMetadata(QUrl::fromLocalFile(file), metadata, nullptr));
            QCOMPARE(metadata.value("permission").toInt(), 1);
        }
    }

    void metadataOfAMissingFileFails()
    {
        QJsonObject metadata;
        metadata.insert("path", "unchanged");
        ErrorHolder error;
        QVERIFY(!QDocument::readMetadata(
            QUrl::fromLocalFile(path("Gone.orvi")), metadata, error.out()));
        QVERIFY(error.error);
        QCOMPARE(error.error->code, 10);
        QCOMPARE(error.error->type, 3);
        QCOMPARE(error.error->message, QStringLiteral("The file does not exist."));
        // A failed read leaves the caller's object alone, including the key it would otherwise
        // have filled.
        QCOMPARE(metadata.value("path").toString(), QStringLiteral("unchanged"));
    }

    void writingMetadataRenamesOnlyOntoAFreeName()
    {
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        QVERIFY(writeFileData(path("Taken.orvi"), "another file"));
        QDocument document;
        const QUrl url = QUrl::fromLocalFile(file);

        // The path in the metadata names where the file should be. The same path is a success
        // without any change, a path in use is refused with both files left as they were, and a
        // free one moves the file with its bytes.
        QVERIFY(document.writeMetadata(url, QJsonObject {{"path", file}}, nullptr));
        QCOMPARE(readFileData(file), kOldContent);

        ErrorHolder error;
        QVERIFY(!document.writeMetadata(url, QJsonObject {{"path", path("Taken.orvi")}},
            error.out()));
        QVERIFY(error.error);
        QCOMPARE(readFileData(file), kOldContent);
        QCOMPARE(readFileData(path("Taken.orvi")), QByteArray("another file"));

        QVERIFY(document.writeMetadata(url, QJsonObject {{"path", path("New.orvi")}}, nullptr));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(readFileData(path("New.orvi")), kOldContent);
    }

    void untitledDocumentHasNoMetadataToCheck()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        // With no file there is nothing to compare, so the check passes even though it was asked
        // for, and no message is made.
        QVERIFY(document->updateMetadata(true, QUrl(), "orvi", QDocument::SaveActionSave));
        QVERIFY(document->findChildren<QApplicationMessage*>().isEmpty());
        QVERIFY(document->getFileModificationDate().isNull());
    }

    void openedDocumentFollowsItsFile()
    {
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(setFileModificationTime(file, time));
        const QSharedPointer<TestDocument> document
            = TestDocument::open(QUrl::fromLocalFile(file));
        QVERIFY(document);
        // Compared in whole seconds, since this test is not about finer parts of the time. The
        // tests on saves within one second cover those.
        QCOMPARE(document->getFileModificationDate().toSecsSinceEpoch(), time.toSecsSinceEpoch());
        QVERIFY(!document->isReadonly());
        // The file has not changed since it was opened, so the check lets a save go on and asks
        // nothing.
        QVERIFY(document->updateMetadata(true, document->getFileUrl(), "orvi",
            QDocument::SaveActionSave));
        QVERIFY(document->findChildren<QApplicationMessage*>().isEmpty());

        if (geteuid() == 0)
            return;
        // Set up after opening, so it counts only the changes of the flag made below. One signal
        // is expected for the change to read-only and none for the step after it, where the flag
        // keeps its value.
        QSignalSpy readonly(document.data(), &QDocument::readonlyChanged);
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        QVERIFY(document->updateMetadata());
        QVERIFY(document->isReadonly());
        QCOMPARE(readonly.count(), 1);
        // Writable but not readable: the flag stays as it was.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QVERIFY(document->updateMetadata());
        QVERIFY(document->isReadonly());
        QCOMPARE(readonly.count(), 1);
    }

    // Another program rewrote the file (a later second): the save is held and the user asked.
    void outsideChangeIsAskedAbout()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        const QDateTime seen = document->getFileModificationDate();
        QVERIFY(setFileModificationTime(path("Gig.orvi"), seen.addSecs(2)));

        const QUrl target = QUrl::fromLocalFile(path("Elsewhere.orvi"));
        // The target is another file, yet the call is still refused: the question is about the
        // document's own file, whatever the action writes to.
        QVERIFY(!document->updateMetadata(true, target, "orvi", QDocument::SaveActionExportAs));
        // The old time is kept while the question is open. Taking the new one here would make the
        // next check pass and lose the warning.
        QCOMPARE(document->getFileModificationDate(), seen);

        // The message is not there when the call returns; it is delivered from the event loop.
        QTRY_COMPARE(controller.messages().size(), 1);
        const QApplicationMessage* message = controller.lastMessage();
        QCOMPARE(message->title(), QStringLiteral("Document Changes"));
        QCOMPARE(message->string(),
            QStringLiteral("Outside changes have been detected on the document's file. \nDo you "
                           "want to update the document and discard all your current changes "
                           "or continue ?"));
        QCOMPARE(message->level(), QApplicationMessage::Level_Warn);
        QCOMPARE(message->type(), QApplicationMessage::Type_Popup);
        QCOMPARE(actionTitles(message), QStringList({"Continue", "Reload Document"}));

        // Without the check the file's time is simply taken.
        QVERIFY(document->updateMetadata(false, QUrl(), QString(), QDocument::SaveActionSave));
        QCOMPARE(document->getFileModificationDate(), seen.addSecs(2));
    }

    void reloadAnswerReadsTheFileAgain()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        document->switches.content = "edited in the program";
        QVERIFY(writeFileData(path("Gig.orvi"), "rewritten outside"));
        const QDateTime later = document->getFileModificationDate().addSecs(2);
        // Set explicitly to two seconds later, so the change is seen even if the file was
        // rewritten right after it was opened.
        QVERIFY(setFileModificationTime(path("Gig.orvi"), later));
        QVERIFY(!document->updateMetadata(
            true, document->getFileUrl(), "orvi", QDocument::SaveActionSave));
        QTRY_COMPARE(controller.messages().size(), 1);

        QSignalSpy updated(document.data(), &QDocument::updateData);
        // Index 1 is "Reload Document"; index 0 would be "Continue".
        controller.lastMessage()->executeAction(1);

        QCOMPARE(document->switches.content, QByteArray("rewritten outside"));
        // Exactly one update, which clears the changes: the reloaded document counts as unedited,
        // and the edit made in the program is dropped.
        QCOMPARE(document->changeCountUpdates,
            QList<QDocument::DocumentChangeTypes>({QDocument::DocumentChangeType::ChangeCleared}));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(document->getFileModificationDate(), later);
        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("rewritten outside"));
        // A reload only reads. A single write here would mean that the content being discarded had
        // been put over the outside version.
        QCOMPARE(document->writeToFileCalls.loadAcquire(), 0);
    }

    // Two documents on one file: a save by the other one within the same second is an outside
    // change all the same. The time used to be compared to the second only, and the second save
    // went over the first one's work.
    void saveWithinTheSameSecondIsAnOutsideChange_data()
    {
        QTest::addColumn<QByteArray>("otherContent");
        QTest::addColumn<int>("laterMs"); // the other save's time in the opened second; -1: now

        QTest::newRow("saved now") << QByteArray("the other document's work") << -1;
        // Both texts are 22 bytes, so the size cannot give the change away. The times can: the
        // file was opened at 100 ms into the second and is set to 600 ms in the same second.
        QTest::newRow("same size, later in the second")
            << QByteArray("the band's saved show\n") << 500;
        // The opposite case: the time is set back to exactly the opened one, and only the size
        // differs, 25 bytes against 22.
        QTest::newRow("other size, same time") << QByteArray("the other document's work") << 0;
    }

    void saveWithinTheSameSecondIsAnOutsideChange()
    {
        QFETCH(QByteArray, otherContent);
        QFETCH(int, laterMs);
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        // Early in a second, so that a time later in it stays in it.
        const QDateTime opened
            = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600)
                  .addMSecs(100);
        if (laterMs >= 0)
            QVERIFY(setFileModificationTime(file, opened));
        // Both documents are opened before either one saves, so both remember the same state of
        // the file. Only the second gets a controller, as it is the one whose question is checked.
        const QSharedPointer<TestDocument> other = TestDocument::open(QUrl::fromLocalFile(file));
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = TestDocument::open(QUrl::fromLocalFile(file));
        QVERIFY(other && document);
        document->addWindowController(&controller);

        other->switches.content = otherContent;
        other->saveDocument();
        QCOMPARE(readFileData(file), otherContent);
        // Done after the other document's save, because that save gives the file a time of its
        // own. The row "saved now" keeps that time.
        if (laterMs >= 0)
            QVERIFY(setFileModificationTime(file, opened.addMSecs(laterMs)));

        document->switches.content = "this document's work";
        document->saveDocument();
        // The save stops before the write is even started, not somewhere within it. The file
        // therefore still holds the other document's work.
        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QCOMPARE(readFileData(file), otherContent);
        QTRY_COMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage()->title(), QStringLiteral("Document Changes"));
    }

    void missingFileOffersSaveAs()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        QVERIFY(QFile::remove(path("Gig.orvi")));

        // Refused even with an empty target and type: the check goes by the document's own file,
        // which is gone.
        QVERIFY(!document->updateMetadata(true, QUrl(), QString(), QDocument::SaveActionSave));
        QTRY_COMPARE(controller.messages().size(), 1);
        QApplicationMessage* message = controller.lastMessage();
        QCOMPARE(message->title(), QStringLiteral("Document Changes"));
        QCOMPARE(message->string(),
            QStringLiteral("The document's file does not exist or it has been renamed."));
        QCOMPARE(actionTitles(message), QStringList({"Ok"}));

        QSignalSpy dialog(document.data(), &QDocument::openFileDialog);
        // The only answer leads to the file dialog for a Save As, since there is no file left to
        // save to.
        message->executeAction(0);
        QCOMPARE(dialog.count(), 1);
        QCOMPARE(dialog.at(0).at(0).value<QDocument::DocumentAction>(), QDocument::ActionSaveAs);
    }

    // --- the safe write ---

    // The write steps that succeed: what each action leaves in the backup folder.
    void safeWriteFollowUps_data()
    {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<QString>("target"); // "own", "autosave" or "other"
        QTest::addColumn<bool>("keepBackupFile");
        QTest::addColumn<bool>("temporaryDuringWrite");
        // Whether the earlier autosave file is still there afterwards. It is not checked in the
        // row that writes to that very file.
        QTest::addColumn<bool>("autosaveKept");
        QTest::addColumn<QString>("backupFileUrl"); // "kept", "cleared" or "target"
        QTest::addColumn<QString>("recorded"); // backup recorded from the target, if any

        // A plain Save makes the autosave needless: the file goes, the URL is cleared, and the new
        // content is recorded as "lastsaved". The next row differs only in keeping the autosave
        // file and its URL.
        QTest::newRow("save") << int(QDocument::SaveActionSave) << "own" << false << true
                              << false << "cleared" << "lastsaved";
        QTest::newRow("save keeping the backup file")
            << int(QDocument::SaveActionSave) << "own" << true << true << true << "kept"
            << "lastsaved";
        QTest::newRow("autosave") << int(QDocument::SaveActionAutosaveElsewhere) << "autosave"
                                  << false << true << true << "target" << "";
        // An autosave in place writes to the user's own file, so it gets the same temporary copy
        // as a Save. The backup URL then points at that file, and no "lastsaved" record is made.
        QTest::newRow("autosave in place") << int(QDocument::SaveActionAutosaveInPlace) << "own"
                                           << false << true << true << "target" << "";
        // Writing to another file puts nothing of the document's own at risk: no temporary copy is
        // made, and the autosave and its URL stay as they were.
        QTest::newRow("export as") << int(QDocument::SaveActionExportAs) << "other" << false
                                   << false << true << "kept" << "";
        QTest::newRow("autosave as") << int(QDocument::SaveActionAutosaveAs) << "other" << false
                                     << false << true << "kept" << "";
    }

    void safeWriteFollowUps()
    {
        QFETCH(int, saveType);
        QFETCH(QString, target);
        QFETCH(bool, keepBackupFile);
        QFETCH(bool, temporaryDuringWrite);
        QFETCH(bool, autosaveKept);
        QFETCH(QString, backupFileUrl);
        QFETCH(QString, recorded);

        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        document->switches.content = "new content";
        document->switches.keepBackupFile = keepBackupFile;
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        const QUrl autosave = document->obtainBackupFileUrl();
        // Stands for an earlier autosave, with its URL set to match. Without it the rows that keep
        // it and the row that removes it would look alike.
        QVERIFY(writeFileData(autosave.toLocalFile(), "autosaved"));
        document->setBackupFileUrl(autosave);

        QUrl url = document->getFileUrl();
        if (target == "autosave")
            url = autosave;
        else if (target == "other")
            url = QUrl::fromLocalFile(path("Other.orvi"));

        QStringList seenDuringWrite;
        // The folder is listed from inside the write, because the temporary copy exists only for
        // its duration and is gone again once the call returns.
        document->switches.beforeWriteToFile = [&](const QString&) {
            seenDuringWrite = QDir(folder).entryList({"*.temp"}, QDir::Files);
        };

        ErrorHolder error;
        QVERIFY(document->writeSafelyToURL(
            url, "orvi", QDocument::SaveActionType(saveType), error.out()));
        QVERIFY(!error.error);

        QCOMPARE(readFileData(url.toLocalFile()), QByteArray("new content"));
        QCOMPARE(seenDuringWrite,
            temporaryDuringWrite ? QStringList({"Gig.orvi.temp"}) : QStringList());
        QVERIFY(QDir(folder).entryList({"*.temp"}, QDir::Files).isEmpty());
        // For the autosave target the file is the one just written, and its content has already
        // been compared.
        if (target != "autosave")
            QCOMPARE(QFileInfo::exists(autosave.toLocalFile()), autosaveKept);
        if (backupFileUrl == "kept")
            QCOMPARE(document->backupFileUrlRef(), autosave);
        else if (backupFileUrl == "cleared")
            QVERIFY(document->backupFileUrlRef().isEmpty());
        else
            QCOMPARE(document->backupFileUrlRef(), url);
        // Compared in both directions: the record must exist after a Save, and must not appear
        // after the other actions.
        QCOMPARE(QFileInfo::exists(folder + "/Gig.orvi.lastsaved"), recorded == "lastsaved");
        if (recorded == "lastsaved")
            QCOMPARE(readFileData(folder + "/Gig.orvi.lastsaved"), QByteArray("new content"));
        // The copy made on opening stays with the content that was opened, although the document
        // has since been saved with other bytes.
        QCOMPARE(readFileData(folder + "/Gig.orvi.lastopened"), kOldContent);
    }

    // Each failure ends with the user's file and every backup as they were, no temporary copy
    // left, and the error reported. The restore used to copy the temporary backup over the
    // document's file after any failure (also of an autosave or a Save As elsewhere), deleting
    // the file first, and the backup records ran after failures too.
    void failedWriteKeepsFileAndBackups_data()
    {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<QString>("target"); // "own", "autosave" or "other"
        QTest::addColumn<bool>("failWriting");
        QTest::addColumn<bool>("truncateThenFail");
        QTest::addColumn<qint64>("fullAt"); // 0: room enough
        QTest::addColumn<bool>("withLastSaved");
        // Tells whether the file keeps its modification time, which means it was not written at
        // all. It is false only for the truncating writer, where the right content is there
        // because it was copied back.
        QTest::addColumn<bool>("timeKept");

        const int save = QDocument::SaveActionSave;
        QTest::newRow("failing writer") << save << "own" << true << false << qint64(0) << false
                                        << true;
        QTest::newRow("failing writer, earlier save kept")
            << save << "own" << true << false << qint64(0) << true << true;
        // The file is emptied, then restored from the temporary copy.
        QTest::newRow("truncating writer")
            << save << "own" << false << true << qint64(0) << true << false;
        QTest::newRow("save onto a full target")
            << save << "own" << false << false << qint64(4096) << true << true;
        QTest::newRow("autosave onto a full target")
            << int(QDocument::SaveActionAutosaveElsewhere) << "autosave" << false << false
            << qint64(4096) << true << true;
        QTest::newRow("save as onto a full target")
            << int(QDocument::SaveActionSaveAs) << "other" << false << false << qint64(4096)
            << true << true;
        QTest::newRow("failing writer, autosave")
            << int(QDocument::SaveActionAutosaveElsewhere) << "autosave" << true << false
            << qint64(0) << true << true;
    }

    void failedWriteKeepsFileAndBackups()
    {
        QFETCH(int, saveType);
        QFETCH(QString, target);
        QFETCH(bool, failWriting);
        QFETCH(bool, truncateThenFail);
        QFETCH(qint64, fullAt);
        QFETCH(bool, withLastSaved);
        QFETCH(bool, timeKept);

        const QString file = path("Gig.orvi");
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
        // Set after opening, so that a file that was rewritten, even with the same bytes, shows by
        // its newer time.
        QVERIFY(setFileModificationTime(file, time));
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        const QUrl autosave = document->obtainBackupFileUrl();
        QVERIFY(writeFileData(autosave.toLocalFile(), "autosaved"));
        document->setBackupFileUrl(autosave);
        if (withLastSaved)
            QVERIFY(writeFileData(folder + "/Gig.orvi.lastsaved", "the last good save"));

        // 65536 bytes, well over the limit of 4096 that the "full target" rows set.
        document->switches.content = QByteArray(64 * 1024, 'n');
        document->switches.failWriting = failWriting;
        document->switches.truncateThenFail = truncateThenFail;
        QUrl url = document->getFileUrl();
        if (target == "autosave")
            url = autosave;
        else if (target == "other")
            url = QUrl::fromLocalFile(path("Other.orvi"));

        // Taken after the autosave and any "lastsaved" file are in place. Comparing with it later
        // covers the content of the backups and any temporary copy left behind at the same time.
        const QMap<QString, QByteArray> backupsBefore = snapshot(folder);
        ErrorHolder error;
        bool written = true;
        {
            std::unique_ptr<FileSizeLimit> full;
            // Held by pointer so that a limit exists only in the rows that ask for one. It ends
            // with the block, before the files are read back.
            if (fullAt > 0) {
                full.reset(new FileSizeLimit(fullAt));
                QVERIFY(full->isActive());
            }
            // QtTest also fails a test whose expected message never comes, so this line checks
            // that each failure, of a save or an autosave, passes through the restore step.
            QTest::ignoreMessage(QtWarningMsg,
                "QDocument:: An error occurred during the write process -> restore the document "
                "from the temporary file");
            written = document->writeSafelyToURL(
                url, "orvi", QDocument::SaveActionType(saveType), error.out());
        }

        QVERIFY(!written);
        QVERIFY(error.error);
        QVERIFY(!error.error->message.isEmpty());
        QCOMPARE(readFileData(file), kOldContent);
        if (timeKept)
            QCOMPARE(modificationTime(file).toSecsSinceEpoch(), time.toSecsSinceEpoch());
        QCOMPARE(snapshot(folder), backupsBefore);
        // No "Other.orvi" may be left by the failed Save As, and no partly written file beside the
        // user's.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"Gig.orvi"}));
        QCOMPARE(document->backupFileUrlRef(), autosave);
    }

    // The file was emptied and cannot be written back: the temporary copy, the only good one,
    // stays, the error names it, and the next write keeps it.
    void failedRestoreKeepsTheTemporaryCopy()
    {
        const QString file = path("Gig.orvi");
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        const QString temporary = folder + "/Gig.orvi.temp";
        // Outlives the hook that fills it. The limit has to begin after the temporary copy is
        // made, or that copy would fail too, and it must last until the restore has been tried.
        std::unique_ptr<FileSizeLimit> full;
        document->switches.truncateThenFail = true;
        document->switches.beforeWriteToFile = [&](const QString&) {
            // One byte is not enough for the 22 bytes of the old content, so putting the file back
            // fails as well.
            full.reset(new FileSizeLimit(1));
        };

        ErrorHolder error;
        QTest::ignoreMessage(QtWarningMsg,
            "QDocument:: An error occurred during the write process -> restore the document "
            "from the temporary file");
        const bool written = document->writeSafelyToURL(
            document->getFileUrl(), "orvi", QDocument::SaveActionSave, error.out());
        QVERIFY(full && full->isActive());
        // Lifted by hand, as the save further down needs room again.
        full.reset();

        QVERIFY(!written);
        QVERIFY(error.error);
        QVERIFY2(error.error->message.contains(temporary), qPrintable(error.error->message));
        // The writer's own reason comes first in the message, and the place of the copy follows
        // it.
        QVERIFY(error.error->message.startsWith("Test writer failed after truncating."));
        QCOMPARE(readFileData(temporary), kOldContent);

        // A later successful save leaves that copy alone.
        document->switches = TestDocument::Switches();
        document->switches.content = "saved again";
        QVERIFY(document->writeSafelyToURL(
            document->getFileUrl(), "orvi", QDocument::SaveActionSave, nullptr));
        QCOMPARE(readFileData(file), QByteArray("saved again"));
        QCOMPARE(readFileData(temporary), kOldContent);
        QCOMPARE(QDir(folder).entryList({"*.temp"}, QDir::Files), QStringList({"Gig.orvi.temp"}));
    }

    // The old session's record of the opened file stays; the read-back after a Save As records
    // the new file in the new session.
    void saveAsRecordsNothingInTheOldSession()
    {
        QVERIFY(QDir().mkpath(path("elsewhere")));
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        const QMap<QString, QByteArray> before = snapshot(folder);
        QCOMPARE(before.value("Gig.orvi.lastopened"), kOldContent);
        document->switches.content = "saved elsewhere";

        // The new file has the same name in another folder. A record made in the old session by
        // mistake would therefore land on "Gig.orvi.lastopened" or add a "Gig.orvi.lastsaved", and
        // the comparison would show either.
        QVERIFY(document->writeSafelyToURL(QUrl::fromLocalFile(path("elsewhere/Gig.orvi")),
            "orvi", QDocument::SaveActionSaveAs, nullptr));
        QCOMPARE(readFileData(path("elsewhere/Gig.orvi")), QByteArray("saved elsewhere"));
        QCOMPARE(snapshot(folder), before);
    }

    // The safe write processes no events under the document's lock: a save queued meanwhile
    // runs after it instead of entering it (which used to deadlock).
    void queuedSaveRunsAfterTheRunningOne()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        const QUrl url = document->getFileUrl();
        // A first save, so that the one under test finds both backup records already there and has
        // to replace "lastsaved" instead of creating it.
        QVERIFY(document->writeSafelyToURL(url, "orvi", QDocument::SaveActionSave, nullptr));
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        QVERIFY(QFileInfo::exists(folder + "/Gig.orvi.lastsaved"));
        QVERIFY(QFileInfo::exists(folder + "/Gig.orvi.lastopened"));

        QStringList order;
        // A queued call runs only when the event loop next turns. If the save below processed
        // events, "queued" would appear between "save" and "saved".
        QMetaObject::invokeMethod(
            document.data(),
            [&]() {
                order << "queued";
                QVERIFY(document->writeSafelyToURL(
                    url, "orvi", QDocument::SaveActionSave, nullptr));
            },
            Qt::QueuedConnection);
        document->switches.beforeWriteToFile = [&](const QString&) { order << "writing"; };
        order << "save";
        QVERIFY(document->writeSafelyToURL(url, "orvi", QDocument::SaveActionSave, nullptr));
        order << "saved";
        // Three entries and no more: the queued save is still waiting when the running one has
        // returned.
        QCOMPARE(order, QStringList({"save", "writing", "saved"}));
        // Now the event loop runs and the queued save adds its two entries, "queued" and the
        // "writing" of its own write, which goes through the same hook.
        QTRY_COMPARE(order.size(), 5);
        QCOMPARE(order.mid(3), QStringList({"queued", "writing"}));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so moc's result has to
// be included after it.
DOCUMENT_TEST_MAIN(TestQDocumentFiles)
#include "tst_qdocument_files.moc"
