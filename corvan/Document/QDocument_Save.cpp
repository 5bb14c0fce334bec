#include "QDocument.h"

#include "DocumentFiles.h"
#include "QApplicationMessage.h"
#include "QLoggerLevel.h"
#include "RVFileUtils.h"
#include "RVStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

// The safe write and the save flows: Save, Save As, Export As and the pipeline every save
// (autosave included) goes through.

namespace QDocumentSave {

// What a safe write reads of its document, copied on the document's thread before the write
// starts, and what it hands back. A write on the pool thus reads none of the fields that the
// document's thread assigns without the lock (setFileUrl, setDefaultName, setBackupFileUrl,
// obtainBackupFolderUrl) and changes none: the new backup-file URL travels to the completion,
// which sets it on the document's thread.
struct WriteContext
{
    const QDocument* document = nullptr;
    QUrl documentUrl;
    QString sessionName;
    QUrl backupFolderUrl;
    QUrl backupFileUrl;
    // Whether the backup folder was there: once it has been removed, the write makes it no more.
    bool backupFolderExisted = false;
    // The document's count of discarded states (a "No" to the close question).
    int discardCount = 0;
    // Filled by the write.
    bool hasNewBackupFileUrl = false;
    QUrl newBackupFileUrl;
    // Why the write left its target alone: its document was discarded or its backup folder
    // removed meanwhile. Not a failure to report.
    QString skipped;
};

// The context of the write running on this thread, if any.
thread_local WriteContext* t_context = nullptr;

class ContextScope
{
public:
    explicit ContextScope(WriteContext* context) : m_previous(t_context) { t_context = context; }
    ~ContextScope() { t_context = m_previous; }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    WriteContext* m_previous;
};

} // namespace QDocumentSave

// One save between its request and its completion. The error is filled on the writing thread
// and read only once the write has finished.
struct QDocument::SaveInFlight
{
    QError* error = nullptr;
    QDocumentSave::WriteContext context;
    // The document's change serial when the save started, before its write took the data.
    quint64 changeSerial = 0;

    SaveInFlight() = default;
    SaveInFlight(const SaveInFlight&) = delete;
    SaveInFlight& operator=(const SaveInFlight&) = delete;
    ~SaveInFlight() { delete error; }
};

namespace {

constexpr int kPopUpErrorType = 3;

QString localized(const char* key)
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key));
}

QString threadAddress()
{
    return QString::asprintf("%8p", static_cast<void*>(QThread::currentThread()));
}

bool makesTemporaryBackup(QDocument::SaveActionType saveType)
{
    return saveType == QDocument::SaveActionSave || saveType == QDocument::SaveActionSaveAs
        || saveType == QDocument::SaveActionAutosaveElsewhere
        || saveType == QDocument::SaveActionAutosaveInPlace;
}

bool isAutosave(QDocument::SaveActionType saveType)
{
    return saveType == QDocument::SaveActionAutosaveElsewhere
        || saveType == QDocument::SaveActionAutosaveInPlace;
}

// A temporary copy left by an earlier write (one that could not be restored, or a crash) may be
// the only good copy of the file: the new one takes another name.
QString freeTemporaryName(const QUrl& folderUrl, const QString& fileName)
{
    if (folderUrl.isEmpty())
        return fileName;
    QString name = fileName;
    for (int index = 2; QFileInfo::exists(QBackupDocument::generateUrlForBackupFile(
             name, folderUrl, QBackupDocument::TemporaryFile));
         ++index)
        name = QStringLiteral("%1 %2").arg(fileName).arg(index);
    return name;
}

// The URL a dialog answer names, in the form the save writes to.
QUrl dialogTarget(const QUrl& url)
{
#ifndef Q_OS_WIN
    if (url.isLocalFile()) {
        // A query or fragment would be dropped by the conversion: the save refuses it.
        if (url.hasQuery() || url.hasFragment())
            return url;
        return DocumentFiles::urlForLocalPath(url.toLocalFile());
    }
#endif
    QString text = url.toString();
    RVFileUtils::formatQmlUrlString(text);
    const QUrl pathForm(text, QUrl::TolerantMode);
#ifdef Q_OS_WIN
    if (QDir::isAbsolutePath(text))
        return DocumentFiles::urlForLocalPath(text);
#endif
    if (DocumentFiles::exactPathProblem(pathForm).isEmpty())
        return DocumentFiles::urlForLocalPath(pathForm.toString());
    return pathForm;
}

} // namespace

