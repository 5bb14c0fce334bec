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
// The CPU time of each thread of another process in nanoseconds, by thread id, from the
// scheduler's own account (the tick fields of /proc/<pid>/stat are only 10 ms fine: a tenth of a
// percent over a 10 s window). Empty when it cannot be read.
QHash<qint64, qint64> threadCpuNsOf(pid_t pid);
// Seconds of CPU time between two such samples: a thread that started in between counts whole, a
// thread that ended in between is missed.
double cpuSecondsBetween(const QHash<qint64, qint64>& before, const QHash<qint64, qint64>& after);
// Resident memory of another process from /proc, in megabytes (-1 when it cannot be read).
double residentMegabytesOf(pid_t pid);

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
