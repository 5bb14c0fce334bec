#include "QDocument.h"

#include "DocumentFiles.h"
#include "QApplicationMessage.h"
#include "QLoggerLevel.h"
#include "RVFileUtils.h"
#include "RVFolder.h"
#include "RVStringUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Recovery of autosaved work left by an earlier run of the session, and reverting the document
// to one of its backups.

namespace {

constexpr int kPopUpErrorType = 3;
constexpr int kRecoveryQuestionTag = 3;
constexpr int kRevertQuestionTag = 2;

QString localized(const char* key)
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key));
}

QPair<QString, QString> yesNo()
{
    return qMakePair(localized("YES"), localized("NO"));
}

QBackupDocument* backupFromVariant(const QVariant& value)
{
    QObject* object = nullptr;
    if (QMetaType::typeFlags(value.userType()).testFlag(QMetaType::PointerToQObject)) {
        object = value.value<QObject*>();
    } else {
        QVariant converted = value;
        if (converted.convert(qMetaTypeId<QBackupDocument*>()))
            object = converted.value<QBackupDocument*>();
    }
    return qobject_cast<QBackupDocument*>(object);
}

// Removes the autosaves the user chose not to restore, and says why those that stay could not
// be removed, a sentence each (empty when none stays). Through a linked backup folder nothing is
// removed. A name that no longer holds an autosave (gone meanwhile, or a folder, which is never
// removed as a file) leaves nothing to say.
QString removeDeclinedAutosaves(const QStringList& paths, const QString& linkedFolder)
{
    if (!linkedFolder.isEmpty())
        return DocumentFiles::linkedBackupFolderText(linkedFolder);
    QString reasons;
    for (const QString& path : paths) {
        QDocument::QError* error = nullptr;
        const bool removed = RVFileUtils::removeFile(path, &error);
        const QFileInfo info(path);
        if (!removed && (info.isSymLink() || (info.exists() && !info.isDir()))) {
            reasons
                = RVStringUtils::stringByAppendingSentence(reasons, error ? error->message : path);
        }
        delete error;
    }
    return reasons;
}

bool readWholeFile(const QString& path, QByteArray& data, QDocument::QError** error)
{
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        data = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    CorvanConstants::makeError(error,
        QObject::tr("The document's file %1 could not be read: %2.")
            .arg(QFileInfo(path).fileName(), file.errorString()),
        -1, kPopUpErrorType);
    return false;
}

} // namespace

// --- Recovery ---

void QDocument::inspectApplicationBackupFiles()
{
    if (isAutosaving())
        setAutosaving(false);
    cleanQBackupDocuments(false);

    // While the user has not answered, the candidate stays unasked about and autosave stays off:
    // its next write would go to the candidate's own name.
    const bool asking = !m_pendingRecoveryUrl.isEmpty();
    QList<QBackupDocument*> collected;
    const QVariantList versions = getBackupFileVersions();
    for (const QVariant& version : versions) {
        QBackupDocument* backup = backupFromVariant(version);
        if (!backup)
            continue;
        m_backupDocuments.append(backup);
        if (!asking && backup->getSuffix() == QBackupDocument::LastAutosavedFile
            && backupFileUrlRef().isEmpty())
            collected.append(backup);
    }

    if (collected.isEmpty()) {
        if (!asking) {
            setAutosaving(true);
            scheduleAutosaving();
        }
        removeStaleTemporaryCopies();
        emit backupDocumentsChanged();
        return;
    }

    std::stable_sort(collected.begin(), collected.end(),
        [](const QBackupDocument* first, const QBackupDocument* second) {
            return first->getLastModificationDate() < second->getLastModificationDate();
        });
    // The answer carries paths, not the list's objects: the list may be rebuilt before it.
    QStringList paths;
    for (const QBackupDocument* backup : qAsConst(collected))
        paths << DocumentFiles::localPath(backup->getFileUrl());
    const QString chosen = DocumentFiles::localPath(collected.last()->getFileUrl());
    m_pendingRecoveryUrl = collected.last()->getFileUrl();
    log(QLogger::Info,
        QStringLiteral("Session %1: an autosaved document exists.").arg(getSessionName()),
        "inspectApplicationBackupFiles", __LINE__);

    QApplicationMessage::presentConfirmMessage(
        localized("DOC_RECOVERY"), localized("DOC_RECOVERY_MSG").arg(getSessionName()),
        kRecoveryQuestionTag, QApplicationMessage::Level_Warn, QApplicationMessage::Type_Popup,
        yesNo(), m_windowControllers, this,
        [chosen, paths](CorvanConstants::RVBOOL answer, const QVariant&, QObject* parent) {
            if (auto* document = qobject_cast<QDocument*>(parent))
                document->onRecoveryAnswered(answer, chosen, paths);
        },
        QVariant());
    removeStaleTemporaryCopies();
    emit backupDocumentsChanged();
}

