#pragma once

#include "RVAppVersion.h"
#include "ZrqEqBand.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class ListModel;
class RVEq;
class ZrqFirmwareDb;
class ZrqInputListModel;
class ZrqOutputItem;
class ZrqOutputListModel;
class ZrqPreProcItem;
class ZrqPreProcListModel;

// The program's picture of the connected device for the views (context property "zrq"): the
// device's identity, status and firmware versions, state of the user interface, and the lists of
// inputs, pre-processing channels and outputs. update... slots apply values read from the device
// and never ask for a write; user edits of the items leave the model as notifyRequestToWrite...
// signals that carry the values. Output index 1 is the sub output, 0 and 2 the main pair. Lives
// on the GUI thread and takes no lock.
class ZrqModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int deviceStatus READ deviceStatus NOTIFY deviceStatusChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool isHwMode READ isHwMode NOTIFY isHwModeChanged)
    Q_PROPERTY(int deviceType READ deviceType NOTIFY deviceTypeChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QString lastConnectionTimeString READ lastConnectionTimeString NOTIFY
            lastConnectionTimeStringChanged)
    // A write keeps the low 8 bits.
    Q_PROPERTY(int digitalMux READ digitalMux WRITE setDigitalMux NOTIFY digitalMuxChanged)
    Q_PROPERTY(bool isAbsoluteLink READ isAbsoluteLink WRITE setIsAbsoluteLink NOTIFY
            isAbsoluteLinkChanged)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY isLockedChanged)
    Q_PROPERTY(
        QString activeScreen READ activeScreen WRITE setActiveScreen NOTIFY activeScreenChanged)
    Q_PROPERTY(QString mainFwVersion READ mainFwVersion NOTIFY mainFwVersionChanged)
    Q_PROPERTY(QString dspFwVersion READ dspFwVersion NOTIFY dspFwVersionChanged)
    Q_PROPERTY(QString presetFwVersion READ presetFwVersion NOTIFY presetFwVersionChanged)
    Q_PROPERTY(bool devModeEnabled READ devModeEnabled WRITE setDevModeEnabled NOTIFY
            devModeEnabledChanged)
    Q_PROPERTY(bool logEnabled READ logEnabled WRITE setLogEnabled NOTIFY logEnabledChanged)
    Q_PROPERTY(RVAppVersion latestAppDistantVersion READ latestAppDistantVersion NOTIFY
            latestDistantVersionChanged)
    Q_PROPERTY(bool hasNewAppDistantVersion READ hasNewAppDistantVersion NOTIFY
            hasNewAppDistantVersionChanged)
    Q_PROPERTY(bool autoUpdateEnabled READ autoUpdateEnabled WRITE setAutoUpdateEnabled NOTIFY
            autoUpdateEnabledChanged)
    Q_PROPERTY(bool isBetaVersion READ isBetaVersion CONSTANT)
    Q_PROPERTY(bool isDebugVersion READ isDebugVersion CONSTANT)
    Q_PROPERTY(int activeViewIndex READ activeViewIndex NOTIFY currentViewIndexChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // The groups of device values (enReadGroup) read since the device was connected: the views
    // show a group as the device's only while its bit is set, and keep their last values
    // otherwise.
    Q_PROPERTY(int readGroups READ readGroups NOTIFY readGroupsChanged)

public:
    // Device values by the read that brings them. A group of several channels counts as read
    // once every channel's reply has come.
    enum enReadGroup {
        ReadGroup_Gains = 0x001,
        ReadGroup_FrontPanelGains = 0x002,
        ReadGroup_Delays = 0x004,
        ReadGroup_OutputPatch = 0x008,
        ReadGroup_Compressor = 0x010,
        ReadGroup_SpeakerPreset = 0x020,
        ReadGroup_SpeakerMode = 0x040,
        ReadGroup_InputPatch = 0x080,
        ReadGroup_Eq = 0x100,
        ReadGroup_DigitalMux = 0x200,
        ReadGroup_Security = 0x400,
    };
    Q_ENUM(enReadGroup)

    static constexpr int kUnknownStatus = 255;
    static constexpr int kUnknownDeviceType = 255;
    // The name of a device whose name was not read yet.
    static const QString kDefaultName;

    // The lock state a security status text gives: "locked" 1, "unlocked" 0, any other text
    // kUnknownStatus (case-sensitive).
    static int securityStatusOf(const QString& securityStatus);

    explicit ZrqModel(QObject* parent = nullptr);
    // Releases the pre-processing channels before the inputs their patch rows point to.
    ~ZrqModel() override;

    Q_INVOKABLE void setIsEditingDigitalMux(bool isEditingDigitalMux)
    {
        m_isEditingDigitalMux = isEditingDigitalMux;
    }
    // Kept for the views only: device values of the digital mux are applied whatever it says.
    bool isEditingDigitalMux() const { return m_isEditingDigitalMux; }

    // The model stays the owner of its lists.
    Q_INVOKABLE QObject* inputList() const;
    Q_INVOKABLE QObject* preProcList() const;
    Q_INVOKABLE QObject* outputList() const;
    // The item of a row, or null (the list logs the index).
    Q_INVOKABLE ZrqOutputItem* getOutput(int index) const;
    Q_INVOKABLE ZrqPreProcItem* getPreProc(int index) const;

    Q_INVOKABLE int deviceStatus() const { return m_deviceStatus; }
    Q_INVOKABLE QString name() const { return m_name; }
    // The first 7 characters of a name longer than 13, else empty.
    Q_INVOKABLE QString deviceTypeString() const;
    // The device-type read's text; empty until it has answered.
    QString deviceTypeText() const { return m_deviceTypeText; }
    // 0 to 3 by the type text's ending ("-T-U", "-T-N", "-I-U", "-I-N"); when the name gives
    // none, by the ending of the device-type read's text; else 255.
    Q_INVOKABLE int deviceType() const;
    // The last 6 characters of a name longer than 13, else empty.
    Q_INVOKABLE QString serialNumber() const;
    Q_INVOKABLE bool isConnected() const { return m_isConnected; }
    Q_INVOKABLE QString lastConnectionTimeString() const;
    Q_INVOKABLE bool isAbsoluteLink() const { return m_isAbsoluteLink; }
    Q_INVOKABLE bool isLocked() const { return m_securityStatus == 1; }
    Q_INVOKABLE QString activeScreen() const { return m_activeScreen; }
    Q_INVOKABLE bool isHwMode() const { return m_isHwMode; }
    Q_INVOKABLE int digitalMux() const { return m_digitalMux; }
    Q_INVOKABLE bool devModeEnabled() const { return m_devModeEnabled; }
    // The logger's current mode is not off.
    Q_INVOKABLE bool logEnabled() const;
    Q_INVOKABLE QString dspFwVersion() const { return m_dspFwVersion; }
    Q_INVOKABLE QString mainFwVersion() const { return m_mainFwVersion; }
    Q_INVOKABLE QString presetFwVersion() const { return m_presetFwVersion; }
    Q_INVOKABLE bool autoUpdateEnabled() const { return m_autoUpdateEnabled; }
    Q_INVOKABLE bool isBetaVersion() const { return false; }
    Q_INVOKABLE bool isDebugVersion() const { return false; }
    // The name of a shipped document (RVQuilConstants::RVQuilConstantString).
    Q_INVOKABLE QString getQuilConstantString(int p_str) const;
    Q_INVOKABLE void resetSettings();

    // The full firmware upload with the presets of output 0 (main) and output 1 (sub).
    Q_INVOKABLE void uploadFirmware();
    // A new preset for the sub output (channelIndex 1) or the main pair (any other index). The
    // outputs take the id even without a catalogue; the upload is asked for only with one, and
    // the pair then shows the speaker's first variant, written once the preset is uploaded. The
    // speaker the outputs already hold changes nothing.
    Q_INVOKABLE void uploadSpeakerPreset(int channelIndex, const QString& speakerId);
    // The recovery code of the device whose serial number ends the name: five digits from an
    // HMAC-SHA-256 of the serial number under the recovery key its source gives, read at each
    // check, else the built-in one.
    Q_INVOKABLE bool isValidPuk(const QString& password) const;
    // Opens urlWin of the latest version when asked to, and only an http or https URL with a
    // host.
    Q_INVOKABLE void downloadLatestDistantVersion(bool p_download);

    // Drops every connection of the catalogue attached before; the model does not own it.
    void setFirmwareDb(ZrqFirmwareDb* firmwareDb);
    // Gives the stored recovery key (empty for none) and puts what kept it from being read in
    // the warnings, which never hold the key.
    using RecoveryKeySource = std::function<QString(QStringList* warnings)>;
    void setRecoveryKeySource(RecoveryKeySource source) { m_recoveryKeySource = std::move(source); }
    // Date and URLs do not count as a change.
    void setLatestAppDistantVersion(const RVAppVersion& version);
    void setHasNewAppDistantVersion(bool hasNewVersion);

    int securityStatus() const { return m_securityStatus; }
    QDateTime lastConnectionTime() const { return m_lastConnectionTime; }
    // "input" 0, "output" 2, any other screen 1.
    int activeViewIndex() const;
    QString state() const { return m_state; }
    RVAppVersion latestAppDistantVersion() const { return m_latestAppDistantVersion; }
    bool hasNewAppDistantVersion() const { return m_hasNewAppDistantVersion; }
    int readGroups() const { return m_readGroups; }

signals:
    void nameChanged();
    void deviceStatusChanged();
    void deviceTypeChanged(int p_type);
    void deviceTypeStringChanged();
    void serialNumberChanged();
    void isConnectedChanged();
    void lastConnectionTimeStringChanged();
    void digitalMuxChanged();
    void isAbsoluteLinkChanged();
    void isLockedChanged();
    void activeScreenChanged();
    void currentViewIndexChanged();
    void devModeEnabledChanged();
    void logEnabledChanged();
    void hasNewAppDistantVersionChanged();
    void latestDistantVersionChanged();
    void autoUpdateEnabledChanged();
    void readGroupsChanged();

    // Write requests, carrying the values to write.
    void notifyRequestToWriteGains(QList<quint8> gains);
    void notifyRequestToWriteDelays(QList<quint16> delays);
    void notifyRequestToWritePreProcessingPatch(int channelId, uchar patchValue);
    void notifyRequestToWriteOutputPatch(int channelId, uchar patchValue);
    void notifyRequestToWriteEq(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);
    void notifyRequestToWriteCompressor(
        int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled);
    void notifyRequestToWriteSpeakerVariant(uchar mainVariant, uchar subVariant);
    void notifyRequestToWriteDigitalMux(uchar digitalMux);
    void notifyRequestToUploadFirmware(QString mainPresetId, QString subPresetId);
    void notifyRequestToChangeMainPreset(QString presetId);
    void notifyRequestToChangeSubPreset(QString presetId);
    void notifyRequestToResetSettings();

    // Device replies, passed on to the items, which take their own channel's.
    void preProcessingPatchRead(int channelId, uchar patchValue);
    void outputPatchRead(int channelId, uchar patchValue);
    void eqRead(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);
    void compressorRead(int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled);

    void isHwModeChanged();
    void mainFwVersionChanged();
    void dspFwVersionChanged();
    void presetFwVersionChanged();
    // One of each pair after every version update and firmware check.
    void mainFwMismatch();
    void mainFwChecked();
    void dspFwMismatch();
    void dspFwChecked();
    void presetFwMismatch();
    void presetFwChecked();
    // Only on a change into main mode, locked or unlocked.
    void mainReached();
    void zrqLocked();
    void zrqUnlocked();
    void stateChanged();

public slots:
    // Back to a device not yet read; called whenever the main state machine waits for a device.
    // No group counts as read from its start, so that the views keep the values they show.
    void clear();
    void setLastConnectionTime(const QDateTime& lastConnectionTime);
    void setIsAbsoluteLink(bool isAbsoluteLink);
    void setActiveScreen(const QString& activeScreen);
    // A user edit: a changed value is written to the device.
    void setDigitalMux(uchar digitalMux);
    void setDevModeEnabled(bool isEnabled);
    // Switches the logger's every destination to console and file, or off.
    void setLogEnabled(bool isEnabled);
    void setAutoUpdateEnabled(bool isEnabled);
    void setState(const QString& state);

    void updateIsHwMode(bool isHwMode);
    // The derived signals follow every change of the name, whether the derived values change.
    void updateDeviceName(const QString& name);
    // The text of the device-type read, which gives the type of a device whose name does not.
    void updateDeviceTypeText(const QString& typeText);
    // Row i of a list takes entry i; entries beyond the rows are ignored.
    void updateOutputMeters(const QVector<quint8>& values);
    void updateCompressorMeters(const QVector<quint8>& values);
    void updateInputMeters(const QVector<quint8>& values);
    // Each runs its firmware check afterwards, changed or not.
    void updateMainFwVersion(const QString& version);
    void updateDspFwVersion(const QString& version);
    void updatePresetFwVersion(const QString& version);
    // "boot mode" 0, "main mode" 1, any other text 255 (case-sensitive).
    void updateDeviceStatus(const QString& deviceStatus);
    // As securityStatusOf gives it.
    void updateSecurityStatus(const QString& securityStatus);
    // Outputs under edit (flag set, or last local edit less than 1000 ms ago) keep their value;
    // the others take it.
    void updateOutputDelays(const QVector<quint16>& values);
    void updateOutputGains(const QVector<quint8>& values);
    void updateFrontPanelGains(const QVector<quint8>& values);
    void updateDigitalMux(uchar digitalMux);
    // The device is in hardware mode unless hwMode is 1; the sub output takes subSwMode, the
    // main outputs mainSwMode.
    void updateSpeakerMode(uchar hwMode, uchar mainSwMode, uchar subSwMode);
    void updateSpeakerPreset(const QString& mainPreset, const QString& subPreset);

    // Relays of the items' write requests; they read the item that sent the signal and do
    // nothing when called without one. A frame that carries the values of several outputs (the
    // gains, the delays, the variants of both pairs) or several values of one (a compressor) is
    // sent only once every value it carries has been read since the device was connected;
    // otherwise nothing is sent (the views refuse such an edit before it reaches the model).
    void onRequestToWriteGains();
    void onRequestToWriteDelays();
    // A channel's patch or EQ is written only once that channel's has been read since the
    // device was connected.
    void onRequestToWritePreProcessingPatch();
    void onRequestToWriteOutputPatch();
    // An EQ not written releases its bands.
    void onRequestToWriteEq(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);
    void onRequestToWriteCompressor();
    // A main output's variant goes to the other main output too. While a speaker choice of the
    // output's pair uploads, the variant waits for its end: written once it is uploaded, dropped
    // otherwise.
    void onRequestToWriteSpeakerVariant();
    void onZrqConnected();
    // Records the moment of the disconnection; no group counts as read any more.
    void onZrqDisconnected();

    // Compare the device's version with the attached catalogue's, as exact texts; without a
    // catalogue the image's version is the empty text.
    void checkMainFwCompatibility();
    void checkDspFwCompatibility();
    void checkPresetFwCompatibility();

    // The preset upload of a speaker choice has ended (presetId: the id chosen). Uploaded, the
    // pair's variant (the first one, or one chosen during the upload) is written after it, once
    // the variants are read from the device. On any other end nothing of the choice is written,
    // and the outputs the choice set show again the id and the variant each showed before it,
    // unless they have shown another id since.
    void onPresetUploadEnded(bool subPreset, const QString& presetId, bool uploaded);

private slots:
    // Random levels for trying the meters without a device.
    void randomInputs();
    void randomOutputs();

private:
    friend class ViewFixture;

    ZrqOutputItem* outputAt(int row) const;
    QByteArray recoveryKey() const;
    void setReadGroups(int readGroups);
    // A reply that comes in after the disconnection (it was under way) reads nothing.
    void markRead(enReadGroup group)
    {
        if (m_isConnected)
            setReadGroups(m_readGroups | group);
    }
    // Hands each reply (read) of a group whose reads a channel's edits hold off (an input patch,
    // an EQ, an output's patch or compressor) to its channel's item (itemOf), whose take applies
    // it under its edit rule and says whether it did. The channel's first read since the
    // connection is taken whatever the time since the item's last edit (dropHoldOff), and the
    // channel counts as read only once a read was taken: a reply held off tells nothing of the
    // device.
    template<typename Item, typename... Args>
    void routeChannelReads(void (ZrqModel::*read)(int, Args...), enReadGroup group,
        const ListModel* channels, Item* (ZrqModel::*itemOf)(int) const,
        void (Item::*dropHoldOff)(), bool (Item::*take)(int, Args...));
    // A reply of one channel of a group: the group is read once every channel's has come.
    void markChannelRead(enReadGroup group, int channel, int channelCount);
    // Read since the device was connected.
    bool isGroupRead(enReadGroup group) const;
    bool isChannelRead(enReadGroup group, int channel) const;
    // The first read since the connection of a group (channel -1) or of a channel of it. No edit
    // of it is written before that read (refuseUnreadWrite), so no edit holds that read off.
    bool isFirstRead(enReadGroup group, int channel = -1) const
    {
        return m_isConnected && !isChannelRead(group, channel);
    }
    // Logs a write request not sent for want of a read.
    void refuseUnreadWrite(const char* what) const;
    // The output that sent the signal being handled, or null.
    ZrqOutputItem* senderOutput() const;
    // The item of a channel, or null.
    ZrqOutputItem* outputOfChannel(int channel) const;
    ZrqPreProcItem* preProcOfChannel(int channel) const;
    RVEq* eqOfChannel(int channel) const;

    // What an output row showed of its speaker.
    struct ShownSpeaker
    {
        int row = 0;
        QString id;
        uchar variant = 0;
    };
    // A speaker choice whose preset upload has not ended: the rows it set, with what each showed
    // before, and the variant to write once uploaded.
    struct PresetChoice
    {
        bool sub = false;
        QString id;
        QVector<ShownSpeaker> previous;
        uchar variant = 0;
        // Put back as the device went: its outputs show what the device reports.
        bool isPutBack = false;
    };
    // The outputs the choice set, still showing its id, show again the id and the variant each
    // had before it.
    void putBack(const PresetChoice& choice);
    // The device goes, or is forgotten, before the uploads of the speaker choices have ended:
    // their outputs show again what the device last reported, put back while the views still
    // follow the model (they then keep it). The choices stay until their uploads end.
    void putBackUnendedChoices();
    // The latest choice of the pair that the outputs show, or null.
    PresetChoice* shownChoice(bool sub);
    // The pair's variant as the device holds it: the one shown before its first choice still
    // shown, else the one its first output shows.
    uchar heldVariant(bool sub) const;
    // The mode frame with both pairs' variants as the device holds them, when both are read.
    void writeVariants();
    // The variants of uploaded choices, written once the variants are read.
    void writeUploadedVariants();

    int m_deviceStatus = kUnknownStatus;
    QString m_name;
    QString m_deviceTypeText;
    ZrqInputListModel* m_inputList = nullptr;
    ZrqPreProcListModel* m_preProcList = nullptr;
    ZrqOutputListModel* m_outputList = nullptr;
    QDateTime m_lastConnectionTime;
    bool m_isConnected = false;
    uchar m_digitalMux = 1;
    bool m_isEditingDigitalMux = false;
    bool m_isAbsoluteLink = false;
    int m_securityStatus = kUnknownStatus;
    QPointer<ZrqFirmwareDb> m_firmwareDb;
    RecoveryKeySource m_recoveryKeySource;
    QString m_mainFwVersion;
    QString m_dspFwVersion;
    QString m_presetFwVersion;
    QString m_activeScreen;
    bool m_isHwMode = false;
    RVAppVersion m_latestAppDistantVersion;
    bool m_hasNewAppDistantVersion = false;
    bool m_autoUpdateEnabled = true;
    bool m_devModeEnabled = false;
    QString m_state;
    int m_readGroups = 0;
    // Oldest first.
    QList<PresetChoice> m_presetChoices;
    // By pair (main, sub): the variant of an uploaded choice not written yet.
    std::optional<uchar> m_uploadedVariants[2];
    // The channels read so far of the groups read channel by channel (bit: channel), by group.
    QHash<int, quint32> m_channelsRead;
};
