#pragma once

#include "rvcommon_global.h"

#include "CorvanConstants.h"

#include <QObject>
#include <QString>

// The library's common enumerations.
namespace RVCommonConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

enum RVSecurityType : qint32 {
    RVSecurityTypeNone = 0,
    RVSecurityTypeShouldAlert = 1,
    RVSecurityTypeDisable = 2
};
Q_ENUM_NS(RVSecurityType)

enum RVSecurityMode : qint32 { RVSecurityModeNormal = 0, RVSecurityModeSafe = 1 };
Q_ENUM_NS(RVSecurityMode)

enum RVNetworkMapDisposition : qint32 {
    RVNetworkMapDispositionNone = 0,
    RVNetworkMapDispositionTree = 1,
    RVNetworkMapDispositionTiles = 2
};
Q_ENUM_NS(RVNetworkMapDisposition)

enum RVNetworkMapMode : qint32 {
    RVNetworkMapModeDevices = 0,
    RVNetworkMapModeGroups = 1,
    RVNetworkMapModeZones = 2,
    RVNetworkMapModeCustom = 3
};
Q_ENUM_NS(RVNetworkMapMode)

enum RVMatchingWay : qint32 {
    RVMatchingWayNone = 0,
    RVMatchingWayDeviceToPrototype = -1,
    RVMatchingWayPrototypeToDevice = 1
};
Q_ENUM_NS(RVMatchingWay)

enum RVMatchingOperation : qint32 {
    RVMatchingOperationNone = 0,
    RVMatchingOperationComplete = 1,
    RVMatchingOperationSimple = 2,
    RVMatchingOperationAutomatic = 3
};
Q_ENUM_NS(RVMatchingOperation)

enum RVPreferredMatching : qint32 {
    RVPreferredMatchingAskFirstTime = 0,
    RVPreferredMatchingAlwaysAsk = 1,
    RVPreferredMatchingDeviceToPrototype = 2
};
Q_ENUM_NS(RVPreferredMatching)

// Set by a host while it takes screenshots; false when the library is loaded.
RVCOMMON_EXPORT extern bool kRVScreenshotMode;

} // namespace RVCommonConstants

// Tri-state bits kept as two masks: RVNO clears the bits in both, RVYES sets them in the on-mask
// and clears them in the warning-mask, RVWARNING (and any other value) sets them in both.
RVCOMMON_EXPORT void RVBoolSetAtIndexMask(
    int& onMask, int& warningMask, int bits, CorvanConstants::RVBOOL value);

// The zero, singular or plural form of the key from the table "RVLocalizable"; the key form
// itself ("KEY_SING") while no table holds it.
RVCOMMON_EXPORT QString RVNumberedLocalizedString(const QString& key, int count);

// 0 when equal, 1 when a is the greater, -1 otherwise.
RVCOMMON_EXPORT int RVCompare(int a, int b);
RVCOMMON_EXPORT int RVCompare(const QString& a, const QString& b);
