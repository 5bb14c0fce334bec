/*
 * Runs documents in a process whose backups path is relative and checks that they do without a
 * backup folder instead of resolving that path against the working folder. The first slot proves
 * the precondition; Qt Test runs none of the others if it fails. Tests that could write take a
 * list of the working folder's entries beforehand and compare it at the end, so files left there
 * by an earlier test don't disturb them.
 */
#include "CorvanConstants.h"
#include "DocumentTestSupport.h"
#include "QBackupDocument.h"
#include "QDocument.h"
#include "RecordingWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Without a usable data folder the backups path is relative. Documents then have no backup
// folder: nothing is listed from, or written into, the working folder.
class TestQDocumentNoBackupFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An empty path counts as relative too, so the next check alone would also pass with no
        // path at all.
        QVERIFY(!CorvanConstants::qBackupsPath(nullptr).isEmpty());
        QVERIFY(QDir::isRelativePath(CorvanConstants::qBackupsPath(nullptr)));
    }

    void documentHasNoBackupFolderOrAutosaveFile()
    {
        QDocument document;
        document.setFileType(QStringLiteral("orvi"));
        document.setDefaultName(QStringLiteral("Untitled"));
        QVERIFY(document.backupFolderUrlRef().isEmpty());
        QVERIFY(document.obtainBackupFolderUrl().isEmpty());
        QVERIFY(document.obtainBackupFileUrl().isEmpty());
        // Until here the document had only a default name. One with a file of its own, even in the
        // working folder, gets no autosave URL either.
        document.setFileUrl(QUrl(QDir::current().filePath(QStringLiteral("Gig.orvi"))));
        QVERIFY(document.obtainBackupFileUrl().isEmpty());
    }

    void listingNeverReadsTheWorkingFolder()
    {
        QDocument document;
        // Two baits make the empty list below mean something: an autosave directly in the working
        // folder, and a last-saved copy in the session folder that the relative path would lead
        // to.
        QVERIFY(writeFileData(QStringLiteral("Gig.orvi.autosave"), "x"));
        const QString sessionFolder
            = CorvanConstants::qBackupsPath(nullptr) + "/" + document.getSessionID();
        QVERIFY(writeFileData(sessionFolder + "/Gig.orvi.lastsaved", "x"));
        QVERIFY(document.getBackupFileVersions().isEmpty());
    }

    void copyIntoTheMissingFolderFailsWithAnError()
    {
        QDocument document;
        QTemporaryDir sources;
        const QString gig = sources.filePath(QStringLiteral("Gig.orvi"));
        QVERIFY(writeFileData(gig, "content"));
        // Taken after the source is written. Hidden entries are included, so a dot file left
        // behind would show up as well.
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);

        ErrorHolder error;
        QString outPath;
        QVERIFY(
            !QBackupDocument::writeUrlToBackupFolder(QUrl(gig), document.obtainBackupFolderUrl(),
                QBackupDocument::LastSavedFile, QString(), &outPath, error.out()));

        // QVERIFY returns on failure, which keeps the next line from dereferencing a null error.
        QVERIFY(error.error);
        QCOMPARE(error.error->message, QStringLiteral("No backup directory."));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    // Nothing to record into: opening and saving still work, and nothing lands in the working
    // folder.
    void documentOpensAndSavesWithoutRecords()
    {
        QTemporaryDir sources;
        const QString gig = sources.filePath(QStringLiteral("Gig.orvi"));
        QVERIFY(writeFileData(gig, "content"));
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);

        ErrorHolder error;
        const QSharedPointer<TestDocument> document
            = TestDocument::open(QUrl::fromLocalFile(gig), error.out());
        QVERIFY(document);
        QVERIFY(!error.error);
        QCOMPARE(document->getFileUrl(), QUrl::fromLocalFile(gig));

        // Differs from the "content" on disk, so the comparison after the save can't pass on an
        // untouched file.
        document->switches.content = "saved";
        QVERIFY(document->writeSafelyToURL(
            document->getFileUrl(), "orvi", QDocument::SaveActionSave, error.out()));
        QVERIFY(!error.error);
        QCOMPARE(readFileData(gig), QByteArray("saved"));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    // Nowhere to autosave to: the autosave is skipped, without a write or a message.
    void autosaveIsSkipped()
    {
        // Declared before the document and so destroyed after it, since the document is handed its
        // address.
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QVERIFY(document);
        document->addWindowController(&controller);
        document->setDefaultName(QStringLiteral("Untitled"));
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);

        // Called by name through the meta-object. The document lives in this thread, so the call
        // has finished when it returns; the check itself only proves that the method was found and
        // invoked.
        QVERIFY(QMetaObject::invokeMethod(document.data(), "autosaveDocument"));

        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QVERIFY(document->completions.isEmpty());
        // Skipping must not count as an autosave: the change stays pending.
        QVERIFY(document->hasUnautosavedChanges());
        // Lets queued messages arrive first, as an empty list could otherwise just mean too early
        // a look.
        QCoreApplication::processEvents();
        QVERIFY(controller.messages().isEmpty());
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    }
};

DOCUMENT_TEST_MAIN_WITH(TestQDocumentNoBackupFolder, true)
#include "tst_qdocument_nobackupfolder.moc"
