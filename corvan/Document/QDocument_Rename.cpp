#include "QDocument.h"

#include "DocumentFiles.h"
#include "QApplicationMessage.h"
#include "QLoggerLevel.h"
#include "RVStringUtils.h"

#include <QFileInfo>
#include <QJsonObject>

// Renaming and moving the document's file; its backups follow the new name. A target that
// already names a file is refused: nothing is overwritten.

namespace {

constexpr int kPopUpErrorType = 3;

QString localized(const char* key)
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key));
}

} // namespace

QUrl QDocument::renameFile(const QUrl& fileUrl, const QUrl& newUrl)
{
    QJsonObject metadata;
    QError* error = nullptr;
    if (!readMetadata(fileUrl, metadata, &error)) {
        log(QLogger::Error,
            QStringLiteral("Session %1: error while reading document's on-disk file %2 (code: %3).")
                .arg(getSessionName(), error ? error->message : QString())
                .arg(error ? error->code : 0),
            "renameFile", __LINE__);
        presentRenameFailure(error, "DOC_READ_ERR");
        return QUrl();
    }

    metadata.insert(QStringLiteral("path"), DocumentFiles::localPath(newUrl));
    metadata.insert(QStringLiteral("name"), newUrl.fileName(QUrl::FullyDecoded));
    if (!writeMetadata(fileUrl, metadata, &error)) {
        if (!error) {
            CorvanConstants::makeError(
                &error, tr("The file could not be renamed."), -1, kPopUpErrorType);
        }
        log(QLogger::Error,
            QStringLiteral(
                "Session %1: error writing metadata to the document's on-disk file %2 (code: %3).")
                .arg(getSessionName(), error->message)
                .arg(error->code),
            "renameFile", __LINE__);
        error->type = kPopUpErrorType;
        presentRenameFailure(error, "DOC_WRITE_ERR");
        return QUrl();
    }
    delete error;
    return newUrl;
}

void QDocument::presentRenameFailure(QError* error, const char* textKey)
{
    if (!error)
        CorvanConstants::makeError(&error, QString(), -1, kPopUpErrorType);
    QApplicationMessage::presentErrorMessage(error, localized("DOC_RENAME_ERR"),
        textKey ? localized(textKey) : QString(), m_windowControllers, this, nullptr, true);
}

bool QDocument::renameDocument(const QString& p_displayName)
{
    if (p_displayName.isEmpty())
        return false;
    // A name typed by the user stays one name in the file's folder: "../x" or "a/b" would move
    // the file, and its backups out of the session's folder.
    if (!DocumentFiles::isPlainName(p_displayName)) {
        log(QLogger::Error,
            QStringLiteral("Session %1: refused file name %2.")
                .arg(getSessionName(), p_displayName),
            "renameDocument", __LINE__);
        QError* error = nullptr;
        CorvanConstants::makeError(
            &error, tr("\"%1\" is not a valid file name.").arg(p_displayName), -1, kPopUpErrorType);
        presentRenameFailure(error, nullptr);
        return false;
    }
    if (fileUrlRef().isEmpty() || m_fileType.isEmpty()) {
        emit openFileDialog(ActionSaveAs);
        return false;
    }

    const QString newName = RVStringUtils::stringWithExtension(p_displayName, m_fileType);
    const QUrl newUrl = DocumentFiles::siblingUrl(fileUrlRef(), newName);
    if (renameFile(fileUrlRef(), newUrl).isEmpty())
        return false;
    setFileUrl(newUrl);
    renameBackups(newName, true);
    emit updateBackupDocuments();
    return true;
}

void QDocument::moveDocument()
{
    if (fileUrlRef().isEmpty() || m_fileType.isEmpty())
        emit openFileDialog(ActionSaveAs);
    else
        emit openFileDialog(ActionMoveTo);
}

void QDocument::moveToUrl(const QUrl& url)
{
    // A URL whose path does not come back exactly would move the file under another name.
    const QString problem = DocumentFiles::exactPathProblem(url);
    if (!problem.isEmpty()) {
        log(QLogger::Error,
            QStringLiteral("Session %1: nothing moved to %2: %3")
                .arg(getSessionName(), url.toString(), problem),
            "moveToUrl", __LINE__);
        QError* error = nullptr;
        CorvanConstants::makeError(&error, problem, -1, kPopUpErrorType);
        presentRenameFailure(error, nullptr);
        return;
    }
    if (renameFile(fileUrlRef(), url).isEmpty())
        return;
    setFileUrl(url);
    // The autosave file keeps its name in m_backupFileUrl until the next autosave or save.
    renameBackups(url.fileName(QUrl::FullyDecoded), false);
    emit updateBackupDocuments();
}

void QDocument::renameBackups(const QString& fileName, bool followAutosave)
{
    cleanQBackupDocuments(false);
    const QVariantList versions = getBackupFileVersions();
    for (const QVariant& version : versions) {
        if (auto* backup = qobject_cast<QBackupDocument*>(version.value<QObject*>()))
            m_backupDocuments.append(backup);
    }

    const QList<QBackupDocument*> entries = m_backupDocuments;
    for (QBackupDocument* backup : entries) {
        const QUrl target = DocumentFiles::siblingUrl(backup->getFileUrl(),
            DocumentFiles::backupFileName(
                fileName, QBackupDocument::backupFileSuffixString(backup->getSuffix())));
        // A failure has been reported; the other backups are still renamed.
        const bool renamed = !renameFile(backup->getFileUrl(), target).isEmpty();
        // Only a file that now carries the name: a refused target is another file.
        if (renamed && followAutosave && backup->getSuffix() == QBackupDocument::LastAutosavedFile
            && !backupFileUrlRef().isEmpty())
            setBackupFileUrl(target);
    }
}
