#pragma once

#include <QObject>

#include <atomic>
#include <memory>

// Counts a signal that another thread emits. QSignalSpy would append to its unguarded list on
// that thread while the test reads it here; the count is an atomic shared with the connection,
// which may still be running when the counter goes. There is no wait for the signal "again": it
// would count from the moment it is called, and the other thread may have emitted between the
// step that causes the signal and that call. Wait for the count the step must reach.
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

private:
    const std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
    QObject m_context;
};
