/*
 * Starts firmware and preset uploads on a worker that lives in its own thread, and turns the
 * worker's signals into progress, messages and end-of-upload signals. m_uploadPhase ties this
 * together: askWorker() sets it to Asked, the first uploading state heard moves it to Running, and
 * a return to Idle, a failure or stop() sets it back to None. A new upload is accepted only with
 * the phase at None and the worker Idle. After stop() has ended a running thread the worker is
 * gone, so m_worker is tested before use in whatever can still be called then.
 */
#include "ZrqFirmwareUpdateController.h"

#include "ModuleLog.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqRequestProcessor.h"

#include <QMutexLocker>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqFirmwareUpdateController"));

// An update that starts with the main firmware, whose reboot puts the device in its boot loader.
bool isFullUpdate(ZrqFirmwareWorker::enFwUploadType type)
{
    return type == ZrqFirmwareWorker::enFwUploadType_Main
        || type == ZrqFirmwareWorker::enFwUploadType_Chain;
}

// What the failure texts call an upload of that type.
QString uploadName(ZrqFirmwareWorker::enFwUploadType type)
{
    return type == ZrqFirmwareWorker::enFwUploadType_Presets
        ? QStringLiteral("Speaker preset upload")
        : QStringLiteral("Firmware update");
}

} // namespace

ZrqFirmwareUpdateController::ZrqFirmwareUpdateController(
    ZrqRequestProcessor* requestProcessor, QObject* parent)
    : QObject(parent), m_debugMessage(QStringLiteral("Press start to begin"))
{
    kLog.addDestination();
    MODULE_LOG(kLog, Trace, QStringLiteral("Initialized"));
    // Started here so that timeToEnd() has a running clock to read before the first upload.
    m_uploadClock.start();
    initialize(requestProcessor);
}

ZrqFirmwareUpdateController::~ZrqFirmwareUpdateController()
{
    // If the thread was running, stop() ends it and clears m_worker, and the block below has
    // nothing left to do.
    stop();
    // A thread that never ran has not deleted the worker.
    if (m_worker && !m_thread.isFinished()) {
        // Must come before the delete: the processor's stopped signal may be calling the worker
        // from another thread at this moment.
        makeWorkerUnreachable();
        delete m_worker;
    }
    m_worker = nullptr;
}

void ZrqFirmwareUpdateController::initialize(ZrqRequestProcessor* requestProcessor)
{
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // The controller therefore has to see to its deletion itself, through the thread's finished
    // signal or in the destructor.
    m_worker = new ZrqFirmwareWorker(false, QString::fromLatin1(kFwBuiltInImagePath));
    m_worker->moveToThread(&m_thread);
    m_worker->setRequestProcessor(requestProcessor);

    // What the worker emits on its own thread arrives here queued, in the order it was emitted,
    // and runs on this object's thread. Such a signal may still be delivered after stop() has
    // cleared m_worker, so the slots cannot count on a worker.
    connect(m_worker, &ZrqFirmwareWorker::stateChanged, this,
        &ZrqFirmwareUpdateController::onStateChanged);
    connect(m_worker, &ZrqFirmwareWorker::fwFileLoaded, this,
        &ZrqFirmwareUpdateController::onFileLoaded);
    connect(m_worker, &ZrqFirmwareWorker::mainUploadStarted, this,
        &ZrqFirmwareUpdateController::onUploadStarted);
    connect(m_worker, &ZrqFirmwareWorker::dspUploadStarted, this,
        &ZrqFirmwareUpdateController::onUploadStarted);
    connect(m_worker, &ZrqFirmwareWorker::presetUploadStarted, this,
        &ZrqFirmwareUpdateController::onUploadStarted);
    connect(m_worker, &ZrqFirmwareWorker::stepDone, this, &ZrqFirmwareUpdateController::onStepDone);
    connect(
        m_worker, &ZrqFirmwareWorker::failed, this, &ZrqFirmwareUpdateController::onUploadFailed);
    connect(m_worker, &ZrqFirmwareWorker::loadFailed, this,
        &ZrqFirmwareUpdateController::onLoadFailed);
    connect(m_worker, &ZrqFirmwareWorker::mainFinished, this,
        &ZrqFirmwareUpdateController::onMainFinished);
    connect(m_worker, &ZrqFirmwareWorker::dspFinished, this,
        &ZrqFirmwareUpdateController::onDspFinished);
    connect(m_worker, &ZrqFirmwareWorker::presetFinished, this,
        &ZrqFirmwareUpdateController::onPresetFinished);
    connect(&m_thread, &QThread::started, m_worker, &ZrqFirmwareWorker::initialize);
    // Qt still carries out this deferred deletion as the thread ends, so the worker is gone by the
    // time wait() in stop() returns.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Without a processor none of the connections below is made, and the start of the thread is
    // one of them.
    if (!requestProcessor)
        return;
    // The thread waits for the processor to start. The context object m_thread lives in the thread
    // that created the controller, so the lambda runs there and not in the thread it starts. Once
    // stop() has cleared m_worker, a processor that starts again no longer starts the thread.
    connect(requestProcessor, &ZrqRequestProcessor::started, &m_thread, [this] {
        if (m_worker)
            m_thread.start();
    });
    connect(requestProcessor, &ZrqRequestProcessor::zrqConnected, this,
        &ZrqFirmwareUpdateController::onDeviceBack);
    // A processor that stops first ends the upload: its requests would come back unsent.
    connect(
        requestProcessor, &ZrqRequestProcessor::stopped, this,
        [this] {
            // The direct connection runs this on the thread that emits the signal, so it does not
            // depend on this object's event loop, which stands still while stop() waits. Holding
            // the mutex over both the test and the call keeps the worker from being deleted
            // between them.
            QMutexLocker lock(&m_abortMutex);
            if (m_workerReachable)
                m_worker->requestAbort();
        },
        Qt::DirectConnection);
}