// --- What a write reads of its document ---

// On the document's thread.
QDocumentSave::WriteContext QDocument::writeContext()
{
    QDocumentSave::WriteContext context;
    context.document = this;
    context.documentUrl = fileUrlRef();
    context.sessionName = getSessionName();
    context.backupFolderUrl = obtainBackupFolderUrl();
    context.backupFileUrl = backupFileUrlRef();
    context.backupFolderExisted
        = QFileInfo(DocumentFiles::localPath(context.backupFolderUrl)).isDir();
    context.discardCount = m_discardCount.loadAcquire();
    return context;
}

QString QDocument::skippedWriteReason(const QString& path) const
{
    const QDocumentSave::WriteContext* context = QDocumentSave::t_context;
    if (!context || context->document != this)
        return QString();
    if (m_discardCount.loadAcquire() != context->discardCount)
        return tr("the document was closed without saving");
    const QString folder = DocumentFiles::localPath(context->backupFolderUrl);
    if (context->backupFolderExisted && DocumentFiles::isInFolder(path, folder)
        && !QFileInfo(folder).isDir())
        return tr("its backup folder %1 was removed").arg(folder);
    return QString();
}

bool QDocument::skipWrite(const QString& path, QError** error)
{
    const QString reason = skippedWriteReason(path);
    if (reason.isEmpty())
        return false;
    QDocumentSave::t_context->skipped = reason;
    CorvanConstants::makeError(
        error, tr("Nothing was written to %1: %2.").arg(path, reason), -1, kPopUpErrorType);
    return true;
}

DocumentFiles::MissingFolder QDocument::missingFolderFor(const QString& path) const
{
    const QDocumentSave::WriteContext* context = QDocumentSave::t_context;
    if (context && context->document == this && context->backupFolderExisted
        && DocumentFiles::isInFolder(path, DocumentFiles::localPath(context->backupFolderUrl)))
        return DocumentFiles::MissingFolder::Refuse;
    return DocumentFiles::MissingFolder::Make;
}

// --- The safe write ---

