#pragma once

#include "ZrqFirmwareWorker.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <optional>

class ZrqRequestProcessor;

// The firmware update as the program and the views see it ("firmwareUpdater"): owns the upload
// worker and its thread, starts uploads, and turns the worker's progress and results into
// properties and signals. Lives on the GUI thread; the worker's signals arrive queued.
class ZrqFirmwareUpdateController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString debugMessage READ debugMessage NOTIFY debugMessageChanged)
    Q_PROPERTY(QString displayMessage READ displayMessage NOTIFY displayMessageChanged)
    Q_PROPERTY(QString mainFwVersion READ mainFwVersion NOTIFY mainFwVersionChanged)
    Q_PROPERTY(QString dspFwVersion READ dspFwVersion NOTIFY dspFwVersionChanged)
    Q_PROPERTY(int timeToEnd READ timeToEnd NOTIFY timeToEndChanged)
    // What failed in the last upload, why, and what the user does next, until dismissed or an
    // upload starts, or, for an update whose step is a reconnection, the device comes back; ""
    // otherwise.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureMessageChanged)
    // The image file asked for: waiting for an upload to end, or why it was not loaded.
    Q_PROPERTY(QString fileMessage READ fileMessage NOTIFY fileMessageChanged)

public:
    explicit ZrqFirmwareUpdateController(
        ZrqRequestProcessor* requestProcessor, QObject* parent = nullptr);
    // Stops the worker's thread first; the worker is gone before the members.
    ~ZrqFirmwareUpdateController() override;

    QString state() const;
    double progress() const;
    QString debugMessage() const { return m_debugMessage; }
    QString displayMessage() const { return m_displayMessage; }
    QString mainFwVersion() const;
    QString dspFwVersion() const;
    int timeToEnd() const;
    QString failureMessage() const { return m_failureMessage; }
    QString fileMessage() const { return m_fileMessage; }
    // From the request of an upload until its end has been heard (uploadSucceeded or failed), in
    // the order the worker's signals arrive, or until stop: a failure is never missed by waiting
    // on it.
    bool isUploading() const { return m_uploadPhase != enUploadPhase_None; }
    // The upload asked for last.
    ZrqFirmwareWorker::enFwUploadType uploadType() const { return m_uploadType; }

    // Of the loaded image, for the catalogue: "%1/%2" of the first main and sub presets.
    QString presetFwVersion() const;
    // The preset ids in ascending order; "" for an index out of range.
    QString mainPresetId(int index) const;
    QString subPresetId(int index) const;
    QStringList mainPresetIds() const;
    QStringList subPresetIds() const;

    void setDebugMessage(const QString& message);
    void setDisplayMessage(const QString& message);

signals:
    void stateChanged();
    void progressChanged();
    void debugMessageChanged();
    void displayMessageChanged();
    void mainFwVersionChanged();
    void fwLoaded();
    void dspFwVersionChanged();
    void timeToEndChanged();
    void mainFwUploadStarted();
    void dspFwUploadStarted();
    void presetUploadStarted();
    void mainFwUploadCompleted();
    void dspFwUploadCompleted();
    void presetUploadCompleted();
    // An upload failed or was refused before anything was sent; once per upload.
    void failed();
    // An image file could not be loaded; the held image stays.
    void loadFailed();
    void failureMessageChanged();
    void fileMessageChanged();
    // The upload asked for has ended and nothing of it failed; after its last completion signal.
    void uploadSucceeded();
    // The preset upload asked for through a start slot of a preset has ended, once for each
    // call: uploaded, or not (dropped while busy, no preset of that kind in the image, refused
    // or failed). presetId: the id asked for.
    void presetUploadEnded(bool subPreset, const QString& presetId, bool uploaded);

public slots:
    void startUploadMainFirmware();
    void startUploadDspFirmware();
    void startUploadFirmware(const QString& mainPresetId, const QString& subPresetId);
    bool startUploadMainPreset();
    bool startUploadMainPreset(const QString& presetId);
    bool startUploadSubPreset();
    bool startUploadSubPreset(const QString& presetId);
    // Makes a running upload end (Interrupted) at its next exchange or wait step, waits a bounded
    // time for it, then quits the worker's thread and waits for it.
    void stop();
    void reload(const QString& fileName);
    // The user has read the failure.
    Q_INVOKABLE void dismissFailure();
    void onUploadStarted();
    void onStateChanged(ZrqFirmwareWorker::enState state);
    void onFileLoaded();
    void onStepDone();
    void onMainFinished(int executionTime);
    void onDspFinished(int executionTime);
    void onPresetFinished(int executionTime);
    void onUploadFailed();
    void onLoadFailed(const QString& fileName, ZrqFirmwareWorker::enErrCode code);

