#include "QDocument.h"

#include "DocumentFiles.h"
#include "QApplicationMessage.h"
#include "QCoreWindowController.h"
#include "QLoggerLevel.h"
#include "RVFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

#include <memory>

// Window controllers and the close flow: the question to save changes, its three answers, the
// closing of the windows and the final closed signal.
//
// The owner of a document may release it on closed, which close and the answers can emit from
// deep inside their own calls: each of them holds a strong reference while it runs.

namespace {

constexpr int kCloseQuestionTag = 1;

QString localized(const char* key)
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key));
}

using GuardedControllers = QVector<QPointer<QCoreWindowController>>;

GuardedControllers guarded(const QVector<QCoreWindowController*>& controllers)
{
    GuardedControllers result;
    result.reserve(controllers.size());
    for (QCoreWindowController* controller : controllers)
        result.append(controller);
    return result;
}

// Cancel: the object that asked for the close (an application closing every document before it
// quits) stops waiting for the documents and may show its window again.
void releaseRequester(QObject* requester)
{
    if (!requester)
        return;
    const QMetaObject* meta = requester->metaObject();
    const int index = meta->indexOfSignal("allDocumentClosed()");
    if (index >= 0)
        QObject::disconnect(requester, meta->method(index), nullptr, QMetaMethod());
    requester->setProperty("canShowWindow", true);
}

} // namespace

QCoreWindowController* QDocument::makeWindowControllers()
{
    log(QLogger::Debug,
        QStringLiteral("Session %1: making window controller.").arg(getSessionName()),
        "makeWindowControllers", __LINE__);
    QCoreWindowController* controller = QCoreWindowController::windowControllerInitFuncForType(
        QStringLiteral("RVWindowController"))(this);
    addWindowController(controller);
    return controller;
}

void QDocument::addWindowController(QCoreWindowController* controller)
{
    if (!controller || m_windowControllers.contains(controller))
        return;
    m_windowControllers.append(controller);
    controller->setDocument(m_weakSelf.toStrongRef());
    connect(controller, &QCoreWindowController::closed, this, &QDocument::onControllerClosed,
        Qt::UniqueConnection);
}

void QDocument::removeWindowController(QCoreWindowController* controller)
{
    if (!controller)
        return;
    // The controller may hold the last reference.
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    if (m_windowControllers.removeOne(controller))
        controller->setDocument(QSharedPointer<QDocument>());
    disconnect(controller, nullptr, this, nullptr);
    // Often called from the controller's own closed signal, after which the controller may still
    // touch itself; as the document's child it would go with the document, which may be released
    // before the deferred delete runs.
    if (controller->parent() == this)
        controller->setParent(nullptr);
    controller->deleteLater();
}

bool QDocument::shouldCloseWindowController(const QCoreWindowController* controller)
{
    if (controller && !controller->shouldCloseDocument() && getOpenWindowControllerCount() > 1)
        return true;
    return canCloseDocument(QVariant());
}

void QDocument::showWindows()
{
    const GuardedControllers controllers = guarded(m_windowControllers);
    for (const QPointer<QCoreWindowController>& controller : controllers) {
        if (controller && m_windowControllers.contains(controller))
            controller->showWindow();
    }
}

int QDocument::getOpenWindowControllerCount() const
{
    int count = 0;
    for (const QCoreWindowController* controller : m_windowControllers) {
        if (!controller->isWindowClosed())
            ++count;
    }
    return count;
}

bool QDocument::canCloseDocument(const QVariant& context)
{
    if (!m_isDocumentEdited)
        return true;

    QApplicationMessage* message = QApplicationMessage::createApplicationMessage(
        localized("CLOSE_CONFIRM"), localized("CLOSE_SAVE_CHANGES").arg(getSessionName()),
        kCloseQuestionTag, QApplicationMessage::Level_Warn, QApplicationMessage::Type_Popup,
        QApplicationMessage::Option_NoTrayIconMessage, m_windowControllers, this);

    // The requester may be gone by the time the user answers.
    QPointer<QObject> requester;
    if (context.userType() == QMetaType::QObjectStar)
        requester = context.value<QObject*>();
    const QPointer<QDocument> document(this);

    message->addAction(new QApplicationMessageAction(
        localized("CANCEL"), QApplicationMessageAction::QAlertActionStyleCancel,
        [document, requester](QApplicationMessageAction*) {
            if (!document)
                return;
            const QSharedPointer<QDocument> self = document->m_weakSelf.toStrongRef();
            releaseRequester(requester.data());
        },
        -1, message));
    message->addAction(new QApplicationMessageAction(
        localized("NO"), QApplicationMessageAction::QAlertActionStyleDefault,
        [document](QApplicationMessageAction*) {
            if (document)
                document->closeWithoutSaving();
        },
        -1, message));
    message->addAction(new QApplicationMessageAction(
        localized("YES"), QApplicationMessageAction::QAlertActionStylePreferred,
        [document](QApplicationMessageAction*) {
            if (document)
                document->saveThenClose();
        },
        -1, message));

    emit message->newMessage(message);
    return false;
}