bool QDocument::writeSafelyToURL(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, CorvanConstants::QError** p_outError)
{
    // Through the save pipeline the write has its context; called directly it runs on the
    // document's thread and takes its own.
    QDocumentSave::WriteContext own;
    QDocumentSave::WriteContext* context = QDocumentSave::t_context;
    if (!context || context->document != this) {
        own = writeContext();
        context = &own;
    }
    const QDocumentSave::ContextScope scope(context);
    const QString& sessionName = context->sessionName;

    bool result = false;
    {
        // Nothing below processes events or emits: a queued save cannot come back in here.
        QMutexLocker lock(&m_mutex);
        log(QLogger::Trace,
            QStringLiteral("Session %1: running from thread [%2]")
                .arg(sessionName, threadAddress()),
            "writeSafelyToURL", __LINE__);

        const QUrl& documentUrl = context->documentUrl;
        const QString documentPath = DocumentFiles::localPath(documentUrl);
        const QUrl& folder = context->backupFolderUrl;
        const QString folderPath = DocumentFiles::localPath(folder);
        const QString targetPath = DocumentFiles::localPath(p_url);
        const bool targetInFolder = DocumentFiles::isInFolder(targetPath, folderPath);
        // A removed backup folder is made again only by a write asked for after its removal.
        const DocumentFiles::MissingFolder missingFolder = context->backupFolderExisted
            ? DocumentFiles::MissingFolder::Refuse
            : DocumentFiles::MissingFolder::Make;

        if (skipWrite(targetPath, p_outError))
            return false;

        QString temporaryPath;
        if (makesTemporaryBackup(p_saveType) && !documentUrl.isEmpty()) {
            QError* local = nullptr;
            const QString name
                = freeTemporaryName(folder, documentUrl.fileName(QUrl::FullyDecoded));
            temporaryPath = QBackupDocument::generateUrlForBackupFile(
                name, folder, QBackupDocument::TemporaryFile);
            if (!DocumentFiles::copyIntoBackupFolder(
                    documentPath, temporaryPath, folderPath, &local, missingFolder)) {
                log(QLogger::Warning,
                    QStringLiteral("Session %1: error writing to temporary backup file: %2")
                        .arg(sessionName, local ? local->message : QString()),
                    "writeSafelyToURL", __LINE__);
                temporaryPath.clear();
            }
            delete local;
        }

        if (targetInFolder && !DocumentFiles::linkOnBackupPath(folderPath).isEmpty()) {
            // Written through a linked backup folder, a backup would land in someone else's.
            CorvanConstants::makeError(p_outError,
                DocumentFiles::linkedBackupFolderText(DocumentFiles::linkOnBackupPath(folderPath)),
                -1, kPopUpErrorType);
            result = false;
        } else if (targetInFolder && !DocumentFiles::removeLinkAt(targetPath, p_outError)) {
            // A link standing in a backup's place would take the write out of the backup folder.
            result = false;
        } else {
            result
                = writeToUrlForSaveAction(p_url, p_typeName, p_saveType, documentUrl, p_outError);
        }
        // A write stopped because its document was discarded or its folder removed has nothing
        // to restore: the target was left alone.
        if (!result && context->skipped.isEmpty() && !skippedWriteReason(targetPath).isEmpty())
            skipWrite(targetPath, p_outError);
        const bool skipped = !context->skipped.isEmpty();

        bool keepTemporary = false;
        if (!result && !skipped) {
            qWarning("QDocument:: An error occurred during the write process -> restore the "
                     "document from the temporary file");
            // Only the document's own file can have been damaged by this write.
            if (!temporaryPath.isEmpty()
                && DocumentFiles::isSameFile(DocumentFiles::localPath(p_url), documentPath)) {
                QError* restoreError = nullptr;
                const bool restored = DocumentFiles::haveSameContent(temporaryPath, documentPath)
                    || DocumentFiles::copyFileAtomically(
                        temporaryPath, documentPath, &restoreError);
                if (!restored) {
                    keepTemporary = true;
                    log(QLogger::Error,
                        QStringLiteral("Session %1: the document's file could not be restored "
                                       "(%2); its previous content is kept in %3")
                            .arg(sessionName, restoreError ? restoreError->message : QString(),
                                temporaryPath),
                        "writeSafelyToURL", __LINE__);
                    const QError* writeError = p_outError ? *p_outError : nullptr;
                    CorvanConstants::makeError(p_outError,
                        RVStringUtils::stringByAppendingSentence(
                            writeError ? writeError->message : QString(),
                            tr("The document's file could not be restored: its previous content "
                               "is kept in %1.")
                                .arg(temporaryPath)),
                        writeError ? writeError->code : -1,
                        writeError ? writeError->type : kPopUpErrorType);
                }
                delete restoreError;
            }
        }

        // The copy has served once the write is over: it goes before the backups are recorded,
        // so that a process ended meanwhile leaves no copy of the file behind.
        if (!keepTemporary && !temporaryPath.isEmpty() && QFileInfo::exists(temporaryPath)
            && !QFile::remove(temporaryPath)) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: unable to remove temporary backup file.")
                    .arg(sessionName),
                "writeSafelyToURL", __LINE__);
        }

        if (result) {
            // The document's own file decides the save: a backup copy that cannot be made is
            // said in the log, and the file stays saved.
            const auto recordBackup = [&](QBackupDocument::QBackupFileSuffix suffix) {
                if (folder.isEmpty())
                    return;
                QError* local = nullptr;
                const QString backupPath = QBackupDocument::generateUrlForBackupFile(
                    p_url.fileName(QUrl::FullyDecoded), folder, suffix);
                if (!DocumentFiles::copyIntoBackupFolder(
                        targetPath, backupPath, folderPath, &local, missingFolder)) {
                    log(QLogger::Warning,
                        QStringLiteral("Session %1: the saved file has no \"%2\" copy: %3")
                            .arg(sessionName, QBackupDocument::backupFileSuffixString(suffix),
                                local ? local->message : QString()),
                        "writeSafelyToURL", __LINE__);
                }
                delete local;
            };
            switch (p_saveType) {
            case SaveActionSave:
                // A subclass that keeps its backup file keeps its autosave and its URL.
                if (!keepsBackupFile()) {
                    const QString backupPath = DocumentFiles::localPath(context->backupFileUrl);
                    const QString link
                        = DocumentFiles::linkOnBackupPath(QFileInfo(backupPath).path());
                    if (!context->backupFileUrl.isEmpty() && !link.isEmpty()) {
                        log(QLogger::Warning,
                            QStringLiteral("Session %1: the autosaved file is left alone: %2")
                                .arg(sessionName, DocumentFiles::linkedBackupFolderText(link)),
                            "writeSafelyToURL", __LINE__);
                    } else if (!context->backupFileUrl.isEmpty() && QFileInfo::exists(backupPath)
                        && !QFile::remove(backupPath)) {
                        log(QLogger::Warning,
                            QStringLiteral("Session %1: unable to remove backup file.")
                                .arg(sessionName),
                            "writeSafelyToURL", __LINE__);
                    }
                    context->hasNewBackupFileUrl = true;
                    context->newBackupFileUrl = QUrl();
                }
                recordBackup(QBackupDocument::LastSavedFile);
                break;
            case SaveActionAutosaveElsewhere:
            case SaveActionAutosaveInPlace:
                context->hasNewBackupFileUrl = true;
                context->newBackupFileUrl = p_url;
                break;
            case SaveActionSaveAs:
                // A titled document takes a new session: its old folder keeps what it had, and
                // the read-back records the new file in the new one.
                if (documentUrl.isEmpty())
                    recordBackup(QBackupDocument::LastOpenedFile);
                break;
            default:
                break;
            }
        }
    }
    if (context == &own && own.hasNewBackupFileUrl)
        deliverBackupFileUrl(own.newBackupFileUrl);
    return result;
}

