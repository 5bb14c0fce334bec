/*
 * Provides stateless helpers for tri-state bit masks, counted strings from one localization table,
 * and three-way comparison, plus one global flag.
 */
#include "RVCommonConstants.h"

namespace {

const QString kLocalizableTableName = QStringLiteral("RVLocalizable");

} // namespace

namespace RVCommonConstants {

bool kRVScreenshotMode = false;

} // namespace RVCommonConstants

void RVBoolSetAtIndexMask(int& onMask, int& warningMask, int bits, CorvanConstants::RVBOOL value)
{
    // With both masks at 1 and bits 4, RVYES gives 5 and 1, a warning 5 and 5, and RVNO 1 and 1.
    switch (value) {
    case CorvanConstants::RVNO:
        onMask &= ~bits;
        warningMask &= ~bits;
        break;
    case CorvanConstants::RVYES:
        onMask |= bits;
        warningMask &= ~bits;
        break;
    default:
        onMask |= bits;
        warningMask |= bits;
        break;
    }
}

QString RVNumberedLocalizedString(const QString& key, int count)
{
    return CorvanConstants::qNumberedLocalizedString(key, count, kLocalizableTableName);
}

// Compares instead of subtracting, as a - b can overflow for operands of opposite sign.
int RVCompare(int a, int b)
{
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

int RVCompare(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    return b < a ? 1 : -1;
}
