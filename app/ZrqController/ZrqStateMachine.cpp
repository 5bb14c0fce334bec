/*
 * Takes a device from detection to polling through a chain of named states, most of which start a
 * read or a timer on entry and leave when a signal answers. Two tables hold the flow:
 * transitions() says which signal moves which state where, and the one in buildStates() gives each
 * state its slot. Some of those signals come from the controller, the model and their parts;
 * others the machine emits itself after judging an answer, as verifyDeviceInfo() and
 * onSecurityStatusRead() do. The timers are shared by the states, so entry slots must stop what an
 * earlier state left running. Once a device is found, a disconnection leads back to WaitingZrq
 * from every state but UploadingMainFw.
 */
#include "ZrqStateMachine.h"

#include "ZrqController.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqMonitor.h"
#include "ZrqRequestProcessor.h"

#include <QHash>
#include <QPointer>

namespace {

// Lets the state machine's start settle before the monitor begins its 250 ms detection.
constexpr int kEnableDetectionDelayMs = 10;

} // namespace

// Neither pointer is owned, so the controller and the model must stay valid while the machine
// runs. The controller's parts must exist by now too, because the connections below and the
// transitions made by buildStates() use them as senders.
ZrqStateMachine::ZrqStateMachine(ZrqController* controller, ZrqModel* model, QObject* parent)
    : QStateMachine(parent), m_controller(controller), m_model(model)
{
    m_log.addDestination();

    // A known device type can result from the name as well as from the type read, so a change of
    // either one triggers the check.
    connect(m_model, &ZrqModel::deviceTypeChanged, this, &ZrqStateMachine::verifyDeviceInfo);
    connect(m_model, &ZrqModel::nameChanged, this, &ZrqStateMachine::verifyDeviceInfo);
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo()) {
        connect(deviceInfo, &ZrqController_DeviceInfo::deviceNameRead, this,
            &ZrqStateMachine::onDeviceNameRead);
        connect(deviceInfo, &ZrqController_DeviceInfo::deviceTypeRead, this,
            &ZrqStateMachine::onDeviceTypeRead);
        connect(deviceInfo, &ZrqController_DeviceInfo::deviceSecurityStatusRead, this,
            &ZrqStateMachine::onSecurityStatusRead);
    }

    m_pollingTimer.setInterval(kPollingIntervalMs);
    m_deviceStatusTimer.setInterval(kDeviceStatusIntervalMs);
    // With a status read every 1000 ms, the 30000 ms limit leaves room for about 29 reads before
    // CheckStatus gives up and moves to LockedOnBoot.
    m_mainModeTimer.setInterval(kMainModeTimeoutMs);
    m_mainModeTimer.setSingleShot(true);
    connect(&m_pollingTimer, &QTimer::timeout, this, &ZrqStateMachine::pollingTimeout);
    connect(&m_deviceStatusTimer, &QTimer::timeout, m_controller->deviceInfo(),
        &ZrqController_DeviceInfo::readDeviceStatus);
    // Relayed as a signal of the machine itself, so that the transition table can refer to it with
    // the Machine sender.
    connect(&m_mainModeTimer, &QTimer::timeout, this, &ZrqStateMachine::waitForMainTimeout);
    // Timers are otherwise stopped by state entry slots, and a stopped machine enters no further
    // state, so these two are tied to the machine's own end.
    connect(this, &QStateMachine::stopped, &m_deviceStatusTimer, &QTimer::stop);
    connect(this, &QStateMachine::stopped, &m_pollingTimer, &QTimer::stop);

    buildStates();
}

ZrqStateMachine::~ZrqStateMachine() = default;

