#pragma once

#include "corvan_global.h"

#include <QTime>

// The duration as a time of day; hours are not wrapped, so 24 h or more, and any negative
// duration, give an invalid QTime.
CORVAN_EXPORT QTime getTimeFromMs(int ms);
