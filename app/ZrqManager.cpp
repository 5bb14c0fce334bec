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
    connectModelAndGroups();

    m_screenController = new QuilScreenController(m_controller, m_model, this);
    m_speakerDb = new RVSpeakerDB(this);

    initializeDistantVersionNotifier();

    m_stateMachine = new ZrqStateMachine(m_controller, m_model, this);
    connectStateMachine();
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

void ZrqManager::connectModelAndGroups()
{
    ZrqController* const c = m_controller;
    ZrqModel* const model = m_model;
    ZrqController_DeviceInfo* const info = c->deviceInfo();
    ZrqController_GainsSettings* const gains = c->gains();
    ZrqController_DelaysSettings* const delays = c->delays();
    ZrqController_PatchSettings* const patch = c->patch();
    ZrqController_EqSettings* const eq = c->eq();
    ZrqController_CompressorSettings* const compressor = c->compressor();
    ZrqController_SpeakerSettings* const speaker = c->speaker();
    ZrqController_SpecificFunctions* const specific = c->specificFunctions();
    ZrqFirmwareUpdateController* const firmware = c->firmwareUpdateController();

    checkConnection(connect(c, &ZrqController::zrqConnected, model, &ZrqModel::onZrqConnected), 1);
    checkConnection(
        connect(c, &ZrqController::zrqDisconnected, model, &ZrqModel::onZrqDisconnected), 2);

    checkConnection(connect(info, &ZrqController_DeviceInfo::deviceNameRead, model,
                        &ZrqModel::updateDeviceName),
        3);
    checkConnection(connect(info, &ZrqController_DeviceInfo::outputMetersRead, model,
                        &ZrqModel::updateOutputMeters),
        4);
    checkConnection(connect(info, &ZrqController_DeviceInfo::inputMetersRead, model,
                        &ZrqModel::updateInputMeters),
        5);
    checkConnection(connect(info, &ZrqController_DeviceInfo::outputCompressorMetersRead, model,
                        &ZrqModel::updateCompressorMeters),
        6);
    checkConnection(connect(info, &ZrqController_DeviceInfo::mainFwVersionRead, model,
                        &ZrqModel::updateMainFwVersion),
        7);
    checkConnection(connect(info, &ZrqController_DeviceInfo::dspFwVersionRead, model,
                        &ZrqModel::updateDspFwVersion),
        8);
    checkConnection(connect(info, &ZrqController_DeviceInfo::presetFwVersionRead, model,
                        &ZrqModel::updatePresetFwVersion),
        9);
    checkConnection(connect(info, &ZrqController_DeviceInfo::deviceStatusRead, model,
                        &ZrqModel::updateDeviceStatus),
        10);
    checkConnection(connect(info, &ZrqController_DeviceInfo::deviceSecurityStatusRead, model,
                        &ZrqModel::updateSecurityStatus),
        11);

    checkConnection(connect(gains, &ZrqController_GainsSettings::outputGainsRead, model,
                        &ZrqModel::updateOutputGains),
        12);
    checkConnection(connect(gains, &ZrqController_GainsSettings::frontPanelGainsRead, model,
                        &ZrqModel::updateFrontPanelGains),
        13);
    checkConnection(connect(model, &ZrqModel::notifyRequestToWriteGains, gains,
                        &ZrqController_GainsSettings::writeOutputGains),
        14);

    checkConnection(connect(delays, &ZrqController_DelaysSettings::outputDelaysRead, model,
                        &ZrqModel::updateOutputDelays),
        15);
    checkConnection(connect(model, &ZrqModel::notifyRequestToWriteDelays, delays,
                        &ZrqController_DelaysSettings::writeOutputDelays),
        16);

    checkConnection(connect(patch, &ZrqController_PatchSettings::preProcessingPatchRead, model,
                        &ZrqModel::preProcessingPatchRead),
        17);
    checkConnection(connect(patch, &ZrqController_PatchSettings::outputPatchRead, model,
                        &ZrqModel::outputPatchRead),
        18);
    checkConnection(connect(model, &ZrqModel::notifyRequestToWritePreProcessingPatch, patch,
                        &ZrqController_PatchSettings::writePreProcessingPatch),
        19);
    // By signature text; quint8 and uchar are the same meta type.
    checkConnection(connect(model, SIGNAL(notifyRequestToWriteOutputPatch(int, quint8)), patch,
                        SLOT(writeOutputPatch(int, quint8))),
        20);

    checkConnection(connect(eq, &ZrqController_EqSettings::eqRead, model, &ZrqModel::eqRead), 21);
    checkConnection(
        connect(model, &ZrqModel::notifyRequestToWriteEq, eq, &ZrqController_EqSettings::write),
        22);

    checkConnection(connect(compressor, &ZrqController_CompressorSettings::compressorRead, model,
                        &ZrqModel::compressorRead),
        23);
    checkConnection(connect(model, &ZrqModel::notifyRequestToWriteCompressor, compressor,
                        &ZrqController_CompressorSettings::write),
        24);

    checkConnection(connect(speaker, &ZrqController_SpeakerSettings::speakerModeRead, model,
                        &ZrqModel::updateSpeakerMode),
        25);
    checkConnection(connect(speaker, &ZrqController_SpeakerSettings::speakerPresetRead, model,
                        &ZrqModel::updateSpeakerPreset),
        26);
    checkConnection(connect(model, &ZrqModel::notifyRequestToWriteSpeakerVariant, speaker,
                        &ZrqController_SpeakerSettings::writeSpeakerVariant),
        27);

    checkConnection(connect(specific, &ZrqController_SpecificFunctions::digitalMuxStatusRead, model,
                        &ZrqModel::updateDigitalMux),
        28);
    checkConnection(connect(model, &ZrqModel::notifyRequestToWriteDigitalMux, specific,
                        &ZrqController_SpecificFunctions::writeDigitalMuxStatus),
        29);

    checkConnection(connect(model, SIGNAL(notifyRequestToChangeMainPreset(QString)), firmware,
                        SLOT(startUploadMainPreset(QString))),
        30);
    checkConnection(connect(model, SIGNAL(notifyRequestToChangeSubPreset(QString)), firmware,
                        SLOT(startUploadSubPreset(QString))),
        31);
    checkConnection(connect(model, &ZrqModel::notifyRequestToUploadFirmware, firmware,
                        &ZrqFirmwareUpdateController::startUploadFirmware),
        32);
}

void ZrqManager::connectStateMachine()
{
    checkConnection(connect(m_stateMachine, SIGNAL(started()), m_controller, SLOT(start())), 33);
    checkConnection(
        connect(m_stateMachine, SIGNAL(stateChanged(QString)), m_model, SLOT(setState(QString))),
        34);
    checkConnection(connect(m_stateMachine, &ZrqStateMachine::pollingTimeout, m_screenController,
                        &QuilScreenController::pollingTimeout),
        35);
    if (m_notifier) {
        checkConnection(connect(m_stateMachine, &ZrqStateMachine::applicationLoaded, m_notifier,
                            &RVDistantVersionNotifier::startProcess),
            36);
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
