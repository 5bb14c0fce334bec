#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <memory>

// Holds a thread's event loop busy, as a long task on it would: a call queued to the thread that
// waits until released, so that what is queued to the thread after it waits behind it. The hold
// is released at the latest when this object goes, whatever the test's outcome.
class ThreadHold
{
public:
    explicit ThreadHold(QThread* thread) : m_gates(std::make_shared<Gates>())
    {
        // Lives on the held thread and goes there once released.
        auto* holder = new QObject;
        holder->moveToThread(thread);
        const std::shared_ptr<Gates> gates = m_gates;
        QMetaObject::invokeMethod(
            holder,
            [gates, holder] {
                gates->held.release();
                gates->released.acquire();
                holder->deleteLater();
            },
            Qt::QueuedConnection);
    }

    ~ThreadHold() { release(); }

    ThreadHold(const ThreadHold&) = delete;
    ThreadHold& operator=(const ThreadHold&) = delete;

    // True once the thread runs the hold; false when it has not within timeoutMs.
    bool waitHeld(int timeoutMs = 10000)
    {
        if (!m_held)
            m_held = m_gates->held.tryAcquire(1, timeoutMs);
        return m_held;
    }

    // Lets the thread go on; later calls do nothing.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gates->released.release();
    }

private:
    struct Gates
    {
        QSemaphore held;
        QSemaphore released;
    };

    std::shared_ptr<Gates> m_gates;
    bool m_held = false;
    bool m_released = false;
};
