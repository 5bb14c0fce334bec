/*
 * Builds the device side in a fixed order and ties its parts together: controller, model, screen
 * controller, speaker database, version notifier and state machine. Most signal connections are
 * rows of one table, which connectStage() makes in two passes, the first once the controller and
 * model exist and the second once the state machine does. Each row carries the text of its signal
 * and slot, so that a failed connection can be named in the log. The version check is optional:
 * its notifier is created only when switched on, is started by the state machine's
 * applicationLoaded signal and is deleted when it finishes.
 */
#include "ZrqManager.h"

#include "QuilConstants.h"
#include "QuilSettings.h"
#include "RVSpeakerDB.h"
#include "ZrqManagerRows.h"

#include <iterator>

namespace {

using Row = ZrqManager::Connection;

// Returns a reference to one string shared by the whole program, so that the setter can write
// through it and updateBaseAddress() can read it.
QString& updateBaseAddressForTests()
{
    static QString address;
    return address;
}

// For the log, by Part.
const char* const kPartNames[]
    = {"controller", "model", "device-information group", "gains group", "delays group",
        "patch group", "EQ group", "compressor group", "speaker group", "specific-functions group",
        "firmware update controller", "state machine", "screen controller", "version notifier"};
// Ties the list to the enumeration by size: with 14 names, Notifier must be the last part and have
// the value 13. The order is not checked, so a part inserted in the middle needs its name at the
// same place.
static_assert(std::size(kPartNames) == Row::Notifier + 1, "a part without its name");

// Uses the enumerator's value directly as an index, which relies on the parts being numbered from
// zero without gaps.
QString partName(Row::Part part)
{
    return QLatin1String(kPartNames[part]);
}

} // namespace

// One row: its stage, the sender part and its signal, the receiver part and its slot (or the
// signal that relays the value), each member given with its address operator.
#define ZRQ_ROW(stage, senderPart, signal, receiverPart, slot)                                     \
    Row                                                                                            \
    {                                                                                              \
        Row::stage, Row::senderPart, #signal, Row::receiverPart, #slot,                            \
            &ZrqManager::connectRow<Row::senderPart, signal, Row::receiverPart, slot>              \
    }

