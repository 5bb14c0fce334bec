#include "DocumentTestSupport.h"
#include "QApplicationMessage.h"
#include "QDocument.h"
#include "QLoggerManager.h"
#include "RecordingWindowController.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <functional>

using QError = CorvanConstants::QError;
using ChangeTypes = QList<QDocument::DocumentChangeTypes>;

namespace {

const QByteArray kOldContent = "the user's saved show\n";
const QDocument::DocumentChangeTypes kCleared = QDocument::DocumentChangeType::ChangeCleared;
const QDocument::DocumentChangeTypes kAutosaved = QDocument::DocumentChangeType::ChangeAutosaved;

// Links that lead nowhere are listed too.
const QDir::Filters kEveryFile = QDir::Files | QDir::Hidden | QDir::System;

} // namespace

// A document whose autosave may run on the pool and whose destructor does nothing for it. The
// write counts itself; the destructor notes how many writes had ended when it ran.
class BareDocument : public QDocument
{
    Q_OBJECT

public:
    BareDocument(QAtomicInt* written, int* writtenWhenDestroyed, QObject* parent)
        : QDocument(parent), m_written(written), m_writtenWhenDestroyed(writtenWhenDestroyed)
    {
    }
    ~BareDocument() override { *m_writtenWhenDestroyed = m_written->loadAcquire(); }

    bool canAsynchronouslyWrite(SaveActionType) const override { return true; }

    QByteArray* getDataOfType(const QString&, QError**) override
    {
        return new QByteArray(m_content);
    }

    bool writeToFile(const QString& path, const QString& typeName, QError** error) override
    {
        const bool written = QDocument::writeToFile(path, typeName, error);
        m_written->fetchAndAddOrdered(1);
        return written;
    }

    // Runs after each completion, on the document's thread.
    std::function<void()> afterCompletion;

protected slots:
    void onSaveToUrlForSaveActionFinished(const QUrl& p_url, const QString& p_typeName,
        QDocument::SaveActionType p_saveType, bool p_hasError,
        CorvanConstants::QError* p_error) override
    {
        QDocument::onSaveToUrlForSaveActionFinished(
            p_url, p_typeName, p_saveType, p_hasError, p_error);
        if (afterCompletion)
            afterCompletion();
    }

private:
    const QByteArray m_content = "bare content";
    QAtomicInt* m_written;
    int* m_writtenWhenDestroyed;
};

// A document that writes on the pool and overrides nothing else of a write: once getDataOfType
// has returned, the write runs in the base alone. It does nothing for its writes when it goes.
class DataOnlyDocument : public QDocument
{
    Q_OBJECT

public:
    using QDocument::QDocument;

    bool canAsynchronouslyWrite(SaveActionType) const override { return true; }
    QByteArray* getDataOfType(const QString&, QError**) override
    {
        return new QByteArray("data only");
    }
};

// Runs handler for each message while it lives, before the test's own handler, which still
// sees every message.
class MessageTap
{
public:
    explicit MessageTap(std::function<void(QtMsgType, const QString&)> handler)
    {
        s_handler = std::move(handler);
        s_previous = qInstallMessageHandler(&MessageTap::tap);
    }
    ~MessageTap()
    {
        qInstallMessageHandler(s_previous);
        s_handler = nullptr;
    }
    MessageTap(const MessageTap&) = delete;
    MessageTap& operator=(const MessageTap&) = delete;

private:
    static void tap(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_handler)
            s_handler(type, message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline std::function<void(QtMsgType, const QString&)> s_handler;
    static inline QtMessageHandler s_previous = nullptr;
};

class TestQDocumentSave : public DocumentTestCase
{
    Q_OBJECT

private:
    static void answerDialog(QDocument* document, QDocument::DocumentAction action, const QUrl& url)
    {
        emit document->fileDialogClosed(action, url.adjusted(QUrl::RemoveFilename), {url});
    }

private slots:
    void initTestCase() { openModule(WithDocumentActions); }

    void init() { makeFolder(); }

    void cleanup() { finishTest(); }

    // --- asking for a file ---

    void saveAsksForAFileWithoutFileOrType_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("untitled") << false;
        QTest::newRow("file without type") << true;
    }

    void saveAsksForAFileWithoutFileOrType()
    {
        QFETCH(bool, withFile);
        const QSharedPointer<TestDocument> document = TestDocument::create();
        if (withFile) {
            QVERIFY(writeFileData(path("Gig.orvi"), kOldContent));
            document->setFileUrl(QUrl::fromLocalFile(path("Gig.orvi")));
            document->setFileType(QString());
        }
        QSignalSpy dialog(document.data(), &QDocument::openFileDialog);

        document->saveDocument();

        QCOMPARE(dialog.count(), 1);
        QCOMPARE(dialog.at(0).at(0).value<QDocument::DocumentAction>(), QDocument::ActionSaveAs);
        QVERIFY(document->dialogAnswers.isEmpty());
        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QCOMPARE(filesUnder(m_dir->path(), kEveryFile),
            withFile ? QStringList({"Gig.orvi"}) : QStringList());
    }

