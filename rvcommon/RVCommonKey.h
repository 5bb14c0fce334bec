/*
 * Declares the lock keys as exported references to constant strings that are defined in the source
 * file, so the texts can change without recompiling the users of this header.
 */
#pragma once

#include "rvcommon_global.h"

#include <QObject>
#include <QString>

// Keys of the library's stored settings.
namespace RVCommonKey {
// Gives the namespace an exported meta-object, which needs moc to process this header.
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

// Keys under which the per-feature user locks are stored.
namespace Security {
// A nested namespace is not covered by the outer macro and needs its own.
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const QString& Lock;
RVCOMMON_EXPORT extern const QString& Locate;
RVCOMMON_EXPORT extern const QString& Firmware;
RVCOMMON_EXPORT extern const QString& Refresh;
RVCOMMON_EXPORT extern const QString& StandBy;
RVCOMMON_EXPORT extern const QString& Delay;
RVCOMMON_EXPORT extern const QString& Headroom;
RVCOMMON_EXPORT extern const QString& Shelf;
RVCOMMON_EXPORT extern const QString& Comp;
RVCOMMON_EXPORT extern const QString& EQ;
RVCOMMON_EXPORT extern const QString& Volume;
RVCOMMON_EXPORT extern const QString& Patch;
RVCOMMON_EXPORT extern const QString& Gain;
RVCOMMON_EXPORT extern const QString& CopyPaste;
RVCOMMON_EXPORT extern const QString& Undo;
RVCOMMON_EXPORT extern const QString& Scene;
RVCOMMON_EXPORT extern const QString& Setup;
RVCOMMON_EXPORT extern const QString& Control;
RVCOMMON_EXPORT extern const QString& Mute;
RVCOMMON_EXPORT extern const QString& NetworkMap;

} // namespace Security
} // namespace RVCommonKey