QString ZrqFirmwareUpdateController::state() const
{
    return ZrqFirmwareWorker::stateToString(
        m_worker ? m_worker->state() : ZrqFirmwareWorker::enState_Idle);
}

double ZrqFirmwareUpdateController::progress() const
{
    return progressOf(m_totalSteps, m_doneSteps);
}

QString ZrqFirmwareUpdateController::mainFwVersion() const
{
    return m_worker ? m_worker->mainFwVersion() : QString();
}

QString ZrqFirmwareUpdateController::dspFwVersion() const
{
    return m_worker ? m_worker->dspFwVersion() : QString();
}

int ZrqFirmwareUpdateController::timeToEnd() const
{
    return timeToEndOf(m_totalSteps, m_doneSteps, m_uploadClock.elapsed());
}

QString ZrqFirmwareUpdateController::presetFwVersion() const
{
    return m_worker ? m_worker->presetFwVersion() : QString();
}

QString ZrqFirmwareUpdateController::mainPresetId(int index) const
{
    // value() gives an empty string for an index outside the list.
    return mainPresetIds().value(index);
}

QString ZrqFirmwareUpdateController::subPresetId(int index) const
{
    return subPresetIds().value(index);
}

QStringList ZrqFirmwareUpdateController::mainPresetIds() const
{
    return m_worker ? m_worker->mainPresetIds() : QStringList();
}

QStringList ZrqFirmwareUpdateController::subPresetIds() const
{
    return m_worker ? m_worker->subPresetIds() : QStringList();
}

void ZrqFirmwareUpdateController::setDebugMessage(const QString& message)
{
    // A repeated text is neither logged nor announced again.
    if (message == m_debugMessage)
        return;
    m_debugMessage = message;
    MODULE_LOG(kLog, Debug, message);
    emit debugMessageChanged();
}

void ZrqFirmwareUpdateController::setDisplayMessage(const QString& message)
{
    if (message == m_displayMessage)
        return;
    m_displayMessage = message;
    emit displayMessageChanged();
}

void ZrqFirmwareUpdateController::setFailureMessage(
    const QString& message, bool outlivesReconnection)
{
    // Set before the comparison below, since the same text may come again with another lifetime.
    // An empty message has nothing to keep, so it clears the flag.
    m_failureOutlivesReconnection = !message.isEmpty() && outlivesReconnection;
    if (message == m_failureMessage)
        return;
    m_failureMessage = message;
    emit failureMessageChanged();
}

void ZrqFirmwareUpdateController::setFileMessage(const QString& message)
{
    if (message == m_fileMessage)
        return;
    m_fileMessage = message;
    emit fileMessageChanged();
}

void ZrqFirmwareUpdateController::dismissFailure()
{
    setFailureMessage(QString());
}

