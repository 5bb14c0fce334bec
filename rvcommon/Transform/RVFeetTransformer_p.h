/*
 * Gives the feet transformer a private type of its own, which adds no fields to the affine
 * private.
 */
#pragma once

#include "RVAffineTransformer_p.h"

class RVCOMMON_EXPORT RVFeetTransformerPrivate : public RVAffineTransformerPrivate
{
public:
    RVFeetTransformerPrivate() = default;
    RVFeetTransformerPrivate(const RVFeetTransformerPrivate& other) = default;
    RVFeetTransformerPrivate& operator=(const RVFeetTransformerPrivate& other) = default;
    ~RVFeetTransformerPrivate() override;
};
