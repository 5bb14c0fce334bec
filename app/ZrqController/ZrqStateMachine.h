#pragma once

#include "ModuleLog.h"

#include <QMetaMethod>
#include <QState>
#include <QStateMachine>
#include <QString>
#include <QTimer>

#include <vector>

class ZrqController;
class ZrqModel;

// The application's road from start-up to polling: waits for the firmware image, enables device
// detection, identifies the device (a device of no known type is announced and left alone until
// it is unplugged), waits for its main mode, checks its lock state, speaker
// preset and firmware versions, and polls. Publishes a short text per state, which the views
// compare. Lives on the GUI thread; the device-side manager starts it.
class ZrqStateMachine : public QStateMachine
{
    Q_OBJECT

public:
    static constexpr int kPollingIntervalMs = 250;
    static constexpr int kDeviceStatusIntervalMs = 1000;
    static constexpr int kMainModeTimeoutMs = 30000;

    // One signal transition: the states by their object names, the signal by its sender.
    struct Transition
    {
        enum Sender { Machine, Controller, Model, FirmwareUpdate, Speaker };

        const char* from;
        Sender sender;
        QMetaMethod signal;
        const char* to;
    };

    // Every transition, grouped by the state it leaves.
    static const std::vector<Transition>& transitions();

    ZrqStateMachine(ZrqController* controller, ZrqModel* model, QObject* parent = nullptr);
    ~ZrqStateMachine() override;

    // The text last published; empty until the loading state is left.
    QString stateText() const { return m_state; }

    // Tests only: the product waits kMainModeTimeoutMs.
    void setMainModeTimeout(int ms) { m_mainModeTimer.setInterval(ms); }

signals:
    void stateChanged(QString state);
    void applicationLoaded();
    void pollingTimeout();
    void waitForMainTimeout();
    void deviceInfoRead();
    // Both the name and the type read answered, and neither gives a known device type.
    void deviceUnsupported();
    // A lock status read answered that the device is unlocked, or locked.
    void readUnlocked();
    void readLocked();

private slots:
    void onApplicationLoaded();
    void onWaitingZrqEntered();
    void onCheckDeviceStatusEntered();
    void onFatalErrorEntered();
    void onReadLockStatusEntered();
    void onReadCurrentPresetEntered();
    void onReadIdInfosEntered();
    void onCheckMainVersionEntered();
    void onRequireMainFirmwareEntered();
    void onUploadingMainFirmwareEntered();
    void onCheckDspVersionEntered();
    void onCheckPresetVersionEntered();
    void onUploadingPresetEntered();
    void onPollingEntered();
    void onFailedEntered();
    void onLockOnBootEntered();
    void onUnsupportedDeviceEntered();
    void verifyDeviceInfo();
    void onDeviceNameRead();
    void onDeviceTypeRead(const QString& typeText);
    void onSecurityStatusRead(const QString& status);

private:
    void buildStates();
    QObject* transitionSender(Transition::Sender sender) const;
    void setState(const QString& state);
    void stopDeviceTimers();

    QString m_state;
    ZrqController* const m_controller;
    ZrqModel* const m_model;
    QTimer m_pollingTimer;
    QTimer m_deviceStatusTimer;
    QTimer m_mainModeTimer;
    // Ours, on this thread: a single shot aimed at the monitor's thread is never freed when that
    // thread ends before it fires.
    QTimer m_enableDetectionTimer;
    // Which of the identity reads posted by ReadStartupInfos have answered.
    bool m_nameRead = false;
    bool m_typeRead = false;
    const ModuleLog m_log {QStringLiteral("ZrqStateMachine")};
};
