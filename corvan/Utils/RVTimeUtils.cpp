/*
 * Splits a millisecond count into clock fields: 3661001 becomes 01:01:01.001.
 */
#include "RVTimeUtils.h"

QTime getTimeFromMs(int ms)
{
    QTime time;
    time.setHMS(ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
    return time;
}