// The rows name their states by text and hold signals as meta-methods, so the table can be read
// without a machine. buildStates() later binds each row to real state and sender objects.
const std::vector<ZrqStateMachine::Transition>& ZrqStateMachine::transitions()
{
    static const std::vector<Transition> rows = [] {
        using T = Transition;
        // Generic because every signal has its own member pointer type, while the table needs them
        // all as QMetaMethod.
        const auto signal = [](auto member) { return QMetaMethod::fromSignal(member); };
        const QMetaMethod connected = signal(&ZrqController::zrqConnected);
        const QMetaMethod disconnected = signal(&ZrqController::zrqDisconnected);
        const QMetaMethod fwUploadStarted
            = signal(&ZrqFirmwareUpdateController::mainFwUploadStarted);
        const QMetaMethod uploadCompleted
            = signal(&ZrqFirmwareUpdateController::presetUploadCompleted);
        const QMetaMethod uploadFailed = signal(&ZrqFirmwareUpdateController::failed);
        // An unlocked device whose versions all match passes through WaitingZrq, ReadStartupInfos,
        // CheckStatus, ReadLockStatus, ReadCurrentPreset, CheckMainVersion, CheckDspVersion and
        // CheckPresetVersion to Polling. A signal without a row for the current state has no
        // effect: a second deviceInfoRead arriving in CheckStatus, for example, changes nothing.
        return std::vector<Transition> {
            {"Loading", T::FirmwareUpdate, signal(&ZrqFirmwareUpdateController::fwLoaded),
                "WaitingZrq"},
            {"WaitingZrq", T::Controller, connected, "ReadStartupInfos"},
            {"ReadStartupInfos", T::Machine, signal(&ZrqStateMachine::deviceInfoRead),
                "CheckStatus"},
            {"ReadStartupInfos", T::Machine, signal(&ZrqStateMachine::deviceUnsupported),
                "UnsupportedDevice"},
            {"ReadStartupInfos", T::Controller, disconnected, "WaitingZrq"},
            {"UnsupportedDevice", T::Controller, disconnected, "WaitingZrq"},
            {"CheckStatus", T::Model, signal(&ZrqModel::mainReached), "ReadLockStatus"},
            {"CheckStatus", T::Machine, signal(&ZrqStateMachine::waitForMainTimeout),
                "LockedOnBoot"},
            {"CheckStatus", T::Controller, disconnected, "WaitingZrq"},
            {"LockedOnBoot", T::FirmwareUpdate, fwUploadStarted, "UploadingMainFw"},
            {"LockedOnBoot", T::Controller, disconnected, "WaitingZrq"},
            // Decided by the answer to a read made during the step, not by the model's state.
            {"ReadLockStatus", T::Machine, signal(&ZrqStateMachine::readUnlocked),
                "ReadCurrentPreset"},
            {"ReadLockStatus", T::Machine, signal(&ZrqStateMachine::readLocked), "PollingLocked"},
            {"ReadLockStatus", T::Controller, disconnected, "WaitingZrq"},
            {"ReadCurrentPreset", T::Speaker,
                signal(&ZrqController_SpeakerSettings::speakerPresetRead), "CheckMainVersion"},
            {"ReadCurrentPreset", T::Controller, disconnected, "WaitingZrq"},
            {"CheckMainVersion", T::Model, signal(&ZrqModel::mainFwChecked), "CheckDspVersion"},
            {"CheckMainVersion", T::Model, signal(&ZrqModel::mainFwMismatch), "RequireMainFw"},
            {"CheckMainVersion", T::Controller, disconnected, "WaitingZrq"},
            {"RequireMainFw", T::FirmwareUpdate, fwUploadStarted, "UploadingMainFw"},
            {"RequireMainFw", T::Controller, disconnected, "WaitingZrq"},
            // The device reboots during the upload: a disconnection does not end this state.
            {"UploadingMainFw", T::FirmwareUpdate, uploadCompleted, "Polling"},
            {"UploadingMainFw", T::FirmwareUpdate, uploadFailed, "Failed"},
            {"CheckDspVersion", T::Model, signal(&ZrqModel::dspFwChecked), "CheckPresetVersion"},
            {"CheckDspVersion", T::Model, signal(&ZrqModel::dspFwMismatch), "RequireMainFw"},
            {"CheckDspVersion", T::Controller, disconnected, "WaitingZrq"},
            {"CheckPresetVersion", T::Model, signal(&ZrqModel::presetFwChecked), "Polling"},
            {"CheckPresetVersion", T::Model, signal(&ZrqModel::presetFwMismatch), "RequireMainFw"},
            {"CheckPresetVersion", T::Controller, disconnected, "WaitingZrq"},
            {"UploadingPreset", T::FirmwareUpdate, uploadCompleted, "Polling"},
            {"UploadingPreset", T::FirmwareUpdate, uploadFailed, "Failed"},
            {"UploadingPreset", T::Controller, disconnected, "WaitingZrq"},
            {"PollingLocked", T::Model, signal(&ZrqModel::zrqUnlocked), "ReadCurrentPreset"},
            {"PollingLocked", T::Controller, disconnected, "WaitingZrq"},
            {"PollingLocked", T::FirmwareUpdate, uploadFailed, "Failed"},
            {"Polling", T::Model, signal(&ZrqModel::mainFwVersionChanged), "ReadStartupInfos"},
            {"Polling", T::Model, signal(&ZrqModel::dspFwVersionChanged), "CheckDspVersion"},
            {"Polling", T::FirmwareUpdate,
                signal(&ZrqFirmwareUpdateController::presetUploadStarted), "UploadingPreset"},
            {"Polling", T::Controller, disconnected, "WaitingZrq"},
            {"Polling", T::FirmwareUpdate, uploadFailed, "Failed"},
            {"Polling", T::Model, signal(&ZrqModel::zrqLocked), "PollingLocked"},
            // Failed passes on at once: its entry makes the controller re-announce the connection.
            {"Failed", T::Controller, connected, "FatalError"},
            {"Failed", T::Controller, disconnected, "WaitingZrq"},
            {"FatalError", T::Controller, disconnected, "WaitingZrq"},
        };
    }();
    return rows;
}

