#pragma once

#include "rvcommon_global.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>

// Device families and their lower-case texts. A family mask holds family n as bit n modulo 32,
// so RVFamilyAny is bit 31.
namespace RVFamilyUtils {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

// Fixed width: RVDeviceFamilyFromString answers -1, which is none of the enumerators.
enum RVDeviceFamily : qint32 {
    RVFamilyUnknown = 0,
    RVFamilyTarvo = 1,
    RVFamilyDedazir2 = 2,
    RVFamilyVesk = 3,
    RVFamilyZrq = 4,
    RVFamilyPalto = 5,
    RVFamilyAny = 255
};
Q_ENUM_NS(RVDeviceFamily)

enum RVDeviceSubfamily : qint32 {
    RVSubfamilyUnknown = 0,
    RVSubfamilyTarvo4x1 = 1,
    RVSubfamilyTarvo4x4 = 2,
    RVSubfamilyZrqTN = 3,
    RVSubfamilyZrqIN = 4,
    RVSubfamilyZrqTU = 5,
    RVSubfamilyZrqIU = 6,
    RVSubfamilyDedazir24x1 = 7,
    RVSubfamilyDedazir24x2 = 8,
    RVSubfamilyDedazir24x4 = 9,
    RVSubfamilyAny = 255
};
Q_ENUM_NS(RVDeviceSubfamily)

// kRVNullString for a value without a text.
RVCOMMON_EXPORT QString RVDeviceFamilyString(RVDeviceFamily family);
// Case-sensitive; -1 when no text matches.
RVCOMMON_EXPORT RVDeviceFamily RVDeviceFamilyFromString(const QString& text);
RVCOMMON_EXPORT quint32 RVFamilyMask(RVDeviceFamily family);
// RVFamilyAny entries add nothing.
RVCOMMON_EXPORT quint32 RVFamiliesMask(const QList<RVDeviceFamily>& families);
// Lowest of bits 0 to 5; RVFamilyUnknown when none of them is set.
RVCOMMON_EXPORT RVDeviceFamily RVFamilyFromMask(quint32 mask);
// Families of bits 0 to 5 in the order Dedazir2, Tarvo, Vesk, Zrq, Palto, Unknown.
RVCOMMON_EXPORT QList<RVDeviceFamily> RVFamiliesFromMask(quint32 mask);

} // namespace RVFamilyUtils

// Extension cards a device may carry, one bit each.
enum RVCardType : qint32 {
    RVCardTypeNone = 0,
    RVCardTypeDante = 1,
    RVCardTypeES = 2,
    RVCardTypeAES = 4,
    RVCardTypeRM = 8,
    RVCardTypeAEDT = 16,
    RVCardTypeSerial = 32,
    RVCardTypeUnknown = 64
};
Q_DECLARE_FLAGS(RVCardTypes, RVCardType)
Q_DECLARE_OPERATORS_FOR_FLAGS(RVCardTypes)

constexpr int kRVCardTypeCount = 8;
// Parallel tables: the value at a position and its text.
RVCOMMON_EXPORT extern const int kRVCardTypes[kRVCardTypeCount];
RVCOMMON_EXPORT extern const QString kRVCardTypeStrings[kRVCardTypeCount];

// kRVNullString for a value that is not in the table, a combination of flags included.
RVCOMMON_EXPORT QString RVCardTypeString(RVCardType type);
// Case-sensitive; RVCardTypeNone when no text matches.
RVCOMMON_EXPORT RVCardType RVCardTypeFromString(const QString& text);
