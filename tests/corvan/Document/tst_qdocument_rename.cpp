/*
 * Checks that renaming or moving an open document carries its file, its URL and its session
 * backups along, and that a refusal leaves every file as it was and tells the user. Except for the
 * untitled case, each test first calls openGig(), because init() only makes the folder. It then
 * triggers the action and compares the disk, the document's URLs, the signals and the messages
 * with what they were or should be. The document and its folders are shared through members of the
 * base class, and cleanup() closes them after each test.
 */
#include "DocumentTestSupport.h"
#include "QApplicationMessage.h"
#include "QDocument.h"
#include "RecordingWindowController.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The content expected in Gig.orvi. Finding these bytes under the new name shows that the file was
// moved and not rewritten from the document.
const QByteArray kSaved = "the user's saved show\n";

// Every file under the folder with its bytes.
QMap<QString, QByteArray> contentsUnder(const QString& folder)
{
    // Keys are paths relative to the folder, so two snapshots are equal only if no file was added,
    // removed, renamed or changed between them.
    QMap<QString, QByteArray> contents;
    for (const QString& file : filesUnder(folder))
        contents.insert(file, readFileData(QDir(folder).filePath(file)));
    return contents;
}

} // namespace

class TestQDocumentRename : public GigTestCase
{
    Q_OBJECT

private:
    // Gig.orvi opened with a window, and its session's backups.
    bool openGig()
    {
        // Only two backups are written here. The tests also expect a third, lastopened, which
        // comes from opening the document. The chain stops at the first step that fails.
        return openGigWindow(kSaved) && writeFileData(backup("Gig.orvi.lastsaved"), "saved")
            && writeFileData(backup("Gig.orvi.autosave"), "autosaved");
    }

private slots:
    void initTestCase() { openModule(WithDocumentActions); }

    void init() { makeFolder(); }

    void cleanup()
    {
        // A failed QVERIFY or QCOMPARE returns from the test at once, but Qt Test still runs
        // cleanup(), so closing belongs here and not at the end of each test.
        closeGig();
        finishTest();
    }

    // --- rename ---