void ZrqFirmwareUpdateController::onDeviceBack()
{
    // A reconnection normally settles what the message asked the user to do. Failures flagged by
    // onUploadFailed() stay until they are dismissed or replaced.
    if (!m_failureOutlivesReconnection)
        dismissFailure();
}

bool ZrqFirmwareUpdateController::canUpload(
    ZrqFirmwareWorker::enFwUploadType type, const QString& mainPresetId, const QString& subPresetId)
{
    // Callers must have passed isBusy() first. That guarantees a worker to ask, and it keeps
    // m_uploadType from being overwritten during a running upload, whose failure text is built
    // from it.
    m_uploadType = type;
    const ZrqFirmwareWorker::enErrCode code = m_worker->checkUpload(type, mainPresetId, subPresetId);
    if (code == ZrqFirmwareWorker::enErrCode_Ok) {
        setFailureMessage(QString());
        return true;
    }
    setDebugMessage(QStringLiteral("Failed, %1").arg(ZrqFirmwareWorker::errorCodeToString(code)));
    setFailureMessage(refusalText(type, code));
    // The phase is still None here, so no upload has to be ended: nothing was asked of the worker
    // beyond the check.
    emit failed();
    return false;
}

QString ZrqFirmwareUpdateController::refusalText(
    ZrqFirmwareWorker::enFwUploadType type, ZrqFirmwareWorker::enErrCode code)
{
    return QStringLiteral("%1 failed: %2. Nothing was sent to the ZRQ.")
        .arg(uploadName(type), ZrqFirmwareWorker::errorCodeToString(code));
}

// Decides both the advice in failureText() and whether the message survives a reconnection. A
// chain that fails in its DSP section after the main firmware is done gives true once that
// section's start was handed over; the same chain failing during the main firmware gives false.
// BadState is tested first and gives true for every type.
bool ZrqFirmwareUpdateController::mayHoldTheDownload(
    ZrqFirmwareWorker::enFwUploadType type, ZrqFirmwareWorker::enErrCode code, FailedAt where)
{
    // The device refuses to start an upload over one it still has under way.
    if (code == ZrqFirmwareWorker::enErrCode_BadState)
        return true;
    // A full update restarts the device into its boot loader first, which ends a download left
    // under way.
    if (isFullUpdate(type) && !where.mainDone)
        return false;
    // A preset or DSP section whose start was handed over: a preset or DSP upload does not
    // restart the device, and is refused over it.
    return where.startHandedOver;
}

// The cases run from the most specific to the most general, and each return narrows what the next
// one has to tell apart. The order matters: BadState also satisfies mayHoldTheDownload(), so
// tested later it would get the wrong advice.
QString ZrqFirmwareUpdateController::failureText(
    ZrqFirmwareWorker::enFwUploadType type, ZrqFirmwareWorker::enErrCode code, FailedAt where)
{
    // Both texts go in through one arg() call, which fills the markers in a single pass, so a
    // percent sign with a digit inside an inserted text is not taken for a marker.
    const QString what = QStringLiteral("%1 failed: %2.")
                             .arg(uploadName(type), ZrqFirmwareWorker::errorCodeToString(code));
    const QString again = type == ZrqFirmwareWorker::enFwUploadType_Presets
        ? QStringLiteral("choose the speaker again")
        : QStringLiteral("start the update again");
    const bool fullUpdate = isFullUpdate(type);
    // Asking again meets the same refusal (a full update has just restarted the device); a device
    // switched off and on may have let the earlier upload go.
    if (code == ZrqFirmwareWorker::enErrCode_BadState) {
        return QStringLiteral("%1 The ZRQ reports an earlier upload that did not finish, and the "
                              "program does not start another over it. Switch the ZRQ off and "
                              "on again, then %2.")
            .arg(what, again);
    }
    // Whether it is offered again depends on the versions the device then reports.
    const QString offered
        = QStringLiteral("the program offers the update again if the ZRQ still needs it.");
    // BadState has returned above, so this is true only for a start that was handed over. In a
    // full update it also means that the main firmware is already done.
    if (mayHoldTheDownload(type, code, where)) {
        const QString mayHoldIt = QStringLiteral("The ZRQ may still hold the unfinished upload.");
        if (fullUpdate)
            return QStringLiteral("%1 %2 Switch it off and on: %3").arg(what, mayHoldIt, offered);
        return QStringLiteral("%1 %2 Switch it off and on, then %3.").arg(what, mayHoldIt, again);
    }
    if (fullUpdate && !where.mainDone) {
        return QStringLiteral("%1 The ZRQ may be waiting in its boot loader. Reconnect it: the "
                              "program offers the update again if the ZRQ still needs it, and "
                              "\"Recovery mode\" if it stays in its boot loader.")
            .arg(what);
    }
    // Here the main firmware is done and no later section's start was handed over, so reconnecting
    // is enough and the boot loader is not mentioned.
    if (fullUpdate)
        return QStringLiteral("%1 Reconnect the ZRQ: %2").arg(what, offered);
    return QStringLiteral("%1 Reconnect the ZRQ and %2.").arg(what, again);
}

