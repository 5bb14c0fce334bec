#pragma once

#include "RVAffineTransformer.h"

#include <QStringList>

class Dedazir2DelayTransformerPrivate;

// Delay of the Dedazir2 family, shown in ms, m or ft. Choosing a unit sets the unit text and the
// factor together; setOptions sets a and b without touching the unit until the next choice.
class RVCOMMON_EXPORT Dedazir2DelayTransformer : public RVAffineTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, Dedazir2DelayTransformer)
    Q_PROPERTY(QStringList units READ getUnits CONSTANT)
    Q_PROPERTY(int unitIndex READ getUnitIndex WRITE setUnitIndex)

public:
    // a and b from the options, then the first unit is chosen.
    explicit Dedazir2DelayTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit Dedazir2DelayTransformer(
        QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    Dedazir2DelayTransformer(const Dedazir2DelayTransformer& other, QObject* parent = nullptr);
    // Leaves other as a transformer made from empty options.
    Dedazir2DelayTransformer(Dedazir2DelayTransformer&& other, QObject* parent = nullptr);
    ~Dedazir2DelayTransformer() override;

    // Copies whenever other is another object; exchanges only when the two differ.
    Dedazir2DelayTransformer& operator=(const Dedazir2DelayTransformer& other);
    Dedazir2DelayTransformer& operator=(Dedazir2DelayTransformer&& other);
    bool operator==(const Dedazir2DelayTransformer& other) const;
    bool operator!=(const Dedazir2DelayTransformer& other) const { return !(*this == other); }

    Dedazir2DelayTransformer* clone(QObject* parent) const override;
    // The first unit equal to the text, the first unit when none is.
    void setUnit(const QString& unit) override;
    void setUnitIndex(int index) override;
    float getFloatFromInternal(float p_intValue, bool p_ignoreLimits = false) const override;
    float getInternalFromFloat(float p_floatValue, bool p_ignoreLimits = false) const override;

    QStringList getUnits() const;
    QStringList& getUnitsRef();
    int getUnitIndex() const;

protected:
    Dedazir2DelayTransformer(Dedazir2DelayTransformerPrivate& dd, QObject* parent);
};
