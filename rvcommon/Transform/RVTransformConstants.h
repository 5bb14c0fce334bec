#pragma once

#include "rvcommon_global.h"

#include <QObject>
#include <QString>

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

// A constant table that the table-driven transformers read: numbers, or texts for the text
// tables. The offset is added to an internal value before indexing.
struct RVValueTable
{
    QString name;
    const float* values;
    const QString* texts;
    qint32 count;
    qint32 offset;
};

// One named transform: the class made from its prototype and the settings applied to it.
// Not packed: a QString must sit at its natural alignment.
struct RVTransformDescr
{
    qint32 name;
    QString key;
    QString className;
    QString unit;
    qint32 precision;
    qint32 resolution;
    quint8 allowsMilli;
    quint8 allowsKilo;
    quint8 linear;
    QString options;
};

constexpr int kRVValueTableCount = 16;
RVCOMMON_EXPORT extern const RVTransformDescr kRVTransformDescrs[kRVTransformNameCount];
RVCOMMON_EXPORT extern const RVValueTable kRVValueTables[kRVValueTableCount];

// The null string outside 0 to 44.
RVCOMMON_EXPORT const QString& RVTransformKeyFromName(RVTransformName name);
RVCOMMON_EXPORT const QString& RVTransformTypeForName(RVTransformName name);
// The first row with the key (case-sensitive); RVTransformIdentity for an empty or unknown key.
RVCOMMON_EXPORT RVTransformName RVTransformNameFromKey(const QString& key);
// The first table with the name (case-sensitive), or null.
RVCOMMON_EXPORT const RVValueTable* RVValueTableForKey(const QString& name);

} // namespace RVTransformConstants
