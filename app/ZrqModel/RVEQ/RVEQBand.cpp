/*
 * Keeps one EQ band's values and announces their changes. The update functions store a value and
 * emit its change signal, or do nothing when it is the same; the set functions for device values
 * go through them and then emit notifyRequestToWrite. The panel and selection setters hold view
 * state and ask for no write. init() ties the change signals to dataChanged(-1), so a new value
 * refreshes the row whichever path brought it.
 */
#include "RVEQBand.h"

#include "ModuleLog.h"

#include <tuple>

namespace {

const ModuleLog kLog(QStringLiteral("RVEQBand"));

// Packs the compared values in order of weight. std::tuple compares from left to right, so gain
// counts only between equal frequencies: frequency 10 with gain 30 comes before frequency 12 with
// gain 5.
std::tuple<uint, uint, uint, uint> orderKey(const RVEQBand& band)
{
    return {band.frequency(), band.gain(), band.qualityFactor(), uint(band.bandType())};
}

} // namespace

// Both indexes start as the row number. RVEq later renumbers the display index of used bands from
// 1, while the device index stays.
RVEQBand::RVEQBand(int index, QObject* parent)
    : ListItem(parent), m_displayIndex(index), m_deviceIndex(index)
{
    init();
}

RVEQBand::RVEQBand(QObject* parent) : ListItem(parent)
{
    init();
}

void RVEQBand::init()
{
    kLog.addDestination();
    // Every shown value refreshes the row.
    const auto refreshRow = [this] { emit dataChanged(-1); };
    // The loop works because these signals take no arguments and so share one pointer type; a
    // signal with arguments needs its own connect.
    for (void (RVEQBand::*changed)() : {&RVEQBand::displayIndexChanged, &RVEQBand::frequencyChanged,
             &RVEQBand::gainChanged, &RVEQBand::qualityFactorChanged, &RVEQBand::bandTypeChanged,
             &RVEQBand::isEnabledChanged, &RVEQBand::isMoreOpenChanged,
             &RVEQBand::isSelectedChanged, &RVEQBand::isUsedChanged}) {
        connect(this, changed, this, refreshRow);
    }
}

QString RVEQBand::id() const
{
    return QString::number(m_deviceIndex);
}

QString RVEQBand::isUsedString() const
{
    return m_isUsed ? QStringLiteral("true") : QStringLiteral("false");
}

