#include "QDocument.h"

#include "DocumentFiles.h"
#include "QApplicationMessage.h"
#include "QLoggerLevel.h"
#include "RVFileUtils.h"

#include <QFileInfo>
#include <QJsonValue>
#include <QMimeDatabase>
#include <QPointer>

// Reading and writing the document's file, its metadata and the outside-change question.

namespace {

constexpr int kPopUpErrorType = 3;
constexpr int kNoFileCode = 10;
constexpr int kReadable = 1;
constexpr int kWritable = 2;

QString localized(const char* key)
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key));
}

bool unsupportedType(QDocument::QError** error, const QString& typeName)
{
    CorvanConstants::makeError(
        error, localized("UNSUPPORTED_TYPE").arg(typeName), -1, kPopUpErrorType);
    return false;
}

} // namespace

bool QDocument::onDocumentCreatedWithUrl(const QString& typeName, const QUrl& url, QError** error)
{
    // Decided on the result alone: a document that could not read its file never takes the
    // file's URL, with or without an error record, or a later save would write its empty
    // content over the user's file.
    QError* local = nullptr;
    const bool ok = readFromUrl(url, typeName, error ? error : &local);
    delete local;
    if (!ok)
        return true;
    setFileUrl(url);
    setFileType(typeName);
    updateMetadata(false, QUrl(), QString(), SaveActionSave);
    return false;
}

QByteArray* QDocument::getDataOfType(const QString& typeName, QError** error)
{
    CorvanConstants::makeError(error,
        QStringLiteral("Getting data: type: %1.").arg(typeName), -1, kPopUpErrorType);
    return nullptr;
}

bool QDocument::readFromData(QByteArray* data, const QString& typeName, QError** error)
{
    CorvanConstants::makeError(error,
        QStringLiteral("Data read: type: %1, size: %2.").arg(typeName).arg(data ? data->size() : 0),
        -1, kPopUpErrorType);
    return false;
}

bool QDocument::readFromUrl(const QUrl& url, const QString& typeName, QError** error)
{
    if (!documentReadableTypes().contains(typeName, Qt::CaseSensitive))
        return unsupportedType(error, typeName);
    if (!readFromFile(DocumentFiles::localPath(url), typeName, error))
        return false;
    // The read stands without its record: a document is not refused for a backup that cannot
    // be made (no data folder, a read-only or full one).
    QError* copyError = nullptr;
    if (!QBackupDocument::writeUrlToBackupFolder(url, obtainBackupFolderUrl(),
            QBackupDocument::LastOpenedFile, QString(), nullptr, &copyError)) {
        log(QLogger::Warning,
            QStringLiteral("Session %1: the opened file has no backup: %2")
                .arg(getSessionName(), copyError ? copyError->message : QString()),
            "readFromUrl", __LINE__);
    }
    delete copyError;
    return true;
}

bool QDocument::readFromFile(const QString& path, const QString& typeName, QError** error)
{
    // What a document writes it reads back: content that converts to no bytes is saved as an
    // empty file, which the file helper refuses for its other callers.
    const QFileInfo info(path);
    if (info.isFile() && info.isReadable() && info.size() == 0) {
        QByteArray empty;
        return readFromData(&empty, typeName, error);
    }
    QByteArray* data = nullptr;
    if (!RVFileUtils::readDataFromPath(path, &data, QIODevice::Text, error))
        return false;
    const bool ok = readFromData(data, typeName, error);
    delete data;
    return ok;
}

bool QDocument::writeToUrl(const QUrl& url, const QString& typeName, QError** error)
{
    if (!documentWritableTypes().contains(typeName, Qt::CaseSensitive))
        return unsupportedType(error, typeName);
    return writeToFile(DocumentFiles::localPath(url), typeName, error);
}

