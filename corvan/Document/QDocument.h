#pragma once

#include "CorvanConstants.h"
#include "QBackupDocument.h"
#include "QObjectXML.h"
#include "corvan_global.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QQmlListProperty>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <QWeakPointer>

#include <memory>

class DocumentPoolWrites;
class QCoreWindowController;
class QFileInfo;
class QTimer;
class RVFolder;

namespace QDocumentSave {
struct WriteContext;
class SafeWrite;
class WriteScope;
}

// Base of the documents a host edits: content tied to at most one file (none while untitled),
// a session id that names its backup folder, a file type, change tracking with autosave, the
// window controllers that show it and a safe save. A host subclass converts its content to and
// from bytes (getDataOfType, readFromData) and registers its init functions per type.
//
// Hosts hold documents in a QSharedPointer made by the init functions; every other operation
// runs on the document's thread except a safe write, which may run on the global thread pool.
// Such a write works on copies of the document's file state taken on the document's thread
// before it starts, so the setters take no lock; it still calls the subclass's write overrides
// (getDataOfType, writeToFile, writeToUrlForSaveAction) on the pool thread.
//
// No write on the pool outlives the document it calls: released by its last shared owner
// while an autosave is written on the pool, a document goes once that autosave has completed;
// deleted with its QObject parent (the parent of the moment, also one given while the write
// runs; for a document on another thread than the application's, the parent it had when the
// write began), it waits for the write when the parent announces its end (destroyed), before
// any destructor of the document runs. A document deleted directly (delete, not through the shared
// pointer) drops a write that has not begun yet; one that runs cannot be waited for before the
// subclass is destroyed, and may be running the subclass's own overrides (writeToFile,
// getDataOfType) on a destroyed subclass: a subclass that allows writes on the pool and may be
// deleted so calls waitForPoolWrites() first in its own destructor. That wait is the subclass's
// duty; the base only waits for the write, too late for the subclass, and warns.
class CORVAN_EXPORT QDocument : public QObjectXML
{
    Q_OBJECT
    friend class QDocumentSave::SafeWrite;
    friend class QDocumentSave::WriteScope;
    Q_PROPERTY(QString sessionId READ getSessionID NOTIFY sessionIdChanged)
    Q_PROPERTY(QUrl fileUrl READ getFileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QDateTime fileModificationDate READ getFileModificationDate NOTIFY
            fileModificationDateChanged)
    Q_PROPERTY(QString displayName READ getDisplayNameWithoutExtension NOTIFY displayNameChanged)
    Q_PROPERTY(QString sessionName READ getSessionName NOTIFY displayNameChanged)
    Q_PROPERTY(bool isDocumentEdited READ isDocumentEdited NOTIFY documentEditedChanged)
    Q_PROPERTY(bool isReadonly READ isReadonly NOTIFY readonlyChanged)
    Q_PROPERTY(QString fileType READ fileType CONSTANT)
    Q_PROPERTY(QString lastFileType READ lastFileType WRITE setLastFileTypeFromFileDialog NOTIFY
            lastFileTypeChanged)
    Q_PROPERTY(QQmlListProperty<QBackupDocument> backupDocuments READ getBackupDocuments NOTIFY
            backupDocumentsChanged)

public:
    using QError = CorvanConstants::QError;

    enum class DocumentChangeType {
        ChangeDone = 1,
        ChangeUndone = 2,
        ChangeCleared = 4,
        ChangeReadOtherContents = 8,
        ChangeAutosaved = 16,
        ChangeRedone = 32,
        ChangeDiscardable = 256
    };
    Q_DECLARE_FLAGS(DocumentChangeTypes, DocumentChangeType)
    Q_FLAG(DocumentChangeTypes)

    enum DocumentAction {
        ActionIdle = 0,
        ActionOpen = 1,
        ActionOpenImage = 2,
        ActionSave = 3,
        ActionSaveAs = 4,
        ActionExportAs = 5,
        ActionRevert = 6,
        ActionRename = 7,
        ActionMoveTo = 8,
        ActionRestore = 9
    };
    Q_ENUM(DocumentAction)

