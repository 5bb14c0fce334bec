#include "BenchSupport.h"

#include "QLoggerManager.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>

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

double cpuSecondsOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks; the fields after it are plain. utime and
    // stime are fields 14 and 15, the 12th and 13th after the state.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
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
