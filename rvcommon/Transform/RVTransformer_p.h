#pragma once

#include "RVTransformConstants.h"
#include "rvcommon_global.h"

#include <QString>

#include <climits>
#include <cmath>

// Settings shared by every transformer. Each transformer class keeps its own settings in a class
// derived from this one; copying and assigning through a class's own type copies the fields of
// that level and of its bases only.
class RVCOMMON_EXPORT RVTransformerPrivate
{
public:
    RVTransformerPrivate() = default;
    RVTransformerPrivate(const RVTransformerPrivate& other) = default;
    RVTransformerPrivate& operator=(const RVTransformerPrivate& other) = default;
    virtual ~RVTransformerPrivate();

    RVTransformConstants::RVTransformName name = RVTransformConstants::RVTransformIdentity;
    QString key;
    QString unit;
    int resolution = -1;
    int precision = 0;
    int minimum = INT_MIN;
    int maximum = INT_MAX;
    bool allowsMilli = false;
    bool allowsKilo = false;
    bool linear = false;
};

namespace RVTransformerDetail {

// Truncation toward zero; NaN gives 0 and values outside int are clamped to it.
inline int truncatedToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// The limits: NaN, which no comparison bounds, gives the minimum.

// Lowers to the maximum, then raises to the minimum: the minimum wins when the two cross.
inline float loweredThenRaised(float value, int minimum, int maximum)
{
    if (std::isnan(value))
        return static_cast<float>(minimum);
    if (value > static_cast<float>(maximum))
        value = static_cast<float>(maximum);
    if (value < static_cast<float>(minimum))
        value = static_cast<float>(minimum);
    return value;
}

// Raises to the minimum, then lowers to the maximum: the maximum wins when the two cross.
inline float raisedThenLowered(float value, int minimum, int maximum)
{
    if (std::isnan(value))
        return static_cast<float>(minimum);
    if (value < static_cast<float>(minimum))
        value = static_cast<float>(minimum);
    if (value > static_cast<float>(maximum))
        value = static_cast<float>(maximum);
    return value;
}

// Exchanges the fields of the level T (and its bases) of two private objects.
template<typename T>
void exchangeFields(T& a, T& b)
{
    T kept = a;
    a = b;
    b = kept;
}

} // namespace RVTransformerDetail
