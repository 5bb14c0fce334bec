/*
 * Reads and changes the packed type byte of an EQ band through three masks that together cover its
 * eight bits without overlap, so each setter leaves the other two parts as they are.
 */
#include "ZrqEqBand.h"

namespace {
constexpr quint8 kBandTypeMask = 0x3F;
constexpr quint8 kEnabledBit = 0x40;
constexpr quint8 kUsedBit = 0x80;
} // namespace

ZrqEqBand::ZrqEqBand(QObject* parent) : QObject(parent) { }

quint8 ZrqEqBand::bandType() const
{
    return m_typeByte & kBandTypeMask;
}

bool ZrqEqBand::isEnabled() const
{
    return (m_typeByte & kEnabledBit) != 0;
}

bool ZrqEqBand::isUsed() const
{
    return (m_typeByte & kUsedBit) != 0;
}

void ZrqEqBand::setFrequency(quint8 frequency)
{
    m_frequency = frequency;
}

void ZrqEqBand::setGain(quint8 gain)
{
    m_gain = gain;
}

void ZrqEqBand::setQualityFactor(quint8 qualityFactor)
{
    m_qualityFactor = qualityFactor;
}

void ZrqEqBand::setTypeByte(quint8 typeByte)
{
    m_typeByte = typeByte;
}

void ZrqEqBand::setBandType(quint8 type)
{
    // The type has six bits on the wire; wider codes must not reach the flag bits.
    const quint8 code = type & kBandTypeMask;
    if (bandType() != code) {
        // The complement of the mask keeps bits 6 and 7: type 5 set on 0xC3 gives 0x05 | 0xC0 =
        // 0xC5, still enabled and used.
        m_typeByte = static_cast<quint8>(code | (m_typeByte & ~kBandTypeMask));
    }
}

void ZrqEqBand::setIsEnabled(bool enabled)
{
    m_typeByte = enabled ? (m_typeByte | kEnabledBit) : (m_typeByte & ~kEnabledBit);
}

void ZrqEqBand::setIsUsed(bool used)
{
    m_typeByte = used ? (m_typeByte | kUsedBit) : (m_typeByte & ~kUsedBit);
}

// Zeroing the type byte also turns the enabled and used flags off.
void ZrqEqBand::clear()
{
    m_frequency = 0;
    m_gain = 0;
    m_typeByte = 0;
    m_qualityFactor = 0;
}