// The order of the rows within a stage is the order in which they are connected, and Qt calls
// directly connected slots of one signal in that order. A row belongs in ModelWiring only if both
// its parts exist before the screen controller and the state machine are created.
const std::vector<ZrqManager::Connection>& ZrqManager::connections()
{
    static const std::vector<Connection> rows {
        ZRQ_ROW(ModelWiring, Controller, &ZrqController::zrqConnected, Model,
            &ZrqModel::onZrqConnected),
        ZRQ_ROW(ModelWiring, Controller, &ZrqController::zrqDisconnected, Model,
            &ZrqModel::onZrqDisconnected),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::deviceNameRead, Model,
            &ZrqModel::updateDeviceName),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::outputMetersRead, Model,
            &ZrqModel::updateOutputMeters),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::inputMetersRead, Model,
            &ZrqModel::updateInputMeters),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::outputCompressorMetersRead,
            Model, &ZrqModel::updateCompressorMeters),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::mainFwVersionRead, Model,
            &ZrqModel::updateMainFwVersion),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::dspFwVersionRead, Model,
            &ZrqModel::updateDspFwVersion),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::presetFwVersionRead, Model,
            &ZrqModel::updatePresetFwVersion),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::deviceStatusRead, Model,
            &ZrqModel::updateDeviceStatus),
        ZRQ_ROW(ModelWiring, DeviceInfo, &ZrqController_DeviceInfo::deviceSecurityStatusRead, Model,
            &ZrqModel::updateSecurityStatus),
        ZRQ_ROW(ModelWiring, Gains, &ZrqController_GainsSettings::outputGainsRead, Model,
            &ZrqModel::updateOutputGains),
        ZRQ_ROW(ModelWiring, Gains, &ZrqController_GainsSettings::frontPanelGainsRead, Model,
            &ZrqModel::updateFrontPanelGains),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteGains, Gains,
            &ZrqController_GainsSettings::writeOutputGains),
        ZRQ_ROW(ModelWiring, Delays, &ZrqController_DelaysSettings::outputDelaysRead, Model,
            &ZrqModel::updateOutputDelays),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteDelays, Delays,
            &ZrqController_DelaysSettings::writeOutputDelays),
        ZRQ_ROW(ModelWiring, Patch, &ZrqController_PatchSettings::preProcessingPatchRead, Model,
            &ZrqModel::preProcessingPatchRead),
        ZRQ_ROW(ModelWiring, Patch, &ZrqController_PatchSettings::outputPatchRead, Model,
            &ZrqModel::outputPatchRead),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWritePreProcessingPatch, Patch,
            &ZrqController_PatchSettings::writePreProcessingPatch),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteOutputPatch, Patch,
            &ZrqController_PatchSettings::writeOutputPatch),
        ZRQ_ROW(ModelWiring, Eq, &ZrqController_EqSettings::eqRead, Model, &ZrqModel::eqRead),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteEq, Eq,
            &ZrqController_EqSettings::write),
        ZRQ_ROW(ModelWiring, Compressor, &ZrqController_CompressorSettings::compressorRead, Model,
            &ZrqModel::compressorRead),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteCompressor, Compressor,
            &ZrqController_CompressorSettings::write),
        ZRQ_ROW(ModelWiring, Speaker, &ZrqController_SpeakerSettings::speakerModeRead, Model,
            &ZrqModel::updateSpeakerMode),
        ZRQ_ROW(ModelWiring, Speaker, &ZrqController_SpeakerSettings::speakerPresetRead, Model,
            &ZrqModel::updateSpeakerPreset),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteSpeakerVariant, Speaker,
            &ZrqController_SpeakerSettings::writeSpeakerVariant),
        ZRQ_ROW(ModelWiring, SpecificFunctions,
            &ZrqController_SpecificFunctions::digitalMuxStatusRead, Model,
            &ZrqModel::updateDigitalMux),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToWriteDigitalMux, SpecificFunctions,
            &ZrqController_SpecificFunctions::writeDigitalMuxStatus),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToChangeMainPreset, FirmwareUpdate,
            qOverload<const QString&>(&ZrqFirmwareUpdateController::startUploadMainPreset)),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToChangeSubPreset, FirmwareUpdate,
            qOverload<const QString&>(&ZrqFirmwareUpdateController::startUploadSubPreset)),
        ZRQ_ROW(ModelWiring, Model, &ZrqModel::notifyRequestToUploadFirmware, FirmwareUpdate,
            &ZrqFirmwareUpdateController::startUploadFirmware),
        ZRQ_ROW(ModelWiring, FirmwareUpdate, &ZrqFirmwareUpdateController::presetUploadEnded,
            Model, &ZrqModel::onPresetUploadEnded),
        ZRQ_ROW(StateMachineWiring, StateMachine, &QStateMachine::started, Controller,
            &ZrqController::start),
        ZRQ_ROW(StateMachineWiring, StateMachine, &ZrqStateMachine::stateChanged, Model,
            &ZrqModel::setState),
        ZRQ_ROW(StateMachineWiring, StateMachine, &ZrqStateMachine::pollingTimeout,
            ScreenController, &QuilScreenController::pollingTimeout),
        ZRQ_ROW(StateMachineWiring, StateMachine, &ZrqStateMachine::applicationLoaded, Notifier,
            &RVDistantVersionNotifier::startProcess),
    };
    return rows;
}

#undef ZRQ_ROW

