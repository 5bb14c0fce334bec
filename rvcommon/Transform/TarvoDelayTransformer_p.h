/*
 * Extends the affine settings with the list of delay units and the index of the chosen one; the
 * defaulted copy operations carry both along.
 */
#pragma once

#include "RVAffineTransformer_p.h"
#include "RVDelayUnits_p.h"

class RVCOMMON_EXPORT TarvoDelayTransformerPrivate : public RVAffineTransformerPrivate
{
public:
    TarvoDelayTransformerPrivate() = default;
    TarvoDelayTransformerPrivate(const TarvoDelayTransformerPrivate& other) = default;
    TarvoDelayTransformerPrivate& operator=(const TarvoDelayTransformerPrivate& other) = default;
    ~TarvoDelayTransformerPrivate() override;

    int unitIndex = 0;
    QStringList units = RVTransformerDetail::defaultDelayUnits();
};
