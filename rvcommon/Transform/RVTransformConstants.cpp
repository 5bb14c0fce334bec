/*
 * Converts between floats and the scaled integer counts of each raw type, and looks up transform
 * descriptions and value tables by name. Floats outside the int range saturate instead of
 * overflowing, and an unknown name gives a null result or the identity transform.
 */
#include "RVTransformConstants.h"

#include "RVIDUtils.h"

#include <cmath>
#include <limits>

namespace RVTransformConstants {

namespace {

constexpr int kStorageKindBits = 0xFF;
constexpr int kIntKind = 0;
constexpr int kContainerKind = 3;

constexpr int kDBFloor = -13801;
constexpr int kLowestExactDB = -13800;
// Below -138.01, and * 100 truncates to a value the floor then lifts back to kDBFloor.
constexpr float kBelowDBFloor = -138.02f;

int storageKind(RVRawType type)
{
    return static_cast<int>(type) & kStorageKindBits;
}

// Truncation toward zero without the undefined conversion of values outside int.
int truncatedToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // 2 to the power 31 is exact in float while the largest int is not, hence the test at the
    // first value too big.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

// Types are related when their low eight bits agree; higher bits are ignored.
bool RVRawTypeDerives(RVRawType a, RVRawType b)
{
    return storageKind(a) == storageKind(b);
}

bool RVRawTypeIsAnInt(RVRawType type)
{
    return storageKind(type) == kIntKind;
}

bool RVRawTypeIsAContainer(RVRawType type)
{
    return storageKind(type) == kContainerKind;
}

// Float arithmetic throughout: the same products in double truncate some values one lower.
float RVSCPToFloat(int count, RVRawType type)
{
    switch (type) {
    case RVRawTypeDB:
        if (count < kLowestExactDB)
            return kBelowDBFloor;
        return static_cast<float>(count) / 100.0f;
    case RVRawTypeImpedance:
        return static_cast<float>(count) / 100.0f;
    case RVRawTypeTime:
    case RVRawTypeQ:
    case RVRawTypeRatio:
        return static_cast<float>(count) / 1000.0f;
    default:
        return static_cast<float>(count);
    }
}

// A time of 1.5 becomes 1500; any fraction left after scaling is cut off, not rounded.
int RVSCPFromFloat(float value, RVRawType type)
{
    switch (type) {
    case RVRawTypeDB: {
        const int count = truncatedToInt(value * 100.0f);
        return count < kDBFloor ? kDBFloor : count;
    }
    case RVRawTypeImpedance:
        return truncatedToInt(value * 100.0f);
    case RVRawTypeTime:
    case RVRawTypeQ:
    case RVRawTypeRatio:
        return truncatedToInt(value * 1000.0f);
    default:
        return truncatedToInt(value);
    }
}

// Level 126 gives 0. Widening keeps the subtraction from overflowing near the smallest int.
float RVSCPLevelToFloat(int level)
{
    return static_cast<float>(static_cast<qint64>(level) - 126);
}

const QString& RVTransformKeyFromName(RVTransformName name)
{
    if (name < 0 || name >= kRVTransformNameCount)
        return kRVNullString;
    // Indexed by the enum value, so the descriptors must stand in enum order.
    return kRVTransformDescrs[name].key;
}

const QString& RVTransformTypeForName(RVTransformName name)
{
    if (name < 0 || name >= kRVTransformNameCount)
        return kRVNullString;
    return kRVTransformDescrs[name].className;
}

// An unknown key also answers identity, so that result does not prove a match.
RVTransformName RVTransformNameFromKey(const QString& key)
{
    if (key.isEmpty())
        return RVTransformIdentity;
    for (const RVTransformDescr& descr : kRVTransformDescrs) {
        if (descr.key == key)
            return static_cast<RVTransformName>(descr.name);
    }
    return RVTransformIdentity;
}

// The pointer leads into the shared table itself, so callers must not delete it and have to test
// for null.
const RVValueTable* RVValueTableForKey(const QString& name)
{
    for (const RVValueTable& table : kRVValueTables) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

} // namespace RVTransformConstants