// The order of the steps matters, because each part takes pointers to earlier ones and
// connectStage() skips any row whose part does not exist yet. All parts are created as children of
// the manager.
ZrqManager::ZrqManager(bool autoUpdateEnabled, QObject* parent) : QObject(parent)
{
    m_log.addDestination();
    MODULE_LOG(m_log, Info,
        QStringLiteral("Building the device side, version check %1")
            .arg(autoUpdateEnabled ? QStringLiteral("on") : QStringLiteral("off")));

    m_controller = new ZrqController(this);
    // Before every other connection: the catalogue must be filled from the loaded image before
    // the state machine reacts to the same signal.
    connect(m_controller->firmwareUpdateController(), &ZrqFirmwareUpdateController::fwLoaded,
        &m_firmwareDb, &ZrqFirmwareDb::updateDb);

    m_model = new ZrqModel(this);
    m_model->setFirmwareDb(&m_firmwareDb);
    // Read with the program's own reader, never Qt's, which decodes whatever the file holds.
    m_model->setRecoveryKeySource(&QuilSettings::recoveryKey);
    // Must come before initializeDistantVersionNotifier(), which asks the model, not the
    // constructor's argument, whether to check for versions.
    m_model->setAutoUpdateEnabled(autoUpdateEnabled);
    // Made before the state machine exists, so the model's slots stand ahead of the machine's on
    // signals both listen to, such as zrqDisconnected.
    connectStage(Connection::ModelWiring);

    m_screenController = new QuilScreenController(m_controller, m_model, this);
    m_speakerDb = new RVSpeakerDB(this);

    // Must run before the second wiring stage, whose last row needs the notifier as the receiver
    // of applicationLoaded.
    initializeDistantVersionNotifier();

    m_stateMachine = new ZrqStateMachine(m_controller, m_model, this);
    // Comes between creation and start, so that the started signal finds the controller's start
    // slot connected and the model receives the first state text.
    connectStage(Connection::StateMachineWiring);
    // Returns before any state is entered: the machine does its work from the event loop, once the
    // constructor's caller has gone back to it.
    m_stateMachine->start();
    MODULE_LOG(m_log, Debug, QStringLiteral("Device side built, state machine started"));
}

// Stops the machine before asking for the deletion of the objects it works on. Destroying a child
// also removes its pending deferred deletion, so the deleteLater() requests and the base's
// clean-up do not delete the same object twice.
ZrqManager::~ZrqManager()
{
    MODULE_LOG(m_log, Debug, QStringLiteral("Releasing the device side"));
    m_stateMachine->stop();
    m_model->deleteLater();
    m_controller->deleteLater();
    // The base deletes the children next, in creation order, the controller first.
}

// Bridges from a part known at run time to typedPart(), which takes it as a template argument.
// connectStage() uses the result only to see whether the part exists. A new part needs a case
// here, or its rows are treated as missing.
QObject* ZrqManager::part(Connection::Part part) const
{
    switch (part) {
    case Connection::Controller:
        return typedPart<Connection::Controller>();
    case Connection::Model:
        return typedPart<Connection::Model>();
    case Connection::DeviceInfo:
        return typedPart<Connection::DeviceInfo>();
    case Connection::Gains:
        return typedPart<Connection::Gains>();
    case Connection::Delays:
        return typedPart<Connection::Delays>();
    case Connection::Patch:
        return typedPart<Connection::Patch>();
    case Connection::Eq:
        return typedPart<Connection::Eq>();
    case Connection::Compressor:
        return typedPart<Connection::Compressor>();
    case Connection::Speaker:
        return typedPart<Connection::Speaker>();
    case Connection::SpecificFunctions:
        return typedPart<Connection::SpecificFunctions>();
    case Connection::FirmwareUpdate:
        return typedPart<Connection::FirmwareUpdate>();
    case Connection::StateMachine:
        return typedPart<Connection::StateMachine>();
    case Connection::ScreenController:
        return typedPart<Connection::ScreenController>();
    case Connection::Notifier:
        return typedPart<Connection::Notifier>();
    }
    // Reached only by a value without a case above; connectStage() then reports the part as
    // absent.
    return nullptr;
}

