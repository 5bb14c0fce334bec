#include "CorvanConstants.h"
#include "DocumentTestSupport.h"
#include "LogCapture.h"
#include "QApplicationMessage.h"
#include "QDocument.h"
#include "RecordingWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

// Files and folders the user may not write. Root's rights would let every write through: the
// program runs as an unprivileged user (restarted so when started as root).

namespace {

const QByteArray kOldContent = "the user's saved show\n";
const QFileDevice::Permissions kReadOnly
    = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The mode bits alone; QFile::permissions adds the calling user's rights.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class TestQDocumentUnprivileged : public DocumentTestCase
{
    Q_OBJECT

private:
    // Gig.orvi made read-only by the user, then opened.
    QSharedPointer<TestDocument> openReadOnlyGig()
    {
        const QString file = path("Gig.orvi");
        if (!writeFileData(file, kOldContent) || !QFile::setPermissions(file, kReadOnly))
            return {};
        return TestDocument::open(QUrl::fromLocalFile(file));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(geteuid() != 0);
        openModule(WithDocumentActions);
        LogCapture::install();
        QLogger::QLoggerManager::getInstance()->addDestination(QString(),
            QStringLiteral("TestDocument"), QLogger::Trace, QString(), QLogger::ConsoleOnly,
            QLogger::LogFileDisplay(-1), QLogger::LogMessageDisplays());
    }

    void init() { makeFolder(); }

    void cleanup() { finishTest(); }

    // A file the user made read-only: the document says so, its Save is refused with the cause
    // and leaves the file's bytes and mode as they were, and Save As elsewhere still works. Save
    // used to widen the mode, write the file and leave it writable.
    void saveOfAReadOnlyFileIsRefused()
    {
        const QString file = path("Gig.orvi");
        const QSharedPointer<TestDocument> document = openReadOnlyGig();
        QVERIFY(document);
        RecordingWindowController controller;
        document->addWindowController(&controller);
        QVERIFY(document->isReadonly());

        document->switches.content = "edited";
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        QTest::ignoreMessage(QtWarningMsg,
            "QDocument:: An error occurred during the write process -> restore the document "
            "from the temporary file");
        document->saveDocument();

        QCOMPARE(document->completions.size(), 1);
        QVERIFY(document->completions.at(0).hasError);
        QVERIFY(document->isDocumentEdited());
        QCOMPARE(readFileData(file), kOldContent);
        QCOMPARE(modeOf(file), kReadOnly);
        QTRY_COMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage()->title(), QStringLiteral("Saving Issue"));
        QVERIFY2(controller.lastMessage()->string().contains(
                     QStringLiteral("Existing file %1 is not writable").arg(file)),
            qPrintable(controller.lastMessage()->string()));

        const QString copy = path("Copy.orvi");
        emit document->fileDialogClosed(QDocument::ActionSaveAs, QUrl::fromLocalFile(m_dir->path()),
            {QUrl::fromLocalFile(copy)});
        QCOMPARE(document->completions.size(), 2);
        QVERIFY2(!document->completions.at(1).hasError,
            qPrintable(document->completions.at(1).errorMessage));
        QCOMPARE(readFileData(copy), QByteArray("edited"));
        QCOMPARE(document->getFileUrl(), QUrl::fromLocalFile(copy));
        QVERIFY(!document->isReadonly());
        QCOMPARE(readFileData(file), kOldContent);
        QCOMPARE(modeOf(file), kReadOnly);
    }

    // With the session folder read-only, a Save writes the document's file in full: the Save
    // has succeeded and the document is saved; the "lastsaved" copy that cannot be made is a
    // Warning that names the reason. The failed copy used to be the Save's result: the window
    // said the Save had failed ("Error copying Gig.orvi to Gig.orvi.lastsaved (code 5)") and
    // the document stayed edited.
    void saveIntoAReadOnlySessionFolderSucceeds()
    {
        const QString file = path("Gig.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        const QSharedPointer<TestDocument> document = TestDocument::open(QUrl::fromLocalFile(file));
        QVERIFY(document);
        RecordingWindowController controller;
        document->addWindowController(&controller);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        QVERIFY(QFileInfo::exists(folder + "/Gig.orvi.lastopened"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        document->switches.content = "edited";
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        LogCapture::clear();

        document->saveDocument();
        QVERIFY(QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QCOMPARE(document->completions.size(), 1);
        QVERIFY2(!document->completions.at(0).hasError,
            qPrintable(document->completions.at(0).errorMessage));
        QVERIFY(!document->isDocumentEdited());
        QCOMPARE(readFileData(file), QByteArray("edited"));
        QVERIFY(!QFileInfo::exists(folder + "/Gig.orvi.lastsaved"));
        QCoreApplication::processEvents();
        QVERIFY(controller.messages().isEmpty());
        QVERIFY(LogCapture::sync());
        const QString noCopy = QStringLiteral("the saved file has no \"lastsaved\" copy");
        QCOMPARE(LogCapture::count(noCopy, "[Warning]"), 1);
        QCOMPARE(LogCapture::count(noCopy, "Permission denied"), 1);
    }

    // A revert puts the backup's bytes into a read-only file and leaves it read-only (it used to
    // leave it writable).
    void revertKeepsTheFilesMode()
    {
        const QString file = path("Gig.orvi");
        const QSharedPointer<TestDocument> document = openReadOnlyGig();
        QVERIFY(document);
        const QString backup = document->backupFolderUrlRef().toLocalFile() + "/Gig.orvi.lastsaved";
        QVERIFY(writeFileData(backup, "the last save"));

        ErrorHolder error;
        QVERIFY(document->revertToUrl(QUrl::fromLocalFile(backup), "orvi", error.out()));

        QCOMPARE(readFileData(file), QByteArray("the last save"));
        QCOMPARE(document->switches.content, QByteArray("the last save"));
        QCOMPARE(modeOf(file), kReadOnly);
    }

    // With the backups folder read-only the document opens all the same, with one Warning that
    // it has no backup. Opening used to fail with the "lastopened" copy's error.
    void documentOpensWithoutItsBackup()
    {
        const QString sessions = CorvanConstants::qBackupsPath(nullptr);
        QVERIFY(QDir().mkpath(sessions));
        QVERIFY(QFile::setPermissions(sessions, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString file = path("c.orvi");
        QVERIFY(writeFileData(file, kOldContent));
        LogCapture::clear();

        ErrorHolder error;
        const QSharedPointer<TestDocument> document
            = TestDocument::open(QUrl::fromLocalFile(file), error.out());
        const QString folder = document ? document->backupFolderUrlRef().toLocalFile() : QString();
        QVERIFY(QFile::setPermissions(
            sessions, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QVERIFY(document);
        QVERIFY2(!error.error, qPrintable(error.message()));
        QCOMPARE(document->getFileUrl(), QUrl::fromLocalFile(file));
        QCOMPARE(document->switches.content, kOldContent);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("the opened file has no backup", "[Warning]"), 1);
    }
};

DOCUMENT_TEST_MAIN_UNPRIVILEGED(TestQDocumentUnprivileged)
#include "tst_qdocument_unprivileged.moc"
