#pragma once

#include "RVTransformer.h"

class RVAffineTransformerPrivate;

// Display value = a * internal + b. No limits apply towards the display; towards the device the
// result is raised to the minimum, then lowered to the maximum.
class RVCOMMON_EXPORT RVAffineTransformer : public RVTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVAffineTransformer)

public:
    RVAffineTransformer(float a, float b, QObject* parent = nullptr);
    // Reads "a" and "b" as setOptions does.
    explicit RVAffineTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVAffineTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    // A null parent gives the copy the other's parent.
    RVAffineTransformer(const RVAffineTransformer& other, QObject* parent = nullptr);
    // Leaves other as a new transformer with a = 1, b = 0.
    RVAffineTransformer(RVAffineTransformer&& other, QObject* parent = nullptr);
    ~RVAffineTransformer() override;

    RVAffineTransformer& operator=(const RVAffineTransformer& other);
    RVAffineTransformer& operator=(RVAffineTransformer&& other);
    // a and b compare with Qt's fuzzy float comparison.
    bool operator==(const RVAffineTransformer& other) const;
    bool operator!=(const RVAffineTransformer& other) const { return !(*this == other); }

    QString getDescription() const override;
    RVAffineTransformer* clone(QObject* parent) const override;
    // "a" (default 1.0) and "b" (default 0.0); an absent key resets its field.
    void setOptions(const QHash<QString, QVariant>& options) override;
    float getFloatFromInternal(float p_intValue, bool p_ignoreLimits = false) const override;
    float getInternalFromFloat(float p_floatValue, bool p_ignoreLimits = false) const override;

protected:
    RVAffineTransformer(RVAffineTransformerPrivate& dd, QObject* parent);
};
