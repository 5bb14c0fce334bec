/*
 * Provides a document whose steps can be made to fail or pause on demand, plus the fixtures and
 * folders its tests run in. Most overrides first count or record the call, then apply a switch,
 * and otherwise hand over to QDocument, so the real save path is what gets tested. Documents are
 * made through QDocument's registries, and each copies the static default switches on
 * construction. A write may run on a pool thread, so what it records is atomic or behind a mutex.
 * Temporary folders and environment variables have to be in place before the application object,
 * and the logger closed before the folders go.
 */
#include "DocumentTestSupport.h"

#include "Corvan.h"
#include "QApplicationMessage.h"
#include "QLoggerManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>


const QString TestDocument::kTypeName = QStringLiteral("orvi");
TestDocument::Switches TestDocument::defaultSwitches;

// The defaults are copied here, so changing defaultSwitches later does not affect a document that
// already exists; set its own switches instead.
TestDocument::TestDocument(QObject* parent) : QDocument(parent), switches(defaultSwitches) { }

TestDocument::~TestDocument()
{
    // The hook runs before the wait, so it can still release a write that a test is holding. The
    // wait belongs in this destructor: after its body the switches and the mutex are destroyed,
    // and virtual calls no longer reach this class.
    if (switches.whenDestroyed)
        switches.whenDestroyed();
    // Its overrides may be running a write on the pool.
    waitForPoolWrites();
}

QByteArray* TestDocument::getDataOfType(const QString& typeName, QError** error)
{
    Q_UNUSED(typeName)
    getDataOfTypeCalls.fetchAndAddOrdered(1);
    if (switches.failWriting) {
        CorvanConstants::makeError(error, QStringLiteral("Test writer failed."), -1, 3);
        return nullptr;
    }
    // A new heap copy for each call, so whatever happens to the returned array leaves
    // switches.content unchanged.
    return new QByteArray(switches.content);
}

bool TestDocument::readFromData(QByteArray* data, const QString& typeName, QError** error)
{
    Q_UNUSED(typeName)
    readFromDataCalls.fetchAndAddOrdered(1);
    // Tested first, so it wins when failReading is set too: error stays untouched and the caller
    // sees a bare false.
    if (switches.failReadingWithoutRecord)
        return false;
    // Null data takes the same failure path, because it is dereferenced below.
    if (switches.failReading || !data) {
        CorvanConstants::makeError(error, QStringLiteral("Test reader failed."), -1, 3);
        return false;
    }
    switches.content = *data;
    return true;
}

bool TestDocument::writeToFile(const QString& path, const QString& typeName, QError** error)
{
    writeToFileCalls.fetchAndAddOrdered(1);
    // Runs ahead of the truncation, so the hook still finds the target as it was before this
    // write.
    if (switches.beforeWriteToFile)
        switches.beforeWriteToFile(path);
    // Imitates a writer that breaks off halfway: opening with Truncate drops the old bytes, and
    // the base class is not called to write new ones. The failure is reported even if the target
    // could not be opened.
    if (switches.truncateThenFail) {
        QFile target(path);
        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            target.close();
        CorvanConstants::makeError(
            error, QStringLiteral("Test writer failed after truncating."), -1, 3);
        return false;
    }
    return QDocument::writeToFile(path, typeName, error);
}

bool TestDocument::writeSafelyToURL(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, CorvanConstants::QError** p_outError)
{
    if (switches.beforeSafeWrite)
        switches.beforeSafeWrite();
    return QDocument::writeSafelyToURL(p_url, p_typeName, p_saveType, p_outError);
}

QUrl TestDocument::lastWriteDocumentUrl() const
{
    // The writing thread may be assigning the URL at this moment, and a QUrl cannot be read
    // atomically, so the copy is made under the lock.
    QMutexLocker lock(&m_writeMutex);
    return m_lastWriteDocumentUrl;
}

