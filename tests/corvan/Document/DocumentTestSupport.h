#pragma once

#include "FileSizeLimit.h"
#include "QDocument.h"
#include "RecordingWindowController.h"
#include "Unprivileged.h"

#include <QApplication>
#include <QAtomicInt>
#include <QAtomicPointer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

// Support shared by the document tests: a document subclass with fault switches, a file-time
// setter, the per-test fixtures and the per-program folders.

// A document whose content is a byte array. Each switch breaks one step; the counters tell
// which steps ran (they are atomic: a safe write may run on a worker thread).
class TestDocument : public QDocument
{
    Q_OBJECT

public:
    // The type the init functions are registered under by registerInitFunctions.
    static const QString kTypeName; // "orvi"

    struct Switches
    {
        // Content given by getDataOfType and replaced by readFromData.
        QByteArray content = QByteArrayLiteral("test document content");
        bool failReading = false; // readFromData fails
        bool failReadingWithoutRecord = false; // readFromData fails, giving no error record
        bool failWriting = false; // getDataOfType fails
        bool truncateThenFail = false; // writeToFile empties its target, then fails
        bool failWithoutRecord = false; // writeToUrlForSaveAction fails, giving no error record
        bool asynchronousWriting = false; // canAsynchronouslyWrite answers true
        bool autosaveInPlace = false; // autosavesInPlace answers true
        bool keepBackupFile = false; // keepsBackupFile answers true
        // Runs first in writeSafelyToURL (on the writing thread).
        std::function<void()> beforeSafeWrite;
        // Runs first in writeToFile, with the target path (on the writing thread).
        std::function<void(const QString&)> beforeWriteToFile;
        // Runs first in the destructor (on the deleting thread).
        std::function<void()> whenDestroyed;
    };

    // What reached the completion of a save.
    struct Completion
    {
        QUrl url;
        SaveActionType saveType = SaveActionSave;
        bool hasError = false;
        QString errorMessage;
        QThread* thread = nullptr;
    };

    // Taken by each new document, so that a switch holds already while an init function runs.
    static Switches defaultSwitches;

    explicit TestDocument(QObject* parent = nullptr);
    ~TestDocument() override;

    Switches switches;

    QAtomicInt readFromDataCalls;
    QAtomicInt getDataOfTypeCalls;
    QAtomicInt writeToFileCalls;
    QAtomicInt writeToUrlForSaveActionCalls;
    // The thread of the last writeToUrlForSaveAction.
    QAtomicPointer<QThread> writeThread;
    // The document URL the last writeToUrlForSaveAction was given.
    QUrl lastWriteDocumentUrl() const;
    // On the document's thread: the change-count updates, the completions and the dialog
    // answers received.
    QList<DocumentChangeTypes> changeCountUpdates;
    QList<Completion> completions;
    QList<QPair<DocumentAction, QList<QUrl>>> dialogAnswers;

    QByteArray* getDataOfType(const QString& typeName, QError** error) override;
    bool readFromData(QByteArray* data, const QString& typeName, QError** error) override;
    bool writeToFile(const QString& path, const QString& typeName, QError** error) override;
    bool writeToUrlForSaveAction(const QUrl& url, const QString& typeName, SaveActionType saveType,
        const QUrl& documentUrl, QError** error) override;
    bool canAsynchronouslyWrite(SaveActionType saveType) const override;
    bool autosavesInPlace() const override;
    bool keepsBackupFile() const override;
    void updateChangeCount(DocumentChangeTypes changes) override;

    bool writeSafelyToURL(const QUrl& p_url, const QString& p_typeName,
        QDocument::SaveActionType p_saveType,
        CorvanConstants::QError** p_outError = nullptr) override;

    using QDocument::cleanQBackupDocuments;

protected slots:
    void onFileDialogClosed(QDocument::DocumentAction p_action, const QUrl& p_folder,
        const QList<QUrl>& p_urls) override;
    void onSaveToUrlForSaveActionFinished(const QUrl& p_url, const QString& p_typeName,
        QDocument::SaveActionType p_saveType, bool p_hasError,
        CorvanConstants::QError* p_error) override;

public:

    // Init functions as a host writes them: the subclass made, shared, then the created hook.
    static QSharedPointer<QDocument> initTestDocument(
        const QString& typeName, QError** error, QObject* parent);
    static QSharedPointer<QDocument> initTestDocumentUrl(
        const QString& typeName, const QUrl& url, QError** error, QObject* parent);
    // Both registries, under kTypeName; unregister removes them again.
    static void registerInitFunctions();
    static void unregisterInitFunctions();
    // Between tests: the default switches back to none, the init functions unregistered.
    static void resetStatics();

    // Through the registry, as a host creates them; null when the result is no TestDocument.
    static QSharedPointer<TestDocument> create(QError** error = nullptr);
    static QSharedPointer<TestDocument> open(const QUrl& url, QError** error = nullptr);

private:
    mutable QMutex m_writeMutex;
    QUrl m_lastWriteDocumentUrl;
};

