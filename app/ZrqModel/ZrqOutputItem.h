#pragma once

#include "ListItem.h"
#include "ZrqElapsedClock.h"

#include <QString>

#include <optional>

// One output channel of the device: a row of the output list and an object the views bind to.
// Values are the device's own numbers. set... operations are user edits: they store and announce
// the value, ask for a device write and restart the clock of the setting's group. update...
// operations apply a device value: they store and announce it, ask for no write and touch no
// clock. Device replies of the compressor and the patch are held off while the user edits them
// (see onCompressorRead); the device model does the same for gains and delays with the flags
// and clocks read here. Lives on the GUI thread.
class ZrqOutputItem : public ListItem
{
    Q_OBJECT
    Q_PROPERTY(int channelIndex READ channelIndex CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(int outputLevel READ outputLevel NOTIFY outputLevelChanged)
    Q_PROPERTY(int compressionLevel READ compressionLevel NOTIFY compressionLevelChanged)
    Q_PROPERTY(int frontPanelGain READ frontPanelGain NOTIFY frontPanelGainChanged)
    Q_PROPERTY(bool hasBackup READ hasBackup NOTIFY hasBackupChanged)
    // Integer writes keep the low bits that the field holds.
    Q_PROPERTY(
        int speakerVariant READ speakerVariant WRITE setSpeakerVariant NOTIFY speakerVariantChanged)
    Q_PROPERTY(QString speakerId READ speakerId WRITE setSpeakerId NOTIFY speakerIdChanged)
    Q_PROPERTY(int compressionRatio READ compressionRatio WRITE setCompressionRatio NOTIFY
            compressionRatioChanged)
    Q_PROPERTY(int compressionThreshold READ compressionThreshold WRITE setCompressionThreshold
            NOTIFY compressionThresholdChanged)
    Q_PROPERTY(float compressionDecay READ compressionDecayAsFloat WRITE
            setCompressionDecayFromFloat NOTIFY compressionDecayChanged)
    Q_PROPERTY(bool isCustomCompressionEnabled READ isCustomCompressionEnabled WRITE
            setIsCustomCompressionEnabled NOTIFY isCustomCompressionEnabledChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(int gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(bool isLinked READ isLinked WRITE setIsLinked NOTIFY isLinkedChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(int patch READ patch WRITE setPatch NOTIFY patchChanged)
    Q_PROPERTY(int delayUnitOfMeasureIndex READ delayUnitOfMeasureIndex WRITE
            setDelayUnitOfMeasureIndex NOTIFY delayUnitOfMeasureIndexChanged)

public:
    enum Roles {
        ChannelIndexRole = 0x101,
        NameRole,
        SpeakerVariantRole,
        SpeakerIdRole,
        OutputLevelRole,
        CompressionLevelRole,
        CompressionRatioRole,
        CompressionDecayRole,
        CompressionThresholdRole,
        IsCustomCompressionEnabledRole,
        DelayRole,
        GainRole,
        FrontPanelGainRole,
        IsLinkedRole,
        HasBackupRole,
        IsSelectedRole,
        DelayUnitOfMeasureIndexRole,
        PatchRole,
    };

    // A device reply of a group is applied only once its last local edit is this old.
    static constexpr qint64 kEditHoldOffMs = 1000;

    // An output of the device; its clocks start now.
    explicit ZrqOutputItem(int channelIndex, QObject* parent = nullptr);
    // The list's prototype row and the QML type: channel -1, empty texts, clocks not started.
    explicit ZrqOutputItem(QObject* parent = nullptr);

    Q_INVOKABLE QString id() const override;
    QVariant data(int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int channelIndex() const { return m_channelIndex; }
    QString name() const { return m_name; }
    uchar speakerVariant() const { return m_speakerVariant; }
    QString speakerId() const { return m_speakerId; }
    uchar outputLevel() const { return m_outputLevel; }
    uchar compressionLevel() const { return m_compressionLevel; }
    uchar compressionRatio() const { return m_compressionRatio; }
    uchar compressionThreshold() const { return m_compressionThreshold; }
    uchar compressionDecay() const { return m_compressionDecay; }
    bool isCustomCompressionEnabled() const { return m_isCustomCompressionEnabled; }
    ushort delay() const { return m_delay; }
    uchar gain() const { return m_gain; }
    uchar frontPanelGain() const { return m_frontPanelGain; }
    uchar patch() const { return m_patch; }
    bool isLinked() const { return m_isLinked; }
    int delayUnitOfMeasureIndex() const { return m_delayUnitOfMeasureIndex; }
    bool hasBackup() const { return m_hasBackup; }
    bool isSelected() const { return m_isSelected; }

    bool isEditingGain() const { return m_isEditingGain; }
    bool isEditingDelay() const { return m_isEditingDelay; }
    bool isEditingCompressor() const { return m_isEditingCompressor; }
    bool isEditingSpeaker() const { return m_isEditingSpeaker; }
    bool isEditingSpeakerVariant() const { return m_isEditingSpeakerVariant; }
    bool isEditingPatch() const { return m_isEditingPatch; }
    // Time since the last local edit of each group.
    const ZrqElapsedClock& gainClock() const { return m_gainClock; }
    const ZrqElapsedClock& delayClock() const { return m_delayClock; }
    const ZrqElapsedClock& compressorClock() const { return m_compressorClock; }
    const ZrqElapsedClock& patchClock() const { return m_patchClock; }

    // Flags of the views; the speaker ones are only kept for them.
    Q_INVOKABLE void setIsEditingGain(bool isEditing) { m_isEditingGain = isEditing; }
    Q_INVOKABLE void setIsEditingDelay(bool isEditing) { m_isEditingDelay = isEditing; }
    Q_INVOKABLE void setIsEditingCompressor(bool isEditing) { m_isEditingCompressor = isEditing; }
    Q_INVOKABLE void setIsEditingSpeaker(bool isEditing) { m_isEditingSpeaker = isEditing; }
    Q_INVOKABLE void setIsEditingSpeakerVariant(bool isEditing)
    {
        m_isEditingSpeakerVariant = isEditing;
    }
    Q_INVOKABLE void setIsEditingPatch(bool isEditing) { m_isEditingPatch = isEditing; }
    // The next reply of the group is taken whatever the last local edit: for the first reply
    // since the device was connected, before which no edit is written.
    void dropCompressorHoldOff() { m_compressorClock.invalidate(); }
    void dropPatchHoldOff() { m_patchClock.invalidate(); }

    // Keeps decay, ratio and threshold; a restore brings them back as user edits.
    Q_INVOKABLE void saveBackup();
    Q_INVOKABLE void restoreBackup();
    Q_INVOKABLE void undoSetSpeakerId();

    // Back to the state of a device not yet read, through the update paths. Name, front-panel
    // gain, link, selection, delay unit and backup stay.
    void clear();

signals:
    void nameChanged();
    void speakerVariantChanged();
    void speakerIdChanged();
    void outputLevelChanged();
    void compressionLevelChanged();
    void compressionRatioChanged();
    void compressionThresholdChanged();
    void compressionDecayChanged();
    void isCustomCompressionEnabledChanged();
    void delayChanged();
    void gainChanged();
    void frontPanelGainChanged();
    void isLinkedChanged();
    void hasBackupChanged();
    void delayUnitOfMeasureIndexChanged();
    void isSelectedChanged();
    void patchChanged();

    // Write requests: the receiver reads the item's current values.
    void notifyRequestToWriteSpeakerVariant();
    void notifyRequestToWriteSpeakerPreset();
    void notifyRequestToWriteGain();
    void notifyRequestToWriteDelay();
    void notifyRequestToWritePatch();
    void notifyRequestToWriteCompressor();

public slots:
    void updateName(const QString& name);
    void updateSpeakerVariant(uchar speakerVariant);
    void updateSpeakerId(const QString& speakerId);
    void updateOutputLevel(uchar outputLevel);
    void updateCompressionLevel(uchar compressionLevel);
    void updateCompressionRatio(uchar ratio);
    void updateCompressionThreshold(uchar threshold);
    void updateCompressionDecay(uchar decay);
    void updateIsCustomCompressionEnabled(bool isCustomCompressionEnabled);
    void updateDelay(ushort delay);
    void updateGain(uchar gain);
    void updateFrontPanelGain(uchar frontPanelGain);
    void updatePatch(uchar patch);

    void setGain(uchar gain);
    void setDelay(ushort delay);
    void setPatch(uchar patch);
    void setCompressionRatio(uchar ratio);
    void setCompressionThreshold(uchar threshold);
    void setCompressionDecay(uchar decay);
    void setIsCustomCompressionEnabled(bool isCustomCompressionEnabled);
    // Both ask for a write even when the value is unchanged.
    void setSpeakerVariant(uchar speakerVariant);
    void setSpeakerId(const QString& speakerId);
    void setIsLinked(bool isLinked);
    void setDelayUnitOfMeasureIndex(int delayUnitOfMeasureIndex);
    // Announced with isSelectedChanged only, not as a change of the row.
    void setIsSelected(bool isSelected);

    // Device replies, for every output: only this channel's are taken, under the edit rule.
    // True when the values were applied.
    bool onCompressorRead(int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled);
    bool onPatchRead(int channelIndex, uchar patchValue);

    void resetVuMeters();

private:
    struct CompressorBackup
    {
        uchar decay;
        uchar ratio;
        uchar threshold;
    };

    float compressionDecayAsFloat() const { return float(m_compressionDecay); }
    void setCompressionDecayFromFloat(float decay);
    void refreshHasBackup();
    void compressorEdited();
    static bool acceptsReply(bool isEditing, const ZrqElapsedClock& clock);

    int m_channelIndex = -1;
    QString m_name;
    uchar m_speakerVariant = 0;
    QString m_speakerId;
    uchar m_outputLevel = 0;
    uchar m_compressionLevel = 0;
    uchar m_compressionRatio = 0;
    uchar m_compressionThreshold = 18;
    uchar m_compressionDecay = 0;
    bool m_isCustomCompressionEnabled = false;
    ushort m_delay = 0;
    uchar m_gain = 0;
    uchar m_frontPanelGain = 0;
    uchar m_patch = 0;
    bool m_isLinked = false;
    int m_delayUnitOfMeasureIndex = 0;
    std::optional<CompressorBackup> m_backup;
    bool m_hasBackup = false;
    bool m_isSelected = false;
    ZrqElapsedClock m_compressorClock;
    ZrqElapsedClock m_gainClock;
    ZrqElapsedClock m_delayClock;
    ZrqElapsedClock m_patchClock;
    bool m_isEditingGain = false;
    bool m_isEditingDelay = false;
    bool m_isEditingCompressor = false;
    bool m_isEditingSpeaker = false;
    bool m_isEditingSpeakerVariant = false;
    bool m_isEditingPatch = false;
    QString m_previousSpeakerId;
};
