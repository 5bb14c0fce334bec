/*
 * Serves the time through one pointer shared by the file: while a ManualNow is registered there,
 * its held value replaces the system clock.
 */
#include "ZrqWallClock.h"

namespace {

const ZrqWallClock::ManualNow* s_manualNow = nullptr;

} // namespace

QDateTime ZrqWallClock::now()
{
    return s_manualNow ? s_manualNow->now() : QDateTime::currentDateTime();
}

ZrqWallClock::ManualNow::ManualNow(const QDateTime& now) : m_now(now)
{
    Q_ASSERT(!s_manualNow);
    s_manualNow = this;
}

ZrqWallClock::ManualNow::~ManualNow()
{
    if (s_manualNow == this)
        s_manualNow = nullptr;
}
