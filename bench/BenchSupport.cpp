#include "BenchSupport.h"

#include "QLoggerManager.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <sys/resource.h>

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

QHash<qint64, qint64> threadCpuNsOf(pid_t pid)
{
    QHash<qint64, qint64> times;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        // "<ns on the CPU> <ns waiting> <time slices>"; a thread may end meanwhile.
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 ns = schedstat.readLine(64).split(' ').value(0).toLongLong(&ok);
        if (ok)
            times.insert(tid.toLongLong(), ns);
    }
    return times;
}

double cpuSecondsBetween(const QHash<qint64, qint64>& before, const QHash<qint64, qint64>& after)
{
    qint64 ns = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        ns += it.value() - before.value(it.key(), 0);
    return ns / 1e9;
}

double residentMegabytesOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A /proc file has no size: read it whole. "VmRSS:     76012 kB"
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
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
