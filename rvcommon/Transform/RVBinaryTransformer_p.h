/*
 * Holds the state of a binary transformer: the fields of the base private plus a digit count, 8 by
 * default.
 */
#pragma once

#include "RVTransformer_p.h"

class RVCOMMON_EXPORT RVBinaryTransformerPrivate : public RVTransformerPrivate
{
public:
    RVBinaryTransformerPrivate() = default;
    RVBinaryTransformerPrivate(const RVBinaryTransformerPrivate& other) = default;
    RVBinaryTransformerPrivate& operator=(const RVBinaryTransformerPrivate& other) = default;
    ~RVBinaryTransformerPrivate() override;

    int bitCount = 8;
};