    // A document that could not read its file (no error record asked for) is untitled: a Save
    // asks for a file instead of writing its empty content over the user's.
    void failedOpenLeavesNoFileToOverwrite()
    {
        QVERIFY(writeFileData(path("Gig.orvi"), kOldContent));
        TestDocument::registerInitFunctions();
        TestDocument::defaultSwitches.failReading = true;
        const QSharedPointer<QDocument> document = QDocument::documentInitFuncUrlForType("orvi")(
            "orvi", QUrl::fromLocalFile(path("Gig.orvi")), nullptr, nullptr);
        QVERIFY(document);
        QVERIFY(document->getFileUrl().isEmpty());
        QSignalSpy dialog(document.data(), &QDocument::openFileDialog);

        document->saveDocument();

        QCOMPARE(dialog.count(), 1);
        QCOMPARE(readFileData(path("Gig.orvi")), kOldContent);
    }

    void saveDocumentAndExportAskTheHost()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QSignalSpy dialog(document.data(), &QDocument::openFileDialog);
        document->saveDocumentAs();
        document->exportDocumentAs();
        QCOMPARE(dialog.count(), 2);
        QCOMPARE(dialog.at(0).at(0).value<QDocument::DocumentAction>(), QDocument::ActionSaveAs);
        QCOMPARE(dialog.at(1).at(0).value<QDocument::DocumentAction>(), QDocument::ActionExportAs);
    }

    // --- Save ---

    void plainSaveTakesTheDialogRoad()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        document->switches.content = "saved";

        document->saveDocument();

        QCOMPARE(document->dialogAnswers.size(), 1);
        QCOMPARE(document->dialogAnswers.at(0).first, QDocument::ActionSave);
        QCOMPARE(document->dialogAnswers.at(0).second, QList<QUrl>({document->getFileUrl()}));
        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("saved"));
        QCOMPARE(document->completions.size(), 1);
        QCOMPARE(document->completions.at(0).saveType, QDocument::SaveActionSave);
        QVERIFY(!document->completions.at(0).hasError);
        QCOMPARE(document->changeCountUpdates, ChangeTypes({kCleared}));
        QCOMPARE(readFileData(document->backupFolderUrlRef().toLocalFile() + "/Gig.orvi.lastsaved"),
            QByteArray("saved"));
        QCOMPARE(document->getFileModificationDate().toSecsSinceEpoch(),
            QFileInfo(path("Gig.orvi")).lastModified().toSecsSinceEpoch());
    }

    void dialogAnswersThatWriteNothing_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("withUrl");
        QTest::newRow("cancelled save") << int(QDocument::ActionSave) << false;
        QTest::newRow("cancelled save as") << int(QDocument::ActionSaveAs) << false;
        QTest::newRow("open") << int(QDocument::ActionOpen) << true;
        QTest::newRow("revert") << int(QDocument::ActionRevert) << true;
        QTest::newRow("idle") << int(QDocument::ActionIdle) << true;
    }

    void dialogAnswersThatWriteNothing()
    {
        QFETCH(int, action);
        QFETCH(bool, withUrl);
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        const QList<QUrl> urls
            = withUrl ? QList<QUrl>({QUrl::fromLocalFile(path("Other.orvi"))}) : QList<QUrl>();

        emit document->fileDialogClosed(QDocument::DocumentAction(action), QUrl(), urls);

        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QVERIFY(document->completions.isEmpty());
        QCOMPARE(filesUnder(m_dir->path(), kEveryFile), QStringList({"Gig.orvi"}));
    }

    // An outside change holds the save; "Continue" saves over it.
    void continueAnswerSavesOverTheOutsideChange()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        document->switches.content = "edited in the program";
        QVERIFY(writeFileData(path("Gig.orvi"), "rewritten outside"));
        QVERIFY(setFileModificationTime(
            path("Gig.orvi"), document->getFileModificationDate().addSecs(2)));

        document->saveDocument();
        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("rewritten outside"));
        QTRY_COMPARE(controller.messages().size(), 1);

        controller.lastMessage()->executeAction(0);
        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("edited in the program"));
        QCOMPARE(document->completions.size(), 1);
        QVERIFY(!document->completions.at(0).hasError);
        QCOMPARE(document->changeCountUpdates, ChangeTypes({kCleared}));
    }

    // --- Save As and Export As ---

    void saveAsBindsTheDocumentToTheNewFile_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::newRow("titled") << true;
        QTest::newRow("untitled") << false;
    }

    void saveAsBindsTheDocumentToTheNewFile()
    {
        QFETCH(bool, titled);
        const QSharedPointer<TestDocument> document
            = titled ? open("Gig.orvi", kOldContent) : TestDocument::create();
        QVERIFY(document);
        const QString sessionBefore = document->getSessionID();
        const QString folderBefore = document->backupFolderUrlRef().toLocalFile();
        // A backup the session knows of; an untitled document's Save As deletes its file.
        const QString autosave = document->obtainBackupFileUrl().toLocalFile();
        QVERIFY(writeFileData(autosave, "autosaved"));
        QQmlListProperty<QBackupDocument> backups = document->getBackupDocuments();
        backups.append(&backups,
            new QBackupDocument(QBackupDocument::LastAutosavedFile, QUrl::fromLocalFile(autosave),
                QDateTime::currentDateTime()));
        document->switches.content = "saved as";
        const int readsBefore = document->readFromDataCalls.loadAcquire();
        QSignalSpy urlChanged(document.data(), &QDocument::fileUrlChanged);
        QSignalSpy nameChanged(document.data(), &QDocument::displayNameChanged);
        const QUrl target = QUrl::fromLocalFile(path("shows/Show.orvi"));

        answerDialog(document.data(), QDocument::ActionSaveAs, target);

        QCOMPARE(readFileData(path("shows/Show.orvi")), QByteArray("saved as"));
        if (titled)
            QCOMPARE(readFileData(path("Gig.orvi")), kOldContent);
        QCOMPARE(document->getFileUrl(), target);
        QCOMPARE(document->fileType(), QStringLiteral("orvi"));
        QCOMPARE(document->property("displayName").toString(), QStringLiteral("Show"));
        QCOMPARE(urlChanged.count(), 1);
        QVERIFY(nameChanged.count() >= 1);
        QCOMPARE(document->changeCountUpdates, ChangeTypes({kCleared}));
        // The document read back what it wrote.
        QCOMPARE(document->readFromDataCalls.loadAcquire(), readsBefore + 1);
        QCOMPARE(document->getFileModificationDate().toSecsSinceEpoch(),
            QFileInfo(path("shows/Show.orvi")).lastModified().toSecsSinceEpoch());
        QCOMPARE(
            readFileData(document->backupFolderUrlRef().toLocalFile() + "/Show.orvi.lastopened"),
            QByteArray("saved as"));

        if (titled) {
            QVERIFY(document->getSessionID() != sessionBefore);
            QVERIFY(document->backupFolderUrlRef().toLocalFile() != folderBefore);
            QCOMPARE(readFileData(autosave), QByteArray("autosaved"));
        } else {
            QCOMPARE(document->getSessionID(), sessionBefore);
            QVERIFY(!QFileInfo::exists(autosave));
        }
        // The inspection after the save lists the new file's copy alone.
        QCOMPARE(backups.count(&backups), 1);
        QCOMPARE(backups.at(&backups, 0)->getSuffix(), QBackupDocument::LastOpenedFile);
    }

    // A Save As whose file cannot be read back leaves the document on its previous file with
    // its changes still unsaved, and says why.
    void saveAsWhoseReadBackFailsKeepsTheChanges_data()
    {
        saveAsBindsTheDocumentToTheNewFile_data();
    }

    void saveAsWhoseReadBackFailsKeepsTheChanges()
    {
        QFETCH(bool, titled);
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document
            = titled ? open("Gig.orvi", kOldContent) : TestDocument::create();
        QVERIFY(document);
        document->addWindowController(&controller);
        const QUrl before = document->getFileUrl();
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        document->switches.content = "saved as";
        document->switches.failReading = true;

        answerDialog(
            document.data(), QDocument::ActionSaveAs, QUrl::fromLocalFile(path("Show.orvi")));

        QCOMPARE(readFileData(path("Show.orvi")), QByteArray("saved as"));
        QCOMPARE(document->getFileUrl(), before);
        QVERIFY(document->isDocumentEdited());
        QCOMPARE(document->changeCount(), 1);
        QVERIFY(!document->changeCountUpdates.contains(kCleared));
        QTRY_COMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage()->string(), QStringLiteral("Test reader failed."));
        QCOMPARE(controller.lastMessage()->level(), QApplicationMessage::Level_Error);

        if (titled) {
            // Still the previous file's document: a Save writes the changes there.
            document->saveDocument();
            QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("saved as"));
            QVERIFY(!document->isDocumentEdited());
        }
    }

    void exportLeavesTheDocumentAsItWas()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        const QUrl url = document->getFileUrl();
        const QString session = document->getSessionID();
        const QUrl autosave = document->obtainBackupFileUrl();
        document->setBackupFileUrl(autosave);
        document->switches.content = "exported";
        QSignalSpy edited(document.data(), &QDocument::documentEditedChanged);
        QSignalSpy urlChanged(document.data(), &QDocument::fileUrlChanged);

        answerDialog(
            document.data(), QDocument::ActionExportAs, QUrl::fromLocalFile(path("Copy.orvi")));

        QCOMPARE(readFileData(path("Copy.orvi")), QByteArray("exported"));
        QCOMPARE(readFileData(path("Gig.orvi")), kOldContent);
        QCOMPARE(document->getFileUrl(), url);
        QCOMPARE(document->getSessionID(), session);
        QCOMPARE(document->backupFileUrlRef(), autosave);
        QVERIFY(document->changeCountUpdates.isEmpty());
        QCOMPARE(edited.count(), 1);
        QCOMPARE(urlChanged.count(), 0);
        QCOMPARE(document->completions.size(), 1);
        QCOMPARE(document->completions.at(0).saveType, QDocument::SaveActionExportAs);
        QVERIFY(!document->completions.at(0).hasError);
    }

    // --- failures ---

    void failedSavePresentsOneMessage_data()
    {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<QString>("actionText");
        QTest::newRow("save") << int(QDocument::SaveActionSave) << "Save";
        QTest::newRow("save as") << int(QDocument::SaveActionSaveAs) << "Save As";
        QTest::newRow("export as") << int(QDocument::SaveActionExportAs) << "Export As";
        QTest::newRow("autosave") << int(QDocument::SaveActionAutosaveElsewhere) << "Autosave";
    }

    void failedSavePresentsOneMessage()
    {
        QFETCH(int, saveType);
        QFETCH(QString, actionText);
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        const QUrl url = document->getFileUrl();
        document->switches.failWriting = true;
        QUrl target = url;
        if (saveType == QDocument::SaveActionAutosaveElsewhere)
            target = document->obtainBackupFileUrl();
        else if (saveType != QDocument::SaveActionSave)
            target = QUrl::fromLocalFile(path("Other.orvi"));

        QTest::ignoreMessage(QtWarningMsg,
            "QDocument:: An error occurred during the write process -> restore the document "
            "from the temporary file");
        document->saveToUrlForSaveAction(target, "orvi", QDocument::SaveActionType(saveType), true);

        QCOMPARE(document->completions.size(), 1);
        QVERIFY(document->completions.at(0).hasError);
        QVERIFY(document->changeCountUpdates.isEmpty());
        QCOMPARE(document->getFileUrl(), url);
        QCOMPARE(readFileData(path("Gig.orvi")), kOldContent);
        QTRY_COMPARE(controller.messages().size(), 1);
        const QApplicationMessage* message = controller.lastMessage();
        QCOMPARE(message->title(), QStringLiteral("Saving Issue"));
        QCOMPARE(message->string(),
            QStringLiteral("An error occured during a %1 operation. Test writer failed.")
                .arg(actionText));
        QCOMPARE(message->level(), QApplicationMessage::Level_Error);
        QCOMPARE(message->type(), QApplicationMessage::Type_Popup);
    }

    // A writer that fails without saying why is still reported (no message used to appear).
    void failureWithoutRecordIsStillShown()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        document->switches.failWithoutRecord = true;

        QTest::ignoreMessage(QtWarningMsg,
            "QDocument:: An error occurred during the write process -> restore the document "
            "from the temporary file");
        document->saveDocument();

        QCOMPARE(readFileData(path("Gig.orvi")), kOldContent);
        QTRY_COMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage()->string(),
            QStringLiteral(
                "An error occured during a Save operation. The document could not be written."));
    }

    // --- texts and change counts ---

    void saveActionsHaveTheirTexts_data()
    {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Save";
        QTest::newRow("1") << 1 << "Save As";
        QTest::newRow("2") << 2 << "Export As";
        QTest::newRow("3") << 3 << "Autosave";
        QTest::newRow("4") << 4 << "Autosave in place";
        QTest::newRow("5") << 5 << "Autosave As";
        QTest::newRow("6") << 6 << "";
        QTest::newRow("-1") << -1 << "";
    }

    void saveActionsHaveTheirTexts()
    {
        QFETCH(int, saveType);
        QFETCH(QString, text);
        QDocument document;
        QCOMPARE(document.getLocalizedSaveAction(QDocument::SaveActionType(saveType)), text);
    }

    void changeCountFollowsTheSaveAction_data()
    {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<ChangeTypes>("updates");
        QTest::newRow("save") << int(QDocument::SaveActionSave) << ChangeTypes({kCleared});
        QTest::newRow("save as") << int(QDocument::SaveActionSaveAs) << ChangeTypes({kCleared});
        QTest::newRow("export as") << int(QDocument::SaveActionExportAs) << ChangeTypes();
        QTest::newRow("autosave") << int(QDocument::SaveActionAutosaveElsewhere)
                                  << ChangeTypes({kAutosaved});
        QTest::newRow("autosave in place")
            << int(QDocument::SaveActionAutosaveInPlace) << ChangeTypes({kAutosaved});
        QTest::newRow("autosave as")
            << int(QDocument::SaveActionAutosaveAs) << ChangeTypes({kCleared});
        QTest::newRow("outside the range") << 9 << ChangeTypes();
    }

    void changeCountFollowsTheSaveAction()
    {
        QFETCH(int, saveType);
        QFETCH(ChangeTypes, updates);
        TestDocument document;
        QSignalSpy edited(&document, &QDocument::documentEditedChanged);
        document.updateChangeCountForSaveAction(QDocument::SaveActionType(saveType));
        QCOMPARE(document.changeCountUpdates, updates);
        // One from each count update, and one more in every case.
        QCOMPARE(edited.count(), updates.size() + 1);
    }

    // --- writing on the pool ---

    // The autosave's completion comes back through the watcher, on the document's thread; a
    // document released meanwhile lives until then.
    void autosaveOnThePoolCompletesThroughTheWatcher()
    {
        const QSharedPointer<TestDocument> opened = open("Gig.orvi", kOldContent);
        QVERIFY(opened);
        opened->switches.asynchronousWriting = true;
        opened->switches.content = "autosaved";
        const QUrl target = opened->obtainBackupFileUrl();

        opened->saveToUrlForSaveAction(
            target, "orvi", QDocument::SaveActionAutosaveElsewhere, true);
        QVERIFY(opened->completions.isEmpty());
        const QPointer<QFutureWatcherBase> watcher = opened->findChild<QFutureWatcherBase*>();
        QVERIFY(watcher);

        QTRY_COMPARE(opened->completions.size(), 1);
        const TestDocument::Completion completion = opened->completions.at(0);
        QCOMPARE(completion.thread, opened->thread());
        QVERIFY(!completion.hasError);
        QVERIFY(opened->writeThread.loadAcquire() != opened->thread());
        QCOMPARE(opened->backupFileUrlRef(), target);
        QCOMPARE(opened->changeCountUpdates, ChangeTypes({kAutosaved}));
        QCOMPARE(readFileData(target.toLocalFile()), QByteArray("autosaved"));
        QTRY_VERIFY(watcher.isNull());
    }

    // The hold is bounded: a document deleted at once would wait for the held write in its
    // destructor, and the test fails instead of hanging.
    void documentReleasedDuringAutosaveLivesUntilTheCompletion()
    {
        QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        document->switches.asynchronousWriting = true;
        document->switches.content = "autosaved";
        const QUrl target = document->obtainBackupFileUrl();
        QSemaphore writing;
        QSemaphore release;
        document->switches.beforeWriteToFile = [&](const QString&) {
            writing.release();
            release.tryAcquire(1, kWriteHoldLimitMs);
        };
        const QPointer<TestDocument> alive = document.data();

        document->saveToUrlForSaveAction(
            target, "orvi", QDocument::SaveActionAutosaveElsewhere, true);
        QVERIFY(writing.tryAcquire(1, kWriteHoldLimitMs));
        document.reset();
        QVERIFY(alive);
        release.release();

        QTRY_VERIFY(alive.isNull());
        QCOMPARE(readFileData(target.toLocalFile()), QByteArray("autosaved"));
    }

    // A subclass that does nothing for it: no write on the pool calls it once it is destroyed.
    // Its autosave waits in the pool's queue (the pool's one thread is busy) while the document
    // goes: deleted with its parent, also with a parent given after the write was asked for, the
    // document runs the write before its subclass goes; released by its owner, it goes after
    // the write's completion; deleted directly, it drops the write, which never runs. The
    // subclass used to be destroyed first, the write then calling the base class in its place
    // (or the freed document).
    void noPoolWriteOutlivesASubclassThatDoesNotWait_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("deleted with its parent") << "parent";
        QTest::newRow("released by its owner") << "owner";
        // Its autosave's completion is followed by another autosave before the document goes.
        QTest::newRow("released, written again before it goes") << "owner again";
        QTest::newRow("given a parent while writing, deleted with it") << "later parent";
        QTest::newRow("deleted directly") << "direct";
    }

    void noPoolWriteOutlivesASubclassThatDoesNotWait()
    {
        QFETCH(QString, way);
        const bool shared = way.startsWith("owner");
        const bool writesAgain = way == "owner again";
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore busy;
        QSemaphore free;
        QFuture<void> blocker = QtConcurrent::run([&busy, &free]() {
            busy.release();
            free.tryAcquire(1, kWriteHoldLimitMs);
        });
        QVERIFY(busy.tryAcquire(1, kWriteHoldLimitMs));

        QScopedPointer<QObject> parent(new QObject);
        QAtomicInt written;
        int writtenWhenDestroyed = -1;
        auto* document = new BareDocument(&written, &writtenWhenDestroyed,
            way == "later parent" || way == "direct" ? nullptr : parent.data());
        QSharedPointer<QDocument> owner
            = shared ? QDocument::shareDocument(document) : QSharedPointer<QDocument>();
        document->setDefaultName("Untitled");
        document->setFileType("orvi");
        const QString target = document->obtainBackupFileUrl().toLocalFile();
        const QPointer<QDocument> alive = document;
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        QVERIFY(QMetaObject::invokeMethod(document, "autosaveDocument", Qt::DirectConnection));
        QCOMPARE(written.loadAcquire(), 0);

        // The second autosave, started by an event that comes after the first completion,
        // waits in the pool's queue behind another busy thread.
        QSemaphore busyAgain;
        QSemaphore freeAgain;
        QFuture<void> secondBlocker;
        bool startedAgain = false;
        bool armed = writesAgain;
        if (writesAgain) {
            document->afterCompletion = [&]() {
                if (!armed)
                    return;
                armed = false;
                QMetaObject::invokeMethod(
                    document,
                    [&]() {
                        secondBlocker = QtConcurrent::run([&busyAgain, &freeAgain]() {
                            busyAgain.release();
                            freeAgain.tryAcquire(1, kWriteHoldLimitMs);
                        });
                        busyAgain.tryAcquire(1, kWriteHoldLimitMs);
                        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
                        QMetaObject::invokeMethod(document, "autosaveDocument");
                        startedAgain = true;
                    },
                    Qt::QueuedConnection);
            };
        }

        if (shared) {
            owner.reset();
            QVERIFY(alive);
            free.release();
            if (writesAgain) {
                QTRY_VERIFY(startedAgain);
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY(alive);
                freeAgain.release();
            }
            QTRY_VERIFY(alive.isNull());
        } else if (way == "direct") {
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression("deleted directly while a write of its own waited for the "
                                   "thread pool: that write is dropped"));
            delete document;
            QVERIFY(alive.isNull());
            free.release();
        } else {
            if (way == "later parent") {
                QScopedPointer<QObject> laterParent(new QObject);
                document->setParent(laterParent.data());
                laterParent.reset();
            } else {
                parent.reset();
            }
            QVERIFY(alive.isNull());
            free.release();
        }
        blocker.waitForFinished();
        secondBlocker.waitForFinished();
        // A dropped write, had it run, would have run by now.
        pool->waitForDone();
        pool->setMaxThreadCount(threads);

        if (way == "direct") {
            QCOMPARE(writtenWhenDestroyed, 0);
            QCOMPARE(written.loadAcquire(), 0);
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QCOMPARE(writtenWhenDestroyed, writesAgain ? 2 : 1);
        QCOMPARE(readFileData(target), QByteArray("bare content"));
    }

    // Deleted directly while its autosave runs on the pool, a document that does nothing for it
    // waits in its base destructor until the write has ended: the write, held in a step of the
    // base's own (the line it logs once the file is written), goes on against whole base fields.
    // The hold lasts until the warning that the delete gives before it waits, then for half a
    // second more, longer than a delete that does not wait takes to return: such a delete used
    // to return while the write still ran, which then went on in freed memory.
    void documentDeletedDirectlyWaitsForItsRunningWrite()
    {
        auto* document = new DataOnlyDocument;
        document->setDefaultName("Untitled");
        document->setFileType("orvi");
        const QString target = document->obtainBackupFileUrl().toLocalFile();
        QThread* const testThread = QThread::currentThread();
        QSemaphore holding;
        QSemaphore warned;
        QSemaphore deleteReturned;
        QAtomicInt holdTimedOut;
        QObject tapContext;
        connect(
            QLogger::QLoggerManager::getInstance(), &QLogger::QLoggerManager::_startEnqueueMessage,
            &tapContext,
            [&](const QString&, QLogger::LogLevel, const QString& message) {
                if (QThread::currentThread() == testThread
                    || !message.contains("write to document disk file successful"))
                    return;
                holding.release();
                if (!warned.tryAcquire(1, kWriteHoldLimitMs))
                    holdTimedOut.storeRelease(1);
                deleteReturned.tryAcquire(1, 500);
            },
            Qt::DirectConnection);
        const MessageTap tap([&](QtMsgType type, const QString& message) {
            if (type == QtWarningMsg && message.contains("ran on the thread pool"))
                warned.release();
        });
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("deleted directly while a write of its own ran on the thread "
                               "pool.*Waiting for the write"));

        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        QVERIFY(QMetaObject::invokeMethod(document, "autosaveDocument", Qt::DirectConnection));
        const auto* watcher = document->findChild<QFutureWatcher<bool>*>();
        QVERIFY(watcher);
        const QFuture<bool> write = watcher->future();
        QVERIFY(holding.tryAcquire(1, kWriteHoldLimitMs));
        delete document;
        const bool writtenWhenDeleted = write.isFinished();
        deleteReturned.release();

        QVERIFY(writtenWhenDeleted);
        QVERIFY(!holdTimedOut.loadAcquire());
        QVERIFY(write.result());
        QCOMPARE(readFileData(target), QByteArray("data only"));
    }

    // A document deleted while its autosave is written on the pool goes only once the write has
    // ended: the write finds the document whole, and its file is complete.
    void documentDeletedDuringAPoolAutosaveWaitsForTheWrite_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("unshared") << false;
        QTest::newRow("shared, released through its parent") << true;
    }

    void documentDeletedDuringAPoolAutosaveWaitsForTheWrite()
    {
        QFETCH(bool, shared);
        QVERIFY(writeFileData(path("Gig.orvi"), kOldContent));
        const QUrl url = QUrl::fromLocalFile(path("Gig.orvi"));
        TestDocument::defaultSwitches.asynchronousWriting = true;
        QScopedPointer<QObject> parent(new QObject);
        QSharedPointer<TestDocument> owner;
        TestDocument* document = nullptr;
        if (shared) {
            TestDocument::registerInitFunctions();
            owner = qSharedPointerObjectCast<TestDocument>(
                QDocument::documentInitFuncUrlForType("orvi")("orvi", url, nullptr, parent.data()));
            document = owner.data();
        } else {
            document = new TestDocument;
            QVERIFY(!document->onDocumentCreatedWithUrl("orvi", url, nullptr));
        }
        QVERIFY(document);
        document->switches.content = "autosaved";
        const QString target = document->obtainBackupFileUrl().toLocalFile();
        QSemaphore writing;
        QSemaphore release;
        document->switches.beforeWriteToFile = [&](const QString&) {
            writing.release();
            release.tryAcquire(1, kWriteHoldLimitMs);
        };
        // The write goes on while the document is being deleted: from the parent's end on, or
        // from the destructor of a document deleted directly (which waits for it itself).
        QByteArray writtenWhenDestroyed;
        if (shared) {
            connect(parent.data(), &QObject::destroyed, [&]() { release.release(); });
            document->switches.whenDestroyed
                = [&]() { writtenWhenDestroyed = readFileData(target); };
        } else {
            document->switches.whenDestroyed = [&]() { release.release(); };
        }
        const QPointer<TestDocument> alive = document;

        document->saveToUrlForSaveAction(
            QUrl::fromLocalFile(target), "orvi", QDocument::SaveActionAutosaveElsewhere, true);
        QVERIFY(writing.tryAcquire(1, kWriteHoldLimitMs));
        if (shared) {
            owner.reset();
            parent.reset();
        } else {
            delete document;
        }

        QVERIFY(alive.isNull());
        QCOMPARE(readFileData(target), QByteArray("autosaved"));
        if (shared)
            QCOMPARE(writtenWhenDestroyed, QByteArray("autosaved"));
        QCoreApplication::processEvents();
    }

    // The pool's write reads copies of the document's file state, taken before it starts: the
    // document's thread renaming the file and changing the names and the backup URLs meanwhile
    // races with nothing (a reassigned URL freed under a reader would show as a use after free).
    // Each write is held as it starts while the document is renamed, and must still write for
    // the file it was asked for.
    void poolWriteRacesWithNoChangeOfTheFileState()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        document->switches.asynchronousWriting = true;
        document->switches.content = "autosaved";
        const QUrl fileUrl = document->getFileUrl();
        const QUrl target = document->obtainBackupFileUrl();
        QSemaphore writing;
        QSemaphore release;
        document->switches.beforeSafeWrite = [&]() {
            writing.release();
            release.tryAcquire(1, kWriteHoldLimitMs);
        };
        const auto changeFileState = [&]() {
            // Fresh values: each assignment frees the data of the one before.
            for (int change = 0; change < 32; ++change) {
                const QString name = QStringLiteral("Gig %1.orvi").arg(change);
                document->setFileUrl(QUrl::fromLocalFile(path(name)));
                document->setDefaultName(name);
                document->setBackupFileUrl(QUrl::fromLocalFile(path(name + ".autosave")));
                document->obtainBackupFolderUrl();
            }
        };

        for (int round = 0; round < 100; ++round) {
            const int before = document->completions.size();
            document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
            document->saveToUrlForSaveAction(
                target, "orvi", QDocument::SaveActionAutosaveElsewhere, false);
            QVERIFY(writing.tryAcquire(1, kWriteHoldLimitMs));
            changeFileState();
            release.release();
            while (document->completions.size() == before) {
                changeFileState();
                QCoreApplication::processEvents();
            }
            document->setFileUrl(fileUrl);
            QVERIFY(!document->completions.last().hasError);
            QCOMPARE(document->lastWriteDocumentUrl(), fileUrl);
        }
        QCOMPARE(readFileData(target.toLocalFile()), QByteArray("autosaved"));
    }

    // Other actions wait for the pool: the completion has run on the caller's thread when the
    // call returns.
    void saveAsOnThePoolCompletesBeforeReturning()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent);
        QVERIFY(document);
        document->switches.asynchronousWriting = true;
        document->switches.content = "saved as";
        const QUrl target = QUrl::fromLocalFile(path("Show.orvi"));

        answerDialog(document.data(), QDocument::ActionSaveAs, target);

        QCOMPARE(document->completions.size(), 1);
        QCOMPARE(document->completions.at(0).thread, QThread::currentThread());
        QVERIFY(!document->completions.at(0).hasError);
        QCOMPARE(document->getFileUrl(), target);
        QCOMPARE(readFileData(path("Show.orvi")), QByteArray("saved as"));
        QVERIFY(document->findChildren<QFutureWatcherBase*>().isEmpty());
    }

    // --- the chosen file ---

    void dialogUrlSavesToItsPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "x/Gig.orvi";
        // The name itself holds "%20": the file of that name, not "Gig x.orvi".
        QTest::newRow("percent text") << "Gig%20x.orvi";
        QTest::newRow("percent") << "100%.orvi";
        QTest::newRow("hash") << "Gig#1.orvi";
        QTest::newRow("question mark") << "Gig?.orvi";
        QTest::newRow("accent") << "Café.orvi";
    }

    // The dialog's local-file URL saves exactly the file chosen, whatever its name holds.
    void dialogUrlSavesToItsPath()
    {
        QFETCH(QString, name);
        const QSharedPointer<TestDocument> document = TestDocument::create();
        document->switches.content = "chosen";
        // The file a decoded name would hit.
        QVERIFY(writeFileData(path("Gig x.orvi"), "keep"));

        answerDialog(document.data(), QDocument::ActionSaveAs, QUrl::fromLocalFile(path(name)));

        QCOMPARE(readFileData(path(name)), QByteArray("chosen"));
        QCOMPARE(readFileData(path("Gig x.orvi")), QByteArray("keep"));
        QStringList expected({"Gig x.orvi", name});
        expected.sort();
        QCOMPARE(filesUnder(m_dir->path(), kEveryFile), expected);
        QCOMPARE(document->getFileUrl().toLocalFile(), path(name));
        QCOMPARE(document->getDisplayName(true), QFileInfo(name).fileName());
    }

    // A dialog URL in the "file:///" form names its path.
    void fileUrlTextNamesItsPath()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        document->switches.content = "chosen";
        answerDialog(document.data(), QDocument::ActionSaveAs,
            QUrl(QStringLiteral("file://") + path("x/Gig.orvi")));
        QCOMPARE(readFileData(path("x/Gig.orvi")), QByteArray("chosen"));
        QCOMPARE(document->getFileUrl().toLocalFile(), path("x/Gig.orvi"));
    }

    // A URL whose path does not come back exactly is never written: nothing lands anywhere, and
    // the user is told why.
    void inexactTargetWritesNothing_data()
    {
        QTest::addColumn<QString>("url"); // %1: the test's folder
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("reason");

        const QString inexact = "The file name cannot be read back exactly from its URL.";
        const QString relative = "The chosen location is not an absolute file path.";
        // Made from a path string holding "Gig%2520x.orvi": it reads back "Gig%20x.orvi".
        QTest::newRow("percent text in a path") << "%1/Gig%2520x.orvi" << true << inexact;
        QTest::newRow("hash in a path") << "%1/Gig#1.orvi" << true << inexact;
        QTest::newRow("question mark in a path") << "%1/Gig?1.orvi" << true << inexact;
        QTest::newRow("file url with a query") << "file://%1/Gig.orvi?x=1" << true << inexact;
        QTest::newRow("other scheme") << "http://host%1/Gig.orvi" << true << inexact;
        QTest::newRow("relative path") << "Gig.orvi" << true << relative;
        QTest::newRow("direct save to a hash path") << "%1/Gig#1.orvi" << false << inexact;
        QTest::newRow("direct save to a relative file url") << "file:Gig.orvi" << false << relative;
    }

    void inexactTargetWritesNothing()
    {
        QFETCH(QString, url);
        QFETCH(bool, dialog);
        QFETCH(QString, reason);
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kOldContent, &controller);
        QVERIFY(document);
        const QUrl before = document->getFileUrl();
        const QStringList working = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
        const QUrl target(url.contains("%1") ? url.arg(m_dir->path()) : url);

        if (dialog)
            answerDialog(document.data(), QDocument::ActionSaveAs, target);
        else
            document->saveToUrlForSaveAction(target, "orvi", QDocument::SaveActionSave, false);

        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QCOMPARE(filesUnder(m_dir->path(), kEveryFile), QStringList({"Gig.orvi"}));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), working);
        QCOMPARE(document->getFileUrl(), before);
        QCOMPARE(document->completions.size(), 1);
        QVERIFY(document->completions.at(0).hasError);
        QTRY_COMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage()->title(), QStringLiteral("Saving Issue"));
        QCOMPARE(controller.lastMessage()->string(),
            QStringLiteral("An error occured during a %1 operation. %2")
                .arg(dialog ? "Save As" : "Save", reason));
    }

    // --- long names ---

    // Every legal file name opens, saves and autosaves, the file keeping its mode: the backups'
    // names are shortened to fit, and a name too long for QSaveFile's part file is written
    // through a part file of a short name. Names of 245 to 255 characters used to fail at the
    // "lastopened" copy, and their saves at the rename.
    void longFileNameOpensSavesAndAutosaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("245 characters") << QString(240, 'g') + ".orvi";
        QTest::newRow("250 characters") << QString(245, 'g') + ".orvi";
        QTest::newRow("255 characters") << QString(250, 'g') + ".orvi";
        QTest::newRow("255 bytes") << QString(125, QChar(0xe9)) + ".orvi";
    }

    void longFileNameOpensSavesAndAutosaves()
    {
        QFETCH(QString, name);
        const QString file = path(name);
        QVERIFY(writeFileData(file, kOldContent));
        const QFileDevice::Permissions mode
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(file, mode));
        ErrorHolder error;
        const QSharedPointer<TestDocument> document
            = TestDocument::open(QUrl::fromLocalFile(file), error.out());
        QVERIFY(document);
        QVERIFY2(!error.error, qPrintable(error.message()));
        QCOMPARE(document->getFileUrl(), QUrl::fromLocalFile(file));
        RecordingWindowController controller;
        document->addWindowController(&controller);

        document->switches.content = "saved";
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        document->saveDocument();
        document->switches.content = "autosaved";
        document->updateChangeCount(QDocument::DocumentChangeType::ChangeDone);
        QVERIFY(QMetaObject::invokeMethod(document.data(), "autosaveDocument"));

        QCOMPARE(document->completions.size(), 2);
        for (const TestDocument::Completion& completion : qAsConst(document->completions))
            QVERIFY2(!completion.hasError, qPrintable(completion.errorMessage));
        QCOMPARE(readFileData(file), QByteArray("saved"));
        QCOMPARE(QFile::permissions(file)
                & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            mode);
        QCOMPARE(filesUnder(m_dir->path(), kEveryFile), QStringList({name}));
        QCOMPARE(readFileData(document->backupFileUrlRef().toLocalFile()), QByteArray("autosaved"));
        QStringList kinds;
        const QString backups = document->backupFolderUrlRef().toLocalFile();
        for (const QString& backup : filesUnder(backups, kEveryFile))
            kinds << QFileInfo(backup).suffix();
        kinds.sort();
        QCOMPARE(kinds, QStringList({"autosave", "lastopened", "lastsaved"}));
        QCoreApplication::processEvents();
        QVERIFY(controller.messages().isEmpty());
    }
};

DOCUMENT_TEST_MAIN(TestQDocumentSave)
#include "tst_qdocument_save.moc"
