#include "QDocument.h"

#include "DocumentFiles.h"
#include "QApplicationMessage.h"
#include "QLoggerLevel.h"
#include "RVFileUtils.h"
#include "RVStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

// The safe write and the save flows: Save, Save As, Export As and the pipeline every save
// (autosave included) goes through.

namespace QDocumentSave {

// A new backup-file URL found by a safe write. A write changes no field of the document: the
// URL travels to the completion, which sets it on the document's thread.
struct BackupFileDelivery
{
    bool set = false;
    QUrl url;
};

// The delivery of the save running on this thread, if any.
thread_local BackupFileDelivery* t_delivery = nullptr;

class DeliveryScope
{
public:
    explicit DeliveryScope(BackupFileDelivery* delivery) : m_previous(t_delivery)
    {
        t_delivery = delivery;
    }
    ~DeliveryScope() { t_delivery = m_previous; }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    BackupFileDelivery* m_previous;
};

} // namespace QDocumentSave

namespace {

constexpr int kPopUpErrorType = 3;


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


} // namespace

// --- The safe write ---

bool QDocument::writeSafelyToURL(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, CorvanConstants::QError** p_outError)
{
    bool result = false;
    bool hasNewBackupFileUrl = false;
    QUrl newBackupFileUrl;
    {
        // Nothing below processes events or emits: a queued save cannot come back in here.
        QMutexLocker lock(&m_mutex);
        log(QLogger::Trace,
            QStringLiteral("Session %1: running from thread [%2]")
                .arg(getSessionName(), threadAddress()),
            "writeSafelyToURL", __LINE__);

        const QUrl documentUrl = fileUrlRef();
        const QString documentPath = DocumentFiles::localPath(documentUrl);
        // On a pool thread the folder was computed before the write started.
        const QUrl folder = QThread::currentThread() == thread() ? obtainBackupFolderUrl()
                                                                 : backupFolderUrlRef();

        QString temporaryPath;
        if (makesTemporaryBackup(p_saveType) && !documentUrl.isEmpty()) {
            QError* local = nullptr;
            const QString name
                = freeTemporaryName(folder, documentUrl.fileName(QUrl::FullyDecoded));
            if (!QBackupDocument::writeUrlToBackupFolder(documentUrl, folder,
                    QBackupDocument::TemporaryFile, name, &temporaryPath, &local)) {
                log(QLogger::Warning,
                    QStringLiteral("Session %1: error writing to temporary backup file: %2")
                        .arg(getSessionName(), local ? local->message : QString()),
                    "writeSafelyToURL", __LINE__);
                temporaryPath.clear();
            }
            delete local;
        }

        result = writeToUrlForSaveAction(p_url, p_typeName, p_saveType, documentUrl, p_outError);

        bool keepTemporary = false;
        if (!result) {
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
                            .arg(getSessionName(),
                                restoreError ? restoreError->message : QString(), temporaryPath),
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
        } else {
            switch (p_saveType) {
            case SaveActionSave:
                // A subclass that keeps its backup file keeps its autosave and its URL.
                if (!keepsBackupFile()) {
                    const QString backupPath = DocumentFiles::localPath(backupFileUrlRef());
                    if (!backupFileUrlRef().isEmpty() && QFileInfo::exists(backupPath)
                        && !QFile::remove(backupPath)) {
                        log(QLogger::Warning,
                            QStringLiteral("Session %1: unable to remove backup file.")
                                .arg(getSessionName()),
                            "writeSafelyToURL", __LINE__);
                    }
                    hasNewBackupFileUrl = true;
                    newBackupFileUrl = QUrl();
                }
                if (!folder.isEmpty()) {
                    result = QBackupDocument::writeUrlToBackupFolder(p_url, folder,
                        QBackupDocument::LastSavedFile, QString(), nullptr, p_outError);
                }
                break;
            case SaveActionAutosaveElsewhere:
            case SaveActionAutosaveInPlace:
                hasNewBackupFileUrl = true;
                newBackupFileUrl = p_url;
                break;
            case SaveActionSaveAs:
                // A titled document takes a new session: its old folder keeps what it had, and
                // the read-back records the new file in the new one.
                if (documentUrl.isEmpty() && !folder.isEmpty()) {
                    result = QBackupDocument::writeUrlToBackupFolder(p_url, folder,
                        QBackupDocument::LastOpenedFile, QString(), nullptr, p_outError);
                }
                break;
            default:
                break;
            }
        }

        if (!keepTemporary && !temporaryPath.isEmpty() && QFileInfo::exists(temporaryPath)
            && !QFile::remove(temporaryPath)) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: unable to remove temporary backup file.")
                    .arg(getSessionName()),
                "writeSafelyToURL", __LINE__);
        }
    }
    if (hasNewBackupFileUrl)
        deliverBackupFileUrl(newBackupFileUrl);
    return result;
}

void QDocument::deliverBackupFileUrl(const QUrl& url)
{
    if (QDocumentSave::t_delivery) {
        QDocumentSave::t_delivery->set = true;
        QDocumentSave::t_delivery->url = url;
        return;
    }
    if (QThread::currentThread() == thread()) {
        setBackupFileUrl(url);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, url]() { setBackupFileUrl(url); }, Qt::QueuedConnection);
}

// --- The save flows: not provided yet. ---

void QDocument::saveDocument() { }

void QDocument::saveDocumentAs() { }

void QDocument::exportDocumentAs() { }

void QDocument::onFileDialogClosed(
    QDocument::DocumentAction p_action, const QUrl& p_folder, const QList<QUrl>& p_urls)
{
    Q_UNUSED(p_action)
    Q_UNUSED(p_folder)
    Q_UNUSED(p_urls)
}

void QDocument::onSaveDocumentAs(const QUrl& p_url, const QString& p_typeName)
{
    Q_UNUSED(p_url)
    Q_UNUSED(p_typeName)
}

void QDocument::saveToUrlForSaveAction(
    const QUrl& url, const QString& typeName, SaveActionType saveType, bool checkOutsideChanges)
{
    Q_UNUSED(url)
    Q_UNUSED(typeName)
    Q_UNUSED(saveType)
    Q_UNUSED(checkOutsideChanges)
}

void QDocument::onSaveToUrlForSaveActionFinished(const QUrl& p_url, const QString& p_typeName,
    QDocument::SaveActionType p_saveType, bool p_hasError, CorvanConstants::QError* p_error)
{
    Q_UNUSED(p_url)
    Q_UNUSED(p_typeName)
    Q_UNUSED(p_saveType)
    Q_UNUSED(p_hasError)
    Q_UNUSED(p_error)
}

void QDocument::onSaveDocumentAsIsAboutToFinished(const QUrl& p_url, const QString& p_typeName)
{
    Q_UNUSED(p_url)
    Q_UNUSED(p_typeName)
}

void QDocument::updateChangeCountForSaveAction(SaveActionType saveType)
{
    Q_UNUSED(saveType)
}

QString QDocument::getLocalizedSaveAction(SaveActionType saveType) const
{
    Q_UNUSED(saveType)
    return QString();
}
