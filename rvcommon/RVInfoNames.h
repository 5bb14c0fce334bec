#pragma once

#include "rvcommon_global.h"

#include "CorvanConstants.h"

#include <QObject>

// Labels of device information and parameter keys, read through
// CorvanConstants::qLocalizedStringFromTable. Besides plain keys: "key[s]" a shorter label,
// "key[family]" the label for one device family, dotted parameter paths, container names in
// plural ("inputs") and, with a trailing dot, in singular ("inputs."). "CTXT" holds the
// translation context "InfoNames".
namespace InfoNames {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const CorvanConstants::LocalizedTable k_RVInfoNamesHash;

} // namespace InfoNames

// Longer descriptions of some information keys; context "InfoDescriptions".
namespace InfoDescriptions {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const CorvanConstants::LocalizedTable k_RVInfoDescHash;

} // namespace InfoDescriptions
