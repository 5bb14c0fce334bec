#include "QDocument.h"

#include "DocumentFiles.h"
#include "DocumentPoolWrites.h"
#include "QApplicationMessage.h"
#include "QLoggerLevel.h"
#include "RVFileUtils.h"
#include "RVFolder.h"
#include "RVStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

#include <memory>

// The safe write and the save flows: Save, Save As, Export As and the pipeline every save
// (autosave included) goes through.

namespace {

constexpr int kPopUpErrorType = 3;

bool makesTemporaryBackup(QDocument::SaveActionType saveType)
{
    return saveType == QDocument::SaveActionSave || saveType == QDocument::SaveActionSaveAs
        || saveType == QDocument::SaveActionAutosaveElsewhere
        || saveType == QDocument::SaveActionAutosaveInPlace;
}

// A temporary copy left by an earlier write (one that could not be restored, or a crash) may be
// the only good copy of the file: the new one takes another name.
QString freeTemporaryName(const RVFolder& folder, const QString& fileName)
{
    const QString suffix = QBackupDocument::backupFileSuffixString(QBackupDocument::TemporaryFile);
    QString name = DocumentFiles::backupFileName(fileName, suffix);
    for (int index = 2; folder.exists(name); ++index)
        name = DocumentFiles::backupFileName(
            QStringLiteral("%1 %2").arg(fileName).arg(index), suffix);
    return name;
}

} // namespace

namespace QDocumentSave {

using QError = CorvanConstants::QError;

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
    // The backup folder, opened on the writing thread by the first step that needs it and kept
    // for the whole write: every file the write makes, reads, renames or removes there is
    // reached through it.
    std::shared_ptr<RVFolder> folder;

    // The backup folder for a file the write puts there, opened on first use (and made when it
    // may be): null, with the reason, when it is refused, also when a link or another folder
    // has taken its place since it was opened.
    const RVFolder* backupFolder(QError** error)
    {
        const QString path = DocumentFiles::localPath(backupFolderUrl);
        if (!folder) {
            auto opened = std::make_shared<RVFolder>();
            if (!DocumentFiles::openBackupFolder(opened.get(), path,
                    backupFolderExisted ? DocumentFiles::MissingFolder::Refuse
                                        : DocumentFiles::MissingFolder::Make,
                    error))
                return nullptr;
            folder = opened;
        }
        if (folder->isStillAtPath())
            return folder.get();
        const QString link = DocumentFiles::linkOnBackupPath(path);
        CorvanConstants::makeError(error,
            link.isEmpty() ? QObject::tr(
                "The backup folder %1 was moved or replaced while the document was written.")
                                 .arg(path)
                           : DocumentFiles::linkedBackupFolderText(link),
            -1, kPopUpErrorType);
        return nullptr;
    }

    // The folder as the write opened it, wherever it is now, for the files the write made there
    // itself; null when it was never opened.
    const RVFolder* openedFolder() const { return folder.get(); }
};

// The context of the write running on this thread, if any.
thread_local WriteContext* t_context = nullptr;

// The context of document's safe write running on this thread, or null.
WriteContext* contextOf(const QDocument* document)
{
    return t_context && t_context->document == document ? t_context : nullptr;
}

// Makes context the one of the writes on this thread while it lives.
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