void QDocument::deliverBackupFileUrl(const QUrl& url)
{
    if (QThread::currentThread() == thread()) {
        setBackupFileUrl(url);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, url]() { setBackupFileUrl(url); }, Qt::QueuedConnection);
}

QString QDocument::writingSessionName() const
{
    const QDocumentSave::WriteContext* context = QDocumentSave::t_context;
    return context && context->document == this ? context->sessionName : getSessionName();
}

// --- Writes on the pool ---

void QDocument::waitForPoolWrites()
{
    for (QFuture<bool>& write : m_poolWrites)
        write.waitForFinished();
    m_poolWrites.clear();
}

void QDocument::watchParentWhileWriting()
{
    // A parent deletes its children after it has emitted destroyed: the document waits for its
    // writes then, while it is still whole.
    QObject* owner = parent();
    if (owner == m_watchedParent)
        return;
    disconnect(m_parentWatch);
    m_watchedParent = owner;
    if (owner) {
        m_parentWatch = connect(
            owner, &QObject::destroyed, this, [this]() { waitForPoolWrites(); },
            Qt::DirectConnection);
    }
}

void QDocument::deleteIfReleased()
{
    // Queued after the last completion; a write started since keeps the document until its own
    // completion.
    if (!m_releasedWhileWriting || hasRunningPoolWrites())
        return;
    delete this;
}

bool QDocument::hasRunningPoolWrites() const
{
    return std::any_of(m_poolWrites.cbegin(), m_poolWrites.cend(),
        [](const QFuture<bool>& write) { return !write.isFinished(); });
}

// --- The save flows ---

void QDocument::saveDocument()
{
    log(QLogger::Trace,
        QStringLiteral("Session %1: saving document: %2, type: %3")
            .arg(getSessionName(), m_fileUrl.fileName(QUrl::FullyDecoded), m_fileType),
        "saveDocument", __LINE__);
    if (fileUrlRef().isEmpty() || m_fileType.isEmpty()) {
        emit openFileDialog(ActionSaveAs);
        return;
    }
    // A plain Save takes the road of a dialog answer.
    onFileDialogClosed(ActionSave, QUrl(m_fileUrl.path(QUrl::FullyDecoded), QUrl::TolerantMode),
        QList<QUrl> {m_fileUrl});
}

void QDocument::saveDocumentAs()
{
    emit openFileDialog(ActionSaveAs);
}

void QDocument::exportDocumentAs()
{
    emit openFileDialog(ActionExportAs);
}

void QDocument::onFileDialogClosed(
    QDocument::DocumentAction p_action, const QUrl& p_folder, const QList<QUrl>& p_urls)
{
    Q_UNUSED(p_folder)
    if (p_urls.isEmpty())
        return;
    const QUrl target = dialogTarget(p_urls.first());
    const QString name = m_fileUrl.fileName(QUrl::FullyDecoded);
    const QString targetName = target.fileName(QUrl::FullyDecoded);

    switch (p_action) {
    case ActionSave:
        log(QLogger::Trace,
            QStringLiteral("Session %1: saving document %2").arg(getSessionName(), name),
            "onFileDialogClosed", __LINE__);
        saveToUrlForSaveAction(target, m_fileType, SaveActionSave, true);
        break;
    case ActionSaveAs:
        log(QLogger::Trace,
            QStringLiteral("Session %1: saving document %2 as %4")
                .arg(getSessionName(), name, targetName),
            "onFileDialogClosed", __LINE__);
        onSaveDocumentAs(target, m_fileType);
        break;
    case ActionExportAs:
        log(QLogger::Trace,
            QStringLiteral("Session %1: exporting document %2 as %4")
                .arg(getSessionName(), name, targetName),
            "onFileDialogClosed", __LINE__);
        saveToUrlForSaveAction(target, m_fileType, SaveActionExportAs, true);
        break;
    case ActionMoveTo:
        log(QLogger::Trace,
            QStringLiteral("Session %1: moving document %2").arg(getSessionName(), name),
            "onFileDialogClosed", __LINE__);
        moveToUrl(target);
        break;
    default:
        break;
    }
}

