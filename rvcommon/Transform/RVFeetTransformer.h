#pragma once

#include "RVAffineTransformer.h"

class RVFeetTransformerPrivate;

// An affine transformer whose display value is a length in feet, shown and typed as feet and
// inches ("3'06").
class RVCOMMON_EXPORT RVFeetTransformer : public RVAffineTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVFeetTransformer)

public:
    RVFeetTransformer(float a, float b, QObject* parent = nullptr);
    explicit RVFeetTransformer(const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVFeetTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVFeetTransformer(const RVFeetTransformer& other, QObject* parent = nullptr);
    // Leaves other as a new transformer with a = 1, b = 0.
    RVFeetTransformer(RVFeetTransformer&& other, QObject* parent = nullptr);
    ~RVFeetTransformer() override;

    RVFeetTransformer& operator=(const RVFeetTransformer& other);
    RVFeetTransformer& operator=(RVFeetTransformer&& other);

    RVFeetTransformer* clone(QObject* parent) const override;
    using RVTransformer::getStringFromFloat;
    // Whole feet, an apostrophe and two digits of whole inches.
    QString getStringFromFloat(float p_floatValue) override;
    // Feet, an apostrophe and inches; inches of 12 and more carry into the feet. An invalid
    // variant for a text that does not begin like a number.
    QVariant getInternalFromString(const QString& p_stringValue) const override;

protected:
    RVFeetTransformer(RVFeetTransformerPrivate& dd, QObject* parent);
};
