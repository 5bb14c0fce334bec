#pragma once

#include "RVTransformer.h"

#include <QList>

class RVCustomTransformerPrivate;

// Converts through a table of points, x the device values and y the display values, both
// expected ascending. Each direction is a step lookup: a value takes the other list's entry at
// the lower point of the interval it falls in; nothing is interpolated and no limit applies.
// Entries are read as floats, those that do not convert as 0.
class RVCOMMON_EXPORT RVCustomTransformer : public RVTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVCustomTransformer)

public:
    // The point count is the shorter list's length.
    RVCustomTransformer(
        const QList<QVariant>& x, const QList<QVariant>& y, QObject* parent = nullptr);
    RVCustomTransformer(QList<QVariant>&& x, QList<QVariant>&& y, QObject* parent = nullptr);
    // x the integers 0 to count - 1, y the values.
    RVCustomTransformer(const float* values, int count, QObject* parent = nullptr);
    // The options are not read: no points.
    explicit RVCustomTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVCustomTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVCustomTransformer(const RVCustomTransformer& other, QObject* parent = nullptr);
    // Leaves other without points.
    RVCustomTransformer(RVCustomTransformer&& other, QObject* parent = nullptr);
    ~RVCustomTransformer() override;

    RVCustomTransformer& operator=(const RVCustomTransformer& other);
    RVCustomTransformer& operator=(RVCustomTransformer&& other);
    bool operator==(const RVCustomTransformer& other) const;
    bool operator!=(const RVCustomTransformer& other) const { return !(*this == other); }

    QString getDescription() const override;
    RVCustomTransformer* clone(QObject* parent) const override;
    // Below the first x: the first y; at or above the last x: the last y.
    float getFloatFromInternal(float p_intValue, bool p_ignoreLimits = false) const override;
    // Outside the table, below the first y included: the last x.
    float getInternalFromFloat(float p_floatValue, bool p_ignoreLimits = false) const override;

    QList<QVariant> getX() const;
    QList<QVariant> getY() const;
    int getCount() const;

protected:
    RVCustomTransformer(RVCustomTransformerPrivate& dd, QObject* parent);
};