// The context of one safe write: the save pipeline's, which it set before the write, or, for a
// write called directly (on the document's thread), one of the write's own, whose new backup
// file URL the document takes when the write is over.
class WriteScope
{
public:
    explicit WriteScope(QDocument* document) : m_document(document), m_context(contextOf(document))
    {
        if (!m_context) {
            m_own = document->writeContext();
            m_context = &m_own;
        }
        m_scope.reset(new ContextScope(m_context));
    }
    ~WriteScope()
    {
        m_scope.reset();
        if (m_context == &m_own && m_own.hasNewBackupFileUrl)
            m_document->deliverBackupFileUrl(m_own.newBackupFileUrl);
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    WriteContext& context() { return *m_context; }

private:
    QDocument* m_document;
    WriteContext* m_context;
    WriteContext m_own;
    std::unique_ptr<ContextScope> m_scope;
};

// One safe write under the document's lock, step by step: a temporary copy of the document's
// file in the backup folder, the write, the restore of the file from the copy when the write
// failed, the removal of the copy, and the backups the save type keeps. Every file of the backup
// folder is reached through the folder the write opened once (WriteContext::backupFolder), so
// that nothing is made, renamed or removed through a link that takes its place meanwhile.
// Nothing here processes events or emits: a queued save cannot come back in.
class SafeWrite
{
public:
    SafeWrite(QDocument* document, WriteContext* context, const QUrl& url, const QString& typeName,
        QDocument::SaveActionType saveType, QError** error)
        : m_document(document),
          m_context(context),
          m_url(url),
          m_typeName(typeName),
          m_saveType(saveType),
          m_error(error),
          m_documentPath(DocumentFiles::localPath(context->documentUrl)),
          m_targetPath(DocumentFiles::localPath(url)),
          m_targetInFolder(DocumentFiles::isInFolder(
              m_targetPath, DocumentFiles::localPath(context->backupFolderUrl)))
    {
    }

    bool run()
    {
        if (m_document->skipWrite(m_targetPath, m_error))
            return false;
        makeTemporaryCopy();
        const bool result = !refusesTarget() && write();
        // A write stopped because its document was discarded or its folder removed has nothing
        // to restore: the target was left alone.
        if (!result && m_context->skipped.isEmpty()
            && !m_document->skippedWriteReason(m_targetPath).isEmpty())
            m_document->skipWrite(m_targetPath, m_error);
        if (!result && m_context->skipped.isEmpty())
            restoreAfterFailure();
        // The copy has served once the write is over: it goes before the backups are recorded,
        // so that a process ended meanwhile leaves no copy of the file behind.
        removeTemporaryCopy();
        if (result)
            keepBackups();
        m_context->folder.reset();
        return result;
    }

private:
    void log(int level, const QString& message, int line) const
    {
        m_document->log(level, message, "writeSafelyToURL", line);
    }

