/*
 * Holds the state of one output channel and turns changes to it into signals. Nearly all changes
 * go through store(), which drops unchanged values; local edits then ask for a device write and
 * restart a clock, while device values stop after the announcement. Compressor and patch replies
 * pass a channel check and acceptsReply() before they reach the update methods. The compressor
 * setters also keep hasBackup in step with a saved copy of decay, ratio and threshold.
 */
#include "ZrqOutputItem.h"

#include "ModuleLog.h"

#include <cmath>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqOutputItem"));
// Three blanks, not an empty string; ids are compared exactly, so this differs from the empty id
// of a prototype row.
const QString kNoSpeakerId = QStringLiteral("   ");

// Called by both constructors, so it runs once per item, not once per process.
void addLogDestination()
{
    kLog.addDestination();
}

// Stores a changed value and announces it with its own signal, then as a change of the row.
template<typename T>
bool store(ZrqOutputItem* item, T& field, const T& value, void (ZrqOutputItem::*changed)())
{
    if (field == value)
        return false;
    // Written before the signals go out, so a directly connected slot that calls the getter sees
    // the new value.
    field = value;
    emit(item->*changed)();
    emit item->dataChanged(-1);
    // The setters rely on this result: false means no write request and no clock restart.
    return true;
}

} // namespace

ZrqOutputItem::ZrqOutputItem(int channelIndex, QObject* parent)
    : ListItem(parent),
      m_channelIndex(channelIndex),
      m_name(QStringLiteral("Output")),
      m_speakerId(kNoSpeakerId),
      m_previousSpeakerId(kNoSpeakerId)
{
    addLogDestination();
    // A reply in the first second is held off like one right after an edit.
    m_compressorClock.start();
    m_gainClock.start();
    m_delayClock.start();
    m_patchClock.start();
}

ZrqOutputItem::ZrqOutputItem(QObject* parent) : ListItem(parent)
{
    addLogDestination();
}

QString ZrqOutputItem::id() const
{
    // Counts from one: channel 0 gives "1", and the prototype row with channel -1 gives "0".
    return QString::number(m_channelIndex + 1);
}