// Gives the reason as a debug message when it returns true. A missing worker counts as busy, so
// callers may use m_worker freely once this has returned false.
bool ZrqFirmwareUpdateController::isBusy(const QString& busyMessage)
{
    // The worker's thread may not have taken the upload asked for yet, and would drop a second.
    if (m_worker && m_worker->state() == ZrqFirmwareWorker::enState_Idle
        && m_uploadPhase == enUploadPhase_None)
        return false;
    setDebugMessage(busyMessage);
    return true;
}

void ZrqFirmwareUpdateController::setSteps(int totalSteps)
{
    m_doneSteps = 0;
    m_totalSteps = totalSteps;
}

void ZrqFirmwareUpdateController::startUploadMainFirmware()
{
    // isBusy() has to stay first: the short circuit keeps canUpload() from running without a
    // worker or during another upload.
    if (isBusy(QStringLiteral("Firmware uploader is busy, state is %1").arg(state()))
        || !canUpload(ZrqFirmwareWorker::enFwUploadType_Main))
        return;
    setDisplayMessage(QStringLiteral("Uploading main firmware"));
    // Set before the worker is asked, so that its first stepDone is counted against the new total.
    setSteps(m_worker->mainUploadSteps());
    emit mainFwUploadStarted();
    askWorker(ZrqFirmwareWorker::enFwUploadType_Main);
}

void ZrqFirmwareUpdateController::startUploadDspFirmware()
{
    if (isBusy(QStringLiteral("Firmware uploader is busy, state is %1").arg(state()))
        || !canUpload(ZrqFirmwareWorker::enFwUploadType_Dsp))
        return;
    setDisplayMessage(QStringLiteral("Uploading dsp firmware"));
    setSteps(m_worker->dspUploadSteps());
    emit dspFwUploadStarted();
    askWorker(ZrqFirmwareWorker::enFwUploadType_Dsp);
}

void ZrqFirmwareUpdateController::startUploadFirmware(
    const QString& mainPresetId, const QString& subPresetId)
{
    if (isBusy(QStringLiteral("Firmware uploader is busy, state is %1").arg(state()))
        || !canUpload(ZrqFirmwareWorker::enFwUploadType_Chain, mainPresetId, subPresetId))
        return;
    setDisplayMessage(QStringLiteral("Uploading firmware"));
    // One total for the whole chain, so progress runs through once. With 100, 50, 4 and 4 steps it
    // is 158, and the end of the main firmware stands at 100 / 158, about 0.63.
    setSteps(m_worker->mainUploadSteps() + m_worker->dspUploadSteps()
        + m_worker->mainPresetUploadSteps() + m_worker->subPresetUploadSteps());
    emit mainFwUploadStarted();
    askWorker(ZrqFirmwareWorker::enFwUploadType_Chain, mainPresetId, subPresetId);
}

bool ZrqFirmwareUpdateController::startUploadMainPreset()
{
    return askPresetUpload(enPresetKind_Main, QString());
}

bool ZrqFirmwareUpdateController::startUploadMainPreset(const QString& presetId)
{
    return askPresetUpload(enPresetKind_Main, presetId);
}

bool ZrqFirmwareUpdateController::startUploadSubPreset()
{
    return askPresetUpload(enPresetKind_Sub, QString());
}

bool ZrqFirmwareUpdateController::startUploadSubPreset(const QString& presetId)
{
    return askPresetUpload(enPresetKind_Sub, presetId);
}

