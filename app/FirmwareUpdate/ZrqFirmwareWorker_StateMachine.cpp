/*
 * Runs firmware loading and uploading as a Qt state machine. Requests from outside are stored
 * under a mutex and announced by a signal or a queued call; Idle takes them, and the entry action
 * of each later state does its blocking work, then emits the signal that picks the next state. A
 * main upload goes through reboot, reconnection and boot lock first, and a chain goes on from main
 * to DSP to presets. Success, failure and time-out all lead back to Idle, whose entry looks for
 * requests that came in meanwhile.
 */
#include "ZrqFirmwareWorker.h"

#include "ModuleLog.h"
#include "ZrqRequestProcessor.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QTimer>

#include <functional>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqFirmwareWorker"));

// A signal transition taken only while its condition holds when the signal is handled.
class GuardedSignalTransition : public QSignalTransition
{
public:
    template<typename Func>
    GuardedSignalTransition(const typename QtPrivate::FunctionPointer<Func>::Object* sender,
        Func signal, std::function<bool()> condition)
        : QSignalTransition(sender, signal), m_condition(std::move(condition))
    {
    }

protected:
    // The base test comes first, so the condition is asked for this sender and signal alone. When
    // it is false the event is dropped and the machine stays where it is. The condition must be a
    // callable one, since an empty std::function throws when called.
    bool eventTest(QEvent* event) override
    {
        return QSignalTransition::eventTest(event) && m_condition();
    }

private:
    std::function<bool()> m_condition;
};

} // namespace

// Marks the enclosing entry action as running until the scope ends.
#define ENTRY_ACTION_SCOPE()                                                                       \
    beginEntryAction();                                                                            \
    const auto entryActionEnd = qScopeGuard([this] { endEntryAction(); })

// Returns false when the name is that of the last file loaded with success, true when a load was
// asked for. A file that failed to load does not become the loaded name, so asking for it again
// reads it again.
bool ZrqFirmwareWorker::setFileName(const QString& fileName)
{
    {
        QMutexLocker lock(&m_requestMutex);
        // The held image's own file: nothing to load, and a reload still waiting is dropped.
        if (fileName == m_loadedFileName) {
            m_fileName = fileName;
            m_reloadPending = false;
            return false;
        }
        m_fileName = fileName;
        // Set before the signal goes out: the guard on Idle's transition tests this flag, and a
        // signal handled while it is down is ignored.
        m_reloadPending = true;
    }
    // Taken in Idle; elsewhere Idle's entry asks again.
    emit fwFileChanged();
    return true;
}

bool ZrqFirmwareWorker::isReloadPending() const
{
    QMutexLocker lock(&m_requestMutex);
    return m_reloadPending;
}

// Raises a flag and returns at once. The upload code polls it between exchanges and wait steps, so
// a request already handed over runs to its end before the upload stops with Interrupted.
void ZrqFirmwareWorker::requestAbort()
{
    m_abortRequested = true;
}

// Blocks the caller until no entry action runs, or returns false at the time-out; 0 merely tests
// the count. Not to be called from inside an entry action: that action is counted itself, so the
// count could not reach zero.
bool ZrqFirmwareWorker::waitForEntryActions(int timeoutMs) const
{
    QMutexLocker lock(&m_actionMutex);
    // One deadline for the whole loop: a wake-up that finds another action running does not start
    // the time over.
    const QDeadlineTimer deadline(timeoutMs);
    while (m_actionsRunning > 0) {
        if (!m_actionDone.wait(&m_actionMutex, deadline))
            return m_actionsRunning == 0;
    }
    return true;
}

void ZrqFirmwareWorker::beginEntryAction()
{
    QMutexLocker lock(&m_actionMutex);
    ++m_actionsRunning;
}

void ZrqFirmwareWorker::endEntryAction()
{
    // The count changes under the mutex the waiter holds while testing it, so the wake-up cannot
    // fall between its test and its wait.
    QMutexLocker lock(&m_actionMutex);
    --m_actionsRunning;
    m_actionDone.wakeAll();
}