void QDocument::onSaveDocumentAs(const QUrl& p_url, const QString& p_typeName)
{
    saveToUrlForSaveAction(p_url, p_typeName, SaveActionSaveAs, true);
}

void QDocument::saveToUrlForSaveAction(
    const QUrl& url, const QString& typeName, SaveActionType saveType, bool checkOutsideChanges)
{
    // A URL whose path does not come back exactly would be written under another name.
    const QString problem = DocumentFiles::exactPathProblem(url);
    if (!problem.isEmpty()) {
        refuseSave(url, typeName, saveType, problem);
        return;
    }
    if (checkOutsideChanges && saveType != SaveActionSaveAs
        && !updateMetadata(true, url, typeName, saveType))
        return;

    const QSharedPointer<SaveInFlight> flight = QSharedPointer<SaveInFlight>::create();
    flight->context = writeContext();
    flight->changeSerial = m_changeSerial;
    const auto write = [this, url, typeName, saveType, flight]() {
        const QDocumentSave::ContextScope scope(&flight->context);
        return writeSafelyToURL(url, typeName, saveType, &flight->error);
    };
    if (!canAsynchronouslyWrite(saveType)) {
        const bool result = write();
        finishSave(url, typeName, saveType, result, flight);
        return;
    }

    log(QLogger::Trace, QStringLiteral("main thread [%1]").arg(threadAddress()),
        "saveToUrlForSaveAction", __LINE__);

    if (isAutosave(saveType)) {
        auto* watcher = new QFutureWatcher<bool>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, url, typeName, saveType, flight]() {
                // The completion may delete the document, and the watcher with it.
                watcher->setParent(nullptr);
                watcher->deleteLater();
                m_poolWrites.erase(
                    std::remove_if(m_poolWrites.begin(), m_poolWrites.end(),
                        [](const QFuture<bool>& write) { return write.isFinished(); }),
                    m_poolWrites.end());
                // Released meanwhile, the document has no owner that could delete it here.
                const bool released = m_releasedWhileWriting;
                finishSave(url, typeName, saveType, watcher->result(), flight);
                if (released && !hasRunningPoolWrites()) {
                    QMetaObject::invokeMethod(
                        this, [this]() { deleteIfReleased(); }, Qt::QueuedConnection);
                }
            });
        watchParentWhileWriting();
        const QFuture<bool> future = QtConcurrent::run(write);
        m_poolWrites.append(future);
        watcher->setFuture(future);
        return;
    }

    QFuture<bool> future = QtConcurrent::run(write);
    future.waitForFinished();
    finishSave(url, typeName, saveType, future.result(), flight);
}

void QDocument::finishSave(const QUrl& url, const QString& typeName, SaveActionType saveType,
    bool result, const QSharedPointer<SaveInFlight>& flight)
{
    // The completion may close the document (a Yes to the close question), and its owner may
    // release it on closed.
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    const QDocumentSave::WriteContext& context = flight->context;
    if (m_discardCount.loadAcquire() != context.discardCount) {
        // The user threw the document's state away while this write ran: whatever it may have
        // written before it could be stopped goes too.
        log(QLogger::Info,
            QStringLiteral("Session %1: the %2 to %3 was dropped: the document was closed "
                           "without saving.")
                .arg(getSessionName(), getLocalizedSaveAction(saveType), url.toString()),
            "finishSave", __LINE__);
        if (isAutosave(saveType))
            removeAutosavedState();
        return;
    }
    if (!context.skipped.isEmpty()) {
        log(QLogger::Warning,
            QStringLiteral("Session %1: nothing written to %2: %3.")
                .arg(getSessionName(), url.toString(), context.skipped),
            "finishSave", __LINE__);
        // The changes are still unautosaved: a document still in use tries again.
        if (!m_releasedWhileWriting)
            scheduleAutosaving();
        return;
    }
    if (context.hasNewBackupFileUrl)
        setBackupFileUrl(context.newBackupFileUrl);
    // A writer may fail without a record: the user is told all the same.
    if (!result && !flight->error) {
        CorvanConstants::makeError(
            &flight->error, tr("The document could not be written."), -1, kPopUpErrorType);
    }
    QError* error = flight->error;
    flight->error = nullptr;
    // An autosave's ChangeAutosaved covers what its write took, not a change made since.
    const QPointer<QDocument> alive(this);
    const quint64* outerSerial = m_writtenChangeSerial;
    m_writtenChangeSerial = &flight->changeSerial;
    onSaveToUrlForSaveActionFinished(url, typeName, saveType, !result, error);
    if (alive)
        m_writtenChangeSerial = outerSerial;
    // The failure message deletes its record; after a success nobody took it.
    if (result)
        delete error;
}

