#pragma once

#include "ZrqFirmwareConstants.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>

class QRawData;
class QStateMachine;
class QTimer;
class ZrqFirmware;
class ZrqRequest;
class ZrqRequestProcessor;

// Holds the loaded firmware image (main firmware, DSP firmware and speaker presets) and brings
// it into the device. Lives on the firmware update controller's thread; loading runs there.
// The plain read operations are called from the GUI thread: they take the image mutex and hand
// out copies, never section pointers.
class ZrqFirmwareWorker : public QObject
{
    Q_OBJECT

public:
    enum enState {
        enState_Idle = 0,
        enState_Reboot = 1,
        enState_WaitReconnection = 2,
        enState_LockOnBoot = 3,
        enState_UploadingMain = 4,
        enState_UploadingDsp = 5,
        enState_UploadingPreset = 6,
        enState_Failed = 7,
        enState_Parsing = 8,
        enState_TimeoutOnDisconnect = 9,
        enState_TimeoutOnReconnect = 10,
    };
    Q_ENUM(enState)

    enum enErrCode {
        enErrCode_Ok = 0,
        enErrCode_BadCRC = 1,
        enErrCode_CommunicationError = 2,
        enErrCode_BadReply = 3,
        enErrCode_BadFile = 4,
        enErrCode_FileNotFound = 5,
        enErrCode_Interrupted = 6,
        enErrCode_Timeout = 7,
        enErrCode_BadState = 8,
        // The firmware an upload needs is not in the loaded image.
        enErrCode_NotLoaded = 9,
    };
    Q_ENUM(enErrCode)

    enum enFwUploadType {
        enFwUploadType_Main = 0,
        enFwUploadType_Dsp = 1,
        enFwUploadType_Presets = 2,
        enFwUploadType_Chain = 3,
        enFwUploadType_None = 255,
    };
    Q_ENUM(enFwUploadType)

    enum enFwTarget {
        enFwTarget_Main = 0,
        enFwTarget_Dsp = 1,
    };
    Q_ENUM(enFwTarget)

    // What the device status read reports: its boot loader or its main firmware.
    enum enDeviceMode {
        enDeviceMode_Unknown,
        enDeviceMode_Boot,
        enDeviceMode_Main,
    };

    // The identifier as text; "Unknown" for any other value.
    static QString stateToString(int state);
    // The states an upload runs in, from its reboot to its last exchange.
    static bool isUploadingState(enState state);
    // The display text; "Unknown" for any other value.
    static QString errorCodeToString(int code);

    ZrqFirmwareWorker(bool checkBlocks, const QString& fileName, QObject* parent = nullptr);
    ~ZrqFirmwareWorker() override;

    // Plain operations, any thread.
    int mainUploadSteps() const;
    int dspUploadSteps() const;
    int mainPresetUploadSteps() const;
    int subPresetUploadSteps() const;
    QString mainFwVersion() const;
    QString dspFwVersion() const;
    QString presetFwVersion() const;
    QStringList mainPresetIds() const;
    QStringList subPresetIds() const;
    enState state() const { return m_state.load(); }
    void setRequestProcessor(ZrqRequestProcessor* processor);
    // Asks for the image of that file. Compared with the file the held image came from: true
    // when a load will follow, at once in Idle, else once the worker is back in Idle.
    bool setFileName(const QString& fileName);
    // Ok when the loaded image holds what an upload of that type with these preset ids sends
    // (empty ids: those stored), else NotLoaded.
    enErrCode checkUpload(enFwUploadType fwUploadType, const QString& mainPresetId,
        const QString& subPresetId) const;

    // Any thread. Makes the running and every later upload procedure end with Interrupted at its
    // next exchange or wait step; stays raised for the worker's life.
    void requestAbort();
    bool isAbortRequested() const { return m_abortRequested.load(); }

    // Device status reads after a DSP or preset end status before the upload ends with Timeout
    // (at least 1); set before an upload.
    void setStatusPollRounds(int rounds);
    // Any thread. True once no state entry action runs, false when one still runs after timeoutMs.
    bool waitForEntryActions(int timeoutMs) const;

