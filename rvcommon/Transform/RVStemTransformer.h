#pragma once

#include "RVTransformer.h"

#include <QList>
#include <QStringList>

class RVStemTransformerPrivate;

// Converts through a constant table: an internal value is a row index (plus the table's offset),
// a display value finds the nearest entry of the selected unit column. Fixed texts may stand for
// every row, for 0 and for the largest float.
class RVCOMMON_EXPORT RVStemTransformer : public RVTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVStemTransformer)
    Q_PROPERTY(QStringList units READ getUnits CONSTANT)
    Q_PROPERTY(int unitIndex READ getUnitIndex WRITE setUnitIndex)

public:
    // Limits 0 and entry count - offset - 1.
    RVStemTransformer(
        const QList<QVariant>& table, int count, int offset, QObject* parent = nullptr);
    RVStemTransformer(QList<QVariant>&& table, int count, int offset, QObject* parent = nullptr);
    RVStemTransformer(const float* values, int count, int offset, QObject* parent = nullptr);
    // The fields as setOptions sets them; no options give an empty table.
    explicit RVStemTransformer(const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVStemTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVStemTransformer(const RVStemTransformer& other, QObject* parent = nullptr);
    // Leaves other as a transformer made from no options.
    RVStemTransformer(RVStemTransformer&& other, QObject* parent = nullptr);
    ~RVStemTransformer() override;

    RVStemTransformer& operator=(const RVStemTransformer& other);
    RVStemTransformer& operator=(RVStemTransformer&& other);
    bool operator==(const RVStemTransformer& other) const;
    bool operator!=(const RVStemTransformer& other) const { return !(*this == other); }

    QString getDescription() const override;
    RVStemTransformer* clone(QObject* parent) const override;
    // The selected unit; the null string without units.
    const QString& getUnitRef() const override;
    // "table", "units", "stringTable" name value tables; "reverse", "stringForIntMax",
    // "stringForZero". An absent key resets its field.
    void setOptions(const QHash<QString, QVariant>& options) override;
    // Selects the unit among the units; a unit of its own when there are none or only another.
    void setUnit(const QString& unit) override;
    void setUnitIndex(int index) override;
    float getFloatFromInternal(float p_intValue, bool p_ignoreLimits = false) const override;
    // The nearest row; a value halfway between two entries takes the later row.
    float getInternalFromFloat(float p_floatValue, bool p_ignoreLimits = false) const override;
    using RVTransformer::getStringFromFloat;
    QString getStringFromFloat(float p_floatValue, bool p_displaySign, bool p_displayUnit) override;
    QString getStringFromInternal(
        float p_intValue, bool p_displaySign, bool p_displayUnit) override;
    float getFloatFromString(const QString& p_stringValue, bool* p_ok = nullptr) const override;

    void setUnits(const QStringList& units);
    void setStringValues(const QStringList& values);
    // The entry of a row in the selected column, the position kept within the table.
    float getYForX(int row) const;
    bool updateReverseFromYValues();

    int getYCount() const;
    int getXCount() const;
    int getUnitIndex() const;
    bool isReverse() const;
    QStringList getUnits() const;
    QStringList getStringValues() const;
    QStringList& getUnitsRef();
    QStringList& getStringValuesRef();
    QString getStringForIntMax() const;
    QString getStringForZero() const;
    QString& getStringForIntMaxRef();
    QString& getStringForZeroRef();

protected:
    RVStemTransformer(RVStemTransformerPrivate& dd, QObject* parent);
};
