#pragma once

#include "RVTransformer.h"

class RVReverseTransformerPrivate;

// Display value = c + b / (a * internal), a device value of 0 taken as 1. No limits apply
// towards the display; towards the device the result is raised to the minimum, then lowered to
// the maximum. No meta-object of its own: its class name is the base's.
class RVCOMMON_EXPORT RVReverseTransformer : public RVTransformer
{
    Q_DECLARE_PRIVATE_D(m_private, RVReverseTransformer)

public:
    explicit RVReverseTransformer(QObject* parent = nullptr);
    explicit RVReverseTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVReverseTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVReverseTransformer(const RVReverseTransformer& other, QObject* parent = nullptr);
    // Leaves other with a = 1, b = 1, c = 0.
    RVReverseTransformer(RVReverseTransformer&& other, QObject* parent = nullptr);
    ~RVReverseTransformer() override;

    RVReverseTransformer& operator=(const RVReverseTransformer& other);
    RVReverseTransformer& operator=(RVReverseTransformer&& other);
    // a, b and c compare with Qt's fuzzy float comparison.
    bool operator==(const RVReverseTransformer& other) const;
    bool operator!=(const RVReverseTransformer& other) const { return !(*this == other); }

    RVReverseTransformer* clone(QObject* parent) const override;
    // "a" (default 1.0), "b" (1.0) and "c" (0.0); an absent key resets its field.
    void setOptions(const QHash<QString, QVariant>& options) override;
    float getFloatFromInternal(float p_intValue, bool p_ignoreLimits = false) const override;
    float getInternalFromFloat(float p_floatValue, bool p_ignoreLimits = false) const override;

    float getA() const;
    float getB() const;
    float getC() const;

protected:
    RVReverseTransformer(RVReverseTransformerPrivate& dd, QObject* parent);
};