bool QDocument::writeToFile(const QString& path, const QString& typeName, QError** error)
{
    // Decided by this write alone: a record the caller's holder already has is replaced only
    // when this write fails.
    QError* local = nullptr;
    const auto fail = [error, &local]() {
        if (error) {
            delete *error;
            *error = local;
        } else {
            delete local;
        }
        return false;
    };
    QByteArray* data = getDataOfType(typeName, &local);
    if (!data || local) {
        delete data;
        return fail();
    }

    // A safe write of a document thrown away, or into a backup folder removed, since it was
    // asked for writes nothing.
    if (skipWrite(path, &local)) {
        delete data;
        return fail();
    }
    // Written beside the file and renamed over it once complete: a failed write (a full disk)
    // leaves the user's file as it was. A file of the running safe write's backup folder is
    // written through the folder that write opened, never through a link that took its place.
    const RVFolder* folder = nullptr;
    bool written = backupFolderForWrite(path, &folder, &local);
    if (written && folder) {
        written
            = DocumentFiles::writeIntoFolder(*folder, QFileInfo(path).fileName(), *data, &local);
    } else if (written) {
        written = DocumentFiles::writeFileAtomically(
            path, *data, &local, DocumentFiles::ReadOnlyTarget::Refuse);
    }
    delete data;
    if (written) {
        log(QLogger::Info,
            QStringLiteral("Session %1: write to document disk file successful")
                .arg(writingSessionName()),
            "writeToFile", __LINE__);
        delete local;
        return true;
    }
    log(QLogger::Error,
        QStringLiteral("Session %1: error while writing to document disk file %2 (%3)")
            .arg(writingSessionName(), path, local ? local->message : QString()),
        "writeToFile", __LINE__);
    return fail();
}

bool QDocument::readMetadata(const QUrl& url, QJsonObject& metadata, QError** error)
{
    const QString path = DocumentFiles::localPath(url);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        CorvanConstants::makeError(error, localized("NO_FILE"), kNoFileCode, kPopUpErrorType);
        return false;
    }
    metadata.insert(QStringLiteral("path"), path);
    metadata.insert(QStringLiteral("mimeType"), QMimeDatabase().mimeTypeForFile(path).name());
    metadata.insert(QStringLiteral("name"), info.fileName());
    metadata.insert(QStringLiteral("createdTime"), info.birthTime().toString(Qt::ISODate));
    metadata.insert(QStringLiteral("modifiedTime"), info.lastModified().toString(Qt::ISODate));
    metadata.insert(QStringLiteral("permission"),
        (info.isReadable() ? kReadable : 0) + (info.isWritable() ? kWritable : 0));
    return true;
}

bool QDocument::writeMetadata(const QUrl& url, const QJsonObject& metadata, QError** error)
{
    const QString source = DocumentFiles::localPath(url);
    const QString target = metadata.value(QStringLiteral("path")).toString();
    if (target == source)
        return true;
    // An existing target is refused: renaming never replaces another file.
    return DocumentFiles::renameFile(source, target, error);
}