    // Registered as the metatype "QDocument::SaveActionType" by the first document made.
    enum SaveActionType {
        SaveActionSave = 0,
        SaveActionSaveAs = 1,
        SaveActionExportAs = 2,
        SaveActionAutosaveElsewhere = 3,
        SaveActionAutosaveInPlace = 4,
        SaveActionAutosaveAs = 5
    };

    using DocumentInitFunc = QSharedPointer<QDocument> (*)(const QString&, QError**, QObject*);
    using DocumentInitFuncUrl
        = QSharedPointer<QDocument> (*)(const QString&, const QUrl&, QError**, QObject*);

    // Init functions per type name, filled by the host; a type without one gets the base's.
    static QHash<QString, DocumentInitFunc> g_documentPrototypes;
    static QHash<QString, DocumentInitFuncUrl> g_documentPrototypes2;
    // Autosave runs this long (ms) after the last change.
    static const int g_kAutosavingInterval = 5000;

    // The type and URL are applied by the init functions, not by the constructors.
    explicit QDocument(QObject* parent = nullptr);
    QDocument(const QString& typeName, QObject* parent);
    QDocument(const QString& typeName, const QUrl& url, QObject* parent);
    ~QDocument() override;

    static QSharedPointer<QDocument> initQDocument(
        const QString& typeName, QError** error, QObject* parent);
    static QSharedPointer<QDocument> initQDocumentUrl(
        const QString& typeName, const QUrl& url, QError** error, QObject* parent);
    static DocumentInitFunc documentInitFuncForType(const QString& typeName);
    static DocumentInitFuncUrl documentInitFuncUrlForType(const QString& typeName);
    // Hands a new document to the shared pointer that owns it and lets the document know it:
    // the step every init function (a subclass's too) takes before the created hook.
    static QSharedPointer<QDocument> shareDocument(QDocument* document);

    // Native types, built on first use.
    static const QStringList& readableTypes();
    static const QStringList& writableTypes();
    static bool isNativeType(const QString& typeName);

    // --- Virtual operations, in this order after the inherited ones. ---