void QDocument::removeStaleTemporaryCopies()
{
    if (m_backupDocuments.isEmpty() || refusesLinkedBackupFolder("inspectApplicationBackupFiles"))
        return;
    // A running safe write holds the lock and may still need its copy.
    if (!m_mutex.tryLock())
        return;
    const QString documentPath = DocumentFiles::localPath(fileUrlRef());
    const QList<QBackupDocument*> entries = m_backupDocuments;
    for (QBackupDocument* backup : entries) {
        if (backup->getSuffix() != QBackupDocument::TemporaryFile)
            continue;
        // A copy that differs from the file may hold its last good content (a write that
        // damaged the file and could not repair it): it stays, listed for a revert.
        const QString path = DocumentFiles::localPath(backup->getFileUrl());
        if (!DocumentFiles::haveSameContent(path, documentPath)
            || !RVFileUtils::removeFile(path, nullptr))
            continue;
        log(QLogger::Info,
            QStringLiteral("Session %1: removed the temporary copy %2 left by an unfinished save.")
                .arg(getSessionName(), QFileInfo(path).fileName()),
            "inspectApplicationBackupFiles", __LINE__);
        m_backupDocuments.removeOne(backup);
        delete backup;
    }
    m_mutex.unlock();
}

void QDocument::onRecoveryAnswered(
    CorvanConstants::RVBOOL answer, const QString& chosenPath, const QStringList& collectedPaths)
{
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    m_pendingRecoveryUrl = QUrl();
    const QUrl chosenUrl = DocumentFiles::urlForLocalPath(chosenPath);

    if (answer == CorvanConstants::RVYES) {
        const QFileInfo chosenInfo(chosenPath);
        if (!chosenInfo.exists() && !chosenInfo.isSymLink()) {
            // Gone meanwhile: nothing to restore, and nothing else is touched.
            inspectApplicationBackupFiles();
            return;
        }
        setBackupFileUrl(chosenUrl);
        QBackupDocument* chosen = nullptr;
        for (QBackupDocument* backup : qAsConst(m_backupDocuments)) {
            if (DocumentFiles::isSameFile(
                    DocumentFiles::localPath(backup->getFileUrl()), chosenPath)) {
                chosen = backup;
                break;
            }
        }
        if (!chosen && !RVFolder::refusalAt(chosenPath).isEmpty()) {
            // No longer a file of its own (a folder, a pipe, a link took its name): the revert
            // refuses it and says why, once. The listing never offers it again.
            onRevertAnswered(CorvanConstants::RVYES, QVariant(chosenUrl));
        } else {
            if (!chosen) {
                // Listed elsewhere (the session has changed): the list owns a new entry for it.
                chosen = new QBackupDocument(
                    QBackupDocument::LastAutosavedFile, chosenUrl, chosenInfo.lastModified());
                m_backupDocuments.append(chosen);
                emit backupDocumentsChanged();
            }
            revertDocumentToSaved(chosen, false);
        }
        setAutosaving(true);
        scheduleAutosaving();
        return;
    }

    setBackupFileUrl(chosenUrl);
    const QString kept = removeDeclinedAutosaves(collectedPaths,
        DocumentFiles::linkOnBackupPath(DocumentFiles::localPath(backupFolderUrlRef())));
    if (!kept.isEmpty()) {
        // Said where the question was asked; the answer is not asked again.
        const QString text
            = tr("The autosaved work of session %1 that was not restored could not be removed.")
                  .arg(getSessionName());
        log(QLogger::Error, RVStringUtils::stringByAppendingSentence(text, kept), "operator()",
            __LINE__);
        QError* error = nullptr;
        CorvanConstants::makeError(&error, kept, -1, kPopUpErrorType);
        QApplicationMessage::presentErrorMessage(
            error, localized("DOC_RECOVERY"), text, m_windowControllers, this, nullptr, true);
    }
    setAutosaving(true);
    scheduleAutosaving();
}

// --- Revert ---

void QDocument::revertDocumentToSaved(QBackupDocument* p_document, bool p_withWarning)
{
    if (!p_document)
        return;
    const QString label
        = CorvanConstants::qLocalizedString(p_document->getKeyForBackupFileSuffixTranslation());
    log(QLogger::Trace,
        QStringLiteral("Session %1: reverting document to: %2 [%3]")
            .arg(getSessionName(), label,
                p_document->getLastModificationDate().toString(
                    CorvanConstants::kXMLDateAndTimeFormat)),
        "revertDocumentToSaved", __LINE__);
    const QVariant context(p_document->getFileUrl());

    if (!p_withWarning) {
        onRevertAnswered(CorvanConstants::RVYES, context);
        return;
    }
    QApplicationMessage::presentConfirmMessage(
        localized("DOC_RESTORATION"), localized("DOC_REVERT").arg(label), kRevertQuestionTag,
        QApplicationMessage::Level_Warn, QApplicationMessage::Type_Popup, yesNo(),
        m_windowControllers, this,
        [](CorvanConstants::RVBOOL answer, const QVariant& answerContext, QObject* parent) {
            if (auto* document = qobject_cast<QDocument*>(parent))
                document->onRevertAnswered(answer, answerContext);
        },
        context);
}

