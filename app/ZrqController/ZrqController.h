#pragma once

#include "ModuleLog.h"

#include <QObject>
#include <QThread>

class ZrqController_CompressorSettings;
class ZrqController_DelaysSettings;
class ZrqController_DeviceInfo;
class ZrqController_EqSettings;
class ZrqController_GainsSettings;
class ZrqController_PatchSettings;
class ZrqController_SecuritySettings;
class ZrqController_SpeakerSettings;
class ZrqController_SpecificFunctions;
class ZrqFirmwareUpdateController;
class ZrqRequestProcessor;

// Owner of everything that talks to the device: the request processor and the thread it runs
// on, the nine settings groups and the firmware update controller. Lives on the GUI thread and
// relays the processor's connection signals to it. The accessors give null after stop().
class ZrqController : public QObject
{
    Q_OBJECT

public:
    explicit ZrqController(QObject* parent = nullptr);
    // Stops the device side; the remaining children go with the base.
    ~ZrqController() override;

    ZrqRequestProcessor* processor() const { return m_processor; }
    ZrqFirmwareUpdateController* firmwareUpdateController() const
    {
        return m_firmwareUpdateController;
    }
    ZrqController_DeviceInfo* deviceInfo() const { return m_deviceInfo; }
    ZrqController_GainsSettings* gains() const { return m_gains; }
    ZrqController_DelaysSettings* delays() const { return m_delays; }
    ZrqController_PatchSettings* patch() const { return m_patch; }
    ZrqController_EqSettings* eq() const { return m_eq; }
    ZrqController_CompressorSettings* compressor() const { return m_compressor; }
    ZrqController_SpeakerSettings* speaker() const { return m_speaker; }
    ZrqController_SecuritySettings* security() const { return m_security; }
    ZrqController_SpecificFunctions* specificFunctions() const { return m_specificFunctions; }

signals:
    void zrqConnected();
    void zrqDisconnected();

public slots:
    // Starts the thread; the processor starts itself on it.
    void start();
    // GUI thread. Ends a firmware upload, releases the groups, then stops the processor and
    // destroys it once its thread has ended. Blocks until then.
    void stop();
    // Emits the signal of the processor's connected flag, without probing the device.
    void verifyZrqConnection();

private:
    QThread m_thread;
    ZrqRequestProcessor* m_processor = nullptr;
    ZrqFirmwareUpdateController* m_firmwareUpdateController = nullptr;
    ZrqController_DeviceInfo* m_deviceInfo = nullptr;
    ZrqController_GainsSettings* m_gains = nullptr;
    ZrqController_DelaysSettings* m_delays = nullptr;
    ZrqController_PatchSettings* m_patch = nullptr;
    ZrqController_EqSettings* m_eq = nullptr;
    ZrqController_CompressorSettings* m_compressor = nullptr;
    ZrqController_SpeakerSettings* m_speaker = nullptr;
    ZrqController_SecuritySettings* m_security = nullptr;
    ZrqController_SpecificFunctions* m_specificFunctions = nullptr;
    const ModuleLog m_log {QStringLiteral("ZrqController")};
};