    // Unused by the library; neutral answers.
    virtual bool reservedCheck(int value);
    // True exactly when an error was reported.
    virtual bool onDocumentCreatedWithType(const QString& typeName, QError** error);
    virtual bool onDocumentCreatedWithUrl(const QString& typeName, const QUrl& url, QError** error);
    virtual QString getSessionID() const;
    virtual const QString& sessionIDRef() const;
    virtual void updateIdForDuplicate();
    // A new byte array owned by the caller, or null.
    virtual QByteArray* getDataOfType(const QString& typeName, QError** error);
    // The caller keeps data.
    virtual bool readFromData(QByteArray* data, const QString& typeName, QError** error);
    virtual QCoreWindowController* makeWindowControllers();
    virtual void addWindowController(QCoreWindowController* controller);
    virtual void removeWindowController(QCoreWindowController* controller);
    virtual bool shouldCloseWindowController(const QCoreWindowController* controller);
    virtual void showWindows();
    // The file's name, or the default name while there is none.
    virtual QString getDisplayName(bool withExtension) const;
    virtual void setDefaultName(const QString& name);
    virtual QDateTime getFileModificationDate() const;
    virtual const QDateTime& fileModificationDateRef() const;
    virtual void setFileModificationDate(const QDateTime& date);
    virtual QUrl getFileUrl() const;
    virtual const QUrl& fileUrlRef() const;
    virtual void setFileUrl(const QUrl& url);
    virtual bool keepsBackupFile() const;
    // Empty without a usable backups folder.
    virtual QUrl obtainBackupFolderUrl();
    virtual const QUrl& backupFolderUrlRef() const;
    // The autosave file in the backup folder; empty without a backup folder.
    virtual QUrl obtainBackupFileUrl();
    virtual const QUrl& backupFileUrlRef() const;
    virtual void setBackupFileUrl(const QUrl& url);
    // New parentless QBackupDocument objects, newest first; the caller owns them.
    virtual QVariantList getBackupFileVersions() const;
    virtual bool readFromFile(const QString& path, const QString& typeName, QError** error);
    virtual bool writeToFile(const QString& path, const QString& typeName, QError** error);
    virtual QVariantHash readMetadataForWriting(const QUrl& url, const QString& typeName,
        SaveActionType saveType, const QUrl& documentUrl, QError** error) const;
    virtual bool writeMetadata(const QUrl& url, const QJsonObject& metadata, QError** error);
    virtual bool readFromUrl(const QUrl& url, const QString& typeName, QError** error);
    virtual bool writeToUrl(const QUrl& url, const QString& typeName, QError** error);
    virtual bool writeToUrlForSaveAction(const QUrl& url, const QString& typeName,
        SaveActionType saveType, const QUrl& documentUrl, QError** error);
    virtual bool canAsynchronouslyRead(const QString& typeName) const;
    virtual bool canAsynchronouslyWrite(SaveActionType saveType) const;
    virtual void saveToUrlForSaveAction(const QUrl& url, const QString& typeName,
        SaveActionType saveType, bool checkOutsideChanges);
    virtual void updateChangeCountForSaveAction(SaveActionType saveType);
    virtual const QString& fileTypeRef() const;
    virtual bool isAutosaving() const;
    virtual bool autosavesInPlace() const;
    Q_INVOKABLE virtual bool preservesVersions() const;
    Q_INVOKABLE virtual void revertDocumentToSaved(
        QBackupDocument* p_document, bool p_withWarning = true);
    Q_INVOKABLE virtual void saveDocument();
    Q_INVOKABLE virtual void saveDocumentAs();
    Q_INVOKABLE virtual void exportDocumentAs();
    Q_INVOKABLE virtual bool renameDocument(const QString& p_displayName);
    virtual bool canCloseDocument(const QVariant& context);
    virtual bool revertToUrl(const QUrl& url, const QString& typeName, QError** error);
    virtual QDocument* duplicateAndReturnError(QError** error);
    Q_INVOKABLE virtual void duplicateDocument() const;
    Q_INVOKABLE virtual void moveDocument();
    virtual void moveToUrl(const QUrl& url);
    virtual void updateChangeCount(DocumentChangeTypes changes);
    virtual void setFileType(const QString& typeName);
    virtual const QStringList& documentReadableTypes() const;
    virtual const QStringList& documentWritableTypes() const;
    virtual bool reservedFlag1() const;
    virtual bool reservedFlag2() const;
    virtual QString getSessionName() const;
    // File-dialog filters of the native types, in the language of their first use. By value:
    // the meta-object gives no result for a reference.
    Q_INVOKABLE static QStringList readableTypesForQml();
    Q_INVOKABLE static QStringList writableTypesForQml();
    Q_INVOKABLE virtual bool canShareDocument() const;

    // --- Identity and file state. ---

    // A fresh upper-case UUID without braces.
    void giveId();
    // Ignores an empty id and any id that is not one plain path component.
    void setSessionID(const QString& id);
    void setLastFileTypeFromFileDialog(const QString& typeName);
    void setHasUndoManager(bool hasUndoManager);

    bool isDocumentEdited() const { return m_isDocumentEdited; }
    bool isReadonly() const { return m_isReadonly; }
    QString fileType() const { return m_fileType; }
    QString lastFileType() const { return m_lastFileType; }
    int changeCount() const { return m_changeCount; }
    bool hasUnautosavedChanges() const { return m_hasUnautosavedChanges; }

    // --- Backups. ---

    // Lists a regular file of one name of a backup's kind; every entry, folders included, goes on
    // to the descent step.
    static bool parseBackupFileName(const QFileInfo* info, QVariant& out);
    QQmlListProperty<QBackupDocument> getBackupDocuments();
    static bool writeToBackupFileUrl(const QUrl& url, const QUrl& backupUrl, QError** error);

    // --- Reading, saving and autosave. ---

    static bool readMetadata(const QUrl& url, QJsonObject& metadata, QError** error);
    QString getLocalizedSaveAction(SaveActionType saveType) const;
    void setAutosaving(bool on);
    void initializeAutosavingTimer();

