/*
 * Looks up how a parameter behaves on one device family, tests whether a record applies, and
 * derives a parameter's default value from it. The lookup depends on the table's layout: it jumps
 * over whole family and proxy-type groups by their stored indexes, then scans names only inside
 * the group it reached.
 */
#include "RVProxyParamVariantDescr.h"

#include "QRawData.h"
#include "RVProxyParamVariantDefaults.h"
#include "RVRawValue.h"

// The table itself is built in RVParamModelStatics.cpp.

namespace RVProxyParamConstants {

const RVProxyParamVariantDescr* RVProxyParamVariantDescrForName(RVProxyParamName name,
    RVProxyType type, RVFamilyUtils::RVDeviceFamily family, RVCardTypes cardTypes, quint32 revision)
{
    if (name < 0 || name >= kRVProxyParamKeysCount)
        return nullptr;
    int index = 0;
    while (index < kRVProxyParamVariantDescrsCount) {
        const RVProxyParamVariantDescr& head = kRVProxyParamVariantDescrs[index];
        // Every jump moves forward, so the walk ends.
        const int next = head.family != family ? head.nextFamilyIndex
            : head.proxyType != type           ? head.groupEnd
                                               : -1;
        if (next < 0)
            break;
        if (next <= index)
            return nullptr;
        index = next;
    }
    if (index >= kRVProxyParamVariantDescrsCount)
        return nullptr;
    const int end = kRVProxyParamVariantDescrs[index].groupEnd;
    for (; index < end && index < kRVProxyParamVariantDescrsCount; ++index) {
        const RVProxyParamVariantDescr* descr = &kRVProxyParamVariantDescrs[index];
        if (descr->name == name)
            return RVProxyParamVariantDescrValidForRevisionCardType(descr, cardTypes, revision)
                ? descr
                : nullptr;
    }
    return nullptr;
}

bool RVProxyParamVariantDescrValidForRevisionCardType(
    const RVProxyParamVariantDescr* descr, RVCardTypes cardTypes, quint32 revision)
{
    // Tested apart from the range, because a revision of 0 skips the range test and would let a
    // disabled record through.
    if (!descr || descr->minRevision == RVProxyParamVariantDefaults::kRevisionDisabled)
        return false;
    if (cardTypes != 0 && !(descr->cardTypes & cardTypes))
        return false;
    // Both bounds are inclusive: a record for 3 to 5 accepts 5 and refuses 6.
    if (revision != 0 && (revision < descr->minRevision || revision > descr->maxRevision))
        return false;
    return true;
}

bool RVProxyParamVariantDescrsAreCompatible(
    const RVProxyParamVariantDescr* a, const RVProxyParamVariantDescr* b)
{
    if (!a || !b)
        return false;
    return a->minimum == b->minimum && a->maximum == b->maximum
        && a->transformName == b->transformName;
}

} // namespace RVProxyParamConstants

RVRawValue RVRawValue::valueFromParamDescrAndVariantDescr(
    const RVProxyParamConstants::RVProxyParamDescr* descr,
    const RVProxyParamConstants::RVProxyParamVariantDescr* variantDescr)
{
    using namespace RVTransformConstants;
    if (!descr || !variantDescr)
        return kRVNullRawValue;
    const RVRawType rawType = descr->rawType;
    // The cast keeps the bits, so a defaultInt of -1 is passed on as 4294967295.
    if (RVRawTypeIsAnInt(rawType))
        return RVRawValue(QVariant(static_cast<uint>(variantDescr->defaultInt)), rawType);
    if (RVRawTypeDerives(rawType, RVRawTypeString))
        return RVRawValue(rawType, variantDescr->defaultString);
    return RVRawValue(rawType, QRawData());
}
