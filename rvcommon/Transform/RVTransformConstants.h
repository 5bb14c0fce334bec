#pragma once

#include "rvcommon_global.h"

#include <QObject>

// Raw types of device values and the names of the value transforms.
namespace RVTransformConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

// Low byte: storage kind (0 int, 1 text, 2 bytes, 3 container, 4 proxy); second byte: the
// physical meaning. Types of one storage kind derive from each other.
enum RVRawType : qint32 {
    RVRawTypeInt = 0,
    RVRawTypeBool = 256,
    RVRawTypeString = 1,
    RVRawTypeData = 2,
    RVRawTypeDictionary = 3,
    RVRawTypeArray = 259,
    RVRawTypeDB = 512,
    RVRawTypeTime = 768,
    RVRawTypeVoltage = 1024,
    RVRawTypeCurrent = 1280,
    RVRawTypeTemp = 1536,
    RVRawTypeFreq = 1792,
    RVRawTypeQ = 2048,
    RVRawTypePan = 2304,
    RVRawTypeRatio = 2560,
    RVRawTypeMask = 2816,
    RVRawTypeImpedance = 3072,
    RVRawTypeEQType = 3328,
    RVRawTypeRaw = 3584,
    RVRawTypeColor = 257,
    RVRawTypeProxy = 4
};
Q_ENUM_NS(RVRawType)

// Indexes of the named-transform table; values from kRVTransformNameCount on name none.
enum RVTransformName : qint32 {
    RVTransformIdentity,
    RVTransformTarvodB,
    RVTransformZrqGain,
    RVTransformZrqDelay,
    RVTransformTarvoDelay,
    RVTransformDedazir2Delay,
    RVTransformTarvoVolume,
    RVTransformTarvodBFS,
    RVTransformSCPdBFS,
    RVTransformProtectLevel,
    RVTransformZrqdBFS,
    RVTransformEQFreq,
    RVTransformEQGain,
    RVTransformEQQ,
    RVTransformEQSlope,
    RVTransformProtectThreshold,
    RVTransformProtectGain,
    RVTransformProtectAttack,
    RVTransformProtectRelease,
    RVTransformVolt,
    RVTransformDegree,
    RVTransformOvertemp,
    RVTransformTarvoPatch,
    RVTransformdB16,
    RVTransformdB16Rev,
    RVTransformTarvoMs,
    RVTransformTarvoFeet,
    RVTransformTarvoMeter,
    RVTransformSleepDuration,
    RVTransformInactiveDuration,
    RVTransformSaverDuration,
    RVTransformLoadMonFreq,
    RVTransformLoadMonLevel,
    RVTransformLoadMonLimit,
    RVTransformDelayUnit,
    RVTransformOutMode,
    RVTransformVeskMode,
    RVTransformLogAvgDuration,
    RVTransformLinearPercent,
    RVTransformImpedance,
    RVTransformDynRatio,
    RVTransformDynThreshold,
    RVTransformTarvoInputPatch,
    RVTransformZrqInputPatch,
    RVTransformZrqPreprocPatch
};
Q_ENUM_NS(RVTransformName)

constexpr int kRVTransformNameCount = 45;

// Same storage kind.
RVCOMMON_EXPORT bool RVRawTypeDerives(RVRawType a, RVRawType b);
RVCOMMON_EXPORT bool RVRawTypeIsAnInt(RVRawType type);
RVCOMMON_EXPORT bool RVRawTypeIsAContainer(RVRawType type);

// Integers of the text control protocol: dB and impedances in hundredths, times, Q factors and
// ratios in thousandths, everything else unscaled. -13801 is the dB floor, any level below
// -138 dB; it converts to a value below -138.01 that converts back to the floor. Values are
// truncated toward zero; a product outside the int range is clamped to it.
RVCOMMON_EXPORT float RVSCPToFloat(int count, RVRawType type);
RVCOMMON_EXPORT int RVSCPFromFloat(float value, RVRawType type);
RVCOMMON_EXPORT float RVSCPLevelToFloat(int level);

} // namespace RVTransformConstants
