/*
 * Keeps a running record of samples that a caller can cut into periods. A record starts from one
 * value, grows by folding in further ones and, at a cut, is copied out and restarted from its last
 * value, which therefore counts in both periods.
 */
#include "RVProxyParamStats.h"

#include <algorithm>

namespace RVProxyParamStats {

namespace {

constexpr int kNoValue = -1;

void resetToValue(RVProxyParamStatistics& stats, int v)
{
    stats.min = v;
    stats.max = v;
    stats.sum = v;
    stats.last = v;
    // After a reset to -1 the record equals RVProxyParamStatisticsNone, so the next update starts
    // afresh.
    stats.count = v == kNoValue ? 0 : 1;
}

} // namespace

RVProxyParamStatistics RVProxyParamStatisticsMake(int min, int max, int sum, int count)
{
    // The struct holds count before sum, the reverse of the parameters.
    return RVProxyParamStatistics {min, max, count, sum, kNoValue};
}

RVProxyParamStatistics* RVProxyParamStatisticsCreate(int v)
{
    auto* stats = new RVProxyParamStatistics(RVProxyParamStatisticsNone);
    resetToValue(*stats, v);
    return stats;
}

void RVProxyParamStatisticsRelease(RVProxyParamStatistics* stats)
{
    delete stats;
}

RVProxyParamStatistics* RVProxyParamStatisticsUpdate(RVProxyParamStatistics* stats, int v)
{
    if (!stats)
        return nullptr;
    if (stats->count == 0) {
        resetToValue(*stats, v);
        return stats;
    }
    stats->last = v;
    stats->max = std::max(stats->max, v);
    stats->min = std::min(stats->min, v);
    stats->count = static_cast<qint32>(static_cast<quint32>(stats->count) + 1u);
    // A 32-bit record: a sum past the int range wraps rather than overflowing.
    stats->sum = static_cast<qint32>(static_cast<quint32>(stats->sum) + static_cast<quint32>(v));
    return stats;
}

RVProxyParamStatistics* RVProxyParamStatisticsResetToValue(RVProxyParamStatistics* stats, int v)
{
    if (stats)
        resetToValue(*stats, v);
    return stats;
}

RVProxyParamStatistics* RVProxyParamStatisticsGetAndReset(
    RVProxyParamStatistics* stats, RVProxyParamStatistics* out)
{
    if (!stats) {
        if (out)
            *out = RVProxyParamStatisticsNone;
        return nullptr;
    }
    if (out)
        *out = *stats;
    // After samples 3, 7 and 5, out has count 3 and sum 15, while the record restarts with 5 in
    // every value field and count 1.
    resetToValue(*stats, stats->last);
    return stats;
}

} // namespace RVProxyParamStats
