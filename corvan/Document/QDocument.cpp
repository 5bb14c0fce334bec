/*
 * Keeps the state of one document (session id, file URL, type, dates and backup list) and gives
 * neutral answers for reading, writing and duplicating. Construction ends by giving a session id,
 * and setting that id derives the backup folder URL, from which the autosave file's URL, the
 * listing of backups and the link checks all start. The init functions wrap a new document in a
 * shared pointer whose deleter goes through DocumentPoolWrites, so that a running pool write can
 * outlive the last owner. Setters that meet an unchanged value emit nothing.
 */
#include "QDocument.h"

#include "DocumentFiles.h"
#include "DocumentPoolWrites.h"
#include "QCoreWindowController.h"
#include "QLoggerManager.h"
#include "RVFileUtils.h"
#include "RVFolder.h"
#include "RVStringUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

namespace {

constexpr int kPopUpErrorType = 3;

const QString kModule = QStringLiteral("QDocument");
const QString kAutosaveSuffix = QStringLiteral("autosave");

// The four list functions work on the QList that getBackupDocuments passes as data. The cast is
// unchecked, so a change to the type of m_backupDocuments must be made in each of them as well.
void appendBackup(QQmlListProperty<QBackupDocument>* list, QBackupDocument* backup)
{
    static_cast<QList<QBackupDocument*>*>(list->data)->append(backup);
}

int countBackups(QQmlListProperty<QBackupDocument>* list)
{
    return static_cast<QList<QBackupDocument*>*>(list->data)->size();
}

QBackupDocument* backupAt(QQmlListProperty<QBackupDocument>* list, int index)
{
    // An index outside the list gives null instead of an assertion.
    return static_cast<QList<QBackupDocument*>*>(list->data)->value(index, nullptr);
}

void clearBackups(QQmlListProperty<QBackupDocument>* list)
{
    static_cast<QList<QBackupDocument*>*>(list->data)->clear();
}

} // namespace

// Creation functions by type name, shared by all documents. A type without an entry is made by the
// plain QDocument functions.
QHash<QString, QDocument::DocumentInitFunc> QDocument::g_documentPrototypes;
QHash<QString, QDocument::DocumentInitFuncUrl> QDocument::g_documentPrototypes2;
const int QDocument::g_kAutosavingInterval;

// --- Construction and creation ---

QDocument::QDocument(QObject* parent) : QObjectXML(parent)
{
    construct();
}

QDocument::QDocument(const QString& typeName, QObject* parent) : QObjectXML(parent)
{
    Q_UNUSED(typeName)
    construct();
}

QDocument::QDocument(const QString& typeName, const QUrl& url, QObject* parent) : QObjectXML(parent)
{
    // Neither argument is kept: the type and the URL are set afterwards, through setFileType and
    // setFileUrl.
    Q_UNUSED(typeName)
    Q_UNUSED(url)
    construct();
}

void QDocument::construct()
{
    // Before a save action first travels in a queued call or a variant.
    static const int saveActionTypeId
        = qRegisterMetaType<QDocument::SaveActionType>("QDocument::SaveActionType");
    Q_UNUSED(saveActionTypeId)

    QLogger::QLoggerManager::getInstance()->addDestination(QString(), kModule,
        QLogger::DefaultLevel, QString(), QLogger::DefaultMode, QLogger::DefaultFileDisplay,
        QLogger::LogMessageDisplays());

    // Each constructor comes through here, and both the destructor and releaseShared use
    // m_poolWrites without a null check.
    m_poolWrites = std::make_unique<DocumentPoolWrites>(this);
    initializeAutosavingTimer();

    connect(this, &QDocument::updateData, this, &QDocument::updateMetadata);
    connect(this, &QDocument::fileDialogClosed, this, &QDocument::onFileDialogClosed);
    connect(
        this, &QDocument::updateBackupDocuments, this, &QDocument::inspectApplicationBackupFiles);
    connect(this, &QDocument::changeCountChanged, this, &QDocument::scheduleAutosaving);

    // No outside receiver can be connected yet, so what lasts from this first id is the id itself
    // and the backup folder URL that setSessionID derives from it.
    giveId();
}