    // Tests shorten the reboot delay and the two 5000 ms time-outs; any thread, read on entry.
    void setRebootDelay(int ms) { m_rebootDelay = ms; }
    void setDisconnectionTimeout(int ms) { m_disconnectionTimeout = ms; }
    void setReconnectionTimeout(int ms) { m_reconnectionTimeout = ms; }

signals:
    void requestToUploadMain();
    void requestToUploadDsp();
    void requestToUploadPreset();
    void fwFileChanged();
    void fwFileLoaded();
    void blockParsed(uint blockId);
    void mainUploadStarted();
    void dspUploadStarted();
    void presetUploadStarted();
    void stepDone();
    void paused();
    void deviceLockedOnBoot();
    // A refused start, a reboot, boot lock or upload that failed; lastErrorCode tells why.
    void failed();
    // The image file could not be loaded; the held image stays.
    void loadFailed(const QString& fileName, ZrqFirmwareWorker::enErrCode code);
    void mainFinished(int executionTime);
    void dspFinished(int executionTime);
    void presetFinished(int executionTime);
    void fwUploadFinished();
    void stateChanged(ZrqFirmwareWorker::enState state);

public slots:
    void initialize();
    // Any thread. Stores the type and the non-empty ids; the worker's thread then takes the
    // upload in Idle, after an image file asked for before it has been read, or refuses it with
    // failed() when the image lacks what it sends. An upload asked for while another runs is
    // dropped.
    void uploadFirmware(ZrqFirmwareWorker::enFwUploadType fwUploadType, const QString& mainPresetId,
        const QString& subPresetId);
    void uploadFirmware(ZrqFirmwareWorker::enFwUploadType fwUploadType, const QString& mainPresetId);
    void uploadFirmware(ZrqFirmwareWorker::enFwUploadType fwUploadType);
    // Boot lock: keeps a device that has just rebooted in its boot loader.
    ZrqFirmwareWorker::enErrCode stopMainLoad();
    ZrqFirmwareWorker::enErrCode lastErrorCode() const;
    // Any thread. Whether the section the last upload ran last, the one it failed in after a
    // failure, had its start status handed over: the device may then hold that download under
    // way, which a reconnection does not end. False for an upload that failed before any section.
    bool startHandedOver() const { return m_startHandedOver.load(); }

private slots:
    // Worker's thread: starts or refuses the upload asked for, once the machine is in Idle.
    void takeUploadRequest();
    // Sends every block of a section.
    ZrqFirmwareWorker::enErrCode uploadFirmwareSlot(
        ZrqFirmwareWorker::enFwTarget target, ZrqFirmware* firmware);
    // Worker's thread. Replaces what was loaded before; Ok, BadFile or FileNotFound.
    ZrqFirmwareWorker::enErrCode loadFile(const QString& fileName);
    ZrqFirmwareWorker::enErrCode loadFile();
    ZrqFirmwareWorker::enErrCode uploadMainFirmware();
    ZrqFirmwareWorker::enErrCode uploadDspFirmware();
    ZrqFirmwareWorker::enErrCode uploadMainPreset(const QString& presetId);
    ZrqFirmwareWorker::enErrCode uploadSubPreset(const QString& presetId);
    void reboot();
    ZrqFirmwareWorker::enErrCode readInfoStatus();

    void onIdleEntered();
    void onRebootEntered();
    void onLoadEntered();
    void onWaitReconnectionEntered();
    void onLockOnBootEntered();
    void onUploadMainEntered();
    void onUploadDspEntered();
    void onUploadPresetEntered();
    void onFailedEntered();
    void onTimeoutOnRebootDisconnection();
    void onTimeoutOnRebootReconnection();

private:
    // Whether a file asked for waits to be read (any thread).
    bool isReloadPending() const;
    // Single exchanges with the device (worker's thread).
    enErrCode readFirmwareState(enFwTarget target, uchar& state);
    enErrCode setFirmwareState(enFwTarget target, uchar state, ushort value, const QRawData& payload);
    enErrCode setFirmwareState(enFwTarget target, uchar state);
    enErrCode setFirmwareStateNoReply(
        enFwTarget target, uchar state, ushort value, const QRawData& payload);
    enErrCode sendBlock(enFwTarget target, uint id, const QRawData& payload);
    // refused, when given: set when the device answered with a Nack, its answer for a block it
    // does not hold.
    enErrCode getBlock(enFwTarget target, uint id, QRawData& payload, bool* refused = nullptr);
    // The device status read; mode: what it reported when Ok, else Unknown.
    enErrCode readInfoStatus(enDeviceMode& mode);

