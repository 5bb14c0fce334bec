#include "ZrqElapsedClock.h"

namespace {

const ZrqElapsedClock::ManualTime* s_manualTime = nullptr;
// Counts the manual times ever made, so that a clock can tell whether its manual start belongs
// to the one that runs now.
quint64 s_manualGeneration = 0;

} // namespace

void ZrqElapsedClock::start()
{
    m_timer.start();
    if (s_manualTime) {
        m_manualStart = s_manualTime->now();
        m_manualGeneration = s_manualGeneration;
    } else {
        m_manualGeneration = 0;
    }
}

void ZrqElapsedClock::invalidate()
{
    m_timer.invalidate();
    m_manualGeneration = 0;
}

qint64 ZrqElapsedClock::elapsed() const
{
    // QElapsedTimer::elapsed is undefined on a timer that never started.
    if (!m_timer.isValid())
        return kNeverStarted;
    if (!s_manualTime)
        return m_timer.elapsed();
    const qint64 started = m_manualGeneration == s_manualGeneration ? m_manualStart : 0;
    return s_manualTime->now() - started;
}

ZrqElapsedClock::ManualTime::ManualTime()
{
    Q_ASSERT(!s_manualTime);
    s_manualTime = this;
    ++s_manualGeneration;
}

ZrqElapsedClock::ManualTime::~ManualTime()
{
    if (s_manualTime == this)
        s_manualTime = nullptr;
}

void ZrqElapsedClock::ManualTime::advance(qint64 ms)
{
    m_now += ms;
}
