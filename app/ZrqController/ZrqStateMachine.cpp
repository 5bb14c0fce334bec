#include "ZrqStateMachine.h"

#include "ZrqController.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqMonitor.h"
#include "ZrqRequestProcessor.h"

namespace {

// Lets the state machine's start settle before the monitor begins its 250 ms detection.
constexpr int kEnableDetectionDelayMs = 10;

} // namespace

ZrqStateMachine::ZrqStateMachine(ZrqController* controller, ZrqModel* model, QObject* parent)
    : QStateMachine(parent), m_controller(controller), m_model(model)
{
    m_log.addDestination();

    connect(m_model, &ZrqModel::deviceTypeChanged, this, &ZrqStateMachine::verifyDeviceInfo);
    connect(m_model, &ZrqModel::nameChanged, this, &ZrqStateMachine::verifyDeviceInfo);

    m_pollingTimer.setInterval(kPollingIntervalMs);
    m_deviceStatusTimer.setInterval(kDeviceStatusIntervalMs);
    m_mainModeTimer.setInterval(kMainModeTimeoutMs);
    m_mainModeTimer.setSingleShot(true);
    connect(&m_pollingTimer, &QTimer::timeout, this, &ZrqStateMachine::pollingTimeout);
    connect(&m_deviceStatusTimer, &QTimer::timeout, m_controller->deviceInfo(),
        &ZrqController_DeviceInfo::readDeviceStatus);
    connect(&m_mainModeTimer, &QTimer::timeout, this, &ZrqStateMachine::waitForMainTimeout);
    connect(this, &QStateMachine::stopped, &m_deviceStatusTimer, &QTimer::stop);
    connect(this, &QStateMachine::stopped, &m_pollingTimer, &QTimer::stop);

    buildStates();
}

ZrqStateMachine::~ZrqStateMachine() = default;

QState* ZrqStateMachine::addState(const char* name)
{
    auto* state = new QState(this);
    state->setObjectName(QLatin1String(name));
    return state;
}

