#pragma once

#include "RVProxyMember.h"
#include "RVProxyNames.h"
#include "RVProxyParamStats.h"
#include "RVRawValue.h"
#include "RVTransformer.h"
#include "rvcommon_global.h"

#include <QPointer>

// Leaf of the parameter tree: one parameter's default, initial, expected and actual values.
// While expecting, a new expected value leaves the actual one alone; clearing the flag
// reconciles them.
class RVCOMMON_EXPORT RVProxyParameter : public RVProxyMember
{
    Q_OBJECT

public:
    // Outside any proxy.
    RVProxyParameter(RVFamilyUtils::RVDeviceFamily family,
        RVProxyParamConstants::RVProxyParamName name, QObject* qparent = nullptr);
    // Held by parent, in its family.
    RVProxyParameter(RVProxyParamConstants::RVProxyParamName name, RVProxy* parent);
    // The four values as they are; neither flag, transformer nor statistics.
    RVProxyParameter(const RVProxyParameter& other, QObject* qparent = nullptr);
    ~RVProxyParameter() override;
    RVProxyParameter& operator=(const RVProxyParameter& other);

    QVariant toVariant() const override;
    QString getDescription() const override;
    RVProxyParameter* clone(QObject* parent) const override;
    // The selected slot; the owning proxy does the filtering.
    QVariant toVariantForScope(RVProxyParamConstants::RVProxyParamScopes scopes,
        RVProxyParamConstants::RVHandlerType handlerType,
        RVProxyParamConstants::RVApplyingTypes applyingTypes,
        RVProxyValueType valueType) const override;
    QStringList getDescriptionsIndented(int indent) const override;
    // Member fields and the initial, expected and actual values; not the defaults or types.
    virtual bool operator==(const RVProxyParameter& other) const;

    // Copies the values that differ, each with its change signal, in the order default, initial,
    // actual, expected. The flags, transformer and statistics stay.
    void copyFrom(const RVProxyParameter& other);
    void copyFrom(const RVProxyParameter* other);

    const RVRawValue& getValueForType(RVProxyValueType type) const;
    RVRawValue& getValueForType(RVProxyValueType type);
    // A null value stands for the default.
    void setValueForType(const RVRawValue& value, RVProxyValueType type);
    void setExpecting(bool expecting);
    bool isExpecting() const { return m_expecting; }
    void setValid(bool valid);
    bool isValid() const { return m_valid; }

    // Resolved once from the registry; fetched again when the registry replaced it.
    RVTransformer* getTransformer() const;
    float getExpectedFloatValue() const;
    // Over the record's range; 0 for an empty range.
    double getExpectedNormalValue(double fallback) const;
    // Truncated toward zero; the minimum for an empty range.
    int intFromNormalValue(double normal, int fallback) const;

    void updateStatistics();
    RVProxyParamStatistics* getAndResetStatistics(RVProxyParamStatistics* out);

    static QString RVNameFromParamGlobalKey(
        const QString& key, RVFamilyUtils::RVDeviceFamily family, bool isShort, bool* found)
    {
        return RVProxyParameterNames::RVNameFromParamGlobalKey(key, family, isShort, found);
    }
    static QString RVNameFromParamNameAndChannelId(const QString& name, int channelId)
    {
        return RVProxyParameterNames::RVNameFromParamNameAndChannelId(name, channelId);
    }
    static QString RVNameFromParamNameAndChannelMask(const QString& name, unsigned mask)
    {
        return RVProxyParameterNames::RVNameFromParamNameAndChannelMask(name, mask);
    }
    static QString RVNameFromParamKeyAndChannelId(const QString& key, int channelId)
    {
        return RVProxyParameterNames::RVNameFromParamKeyAndChannelId(key, channelId);
    }
    static QString RVNameForParamKeyAndChannelMask(const QString& key, unsigned mask)
    {
        return RVProxyParameterNames::RVNameForParamKeyAndChannelMask(key, mask);
    }

public slots:
    void logProxyMember() const override;

signals:
    void defaultValueChanged(RVProxyParameter* p_param);
    void initialValueChanged(RVProxyParameter* p_param);
    void expectedValueChanged(RVProxyParameter* p_param);
    void actualValueChanged(RVProxyParameter* p_param);

protected slots:
    void onUpdateDescrs() override;

private:
    static void registerMetaType();
    void storeValidated(RVRawValue& slot, const RVRawValue& value);

    RVRawValue m_defaultValue;
    RVRawValue m_initialValue;
    RVRawValue m_expectedValue;
    RVRawValue m_actualValue;
    bool m_expecting = false;
    bool m_valid = false;
    mutable QPointer<RVTransformer> m_transformer;
    RVProxyParamStatistics* m_statistics = nullptr;
};
