/*
 * Decides which device reads run on a polling tick, according to the screen shown and the device
 * type. A screen name is mapped to a poll set, and installing a set connects its reads to
 * pollingTimeout, so the connections themselves are the list of what is polled. A change of screen
 * or device type drops those connections and builds the list anew. The old ones must go first,
 * since installing only adds.
 */
#include "QuilScreenController.h"

#include "ZrqController.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqModel.h"

#include <QMetaEnum>

namespace {

// Front-panel gains: types 0 and 1; a Dante input (digital mux): types 1 and 3.
bool hasFrontPanelGains(int deviceType)
{
    return deviceType == 0 || deviceType == 1;
}

// Type 1 passes both this test and the one above, type 3 only this one, and type 2 neither.
bool hasDigitalMux(int deviceType)
{
    return deviceType == 1 || deviceType == 3;
}

} // namespace

// Both pointers must be non-null: installing the first set already reads the device type from the
// model and the groups from the controller.
QuilScreenController::QuilScreenController(
    ZrqController* controller, ZrqModel* model, QObject* parent)
    : QObject(parent), m_controller(controller), m_model(model)
{
    // Comes before install, which already writes a log line.
    m_log.addDestination();
    // The main set is installed whatever screen the model names, and stays until one of the two
    // signals below fires. Nothing is connected to drop yet.
    install(enPollSet_Main);
    connect(m_model, &ZrqModel::activeScreenChanged, this, &QuilScreenController::onScreenChanged);
    // The sets hold reads by device type: a device that comes back while its screen stays gets
    // them again once its type is known.
    connect(m_model, &ZrqModel::deviceTypeChanged, this, &QuilScreenController::onScreenChanged);
}

QuilScreenController::~QuilScreenController() = default;

// The match is exact and case-sensitive: "eq" gives the Eq set, while "EQ", an empty name or an
// unlisted one gives None, which leaves the tick without reads.
QuilScreenController::enPollSet QuilScreenController::pollSetForScreen(const QString& screen)
{
    static const struct
    {
        QLatin1String screen;
        enPollSet pollSet;
    } kScreens[] = {
        {QLatin1String("main"), enPollSet_Main},
        {QLatin1String("output"), enPollSet_Output},
        {QLatin1String("input"), enPollSet_Input},
        {QLatin1String("settings"), enPollSet_Settings},
        {QLatin1String("eq"), enPollSet_Eq},
        {QLatin1String("compressor"), enPollSet_Compressor},
        {QLatin1String("speakerAndMode"), enPollSet_Speaker},
        {QLatin1String("speaker"), enPollSet_Speaker},
    };
    for (const auto& entry : kScreens) {
        if (screen == entry.screen)
            return entry.pollSet;
    }
    return enPollSet_None;
}

void QuilScreenController::onScreenChanged()
{
    // Only this object's own signal: the state machine's connection to it stays.
    disconnect(this, &QuilScreenController::pollingTimeout, nullptr, nullptr);
    // The name is read from the model here because this slot serves two signals, and a change of
    // device type brings no screen with it.
    install(pollSetForScreen(m_model->activeScreen()));
}

// Adds a connection without checking for an equal one, so installing a set twice without the
// disconnect would send its reads twice per tick. The receiver is also the connection's context:
// Qt drops the connection when that object is destroyed.
template<typename Receiver, typename Slot>
void QuilScreenController::poll(Receiver* receiver, Slot slot)
{
    // The groups are gone once the controller has stopped.
    if (receiver)
        connect(this, &QuilScreenController::pollingTimeout, receiver, slot);
}

// Qt calls slots in the order they were connected, so the order of the poll calls in a set is the
// order of its reads on a tick.
void QuilScreenController::install(enPollSet pollSet)
{
    ZrqController_DeviceInfo* deviceInfo = m_controller->deviceInfo();
    ZrqController_SpeakerSettings* speaker = m_controller->speaker();
    ZrqController_CompressorSettings* compressor = m_controller->compressor();
    ZrqController_PatchSettings* patch = m_controller->patch();
    ZrqController_EqSettings* eq = m_controller->eq();
    // Taken once per install, not per tick: the type-dependent reads stay as chosen here until the
    // next install.
    const int deviceType = m_model->deviceType();

    // The argument-less reads: the polling asks again on its next tick anyway.
    const auto readSpeakerPreset = qOverload<>(&ZrqController_SpeakerSettings::readSpeakerPreset);
    // Wrapped in a lambda because the read takes an argument, which the signal does not supply. A
    // null deviceInfo is never dereferenced, as poll then makes no connection.
    const auto readSecurityStatus = [deviceInfo] { deviceInfo->readSecurityStatus(false); };
    const auto readCompressor = qOverload<>(&ZrqController_CompressorSettings::read);
    const auto readEq = qOverload<>(&ZrqController_EqSettings::read);

    // Every set but None reads the security status, and all of those except Settings read the
    // speaker mode too.
    switch (pollSet) {
    case enPollSet_Main:
        poll(deviceInfo, &ZrqController_DeviceInfo::readOutputsMeters);
        poll(speaker, readSpeakerPreset);
        poll(speaker, &ZrqController_SpeakerSettings::readSpeakerMode);
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_Output:
        poll(compressor, readCompressor);
        poll(patch, qOverload<>(&ZrqController_PatchSettings::readOutputPatch));
        poll(speaker, readSpeakerPreset);
        poll(deviceInfo, &ZrqController_DeviceInfo::readOutputsMeters);
        poll(deviceInfo, &ZrqController_DeviceInfo::readOutputCompressorMeters);
        poll(m_controller->delays(), &ZrqController_DelaysSettings::readOutputDelays);
        poll(m_controller->gains(), &ZrqController_GainsSettings::readOutputGains);
        // With type 3 the output screen polls the output gains but not the front-panel ones.
        if (hasFrontPanelGains(deviceType))
            poll(m_controller->gains(), &ZrqController_GainsSettings::readFrontPanelGains);
        poll(speaker, &ZrqController_SpeakerSettings::readSpeakerMode);
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_Input:
        poll(patch, qOverload<>(&ZrqController_PatchSettings::readPreProcessingPatch));
        poll(eq, readEq);
        poll(deviceInfo, &ZrqController_DeviceInfo::readInputsMeters);
        if (hasDigitalMux(deviceType)) {
            poll(m_controller->specificFunctions(),
                &ZrqController_SpecificFunctions::readDigitalMuxStatus);
        }
        poll(speaker, &ZrqController_SpeakerSettings::readSpeakerMode);
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_Settings:
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_Eq:
        poll(eq, readEq);
        poll(speaker, &ZrqController_SpeakerSettings::readSpeakerMode);
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_Compressor:
        poll(compressor, readCompressor);
        poll(deviceInfo, &ZrqController_DeviceInfo::readOutputCompressorMeters);
        poll(speaker, &ZrqController_SpeakerSettings::readSpeakerMode);
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_Speaker:
        poll(speaker, readSpeakerPreset);
        poll(speaker, &ZrqController_SpeakerSettings::readSpeakerMode);
        poll(deviceInfo, readSecurityStatus);
        break;
    case enPollSet_None:
        break;
    }

    MODULE_LOG(m_log, Debug,
        QStringLiteral("Poll set %1 installed for screen \"%2\", device type %3")
            .arg(QLatin1String(QMetaEnum::fromType<enPollSet>().valueToKey(pollSet)),
                m_model->activeScreen())
            .arg(deviceType));
}
