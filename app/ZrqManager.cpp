#include "ZrqManager.h"

#include "QuilScreenController.h"
#include "QuilUpdateConstants.h"
#include "RVDistantVersionNotifier.h"
#include "RVSpeakerDB.h"
#include "ZrqController.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqStateMachine.h"

namespace {

template<typename Member>
struct ClassOf;

template<typename Function, typename Class>
struct ClassOf<Function Class::*>
{
    using Type = Class;
};

// Connects two pieces given as QObject by member-function pointers; a piece of another class
// than the pointer's gives a connection that is not made.
template<typename Signal, typename Slot>
QMetaObject::Connection connectMembers(QObject* sender, Signal signal, QObject* receiver, Slot slot)
{
    return QObject::connect(qobject_cast<typename ClassOf<Signal>::Type*>(sender), signal,
        qobject_cast<typename ClassOf<Slot>::Type*>(receiver), slot);
}

using Row = ZrqManager::Connection;

} // namespace

// A row made with member-function pointers; its names are the pointers as written.
#define BY_POINTERS(row, sender, signalMember, receiver, slotMember)                               \
    Row                                                                                            \
    {                                                                                              \
        row, Row::sender, #signalMember, Row::receiver, #slotMember, false,                        \
            [](QObject* s, QObject* r) {                                                           \
                return connectMembers(s, &signalMember, r, &slotMember);                           \
            }                                                                                      \
    }

// A row made by signature text.
#define BY_SIGNATURE(row, sender, signalSignature, receiver, slotSignature)                        \
    Row                                                                                            \
    {                                                                                              \
        row, Row::sender, #signalSignature, Row::receiver, #slotSignature, true,                   \
            [](QObject* s, QObject* r) {                                                           \
                return QObject::connect(s, SIGNAL(signalSignature), r, SLOT(slotSignature));       \
            }                                                                                      \
    }

