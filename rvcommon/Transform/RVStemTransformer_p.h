#pragma once

#include "RVTransformer_p.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class RVCOMMON_EXPORT RVStemTransformerPrivate : public RVTransformerPrivate
{
public:
    RVStemTransformerPrivate() = default;
    RVStemTransformerPrivate(const RVStemTransformerPrivate& other) = default;
    RVStemTransformerPrivate& operator=(const RVStemTransformerPrivate& other) = default;
    ~RVStemTransformerPrivate() override;

    // Row by row: the entry of row r in column c is at r * unitCount + c.
    QList<QVariant> table;
    int entryCount = 0;
    int offset = 0;
    int rowCount = 0;
    int unitCount = 1;
    int unitIndex = 0;
    QStringList units;
    QStringList stringValues;
    QString stringForIntMax;
    QString stringForZero;
    bool reverse = false;

    // Shared by the constructors and the setters, so options give the same result both ways.
    void applyOptions(const QHash<QString, QVariant>& options);
    void applyUnits(const QStringList& newUnits);
    void selectUnitIndex(int index);
    float entryAt(int position) const;
    float yForX(int row) const;
};