bool QDocument::updateMetadata(bool p_checkOutsideChanges, const QUrl& p_url,
    const QString& p_typeName, QDocument::SaveActionType p_saveType)
{
    if (fileUrlRef().isEmpty() || m_fileType.isEmpty())
        return true;

    QJsonObject metadata;
    QError* error = nullptr;
    if (!readMetadata(fileUrlRef(), metadata, &error)) {
        const int code = error ? error->code : 0;
        log(QLogger::Error,
            QStringLiteral("Session %1: error while reading document's on-disk file %2 (code: %3).")
                .arg(getSessionName(), error ? error->message : QString())
                .arg(code),
            "updateMetadata", __LINE__);
        if (code == kNoFileCode) {
            QApplicationMessage::presentBasicMessage(localized("DOC_CHANGES"),
                localized("NO_DOC_FILE"), -1, QApplicationMessage::Level_Warn,
                QApplicationMessage::Type_Popup, localized("OK"), m_windowControllers, this,
                [](const QVariant&, QObject* parent) {
                    if (auto* document = qobject_cast<QDocument*>(parent))
                        emit document->openFileDialog(ActionSaveAs);
                },
                QVariant());
        }
        delete error;
        return false;
    }

    const QDateTime fileDate = QDateTime::fromString(
        metadata.value(QStringLiteral("modifiedTime")).toString(), Qt::ISODate);
    // The date is to the second: a change within the same second shows in the file's time at
    // the file system's resolution or in its size.
    const DocumentFiles::FileStamp stamp
        = DocumentFiles::fileStamp(DocumentFiles::localPath(fileUrlRef()));
    const DocumentFiles::FileStamp seen {m_fileModifiedNs, m_fileSize};
    const bool changed = m_fileModificationDate != fileDate
        || (seen.isValid() && stamp.isValid() && stamp != seen);
    bool result = true;
    if (p_checkOutsideChanges && !m_fileModificationDate.isNull() && changed) {
        askAboutOutsideChange(p_url, p_typeName, p_saveType);
        result = false;
    } else {
        setFileModificationDate(fileDate);
        m_fileModifiedNs = stamp.modifiedNs;
        m_fileSize = stamp.size;
    }

    const int permission = metadata.value(QStringLiteral("permission")).toInt(0) & 3;
    bool readonly = m_isReadonly;
    if (permission == (kReadable | kWritable))
        readonly = false;
    else if (permission == kReadable)
        readonly = true;
    if (readonly != m_isReadonly) {
        m_isReadonly = readonly;
        emit readonlyChanged();
    }
    return result;
}

void QDocument::askAboutOutsideChange(
    const QUrl& url, const QString& typeName, SaveActionType saveType)
{
    const QVariantList context {QVariant(url), QVariant(typeName), QVariant::fromValue(saveType)};
    QApplicationMessage::presentConfirmMessage(localized("DOC_CHANGES"),
        localized("DOC_OUTSIDE_CHANGES"), -1, QApplicationMessage::Level_Warn,
        QApplicationMessage::Type_Popup, qMakePair(localized("CONTINUE"), localized("DOC_RELOAD")),
        m_windowControllers, this,
        [](CorvanConstants::RVBOOL answer, const QVariant& answerContext, QObject* parent) {
            if (auto* document = qobject_cast<QDocument*>(parent))
                document->onOutsideChangeAnswered(answer, answerContext);
        },
        context);
    log(QLogger::Info,
        QStringLiteral("Session %1: outside change has been detected on the document's file!")
            .arg(getSessionName()),
        "updateMetadata", __LINE__);
}

void QDocument::onOutsideChangeAnswered(CorvanConstants::RVBOOL answer, const QVariant& context)
{
    if (answer == CorvanConstants::RVYES) {
        // "Continue": the save goes ahead over the outside change.
        const QVariantList values = context.toList();
        if (values.size() < 3)
            return;
        QVariant saveType = values.at(2);
        const SaveActionType action = saveType.convert(qMetaTypeId<SaveActionType>())
            ? saveType.value<SaveActionType>()
            : SaveActionSave;
        saveToUrlForSaveAction(values.at(0).toUrl(), values.at(1).toString(), action, false);
        return;
    }

    // "Reload Document".
    QError* error = nullptr;
    if (readFromUrl(fileUrlRef(), m_fileType, &error)) {
        delete error;
        updateChangeCount(DocumentChangeType::ChangeCleared);
        emit updateData(false, QUrl(), QString(), SaveActionSave);
        return;
    }
    QApplicationMessage::presentErrorMessage(
        error, QString(), QString(), m_windowControllers, this, nullptr, true);
}

bool QDocument::writeToBackupFileUrl(const QUrl& url, const QUrl& backupUrl, QError** error)
{
    // The older backup is replaced only by a complete copy.
    return DocumentFiles::copyFileAtomically(
        DocumentFiles::localPath(url), DocumentFiles::localPath(backupUrl), error);
}
