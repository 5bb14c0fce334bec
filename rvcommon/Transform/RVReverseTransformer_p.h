/*
 * Holds the coefficients of the reciprocal formula; their initial values match the defaults
 * readOptions uses for absent keys, so keep both in step.
 */
#pragma once

#include "RVTransformer_p.h"

class RVCOMMON_EXPORT RVReverseTransformerPrivate : public RVTransformerPrivate
{
public:
    RVReverseTransformerPrivate() = default;
    RVReverseTransformerPrivate(const RVReverseTransformerPrivate& other) = default;
    RVReverseTransformerPrivate& operator=(const RVReverseTransformerPrivate& other) = default;
    ~RVReverseTransformerPrivate() override;

    float a = 1.0f;
    float b = 1.0f;
    float c = 0.0f;
};