    void makeTemporaryCopy()
    {
        if (!makesTemporaryBackup(m_saveType) || m_context->documentUrl.isEmpty())
            return;
        QError* local = nullptr;
        if (const RVFolder* folder = m_context->backupFolder(&local)) {
            const QString name
                = freeTemporaryName(*folder, m_context->documentUrl.fileName(QUrl::FullyDecoded));
            if (DocumentFiles::copyIntoFolder(m_documentPath, *folder, name, &local))
                m_temporaryName = name;
        }
        if (m_temporaryName.isEmpty()) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: error writing to temporary backup file: %2")
                    .arg(m_context->sessionName, local ? local->message : QString()),
                __LINE__);
        }
        delete local;
    }

    // Written through a refused backup folder (a link), a backup would land in someone else's.
    bool refusesTarget() { return m_targetInFolder && !m_context->backupFolder(m_error); }

    bool write()
    {
        return m_document->writeToUrlForSaveAction(
            m_url, m_typeName, m_saveType, m_context->documentUrl, m_error);
    }

    // Only the document's own file can have been damaged by this write: it gets the copy's
    // bytes back. When that fails the copy stays, and the error says where.
    void restoreAfterFailure()
    {
        qWarning("QDocument:: An error occurred during the write process -> restore the document "
                 "from the temporary file");
        if (m_temporaryName.isEmpty() || !DocumentFiles::isSameFile(m_targetPath, m_documentPath))
            return;
        const RVFolder* folder = m_context->openedFolder();
        QError* restoreError = nullptr;
        QFile copy;
        QString reason;
        bool restored = false;
        if (folder->openFile(m_temporaryName, QIODevice::ReadOnly, &copy, &reason)
            == RVFolder::Outcome::Done) {
            restored = DocumentFiles::haveSameContent(copy, m_documentPath)
                || DocumentFiles::copyFileAtomically(copy, m_documentPath, &restoreError);
        } else {
            CorvanConstants::makeError(&restoreError, reason, -1, kPopUpErrorType);
        }
        reason = restoreError ? restoreError->message : QString();
        delete restoreError;
        if (restored)
            return;
        m_keepTemporary = true;
        const QString temporaryPath = folder->filePath(m_temporaryName);
        log(QLogger::Error,
            QStringLiteral("Session %1: the document's file could not be restored (%2); its "
                           "previous content is kept in %3")
                .arg(m_context->sessionName, reason, temporaryPath),
            __LINE__);
        const QError* writeError = m_error ? *m_error : nullptr;
        CorvanConstants::makeError(m_error,
            RVStringUtils::stringByAppendingSentence(writeError ? writeError->message : QString(),
                QObject::tr("The document's file could not be restored: its previous content is "
                            "kept in %1.")
                    .arg(temporaryPath)),
            writeError ? writeError->code : -1, writeError ? writeError->type : kPopUpErrorType);
    }

    void removeTemporaryCopy()
    {
        if (m_keepTemporary || m_temporaryName.isEmpty())
            return;
        const RVFolder* folder = m_context->openedFolder();
        QString reason;
        if (folder->exists(m_temporaryName) && !folder->remove(m_temporaryName, &reason)) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: unable to remove temporary backup file.")
                    .arg(m_context->sessionName),
                __LINE__);
        }
    }

    // The document's own file decides the save: a backup copy that cannot be made is said in the
    // log, and the file stays saved.
    void keepBackups()
    {
        switch (m_saveType) {
        case QDocument::SaveActionSave:
            // A subclass that keeps its backup file keeps its autosave and its URL.
            if (!m_document->keepsBackupFile()) {
                removeAutosave();
                m_context->hasNewBackupFileUrl = true;
                m_context->newBackupFileUrl = QUrl();
            }
            copyToBackup(QBackupDocument::LastSavedFile);
            break;
        case QDocument::SaveActionAutosaveElsewhere:
        case QDocument::SaveActionAutosaveInPlace:
            m_context->hasNewBackupFileUrl = true;
            m_context->newBackupFileUrl = m_url;
            break;
        case QDocument::SaveActionSaveAs:
            // A titled document takes a new session: its old folder keeps what it had, and the
            // read-back records the new file in the new one.
            if (m_context->documentUrl.isEmpty())
                copyToBackup(QBackupDocument::LastOpenedFile);
            break;
        default:
            break;
        }
    }

    void copyToBackup(QBackupDocument::QBackupFileSuffix suffix)
    {
        if (m_context->backupFolderUrl.isEmpty())
            return;
        QError* local = nullptr;
        const RVFolder* folder = m_context->backupFolder(&local);
        const QString name = DocumentFiles::backupFileName(
            m_url.fileName(QUrl::FullyDecoded), QBackupDocument::backupFileSuffixString(suffix));
        if (!folder || !DocumentFiles::copyIntoFolder(m_targetPath, *folder, name, &local)) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: the saved file has no \"%2\" copy: %3")
                    .arg(m_context->sessionName, QBackupDocument::backupFileSuffixString(suffix),
                        local ? local->message : QString()),
                __LINE__);
        }
        delete local;
    }

    // The autosave a Save makes stale.
    void removeAutosave()
    {
        if (m_context->backupFileUrl.isEmpty())
            return;
        const QString path = DocumentFiles::localPath(m_context->backupFileUrl);
        QError* local = nullptr;
        QString refusal;
        bool removed = true;
        if (DocumentFiles::isInFolder(path, DocumentFiles::localPath(m_context->backupFolderUrl))) {
            const RVFolder* folder = m_context->backupFolder(&local);
            const QString name = QFileInfo(path).fileName();
            QString reason;
            if (!folder)
                refusal = local ? local->message : QString();
            else if (folder->exists(name))
                removed = folder->remove(name, &reason);
        } else {
            const QString link = DocumentFiles::linkOnBackupPath(QFileInfo(path).path());
            if (!link.isEmpty())
                refusal = DocumentFiles::linkedBackupFolderText(link);
            else if (QFileInfo::exists(path))
                removed = QFile::remove(path);
        }
        delete local;
        if (!refusal.isEmpty()) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: the autosaved file is left alone: %2")
                    .arg(m_context->sessionName, refusal),
                __LINE__);
        } else if (!removed) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: unable to remove backup file.")
                    .arg(m_context->sessionName),
                __LINE__);
        }
    }

    QDocument* const m_document;
    WriteContext* const m_context;
    const QUrl m_url;
    const QString m_typeName;
    const QDocument::SaveActionType m_saveType;
    QError** const m_error;
    const QString m_documentPath;
    const QString m_targetPath;
    const bool m_targetInFolder;
    // The temporary copy's name in the backup folder; empty without a copy.
    QString m_temporaryName;
    bool m_keepTemporary = false;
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

