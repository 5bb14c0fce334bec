#pragma once

#include "RVTransformer_p.h"

class RVCOMMON_EXPORT RVLogdBTransformerPrivate : public RVTransformerPrivate
{
public:
    RVLogdBTransformerPrivate() = default;
    RVLogdBTransformerPrivate(const RVLogdBTransformerPrivate& other) = default;
    RVLogdBTransformerPrivate& operator=(const RVLogdBTransformerPrivate& other) = default;
    ~RVLogdBTransformerPrivate() override;

    // The full-scale device value of a bit count: 8 and 24 bits have their own, every other
    // count takes the 16-bit value.
    static int maxIntValueForBitCount(int bitCount);

    int bitCount = 16;
    int maxIntValue = 32767;
    float minDBValue = -90.0f;
    bool reverse = false;
    float initialFactor = 1.0f;
    float finalFactor = 1.0f;
};
