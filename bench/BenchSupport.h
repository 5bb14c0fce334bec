#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/types.h>

// Shared pieces of the benchmarks.
namespace BenchSupport {

// True under ctest (ORVI_BENCH_QUICK set): each case runs a small workload, only to show that it
// still runs.
bool quick();

// CPU time (user + system) of this process in seconds.
double cpuSeconds();
// One thread's account from the scheduler: its CPU time in nanoseconds (the tick fields of
// /proc/<pid>/stat are only 10 ms fine: a tenth of a percent over a 10 s window), how often it
// went to sleep of its own accord, each time to be woken again, and how often it was taken off
// its core while it could still run.
struct ThreadSample
{
    qint64 cpuNs = 0;
    qint64 sleeps = 0;
    qint64 preempted = 0;
    // As /proc shows it (at most 15 bytes).
    QByteArray name;
    // Of cpuNs, what the simulated library spent in the hidapi calls this thread made, and the
    // CPU time of the waits in them that stand for a real bridge's blocking (the thread's own).
    qint64 simulatorNs = 0;
    qint64 simulatorWaitNs = 0;
    qint64 simulatorWaits = 0;
};

// The simulated library's account of the CPU time it takes on its callers' threads, read from
// the memory of a process that has it loaded (this one or another) through the library's symbol.
class SimulatorAccount
{
public:
    // The library's file; looked up in this process (loaded when it is not yet).
    explicit SimulatorAccount(const QString& libraryPath);
    // Why the account cannot be read; empty when it can.
    QString error() const { return m_error; }
    // Adds the library's account of each thread to the samples of the process; false, with
    // error() set, when it cannot be read there.
    bool addTo(pid_t pid, QHash<qint64, ThreadSample>* samples);

private:
    QString m_canonicalPath;
    // The table's place from the start of the library's first mapping.
    quintptr m_offset = 0;
    QString m_error;
};

// Every thread of a process, by thread id. Empty when it cannot be read.
QHash<qint64, ThreadSample> threadSamplesOf(pid_t pid);

// What threads used between two samples: a thread that started in between counts whole, a
// thread that ended in between is missed.
struct Usage
{
    // Everything the scheduler counted, the simulated library's work on these threads included.
    double cpuSeconds = 0;
    // Of it, the simulated library's work (a real bridge's driver and device do theirs
    // elsewhere), and the CPU time of its waits that stand for a real bridge's.
    double simulatorSeconds = 0;
    double simulatorWaitSeconds = 0;
    qint64 simulatorWaits = 0;
    qint64 wakeups = 0;
    qint64 preempted = 0;
    // The threads' own time, without the simulated library's work.
    double ownSeconds() const { return cpuSeconds - simulatorSeconds; }
    // Microseconds of their own on a core for each wake-up (0 without wake-ups).
    double usPerWake() const;
};
// Of every thread, or of the one thread given, leaving out the threads named leftOut.
Usage usageBetween(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, qint64 onlyThread = -1,
    const QByteArray& leftOut = QByteArray());
// Of the threads with one of these names only.
Usage usageOfNamed(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, const QList<QByteArray>& names);

// An idle case's window is cut into this many slices; at each slice's end the case's threads and
// its floor's are sampled at the same moment, so that each slice holds both over the same
// stretch of time, and a burst of a neighbour's work weighs in a few slices only.
constexpr int kIdleSlices = 10;

// One slice of an idle case: what the case's threads and its floor's used in it.
struct IdleSlice
{
    Usage measured;
    Usage floor;
};

// The counters from which bench/report.py derives and judges an idle case: per slice the case's
// and the floor's time on a core per wake (us_per_wake_s<i>, floor_us_per_wake_s<i>; 0 in a
// slice without wakes), over the run each one's wakes a second, and the budget as a
// percentage of one core (budgetShare > 0 only).
void setIdleSliceCounters(
    benchmark::State& state, const QVector<IdleSlice>& slices, double wallSeconds, double budgetShare);
// The same of one thread and its floor's, their counters named with prefix ("proc_").
void setSliceCounters(benchmark::State& state, const std::string& prefix,
    const QVector<IdleSlice>& slices, double wallSeconds);

// The floor of an idle cost of bare threads: threads that wake as the rules of the link and the
// screens prescribe, doing nothing else, so that it stays the same whatever the program does. On
// a machine where a wake-up costs much (a virtual machine), it is the cost that those wake-ups
// alone bring. Each thread is named after the thread of the program it stands for (kFloor...).
class WakeFloor
{
public:
    static constexpr const char* kFloorGui = "FloorGui";
    static constexpr const char* kFloorProcessor = "FloorProcessor";
    static constexpr const char* kFloorMonitor = "FloorMonitor";
    static constexpr const char* kFloorListener = "FloorListener";

    struct Road
    {
        // Polling: every tickMs the GUI thread posts readsPerTick reads; the processor writes
        // them at least writeIntervalMs apart, one at a time; each reply is an input report
        // that wakes the listener, which hands it to the monitor, which hands it to the
        // processor, which hands the completion to the GUI thread. 0 reads: no polling.
        int readsPerTick = 0;
        int tickMs = 0;
        int writeIntervalMs = 0;
        // The listener's read of an open link, woken by a report or by this time-out; 0: no
        // link open.
        int listenerTimeoutMs = 0;
    };

    explicit WakeFloor(const Road& road);
    // Stops and joins the threads.
    ~WakeFloor();
    WakeFloor(const WakeFloor&) = delete;
    WakeFloor& operator=(const WakeFloor&) = delete;

    // The names of the threads it runs.
    QList<QByteArray> threadNames() const;
    // The CPU time its threads spent in their waits so far (putting them to sleep and waking
    // them), as the simulated library counts the waits of its reads.
    double waitCpuSeconds() const;

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
    std::vector<std::thread> m_threads;
    QList<QByteArray> m_names;
};

// Pins every thread of this process, and so whatever it starts later, to the quietest cores
// (the fewest busy jiffies over a short look at /proc/stat) among those it may use, or to the
// cores listed in ORVI_BENCH_CPUS ("2,3"); gives the process its former cores back when it goes.
// A program and its floor on the same cores meet the same neighbours.
class CorePin
{
public:
    explicit CorePin(int count);
    ~CorePin();
    CorePin(const CorePin&) = delete;
    CorePin& operator=(const CorePin&) = delete;

    // "cores 2,5", or why none were pinned.
    QString description() const;

private:
    cpu_set_t m_former;
    bool m_pinned = false;
    QString m_description;
};

// Resident memory of a process from /proc, in megabytes (-1 when it cannot be read).
double residentMegabytesOf(pid_t pid);
// Threads of a process from /proc (-1 when it cannot be read).
int threadCountOf(pid_t pid);

// The p-th percentile (0 to 100) by nearest rank; 0 for no values.
double percentile(QVector<double> values, double p);

// Sends the link's and the worker's log lines to files in a folder of their own, at the level
// and in the mode the program starts with, and closes the logger at exit.
class LogFolder
{
public:
    LogFolder();
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

private:
    QTemporaryDir m_dir;
};

// Ends the case with an error; runBenchmarks then exits with 1.
void fail(benchmark::State& state, const QString& reason);

// Runs the registered benchmarks with the command line; the process's exit code.
int runBenchmarks(int argc, char** argv);

} // namespace BenchSupport
