#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "rvcommon_global.h"

#include <QList>
#include <QString>

// Counts and display names of a family's channels, inputs, pre-processing channels and EQ bands,
// and display names of parameters. Ids are 1-based; the mask bit of id n is bit n - 1. The
// parameter tree's RVProxy and RVProxyParameter publish these as their static members.
namespace RVProxyNames {

// The child count of the container's variant record for the family (any card, any revision);
// 0 for RVFamilyUnknown, and 0 with an info message when the family has no record.
RVCOMMON_EXPORT unsigned countOfContainerNamed(RVProxyParamConstants::RVProxyParamName name,
    RVProxyParamConstants::RVProxyType type, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT unsigned RVChannelNumberForFamily(RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT unsigned RVInputNumberForFamily(RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT unsigned RVPreprocNumberForFamily(RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT unsigned RVEQBandNumberForFamily(RVFamilyUtils::RVDeviceFamily family);

// One object. Zrq channels are localised keys of "RVLocalizable"; Tarvo and Dedazir2 letter
// their inputs; other families number everything.
RVCOMMON_EXPORT QString RVNameForChannelID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVShortNameForChannelID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVNameForPreprocID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVShortNameForPreprocID(int id, RVFamilyUtils::RVDeviceFamily family);
// Zrq inputs take their short form here too.
RVCOMMON_EXPORT QString RVNameForInputID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVShortNameForInputID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVShorterNameForInputID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVNameForBandID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVShortNameForBandID(int id, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVNameForZRQInputID(int id);
RVCOMMON_EXPORT QString RVShortNameForZRQInputID(int id);
RVCOMMON_EXPORT QString RVShorterNameForZRQInputID(int id);

// By proxy type: inputs, pre-processing channels and bands, channels for every other type.
RVCOMMON_EXPORT QString RVNameForChildID(
    int id, RVProxyParamConstants::RVProxyType type, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVShortNameForChildID(
    int id, RVProxyParamConstants::RVProxyType type, RVFamilyUtils::RVDeviceFamily family);
RVCOMMON_EXPORT QString RVNameForChildMask(unsigned mask, RVProxyParamConstants::RVProxyType type,
    RVFamilyUtils::RVDeviceFamily family, bool isLong);

// Lists: the first object by its long or short name, the others by their short names, the last
// after " & ", the others after ", ". A channel mask of 0 gives a null string; a mask of every
// channel of a family the localised "ALL_CH".
RVCOMMON_EXPORT QString RVNameForChannelMask(
    unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong);
RVCOMMON_EXPORT QString RVNameForPreprocMask(
    unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong);
RVCOMMON_EXPORT QString RVNameForInputMask(
    unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong);
RVCOMMON_EXPORT QString RVNameForBandMask(
    unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong);
// Null for no id; one id by its long name; more by the mask.
RVCOMMON_EXPORT QString RVNameForChannelIDs(
    const QList<int>& ids, RVFamilyUtils::RVDeviceFamily family, bool isLong);
RVCOMMON_EXPORT QString RVNameForPreprocIDs(
    const QList<int>& ids, RVFamilyUtils::RVDeviceFamily family, bool isLong);

} // namespace RVProxyNames

namespace RVProxyParameterNames {

// The display name of a key in InfoNames: tries key[family][s] (short only), key[family],
// key[s] (short only), then key. found, when given, tells whether a label was found; without
// one the key itself is the result.
RVCOMMON_EXPORT QString RVNameFromParamGlobalKey(
    const QString& key, RVFamilyUtils::RVDeviceFamily family, bool isShort, bool* found);
// The name, then the Tarvo channel name(s) unless the id or mask is 0.
RVCOMMON_EXPORT QString RVNameFromParamNameAndChannelId(const QString& name, int channelId);
RVCOMMON_EXPORT QString RVNameFromParamNameAndChannelMask(const QString& name, unsigned mask);
// As above, with the key's display name from InfoNames.
RVCOMMON_EXPORT QString RVNameFromParamKeyAndChannelId(const QString& key, int channelId);
RVCOMMON_EXPORT QString RVNameForParamKeyAndChannelMask(const QString& key, unsigned mask);

} // namespace RVProxyParameterNames