const std::vector<ZrqManager::Connection>& ZrqManager::connections()
{
    static const std::vector<Connection> rows {
        BY_POINTERS(1, Controller, ZrqController::zrqConnected, Model, ZrqModel::onZrqConnected),
        BY_POINTERS(
            2, Controller, ZrqController::zrqDisconnected, Model, ZrqModel::onZrqDisconnected),
        BY_POINTERS(3, DeviceInfo, ZrqController_DeviceInfo::deviceNameRead, Model,
            ZrqModel::updateDeviceName),
        BY_POINTERS(4, DeviceInfo, ZrqController_DeviceInfo::outputMetersRead, Model,
            ZrqModel::updateOutputMeters),
        BY_POINTERS(5, DeviceInfo, ZrqController_DeviceInfo::inputMetersRead, Model,
            ZrqModel::updateInputMeters),
        BY_POINTERS(6, DeviceInfo, ZrqController_DeviceInfo::outputCompressorMetersRead, Model,
            ZrqModel::updateCompressorMeters),
        BY_POINTERS(7, DeviceInfo, ZrqController_DeviceInfo::mainFwVersionRead, Model,
            ZrqModel::updateMainFwVersion),
        BY_POINTERS(8, DeviceInfo, ZrqController_DeviceInfo::dspFwVersionRead, Model,
            ZrqModel::updateDspFwVersion),
        BY_POINTERS(9, DeviceInfo, ZrqController_DeviceInfo::presetFwVersionRead, Model,
            ZrqModel::updatePresetFwVersion),
        BY_POINTERS(10, DeviceInfo, ZrqController_DeviceInfo::deviceStatusRead, Model,
            ZrqModel::updateDeviceStatus),
        BY_POINTERS(11, DeviceInfo, ZrqController_DeviceInfo::deviceSecurityStatusRead, Model,
            ZrqModel::updateSecurityStatus),
        BY_POINTERS(12, Gains, ZrqController_GainsSettings::outputGainsRead, Model,
            ZrqModel::updateOutputGains),
        BY_POINTERS(13, Gains, ZrqController_GainsSettings::frontPanelGainsRead, Model,
            ZrqModel::updateFrontPanelGains),
        BY_POINTERS(14, Model, ZrqModel::notifyRequestToWriteGains, Gains,
            ZrqController_GainsSettings::writeOutputGains),
        BY_POINTERS(15, Delays, ZrqController_DelaysSettings::outputDelaysRead, Model,
            ZrqModel::updateOutputDelays),
        BY_POINTERS(16, Model, ZrqModel::notifyRequestToWriteDelays, Delays,
            ZrqController_DelaysSettings::writeOutputDelays),
        BY_POINTERS(17, Patch, ZrqController_PatchSettings::preProcessingPatchRead, Model,
            ZrqModel::preProcessingPatchRead),
        BY_POINTERS(18, Patch, ZrqController_PatchSettings::outputPatchRead, Model,
            ZrqModel::outputPatchRead),
        BY_POINTERS(19, Model, ZrqModel::notifyRequestToWritePreProcessingPatch, Patch,
            ZrqController_PatchSettings::writePreProcessingPatch),
        // quint8 and uchar are the same meta type.
        BY_SIGNATURE(20, Model, notifyRequestToWriteOutputPatch(int, quint8), Patch,
            writeOutputPatch(int, quint8)),
        BY_POINTERS(21, Eq, ZrqController_EqSettings::eqRead, Model, ZrqModel::eqRead),
        BY_POINTERS(
            22, Model, ZrqModel::notifyRequestToWriteEq, Eq, ZrqController_EqSettings::write),
        BY_POINTERS(23, Compressor, ZrqController_CompressorSettings::compressorRead, Model,
            ZrqModel::compressorRead),
        BY_POINTERS(24, Model, ZrqModel::notifyRequestToWriteCompressor, Compressor,
            ZrqController_CompressorSettings::write),
        BY_POINTERS(25, Speaker, ZrqController_SpeakerSettings::speakerModeRead, Model,
            ZrqModel::updateSpeakerMode),
        BY_POINTERS(26, Speaker, ZrqController_SpeakerSettings::speakerPresetRead, Model,
            ZrqModel::updateSpeakerPreset),
        BY_POINTERS(27, Model, ZrqModel::notifyRequestToWriteSpeakerVariant, Speaker,
            ZrqController_SpeakerSettings::writeSpeakerVariant),
        BY_POINTERS(28, SpecificFunctions, ZrqController_SpecificFunctions::digitalMuxStatusRead,
            Model, ZrqModel::updateDigitalMux),
        BY_POINTERS(29, Model, ZrqModel::notifyRequestToWriteDigitalMux, SpecificFunctions,
            ZrqController_SpecificFunctions::writeDigitalMuxStatus),
        BY_SIGNATURE(30, Model, notifyRequestToChangeMainPreset(QString), FirmwareUpdate,
            startUploadMainPreset(QString)),
        BY_SIGNATURE(31, Model, notifyRequestToChangeSubPreset(QString), FirmwareUpdate,
            startUploadSubPreset(QString)),
        BY_POINTERS(32, Model, ZrqModel::notifyRequestToUploadFirmware, FirmwareUpdate,
            ZrqFirmwareUpdateController::startUploadFirmware),
        BY_SIGNATURE(33, StateMachine, started(), Controller, start()),
        BY_SIGNATURE(34, StateMachine, stateChanged(QString), Model, setState(QString)),
        BY_POINTERS(35, StateMachine, ZrqStateMachine::pollingTimeout, ScreenController,
            QuilScreenController::pollingTimeout),
        BY_POINTERS(36, StateMachine, ZrqStateMachine::applicationLoaded, Notifier,
            RVDistantVersionNotifier::startProcess),
    };
    return rows;
}

#undef BY_POINTERS
#undef BY_SIGNATURE

