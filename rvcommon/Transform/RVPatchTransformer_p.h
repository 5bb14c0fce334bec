/*
 * Holds which device family and which kind of channel a patch mask is shown for, together with the
 * channel count that bounds the mask's bits.
 */
#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "RVTransformer_p.h"

class RVCOMMON_EXPORT RVPatchTransformerPrivate : public RVTransformerPrivate
{
public:
    RVPatchTransformerPrivate() = default;
    RVPatchTransformerPrivate(const RVPatchTransformerPrivate& other) = default;
    RVPatchTransformerPrivate& operator=(const RVPatchTransformerPrivate& other) = default;
    ~RVPatchTransformerPrivate() override;

    RVFamilyUtils::RVDeviceFamily family = RVFamilyUtils::RVFamilyUnknown;
    // Number of mask bits that stand for a channel; at 0 no bit is shown.
    int channelCount = 0;
    // Inputs for RVProxyTypeInput, pre-processing channels for any other value.
    RVProxyParamConstants::RVProxyType proxyType = RVProxyParamConstants::RVProxyTypeInput;

    void applyOptions(const QHash<QString, QVariant>& options);
};
