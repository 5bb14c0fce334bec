#include "RVRandomUtils.h"

#include <QRandomGenerator>

namespace {

// qrand() tops out at 32767 on Windows; elsewhere RAND_MAX is larger, so keep the low 15 bits to
// give the same range everywhere.
constexpr int kRandomSteps = 32767;

long double randomUnit()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const int q = qrand() & kRandomSteps;
    QT_WARNING_POP
    return static_cast<long double>(q) / kRandomSteps;
}

} // namespace

int RVRandomIntBetween(int lowest, int highest)
{
    // QRandomGenerator::bounded(lowest, highest), done on unsigned words so that a wide range
    // does not overflow.
    const quint32 range = quint32(highest) - quint32(lowest);
    const quint32 r = QRandomGenerator::global()->generate();
    const quint32 offset = quint32((quint64(range) * r) >> 32);
    return int(quint32(lowest) + offset);
}

float RVRandomFloatBetween(float a, float b)
{
    const long double from = a;
    const long double to = b;
    return static_cast<float>(from + randomUnit() * (to - from));
}

bool RVRandomBoolWithThreshold(float threshold)
{
    return randomUnit() > static_cast<long double>(threshold);
}
