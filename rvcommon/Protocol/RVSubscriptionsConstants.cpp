/*
 * Searches a constant table whose records stand in groups of three, where the protocol number less
 * one selects the place within the three. One function finds a single record by name, type and
 * family; the other collects table indices by family and state. Both rely on families starting at
 * a multiple of three.
 */
#include "RVSubscriptionsConstants.h"

using namespace RVFamilyUtils;
using namespace RVProxyParamConstants;

namespace RVSubscriptionsConstants {

namespace {

constexpr quint32 kCount = kRVSimpleSubscriptionDescrsCount;

// Must hold before one is subtracted from the protocol: zero would wrap round to a huge unsigned
// slot.
bool isSlot(RVProtocolName protocol)
{
    const quint16 value = protocol;
    return value >= RVProtocolNative && value <= RVProtocolGroupItem;
}

} // namespace

const RVSimpleSubscriptionDescr* RVSimpleSubscriptionDescrForName(
    RVProxyParamName p_name, RVProxyType p_type, RVDeviceFamily p_family, RVProtocolName p_protocol)
{
    if (!isSlot(p_protocol))
        return nullptr;
    const quint32 slot = quint16(p_protocol) - 1u;
    quint32 index = 0;
    while (index < kCount) {
        const RVSimpleSubscriptionDescr& record = kRVSimpleSubscriptionDescrs[index];
        if (record.family != p_family) {
            index = record.nextFamilyIndex;
            continue;
        }
        // Reached at the first record of a type group, so a mismatch here rules out the whole
        // group.
        if (record.proxyType != p_type) {
            index = record.groupEndIndex;
            continue;
        }
        // Only the first record of each triple is compared; the slot is its place in the triple.
        for (quint32 triple = index; triple < record.groupEndIndex; triple += 3) {
            if (kRVSimpleSubscriptionDescrs[triple].paramName == p_name) {
                // With the triple at 6 and slot 2, the result is record 8.
                const quint32 found = triple + slot;
                return found < kCount ? &kRVSimpleSubscriptionDescrs[found] : nullptr;
            }
        }
        index = record.groupEndIndex;
    }
    return nullptr;
}

QList<int> RVMandatorySimpleSubscriptionDescrForState(
    unsigned int p_state, RVDeviceFamily p_family, RVProtocolName p_protocol)
{
    QList<int> indices;
    if (!isSlot(p_protocol))
        return indices;
    const quint32 slot = quint16(p_protocol) - 1u;
    // Starting at the slot and stepping by three visits only this protocol's records: slot 1 reads
    // 1, 4, 7.
    quint32 index = slot;
    while (index < kCount) {
        const RVSimpleSubscriptionDescr& record = kRVSimpleSubscriptionDescrs[index];
        if (record.family != p_family) {
            // Adding the slot again keeps the place within the triple: a family starting at 30 is
            // entered at 32 for slot 2.
            index = record.nextFamilyIndex + slot;
            continue;
        }
        // One shared bit is enough, so a state of 0 selects nothing.
        if ((record.stateMask & p_state) != 0)
            indices.append(int(index));
        index += 3;
    }
    return indices;
}

} // namespace RVSubscriptionsConstants
