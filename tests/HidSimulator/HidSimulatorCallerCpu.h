#pragma once

#include "hidsimulator_global.h"

#include <QtGlobal>

#include <atomic>

// The CPU time the simulator spends on the threads that call it: the hidapi functions run on the
// caller's thread, so a measurement of the caller would count the simulated bridge and device as
// its own. Each thread that calls in has an entry in a table exported under kSymbol, from its
// first call until it ends (then the entry is free for another thread). A measurement reads the
// table in its own process, or from another process's memory: it is plain data, kEntries entries
// of five 64-bit integers each.
struct HidSimulatorCallerCpuEntry
{
    // The caller's thread id as the kernel gives it (/proc/<pid>/task/<id>); 0: free, -1: being
    // claimed.
    std::atomic<qint64> thread {0};
    // CPU time on the thread's clock inside the hidapi functions, the waits below left out.
    std::atomic<qint64> cpuNs {0};
    // CPU time inside waits that stand for the blocking of a real bridge's calls (a read that
    // waits for a report): the caller's, as it would be on a real bridge.
    std::atomic<qint64> waitNs {0};
    // hidapi calls made, and waits in them.
    std::atomic<qint64> calls {0};
    std::atomic<qint64> waits {0};
};
static_assert(sizeof(HidSimulatorCallerCpuEntry) == 5 * sizeof(qint64),
    "the table is read as plain 64-bit integers");

namespace HidSimulatorCallerCpu {

constexpr int kEntries = 64;
constexpr const char* kSymbol = "hidsim_caller_cpu";

// Counts the calling thread's CPU time from here to the end of the scope as the simulator's; put
// at the top of every hidapi function. Nested scopes count once. A thread that finds no free
// entry is not counted.
class Call
{
public:
    Call();
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

// Inside a Call: a wait that stands for a real bridge's blocking. Its CPU time (the kernel's
// work to put the thread to sleep and wake it) goes to waitNs rather than cpuNs.
class Wait
{
public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
};

} // namespace HidSimulatorCallerCpu

extern "C" HIDSIMULATOR_EXPORT HidSimulatorCallerCpuEntry
    hidsim_caller_cpu[HidSimulatorCallerCpu::kEntries];
