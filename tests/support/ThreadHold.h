#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

// A place where code on another thread waits until the test lets it go: that code runs, once,
// the function waiter() gives; waitHeld() tells the test it got there, and release() lets it go
// on. The hold is released at the latest when this object goes, whatever the test's outcome.
class Hold
{
public:
    Hold() : m_gates(std::make_shared<Gates>()) { }

    ~Hold() { release(); }

    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Shares the hold's state: the waiting code may outlive the hold.
    std::function<void()> waiter() const
    {
        return [gates = m_gates] {
            gates->held.release();
            gates->released.acquire();
        };
    }

    // True once the code waits in the hold; false when it has not within timeoutMs.
    bool waitHeld(int timeoutMs = 10000)
    {
        if (!m_held)
            m_held = m_gates->held.tryAcquire(1, timeoutMs);
        return m_held;
    }

    // Lets the code go on; later calls do nothing.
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

// Holds a thread's event loop busy, as a long task on it would: a call queued to the thread that
// waits until released, so that what is queued to the thread after it waits behind it.
class ThreadHold : public Hold
{
public:
    explicit ThreadHold(QThread* thread)
    {
        // Lives on the held thread and goes there once released.
        auto* holder = new QObject;
        holder->moveToThread(thread);
        QMetaObject::invokeMethod(
            holder,
            [wait = waiter(), holder] {
                wait();
                holder->deleteLater();
            },
            Qt::QueuedConnection);
    }
};
