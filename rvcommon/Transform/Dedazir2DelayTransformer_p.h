/*
 * Extends the affine state with the unit list and the index of the chosen unit; the defaulted
 * copies carry both, which copying a transformer relies on.
 */
#pragma once

#include "RVAffineTransformer_p.h"
#include "RVDelayUnits_p.h"

class RVCOMMON_EXPORT Dedazir2DelayTransformerPrivate : public RVAffineTransformerPrivate
{
public:
    Dedazir2DelayTransformerPrivate() = default;
    Dedazir2DelayTransformerPrivate(const Dedazir2DelayTransformerPrivate& other) = default;
    Dedazir2DelayTransformerPrivate& operator=(const Dedazir2DelayTransformerPrivate& other)
        = default;
    ~Dedazir2DelayTransformerPrivate() override;

    int unitIndex = 0;
    QStringList units = RVTransformerDetail::defaultDelayUnits();
};
