#pragma once

#include "rvcommon_global.h"

#include "CorvanConstants.h"

#include <QObject>

// Labels of the GPI and GPO pin functions: for each function key its full label, the key with
// "_SHORT" a short label and the key with "_DETAIL" a help text. Read them through
// CorvanConstants::qLocalizedStringFromTable; "CTXT" holds the translation context "GPIONames".
namespace GPIONames {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const CorvanConstants::LocalizedTable k_RVGPIONamesHash;

} // namespace GPIONames