void ZrqStateMachine::buildStates()
{
    ZrqController* const controller = m_controller;
    ZrqModel* const model = m_model;
    ZrqFirmwareUpdateController* const firmware = controller->firmwareUpdateController();
    ZrqController_SpeakerSettings* const speaker = controller->speaker();

    QState* loading = addState("Loading");
    QState* waitingZrq = addState("WaitingZrq");
    QState* readStartupInfos = addState("ReadStartupInfos");
    QState* checkStatus = addState("CheckStatus");
    QState* lockedOnBoot = addState("LockedOnBoot");
    QState* readLockStatus = addState("ReadLockStatus");
    QState* readCurrentPreset = addState("ReadCurrentPreset");
    QState* checkMainVersion = addState("CheckMainVersion");
    QState* requireMainFw = addState("RequireMainFw");
    QState* uploadingMainFw = addState("UploadingMainFw");
    QState* checkDspVersion = addState("CheckDspVersion");
    QState* checkPresetVersion = addState("CheckPresetVersion");
    QState* uploadingPreset = addState("UploadingPreset");
    QState* polling = addState("Polling");
    QState* pollingLocked = addState("PollingLocked");
    QState* failed = addState("Failed");
    QState* fatalError = addState("FatalError");

    connect(loading, &QState::exited, this, &ZrqStateMachine::onApplicationLoaded);
    connect(waitingZrq, &QState::entered, this, &ZrqStateMachine::onWaitingZrqEntered);
    connect(checkStatus, &QState::entered, this, &ZrqStateMachine::onCheckDeviceStatusEntered);
    connect(fatalError, &QState::entered, this, &ZrqStateMachine::onFatalErrorEntered);
    connect(readLockStatus, &QState::entered, this, &ZrqStateMachine::onReadLockStatusEntered);
    connect(
        readCurrentPreset, &QState::entered, this, &ZrqStateMachine::onReadCurrentPresetEntered);
    connect(readStartupInfos, &QState::entered, this, &ZrqStateMachine::onReadIdInfosEntered);
    connect(checkMainVersion, &QState::entered, this, &ZrqStateMachine::onCheckMainVersionEntered);
    connect(requireMainFw, &QState::entered, this, &ZrqStateMachine::onRequireMainFirmwareEntered);
    connect(
        uploadingMainFw, &QState::entered, this, &ZrqStateMachine::onUploadingMainFirmwareEntered);
    connect(checkDspVersion, &QState::entered, this, &ZrqStateMachine::onCheckDspVersionEntered);
    connect(
        checkPresetVersion, &QState::entered, this, &ZrqStateMachine::onCheckPresetVersionEntered);
    connect(uploadingPreset, &QState::entered, this, &ZrqStateMachine::onUploadingPresetEntered);
    connect(polling, &QState::entered, this, &ZrqStateMachine::onPollingEntered);
    connect(pollingLocked, &QState::entered, this, &ZrqStateMachine::onPollingEntered);
    connect(failed, &QState::entered, this, &ZrqStateMachine::onFailedEntered);
    connect(lockedOnBoot, &QState::entered, this, &ZrqStateMachine::onLockOnBootEntered);

    loading->addTransition(firmware, &ZrqFirmwareUpdateController::fwLoaded, waitingZrq);

    waitingZrq->addTransition(controller, &ZrqController::zrqConnected, readStartupInfos);

    readStartupInfos->addTransition(this, &ZrqStateMachine::deviceInfoRead, checkStatus);
    readStartupInfos->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    checkStatus->addTransition(model, &ZrqModel::mainReached, readLockStatus);
    checkStatus->addTransition(this, &ZrqStateMachine::waitForMainTimeout, lockedOnBoot);
    checkStatus->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    lockedOnBoot->addTransition(
        firmware, &ZrqFirmwareUpdateController::mainFwUploadStarted, uploadingMainFw);
    lockedOnBoot->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    readLockStatus->addTransition(model, &ZrqModel::zrqUnlocked, readCurrentPreset);
    readLockStatus->addTransition(model, &ZrqModel::zrqLocked, pollingLocked);
    readLockStatus->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    readCurrentPreset->addTransition(
        speaker, &ZrqController_SpeakerSettings::speakerPresetRead, checkMainVersion);
    readCurrentPreset->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    checkMainVersion->addTransition(model, &ZrqModel::mainFwChecked, checkDspVersion);
    checkMainVersion->addTransition(model, &ZrqModel::mainFwMismatch, requireMainFw);
    checkMainVersion->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    requireMainFw->addTransition(
        firmware, &ZrqFirmwareUpdateController::mainFwUploadStarted, uploadingMainFw);
    requireMainFw->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    // The device reboots during the upload: a disconnection does not end this state.
    uploadingMainFw->addTransition(
        firmware, &ZrqFirmwareUpdateController::presetUploadCompleted, polling);
    uploadingMainFw->addTransition(firmware, &ZrqFirmwareUpdateController::failed, failed);

    checkDspVersion->addTransition(model, &ZrqModel::dspFwChecked, checkPresetVersion);
    checkDspVersion->addTransition(model, &ZrqModel::dspFwMismatch, requireMainFw);
    checkDspVersion->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    checkPresetVersion->addTransition(model, &ZrqModel::presetFwChecked, polling);
    checkPresetVersion->addTransition(model, &ZrqModel::presetFwMismatch, requireMainFw);
    checkPresetVersion->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    uploadingPreset->addTransition(
        firmware, &ZrqFirmwareUpdateController::presetUploadCompleted, polling);
    uploadingPreset->addTransition(firmware, &ZrqFirmwareUpdateController::failed, failed);
    uploadingPreset->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    pollingLocked->addTransition(model, &ZrqModel::zrqUnlocked, readCurrentPreset);
    pollingLocked->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);
    pollingLocked->addTransition(firmware, &ZrqFirmwareUpdateController::failed, failed);

    polling->addTransition(model, &ZrqModel::mainFwVersionChanged, readStartupInfos);
    polling->addTransition(model, &ZrqModel::dspFwVersionChanged, checkDspVersion);
    polling->addTransition(
        firmware, &ZrqFirmwareUpdateController::presetUploadStarted, uploadingPreset);
    polling->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);
    polling->addTransition(firmware, &ZrqFirmwareUpdateController::failed, failed);
    polling->addTransition(model, &ZrqModel::zrqLocked, pollingLocked);

    // Failed passes on at once: its entry makes the controller re-announce the connection.
    failed->addTransition(controller, &ZrqController::zrqConnected, fatalError);
    failed->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    fatalError->addTransition(controller, &ZrqController::zrqDisconnected, waitingZrq);

    setInitialState(loading);
}