QVariant ZrqOutputItem::data(int role) const
{
    switch (role) {
    case ChannelIndexRole:
        return m_channelIndex;
    case NameRole:
        return m_name;
    case SpeakerVariantRole:
        return int(m_speakerVariant);
    case SpeakerIdRole:
        return m_speakerId;
    case OutputLevelRole:
        return int(m_outputLevel);
    case CompressionLevelRole:
        return int(m_compressionLevel);
    case CompressionRatioRole:
        return int(m_compressionRatio);
    // An int here, while the compressionDecay property reads the same field as a float.
    case CompressionDecayRole:
        return int(m_compressionDecay);
    case CompressionThresholdRole:
        return int(m_compressionThreshold);
    case IsCustomCompressionEnabledRole:
        return m_isCustomCompressionEnabled;
    case DelayRole:
        return int(m_delay);
    case GainRole:
        return int(m_gain);
    case FrontPanelGainRole:
        return int(m_frontPanelGain);
    case IsLinkedRole:
        return m_isLinked;
    case HasBackupRole:
        return m_hasBackup;
    case IsSelectedRole:
        return m_isSelected;
    case DelayUnitOfMeasureIndexRole:
        return m_delayUnitOfMeasureIndex;
    case PatchRole:
        return int(m_patch);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZrqOutputItem::roleNames() const
{
    // Views look roles up by these exact strings, so a renamed entry breaks them without a compile
    // error. A new role needs an entry here and a case in data().
    return {
        {ChannelIndexRole, QByteArrayLiteral("channelIndex")},
        {NameRole, QByteArrayLiteral("name")},
        {SpeakerVariantRole, QByteArrayLiteral("speakerVariant")},
        {SpeakerIdRole, QByteArrayLiteral("speakerId")},
        {OutputLevelRole, QByteArrayLiteral("outputLevel")},
        {CompressionLevelRole, QByteArrayLiteral("compressionLevel")},
        {CompressionRatioRole, QByteArrayLiteral("compressionRatio")},
        {CompressionDecayRole, QByteArrayLiteral("compressionDecay")},
        {CompressionThresholdRole, QByteArrayLiteral("compressionThreshold")},
        {IsCustomCompressionEnabledRole, QByteArrayLiteral("isCustomCompressionEnabled")},
        {DelayRole, QByteArrayLiteral("delay")},
        {GainRole, QByteArrayLiteral("gain")},
        {FrontPanelGainRole, QByteArrayLiteral("hwGainRole")},
        {IsLinkedRole, QByteArrayLiteral("isLinked")},
        {HasBackupRole, QByteArrayLiteral("hasBackup")},
        {IsSelectedRole, QByteArrayLiteral("IsSelected")},
        {DelayUnitOfMeasureIndexRole, QByteArrayLiteral("delayUnitOfMeasureIndex")},
        {PatchRole, QByteArrayLiteral("patch")},
    };
}

void ZrqOutputItem::updateName(const QString& name)
{
    store(this, m_name, name, &ZrqOutputItem::nameChanged);
}

void ZrqOutputItem::updateSpeakerVariant(uchar speakerVariant)
{
    store(this, m_speakerVariant, speakerVariant, &ZrqOutputItem::speakerVariantChanged);
}

void ZrqOutputItem::updateSpeakerId(const QString& speakerId)
{
    store(this, m_speakerId, speakerId, &ZrqOutputItem::speakerIdChanged);
}

void ZrqOutputItem::updateOutputLevel(uchar outputLevel)
{
    store(this, m_outputLevel, outputLevel, &ZrqOutputItem::outputLevelChanged);
}

void ZrqOutputItem::updateCompressionLevel(uchar compressionLevel)
{
    store(this, m_compressionLevel, compressionLevel, &ZrqOutputItem::compressionLevelChanged);
}

void ZrqOutputItem::updateCompressionRatio(uchar ratio)
{
    store(this, m_compressionRatio, ratio, &ZrqOutputItem::compressionRatioChanged);
}

void ZrqOutputItem::updateCompressionThreshold(uchar threshold)
{
    store(this, m_compressionThreshold, threshold, &ZrqOutputItem::compressionThresholdChanged);
}

void ZrqOutputItem::updateCompressionDecay(uchar decay)
{
    store(this, m_compressionDecay, decay, &ZrqOutputItem::compressionDecayChanged);
}

void ZrqOutputItem::updateIsCustomCompressionEnabled(bool isCustomCompressionEnabled)
{
    store(this, m_isCustomCompressionEnabled, isCustomCompressionEnabled,
        &ZrqOutputItem::isCustomCompressionEnabledChanged);
}

void ZrqOutputItem::updateDelay(ushort delay)
{
    store(this, m_delay, delay, &ZrqOutputItem::delayChanged);
}

void ZrqOutputItem::updateGain(uchar gain)
{
    store(this, m_gain, gain, &ZrqOutputItem::gainChanged);
}

void ZrqOutputItem::updateFrontPanelGain(uchar frontPanelGain)
{
    store(this, m_frontPanelGain, frontPanelGain, &ZrqOutputItem::frontPanelGainChanged);
}

void ZrqOutputItem::updatePatch(uchar patch)
{
    store(this, m_patch, patch, &ZrqOutputItem::patchChanged);
}

// Setting the gain it already has does nothing: no signal, no write request, and the hold-off is
// not extended.
void ZrqOutputItem::setGain(uchar gain)
{
    if (!store(this, m_gain, gain, &ZrqOutputItem::gainChanged))
        return;
    emit notifyRequestToWriteGain();
    m_gainClock.start();
}

void ZrqOutputItem::setDelay(ushort delay)
{
    if (!store(this, m_delay, delay, &ZrqOutputItem::delayChanged))
        return;
    emit notifyRequestToWriteDelay();
    m_delayClock.start();
}

void ZrqOutputItem::setPatch(uchar patch)
{
    if (!store(this, m_patch, patch, &ZrqOutputItem::patchChanged))
        return;
    emit notifyRequestToWritePatch();
    m_patchClock.start();
}

void ZrqOutputItem::setCompressionRatio(uchar ratio)
{
    if (!store(this, m_compressionRatio, ratio, &ZrqOutputItem::compressionRatioChanged))
        return;
    refreshHasBackup();
    // Comes after refreshHasBackup(), so hasBackup is already current when the write request goes
    // out.
    compressorEdited();
}

void ZrqOutputItem::setCompressionThreshold(uchar threshold)
{
    if (!store(
            this, m_compressionThreshold, threshold, &ZrqOutputItem::compressionThresholdChanged))
        return;
    refreshHasBackup();
    compressorEdited();
}

void ZrqOutputItem::setCompressionDecay(uchar decay)
{
    if (!store(this, m_compressionDecay, decay, &ZrqOutputItem::compressionDecayChanged))
        return;
    refreshHasBackup();
    compressorEdited();
}

void ZrqOutputItem::setIsCustomCompressionEnabled(bool isCustomCompressionEnabled)
{
    if (!store(this, m_isCustomCompressionEnabled, isCustomCompressionEnabled,
            &ZrqOutputItem::isCustomCompressionEnabledChanged))
        return;
    // No refreshHasBackup() here, because this flag is not compared with the backup.
    compressorEdited();
}

void ZrqOutputItem::setSpeakerVariant(uchar speakerVariant)
{
    updateSpeakerVariant(speakerVariant);
    emit notifyRequestToWriteSpeakerVariant();
}

void ZrqOutputItem::setSpeakerId(const QString& speakerId)
{
    // Must come before the update, which overwrites the current id. Only one step is kept: after
    // A, then B, then B again, the previous id is B and an undo changes nothing.
    m_previousSpeakerId = m_speakerId;
    updateSpeakerId(speakerId);
    emit notifyRequestToWriteSpeakerPreset();
}

void ZrqOutputItem::undoSetSpeakerId()
{
    // Takes the update path, so the old id is shown again without a write request. Before any
    // setSpeakerId() on a channel item this gives the blank id.
    updateSpeakerId(m_previousSpeakerId);
}

void ZrqOutputItem::setIsLinked(bool isLinked)
{
    store(this, m_isLinked, isLinked, &ZrqOutputItem::isLinkedChanged);
}

// Changes the unit index alone; m_delay is not converted and nothing is written to the device.
void ZrqOutputItem::setDelayUnitOfMeasureIndex(int delayUnitOfMeasureIndex)
{
    store(this, m_delayUnitOfMeasureIndex, delayUnitOfMeasureIndex,
        &ZrqOutputItem::delayUnitOfMeasureIndexChanged);
}

void ZrqOutputItem::setIsSelected(bool isSelected)
{
    if (m_isSelected == isSelected)
        return;
    m_isSelected = isSelected;
    emit isSelectedChanged();
}

void ZrqOutputItem::setCompressionDecayFromFloat(float decay)
{
    // Truncated toward zero, low 8 bits kept; a value no integer stands for gives 0.
    const double whole = std::trunc(double(decay));
    // The remainder is taken before the cast because converting a double beyond the int range is
    // undefined. 300.7 becomes 300, then 44; -1.5 becomes -1, which the mask below turns into 255.
    // NaN and infinity give 0.
    const int low = std::isfinite(whole) ? int(std::fmod(whole, 256.0)) : 0;
    setCompressionDecay(uchar(low & 0xff));
}

bool ZrqOutputItem::onCompressorRead(
    int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled)
{
    // A refused reply is dropped whole, not queued, so the values stay as edited until a later
    // reply is accepted.
    if (channelId != m_channelIndex || !acceptsReply(m_isEditingCompressor, m_compressorClock))
        return false;
    // The update methods, not the setters: a setter would send the device's own values back as a
    // write request and restart the hold-off.
    updateCompressionRatio(ratio);
    updateCompressionDecay(decay);
    updateCompressionThreshold(threshold);
    updateIsCustomCompressionEnabled(isEnabled);
    return true;
}

bool ZrqOutputItem::onPatchRead(int channelIndex, uchar patchValue)
{
    if (channelIndex != m_channelIndex || !acceptsReply(m_isEditingPatch, m_patchClock))
        return false;
    updatePatch(patchValue);
    return true;
}

void ZrqOutputItem::resetVuMeters()
{
    updateOutputLevel(0);
    updateCompressionLevel(0);
}

void ZrqOutputItem::saveBackup()
{
    // Follows the member order of CompressorBackup; all three are uchar, so a swap would still
    // compile.
    m_backup = CompressorBackup {m_compressionDecay, m_compressionRatio, m_compressionThreshold};
    refreshHasBackup();
}

void ZrqOutputItem::restoreBackup()
{
    if (!m_backup)
        return;
    // Copied: each edit below recomputes hasBackup from the record.
    const CompressorBackup saved = *m_backup;
    // Each value that differs sends its own write request, up to three in all, and the earlier
    // ones go out while the later values are still the old ones. The backup is kept and can be
    // restored again.
    setCompressionDecay(saved.decay);
    setCompressionRatio(saved.ratio);
    setCompressionThreshold(saved.threshold);
    // Needed when no setter above found a change, for example after device updates had already
    // brought the saved values back: the setters then return before their own refresh.
    refreshHasBackup();
}

// Uses only update methods, so a reset sends no write requests and leaves the hold-off clocks
// running.
void ZrqOutputItem::clear()
{
    updateOutputLevel(0);
    updateCompressionLevel(0);
    updateCompressionRatio(0);
    // The same start value as the member's initializer in the header; change both together.
    updateCompressionThreshold(18);
    updateCompressionDecay(0);
    updateIsCustomCompressionEnabled(false);
    updateDelay(0);
    updateGain(0);
    updateSpeakerId(kNoSpeakerId);
    updateSpeakerVariant(0);
    updatePatch(0);
}

// True only while a backup exists and differs from the current values. With a saved threshold of
// 18, an edit to 20 sets it and an edit back to 18 clears it; right after saveBackup() it is
// false. Runs after local edits, save and restore, not after device updates.
void ZrqOutputItem::refreshHasBackup()
{
    // The enable flag is not part of the backup.
    const bool differs = m_backup
        && (m_backup->decay != m_compressionDecay || m_backup->threshold != m_compressionThreshold
            || m_backup->ratio != m_compressionRatio);
    store(this, m_hasBackup, differs, &ZrqOutputItem::hasBackupChanged);
}

void ZrqOutputItem::compressorEdited()
{
    emit notifyRequestToWriteCompressor();
    m_compressorClock.start();
}

bool ZrqOutputItem::acceptsReply(bool isEditing, const ZrqElapsedClock& clock)
{
    // Both conditions must hold. After an edit, a reply 400 ms later is refused and one after 1500
    // ms is taken, but while the editing flag is set no reply passes, however old the last edit
    // is.
    return !isEditing && clock.hasElapsed(kEditHoldOffMs);
}