// Makes the connections of one stage and leaves the other rows untouched. A row that fails is
// logged and skipped, so one bad connection does not prevent those after it. Calling it twice for
// a stage would run through the same rows again, so the constructor calls it once for each.
void ZrqManager::connectStage(Connection::Stage stage)
{
    for (const Connection& row : connections()) {
        if (row.stage != stage)
            continue;
        // A function rather than a string, so the text is put together only for a row that has to
        // be logged.
        const auto names = [&row] {
            return QStringLiteral("%1 %2 -> %3 %4")
                .arg(partName(row.sender), QLatin1String(row.signal), partName(row.receiver),
                    QLatin1String(row.slot));
        };
        // The sender is looked at first; if both parts are missing, the message names the sender.
        const bool senderMissing = !part(row.sender);
        if (senderMissing || !part(row.receiver)) {
            // The notifier is missing while version checking is off; nothing else may be.
            const Connection::Part missing = senderMissing ? row.sender : row.receiver;
            if (missing != Connection::Notifier) {
                MODULE_LOG(m_log, Error,
                    QStringLiteral("Connection %1 not made: no %2")
                        .arg(names(), partName(missing)));
            }
            continue;
        }
        // Both parts exist here. The row's function was instantiated for exactly these two parts
        // and members, so the types were checked at compile time and only the result of connecting
        // is left to test.
        if (!row.make(*this))
            MODULE_LOG(
                m_log, Error, QStringLiteral("Connection %1 could not be made").arg(names()));
    }
}

// An empty override means that none is set, and the built-in address applies.
QString ZrqManager::updateBaseAddress()
{
    const QString& address = updateBaseAddressForTests();
    return address.isEmpty() ? QuilConstants::kUpdateBaseAddress : address;
}

// Has to be called before a manager is built, because the constructor hands the address to the
// notifier. Passing an empty string restores the built-in address for managers built later.
void ZrqManager::setUpdateBaseAddressForTests(const QString& address)
{
    updateBaseAddressForTests() = address;
}

// Prepares the check without starting it; that happens when the state machine leaves its loading
// state. With checking off, no notifier is created, and connectStage() passes over its row without
// an error.
void ZrqManager::initializeDistantVersionNotifier()
{
    if (!m_model->autoUpdateEnabled()) {
        MODULE_LOG(m_log, Info, QStringLiteral("Version check switched off"));
        // Ends the check through the same slot as a real one, so distantVersionChecked is emitted
        // in both cases. The slot's delete does nothing here, as there is no notifier.
        onDistantVersionFinished();
        return;
    }

    m_notifier = new RVDistantVersionNotifier(this);
    m_notifier->setLastVersionXmlPath(updateBaseAddress());
    m_notifier->setCurrentVersionInfo(QuilConstants::kVersion);
    // Two separate outcomes: the first signal brings a newer version, while the second ends the
    // check and destroys the notifier.
    connect(m_notifier, &RVDistantVersionNotifier::hasNewAvailableVersion, this,
        &ZrqManager::onCheckAppVersionFinished);
    connect(m_notifier, &RVDistantVersionNotifier::distantVersionFinished, this,
        &ZrqManager::onDistantVersionFinished);
    MODULE_LOG(
        m_log, Debug, QStringLiteral("Version check prepared under %1").arg(updateBaseAddress()));
}

// Only records the result in the model; the notifier lives on until onDistantVersionFinished().
void ZrqManager::onCheckAppVersionFinished(RVAppVersion p_latestVersion)
{
    MODULE_LOG(m_log, Info,
        QStringLiteral("Newer version published: %1").arg(p_latestVersion.versionString()));
    // Stored before the flag is raised, so whatever reacts to the flag finds the version that
    // belongs to it.
    m_model->setLatestAppDistantVersion(p_latestVersion);
    m_model->setHasNewAppDistantVersion(true);
}

void ZrqManager::onDistantVersionFinished()
{
    // The notifier emits distantVersionFinished as its last act, so it may go here.
    delete m_notifier;
    // Cleared at once so that no later use reaches the deleted object and a second call deletes
    // nothing.
    m_notifier = nullptr;
    MODULE_LOG(m_log, Debug, QStringLiteral("Version check ended"));
    emit distantVersionChecked();
}
