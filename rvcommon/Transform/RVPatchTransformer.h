#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "RVTransformer.h"

class RVPatchTransformerPrivate;

// Shows a patch mask as the short names of the patched inputs or pre-processing channels of a
// device family, joined by ", ". Reading a text back is the base's number parse.
class RVCOMMON_EXPORT RVPatchTransformer : public RVTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVPatchTransformer)

public:
    // Family unknown, no channel, inputs: setOptions configures it.
    RVPatchTransformer();
    // The channel count is taken as given.
    RVPatchTransformer(RVFamilyUtils::RVDeviceFamily family, int channelCount,
        RVProxyParamConstants::RVProxyType proxyType, QObject* parent = nullptr);
    explicit RVPatchTransformer(const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVPatchTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVPatchTransformer(const RVPatchTransformer& other, QObject* parent = nullptr);
    // Leaves other as the default constructor makes it.
    RVPatchTransformer(RVPatchTransformer&& other, QObject* parent = nullptr);
    ~RVPatchTransformer() override;

    RVPatchTransformer& operator=(const RVPatchTransformer& other);
    RVPatchTransformer& operator=(RVPatchTransformer&& other);
    bool operator==(const RVPatchTransformer& other) const;
    bool operator!=(const RVPatchTransformer& other) const { return !(*this == other); }

    RVPatchTransformer* clone(QObject* parent) const override;
    // "family" (default "tarvo") and "proxyType" (default "input"); the channel count follows
    // from them.
    void setOptions(const QHash<QString, QVariant>& options) override;
    QString getStringFromFloat(float p_floatValue) override;
    QString getStringFromFloat(float p_floatValue, bool p_displaySign, bool p_displayUnit) override;
    // Bits at or above the channel count are ignored; sign and unit too.
    QString getStringFromInternal(
        float p_intValue, bool p_displaySign, bool p_displayUnit) override;

    RVFamilyUtils::RVDeviceFamily getFamily() const;
    int getChannelCount() const;
    RVProxyParamConstants::RVProxyType getProxyType() const;

protected:
    RVPatchTransformer(RVPatchTransformerPrivate& dd, QObject* parent);
};
