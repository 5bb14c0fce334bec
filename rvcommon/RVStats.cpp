/*
 * Folds one value at a time into a running record of first value, minimum, maximum and sum, and
 * reports when a value departs from the first one. The caller owns the record, the count, the
 * difference and the stop flag and passes the same ones to each call; a count of 0 makes the next
 * value start the record afresh. Both record types print through one template.
 */
#include "RVStats.h"

#include <QString>

namespace {

void setStop(bool* stop)
{
    if (stop)
        *stop = true;
}

QString numberText(int value)
{
    return QString::number(value);
}

QString numberText(float value)
{
    return QString::number(value, 'g', 6);
}

// No blank follows the record; the stream's own spacing resumes for the items after it.
template<typename Stats>
QDebug writeStats(QDebug debug, const Stats& stats)
{
    const bool spaced = debug.autoInsertSpaces();
    // The sum comes before the maximum here, unlike the field order of the structs.
    const QString text = QStringLiteral("{%1,%2,%3,%4}")
                             .arg(numberText(stats.first), numberText(stats.min),
                                 numberText(stats.sum), numberText(stats.max));
    debug.setAutoInsertSpaces(false);
    // A const char* prints without the quotes QDebug puts around a QString.
    debug << qUtf8Printable(text);
    debug.setAutoInsertSpaces(spaced);
    return debug;
}

} // namespace

void RVValueSetAppend(RVStats& stats, int value, bool stopEarly, bool keepMin, bool keepMax,
    bool keepAnd, bool keepOr, bool keepSum, int& count, int* difference, bool* stop)
{
    if (count == 0) {
        stats.first = value;
        stats.min = value;
        stats.max = value;
        stats.sum = static_cast<float>(value);
        // With no difference to look for, an early-stopping caller is done after one value; count
        // stays 0, so another call would start over.
        if (stopEarly && !difference) {
            setStop(stop);
            return;
        }
        count = 1;
        return;
    }

    // Minimum and AND share one field: after 6 and 3 the minimum is 3, the AND 2.
    if (keepMin)
        stats.min = qMin(stats.min, value);
    else if (keepAnd)
        stats.min &= value;
    if (keepMax)
        stats.max = qMax(stats.max, value);
    else if (keepOr)
        stats.max |= value;
    // Without keepSum the count stays at 1 and only marks the record as started.
    if (keepSum) {
        stats.sum += static_cast<float>(value);
        ++count;
    }

    // Nothing here resets *difference, so it must be 0 when a series starts. First 6, then 3 gives
    // 5 in a bitwise mode, and later values leave that 5 alone.
    if (difference && *difference == 0 && value != stats.first) {
        *difference = (keepAnd || keepOr) ? (stats.first ^ value) : 1;
        if (stopEarly)
            setStop(stop);
    }
}

void RVValueSetFAppend(RVStatsF& stats, float value, bool stopEarly, bool keepMin, bool keepMax,
    bool keepSum, int& count, bool* difference, bool* stop)
{
    if (count == 0) {
        stats.first = value;
        stats.min = value;
        stats.max = value;
        stats.sum = value;
        if (stopEarly && !difference) {
            setStop(stop);
            return;
        }
        count = 1;
        return;
    }

    if (keepMin)
        stats.min = qMin(stats.min, value);
    if (keepMax)
        stats.max = qMax(stats.max, value);
    if (keepSum) {
        stats.sum += value;
        ++count;
    }

    if (difference && !*difference && !qFuzzyCompare(value, stats.first)) {
        *difference = true;
        if (stopEarly)
            setStop(stop);
    }
}

QDebug operator<<(QDebug debug, const RVStats& stats)
{
    return writeStats(debug, stats);
}

QDebug operator<<(QDebug debug, const RVStatsF& stats)
{
    return writeStats(debug, stats);
}