    void renameMovesTheFileAndItsBackups()
    {
        QVERIFY(openGig());
        // This run's autosave: its URL follows the rename.
        m_document->setBackupFileUrl(QUrl::fromLocalFile(backup("Gig.orvi.autosave")));
        // The spies are created after opening, so they count only what the rename emits.
        QSignalSpy urlChanged(m_document.data(), &QDocument::fileUrlChanged);
        QSignalSpy nameChanged(m_document.data(), &QDocument::displayNameChanged);

        // The name is given without a suffix and the document adds its own: "Show" becomes
        // Show.orvi.
        QVERIFY(m_document->renameDocument("Show"));

        const QUrl newUrl = QUrl::fromLocalFile(path("Show.orvi"));
        QCOMPARE(m_document->getFileUrl(), newUrl);
        QCOMPARE(urlChanged.count(), 1);
        QCOMPARE(urlChanged.at(0).at(1).toUrl(), newUrl);
        // At least one, since the test does not fix how often the name is announced. The URL
        // change above must come exactly once.
        QVERIFY(nameChanged.count() >= 1);
        QCOMPARE(m_document->property("displayName").toString(), QStringLiteral("Show"));
        // The exact list proves that Gig.orvi is gone; a copy would leave two entries.
        QCOMPARE(filesUnder(m_dir->path()), QStringList({"Show.orvi"}));
        QCOMPARE(readFileData(path("Show.orvi")), kSaved);
        QCOMPARE(filesUnder(m_folder),
            QStringList({"Show.orvi.autosave", "Show.orvi.lastopened", "Show.orvi.lastsaved"}));
        QCOMPARE(readFileData(backup("Show.orvi.autosave")), QByteArray("autosaved"));
        QCOMPARE(m_document->backupFileUrlRef(), QUrl::fromLocalFile(backup("Show.orvi.autosave")));
        // The inspection listed the renamed files; this run's autosave raises no question.
        QQmlListProperty<QBackupDocument> backups = m_document->getBackupDocuments();
        // Three entries: autosave, lastopened and lastsaved. A stale list would still hold names
        // starting with Gig.orvi and fail in the loop.
        QCOMPARE(backups.count(&backups), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(backups.at(&backups, i)->getFileUrl().fileName().startsWith("Show.orvi."));
        QCOMPARE(messagesAfterEvents(), 0);
    }

    void renameToTheSameNameChangesNothing()
    {
        QVERIFY(openGig());
        m_document->setBackupFileUrl(QUrl::fromLocalFile(backup("Gig.orvi.autosave")));
        const QMap<QString, QByteArray> before = contentsUnder(m_folder);
        QSignalSpy urlChanged(m_document.data(), &QDocument::fileUrlChanged);

        // The current name counts as success, not as a clash with an existing file. It is given
        // with its suffix, which must not be added twice: Gig.orvi.orvi would fail the listing
        // below.
        QVERIFY(m_document->renameDocument("Gig.orvi"));

        QCOMPARE(urlChanged.count(), 0);
        QCOMPARE(filesUnder(m_dir->path()), QStringList({"Gig.orvi"}));
        QCOMPARE(contentsUnder(m_folder), before);
        QCOMPARE(messagesAfterEvents(), 0);
    }

    void emptyNameIsIgnored()
    {
        QVERIFY(openGig());
        QSignalSpy dialog(m_document.data(), &QDocument::openFileDialog);
        // An empty name fails silently: no dialog as for an untitled document, and no message as
        // for a refused name.
        QVERIFY(!m_document->renameDocument(QString()));
        QCOMPARE(dialog.count(), 0);
        QCOMPARE(filesUnder(m_dir->path()), QStringList({"Gig.orvi"}));
        QCOMPARE(messagesAfterEvents(), 0);
    }

    void untitledDocumentAsksForAFile()
    {
        m_document = TestDocument::create();
        QVERIFY(m_document);
        QSignalSpy dialog(m_document.data(), &QDocument::openFileDialog);

        // With no file on disk there is nothing to rename or move, so both calls turn into a Save
        // As request. The rename reports false because nothing has been renamed yet.
        QVERIFY(!m_document->renameDocument("Show"));
        m_document->moveDocument();

        QCOMPARE(dialog.count(), 2);
        QCOMPARE(dialog.at(0).at(0).value<QDocument::DocumentAction>(), QDocument::ActionSaveAs);
        QCOMPARE(dialog.at(1).at(0).value<QDocument::DocumentAction>(), QDocument::ActionSaveAs);
    }

    // Names that are not one plain name, and an existing file: nothing moves, nothing is
    // overwritten, and the user is told.
    void refusedRenameKeepsEveryFile_data()
    {
        QTest::addColumn<QString>("name");
        // The beginning that the message's text must have.
        QTest::addColumn<QString>("text");
        QTest::newRow("parent folder") << "../x"
                                       << "";
        QTest::newRow("subfolder") << "a/b"
                                   << "";
        QTest::newRow("backslash") << "a\\b"
                                   << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("control character") << "Gig\nx"
                                           << "";
        // A valid plain name, refused only because the suffix makes it Other.orvi, which the test
        // has put in the folder.
        QTest::newRow("existing file") << "Other"
                                       << "Error writing to the document's on-disk file.";
    }

    void refusedRenameKeepsEveryFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QVERIFY(openGig());
        QVERIFY(writeFileData(path("Other.orvi"), "another show"));
        // The parent of the session's folder, so the snapshot also covers its sibling folders. A
        // backup renamed to "../x.autosave" would land there and show up as a new file.
        const QString sessions = QFileInfo(m_folder).path();
        const QMap<QString, QByteArray> files = contentsUnder(m_dir->path());
        const QMap<QString, QByteArray> backups = contentsUnder(sessions);
        const QUrl url = m_document->getFileUrl();

        QVERIFY(!m_document->renameDocument(name));

        QCOMPARE(m_document->getFileUrl(), url);
        QCOMPARE(contentsUnder(m_dir->path()), files);
        QCOMPARE(contentsUnder(sessions), backups);
        // The message is checked for null before it is used, as the QVERIFY leaves the test if
        // none came.
        QApplicationMessage* failure = messageNumber(1);
        QVERIFY(failure);
        QCOMPARE(failure->title(), QStringLiteral("Renaming Issue"));
        QCOMPARE(failure->type(), QApplicationMessage::Type_Popup);
        QVERIFY(failure->string().startsWith(text));
        if (name == "Other")
            QCOMPARE(failure->tag(), 11);
        // Counted last, so that a second message about the same failure would be noticed.
        QCOMPARE(messagesAfterEvents(), 1);
    }

