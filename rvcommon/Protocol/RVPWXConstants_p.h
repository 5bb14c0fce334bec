#pragma once

#include "RVPWXConstants.h"

namespace RVPWXConstants {

// What a lookup that finds nothing returns: both flags false, no fields. Not exported.
extern const RVPWXInfoDescr kRVPWXEmptyInfoDescr;

} // namespace RVPWXConstants
