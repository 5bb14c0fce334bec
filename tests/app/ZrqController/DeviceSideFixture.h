#pragma once

#include "ControllerTestSupport.h"
#include "QuilScreenController.h"
#include "ZrqController.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqMonitor.h"
#include "ZrqStateMachine.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

// The device side as the device-side manager wires it, for the reads the state machine and the
// screen controller depend on, in front of the simulated device. The machine is built but not
// started.
struct DeviceSideFixture
{
    DeviceSideFixture()
    {
        // A type 0 device; the name holds the type, then the serial number.
        device->setDeviceName(QStringLiteral("ZRQ-T-U-000001"));
        HidSimulator::setResponder(device);
        // Closing the link waits for the listener's blocked read; keep that short.
        HidSimulator::setReadTimeoutCap(20);

        ZrqController_DeviceInfo* info = controller.deviceInfo();
        ZrqController_SpeakerSettings* speaker = controller.speaker();
        QObject::connect(controller.firmwareUpdateController(),
            &ZrqFirmwareUpdateController::fwLoaded, &db, &ZrqFirmwareDb::updateDb);
        model.setFirmwareDb(&db);
        QObject::connect(
            &controller, &ZrqController::zrqConnected, &model, &ZrqModel::onZrqConnected);
        QObject::connect(
            &controller, &ZrqController::zrqDisconnected, &model, &ZrqModel::onZrqDisconnected);
        QObject::connect(
            info, &ZrqController_DeviceInfo::deviceNameRead, &model, &ZrqModel::updateDeviceName);
        QObject::connect(info, &ZrqController_DeviceInfo::mainFwVersionRead, &model,
            &ZrqModel::updateMainFwVersion);
        QObject::connect(info, &ZrqController_DeviceInfo::dspFwVersionRead, &model,
            &ZrqModel::updateDspFwVersion);
        QObject::connect(info, &ZrqController_DeviceInfo::presetFwVersionRead, &model,
            &ZrqModel::updatePresetFwVersion);
        QObject::connect(info, &ZrqController_DeviceInfo::deviceStatusRead, &model,
            &ZrqModel::updateDeviceStatus);
        QObject::connect(info, &ZrqController_DeviceInfo::deviceSecurityStatusRead, &model,
            &ZrqModel::updateSecurityStatus);
        QObject::connect(speaker, &ZrqController_SpeakerSettings::speakerModeRead, &model,
            &ZrqModel::updateSpeakerMode);
        QObject::connect(speaker, &ZrqController_SpeakerSettings::speakerPresetRead, &model,
            &ZrqModel::updateSpeakerPreset);

        QObject::connect(&machine, &QStateMachine::started, &controller, &ZrqController::start);
        QObject::connect(&machine, &ZrqStateMachine::stateChanged, &model, &ZrqModel::setState);
        QObject::connect(&machine, &ZrqStateMachine::pollingTimeout, &screen,
            &QuilScreenController::pollingTimeout);
    }

    ~DeviceSideFixture()
    {
        machine.stop();
        device->setHoldReplies(false);
        // The processor first, with the groups still there: the parsers of what it held run
        // and release their requests (reposts are refused now).
        if (ZrqRequestProcessor* processor = controller.processor())
            processor->stop();
        for (int round = 0; round < 3; ++round)
            ControllerTestSupport::flushEvents();
    }

    DeviceSideFixture(const DeviceSideFixture&) = delete;
    DeviceSideFixture& operator=(const DeviceSideFixture&) = delete;

    // Starts the controller without the machine and connects the device, as the machine's
    // loading state would.
    bool connectWithoutMachine()
    {
        QSignalSpy connected(&controller, &ZrqController::zrqConnected);
        controller.start();
        if (!QTest::qWaitFor([this] { return controller.processor()->monitor() != nullptr; }, 5000))
            return false;
        HidSimulator::addBridge();
        QMetaObject::invokeMethod(
            controller.processor()->monitor(), &ZrqMonitor::enable, Qt::QueuedConnection);
        return QTest::qWaitFor([&] { return connected.count() == 1; }, 5000);
    }

    // Whether the machine is in the state of that object name.
    bool isIn(const QString& stateName) const
    {
        for (QAbstractState* state : machine.configuration()) {
            if (state->objectName() == stateName)
                return true;
        }
        return false;
    }

    bool waitFor(const QString& stateName, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return isIn(stateName); }, timeoutMs);
    }

    // Until the processor has seen the device go, without handling the relayed signal.
    bool waitUntilLinkDown(int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (controller.processor()->isZrqConnected()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QThread::yieldCurrentThread();
        }
        return true;
    }

    std::shared_ptr<HidSimulatorDeviceResponder> device
        = std::make_shared<HidSimulatorDeviceResponder>();
    ZrqFirmwareDb db;
    ZrqController controller;
    ZrqModel model;
    QuilScreenController screen {&controller, &model};
    ZrqStateMachine machine {&controller, &model};
};
