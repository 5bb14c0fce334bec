#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "RVTransformConstants.h"
#include "rvcommon_global.h"

#include <QString>

namespace RVProxyParamConstants {

// How one parameter behaves on one device family. Revisions compare as unsigned numbers; a
// minRevision with all bits set disables the record, a maxRevision with all bits set is no bound.
// For a container, defaultInt is its number of children.
struct RVProxyParamVariantDescr
{
    RVProxyParamName name;
    RVProxyType proxyType;
    quint32 childIDMask; // bit n - 1 for child id n
    RVFamilyUtils::RVDeviceFamily family;
    RVCardTypes cardTypes;
    quint32 minRevision;
    quint32 maxRevision;
    int defaultInt;
    QString defaultString;
    int minimum; // shortest text length for text kinds
    int maximum; // longest text length for text kinds; 0 for containers
    RVTransformConstants::RVTransformName transformName;
    RVProxyParamScopes scopes;
    int nextFamilyIndex; // first record of the next family group
    int groupEnd; // first record after this record's proxy-type group
};

constexpr int kRVProxyParamVariantDescrsCount = 292;

// Family groups Tarvo, Zrq and Dedazir2, each grouped by proxy type in the order of RVProxyType.
RVCOMMON_EXPORT extern const RVProxyParamVariantDescr
    kRVProxyParamVariantDescrs[kRVProxyParamVariantDescrsCount];

// The first record of the name in the family's group of the type, when it is valid for the card
// types and the revision; null otherwise. The child-id mask is not looked at.
RVCOMMON_EXPORT const RVProxyParamVariantDescr* RVProxyParamVariantDescrForName(
    RVProxyParamName name, RVProxyType type, RVFamilyUtils::RVDeviceFamily family,
    RVCardTypes cardTypes, quint32 revision);
// Not disabled, sharing a card type unless cardTypes is 0, and in the revision range unless
// revision is 0. False for a null record.
RVCOMMON_EXPORT bool RVProxyParamVariantDescrValidForRevisionCardType(
    const RVProxyParamVariantDescr* descr, RVCardTypes cardTypes, quint32 revision);
// Same minimum, maximum and transform, so values read through one read right through the other.
// False when either is null.
RVCOMMON_EXPORT bool RVProxyParamVariantDescrsAreCompatible(
    const RVProxyParamVariantDescr* a, const RVProxyParamVariantDescr* b);

} // namespace RVProxyParamConstants