bool TestDocument::writeToUrlForSaveAction(const QUrl& url, const QString& typeName,
    SaveActionType saveType, const QUrl& documentUrl, QError** error)
{
    writeToUrlForSaveActionCalls.fetchAndAddOrdered(1);
    writeThread.storeRelease(QThread::currentThread());
    {
        QMutexLocker lock(&m_writeMutex);
        m_lastWriteDocumentUrl = documentUrl;
    }
    // The call, its thread and its document URL are recorded by now, so a test can check them for
    // a failed attempt as well.
    if (switches.failWithoutRecord)
        return false;
    return QDocument::writeToUrlForSaveAction(url, typeName, saveType, documentUrl, error);
}

bool TestDocument::canAsynchronouslyWrite(SaveActionType saveType) const
{
    Q_UNUSED(saveType)
    return switches.asynchronousWriting;
}

bool TestDocument::autosavesInPlace() const
{
    return switches.autosaveInPlace;
}

bool TestDocument::keepsBackupFile() const
{
    return switches.keepBackupFile;
}

void TestDocument::updateChangeCount(DocumentChangeTypes changes)
{
    changeCountUpdates.append(changes);
    QDocument::updateChangeCount(changes);
}

void TestDocument::onFileDialogClosed(
    QDocument::DocumentAction p_action, const QUrl& p_folder, const QList<QUrl>& p_urls)
{
    // Recorded before the base class acts, so the answer is already listed for anything the base
    // call triggers.
    dialogAnswers.append(qMakePair(p_action, p_urls));
    QDocument::onFileDialogClosed(p_action, p_folder, p_urls);
}

void TestDocument::onSaveToUrlForSaveActionFinished(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, bool p_hasError, CorvanConstants::QError* p_error)
{
    Completion completion;
    completion.url = p_url;
    completion.saveType = p_saveType;
    completion.hasError = p_hasError;
    // The text is copied, so the entry does not depend on how long the error record lives. A
    // failure without a record shows as hasError true with an empty message.
    completion.errorMessage = p_error ? p_error->message : QString();
    completion.thread = QThread::currentThread();
    completions.append(completion);
    QDocument::onSaveToUrlForSaveActionFinished(
        p_url, p_typeName, p_saveType, p_hasError, p_error);
}

QSharedPointer<QDocument> TestDocument::initTestDocument(
    const QString& typeName, QError** error, QObject* parent)
{
    QSharedPointer<QDocument> document = shareDocument(new TestDocument(parent));
    // The document is returned whatever the hook puts in error, so a caller must check error and
    // not just the pointer.
    document->onDocumentCreatedWithType(typeName, error);
    return document;
}

QSharedPointer<QDocument> TestDocument::initTestDocumentUrl(
    const QString& typeName, const QUrl& url, QError** error, QObject* parent)
{
    QSharedPointer<QDocument> document = shareDocument(new TestDocument(parent));
    document->onDocumentCreatedWithUrl(typeName, url, error);
    return document;
}

void TestDocument::registerInitFunctions()
{
    QDocument::g_documentPrototypes.insert(kTypeName, &TestDocument::initTestDocument);
    QDocument::g_documentPrototypes2.insert(kTypeName, &TestDocument::initTestDocumentUrl);
}

void TestDocument::unregisterInitFunctions()
{
    QDocument::g_documentPrototypes.remove(kTypeName);
    QDocument::g_documentPrototypes2.remove(kTypeName);
}

void TestDocument::resetStatics()
{
    // Also drops the hooks stored in the defaults, whose captures could otherwise outlive the test
    // that set them.
    defaultSwitches = Switches();
    unregisterInitFunctions();
}

QSharedPointer<TestDocument> TestDocument::create(QError** error)
{
    registerInitFunctions();
    const QSharedPointer<QDocument> document
        = QDocument::documentInitFuncForType(kTypeName)(kTypeName, error, nullptr);
    // The cast shares the reference count with the original pointer, and gives null if the
    // registered function made another type.
    return qSharedPointerObjectCast<TestDocument>(document);
}

QSharedPointer<TestDocument> TestDocument::open(const QUrl& url, QError** error)
{
    registerInitFunctions();
    const QSharedPointer<QDocument> document
        = QDocument::documentInitFuncUrlForType(kTypeName)(kTypeName, url, error, nullptr);
    return qSharedPointerObjectCast<TestDocument>(document);
}

bool setFileModificationTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // setFileTime needs an open file; read-only mode opens it without changing its content.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.setFileTime(time, QFileDevice::FileModificationTime);
}

