#pragma once

#include "rvcommon_global.h"

#include <QString>

// Setup modes; values other than RVSetupModeUser count as hardware modes.
enum RVSetupMode : quint16 { RVSetupModeWB = 0, RVSetupModeUser = 1, RVSetupModeXO = 2 };

RVCOMMON_EXPORT bool RVSetupModeIsHardware(RVSetupMode mode);
// "SETUP_USER" for every value but 0 and 2.
RVCOMMON_EXPORT QString RVSetupModeName(RVSetupMode mode);

// Delay-unit texts, indexed by the family's delay-unit value.
constexpr int kRVDelayUnitCount = 3;
RVCOMMON_EXPORT extern const QString kZRQDelayUnits[kRVDelayUnitCount];
RVCOMMON_EXPORT extern const QString kTARVODelayUnits[kRVDelayUnitCount];

// Tarvo EQ units against Dwe units. Tarvo: frequency index 0 to 120, gain index in 0.5 dB steps
// with 36 at 0 dB. Dwe: frequency index 0 to 255 at twice the resolution offset by 8, gain in
// hundredths of a dB. Slopes are shared. The limited forms clamp on the upper side only.

// 2i + 8 in 32-bit unsigned arithmetic, then limited to 255.
RVCOMMON_EXPORT unsigned kRVEQDweFromTarvoFrequencyIndex(unsigned index);
RVCOMMON_EXPORT int kRVEQDweFromTarvoFrequencyIndexFree(int index);
// d / 2 - 4, limited to 120; negative below 8.
RVCOMMON_EXPORT double kRVEQTarvoFromDweFrequencyIndex(unsigned index);
RVCOMMON_EXPORT double kRVEQTarvoFromDweFrequencyIndexFree(unsigned index);
// (g - 36) * 50, signed.
RVCOMMON_EXPORT int kRVEQDweFromTarvoGain(unsigned gain);
// v * 0.02 + 36 with the factor in single precision.
RVCOMMON_EXPORT double kRVEQTarvoFromDweGain(int gain);
// The gain in dB: g / 2 - 18.
RVCOMMON_EXPORT double kRVEQTarvoGainDB(int gain);
RVCOMMON_EXPORT unsigned kRVEQDweFromTarvoSlope(unsigned slope);
RVCOMMON_EXPORT double kRVEQTarvoFromDweSlope(int slope);
