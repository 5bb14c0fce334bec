#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "RVTransformConstants.h"

// Field values of the variant records where the catalogue's device data gives none: the
// defaults of every record, and the values taken by the amplifier-family records that have no
// data of their own. A range or count invented here must never be offered for editing or saved,
// so such records are readable only.
namespace RVProxyParamVariantDefaults {

// Applies to every child, card and revision.
constexpr quint32 kChildIDMask = 0xFF; // children 1 to 8
constexpr int kCardTypes = 0xFF;
constexpr quint32 kMinRevision = 0;
constexpr quint32 kNoRevisionBound = 0xFFFFFFFFu; // as maxRevision
constexpr quint32 kRevisionDisabled = 0xFFFFFFFFu; // as minRevision

// Containers without data: no range, no transform, no scope, and these child counts. The device
// info names address 8 inputs and the binary protocol 4 channels in both amplifier families.
constexpr int kContainerMinimum = 0;
constexpr int kContainerMaximum = 0;
constexpr RVTransformConstants::RVTransformName kContainerTransform
    = RVTransformConstants::RVTransformIdentity;
constexpr RVProxyParamConstants::RVProxyParamScopes kContainerScopes {};
constexpr int kTarvoInputCount = 8;
constexpr int kTarvoChannelCount = 4;
constexpr int kDedazir2InputCount = 8;
constexpr int kDedazir2ChannelCount = 4;
constexpr int kDedazir2EQBankCount = 1;
constexpr int kDedazir2ChannelsBandsCount = 4;
constexpr int kDedazir2BandCount = 8;
constexpr int kDedazir2GPICount = 2;
constexpr int kDedazir2GPOCount = 2;

// Dedazir2's EQ band and protection records without data take the minimum, maximum, default,
// transform and scopes of Tarvo's record of the same key and group.

// Every other record without data: the full range of its storage, default 0, no transform,
// readable only.
constexpr int kBoolMinimum = 0;
constexpr int kBoolMaximum = 1;
constexpr int kIntMinimum = 0;
constexpr int kIntMaximum = 65535;
constexpr int kTextMinimumLength = 0; // text and byte kinds
constexpr int kTextMaximumLength = 255;
constexpr int kDefaultInt = 0;
constexpr RVTransformConstants::RVTransformName kTransform
    = RVTransformConstants::RVTransformIdentity;
constexpr RVProxyParamConstants::RVProxyParamScopes kScopes
    = RVProxyParamConstants::RVProxyParamScopeReadable;

} // namespace RVProxyParamVariantDefaults