private:
    friend class tst_ZrqFirmwareUpdateController;
    friend class tst_ZrqController;
    friend class tst_QuilCloseGuard;
    friend struct FirmwareUpdateRig;

    enum enPresetKind { enPresetKind_Main, enPresetKind_Sub };
    // Where the upload asked for stands, as the worker's signals have told so far; the one
    // record of whether an upload runs.
    enum enUploadPhase { enUploadPhase_None, enUploadPhase_Asked, enUploadPhase_Running };

    // Hands the upload to the worker.
    void askWorker(ZrqFirmwareWorker::enFwUploadType type, const QString& mainPresetId = QString(),
        const QString& subPresetId = QString());

    void initialize(ZrqRequestProcessor* requestProcessor);
    // True, with busyMessage as debug message, unless the worker is Idle and no upload asked
    // for is still to be heard of.
    bool isBusy(const QString& busyMessage);
    // The start slots of the presets: the upload started, or its end told at once.
    bool askPresetUpload(enPresetKind kind, const QString& presetId);
    bool startUploadPreset(enPresetKind kind, const QString& presetId);
    // Tells the end of the preset upload under way, if one runs.
    void endPresetUpload(bool uploaded);
    void setSteps(int totalSteps);
    // False, with the failure reported, when the image lacks what the upload sends.
    bool canUpload(ZrqFirmwareWorker::enFwUploadType type, const QString& mainPresetId = QString(),
        const QString& subPresetId = QString());
    // outlivesReconnection: the device's return leaves the message shown (a speaker choice's, or
    // one whose step is not a reconnection).
    void setFailureMessage(const QString& message, bool outlivesReconnection = false);
    // The device is back: an update's failure whose step was a reconnection is history, as the
    // program then offers the update again or "Recovery mode".
    void onDeviceBack();
    // How far an upload that failed had come.
    struct FailedAt
    {
        // The main firmware section of a full update was taken: the device runs it.
        bool mainDone = false;
        // The section it failed in had its start status handed over: the device may hold that
        // download under way.
        bool startHandedOver = false;
    };
    // Whether the device may still hold the download of the section an upload failed in, which
    // a reconnection keeps: its step is to switch the device off and on.
    static bool mayHoldTheDownload(
        ZrqFirmwareWorker::enFwUploadType type, ZrqFirmwareWorker::enErrCode code, FailedAt where);
    // The failure message of an upload of that type that ended with that code where it did, and
    // of one refused before anything was sent.
    static QString failureText(
        ZrqFirmwareWorker::enFwUploadType type, ZrqFirmwareWorker::enErrCode code, FailedAt where);
    static QString refusalText(
        ZrqFirmwareWorker::enFwUploadType type, ZrqFirmwareWorker::enErrCode code);
    void setFileMessage(const QString& message);
    // Before the worker goes: the processor's stopped() no longer reaches it.
    void makeWorkerUnreachable();

    static double progressOf(int totalSteps, int doneSteps);
    static int timeToEndOf(int totalSteps, int doneSteps, qint64 elapsedMs);

    // Null once the thread has finished (the worker is deleted with it).
    ZrqFirmwareWorker* m_worker = nullptr;
    QThread m_thread;
    // Lets the processor's stopped(), on its own thread, reach the worker only while it exists.
    mutable QMutex m_abortMutex;
    bool m_workerReachable = true; // under m_abortMutex
    QElapsedTimer m_uploadClock;
    int m_totalSteps = 0;
    int m_doneSteps = 0;
    QString m_debugMessage;
    QString m_displayMessage;
    QString m_failureMessage;
    bool m_failureOutlivesReconnection = false;
    // The upload asked for last; its failure message says what to do.
    ZrqFirmwareWorker::enFwUploadType m_uploadType = ZrqFirmwareWorker::enFwUploadType_Main;
    QString m_fileMessage;
    enUploadPhase m_uploadPhase = enUploadPhase_None;
    // The upload asked for last has had its main firmware section taken.
    bool m_mainDone = false;
    // The preset upload under way that a start slot of a preset asked for.
    struct PresetAsked
    {
        bool sub = false;
        QString id;
    };
    std::optional<PresetAsked> m_presetAsked;
};