    // --- Closing, rename and move. ---

    int getOpenWindowControllerCount() const;
    void close();
    QUrl renameFile(const QUrl& fileUrl, const QUrl& newUrl);

signals:
    void windowControllerChanged();
    void aboutToClose();
    void closed(QSharedPointer<QDocument> p_document);
    void sessionIdChanged();
    void fileUrlChanged(QUrl p_prevUrl, QUrl p_newUrl);
    void fileModificationDateChanged();
    void displayNameChanged();
    void autosavingChanged();
    void autosavedFileUrlChanged();
    void backupFileUrlChanged();
    void updateBackupDocuments();
    void backupDocumentsChanged();
    void documentEditedChanged();
    void readonlyChanged();
    void changeCountChanged();
    void fileTypeChanged();
    void lastFileTypeChanged();
    void updateData(bool p_checkOutsideChanges = false, QUrl p_url = QUrl(),
        QString p_typeName = QString(),
        QDocument::SaveActionType p_saveType = QDocument::SaveActionSave);
    void openFileDialog(QDocument::DocumentAction p_action);
    void fileDialogClosed(QDocument::DocumentAction p_action, QUrl p_url = QUrl(),
        QList<QUrl> p_urls = QList<QUrl>());

public slots:
    virtual bool updateMetadata(bool p_checkOutsideChanges = false, const QUrl& p_url = QUrl(),
        const QString& p_typeName = QString(),
        QDocument::SaveActionType p_saveType = QDocument::SaveActionSave);

protected slots:
    void onControllerClosed();
    void onClosingDocument();
    virtual void onFileDialogClosed(
        QDocument::DocumentAction p_action, const QUrl& p_folder, const QList<QUrl>& p_urls);
    virtual void onSaveDocumentAs(const QUrl& p_url, const QString& p_typeName);
    virtual void onSaveDocumentAsIsAboutToFinished(const QUrl& p_url, const QString& p_typeName);
    virtual void onSaveToUrlForSaveActionFinished(const QUrl& p_url, const QString& p_typeName,
        QDocument::SaveActionType p_saveType, bool p_hasError, CorvanConstants::QError* p_error);
    void inspectApplicationBackupFiles();
    // Empties the list of backup documents, one backupDocumentsChanged per entry, and deletes
    // the entries (their files too when asked).
    void cleanQBackupDocuments(bool p_deleteFiles = false);
    virtual bool writeSafelyToURL(const QUrl& p_url, const QString& p_typeName,
        QDocument::SaveActionType p_saveType, CorvanConstants::QError** p_outError = nullptr);
    void scheduleAutosaving() const;
    void autosaveDocument();

protected:
    // Blocks until every write of this document on the pool has ended (one not started yet runs
    // here). On the document's thread.
    void waitForPoolWrites();

private:
    struct SaveInFlight;

    // The deleter of the shared pointer made by shareDocument.
    static void releaseShared(QDocument* document);
    // The session name for a log line of a safe write: the copy the running write took, so that
    // a write on the pool reads no field.
    QString writingSessionName() const;
    // On the document's thread: what a safe write reads of the document.
    QDocumentSave::WriteContext writeContext();
    // On the writing thread, for a write to path by the running safe write: why it must leave
    // path alone (its document was closed without saving, or path lies in a backup folder that
    // has been removed since the save was asked for), or empty. skipWrite also records the
    // reason with the write and as an error record.
    QString skippedWriteReason(const QString& path) const;
    bool skipWrite(const QString& path, QError** error);
    // For a write to path by the running safe write: the backup folder the write opened once,
    // when path lies in it (null otherwise). False, with the reason, when that folder is
    // refused (a link took its place).
    bool backupFolderForWrite(const QString& path, const RVFolder** folder, QError** error);
    // True, after a Warning naming the link, when the backup folder or the sessions folder is a
    // link: nothing is listed, written or removed through it.
    bool refusesLinkedBackupFolder(const char* function) const;
    // What a "No" to the close question removes: the whole backup folder of an untitled
    // document, the autosave file of a titled one.
    void removeAutosavedState();