ZrqManager::ZrqManager(bool autoUpdateEnabled, QObject* parent) : QObject(parent)
{
    m_log.addDestination();
    MODULE_LOG(m_log, Info,
        QStringLiteral("Building the device side, version check %1")
            .arg(autoUpdateEnabled ? QStringLiteral("on") : QStringLiteral("off")));

    m_controller = new ZrqController(this);
    // Before every other connection: the catalogue must be filled from the loaded image before
    // the state machine reacts to the same signal.
    checkConnection(
        connect(m_controller->firmwareUpdateController(), &ZrqFirmwareUpdateController::fwLoaded,
            &m_firmwareDb, &ZrqFirmwareDb::updateDb),
        0);

    m_model = new ZrqModel(this);
    m_model->setFirmwareDb(&m_firmwareDb);
    m_model->setAutoUpdateEnabled(autoUpdateEnabled);
    connectRows(1, 32);

    m_screenController = new QuilScreenController(m_controller, m_model, this);
    m_speakerDb = new RVSpeakerDB(this);

    initializeDistantVersionNotifier();

    m_stateMachine = new ZrqStateMachine(m_controller, m_model, this);
    connectRows(33, 36);
    m_stateMachine->start();
    MODULE_LOG(m_log, Debug, QStringLiteral("Device side built, state machine started"));
}

ZrqManager::~ZrqManager()
{
    MODULE_LOG(m_log, Debug, QStringLiteral("Releasing the device side"));
    m_stateMachine->stop();
    m_model->deleteLater();
    m_controller->deleteLater();
    // The base deletes the children next, in creation order, the controller first.
}

void ZrqManager::checkConnection(const QMetaObject::Connection& connection, int row)
{
    if (!connection)
        MODULE_LOG(m_log, Error, QStringLiteral("Connection %1 could not be made").arg(row));
}

QObject* ZrqManager::part(Connection::Part part) const
{
    switch (part) {
    case Connection::Controller:
        return m_controller;
    case Connection::Model:
        return m_model;
    case Connection::DeviceInfo:
        return m_controller->deviceInfo();
    case Connection::Gains:
        return m_controller->gains();
    case Connection::Delays:
        return m_controller->delays();
    case Connection::Patch:
        return m_controller->patch();
    case Connection::Eq:
        return m_controller->eq();
    case Connection::Compressor:
        return m_controller->compressor();
    case Connection::Speaker:
        return m_controller->speaker();
    case Connection::SpecificFunctions:
        return m_controller->specificFunctions();
    case Connection::FirmwareUpdate:
        return m_controller->firmwareUpdateController();
    case Connection::StateMachine:
        return m_stateMachine;
    case Connection::ScreenController:
        return m_screenController;
    case Connection::Notifier:
        return m_notifier;
    }
    return nullptr;
}

void ZrqManager::connectRows(int first, int last)
{
    for (const Connection& connection : connections()) {
        if (connection.row < first || connection.row > last)
            continue;
        QObject* const sender = part(connection.sender);
        QObject* const receiver = part(connection.receiver);
        // Only the notifier may be missing: version checking is off.
        if (sender && receiver)
            checkConnection(connection.make(sender, receiver), connection.row);
    }
}

void ZrqManager::initializeDistantVersionNotifier()
{
    if (!m_model->autoUpdateEnabled()) {
        MODULE_LOG(m_log, Info, QStringLiteral("Version check switched off"));
        onDistantVersionFinished();
        return;
    }

    m_notifier = new RVDistantVersionNotifier(this);
    m_notifier->setLastVersionXmlPath(QuilUpdateConstants::updateBaseAddress());
    m_notifier->setCurrentVersionInfo(QuilUpdateConstants::kCurrentAppVersion);
    connect(m_notifier, &RVDistantVersionNotifier::hasNewAvailableVersion, this,
        &ZrqManager::onCheckAppVersionFinished);
    connect(m_notifier, &RVDistantVersionNotifier::distantVersionFinished, this,
        &ZrqManager::onDistantVersionFinished);
    MODULE_LOG(m_log, Debug,
        QStringLiteral("Version check prepared under %1")
            .arg(QuilUpdateConstants::updateBaseAddress()));
}

void ZrqManager::onCheckAppVersionFinished(RVAppVersion p_latestVersion)
{
    MODULE_LOG(m_log, Info,
        QStringLiteral("Newer version published: %1").arg(p_latestVersion.versionString()));
    m_model->setLatestAppDistantVersion(p_latestVersion);
    m_model->setHasNewAppDistantVersion(true);
}

void ZrqManager::onDistantVersionFinished()
{
    // The notifier emits distantVersionFinished as its last act, so it may go here.
    delete m_notifier;
    m_notifier = nullptr;
    MODULE_LOG(m_log, Debug, QStringLiteral("Version check ended"));
    emit distantVersionChecked();
}
