#pragma once

#include "RVTransformer_p.h"

#include <QStringList>
#include <QVector>

class RVCOMMON_EXPORT RVStringTransformerPrivate : public RVTransformerPrivate
{
public:
    RVStringTransformerPrivate() = default;
    RVStringTransformerPrivate(const RVStringTransformerPrivate& other) = default;
    RVStringTransformerPrivate& operator=(const RVStringTransformerPrivate& other) = default;
    ~RVStringTransformerPrivate() override;

    // Stored and compared only.
    int count = 0;
    // The device values in list order, when they are not 0, 1, 2 ...
    QVector<int> intValues;
    QStringList stringValues;
    bool shouldLocalize = false;
    // printf pattern of the translation key; takes precedence over the string values.
    QString localizedFormat;
    // Empty for "RVLocalizable".
    QString localTable;

    void applyOptions(const QHash<QString, QVariant>& options);
};
