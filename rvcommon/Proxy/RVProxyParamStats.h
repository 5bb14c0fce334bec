#pragma once

#include "rvcommon_global.h"

#include <QObject>

// Running statistics of a parameter's actual values; -1 marks a field without a value.
struct RVProxyParamStatistics
{
    qint32 min;
    qint32 max;
    qint32 count;
    qint32 sum;
    qint32 last;
};

namespace RVProxyParamStats {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

constexpr RVProxyParamStatistics RVProxyParamStatisticsNone = {-1, -1, 0, -1, -1};

// last is -1: the record holds no last sample.
RVCOMMON_EXPORT RVProxyParamStatistics RVProxyParamStatisticsMake(
    int min, int max, int sum, int count);
// A record on the heap holding v alone (count 0 when v is -1); release it with
// RVProxyParamStatisticsRelease.
RVCOMMON_EXPORT RVProxyParamStatistics* RVProxyParamStatisticsCreate(int v);
RVCOMMON_EXPORT void RVProxyParamStatisticsRelease(RVProxyParamStatistics* stats);
// Folds v into the record. A record without samples (count 0) is reset to v instead, so that
// its -1 markers are not taken for values.
RVCOMMON_EXPORT RVProxyParamStatistics* RVProxyParamStatisticsUpdate(
    RVProxyParamStatistics* stats, int v);
RVCOMMON_EXPORT RVProxyParamStatistics* RVProxyParamStatisticsResetToValue(
    RVProxyParamStatistics* stats, int v);
// Copies the record into out and starts the next period with its last value; a null record
// gives RVProxyParamStatisticsNone and null.
RVCOMMON_EXPORT RVProxyParamStatistics* RVProxyParamStatisticsGetAndReset(
    RVProxyParamStatistics* stats, RVProxyParamStatistics* out);

} // namespace RVProxyParamStats