// Answers a request with one presetUploadEnded(): at once with false if nothing was started,
// otherwise from endPresetUpload() when the upload ends. The signal carries the id as the caller
// gave it, so an empty one stays empty. An upload cut off by stop() gets no such signal.
bool ZrqFirmwareUpdateController::askPresetUpload(enPresetKind kind, const QString& presetId)
{
    const bool sub = kind == enPresetKind_Sub;
    if (!startUploadPreset(kind, presetId)) {
        emit presetUploadEnded(sub, presetId, false);
        return false;
    }
    // The end of the upload cannot overtake this line: what the worker emits on its own thread is
    // delivered only after control is back in the event loop.
    m_presetAsked = PresetAsked {sub, presetId};
    return true;
}

void ZrqFirmwareUpdateController::endPresetUpload(bool uploaded)
{
    // Also reached at the end of firmware updates, which leave m_presetAsked empty.
    if (!m_presetAsked)
        return;
    // Copied and reset before the signal, so that a slot may ask for the next preset at once
    // without its request being wiped here.
    const PresetAsked asked = *m_presetAsked;
    m_presetAsked.reset();
    emit presetUploadEnded(asked.sub, asked.id, uploaded);
}

bool ZrqFirmwareUpdateController::startUploadPreset(enPresetKind kind, const QString& presetId)
{
    const bool main = kind == enPresetKind_Main;
    const QStringList ids = main ? mainPresetIds() : subPresetIds();
    // No id: the first preset of the kind.
    if (presetId.isEmpty()) {
        if (ids.isEmpty()) {
            setDebugMessage(QStringLiteral("Firmware file does not contains any preset"));
            return false;
        }
        return startUploadPreset(kind, ids.first());
    }
    // Tested before anything is changed, so a refused request leaves the messages, step counts and
    // upload type of the running upload alone.
    if (isBusy(QStringLiteral("Firmware uploader is busy")))
        return false;
    if (!ids.contains(presetId)) {
        setDisplayMessage(QStringLiteral("Preset %1 not available").arg(presetId));
        if (ids.isEmpty()) {
            setDebugMessage(QStringLiteral("Firmware file does not contains any preset"));
            return false;
        }
        // The first preset of the kind; the same list, so this ends here.
        return startUploadPreset(kind, ids.first());
    }
    // This path does not go through canUpload(), so it clears the old failure and sets the type
    // itself. A refusal by the worker comes back as its failed signal, while the phase is still
    // Asked.
    setFailureMessage(QString());
    m_uploadType = ZrqFirmwareWorker::enFwUploadType_Presets;
    setDisplayMessage(
        main ? QStringLiteral("Uploading main preset") : QStringLiteral("Uploading preset"));
    setSteps(main ? m_worker->mainPresetUploadSteps() : m_worker->subPresetUploadSteps());
    emit presetUploadStarted();
    askWorker(ZrqFirmwareWorker::enFwUploadType_Presets, main ? presetId : QString(),
        main ? QString() : presetId);
    return true;
}

void ZrqFirmwareUpdateController::askWorker(
    ZrqFirmwareWorker::enFwUploadType type, const QString& mainPresetId, const QString& subPresetId)
{
    // Set before the call, because the worker's state may still read Idle for a while afterwards
    // and isBusy() would then let a second upload in.
    m_uploadPhase = enUploadPhase_Asked;
    // Cleared for each upload, or a failure would be described by how far the previous one got.
    m_mainDone = false;
    m_worker->uploadFirmware(type, mainPresetId, subPresetId);
}

void ZrqFirmwareUpdateController::stop()
{
    // Nothing runs once stopped, whatever the worker's signals still on their way say: only an
    // asked upload is moved on by them.
    m_uploadPhase = enUploadPhase_None;
    m_presetAsked.reset();
    // If the thread never ran, the worker is kept and the destructor deletes it.
    if (!m_worker || !m_thread.isRunning())
        return;
    // Abort first, then wait, then quit: the thread's event loop can only end once the running
    // step has returned to it. The limit of kFwStopWaitMs covers this first wait alone; the wait()
    // further down lasts until the thread has ended.
    m_worker->requestAbort();
    if (!m_worker->waitForEntryActions(kFwStopWaitMs)) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("Upload still running after %1 ms, stopping anyway").arg(kFwStopWaitMs));
    }
    // Has to precede quit(), since the worker is deleted as the thread ends. From here on the
    // processor's stopped signal no longer touches it.
    makeWorkerUnreachable();
    m_thread.quit();
    m_thread.wait();
    // Deleted as the thread finished.
    m_worker = nullptr;
}