// Must run on the worker's own thread, as the timers and the machine become its children, and
// after setRequestProcessor, because the processor's signals are wired here once.
void ZrqFirmwareWorker::initialize()
{
    // Neither timer is stopped when its state is left. A late time-out finds no transition in the
    // other states, and the next start() begins the count afresh.
    m_reconnectionTimer = new QTimer(this);
    m_reconnectionTimer->setSingleShot(true);
    m_disconnectionTimer = new QTimer(this);
    m_disconnectionTimer->setSingleShot(true);

    m_stateMachine = new QStateMachine(this);
    auto* idle = new QState(m_stateMachine);
    auto* reboot = new QState(m_stateMachine);
    auto* waitReconnection = new QState(m_stateMachine);
    auto* lockOnBoot = new QState(m_stateMachine);
    auto* uploadingMain = new QState(m_stateMachine);
    auto* uploadingDsp = new QState(m_stateMachine);
    auto* uploadingPreset = new QState(m_stateMachine);
    auto* failedState = new QState(m_stateMachine);
    auto* parsing = new QState(m_stateMachine);
    auto* timeoutOnDisconnect = new QState(m_stateMachine);
    auto* timeoutOnReconnect = new QState(m_stateMachine);

    // A request can be announced twice, by setFileName and by Idle's entry when it comes in
    // between; the file is read once.
    auto* fileRequest = new GuardedSignalTransition(
        this, &ZrqFirmwareWorker::fwFileChanged, [this] { return isReloadPending(); });
    fileRequest->setTargetState(parsing);
    idle->addTransition(fileRequest);
    idle->addTransition(this, &ZrqFirmwareWorker::requestToUploadMain, reboot);
    idle->addTransition(this, &ZrqFirmwareWorker::requestToUploadDsp, uploadingDsp);
    idle->addTransition(this, &ZrqFirmwareWorker::requestToUploadPreset, uploadingPreset);
    parsing->addTransition(this, &ZrqFirmwareWorker::fwFileLoaded, idle);
    parsing->addTransition(this, &ZrqFirmwareWorker::loadFailed, failedState);
    // Without a processor the device never disconnects nor comes back: the time-outs end it.
    if (m_requestProcessor) {
        reboot->addTransition(
            m_requestProcessor, &ZrqRequestProcessor::zrqDisconnected, waitReconnection);
        waitReconnection->addTransition(
            m_requestProcessor, &ZrqRequestProcessor::zrqConnected, lockOnBoot);
    }
    reboot->addTransition(m_disconnectionTimer, &QTimer::timeout, timeoutOnDisconnect);
    // A reboot request the processor refused.
    reboot->addTransition(this, &ZrqFirmwareWorker::failed, failedState);
    waitReconnection->addTransition(m_reconnectionTimer, &QTimer::timeout, timeoutOnReconnect);
    lockOnBoot->addTransition(this, &ZrqFirmwareWorker::deviceLockedOnBoot, uploadingMain);
    lockOnBoot->addTransition(this, &ZrqFirmwareWorker::failed, failedState);
    // The request signals that Idle listens to also link the steps of a chain: uploadingMain emits
    // requestToUploadDsp, uploadingDsp emits requestToUploadPreset, and the last step emits
    // fwUploadFinished.
    uploadingMain->addTransition(this, &ZrqFirmwareWorker::requestToUploadDsp, uploadingDsp);
    uploadingMain->addTransition(this, &ZrqFirmwareWorker::fwUploadFinished, idle);
    uploadingMain->addTransition(this, &ZrqFirmwareWorker::failed, failedState);
    uploadingDsp->addTransition(this, &ZrqFirmwareWorker::requestToUploadPreset, uploadingPreset);
    uploadingDsp->addTransition(this, &ZrqFirmwareWorker::fwUploadFinished, idle);
    uploadingDsp->addTransition(this, &ZrqFirmwareWorker::failed, failedState);
    uploadingPreset->addTransition(this, &ZrqFirmwareWorker::fwUploadFinished, idle);
    uploadingPreset->addTransition(this, &ZrqFirmwareWorker::failed, failedState);
    // Passing states: left once their entry action has returned.
    failedState->addTransition(failedState, &QState::entered, idle);
    timeoutOnDisconnect->addTransition(timeoutOnDisconnect, &QState::entered, idle);
    timeoutOnReconnect->addTransition(timeoutOnReconnect, &QState::entered, idle);

    // The entry slots run inside the machine's own step. A signal they emit is acted on after they
    // return, and a long upload holds back every transition until then.
    connect(idle, &QState::entered, this, &ZrqFirmwareWorker::onIdleEntered);
    connect(reboot, &QState::entered, this, &ZrqFirmwareWorker::onRebootEntered);
    connect(
        waitReconnection, &QState::entered, this, &ZrqFirmwareWorker::onWaitReconnectionEntered);
    connect(lockOnBoot, &QState::entered, this, &ZrqFirmwareWorker::onLockOnBootEntered);
    connect(uploadingMain, &QState::entered, this, &ZrqFirmwareWorker::onUploadMainEntered);
    connect(uploadingDsp, &QState::entered, this, &ZrqFirmwareWorker::onUploadDspEntered);
    connect(uploadingPreset, &QState::entered, this, &ZrqFirmwareWorker::onUploadPresetEntered);
    connect(failedState, &QState::entered, this, &ZrqFirmwareWorker::onFailedEntered);
    connect(parsing, &QState::entered, this, &ZrqFirmwareWorker::onLoadEntered);
    connect(timeoutOnDisconnect, &QState::entered, this,
        &ZrqFirmwareWorker::onTimeoutOnRebootDisconnection);
    connect(timeoutOnReconnect, &QState::entered, this,
        &ZrqFirmwareWorker::onTimeoutOnRebootReconnection);

    // Starting in Parsing loads the file named so far without a request. start() returns before
    // the state is entered; an upload asked for until then stays flagged for Idle's entry.
    m_stateMachine->setInitialState(parsing);
    m_stateMachine->start();
}

