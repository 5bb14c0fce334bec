#include "QDocument.h"

#include "QLoggerLevel.h"

#include <QTimer>

// The change count and autosave: a single-shot timer restarted by every change, so the autosave
// runs g_kAutosavingInterval after the last one.

void QDocument::updateChangeCount(DocumentChangeTypes changes)
{
    // An autosave's mark is no change; every other kind counts.
    const DocumentChangeTypes decidedBefore = DocumentChangeType::ChangeDone
        | DocumentChangeType::ChangeUndone | DocumentChangeType::ChangeCleared
        | DocumentChangeType::ChangeReadOtherContents;
    if ((changes & decidedBefore) || !changes.testFlag(DocumentChangeType::ChangeAutosaved))
        ++m_changeSerial;
    m_hasUnautosavedChanges = true;
    // The first matching kind decides; the other flags of a combined value are ignored.
    if (changes.testFlag(DocumentChangeType::ChangeDone)) {
        ++m_changeCount;
        emit changeCountChanged();
    } else if (changes.testFlag(DocumentChangeType::ChangeUndone)) {
        if (m_changeCount > 0)
            --m_changeCount;
        emit changeCountChanged();
    } else if (changes.testFlag(DocumentChangeType::ChangeCleared)) {
        m_changeCount = 0;
        m_hasUnautosavedChanges = false;
        m_isDocumentEdited = false;
        emit documentEditedChanged();
        scheduleAutosaving();
        return;
    } else if (changes.testFlag(DocumentChangeType::ChangeReadOtherContents)) {
        // Counted by the final step alone.
    } else if (changes.testFlag(DocumentChangeType::ChangeAutosaved)) {
        // From a save's completion, only what its write took is autosaved: a change made since
        // keeps the countdown going, and the next autosave writes it.
        if (!m_writtenChangeSerial || *m_writtenChangeSerial == m_changeSerial)
            m_hasUnautosavedChanges = false;
    } else if (changes.testFlag(DocumentChangeType::ChangeRedone)) {
        ++m_changeCount;
        emit changeCountChanged();
    }

    if (m_changeCount > 0) {
        m_isDocumentEdited = true;
    } else {
        m_hasUnautosavedChanges = false;
        m_isDocumentEdited = false;
    }
    emit documentEditedChanged();
    scheduleAutosaving();
}

void QDocument::scheduleAutosaving() const
{
    if (!isAutosaving() || !m_autosavingTimer)
        return;
    if (m_hasUnautosavedChanges)
        m_autosavingTimer->start();
    else
        m_autosavingTimer->stop();
}

void QDocument::autosaveDocument()
{
    if (!m_hasUnautosavedChanges)
        return;

    QUrl target;
    SaveActionType saveType = SaveActionAutosaveElsewhere;
    if (autosavesInPlace()) {
        target = fileUrlRef();
        saveType = SaveActionAutosaveInPlace;
    } else {
        target = obtainBackupFileUrl();
    }
    // No file of its own (in place) or no backup folder: nowhere to autosave to, and nothing the
    // user could mend.
    if (target.isEmpty())
        return;
    if (saveType == SaveActionAutosaveElsewhere && refusesLinkedBackupFolder("autosaveDocument"))
        return;

    log(QLogger::Trace,
        QStringLiteral("Session %1: autosaving document %2 to %3")
            .arg(getSessionName(), fileUrlRef().fileName(QUrl::FullyDecoded), target.toString()),
        "autosaveDocument", __LINE__);
    saveToUrlForSaveAction(target, m_fileType, saveType, true);
}

void QDocument::setAutosaving(bool on)
{
    if (on == m_autosaving)
        return;
    m_autosaving = on;
    emit autosavingChanged();
    if (on) {
        initializeAutosavingTimer();
        return;
    }
    if (m_autosavingTimer) {
        m_autosavingTimer->stop();
        delete m_autosavingTimer;
        m_autosavingTimer = nullptr;
    }
}

void QDocument::initializeAutosavingTimer()
{
    // A second call replaces the timer: two would autosave twice.
    delete m_autosavingTimer;
    m_autosavingTimer = new QTimer(this);
    connect(m_autosavingTimer, &QTimer::timeout, this, &QDocument::autosaveDocument);
    m_autosavingTimer->setSingleShot(true);
    m_autosavingTimer->setInterval(g_kAutosavingInterval);
}