void ZrqFirmwareUpdateController::makeWorkerUnreachable()
{
    QMutexLocker lock(&m_abortMutex);
    m_workerReachable = false;
}

void ZrqFirmwareUpdateController::reload(const QString& fileName)
{
    if (!m_worker)
        return;
    const bool willLoad = m_worker->setFileName(fileName);
    // In Idle the worker reads it at once; otherwise it waits for the upload to end.
    if (willLoad && m_worker->state() != ZrqFirmwareWorker::enState_Idle)
        setFileMessage(QStringLiteral("%1 will be loaded once the upload has ended").arg(fileName));
    else
        setFileMessage(QString());
}

void ZrqFirmwareUpdateController::onUploadStarted()
{
    m_uploadClock.restart();
    emit progressChanged();
    emit timeToEndChanged();
}

void ZrqFirmwareUpdateController::onStateChanged(ZrqFirmwareWorker::enState state)
{
    // An Idle heard before the upload's own states is the one before it.
    if (m_uploadPhase == enUploadPhase_Asked && ZrqFirmwareWorker::isUploadingState(state))
        m_uploadPhase = enUploadPhase_Running;
    switch (state) {
    case ZrqFirmwareWorker::enState_Idle:
        // No text of its own, so the last message, such as the time an upload took, stays visible.
        break;
    case ZrqFirmwareWorker::enState_Reboot:
        setDebugMessage(QStringLiteral("Reboot"));
        break;
    case ZrqFirmwareWorker::enState_WaitReconnection:
        setDebugMessage(QStringLiteral("Wait reconnection"));
        break;
    case ZrqFirmwareWorker::enState_LockOnBoot:
        setDebugMessage(QStringLiteral("Locking on boot"));
        break;
    case ZrqFirmwareWorker::enState_UploadingMain:
        setDebugMessage(QStringLiteral("Uploading Main"));
        break;
    case ZrqFirmwareWorker::enState_UploadingDsp:
        setDebugMessage(QStringLiteral("Uploading Dsp"));
        break;
    case ZrqFirmwareWorker::enState_UploadingPreset:
        setDebugMessage(QStringLiteral("Uploading Preset"));
        break;
    case ZrqFirmwareWorker::enState_Failed:
        setDebugMessage(
            QStringLiteral("Failed, %1")
                .arg(ZrqFirmwareWorker::errorCodeToString(
                    m_worker ? m_worker->lastErrorCode() : ZrqFirmwareWorker::enErrCode_Ok)));
        break;
    case ZrqFirmwareWorker::enState_Parsing:
        // The file is being read now, so a waiting notice left by reload() goes.
        setFileMessage(QString());
        setDebugMessage(QStringLiteral("Parsing file"));
        break;
    case ZrqFirmwareWorker::enState_TimeoutOnDisconnect:
        setDebugMessage(QStringLiteral("Timeout on disconnection"));
        break;
    case ZrqFirmwareWorker::enState_TimeoutOnReconnect:
        setDebugMessage(QStringLiteral("Timeout on reconnection"));
        break;
    default:
        setDebugMessage(QStringLiteral("Unknown state"));
        break;
    }
    emit progressChanged();
    emit stateChanged();
    // A failure comes before the worker's way back to Idle, and has ended the phase.
    if (state == ZrqFirmwareWorker::enState_Idle && m_uploadPhase == enUploadPhase_Running) {
        // Cleared before the signals, so that a slot asking for the next upload is not turned away
        // by isBusy() on account of this one.
        m_uploadPhase = enUploadPhase_None;
        emit uploadSucceeded();
        endPresetUpload(true);
    }
}

void ZrqFirmwareUpdateController::onFileLoaded()
{
    setDebugMessage(QStringLiteral("Fw version %1 loaded, %2 presets available")
                        .arg(mainFwVersion())
                        .arg(mainPresetIds().size() + subPresetIds().size()));
    // ZrqFirmwareDb::updateDb() is connected to this signal and reads the versions and preset ids
    // back through sender(), so the signal has to come from this object, once the worker holds the
    // new image.
    emit fwLoaded();
    emit mainFwVersionChanged();
    emit dspFwVersionChanged();
}

