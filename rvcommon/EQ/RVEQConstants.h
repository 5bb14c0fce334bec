#pragma once

#include "rvcommon_global.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// Equaliser band types, their two-letter codes and the plain band record of the EQ maths.
namespace RVEQConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

enum RVEQBandType : qint32 {
    RVEQTypeThru = 0,
    RVEQTypeBell = 1,
    RVEQTypeHighPass = 2,
    RVEQTypeLowPass = 3,
    RVEQTypeHighShelf = 4,
    RVEQTypeLowShelf = 5,
    RVEQTypeNotch = 6,
    RVEQTypeBandPass = 7,
    RVEQTypeAllPass = 8,
    RVEQTypeVirtualHigh = 9,
    RVEQTypeVirtualLow = 10,
    RVEQTypeHighPass1 = 11,
    RVEQTypeLowPass1 = 12,
    RVEQTypeNone = 65535
};
Q_ENUM_NS(RVEQBandType)

constexpr int kRVEQBandTypeCount = 13;
// Codes in value order; RVEQTypeNone has none.
RVCOMMON_EXPORT extern const QString kRVEQBandTypeStrings[kRVEQBandTypeCount];

struct RVEQSuggestion
{
    QString name;
    qint32 type;
};

constexpr int kRVEQSuggestionCount = 6;
// The band types an editor offers first, in the order it lists them.
RVCOMMON_EXPORT extern const RVEQSuggestion kRVEQSuggestions[kRVEQSuggestionCount];

// One band for the magnitude computation: frequency in Hz, gain in dB.
struct RVEQBandStruct
{
    RVEQBandType type;
    double frequency;
    double gain;
    double q;
};

// kRVNullString for a value without a code.
RVCOMMON_EXPORT QString RVEQBandTypeString(RVEQBandType type);
// Case-sensitive; RVEQTypeThru for an empty or unknown text.
RVCOMMON_EXPORT RVEQBandType RVEQBandTypeFromString(const QString& text);

} // namespace RVEQConstants

Q_DECLARE_METATYPE(RVEQConstants::RVEQBandStruct)