void QDocument::onRevertAnswered(CorvanConstants::RVBOOL answer, const QVariant& context)
{
    if (answer != CorvanConstants::RVYES)
        return;
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    const QUrl url = context.userType() == QMetaType::QUrl ? context.toUrl() : QUrl();
    QError* error = nullptr;
    if (revertToUrl(url, m_fileType, &error)) {
        delete error;
        updateChangeCount(DocumentChangeType::ChangeCleared);
        return;
    }
    if (!error) {
        CorvanConstants::makeError(
            &error, tr("The document could not be restored."), -1, kPopUpErrorType);
    }
    log(QLogger::Error,
        QStringLiteral("Session %1: %2 (code: %3).")
            .arg(getSessionName(), error->message)
            .arg(error->code),
        "operator()", __LINE__);
    QApplicationMessage::presentErrorMessage(error, localized("DOC_RESTORATION_ERR"),
        CorvanConstants::kNullString, m_windowControllers, this, nullptr, true);
}

bool QDocument::revertToUrl(const QUrl& url, const QString& typeName, QError** error)
{
    if (isAutosaving())
        setAutosaving(false);
    const auto finish = [this](bool result) {
        setAutosaving(true);
        scheduleAutosaving();
        return result;
    };

    const QString documentPath = DocumentFiles::localPath(fileUrlRef());
    const QString backupPath = DocumentFiles::localPath(url);
    if (documentPath.isEmpty()) {
        CorvanConstants::makeError(
            error, tr("The document has no file to restore."), -1, kPopUpErrorType);
        return finish(false);
    }
    // A backup is read as the write paths write it: never through a link, at its name or on
    // the backup folder's path, and only when it has no other name (a hard link would bring
    // another file's bytes in).
    QFile backup;
    QString refusal;
    if (!DocumentFiles::openBackupForReading(
            backupPath, DocumentFiles::localPath(backupFolderUrlRef()), &backup, &refusal)) {
        CorvanConstants::makeError(error,
            RVStringUtils::stringByAppendingSentence(
                refusal, tr("The document is not restored from it.")),
            -1, kPopUpErrorType);
        return finish(false);
    }

    // The file's current bytes, kept aside until the document has read the restored file.
    const bool hadFile = QFileInfo::exists(documentPath);
    QByteArray previous;
    if (hadFile && !readWholeFile(documentPath, previous, error))
        return finish(false);
    if (!DocumentFiles::copyFileAtomically(backup, documentPath, error))
        return finish(false);
    backup.close();

    // Decided on the reader's result: a reader may fail without a record.
    QError* readError = nullptr;
    if (!readFromUrl(fileUrlRef(), typeName, &readError)) {
        QError* restoreError = nullptr;
        const bool restored = hadFile ? DocumentFiles::writeFileAtomically(documentPath, previous,
                                  &restoreError, DocumentFiles::ReadOnlyTarget::Replace)
                                      : RVFileUtils::removeFile(documentPath, &restoreError);
        QString message = readError && !readError->message.isEmpty()
            ? readError->message
            : tr("The backup could not be read.");
        if (!restored) {
            message = RVStringUtils::stringByAppendingSentence(message,
                tr("The document's file could not be put back: %1")
                    .arg(restoreError ? restoreError->message : QString()));
        }
        CorvanConstants::makeError(error, message, readError ? readError->code : -1,
            readError ? readError->type : kPopUpErrorType);
        delete readError;
        delete restoreError;
        return finish(false);
    }
    delete readError;

    // Every listed backup goes, the restored one included; the "lastopened" copy the read has
    // just written stays.
    const bool linked = refusesLinkedBackupFolder("revertToUrl");
    const QString freshCopy = backupFolderUrlRef().isEmpty()
        ? QString()
        : QBackupDocument::generateUrlForBackupFile(fileUrlRef().fileName(QUrl::FullyDecoded),
            backupFolderUrlRef(), QBackupDocument::LastOpenedFile);
    for (const QBackupDocument* backup : qAsConst(m_backupDocuments)) {
        const QString path = DocumentFiles::localPath(backup->getFileUrl());
        if (!linked && !DocumentFiles::isSameFile(path, freshCopy))
            RVFileUtils::removeFile(path, nullptr);
    }
    cleanQBackupDocuments(false);

    finish(true);
    emit updateData(false, QUrl(), QString(), SaveActionSave);
    return true;
}