void ZrqFirmwareUpdateController::onStepDone()
{
    // After the third of ten steps the message reads 3 sent and 7 to send, and progress() gives
    // 0.3.
    ++m_doneSteps;
    emit progressChanged();
    emit timeToEndChanged();
    setDebugMessage(QStringLiteral("%1 block sent, %2 to send")
                        .arg(m_doneSteps)
                        .arg(m_totalSteps - m_doneSteps));
}

void ZrqFirmwareUpdateController::onMainFinished(int executionTime)
{
    // From now on a failure of the chain is described as one after the main firmware:
    // failureText() no longer speaks of the boot loader, and a start handed over counts in
    // mayHoldTheDownload().
    m_mainDone = true;
    setDebugMessage(QStringLiteral("Completed in %1 ms").arg(executionTime));
    emit mainFwUploadCompleted();
}

void ZrqFirmwareUpdateController::onDspFinished(int executionTime)
{
    setDebugMessage(QStringLiteral("Completed in %1 ms").arg(executionTime));
    emit dspFwUploadCompleted();
}

void ZrqFirmwareUpdateController::onPresetFinished(int executionTime)
{
    setDebugMessage(QStringLiteral("Completed in %1 ms").arg(executionTime));
    emit presetUploadCompleted();
}

void ZrqFirmwareUpdateController::onUploadFailed()
{
    // Refused by the worker before any state of the upload: nothing was sent.
    const bool refused = m_uploadPhase == enUploadPhase_Asked;
    m_uploadPhase = enUploadPhase_None;
    const ZrqFirmwareWorker::enErrCode code
        = m_worker ? m_worker->lastErrorCode() : ZrqFirmwareWorker::enErrCode_Ok;
    // Records how far the upload got: mainDone comes from the signals heard here, startHandedOver
    // from the worker itself.
    FailedAt where;
    where.mainDone = m_mainDone;
    where.startHandedOver = m_worker && m_worker->startHandedOver();
    // A speaker choice's failure stays whatever its step: once the device is back the speaker
    // page shows the speaker it holds, and nothing else says that the choice did not go through.
    const bool speakerChoice = m_uploadType == ZrqFirmwareWorker::enFwUploadType_Presets;
    // A refused firmware update, or one that failed before its main firmware was done, loses its
    // message at the next reconnection unless the code is BadState. A DSP upload whose start was
    // handed over keeps it, since the device may still hold the unfinished download.
    if (refused)
        setFailureMessage(refusalText(m_uploadType, code), speakerChoice);
    else
        setFailureMessage(failureText(m_uploadType, code, where),
            speakerChoice || mayHoldTheDownload(m_uploadType, code, where));
    emit failed();
    endPresetUpload(false);
}

void ZrqFirmwareUpdateController::onLoadFailed(
    const QString& fileName, ZrqFirmwareWorker::enErrCode code)
{
    // A version still reported by the worker means that an earlier image remains in use, and the
    // message then says so. The upload phase and the failure message are left alone, as a file
    // that does not load is not a failed upload.
    const QString held = mainFwVersion();
    setFileMessage(held.isEmpty()
            ? QStringLiteral("%1 not loaded, %2").arg(fileName, ZrqFirmwareWorker::errorCodeToString(code))
            : QStringLiteral("%1 not loaded, %2; firmware %3 kept")
                  .arg(fileName, ZrqFirmwareWorker::errorCodeToString(code), held));
    emit loadFailed();
}

// 30 of 120 steps give 0.25. A total of 0, as before the first upload, gives 0 instead of a
// division by zero, and a count beyond the total is held at 1.
double ZrqFirmwareUpdateController::progressOf(int totalSteps, int doneSteps)
{
    if (totalSteps == 0)
        return 0.0;
    if (doneSteps > totalSteps)
        return 1.0;
    return double(doneSteps) / double(totalSteps);
}

// Whole seconds left, from the mean time per step so far. With 30 of 120 steps done in 9500 ms, a
// step takes 9500 / 30 = 316 ms, the remaining 90 take 28440 ms, and the result is 28. The product
// is formed in 64 bits, so it does not overflow int.
int ZrqFirmwareUpdateController::timeToEndOf(int totalSteps, int doneSteps, qint64 elapsedMs)
{
    if (totalSteps == 0 || doneSteps == 0 || doneSteps > totalSteps)
        return 0;
    // Integer divisions, truncated toward zero.
    return int((qint64(totalSteps - doneSteps) * (elapsedMs / doneSteps)) / 1000);
}
