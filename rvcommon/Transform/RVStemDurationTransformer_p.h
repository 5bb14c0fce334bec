/*
 * Adds no fields to the stem private data it extends; copying stays memberwise, and only the
 * destructor is defined out of line.
 */
#pragma once

#include "RVStemTransformer_p.h"

class RVCOMMON_EXPORT RVStemDurationTransformerPrivate : public RVStemTransformerPrivate
{
public:
    RVStemDurationTransformerPrivate() = default;
    RVStemDurationTransformerPrivate(const RVStemDurationTransformerPrivate& other) = default;
    RVStemDurationTransformerPrivate& operator=(const RVStemDurationTransformerPrivate& other)
        = default;
    ~RVStemDurationTransformerPrivate() override;
};
