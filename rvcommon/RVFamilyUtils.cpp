/*
 * Translates device families and card types to and from their texts, and packs families into bit
 * masks. The text functions lean on the table lookups of RVIDUtils, whose -1 and null-string
 * answers mark a failed search. Families index their text table directly, whereas card types are
 * flag values and go through a pair of parallel tables.
 */
#include "RVFamilyUtils.h"

#include "RVIDUtils.h"

namespace {

constexpr int kFamilyTextCount = 6;
const QString kFamilyTexts[kFamilyTextCount] = {
    QStringLiteral("unknown"),
    QStringLiteral("tarvo"),
    QStringLiteral("dedazir2"),
    QStringLiteral("vesk"),
    QStringLiteral("zrq"),
    QStringLiteral("palto"),
};
const QString kFamilyAnyText = QStringLiteral("any");

// Bits 0 to 5, one for each entry of kFamilyTexts; a new family has to extend both.
constexpr quint32 kFamilyBits = 0x3F;

} // namespace

// Must keep the order of kRVCardTypeStrings, since a position found in one table is used in the
// other.
const int kRVCardTypes[kRVCardTypeCount] = {
    RVCardTypeDante,
    RVCardTypeES,
    RVCardTypeAES,
    RVCardTypeRM,
    RVCardTypeAEDT,
    RVCardTypeSerial,
    RVCardTypeNone,
    RVCardTypeUnknown,
};

const QString kRVCardTypeStrings[kRVCardTypeCount] = {
    QStringLiteral("dante"),
    QStringLiteral("es"),
    QStringLiteral("aes"),
    QStringLiteral("rm"),
    QStringLiteral("aedt"),
    QStringLiteral("serial"),
    QStringLiteral("none"),
    QStringLiteral("unknown"),
};

namespace RVFamilyUtils {

QString RVDeviceFamilyString(RVDeviceFamily family)
{
    // RVFamilyAny is 255 and lies far outside the text table, so it is answered before the lookup.
    if (family == RVFamilyAny)
        return kFamilyAnyText;
    return RVStringAtIndex(family, kFamilyTexts, kFamilyTextCount, RVFamilyUnknown);
}

RVDeviceFamily RVDeviceFamilyFromString(const QString& text)
{
    if (text == kFamilyAnyText)
        return RVFamilyAny;
    return static_cast<RVDeviceFamily>(
        RVIndexOfString(text, kFamilyTexts, kFamilyTextCount, RVFamilyUnknown));
}

quint32 RVFamilyMask(RVDeviceFamily family)
{
    // The modulo keeps the shift below the width of the type, where it would be undefined; 255 %
    // 32 puts RVFamilyAny at bit 31.
    return 1u << (static_cast<quint32>(family) % 32u);
}

quint32 RVFamiliesMask(const QList<RVDeviceFamily>& families)
{
    quint32 mask = 0;
    for (const RVDeviceFamily family : families) {
        // Skipped so that bit 31 is not set by the wildcard.
        if (family != RVFamilyAny)
            mask |= RVFamilyMask(family);
    }
    return mask;
}

RVDeviceFamily RVFamilyFromMask(quint32 mask)
{
    // The walk goes upwards, so mask 0x06 gives Tarvo (bit 1), not Dedazir2 (bit 2).
    for (int value = 0; value < kFamilyTextCount; ++value) {
        if (mask & (1u << value))
            return static_cast<RVDeviceFamily>(value);
    }
    return RVFamilyUnknown;
}

QList<RVDeviceFamily> RVFamiliesFromMask(quint32 mask)
{
    // The result follows this order, not the bit order: mask 0x06 gives Dedazir2, then Tarvo.
    static const RVDeviceFamily kOrder[kFamilyTextCount] = {
        RVFamilyDedazir2, RVFamilyTarvo, RVFamilyVesk, RVFamilyZrq, RVFamilyPalto, RVFamilyUnknown};
    QList<RVDeviceFamily> families;
    if ((mask & kFamilyBits) == 0)
        return families;
    families.reserve(kFamilyTextCount);
    for (const RVDeviceFamily family : kOrder) {
        if (mask & RVFamilyMask(family))
            families.append(family);
    }
    return families;
}

} // namespace RVFamilyUtils

QString RVCardTypeString(RVCardType type)
{
    const int position = RVIndexOfInt(type, kRVCardTypes, kRVCardTypeCount, 0);
    // A type that is not found arrives as position -1, which the lookup turns into the null
    // string; Dante combined with ES (3) ends this way.
    return RVStringAtIndex(position, kRVCardTypeStrings, kRVCardTypeCount, 0);
}

RVCardType RVCardTypeFromString(const QString& text)
{
    const int position = RVIndexOfString(text, kRVCardTypeStrings, kRVCardTypeCount, 0);
    // Must come before the table access, which -1 would take out of bounds.
    if (position < 0)
        return RVCardTypeNone;
    return static_cast<RVCardType>(kRVCardTypes[position]);
}
