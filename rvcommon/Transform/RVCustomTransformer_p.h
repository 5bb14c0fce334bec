/*
 * Stores the point table behind a custom transformer, two lists matched by index plus the number
 * of points in use, on top of the base private's fields.
 */
#pragma once

#include "RVTransformer_p.h"

#include <QList>
#include <QVariant>

class RVCOMMON_EXPORT RVCustomTransformerPrivate : public RVTransformerPrivate
{
public:
    RVCustomTransformerPrivate() = default;
    RVCustomTransformerPrivate(const RVCustomTransformerPrivate& other) = default;
    RVCustomTransformerPrivate& operator=(const RVCustomTransformerPrivate& other) = default;
    ~RVCustomTransformerPrivate() override;

    QList<QVariant> x;
    QList<QVariant> y;
    // Points used, at most the length of either list.
    int count = 0;
};