QString localized(const char* key)
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key));
}

QString threadAddress()
{
    return QString::asprintf("%8p", static_cast<void*>(QThread::currentThread()));
}

bool isAutosave(QDocument::SaveActionType saveType)
{
    return saveType == QDocument::SaveActionAutosaveElsewhere
        || saveType == QDocument::SaveActionAutosaveInPlace;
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
    const QDocumentSave::WriteContext* context = QDocumentSave::contextOf(this);
    if (!context)
        return QString();
    if (m_discardCount.loadAcquire() != context->discardCount)
        return tr("the document was closed without saving");
    // Removed, not replaced: a link in its place is refused as a failure.
    const QString folder = DocumentFiles::localPath(context->backupFolderUrl);
    const QFileInfo info(folder);
    if (context->backupFolderExisted && DocumentFiles::isInFolder(path, folder) && !info.isDir()
        && !info.isSymLink())
        return tr("its backup folder %1 was removed").arg(folder);
    return QString();
}

bool QDocument::skipWrite(const QString& path, QError** error)
{
    const QString reason = skippedWriteReason(path);
    if (reason.isEmpty())
        return false;
    QDocumentSave::contextOf(this)->skipped = reason;
    CorvanConstants::makeError(
        error, tr("Nothing was written to %1: %2.").arg(path, reason), -1, kPopUpErrorType);
    return true;
}

bool QDocument::backupFolderForWrite(const QString& path, const RVFolder** folder, QError** error)
{
    *folder = nullptr;
    QDocumentSave::WriteContext* context = QDocumentSave::contextOf(this);
    if (!context
        || !DocumentFiles::isInFolder(path, DocumentFiles::localPath(context->backupFolderUrl)))
        return true;
    *folder = context->backupFolder(error);
    return *folder != nullptr;
}

QString QDocument::writingSessionName() const
{
    const QDocumentSave::WriteContext* context = QDocumentSave::contextOf(this);
    return context ? context->sessionName : getSessionName();
}

// --- The safe write ---

bool QDocument::writeSafelyToURL(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, CorvanConstants::QError** p_outError)
{
    QDocumentSave::WriteScope scope(this);
    QMutexLocker lock(&m_mutex);
    log(QLogger::Trace,
        QStringLiteral("Session %1: running from thread [%2]")
            .arg(scope.context().sessionName, threadAddress()),
        "writeSafelyToURL", __LINE__);
    return QDocumentSave::SafeWrite(
        this, &scope.context(), p_url, p_typeName, p_saveType, p_outError)
        .run();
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

// --- Writes on the pool ---

void QDocument::waitForPoolWrites()
{
    m_poolWrites->waitForAll();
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
        m_poolWrites->start(write, [this, url, typeName, saveType, flight](bool result) {
            finishSave(url, typeName, saveType, result, flight);
        });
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
        if (!m_poolWrites->isReleased())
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