// The longest a test holds a write on the pool waiting for itself: reached only when the code
// under test has stopped the test from releasing the write, so that it fails instead of hanging.
constexpr int kWriteHoldLimitMs = 5000;

// Error records owned by the test; deleted with it.
struct ErrorHolder
{
    CorvanConstants::QError* error = nullptr;
    ErrorHolder() = default;
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
    ~ErrorHolder() { delete error; }
    CorvanConstants::QError** out() { return &error; }
    QString message() const { return error ? error->message : QString(); }
    void reset()
    {
        delete error;
        error = nullptr;
    }
};

// Sets a file's last-modified time, so time-ordered listings and outside-change checks need no
// waiting. False when the file cannot be opened or its time not set.
bool setFileModificationTime(const QString& path, const QDateTime& time);

// Writes data to path (creating the folders on the way); false on any failure.
bool writeFileData(const QString& path, const QByteArray& data);
QByteArray readFileData(const QString& path);
// The files below folder, as sorted paths relative to it.
QStringList filesUnder(const QString& folder, QDir::Filters kinds = QDir::Files | QDir::Hidden);

// Writes content to path and reads it into a new document, shown by controller when one is
// given. Null when the file cannot be written or read.
QSharedPointer<TestDocument> openWrittenDocument(const QString& path, const QByteArray& content,
    QCoreWindowController* controller = nullptr);

// The fixture of a document test class. Each class calls these from its own slots, beside the
// steps its own tests need: openModule in initTestCase, makeFolder in init, finishTest in
// cleanup.
class DocumentTestCase : public QObject
{
    Q_OBJECT

protected:
    enum ModuleSetup {
        ModuleOnly,
        // QDocument::DocumentAction registered too, for spies and queued connections.
        WithDocumentActions,
    };

    static void openModule(ModuleSetup setup = ModuleOnly);
    // A new temporary folder for the test's files.
    void makeFolder();
    // The default switches cleared and the init functions unregistered; the folder removed.
    void finishTest();

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A test document read from the file name of the folder, written with content first.
    QSharedPointer<TestDocument> open(const QString& name, const QByteArray& content,
        QCoreWindowController* controller = nullptr);

    QScopedPointer<QTemporaryDir> m_dir;
};

// The fixture of the tests of a document's session backups: Gig.orvi opened with a window that
// records the messages it is asked to show.
class GigTestCase : public DocumentTestCase
{
    Q_OBJECT

protected:
    // Gig.orvi holding content opened, with its window open; m_folder is its session folder.
    bool openGigWindow(const QByteArray& content);
    // In cleanup, before finishTest: the window removed and the document released.
    void closeGig();

    QString backup(const QString& name) const { return m_folder + "/" + name; }

    // The message number (from 1) the window was asked to show, once it has arrived.
    QApplicationMessage* messageNumber(int number);
    // How many messages the window holds once the pending events ran.
    int messagesAfterEvents();

    QSharedPointer<TestDocument> m_document;
    RecordingWindowController* m_controller = nullptr;
    QString m_folder;
};

// The data and configuration folders of a test program: XDG_DATA_HOME and XDG_CONFIG_HOME point
// into a temporary folder before anything asks for them (the backups path is cached at first
// use), and the logger writes there. With relativeDataFolder the data folder is given as a
// relative path, as when there is no usable data folder; the working folder is then a
// temporary folder too.
class DocumentTestFolders
{
public:
    explicit DocumentTestFolders(bool relativeDataFolder = false);
    ~DocumentTestFolders();

    // Once the application object exists.
    void applicationCreated();
    // Before the application object goes: writes and stops the logger.
    void finish();

    QString root() const { return m_root.path(); }
    QString workingFolder() const;

private:
    QTemporaryDir m_root;
    QString m_previousWorkingFolder;
};

#define DOCUMENT_TEST_MAIN_FULL(TestObject, relativeDataFolder, unprivileged)                      \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        if (unprivileged)                                                                          \
            restartUnprivilegedWhenRoot(argv);                                                     \
        DocumentTestFolders folders(relativeDataFolder);                                           \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        folders.applicationCreated();                                                              \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject test;                                                                       \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = QTest::qExec(&test, argc, argv);                                              \
        }                                                                                          \
        folders.finish();                                                                          \
        return result;                                                                             \
    }

#define DOCUMENT_TEST_MAIN_WITH(TestObject, relativeDataFolder)                                    \
    DOCUMENT_TEST_MAIN_FULL(TestObject, relativeDataFolder, false)
#define DOCUMENT_TEST_MAIN(TestObject) DOCUMENT_TEST_MAIN_WITH(TestObject, false)
#define DOCUMENT_TEST_MAIN_UNPRIVILEGED(TestObject) DOCUMENT_TEST_MAIN_FULL(TestObject, false, true)