    void construct();
    QString getDisplayNameWithoutExtension() const { return getDisplayName(false); }
    // A record of the Corvan logger with the run-time class name as module.
    void log(int level, const QString& message, const char* function, int line) const;
    // The question put when the file changed on disk since the document last saw it.
    void askAboutOutsideChange(const QUrl& url, const QString& typeName, SaveActionType saveType);
    void onOutsideChangeAnswered(CorvanConstants::RVBOOL answer, const QVariant& context);
    // Applied on the document's thread once a safe write has ended: the new backup-file URL,
    // then the completion.
    void finishSave(const QUrl& url, const QString& typeName, SaveActionType saveType,
        bool result, const QSharedPointer<SaveInFlight>& flight);
    // A save that writes nothing: the save-failure message with the reason.
    void refuseSave(const QUrl& url, const QString& typeName, SaveActionType saveType,
        const QString& reason);
    // The new backup-file URL of a safe write called outside the save pipeline, set on the
    // document's thread.
    void deliverBackupFileUrl(const QUrl& url);
    // The answers of the close question: No removes the autosaved state and closes the open
    // windows; Yes saves and closes them once the save has left the document unedited.
    void closeWithoutSaving();
    void saveThenClose();
    void closeOpenControllers();
    // The answers of the recovery question and of the revert confirmation.
    void onRecoveryAnswered(CorvanConstants::RVBOOL answer, const QString& chosenPath,
        const QStringList& collectedPaths);
    void onRevertAnswered(CorvanConstants::RVBOOL answer, const QVariant& context);
    // The end of a backup inspection: "temp" copies that no running write uses and that hold
    // the document's file as it is go, with their entries.
    void removeStaleTemporaryCopies();
    // After a rename or move: the session's backups, listed afresh, take the new file name.
    void renameBackups(const QString& fileName, bool followAutosave);
    // A rename or move that failed: the "Renaming Issue" message with the text of the key
    // (none when null) and the error.
    void presentRenameFailure(QError* error, const char* textKey);

    QWeakPointer<QDocument> m_weakSelf;
    QVector<QCoreWindowController*> m_windowControllers;
    QString m_sessionID;
    QUrl m_backupFolderUrl;
    QUrl m_backupFileUrl;
    // The autosave the recovery question offers, while the user has not answered.
    QUrl m_pendingRecoveryUrl;
    QList<QBackupDocument*> m_backupDocuments;
    QUrl m_fileUrl;
    QDateTime m_fileModificationDate;
    // The file's last-modified time at the file system's resolution and its size, as the
    // document last saw them (-1 while unknown): m_fileModificationDate is to the second.
    qint64 m_fileModifiedNs = -1;
    qint64 m_fileSize = -1;
    QString m_defaultName;
    bool m_autosaving = true;
    int m_changeCount = 0;
    bool m_hasUnautosavedChanges = false;
    QTimer* m_autosavingTimer = nullptr;
    bool m_isDocumentEdited = false;
    bool m_isReadonly = false;
    bool m_hasUndoManager = false;
    QString m_fileType;
    QString m_lastFileType;
    // Held over a whole safe write and over a session-id change with its signal.
    QMutex m_mutex;
    // The autosaves written on the pool, and every way the document may go while they run.
    std::unique_ptr<DocumentPoolWrites> m_poolWrites;
    // Counts the "No" answers to the close question; a safe write compares it with the count
    // its save started with. Read on the writing thread.
    QAtomicInt m_discardCount;
    // Counts every change; an autosave takes it before its write takes the data. While a save's
    // completion runs, m_writtenChangeSerial points to the value its write took.
    quint64 m_changeSerial = 0;
    const quint64* m_writtenChangeSerial = nullptr;
    // Set by onSaveDocumentAsIsAboutToFinished when the saved file could not be read back.
    bool m_saveAsReadBackFailed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QDocument::DocumentChangeTypes)
Q_DECLARE_METATYPE(QDocument::SaveActionType)

// Appends "id=<session id>, name=<session name>, dispName=<display name>".
CORVAN_EXPORT QString& operator<<(QString& text, const QDocument& document);
