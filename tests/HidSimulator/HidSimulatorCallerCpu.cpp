#include "HidSimulatorCallerCpu.h"

#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

HidSimulatorCallerCpuEntry hidsim_caller_cpu[HidSimulatorCallerCpu::kEntries];

namespace HidSimulatorCallerCpu {

namespace {

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The calling thread's entry and the span being counted. Only this thread writes its entry's
// counts; readers may look at any time.
struct ThisThread
{
    HidSimulatorCallerCpuEntry* entry = nullptr;
    bool looked = false;
    int depth = 0;
    // The thread's CPU clock where the span being counted began.
    qint64 since = 0;

    ~ThisThread()
    {
        if (entry)
            entry->thread.store(0, std::memory_order_release);
    }

    // Claimed at the first call: the counts start at 0 before the thread id shows.
    HidSimulatorCallerCpuEntry* claim()
    {
        if (looked)
            return entry;
        looked = true;
        for (HidSimulatorCallerCpuEntry& candidate : hidsim_caller_cpu) {
            qint64 free = 0;
            if (candidate.thread.compare_exchange_strong(free, -1, std::memory_order_acquire)) {
                candidate.cpuNs.store(0, std::memory_order_relaxed);
                candidate.waitNs.store(0, std::memory_order_relaxed);
                candidate.calls.store(0, std::memory_order_relaxed);
                candidate.waits.store(0, std::memory_order_relaxed);
                candidate.thread.store(qint64(syscall(SYS_gettid)), std::memory_order_release);
                entry = &candidate;
                break;
            }
        }
        return entry;
    }

    void add(std::atomic<qint64>& count, qint64 now)
    {
        count.store(
            count.load(std::memory_order_relaxed) + (now - since), std::memory_order_relaxed);
        since = now;
    }
};

thread_local ThisThread t_thread;

} // namespace

Call::Call()
{
    if (t_thread.depth++ > 0 || !t_thread.claim())
        return;
    t_thread.entry->calls.fetch_add(1, std::memory_order_relaxed);
    t_thread.since = threadCpuNs();
}

Call::~Call()
{
    if (--t_thread.depth > 0 || !t_thread.entry)
        return;
    t_thread.add(t_thread.entry->cpuNs, threadCpuNs());
}

Wait::Wait()
{
    if (t_thread.depth == 0 || !t_thread.entry)
        return;
    t_thread.add(t_thread.entry->cpuNs, threadCpuNs());
    t_thread.entry->waits.fetch_add(1, std::memory_order_relaxed);
}

Wait::~Wait()
{
    if (t_thread.depth > 0 && t_thread.entry)
        t_thread.add(t_thread.entry->waitNs, threadCpuNs());
}

} // namespace HidSimulatorCallerCpu
