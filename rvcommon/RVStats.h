#pragma once

#include "rvcommon_global.h"

#include <QDebug>

// Statistics over a series of values: the first one, the minimum (or bitwise AND), the maximum
// (or bitwise OR) and the sum.
struct RVStats
{
    int first = 0;
    int min = 0;
    int max = 0;
    float sum = 0;
};

struct RVStatsF
{
    float first = 0;
    float min = 0;
    float max = 0;
    float sum = 0;
};

// Adds a value to the statistics. The caller keeps stats and count between calls and starts
// with count 0; count grows with the first value and then only with summed values. The minimum
// flag wins over the AND flag and the maximum flag over the OR flag. difference (optional)
// receives the first change against the first value: first XOR value in a bitwise mode, else 1;
// stop (optional) is set when stopEarly asks to end on that change. stopEarly on a first value
// without a difference variable sets stop and leaves count at 0.
RVCOMMON_EXPORT void RVValueSetAppend(RVStats& stats, int value, bool stopEarly, bool keepMin,
    bool keepMax, bool keepAnd, bool keepOr, bool keepSum, int& count, int* difference, bool* stop);
// The same for floats without bitwise modes; difference becomes true on the first value that
// differs from the first one under Qt's fuzzy comparison.
RVCOMMON_EXPORT void RVValueSetFAppend(RVStatsF& stats, float value, bool stopEarly, bool keepMin,
    bool keepMax, bool keepSum, int& count, bool* difference, bool* stop);

// "{first,min,sum,max}".
RVCOMMON_EXPORT QDebug operator<<(QDebug debug, const RVStats& stats);
RVCOMMON_EXPORT QDebug operator<<(QDebug debug, const RVStatsF& stats);
