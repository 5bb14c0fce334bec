#pragma once

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <sys/types.h>

// Shared pieces of the benchmarks.
namespace BenchSupport {

// True under ctest (ORVI_BENCH_QUICK set): each case runs a small workload, only to show that it
// still runs.
bool quick();

// CPU time (user + system) of this process in seconds.
double cpuSeconds();
// One thread's account from the scheduler: its CPU time in nanoseconds (the tick fields of
// /proc/<pid>/stat are only 10 ms fine: a tenth of a percent over a 10 s window), and how often
// it went to sleep of its own accord, each time to be woken again.
struct ThreadSample
{
    qint64 cpuNs = 0;
    qint64 sleeps = 0;
    // As /proc shows it (at most 15 bytes).
    QByteArray name;
};
// Every thread of a process, by thread id. Empty when it cannot be read.
QHash<qint64, ThreadSample> threadSamplesOf(pid_t pid);

// What threads used between two samples: a thread that started in between counts whole, a
// thread that ended in between is missed.
struct Usage
{
    double cpuSeconds = 0;
    qint64 wakeups = 0;
};
// Of every thread, or of the one thread given, leaving out the threads named leftOut.
Usage usageBetween(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, qint64 onlyThread = -1,
    const QByteArray& leftOut = QByteArray());
// Of the threads named name only.
Usage usageOfNamed(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, const QByteArray& name);

// The floor of a given set of wake-ups: one bare thread per rate, each doing nothing but a timed
// wait that times out rate times a second, for ms; what those threads used (their wake-ups
// included: a woken thread may sleep more than once). On a machine where a wake-up costs much,
// it is the cost that waking alone brings, whatever runs after it.
Usage bareWakeUsage(const QVector<double>& ratesPerSecond, int ms);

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