    void deletedFileCannotBeRenamed()
    {
        QVERIFY(openGig());
        // The file disappears behind the document's back, while the document still holds its URL.
        // The failed rename must keep that URL and create no file.
        QVERIFY(QFile::remove(path("Gig.orvi")));

        QVERIFY(!m_document->renameDocument("Show"));

        QCOMPARE(m_document->getFileUrl(), QUrl::fromLocalFile(path("Gig.orvi")));
        QVERIFY(filesUnder(m_dir->path()).isEmpty());
        QApplicationMessage* failure = messageNumber(1);
        QVERIFY(failure);
        QCOMPARE(failure->title(), QStringLiteral("Renaming Issue"));
        QVERIFY(failure->string().startsWith(
            QStringLiteral("Error while reading document's on-disk file.")));
    }

    // --- move ---

    void moveDocumentAsksWhere()
    {
        QVERIFY(openGig());
        QSignalSpy dialog(m_document.data(), &QDocument::openFileDialog);
        m_document->moveDocument();
        QCOMPARE(dialog.count(), 1);
        // moveDocument() only asks for a target. The move itself starts when the dialog is
        // answered, as in the next test.
        QCOMPARE(dialog.at(0).at(0).value<QDocument::DocumentAction>(), QDocument::ActionMoveTo);
    }

    // The backups keep their folder and take the moved file's name; the autosave URL stays.
    void moveTakesTheFileElsewhere()
    {
        QVERIFY(openGig());
        const QUrl autosave = QUrl::fromLocalFile(backup("Gig.orvi.autosave"));
        m_document->setBackupFileUrl(autosave);
        const QUrl target = QUrl::fromLocalFile(path("shows/Live.orvi"));

        // Plays the host's part by answering the dialog. The folder argument is empty, so the
        // target has to come from the list. The checks below run without an event loop, so the
        // move must be complete when emit returns.
        emit m_document->fileDialogClosed(QDocument::ActionMoveTo, QUrl(), {target});

        QCOMPARE(m_document->getFileUrl(), target);
        QCOMPARE(filesUnder(m_dir->path()), QStringList({"shows/Live.orvi"}));
        QCOMPARE(readFileData(path("shows/Live.orvi")), kSaved);
        QCOMPARE(filesUnder(m_folder),
            QStringList({"Live.orvi.autosave", "Live.orvi.lastopened", "Live.orvi.lastsaved"}));
        QCOMPARE(m_document->backupFileUrlRef(), autosave);
        QCOMPARE(messagesAfterEvents(), 0);
    }

    void moveOntoAnExistingFileIsRefused()
    {
        QVERIFY(openGig());
        QVERIFY(writeFileData(path("shows/Live.orvi"), "another show"));
        const QMap<QString, QByteArray> files = contentsUnder(m_dir->path());
        const QMap<QString, QByteArray> backups = contentsUnder(m_folder);

        m_document->moveToUrl(QUrl::fromLocalFile(path("shows/Live.orvi")));

        QCOMPARE(m_document->getFileUrl(), QUrl::fromLocalFile(path("Gig.orvi")));
        QCOMPARE(contentsUnder(m_dir->path()), files);
        // The refusal has to come before any backup is renamed, or the backups would no longer
        // match the file that stayed.
        QCOMPARE(contentsUnder(m_folder), backups);
        QApplicationMessage* failure = messageNumber(1);
        QVERIFY(failure);
        QCOMPARE(failure->title(), QStringLiteral("Renaming Issue"));
        QVERIFY(failure->string().startsWith(
            QStringLiteral("Error writing to the document's on-disk file.")));
    }

    // A backup that cannot take the new name is reported; the others still follow.
    void backupThatCannotFollowIsReported()
    {
        QVERIFY(openGig());
        // Takes the name that Gig.orvi.lastsaved would get, so this one backup cannot follow.
        QVERIFY(writeFileData(backup("Show.orvi.lastsaved"), "an older show's copy"));

        // The result tells about the document's own file, so it is true although one backup stays
        // behind.
        QVERIFY(m_document->renameDocument("Show"));

        // Both copies survive: the older one is not overwritten and the session's own keeps its
        // old name.
        QCOMPARE(readFileData(backup("Show.orvi.lastsaved")), QByteArray("an older show's copy"));
        QCOMPARE(readFileData(backup("Gig.orvi.lastsaved")), QByteArray("saved"));
        QVERIFY(QFileInfo::exists(backup("Show.orvi.autosave")));
        QVERIFY(QFileInfo::exists(backup("Show.orvi.lastopened")));
        QApplicationMessage* failure = messageNumber(1);
        QVERIFY(failure);
        QCOMPARE(failure->title(), QStringLiteral("Renaming Issue"));
    }
};

// The .moc file included next is needed because a Q_OBJECT class is defined in this source file;
// without it the meta-object code would be missing at link time.
DOCUMENT_TEST_MAIN(TestQDocumentRename)
#include "tst_qdocument_rename.moc"