// An empty id keeps the stored one, so an id left over from an upload that failed before its
// preset step is used by a later call that names none. Two calls made before the first is taken
// become one upload, with the type of the second.
void ZrqFirmwareWorker::uploadFirmware(
    enFwUploadType fwUploadType, const QString& mainPresetId, const QString& subPresetId)
{
    {
        QMutexLocker lock(&m_requestMutex);
        if (!mainPresetId.isEmpty())
            m_mainPresetId = mainPresetId;
        if (!subPresetId.isEmpty())
            m_subPresetId = subPresetId;
        m_uploadType = fwUploadType;
        m_uploadAsked = true;
    }
    // The caller's view of the state may be old: a file asked for just before may be read
    // first. Only the machine's own thread knows where it stands.
    QMetaObject::invokeMethod(this, &ZrqFirmwareWorker::takeUploadRequest, Qt::QueuedConnection);
}

// Reached from the queued call and from Idle's entry. Whichever comes first lowers m_uploadAsked,
// and the other finds nothing to do.
void ZrqFirmwareWorker::takeUploadRequest()
{
    const enState state = m_state.load();
    // Before the first image is in, or while one is read or a failure passes: Idle's entry
    // comes next and takes it.
    if (!m_stateMachine || !m_stateMachine->isRunning()
        || (state != enState_Idle && !isUploadingState(state)))
        return;
    int uploadType = enFwUploadType_None;
    QString mainId;
    QString subId;
    {
        QMutexLocker lock(&m_requestMutex);
        if (!m_uploadAsked)
            return;
        // Lowered even when the request is dropped below, so that a request made during an upload
        // does not start by itself once Idle is reached.
        m_uploadAsked = false;
        uploadType = m_uploadType;
        mainId = m_mainPresetId;
        subId = m_subPresetId;
    }
    if (state != enState_Idle) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Upload request dropped, state is %1").arg(stateToString(state)));
        return;
    }
    // Cleared before the check, so that a refused upload does not show the start status handed
    // over by an earlier one.
    m_startHandedOver = false;
    // Checked against the image the upload would send: nothing is sent, not even the reboot,
    // for an upload whose firmware is missing.
    const enErrCode code = checkUpload(enFwUploadType(uploadType), mainId, subId);
    if (code != enErrCode_Ok) {
        MODULE_LOG(
            kLog, Error, QStringLiteral("Upload refused, %1").arg(errorCodeToString(code)));
        m_lastErrorCode = code;
        // Idle has no transition on failed: the signal tells listeners, who find the reason in
        // lastErrorCode, and the machine stays in Idle.
        emit failed();
        return;
    }
    switch (uploadType) {
    case enFwUploadType_Main:
    // A chain starts like a main upload, with the reboot; the stored type makes it go on after the
    // main firmware.
    case enFwUploadType_Chain:
        emit requestToUploadMain();
        break;
    case enFwUploadType_Dsp:
        emit requestToUploadDsp();
        break;
    default:
        emit requestToUploadPreset();
        break;
    }
}

