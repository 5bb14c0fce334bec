#pragma once

#include "RVFamilyUtils.h"
#include "rvcommon_global.h"

#include <QMetaType>
#include <QString>

// A version of up to four unsigned parts, part 0 the most significant. Bit 3 of the presence
// mask stands for part 0, bit 2 for part 1, bit 1 for part 2 and bit 0 for part 3. A part whose
// bit is clear keeps its value, which comparisons and printing ignore but == and the integer
// packings take as it is.
struct RVVersion
{
    quint32 parts[4] = {0, 0, 0, 0};
    quint32 mask = 0;
};

struct RVFamilyAndVersion
{
    RVFamilyUtils::RVDeviceFamily family = RVFamilyUtils::RVFamilyUnknown;
    RVVersion version;
};

struct RVVersionAndAvailability
{
    RVVersion version;
    bool available = false;
};

RVCOMMON_EXPORT RVVersion RVVersionMake(
    quint32 part0, quint32 part1, quint32 part2, quint32 part3, quint32 mask);
// Parts 2 and 3 zero, mask 12.
RVCOMMON_EXPORT RVVersion RVVersionMakeShort(quint32 part0, quint32 part1);

// Never fails. A wanted mask of 0 fills every part and sets the bit of each part that receives
// digits; otherwise only the wanted parts are filled and the mask is the wanted one. Letters
// fill part 2 (part 3 when only it is wanted) with their alphabet position; digits after such a
// letter continue that value. Text after the fourth part is ignored. A part that does not fit
// 32 bits gives the invalid version (every part 0, mask 0).
RVCOMMON_EXPORT RVVersion RVVersionFromString(const QString& text, quint32 wantedMask);
// False for a version without any part present, the invalid one among them.
RVCOMMON_EXPORT bool RVVersionIsValid(const RVVersion& version);
// From the first digit through the last ASCII digit or letter; empty without a digit.
RVCOMMON_EXPORT QString RVVersionCleanString(const QString& text);
// The first four characters are flags, the first one the highest bit of a mask as wide as the
// text; a flag is set by any character from '1' to U+007F.
RVCOMMON_EXPORT quint32 RVMaskFromString(const QString& text);
// The present parts joined by '.', part 1 padded to two digits; an empty mask prints parts 0 and 1.
RVCOMMON_EXPORT QString RVVersionString(const RVVersion& version);

// -1, 0 or 1. Between versions whose present parts agree, the one with an extra part is the
// smaller. A differing value decides at once; a differing presence of parts 0 to 2 only sets the
// result, which a later part may override; a differing presence of part 3 decides at once.
RVCOMMON_EXPORT int RVVersionCompare(const RVVersion& a, const RVVersion& b);
// The same over the parts whose bit is set in partsMask.
RVCOMMON_EXPORT int RVVersionComparePartially(
    const RVVersion& a, const RVVersion& b, quint32 partsMask);
// Equal versions give b.
RVCOMMON_EXPORT RVVersion RVVersionMax(const RVVersion& a, const RVVersion& b);
RVCOMMON_EXPORT RVVersion RVVersionMin(const RVVersion& a, const RVVersion& b);

// One byte a part, part 0 highest; parts above 255 spill into the next byte.
RVCOMMON_EXPORT quint32 RVVersionInt(const RVVersion& version);
RVCOMMON_EXPORT RVVersion RVVersionFromInt(quint32 value, quint32 mask);
// Four bits a part, part 0 highest; each part taken modulo 16.
RVCOMMON_EXPORT quint16 RVVersionInt16(const RVVersion& version);
RVCOMMON_EXPORT RVVersion RVVersionFromInt16(quint16 value, quint32 mask);

RVCOMMON_EXPORT RVFamilyAndVersion RVFamilyAndVersionMake(
    RVFamilyUtils::RVDeviceFamily family, const RVVersion& version);
RVCOMMON_EXPORT RVVersionAndAvailability RVVersionAndAvailabilityMake(
    const RVVersion& version, bool available);

RVCOMMON_EXPORT bool operator<(const RVVersion& a, const RVVersion& b);
RVCOMMON_EXPORT bool operator>(const RVVersion& a, const RVVersion& b);
RVCOMMON_EXPORT bool operator<=(const RVVersion& a, const RVVersion& b);
RVCOMMON_EXPORT bool operator>=(const RVVersion& a, const RVVersion& b);
// All five fields, the presence mask included.
RVCOMMON_EXPORT bool operator==(const RVVersion& a, const RVVersion& b);
RVCOMMON_EXPORT bool operator!=(const RVVersion& a, const RVVersion& b);
// By version only.
RVCOMMON_EXPORT bool operator<(
    const RVVersionAndAvailability& a, const RVVersionAndAvailability& b);

Q_DECLARE_METATYPE(RVVersion)