// Resolves a row's sender kind to the object that emits its signal. The sender must match the
// class named in the row's signal, since the transition is looked up by signature on that object.
QObject* ZrqStateMachine::transitionSender(Transition::Sender sender) const
{
    switch (sender) {
    case Transition::Machine:
        // The method is const but a sender is returned as a plain QObject pointer, hence the cast.
        return const_cast<ZrqStateMachine*>(this);
    case Transition::Controller:
        return m_controller;
    case Transition::Model:
        return m_model;
    case Transition::FirmwareUpdate:
        return m_controller->firmwareUpdateController();
    case Transition::Speaker:
        return m_controller->speaker();
    }
    // Reached only by a value outside the enumeration, as each of the five senders returns above.
    return nullptr;
}

// Creates all states first and the transitions second, because a row may lead to a state that
// stands later in the list. A new state needs a row here as well as its transitions.
void ZrqStateMachine::buildStates()
{
    // In creation order; the loading state runs onApplicationLoaded when it is left.
    static const struct
    {
        const char* name;
        void (ZrqStateMachine::*onEntered)();
    } states[] = {
        {"Loading", nullptr},
        {"WaitingZrq", &ZrqStateMachine::onWaitingZrqEntered},
        {"ReadStartupInfos", &ZrqStateMachine::onReadIdInfosEntered},
        {"CheckStatus", &ZrqStateMachine::onCheckDeviceStatusEntered},
        {"LockedOnBoot", &ZrqStateMachine::onLockOnBootEntered},
        {"ReadLockStatus", &ZrqStateMachine::onReadLockStatusEntered},
        {"ReadCurrentPreset", &ZrqStateMachine::onReadCurrentPresetEntered},
        {"CheckMainVersion", &ZrqStateMachine::onCheckMainVersionEntered},
        {"RequireMainFw", &ZrqStateMachine::onRequireMainFirmwareEntered},
        {"UploadingMainFw", &ZrqStateMachine::onUploadingMainFirmwareEntered},
        {"CheckDspVersion", &ZrqStateMachine::onCheckDspVersionEntered},
        {"CheckPresetVersion", &ZrqStateMachine::onCheckPresetVersionEntered},
        {"UploadingPreset", &ZrqStateMachine::onUploadingPresetEntered},
        {"Polling", &ZrqStateMachine::onPollingEntered},
        {"PollingLocked", &ZrqStateMachine::onPollingEntered},
        {"Failed", &ZrqStateMachine::onFailedEntered},
        {"FatalError", &ZrqStateMachine::onFatalErrorEntered},
        {"UnsupportedDevice", &ZrqStateMachine::onUnsupportedDeviceEntered},
    };

    // Serves only to turn the names of the transition table into states while building; afterwards
    // the machine owns the states as their parent.
    QHash<QByteArray, QState*> byName;
    for (const auto& row : states) {
        auto* state = new QState(this);
        state->setObjectName(QLatin1String(row.name));
        byName.insert(row.name, state);
        // Loading is the one row without an entry slot. Its exit is emitted before WaitingZrq is
        // entered, so onApplicationLoaded() runs ahead of the first published state text.
        if (row.onEntered)
            connect(state, &QState::entered, this, row.onEntered);
        else
            connect(state, &QState::exited, this, &ZrqStateMachine::onApplicationLoaded);
    }
    // Both names of a transition must match a row of the state list letter for letter: value()
    // gives null for an unknown name, and the result for the starting state is dereferenced at
    // once.
    for (const Transition& transition : transitions()) {
        byName.value(transition.from)
            ->addTransition(transitionSender(transition.sender),
                transition.signal.methodSignature().constData(), byName.value(transition.to));
    }
    setInitialState(byName.value("Loading"));
}

