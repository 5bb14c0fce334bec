#pragma once

#include <QDateTime>

// The current date and time as the device model reads it for its texts. Tests fix it with
// ManualNow, so that texts relative to today can be checked at any moment of the day.
class ZrqWallClock
{
public:
    // The system's local date and time, or the manual one while a ManualNow lives.
    static QDateTime now();

    // While an instance lives, now() gives the date and time it holds. One instance at a time.
    class ManualNow
    {
    public:
        explicit ManualNow(const QDateTime& now);
        ~ManualNow();
        ManualNow(const ManualNow&) = delete;
        ManualNow& operator=(const ManualNow&) = delete;

        void set(const QDateTime& now) { m_now = now; }
        QDateTime now() const { return m_now; }

    private:
        QDateTime m_now;
    };
};