bool writeFileData(const QString& path, const QByteArray& data)
{
    // The result of mkpath is not looked at, since a folder that is still absent makes the open
    // below fail.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

QByteArray readFileData(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array, so a test that must tell them
    // apart has to check existence itself.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList filesUnder(const QString& folder, QDir::Filters kinds)
{
    QStringList files;
    QDirIterator it(folder, kinds, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting is what lets tests compare against a fixed list.
    // For folder /a, the file /a/b/c.txt is listed as b/c.txt.
    files.sort();
    return files;
}

QSharedPointer<TestDocument> openWrittenDocument(
    const QString& path, const QByteArray& content, QCoreWindowController* controller)
{
    if (!writeFileData(path, content))
        return {};
    QSharedPointer<TestDocument> document = TestDocument::open(QUrl::fromLocalFile(path));
    if (document && controller)
        document->addWindowController(controller);
    return document;
}

void DocumentTestCase::openModule(ModuleSetup setup)
{
    Corvan::onOpenningModule();
    if (setup == WithDocumentActions)
        qRegisterMetaType<QDocument::DocumentAction>();
}

void DocumentTestCase::makeFolder()
{
    m_dir.reset(new QTemporaryDir);
    // On failure QVERIFY returns from this method only; the calling slot carries on with the test
    // already marked as failed.
    QVERIFY(m_dir->isValid());
}

void DocumentTestCase::finishTest()
{
    TestDocument::resetStatics();
    m_dir.reset();
}

QSharedPointer<TestDocument> DocumentTestCase::open(
    const QString& name, const QByteArray& content, QCoreWindowController* controller)
{
    return openWrittenDocument(path(name), content, controller);
}

bool GigTestCase::openGigWindow(const QByteArray& content)
{
    m_document = open(QStringLiteral("Gig.orvi"), content);
    if (!m_document)
        return false;
    m_controller = new RecordingWindowController;
    m_document->addWindowController(m_controller);
    m_controller->openWindow();
    m_folder = m_document->backupFolderUrlRef().toLocalFile();
    return true;
}

void GigTestCase::closeGig()
{
    if (m_document && m_controller)
        m_document->removeWindowController(m_controller);
    m_controller = nullptr;
    m_document.reset();
    // Objects passed to deleteLater are normally deleted only when control returns to an event
    // loop, so this deletes them now, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QApplicationMessage* GigTestCase::messageNumber(int number)
{
    // Events are processed while waiting, up to Qt's default timeout, after which the result is
    // null. Number 2 waits for two messages and returns the one at index 1.
    if (!QTest::qWaitFor([this, number]() { return m_controller->messages().size() >= number; }))
        return nullptr;
    return m_controller->messages().at(number - 1);
}

int GigTestCase::messagesAfterEvents()
{
    // Handles what is pending without waiting for more, so work still running on another thread
    // may add messages later.
    QCoreApplication::processEvents();
    return m_controller->messages().size();
}

DocumentTestFolders::DocumentTestFolders(bool relativeDataFolder)
{
    if (!m_root.isValid())
        qFatal("No temporary folder for the test's data.");
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("work"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    if (relativeDataFolder) {
        // Saved before the change, and left empty in the other mode, which is how the destructor
        // knows whether to restore it.
        m_previousWorkingFolder = QDir::currentPath();
        QDir::setCurrent(workingFolder());
        // Resolved against the working folder set just above; unlike in the other branch, the
        // folder is not created here.
        qputenv("XDG_DATA_HOME", "data");
    } else {
        root.mkpath(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    }
}

DocumentTestFolders::~DocumentTestFolders()
{
    // The destructor body runs before m_root is destroyed, so the process has left the temporary
    // folder by the time it is removed.
    if (!m_previousWorkingFolder.isEmpty())
        QDir::setCurrent(m_previousWorkingFolder);
}

void DocumentTestFolders::applicationCreated()
{
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_root.path());
}

void DocumentTestFolders::finish()
{
    // The log destination lies inside m_root, so the logger has to be closed while this object
    // still exists.
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

QString DocumentTestFolders::workingFolder() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("work"));
}