// Publishes the text only when it differs from the last one. The new text is stored before the
// signal goes out, so a slot that calls stateText() already sees it. Loading never calls this,
// which makes the first change one from an empty text to WaitingZrq.
void ZrqStateMachine::setState(const QString& state)
{
    if (state == m_state)
        return;
    MODULE_LOG(m_log, Info, QStringLiteral("Main App SM: %1 -> %2").arg(m_state, state));
    m_state = state;
    emit stateChanged(state);
}

// Leaves the main mode timer alone; the states that must end that wait early stop it themselves.
void ZrqStateMachine::stopDeviceTimers()
{
    m_pollingTimer.stop();
    m_deviceStatusTimer.stop();
}

// Decides whether ReadStartupInfos can end. With the name answered and a known type it reports
// success without waiting for the type read; with an unknown type it reports the device as
// unsupported only after the type read has answered too. Until then it stays silent and a later
// answer calls it again.
void ZrqStateMachine::verifyDeviceInfo()
{
    // The name is that of the device in hand only once its read has answered: a device may
    // well be named like the model's default.
    if (!m_nameRead)
        return;
    if (m_model->deviceType() != ZrqModel::kUnknownDeviceType) {
        emit deviceInfoRead();
        return;
    }
    // If the name answers first and gives no known type, m_typeRead is still false and nothing is
    // emitted; the check queued by onDeviceTypeRead() then settles the matter.
    if (m_typeRead)
        emit deviceUnsupported();
}

void ZrqStateMachine::onDeviceNameRead()
{
    m_nameRead = true;
    // Queued: the model takes the name from the same signal, maybe after this slot.
    QMetaObject::invokeMethod(this, &ZrqStateMachine::verifyDeviceInfo, Qt::QueuedConnection);
}

// Passes the type text to the model itself, so the model is up to date before the queued check
// reads deviceType(). That check is needed even when the text changes nothing in the model,
// because an unknown type that stays unknown would otherwise never be reported.
void ZrqStateMachine::onDeviceTypeRead(const QString& typeText)
{
    m_model->updateDeviceTypeText(typeText);
    m_typeRead = true;
    QMetaObject::invokeMethod(this, &ZrqStateMachine::verifyDeviceInfo, Qt::QueuedConnection);
}

// Turns each answer into a signal, whether or not the lock state changed. Only ReadLockStatus has
// transitions on the two signals, so answers that arrive during polling have no effect through
// them.
void ZrqStateMachine::onSecurityStatusRead(const QString& status)
{
    switch (ZrqModel::securityStatusOf(status)) {
    case 1:
        emit readLocked();
        break;
    case 0:
        emit readUnlocked();
        break;
    // Any other status emits nothing, so ReadLockStatus goes on waiting for a usable answer or a
    // disconnection.
    default:
        break;
    }
}

// Runs once each time Loading is left. Without a processor or its monitor the machine still moves
// on to WaitingZrq, but detection stays off.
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
    // Detection may be switched on from any thread.
    m_enableDetectionTimer.disconnect(this);
    connect(&m_enableDetectionTimer, &QTimer::timeout, this,
        [target = QPointer<ZrqMonitor>(monitor)] {
            // The monitor may be destroyed during the delay; the guarded pointer is then null and
            // the shot does nothing.
            if (target)
                target->enable();
        });
    m_enableDetectionTimer.setSingleShot(true);
    m_enableDetectionTimer.start(kEnableDetectionDelayMs);
}

void ZrqStateMachine::onWaitingZrqEntered()
{
    setState(QStringLiteral("WaitingZrq"));
    // Reset before the model is cleared: a name or type change raised by clear() calls
    // verifyDeviceInfo(), which must not take it for an answer. A check still queued from the
    // device that left ends the same way.
    m_nameRead = false;
    m_typeRead = false;
    stopDeviceTimers();
    m_model->clear();
}

