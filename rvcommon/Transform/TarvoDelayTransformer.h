#pragma once

#include "RVAffineTransformer.h"

#include <QStringList>

class TarvoDelayTransformerPrivate;

// Delay of the Tarvo family, shown in ms, m or ft. Choosing a unit sets the unit text and the
// factor together; setOptions sets a and b without touching the unit until the next choice.
class RVCOMMON_EXPORT TarvoDelayTransformer : public RVAffineTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, TarvoDelayTransformer)
    Q_PROPERTY(QStringList units READ getUnits CONSTANT)
    Q_PROPERTY(int unitIndex READ getUnitIndex WRITE setUnitIndex)

public:
    // a and b from the options, then the first unit is chosen.
    explicit TarvoDelayTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit TarvoDelayTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    TarvoDelayTransformer(const TarvoDelayTransformer& other, QObject* parent = nullptr);
    // Leaves other as a transformer made from empty options.
    TarvoDelayTransformer(TarvoDelayTransformer&& other, QObject* parent = nullptr);
    ~TarvoDelayTransformer() override;

    // Copies whenever other is another object; exchanges only when the two differ.
    TarvoDelayTransformer& operator=(const TarvoDelayTransformer& other);
    TarvoDelayTransformer& operator=(TarvoDelayTransformer&& other);
    bool operator==(const TarvoDelayTransformer& other) const;
    bool operator!=(const TarvoDelayTransformer& other) const { return !(*this == other); }

    TarvoDelayTransformer* clone(QObject* parent) const override;
    // The first unit equal to the text, the first unit when none is.
    void setUnit(const QString& unit) override;
    void setUnitIndex(int index) override;

    QStringList getUnits() const;
    QStringList& getUnitsRef();
    int getUnitIndex() const;

protected:
    TarvoDelayTransformer(TarvoDelayTransformerPrivate& dd, QObject* parent);
};