    // The block transfer's steps (worker's thread). A block written, or read, within the
    // worker's attempts; a failure logs its line and gives its result. refused, when given,
    // takes a Nack as the device's answer (it does not hold the block) rather than a failure.
    enErrCode writeBlock(enFwTarget target, uint id, const QRawData& payload);
    enErrCode readBlock(enFwTarget target, uint id, QRawData& payload, bool* refused = nullptr);
    // The status read that closes a run of block writes: true when the device answered it.
    bool closeBlockRun(enFwTarget target);
    // Reads every block back, writing again those the device does not hold as written.
    enErrCode readBackBlocks(enFwTarget target, const ZrqFirmware& firmware);

    void updateState(enState newState);

    enum enPresetMap { enPresetMap_Main, enPresetMap_Sub };
    // The preset uploads, which differ only in their map, fall-back id and statuses.
    enErrCode uploadPreset(const QString& presetId, enPresetMap map);
    // Counts the entry actions under way, for waitForEntryActions.
    void beginEntryAction();
    void endEntryAction();

    // The sections of one image; the worker's own set is guarded by m_imageMutex.
    struct Image
    {
        ZrqFirmware* mainFirmware = nullptr;
        ZrqFirmware* dspFirmware = nullptr;
        QMap<QString, ZrqFirmware*> mainPresets;
        QMap<QString, ZrqFirmware*> subPresets;
        int mainWait = 0;
    };

    void clearFirmware();
    // Deletes sections that never became the loaded image.
    static void releaseSections(const Image& image);
    // Makes image the loaded one in a single step under the mutex and releases the sections it
    // replaces.
    void replaceImage(const Image& image);
    void addPreset(ZrqFirmware* section, Image& image);

    // Guards the sections, the preset maps, the id lists (their lazy fill too) and the main wait.
    mutable QMutex m_imageMutex;
    ZrqFirmware* m_mainFirmware = nullptr;
    ZrqFirmware* m_dspFirmware = nullptr;
    QMap<QString, ZrqFirmware*> m_mainPresets;
    QMap<QString, ZrqFirmware*> m_subPresets;
    mutable QStringList m_mainPresetIds;
    mutable QStringList m_subPresetIds;
    int m_mainWait = 0; // ms

    std::atomic<enState> m_state {enState_Idle};
    ZrqRequestProcessor* m_requestProcessor = nullptr;
    QElapsedTimer m_workerClock;
    QStateMachine* m_stateMachine = nullptr;
    QTimer* m_reconnectionTimer = nullptr;
    QTimer* m_disconnectionTimer = nullptr;
    int m_step = 250; // ms
    QString m_fileName;
    // The file the held image came from, and whether m_fileName still waits to be loaded.
    QString m_loadedFileName;
    bool m_reloadPending = true;
    QString m_mainPresetId;
    QString m_subPresetId;
    int m_uploadType = enFwUploadType_None;
    bool m_checkBlocks = false;
    // Read by the controller on the GUI thread.
    std::atomic<int> m_lastErrorCode {enErrCode_Ok};
    std::atomic<bool> m_startHandedOver {false};
    std::atomic<bool> m_abortRequested {false};
    std::atomic<int> m_statusPollRounds {kFwStatusPollMaxRounds};

    friend class tst_ZrqFirmwareUpload;
    friend class tst_ZrqFirmwareUploadReadBack;
    friend class tst_ZrqFirmwareUploadEnd;
    friend class tst_ZrqFirmwareWorkerStates;

    // Guards the file names and the pending reload, the preset ids, the upload type and the
    // pending upload, which the GUI thread writes.
    mutable QMutex m_requestMutex;
    // An upload asked for that the machine has not yet taken, refused or dropped.
    bool m_uploadAsked = false;

    mutable QMutex m_actionMutex;
    mutable QWaitCondition m_actionDone;
    int m_actionsRunning = 0; // under m_actionMutex

    std::atomic<int> m_rebootDelay {250}; // ms
    std::atomic<int> m_disconnectionTimeout {5000}; // ms
    std::atomic<int> m_reconnectionTimeout {5000}; // ms
};