void ZrqFirmwareWorker::uploadFirmware(enFwUploadType fwUploadType, const QString& mainPresetId)
{
    uploadFirmware(fwUploadType, mainPresetId, QString());
}

void ZrqFirmwareWorker::uploadFirmware(enFwUploadType fwUploadType)
{
    uploadFirmware(fwUploadType, QString(), QString());
}

// The result of the latest step that stored one, not a summary of the upload. It is stored before
// failed or loadFailed is emitted, so a slot on those signals reads the matching code.
ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::lastErrorCode() const
{
    return enErrCode(m_lastErrorCode.load());
}

void ZrqFirmwareWorker::onIdleEntered()
{
    ENTRY_ACTION_SCOPE();
    // Comes before takeUploadRequest, which reads the state: with the previous state still stored,
    // for example Failed, it would return and leave the request waiting.
    updateState(enState_Idle);
    // A file asked for while busy is read first, then an upload asked for meanwhile is taken.
    if (isReloadPending())
        emit fwFileChanged();
    else
        takeUploadRequest();
}

void ZrqFirmwareWorker::onLoadEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_Parsing);
    QString fileName;
    {
        QMutexLocker lock(&m_requestMutex);
        fileName = m_fileName;
        // Lowered together with the copy of the name and before the file is read: a name set
        // during the load raises it again, and Idle's entry then starts another load. Lowered
        // afterwards, that request would be lost.
        m_reloadPending = false;
    }
    // A good image has emitted fwFileLoaded inside loadFile.
    const enErrCode code = loadFile(fileName);
    m_lastErrorCode = code;
    if (code != enErrCode_Ok)
        emit loadFailed(fileName, code);
}

void ZrqFirmwareWorker::onRebootEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_Reboot);
    // Not tied to the state: it fires even when the machine has left Reboot.
    QTimer::singleShot(m_rebootDelay.load(), this, &ZrqFirmwareWorker::reboot);
    // The time-out runs from the entry and so includes the delay: with a delay of 500 ms and a
    // time-out of 5000 ms, the device has about 4500 ms to disconnect after the reboot request.
    m_disconnectionTimer->start(m_disconnectionTimeout.load());
}

void ZrqFirmwareWorker::onWaitReconnectionEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_WaitReconnection);
    m_reconnectionTimer->start(m_reconnectionTimeout.load());
}

// Asks for the boot lock as soon as the device is back, ahead of any main block; without an answer
// the main upload is not begun.
void ZrqFirmwareWorker::onLockOnBootEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_LockOnBoot);
    const enErrCode code = stopMainLoad();
    m_lastErrorCode = code;
    if (code == enErrCode_Ok)
        emit deviceLockedOnBoot();
    else
        emit failed();
}

void ZrqFirmwareWorker::onUploadMainEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_UploadingMain);
    emit mainUploadStarted();
    m_workerClock.restart();
    const enErrCode code = uploadMainFirmware();
    m_lastErrorCode = code;
    if (code != enErrCode_Ok) {
        emit failed();
        return;
    }
    emit mainFinished(int(m_workerClock.elapsed()));
    int uploadType = enFwUploadType_None;
    {
        QMutexLocker lock(&m_requestMutex);
        uploadType = m_uploadType;
    }
    // A chain emits fwUploadFinished once, at its end, while mainFinished reports this step's own
    // time. A failure above ends the whole chain.
    if (uploadType == enFwUploadType_Chain)
        emit requestToUploadDsp();
    else
        emit fwUploadFinished();
}

