#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <limits>

// Time since the last local edit of a group of settings, for the edit rule: a device value is
// applied only once the clock shows enough time since the user's last change. A clock that was
// never started reads as long elapsed. Clocks belong to the GUI thread.
//
// Tests replace the time of every clock with one they advance by hand (ManualTime), so that the
// last millisecond before a limit can be checked without sleeping.
class ZrqElapsedClock
{
public:
    static constexpr qint64 kNeverStarted = std::numeric_limits<qint64>::max();

    // Starts, or restarts, the clock.
    void start();
    // Back to the never-started state.
    void invalidate();
    bool isStarted() const { return m_timer.isValid(); }
    // Milliseconds since start; kNeverStarted when not started.
    qint64 elapsed() const;
    // True when at least ms milliseconds have passed since start, or the clock never started.
    bool hasElapsed(qint64 ms) const { return elapsed() >= ms; }

    // While an instance lives, every clock reads the time it gives instead of the system's
    // monotonic clock; the time starts at 0 and moves only by advance. Clocks started before it
    // read as started at its time 0. One instance at a time.
    class ManualTime
    {
    public:
        ManualTime();
        ~ManualTime();
        ManualTime(const ManualTime&) = delete;
        ManualTime& operator=(const ManualTime&) = delete;

        void advance(qint64 ms);
        qint64 now() const { return m_now; }

    private:
        qint64 m_now = 0;
    };

private:
    QElapsedTimer m_timer;
    // Manual time at start, valid for the manual time of generation m_manualGeneration.
    qint64 m_manualStart = 0;
    quint64 m_manualGeneration = 0;
};
