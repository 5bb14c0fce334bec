#include "BenchSupport.h"

#include "QLoggerManager.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace BenchSupport {

namespace {
std::atomic<bool> failed {false};
} // namespace

bool quick()
{
    return qEnvironmentVariableIsSet("ORVI_BENCH_QUICK");
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

namespace {

// A field of a /proc status file ("Name:   value"), -1 when it is not there. A /proc file has no
// size: read whole.
qint64 statusField(const QString& path, const QByteArray& name)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name) && line.size() > name.size() && line.at(name.size()) == ':')
            return line.mid(name.size() + 1).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

QHash<qint64, ThreadSample> threadSamplesOf(pid_t pid)
{
    QHash<qint64, ThreadSample> samples;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks + QLatin1Char('/') + tid;
        QFile schedstat(task + QStringLiteral("/schedstat"));
        // "<ns on the CPU> <ns waiting> <time slices>"; a thread may end meanwhile.
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        ThreadSample sample;
        sample.cpuNs = schedstat.readLine(64).split(' ').value(0).toLongLong(&ok);
        sample.sleeps = statusField(task + QStringLiteral("/status"), "voluntary_ctxt_switches");
        QFile comm(task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            sample.name = comm.readLine(64).trimmed();
        if (ok && sample.sleeps >= 0)
            samples.insert(tid.toLongLong(), sample);
    }
    return samples;
}

namespace {

Usage usageOf(const QHash<qint64, ThreadSample>& before, const QHash<qint64, ThreadSample>& after,
    const std::function<bool(qint64, const ThreadSample&)>& counts)
{
    qint64 ns = 0;
    Usage usage;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!counts(it.key(), it.value()))
            continue;
        const ThreadSample earlier = before.value(it.key());
        ns += it.value().cpuNs - earlier.cpuNs;
        usage.wakeups += it.value().sleeps - earlier.sleeps;
    }
    usage.cpuSeconds = ns / 1e9;
    return usage;
}

} // namespace

Usage usageBetween(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, qint64 onlyThread, const QByteArray& leftOut)
{
    return usageOf(before, after, [&](qint64 thread, const ThreadSample& sample) {
        return (onlyThread < 0 || thread == onlyThread)
            && (leftOut.isEmpty() || sample.name != leftOut);
    });
}

Usage usageOfNamed(const QHash<qint64, ThreadSample>& before,
    const QHash<qint64, ThreadSample>& after, const QByteArray& name)
{
    return usageOf(
        before, after, [&](qint64, const ThreadSample& sample) { return sample.name == name; });
}

Usage bareWakeUsage(const QVector<double>& ratesPerSecond, int ms)
{
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    QSet<qint64> ids;
    std::vector<std::thread> threads;
    for (double rate : ratesPerSecond) {
        const auto timeout = std::chrono::microseconds(qint64(1e6 / std::max(rate, 0.01)));
        threads.emplace_back([&, timeout] {
            std::unique_lock<std::mutex> lock(mutex);
            ids.insert(qint64(gettid()));
            while (!stopping)
                stopped.wait_for(lock, timeout);
        });
    }
    // Each thread exists once made: sampled from here on.
    const auto before = threadSamplesOf(getpid());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const auto after = threadSamplesOf(getpid());
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    stopped.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    return usageOf(
        before, after, [&](qint64 thread, const ThreadSample&) { return ids.contains(thread); });
}

double residentMegabytesOf(pid_t pid)
{
    // "VmRSS:     76012 kB"
    const qint64 kilobytes = statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS");
    return kilobytes < 0 ? -1 : kilobytes / 1024.0;
}

int threadCountOf(pid_t pid)
{
    return int(statusField(QStringLiteral("/proc/%1/status").arg(pid), "Threads"));
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int rank = int(std::ceil(p / 100.0 * values.size()));
    return values.at(std::clamp(rank - 1, 0, values.size() - 1));
}

LogFolder::LogFolder()
{
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    logger->setDefaultFileDestinationFolder(m_dir.path());
    logger->setDefaultFileDestination(QStringLiteral("bench"));
    logger->setDefaultLevel(QLogger::Warning);
    logger->setDefaultMode(QLogger::FileOnly);
}

LogFolder::~LogFolder()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

void fail(benchmark::State& state, const QString& reason)
{
    failed = true;
    state.SkipWithError(qPrintable(reason));
}

int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}

} // namespace BenchSupport
