/*
 * Holds slope and offset of the affine transformer; the defaults form the identity line, which
 * leaves a value unchanged.
 */
#pragma once

#include "RVTransformer_p.h"

class RVCOMMON_EXPORT RVAffineTransformerPrivate : public RVTransformerPrivate
{
public:
    RVAffineTransformerPrivate() = default;
    RVAffineTransformerPrivate(const RVAffineTransformerPrivate& other) = default;
    RVAffineTransformerPrivate& operator=(const RVAffineTransformerPrivate& other) = default;
    ~RVAffineTransformerPrivate() override;

    float a = 1.0f;
    float b = 0.0f;
};
