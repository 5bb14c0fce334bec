#pragma once

#include "rvcommon_global.h"

#include <QObject>
#include <QString>

// General-purpose input and output pins: their types, polarities and options.
namespace RVGPIOConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

enum RVGPIOType : qint32 { RVGPIOTypeGPI = 0, RVGPIOTypeGPO = 1 };
Q_ENUM_NS(RVGPIOType)

enum RVGPIOPolarity : qint32 {
    RVGPIOPolarityLow = 0,
    RVGPIOPolarityHigh = 1,
    RVGPIOPolarityImpulse = 2,
    RVGPIOPolarityMultiple = 3
};
Q_ENUM_NS(RVGPIOPolarity)

enum RVGPIOOption : qint32 { RVGPIOOptionNone = 0, RVGPIOOptionChannel = 1, RVGPIOOptionScene = 2 };
Q_ENUM_NS(RVGPIOOption)

constexpr int kRVGPIOOptionCount = 3;
// Option texts in option order.
RVCOMMON_EXPORT extern const QString kRVGPIOOptionStrings[kRVGPIOOptionCount];

// Whether bit (polarity modulo 32) of the allowed mask is set.
RVCOMMON_EXPORT bool RVGPIOPolarityIsAllowed(RVGPIOPolarity polarity, unsigned allowedMask);
// SCP protocol codes: 1 low, 2 high, 3 impulse; every other polarity is sent as impulse.
RVCOMMON_EXPORT int RVGPIOPolarityToSCP(RVGPIOPolarity polarity);
// Every code but 1 and 3 reads as high.
RVCOMMON_EXPORT RVGPIOPolarity RVGPIOPolarityFromSCP(int code);
// kRVNullString for a value outside the options.
RVCOMMON_EXPORT QString RVGPIOOptionString(RVGPIOOption option);
// Case-sensitive; RVGPIOOptionNone for an empty or unknown text.
RVCOMMON_EXPORT RVGPIOOption RVGPIOOptionFromString(const QString& text);

} // namespace RVGPIOConstants