void QDocument::log(int level, const QString& message, const char* function, int line) const
{
    // The module is the class name of the actual object, so messages of a subclass with its own
    // meta-object appear under its name, although the file given is fixed.
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        QString::fromLatin1(metaObject()->className()), QLogger::LogLevel(level), message,
        QString::fromLatin1(function), QStringLiteral("Document/qdocument"), line);
}

QDocument::~QDocument()
{
    // While this destructor runs the object is a plain QDocument, so getDisplayName is the base
    // version here whatever the subclass does.
    QLogger::QLoggerManager::getInstance()->enqueueMessage(kModule, QLogger::Debug,
        QStringLiteral("# QDocument destruction: %1").arg(getDisplayName(false)),
        QStringLiteral("~QDocument"), QStringLiteral("Document/qdocument"), __LINE__);
    // Deleted directly: the subclass is gone already. A write not begun goes; the base's own
    // fields are still waited for by one that runs.
    m_poolWrites->end();
    // The list owns its backup documents; a document released without being closed still has
    // them. The autosave timer goes with its parent.
    qDeleteAll(m_backupDocuments);
}

QSharedPointer<QDocument> QDocument::shareDocument(QDocument* document)
{
    QSharedPointer<QDocument> shared(document, &QDocument::releaseShared);
    // Lets the document hand out shared pointers to itself that use the same count. A second
    // QSharedPointer made from the raw pointer would delete it twice.
    if (document)
        document->m_weakSelf = shared;
    return shared;
}

void QDocument::releaseShared(QDocument* document)
{
    // Deleting the document here directly would destroy it under a write still running on the
    // pool.
    document->m_poolWrites->release();
}

QSharedPointer<QDocument> QDocument::initQDocument(
    const QString& typeName, QError** error, QObject* parent)
{
    // Shared before the type is set, so m_weakSelf is already valid during initialization. The
    // document is returned even when its type is refused: a caller learns of that from error, not
    // from a null pointer.
    QSharedPointer<QDocument> document = shareDocument(new QDocument(parent));
    document->onDocumentCreatedWithType(typeName, error);
    return document;
}

QSharedPointer<QDocument> QDocument::initQDocumentUrl(
    const QString& typeName, const QUrl& url, QError** error, QObject* parent)
{
    QSharedPointer<QDocument> document = shareDocument(new QDocument(parent));
    document->onDocumentCreatedWithUrl(typeName, url, error);
    return document;
}

QDocument::DocumentInitFunc QDocument::documentInitFuncForType(const QString& typeName)
{
    return g_documentPrototypes.value(typeName, &QDocument::initQDocument);
}

QDocument::DocumentInitFuncUrl QDocument::documentInitFuncUrlForType(const QString& typeName)
{
    return g_documentPrototypes2.value(typeName, &QDocument::initQDocumentUrl);
}

// The result is true for a refusal and false for success, the opposite of writeToUrlForSaveAction
// and the DocumentFiles calls. The match is case-sensitive: "orvi" is set as the file type, while
// "ORVI" leaves the type as it was and makes an error.
bool QDocument::onDocumentCreatedWithType(const QString& typeName, QError** error)
{
    if (readableTypes().contains(typeName, Qt::CaseSensitive)) {
        setFileType(typeName);
        return false;
    }
    CorvanConstants::makeError(error,
        CorvanConstants::qLocalizedString(QStringLiteral("UNSUPPORTED_TYPE")).arg(typeName), -1,
        kPopUpErrorType);
    return true;
}

// --- Types ---

const QStringList& QDocument::readableTypes()
{
    static const QStringList types {QStringLiteral("orvi")};
    return types;
}

const QStringList& QDocument::writableTypes()
{
    static const QStringList types {QStringLiteral("orvi")};
    return types;
}

QStringList QDocument::readableTypesForQml()
{
    // Translated once, at the first call: a language chosen later does not change the text. The
    // same holds for writableTypesForQml.
    static const QStringList filters {
        CorvanConstants::qLocalizedString(QStringLiteral("ORVI_TYPE"))};
    return filters;
}

QStringList QDocument::writableTypesForQml()
{
    static const QStringList filters {
        CorvanConstants::qLocalizedString(QStringLiteral("ORVI_TYPE"))};
    return filters;
}