// The quint8 values go out as int, the type their properties have, so a view gets the same number
// by role or by property.
QVariant RVEQBand::data(int role) const
{
    switch (role) {
    case IdRole:
        return id();
    case DeviceIndexRole:
        return m_deviceIndex;
    case DisplayIndexRole:
        return m_displayIndex;
    case FrequencyRole:
        return int(m_frequency);
    case GainRole:
        return int(m_gain);
    case QualityFactorRole:
        return int(m_qualityFactor);
    case BandTypeRole:
        return int(m_bandType);
    case IsEnabledRole:
        return m_isEnabled;
    case IsMoreOpenRole:
        return m_isMoreOpen;
    case IsSelectedRole:
        return m_isSelected;
    case IsUsedRole:
        return m_isUsed;
    case IsUsedStringRole:
        return isUsedString();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> RVEQBand::roleNames() const
{
    return {
        {IdRole, QByteArrayLiteral("id")},
        {DeviceIndexRole, QByteArrayLiteral("deviceIndex")},
        {DisplayIndexRole, QByteArrayLiteral("displayIndex")},
        {FrequencyRole, QByteArrayLiteral("frequency")},
        {GainRole, QByteArrayLiteral("gain")},
        {QualityFactorRole, QByteArrayLiteral("qualityFactor")},
        {BandTypeRole, QByteArrayLiteral("bandType")},
        {IsEnabledRole, QByteArrayLiteral("isEnabled")},
        {IsMoreOpenRole, QByteArrayLiteral("isMoreOpen")},
        {IsSelectedRole, QByteArrayLiteral("isSelected")},
        {IsUsedRole, QByteArrayLiteral("isUsed")},
        {IsUsedStringRole, QByteArrayLiteral("isUsedString")},
    };
}

void RVEQBand::updateDisplayIndex(int displayIndex)
{
    if (m_displayIndex == displayIndex)
        return;
    m_displayIndex = displayIndex;
    emit displayIndexChanged();
}

void RVEQBand::updateFrequency(uchar frequency)
{
    if (m_frequency == frequency)
        return;
    m_frequency = frequency;
    emit frequencyChanged();
}

void RVEQBand::setFrequency(uchar frequency)
{
    updateFrequency(frequency);
    emit notifyRequestToWrite();
}

void RVEQBand::updateGain(uchar gain)
{
    if (m_gain == gain)
        return;
    m_gain = gain;
    emit gainChanged();
}

void RVEQBand::setGain(uchar gain)
{
    updateGain(gain);
    emit notifyRequestToWrite();
}

void RVEQBand::updateQualityFactor(uchar qualityFactor)
{
    if (m_qualityFactor == qualityFactor)
        return;
    m_qualityFactor = qualityFactor;
    emit qualityFactorChanged();
}

void RVEQBand::setQualityFactor(uchar qualityFactor)
{
    updateQualityFactor(qualityFactor);
    emit notifyRequestToWrite();
}

// The enum is based on int, so a code above 6 is stored as it came rather than rejected.
void RVEQBand::updateBandType(uchar bandType)
{
    if (int(m_bandType) == bandType)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("updating band type value to %1").arg(int(bandType)));
    m_bandType = RVEQBandType(bandType);
    emit bandTypeChanged();
}

// Only a lower bound is applied: index 5 becomes 17 for type 2 but stays 5 for type 6, and 40
// stays 40 for both.
quint8 RVEQBand::qualityFactorWithin(int bandType, quint8 qualityFactor)
{
    const bool isOpen = bandType == BandType1 || bandType == BandType6;
    return qMax(qualityFactor, isOpen ? kOpenQualityFactorMinimum : kQualityFactorMinimum);
}

void RVEQBand::setBandType(uchar bandType)
{
    if (int(m_bandType) == bandType)
        return;
    // Taken from the type the band goes to, whatever brought it the type it holds (a device
    // read, a paste, a channel copy): the Q the band is written with is the Q it shows.
    updateQualityFactor(qualityFactorWithin(bandType, m_qualityFactor));
    // The Q goes first, so slots of bandTypeChanged already read the raised Q.
    updateBandType(bandType);
    emit notifyRequestToWrite();
}

void RVEQBand::updateIsEnabled(bool isEnabled)
{
    if (m_isEnabled == isEnabled)
        return;
    m_isEnabled = isEnabled;
    MODULE_LOG(
        kLog, Trace, QStringLiteral("updating band isEnabled value to %1").arg(isEnabled ? 1 : 0));
    emit isEnabledChanged();
}

// Unlike setFrequency, an unchanged flag returns before the write request.
void RVEQBand::setIsEnabled(bool isEnabled)
{
    if (m_isEnabled == isEnabled)
        return;
    updateIsEnabled(isEnabled);
    emit notifyRequestToWrite();
}

void RVEQBand::updateIsUsed(bool isUsed)
{
    if (m_isUsed == isUsed)
        return;
    m_isUsed = isUsed;
    // The flag is stored before either signal, so isUsedString() is already right in the slots of
    // both.
    emit isUsedStringChanged();
    emit isUsedChanged();
}

void RVEQBand::setIsUsed(bool isUsed)
{
    if (m_isUsed == isUsed)
        return;
    updateIsUsed(isUsed);
    emit notifyRequestToWrite();
}

void RVEQBand::setIsMoreOpen(bool isMoreOpen)
{
    if (m_isMoreOpen == isMoreOpen)
        return;
    m_isMoreOpen = isMoreOpen;
    emit isMoreOpenChanged();
}

void RVEQBand::setIsSelected(bool isSelected)
{
    if (m_isSelected == isSelected)
        return;
    m_isSelected = isSelected;
    emit isSelectedChanged();
}

// The Q is taken as the other band holds it, without the minimum that setBandType applies. Each
// value that differs emits its own signal.
void RVEQBand::copyValuesFrom(const RVEQBand* other)
{
    if (!other)
        return;
    updateIsEnabled(other->m_isEnabled);
    updateFrequency(other->m_frequency);
    updateGain(other->m_gain);
    updateBandType(uchar(other->m_bandType));
    updateQualityFactor(other->m_qualityFactor);
    updateIsEnabled(other->m_isEnabled);
    // Comes last, so slots of isUsedChanged find the other values in place.
    updateIsUsed(other->m_isUsed);
}

// Shares its key with operator<, so two bands are equal exactly when neither sorts before the
// other; the header's derived operators rely on that.
bool RVEQBand::operator==(const RVEQBand& other) const
{
    return orderKey(*this) == orderKey(other);
}

bool RVEQBand::operator<(const RVEQBand& other) const
{
    return orderKey(*this) < orderKey(other);
}
