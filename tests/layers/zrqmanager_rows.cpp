// Probes of the device-side manager's typed wiring, one row each, chosen by ORVI_PROBE_CASE:
//   1  a row as the table has it: builds
//   2  a slot whose arguments do not fit the signal: refused
//   3  a signal of another part than the row's sender: refused

#include "ZrqManagerRows.h"

namespace {

using Row = ZrqManager::Connection;

#if ORVI_PROBE_CASE == 1
const auto probe = &ZrqManager::connectRow<Row::DeviceInfo,
    &ZrqController_DeviceInfo::deviceNameRead, Row::Model, &ZrqModel::updateDeviceName>;
#elif ORVI_PROBE_CASE == 2
const auto probe = &ZrqManager::connectRow<Row::DeviceInfo,
    &ZrqController_DeviceInfo::deviceNameRead, Row::Model, &ZrqModel::updateOutputMeters>;
#elif ORVI_PROBE_CASE == 3
const auto probe = &ZrqManager::connectRow<Row::Gains, &ZrqController_DeviceInfo::deviceNameRead,
    Row::Model, &ZrqModel::updateDeviceName>;
#endif

} // namespace

QMetaObject::Connection (*probedRow())(const ZrqManager&)
{
    return probe;
}