void QDocument::closeWithoutSaving()
{
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    // A write already on the pool writes nothing from now on, and nothing is left to autosave.
    m_discardCount.ref();
    m_hasUnautosavedChanges = false;
    if (m_autosavingTimer)
        m_autosavingTimer->stop();
    removeAutosavedState();
    closeOpenControllers();
}

void QDocument::removeAutosavedState()
{
    QError* error = nullptr;
    bool removed = true;
    // Exactly this session's own folder (the backups path joined with the session id), or its
    // autosave file; nothing without a backup folder.
    const QUrl folder = obtainBackupFolderUrl();
    const QString folderPath = DocumentFiles::localPath(folder);
    const QString link = DocumentFiles::linkOnBackupPath(folderPath);
    if (fileUrlRef().isEmpty()) {
        // The session's folder, a link in its place included, goes as it stands; through a
        // linked sessions folder it would be someone else's.
        if (!link.isEmpty() && link != QDir::cleanPath(folderPath)) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: %2")
                    .arg(getSessionName(), DocumentFiles::linkedBackupFolderText(link)),
                "removeAutosavedState", __LINE__);
        } else if (!folder.isEmpty() && !m_sessionID.isEmpty()) {
            removed = RVFileUtils::removeDir(folderPath, &error);
        }
    } else if (!refusesLinkedBackupFolder("removeAutosavedState")) {
        const QString autosave = DocumentFiles::localPath(obtainBackupFileUrl());
        if (!autosave.isEmpty() && QFileInfo::exists(autosave))
            removed = RVFileUtils::removeFile(autosave, &error);
    }
    if (!removed)
        log(QLogger::Error, error ? error->message : QString(), "operator()", __LINE__);
    delete error;
}

void QDocument::saveThenClose()
{
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    // One shot: only this reaction goes on the next change of the edited flag. A save that
    // asks for a file the user does not give leaves it waiting.
    const auto reaction = std::make_shared<QMetaObject::Connection>();
    *reaction = connect(this, &QDocument::documentEditedChanged, this, [this, reaction]() {
        disconnect(*reaction);
        const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
        if (m_isDocumentEdited)
            return;
        closeOpenControllers();
    });
    saveDocument();
}

void QDocument::closeOpenControllers()
{
    const GuardedControllers controllers = guarded(m_windowControllers);
    for (const QPointer<QCoreWindowController>& controller : controllers) {
        if (!controller || !m_windowControllers.contains(controller)
            || controller->isWindowClosed())
            continue;
        controller->setShouldCloseDocument(true);
        controller->close();
    }
}

void QDocument::onControllerClosed()
{
    auto* controller = qobject_cast<QCoreWindowController*>(sender());
    if (!controller)
        return;
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    if (!controller->shouldCloseDocument() && getOpenWindowControllerCount() > 0) {
        removeWindowController(controller);
        return;
    }
    close();
}

void QDocument::close()
{
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    emit aboutToClose();
    if (m_windowControllers.isEmpty()) {
        // No window to wait for.
        onClosingDocument();
        return;
    }
    const GuardedControllers controllers = guarded(m_windowControllers);
    for (const QPointer<QCoreWindowController>& controller : controllers) {
        if (!controller || !m_windowControllers.contains(controller))
            continue;
        disconnect(
            controller, &QCoreWindowController::closed, this, &QDocument::onControllerClosed);
        connect(controller, &QCoreWindowController::closed, this, &QDocument::onClosingDocument,
            Qt::UniqueConnection);
        if (controller->isWindowClosed())
            emit controller->closed();
        else
            controller->close();
    }
}

void QDocument::onClosingDocument()
{
    const QSharedPointer<QDocument> self = m_weakSelf.toStrongRef();
    const bool linked
        = !m_backupDocuments.isEmpty() && refusesLinkedBackupFolder("onClosingDocument");
    for (QBackupDocument* backup : qAsConst(m_backupDocuments)) {
        if (linked || backup->getSuffix() != QBackupDocument::LastSavedFile)
            continue;
        if (!RVFileUtils::removeFile(DocumentFiles::localPath(backup->getFileUrl()), nullptr)) {
            log(QLogger::Warning,
                QStringLiteral("Session %1: unable to remove last saved backup file.")
                    .arg(getSessionName()),
                "onClosingDocument", __LINE__);
        }
        break;
    }
    cleanQBackupDocuments(false);

    if (getOpenWindowControllerCount() > 0)
        return;
    const QVector<QCoreWindowController*> controllers = m_windowControllers;
    for (QCoreWindowController* controller : controllers)
        removeWindowController(controller);
    m_windowControllers.clear();
    emit closed(self);
}