void ZrqFirmwareWorker::onUploadDspEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_UploadingDsp);
    emit dspUploadStarted();
    m_workerClock.restart();
    const enErrCode code = uploadDspFirmware();
    m_lastErrorCode = code;
    if (code != enErrCode_Ok) {
        emit failed();
        return;
    }
    emit dspFinished(int(m_workerClock.elapsed()));
    int uploadType = enFwUploadType_None;
    {
        QMutexLocker lock(&m_requestMutex);
        uploadType = m_uploadType;
    }
    if (uploadType == enFwUploadType_Chain)
        emit requestToUploadPreset();
    else
        emit fwUploadFinished();
}

void ZrqFirmwareWorker::onUploadPresetEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_UploadingPreset);
    QString mainPresetId;
    QString subPresetId;
    {
        QMutexLocker lock(&m_requestMutex);
        mainPresetId = m_mainPresetId;
        subPresetId = m_subPresetId;
    }
    // A chain without preset ids ends here as a success of 0 ms, with no presetUploadStarted.
    if (mainPresetId.isEmpty() && subPresetId.isEmpty()) {
        emit presetFinished(0);
        emit fwUploadFinished();
        return;
    }

    emit presetUploadStarted();
    m_workerClock.restart();
    // Each id is used up by its attempt, whatever the outcome; an id not reached stays stored.
    const auto uploadStored = [this](QString ZrqFirmwareWorker::*storedId,
                                  enErrCode (ZrqFirmwareWorker::*upload)(const QString&)) {
        QString id;
        {
            // The lock is released before the upload: uploadPreset takes this mutex itself, and
            // callers of setFileName would otherwise wait for the whole transfer.
            QMutexLocker lock(&m_requestMutex);
            id = this->*storedId;
        }
        if (id.isEmpty())
            return enErrCode_Ok;
        const enErrCode code = (this->*upload)(id);
        {
            QMutexLocker lock(&m_requestMutex);
            (this->*storedId).clear();
        }
        m_lastErrorCode = code;
        return code;
    };
    // The main preset goes first. If it fails, the || skips the sub preset, whose id stays stored.
    if (uploadStored(&ZrqFirmwareWorker::m_mainPresetId, &ZrqFirmwareWorker::uploadMainPreset)
            != enErrCode_Ok
        || uploadStored(&ZrqFirmwareWorker::m_subPresetId, &ZrqFirmwareWorker::uploadSubPreset)
            != enErrCode_Ok) {
        emit failed();
        return;
    }
    emit presetFinished(int(m_workerClock.elapsed()));
    emit fwUploadFinished();
}

// Makes the failure visible as a state and keeps the error code; the state's own entered signal
// then leads to Idle.
void ZrqFirmwareWorker::onFailedEntered()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_Failed);
}

void ZrqFirmwareWorker::onTimeoutOnRebootDisconnection()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_TimeoutOnDisconnect);
    m_lastErrorCode = enErrCode_Timeout;
    // For listeners alone: this state has no transition on failed, so the machine goes straight to
    // Idle without passing through Failed.
    emit failed();
}

void ZrqFirmwareWorker::onTimeoutOnRebootReconnection()
{
    ENTRY_ACTION_SCOPE();
    updateState(enState_TimeoutOnReconnect);
    m_lastErrorCode = enErrCode_Timeout;
    emit failed();
}

void ZrqFirmwareWorker::updateState(enState newState)
{
    const enState oldState = m_state.load();
    if (newState == oldState)
        return;
    MODULE_LOG(kLog, Info,
        QStringLiteral("Firmware SM: %1 -> %2")
            .arg(stateToString(oldState), stateToString(newState)));
    // Stored before the signal, so that a slot called directly by it reads the new state.
    m_state = newState;
    emit stateChanged(newState);
}
