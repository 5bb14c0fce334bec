#pragma once

#include "RVTransformer.h"

class RVLogdBTransformerPrivate;

// A linear device value on a scale of bitCount bits shown in dB, 20 * log10 of its ratio to the
// full-scale value, or in reverse the level above the floor. No limits apply towards the
// display; towards the device the result is raised to the minimum, then lowered to the maximum.
// Negative device values are taken as 0.
class RVCOMMON_EXPORT RVLogdBTransformer : public RVTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVLogdBTransformer)

public:
    explicit RVLogdBTransformer(int bitCount, QObject* parent = nullptr);
    explicit RVLogdBTransformer(const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVLogdBTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVLogdBTransformer(const RVLogdBTransformer& other, QObject* parent = nullptr);
    // Leaves other as a new 16-bit transformer.
    RVLogdBTransformer(RVLogdBTransformer&& other, QObject* parent = nullptr);
    ~RVLogdBTransformer() override;

    RVLogdBTransformer& operator=(const RVLogdBTransformer& other);
    RVLogdBTransformer& operator=(RVLogdBTransformer&& other);
    // The float fields compare with Qt's fuzzy float comparison.
    bool operator==(const RVLogdBTransformer& other) const;
    bool operator!=(const RVLogdBTransformer& other) const { return !(*this == other); }

    QString getDescription() const override;
    RVLogdBTransformer* clone(QObject* parent) const override;
    // "bitCount" (16), "maxIntValue" (from the bit count), "mindBValue" (-90), "reverse"
    // (false), "initialFactor" (1), "finalFactor" (1); an absent key resets its field.
    void setOptions(const QHash<QString, QVariant>& options) override;
    float getFloatFromInternal(float p_intValue, bool p_ignoreLimits = false) const override;
    float getInternalFromFloat(float p_floatValue, bool p_ignoreLimits = false) const override;

    float getMinValue() const;
    bool isReverze() const;
    float getInitialFactor() const;
    float getFinalFactor() const;

protected:
    RVLogdBTransformer(RVLogdBTransformerPrivate& dd, QObject* parent);
};
