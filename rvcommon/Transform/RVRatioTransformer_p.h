/*
 * Adds no fields to the stem transformer's private data; it gives the ratio transformer a private
 * type of its own.
 */
#pragma once

#include "RVStemTransformer_p.h"

class RVRatioTransformerPrivate : public RVStemTransformerPrivate
{
public:
    RVRatioTransformerPrivate() = default;
    RVRatioTransformerPrivate(const RVRatioTransformerPrivate& other) = default;
    RVRatioTransformerPrivate& operator=(const RVRatioTransformerPrivate& other) = default;
    ~RVRatioTransformerPrivate() override;
};