bool QDocument::isNativeType(const QString& typeName)
{
    return readableTypes().contains(typeName, Qt::CaseSensitive)
        && writableTypes().contains(typeName, Qt::CaseSensitive);
}

const QStringList& QDocument::documentReadableTypes() const
{
    return readableTypes();
}

const QStringList& QDocument::documentWritableTypes() const
{
    return writableTypes();
}

// --- Identity and naming ---

void QDocument::giveId()
{
    // Without braces the UUID is 36 characters, hexadecimal digits and hyphens only, so it passes
    // the isPlainName test in setSessionID and can serve as a folder name.
    setSessionID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void QDocument::setSessionID(const QString& id)
{
    // A session id names a folder that closing may remove with all it holds.
    if (!DocumentFiles::isPlainName(id))
        return;
    QMutexLocker lock(&m_mutex);
    m_sessionID = id;
    // Slots connected directly run here, with m_mutex still held and before the next line: they
    // see the new id together with the backup folder URL of the old one.
    emit sessionIdChanged();
    obtainBackupFolderUrl();
}

QString QDocument::getSessionID() const
{
    return m_sessionID;
}

const QString& QDocument::sessionIDRef() const
{
    return m_sessionID;
}

void QDocument::updateIdForDuplicate()
{
    // A new id also moves the backup folder URL, so the duplicate does not share, or remove, the
    // backups of the document it was made from.
    giveId();
}

QString QDocument::getSessionName() const
{
    return getDisplayName(false);
}

QString QDocument::getDisplayName(bool withExtension) const
{
    if (!m_fileUrl.isEmpty()) {
        const QString name = m_fileUrl.fileName(QUrl::FullyDecoded);
        if (!name.isEmpty())
            return withExtension ? name : RVStringUtils::stringWithoutExtension(name, nullptr);
    }
    return m_defaultName;
}

void QDocument::setDefaultName(const QString& name)
{
    if (name.isEmpty() || name == m_defaultName)
        return;
    m_defaultName = name;
    // Emitted even while a file URL supplies the name, in which case getDisplayName still returns
    // the same text.
    emit displayNameChanged();
}

QString& operator<<(QString& text, const QDocument& document)
{
    text += QStringLiteral("id=") + document.getSessionID() + QStringLiteral(", name=")
        + document.getSessionName() + QStringLiteral(", dispName=")
        + document.getDisplayName(false);
    return text;
}

// --- File state ---

QUrl QDocument::getFileUrl() const
{
    return m_fileUrl;
}

const QUrl& QDocument::fileUrlRef() const
{
    return m_fileUrl;
}

void QDocument::setFileUrl(const QUrl& url)
{
    if (url == m_fileUrl)
        return;
    // Copied before the assignment, because the signal carries both the old and the new URL.
    const QUrl previous = m_fileUrl;
    m_fileUrl = url;
    emit fileUrlChanged(previous, m_fileUrl);
    emit displayNameChanged();
}

QDateTime QDocument::getFileModificationDate() const
{
    return m_fileModificationDate;
}

const QDateTime& QDocument::fileModificationDateRef() const
{
    return m_fileModificationDate;
}

void QDocument::setFileModificationDate(const QDateTime& date)
{
    if (date == m_fileModificationDate)
        return;
    m_fileModificationDate = date;
    emit fileModificationDateChanged();
}

const QString& QDocument::fileTypeRef() const
{
    return m_fileType;
}

void QDocument::setFileType(const QString& typeName)
{
    if (typeName == m_fileType)
        return;
    m_fileType = typeName;
    emit fileTypeChanged();
}

void QDocument::setLastFileTypeFromFileDialog(const QString& typeName)
{
    if (typeName == m_lastFileType)
        return;
    m_lastFileType = typeName;
    emit lastFileTypeChanged();
}

void QDocument::setHasUndoManager(bool hasUndoManager)
{
    m_hasUndoManager = hasUndoManager;
}

// --- Backups ---

QUrl QDocument::obtainBackupFolderUrl()
{
    // Without a writable data folder the backups path is relative: no backup folder then, never
    // one under the working folder.
    const QString& backups = CorvanConstants::qBackupsPath(nullptr);
    // With backups at "/data/Backups" and session "AB12" the folder is "/data/Backups/AB12". Only
    // the URL is worked out; no folder is made here.
    if (QDir::isAbsolutePath(backups))
        m_backupFolderUrl
            = DocumentFiles::urlForLocalPath(RVStringUtils::stringWithPath(backups, m_sessionID));
    else
        m_backupFolderUrl = QUrl();
    return backupFolderUrlRef();
}

const QUrl& QDocument::backupFolderUrlRef() const
{
    return m_backupFolderUrl;
}

// Works out where the autosave copy belongs without storing it: setBackupFileUrl is a separate
// step. An empty URL means that there is no backup folder, so callers must test for it before
// writing.
QUrl QDocument::obtainBackupFileUrl()
{
    QUrl folder = backupFolderUrlRef();
    if (folder.isEmpty())
        folder = obtainBackupFolderUrl();
    if (folder.isEmpty())
        return QUrl();

    QString name;
    // A document with both a file and a type keeps its file's full name: "plan.orvi" becomes
    // "plan.orvi.autosave". Otherwise the name is built from the display name and the type.
    if (fileUrlRef().isEmpty() || m_fileType.isEmpty()) {
        // The display name is free text: it stays one name inside the folder.
        QString displayName = getDisplayName(false);
        // A separator left in the name would put the copy in another folder: "Q1/Q2" becomes
        // "Q1_Q2".
        displayName.replace(QLatin1Char('/'), QLatin1Char('_'));
        displayName.replace(QLatin1Char('\\'), QLatin1Char('_'));
        name = DocumentFiles::backupFileName(
            RVStringUtils::stringWithExtension(displayName, m_fileType), kAutosaveSuffix);
    } else {
        name = DocumentFiles::backupFileName(
            fileUrlRef().fileName(QUrl::FullyDecoded), kAutosaveSuffix);
    }
    return DocumentFiles::urlForLocalPath(
        RVStringUtils::stringWithPath(DocumentFiles::localPath(folder), name));
}

const QUrl& QDocument::backupFileUrlRef() const
{
    return m_backupFileUrl;
}

void QDocument::setBackupFileUrl(const QUrl& url)
{
    if (url == m_backupFileUrl)
        return;
    m_backupFileUrl = url;
    emit backupFileUrlChanged();
}

bool QDocument::refusesLinkedBackupFolder(const char* function) const
{
    // Shared by the listing and the deletion of backups, so that neither works through a link. The
    // argument function only names the caller in the log.
    const QString link
        = DocumentFiles::linkOnBackupPath(DocumentFiles::localPath(backupFolderUrlRef()));
    if (link.isEmpty())
        return false;
    log(QLogger::Warning,
        QStringLiteral("Session %1: %2")
            .arg(getSessionName(), DocumentFiles::linkedBackupFolderText(link)),
        function, __LINE__);
    return true;
}

QVariantList QDocument::getBackupFileVersions() const
{
    const QString folder = DocumentFiles::localPath(backupFolderUrlRef());
    // An empty or relative folder would be resolved against the working folder, and files there
    // would be listed as backups.
    if (!QDir::isAbsolutePath(folder) || refusesLinkedBackupFolder("getBackupFileVersions"))
        return QVariantList();
    // Must hold a QVariantList before the call: parseBackupFileName adds nothing to a variant of
    // another type.
    QVariant found = QVariantList();
    RVFileUtils::fileListFromDirectory(
        folder, found, QString(), QDir::Files, QDir::Time, true, &QDocument::parseBackupFileName);
    return found.toList();
}

bool QDocument::parseBackupFileName(const QFileInfo* info, QVariant& out)
{
    if (!info || out.userType() != QMetaType::QVariantList)
        return true;
    // QFileInfo::suffix is the text after the last dot: "plan.orvi.lastsaved" gives "lastsaved",
    // index 1, while "plan.orvi" gives -1 and is skipped. The result is true in both cases, so
    // only out shows whether an entry was added.
    const int index = QBackupDocument::backupFileSuffixIndex(info->suffix());
    // Only a regular file of one name is a backup: a folder, a pipe, a link or another file's
    // second name at a backup's name is neither offered nor read.
    RVFolder::FileEntry entry;
    if (index < 0 || !RVFolder::regularFileAt(info->absoluteFilePath(), &entry))
        return true;
    // Made without a parent, so whoever takes the list has to delete its entries.
    auto* backup = new QBackupDocument(QBackupDocument::QBackupFileSuffix(index),
        DocumentFiles::urlForLocalPath(info->absoluteFilePath()), info->lastModified(), nullptr);
    // The type test at the top makes this cast valid. Appending through data() changes the list
    // inside the variant, where toList() would change a copy.
    static_cast<QVariantList*>(out.data())->append(QVariant::fromValue(backup));
    return true;
}

QQmlListProperty<QBackupDocument> QDocument::getBackupDocuments()
{
    return QQmlListProperty<QBackupDocument>(
        this, &m_backupDocuments, &appendBackup, &countBackups, &backupAt, &clearBackups);
}

void QDocument::cleanQBackupDocuments(bool p_deleteFiles)
{
    // When the folder is reached through a link, the list is still emptied but the files stay on
    // disk.
    if (p_deleteFiles && !m_backupDocuments.isEmpty()
        && refusesLinkedBackupFolder("cleanQBackupDocuments"))
        p_deleteFiles = false;
    // The loop runs over a copy, because a receiver of backupDocumentsChanged may change the
    // member list. The contains test compares pointers only, so it is valid even for an entry
    // deleted meanwhile.
    const QList<QBackupDocument*> entries = m_backupDocuments;
    for (QBackupDocument* entry : entries) {
        // A receiver of the signal may have emptied the list already.
        if (!m_backupDocuments.contains(entry))
            continue;
        // The null error means that a failed removal goes unreported; the entry leaves the list
        // all the same.
        if (p_deleteFiles)
            RVFileUtils::removeFile(DocumentFiles::localPath(entry->getFileUrl()), nullptr);
        // Taken out before the signal and deleted after it: receivers no longer find the entry in
        // the list, and one that still holds the pointer can use it until the signal returns.
        m_backupDocuments.removeOne(entry);
        emit backupDocumentsChanged();
        delete entry;
    }
}

bool QDocument::keepsBackupFile() const
{
    return false;
}

// --- Neutral answers ---

bool QDocument::reservedCheck(int value)
{
    Q_UNUSED(value)
    return false;
}

bool QDocument::reservedFlag1() const
{
    return false;
}

bool QDocument::reservedFlag2() const
{
    return false;
}

bool QDocument::canShareDocument() const
{
    return false;
}

bool QDocument::canAsynchronouslyRead(const QString& typeName) const
{
    Q_UNUSED(typeName)
    return false;
}

bool QDocument::canAsynchronouslyWrite(SaveActionType saveType) const
{
    Q_UNUSED(saveType)
    return false;
}

bool QDocument::isAutosaving() const
{
    return m_autosaving;
}

bool QDocument::autosavesInPlace() const
{
    return false;
}

bool QDocument::preservesVersions() const
{
    // Follows the autosaving state, so the answer can change during the document's life.
    return isAutosaving();
}

// An empty hash with error untouched means that there is no metadata to add, not that reading it
// failed.
QVariantHash QDocument::readMetadataForWriting(const QUrl& url, const QString& typeName,
    SaveActionType saveType, const QUrl& documentUrl, QError** error) const
{
    Q_UNUSED(url)
    Q_UNUSED(typeName)
    Q_UNUSED(saveType)
    Q_UNUSED(documentUrl)
    Q_UNUSED(error)
    return QVariantHash();
}

// The kind of save and the document's own URL make no difference here: each save action ends in
// the same writeToUrl, whose result and error pass through unchanged.
bool QDocument::writeToUrlForSaveAction(const QUrl& url, const QString& typeName,
    SaveActionType saveType, const QUrl& documentUrl, QError** error)
{
    Q_UNUSED(saveType)
    Q_UNUSED(documentUrl)
    return writeToUrl(url, typeName, error);
}

// Null comes back without an error being set, so a caller must test the pointer and not rely on
// error.
QDocument* QDocument::duplicateAndReturnError(QError** error)
{
    Q_UNUSED(error)
    return nullptr;
}

void QDocument::duplicateDocument() const { }
