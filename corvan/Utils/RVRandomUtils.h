#pragma once

#include "corvan_global.h"

// An int from lowest up to but not including highest, from QRandomGenerator::global(); lowest when
// both are equal. Callers pass lowest <= highest.
CORVAN_EXPORT int RVRandomIntBetween(int lowest, int highest);

// A float from a to b, both included, in 32768 steps of qrand(), so qsrand() makes runs repeatable.
CORVAN_EXPORT float RVRandomFloatBetween(float a, float b);

// True when a qrand() step from 0 to 1 is strictly greater than the threshold.
CORVAN_EXPORT bool RVRandomBoolWithThreshold(float threshold);
