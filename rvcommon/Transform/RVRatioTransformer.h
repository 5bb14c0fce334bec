#pragma once

#include "RVStemTransformer.h"

class RVRatioTransformerPrivate;

// A table of compression slopes (1 / ratio) that reads ratios typed as "4:1" or "1/4". Made by
// the named-transform registry only, by class name; not exported.
class RVRatioTransformer : public RVStemTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVRatioTransformer)

public:
    explicit RVRatioTransformer(const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVRatioTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVRatioTransformer(const RVRatioTransformer& other, QObject* parent = nullptr);
    // Leaves other as a transformer made from no options.
    RVRatioTransformer(RVRatioTransformer&& other, QObject* parent = nullptr);
    ~RVRatioTransformer() override;

    RVRatioTransformer& operator=(const RVRatioTransformer& other);
    RVRatioTransformer& operator=(RVRatioTransformer&& other);

    RVRatioTransformer* clone(QObject* parent) const override;
    // "a:b" reads as b / a, "x/y" as x / y; an endless first part ("inf", "∞") as 0.
    float getFloatFromString(const QString& p_stringValue, bool* p_ok = nullptr) const override;

protected:
    RVRatioTransformer(RVRatioTransformerPrivate& dd, QObject* parent);
};
