#pragma once

#include <QObject>
#include <QtTest>

#include <atomic>
#include <memory>

// Counts a signal that another thread emits. QSignalSpy would append to its unguarded list on
// that thread while the test reads it here; the count is an atomic shared with the connection,
// which may still be running when the counter goes.
class CrossThreadCount
{
public:
    template<typename Sender, typename Signal>
    CrossThreadCount(const Sender* sender, Signal signal)
    {
        QObject::connect(
            sender, signal, &m_context, [count = m_count] { ++*count; }, Qt::DirectConnection);
    }

    CrossThreadCount(const CrossThreadCount&) = delete;
    CrossThreadCount& operator=(const CrossThreadCount&) = delete;

    int count() const { return m_count->load(); }

    // True once the signal has come again, within the time-out.
    bool wait(int timeoutMs = 5000) const
    {
        const int before = count();
        return QTest::qWaitFor([&] { return count() > before; }, timeoutMs);
    }

private:
    const std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
    QObject m_context;
};