void QDocument::refuseSave(
    const QUrl& url, const QString& typeName, SaveActionType saveType, const QString& reason)
{
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    log(QLogger::Error,
        QStringLiteral("Session %1: nothing written to %2: %3")
            .arg(getSessionName(), url.toString(), reason),
        "saveToUrlForSaveAction", __LINE__);
    QError* error = nullptr;
    CorvanConstants::makeError(&error, reason, -1, kPopUpErrorType);
    onSaveToUrlForSaveActionFinished(url, typeName, saveType, true, error);
}

void QDocument::onSaveToUrlForSaveActionFinished(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, bool p_hasError, CorvanConstants::QError* p_error)
{
    if (p_hasError) {
        QApplicationMessage::presentErrorMessage(p_error, localized("DOC_SAVING_ERR"),
            localized("DOC_SAVE_ERR").arg(getLocalizedSaveAction(p_saveType)),
            m_windowControllers, this, nullptr, true);
    } else {
        if (p_saveType == SaveActionSaveAs) {
            if (fileUrlRef().isEmpty())
                cleanQBackupDocuments(true);
            else
                updateIdForDuplicate();
            m_saveAsReadBackFailed = false;
            onSaveDocumentAsIsAboutToFinished(p_url, p_typeName);
        }
        // A Save As whose file could not be read back leaves the document on its previous file,
        // with its changes still unsaved there.
        if (p_saveType != SaveActionSaveAs || !m_saveAsReadBackFailed)
            updateChangeCountForSaveAction(p_saveType);
    }
    updateMetadata(false, QUrl(), QString(), SaveActionSave);
    emit updateBackupDocuments();
}

void QDocument::onSaveDocumentAsIsAboutToFinished(const QUrl& p_url, const QString& p_typeName)
{
    QError* error = nullptr;
    if (readFromUrl(p_url, p_typeName, &error)) {
        delete error;
        setFileModificationDate(QFileInfo(DocumentFiles::localPath(p_url)).lastModified());
        setFileUrl(p_url);
        setFileType(p_typeName);
        return;
    }
    m_saveAsReadBackFailed = true;
    if (!error) {
        CorvanConstants::makeError(
            &error, tr("The saved file could not be read back."), -1, kPopUpErrorType);
    }
    log(QLogger::Error,
        QStringLiteral("Session %1: %2 (code: %3).")
            .arg(getSessionName(), error->message)
            .arg(error->code),
        "onSaveDocumentAsIsAboutToFinished", __LINE__);
    QApplicationMessage::presentErrorMessage(
        error, QString(), QString(), m_windowControllers, this, nullptr, true);
}

void QDocument::updateChangeCountForSaveAction(SaveActionType saveType)
{
    switch (saveType) {
    case SaveActionSave:
    case SaveActionSaveAs:
    case SaveActionAutosaveAs:
        updateChangeCount(DocumentChangeType::ChangeCleared);
        break;
    case SaveActionAutosaveElsewhere:
    case SaveActionAutosaveInPlace:
        updateChangeCount(DocumentChangeType::ChangeAutosaved);
        break;
    default:
        break;
    }
    emit documentEditedChanged();
}

QString QDocument::getLocalizedSaveAction(SaveActionType saveType) const
{
    static const char* const keys[] = {"SAVE", "SAVE_AS", "EXPORT_AS", "AUTOSAVE_ELSEWHERE",
        "AUTOSAVE_IN_PLACE", "AUTOSAVE_AS"};
    const int index = int(saveType);
    if (index < 0 || index >= int(sizeof(keys) / sizeof(keys[0])))
        return QString();
    return localized(keys[index]);
}