void ZrqStateMachine::onReadIdInfosEntered()
{
    setState(QStringLiteral("ReadStartupInfos"));
    // Polling comes straight here when the main firmware version changes, without passing
    // WaitingZrq, so the flags of the previous identification must be dropped here as well.
    m_nameRead = false;
    m_typeRead = false;
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo()) {
        deviceInfo->readDeviceName();
        deviceInfo->readDeviceType();
    }
}

void ZrqStateMachine::onCheckDeviceStatusEntered()
{
    setState(QStringLiteral("CheckStatus"));
    // The step ends on the model's change to main mode: a read of the same status answered
    // before the step (a poll still queued when the device came back) would have taken that
    // change, and the step would wait for one that never comes. The status is read again here,
    // so the earlier one is forgotten; no view shows it.
    m_model->updateDeviceStatus(QString());
    // The first status read comes one interval after entry. Each of the three ways out of
    // CheckStatus enters a state that stops this timer.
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
    // Main mode has been reached, so the time limit no longer applies.
    m_mainModeTimer.stop();
    stopDeviceTimers();
    // The model keeps the lock state it holds until the device answers: the step ends on the
    // answer to its read, not on a change of the model's state, which a read answered before
    // the step may already have made.
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo())
        deviceInfo->readSecurityStatus(true);
}

void ZrqStateMachine::onReadCurrentPresetEntered()
{
    setState(QStringLiteral("ReadCurrentPreset"));
    // This state also follows PollingLocked once the device is unlocked, and the polling timer is
    // still running then.
    stopDeviceTimers();
    if (ZrqController_SpeakerSettings* speaker = m_controller->speaker())
        speaker->readSpeakerPreset(true);
}

// Needs no timer stop, because ReadCurrentPreset, the only state that leads here, has already done
// it.
void ZrqStateMachine::onCheckMainVersionEntered()
{
    setState(QStringLiteral("CheckMainVersion"));
    if (ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo())
        deviceInfo->readMainFwVersion();
}

void ZrqStateMachine::onCheckDspVersionEntered()
{
    setState(QStringLiteral("CheckDspVersion"));
    // Besides following the main version check, this state is entered from Polling when the DSP
    // version changes, with the polling timer active.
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

// A mismatch in any of the three version checks ends here. Nothing is started: the state waits
// until a main firmware upload begins or the device is unplugged.
void ZrqStateMachine::onRequireMainFirmwareEntered()
{
    setState(QStringLiteral("RequireMainFw"));
}

// Entered from LockedOnBoot or RequireMainFw, where the device timers are already stopped, so no
// polling disturbs the upload.
void ZrqStateMachine::onUploadingMainFirmwareEntered()
{
    setState(QStringLiteral("UploadingMainFw"));
}

void ZrqStateMachine::onUploadingPresetEntered()
{
    setState(QStringLiteral("UploadingPreset"));
    // Polling is suspended for the upload; entering Polling after completion starts it again.
    stopDeviceTimers();
}

// Shared by Polling and PollingLocked, which both publish the text "Polling". A move between the
// two therefore emits no stateChanged, and listeners must get the lock state from elsewhere.
void ZrqStateMachine::onPollingEntered()
{
    setState(QStringLiteral("Polling"));
    m_pollingTimer.start();
}

void ZrqStateMachine::onFailedEntered()
{
    setState(QStringLiteral("Failed"));
    m_pollingTimer.stop();
    // Asked last, since the answer decides the next state: FatalError if the device is still
    // connected, WaitingZrq if it is gone.
    m_controller->verifyZrqConnection();
}

// Only a disconnection leads out of this state. The log keeps the name and the raw type text, the
// two values on which the decision rested.
void ZrqStateMachine::onUnsupportedDeviceEntered()
{
    setState(QStringLiteral("UnsupportedDevice"));
    stopDeviceTimers();
    MODULE_LOG(m_log, Warning,
        QStringLiteral("Unsupported device: %1 (type read \"%2\")")
            .arg(m_model->name(), m_model->deviceTypeText()));
}

void ZrqStateMachine::onFatalErrorEntered()
{
    setState(QStringLiteral("FatalError"));
    stopDeviceTimers();
    m_mainModeTimer.stop();
}