void ZrqStateMachine::setState(const QString& state)
{
    if (state == m_state)
        return;
    MODULE_LOG(m_log, Info, QStringLiteral("Main App SM: %1 -> %2").arg(m_state, state));
    m_state = state;
    emit stateChanged(state);
}

void ZrqStateMachine::stopDeviceTimers()
{
    m_pollingTimer.stop();
    m_deviceStatusTimer.stop();
}

void ZrqStateMachine::verifyDeviceInfo()
{
    if (m_model->deviceType() == ZrqModel::kUnknownDeviceType)
        return;
    if (m_model->name() == ZrqModel::kDefaultName)
        return;
    emit deviceInfoRead();
}

void ZrqStateMachine::onApplicationLoaded()
{
    emit applicationLoaded();
    // Detection runs on the monitor's thread, which exists once the processor has started.
    ZrqRequestProcessor* processor = m_controller->processor();
    ZrqMonitor* monitor = processor ? processor->monitor() : nullptr;
    if (!monitor) {
        MODULE_LOG(m_log, Error, QStringLiteral("No link monitor, device detection not enabled"));
        return;
    }
    QTimer::singleShot(kEnableDetectionDelayMs, monitor, &ZrqMonitor::enable);
}

void ZrqStateMachine::onWaitingZrqEntered()
{
    setState(QStringLiteral("WaitingZrq"));
    stopDeviceTimers();
    m_model->clear();
}

void ZrqStateMachine::onReadIdInfosEntered()
{
    setState(QStringLiteral("ReadStartupInfos"));
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo()) {
        deviceInfo->readDeviceName();
        deviceInfo->readDeviceType();
    }
}

void ZrqStateMachine::onCheckDeviceStatusEntered()
{
    setState(QStringLiteral("CheckStatus"));
    m_deviceStatusTimer.start();
    m_mainModeTimer.start();
}

void ZrqStateMachine::onLockOnBootEntered()
{
    setState(QStringLiteral("LockedOnBoot"));
    stopDeviceTimers();
}

void ZrqStateMachine::onReadLockStatusEntered()
{
    setState(QStringLiteral("ReadLockStatus"));
    m_mainModeTimer.stop();
    stopDeviceTimers();
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo())
        deviceInfo->readSecurityStatus(true);
}

void ZrqStateMachine::onReadCurrentPresetEntered()
{
    setState(QStringLiteral("ReadCurrentPreset"));
    stopDeviceTimers();
    if (ZrqController_SpeakerSettings* speaker = m_controller->speaker())
        speaker->readSpeakerPreset(true);
}

void ZrqStateMachine::onCheckMainVersionEntered()
{
    setState(QStringLiteral("CheckMainVersion"));
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo())
        deviceInfo->readMainFwVersion();
}

void ZrqStateMachine::onCheckDspVersionEntered()
{
    setState(QStringLiteral("CheckDspVersion"));
    stopDeviceTimers();
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo())
        deviceInfo->readDspFwVersion();
}

void ZrqStateMachine::onCheckPresetVersionEntered()
{
    setState(QStringLiteral("CheckPresetVersion"));
    stopDeviceTimers();
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo())
        deviceInfo->readPresetFwVersion();
}

void ZrqStateMachine::onRequireMainFirmwareEntered()
{
    setState(QStringLiteral("RequireMainFw"));
}

void ZrqStateMachine::onUploadingMainFirmwareEntered()
{
    setState(QStringLiteral("UploadingMainFw"));
}

void ZrqStateMachine::onUploadingPresetEntered()
{
    setState(QStringLiteral("UploadingPreset"));
    stopDeviceTimers();
}

void ZrqStateMachine::onPollingEntered()
{
    setState(QStringLiteral("Polling"));
    m_pollingTimer.start();
}

void ZrqStateMachine::onFailedEntered()
{
    setState(QStringLiteral("Failed"));
    m_pollingTimer.stop();
    m_controller->verifyZrqConnection();
}

void ZrqStateMachine::onFatalErrorEntered()
{
    setState(QStringLiteral("FatalError"));
    stopDeviceTimers();
    m_mainModeTimer.stop();
}
