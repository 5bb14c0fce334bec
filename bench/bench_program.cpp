// The whole program as ./scripts/run-simulated.sh starts it: the built orvi-quil with the
// simulated library preloaded in place of hidapi and the "unlocked" device, its window open on
// the main screen (under the display of the environment, else the offscreen platform), with
// settings of its own in a temporary home and the version check off (no network). Each case runs
// on two renderers: opengl:0 leaves the choice to the program (Qt Quick's software back end where
// OpenGL is missing or a software rasteriser, as under a virtual display), opengl:1 forces Qt
// Quick's OpenGL renderer (QT_QUICK_BACKEND names a back end Qt has no plugin for, so Qt warns
// once and keeps its default); without a display there is no OpenGL and those cases are skipped.
//   Startup      process start to the first "Polling" of the main state machine, read from the
//                time stamp of that state's log line (developer mode on: the state machine
//                logs its steps only then).
//   IdleProgram  default settings, polling; the CPU time of the program's threads over 10 s (in
//                the scheduler's nanoseconds) as a share of one core, and its resident memory at the end. Once with the device's
//                meters moving (as run-simulated.sh shows them), once with them still. ratio (the
//                program's own choice only): that share over the target, 3 % with the meters
//                moving, 0.5 % with them still.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr double kMovingMetersTargetShare = 0.03;
constexpr double kStillMetersTargetShare = 0.005;
constexpr int kReachPollingMs = 60000;
constexpr int kLogPollMs = 5;
// Start-up measured before the idle run; the idle run starts its measurement this many times
// later, and at least kIdleSettleMs after start.
constexpr int kIdleSettleFactor = 3;
constexpr int kIdleSettleMs = 3000;

int startupMs = -1;

// Whether Qt Quick's OpenGL renderer can run here: only on a display.
bool openGlAvailable()
{
    return qEnvironmentVariableIsSet("DISPLAY")
        && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen");
}

class Program
{
public:
    Program(bool developerMode, bool forceOpenGl, bool stillMeters = false)
    {
        QSettings settings(
            m_home.filePath(QStringLiteral("config/ORVI/ORVI Quil.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("OnlineAppVersion/VersionCheckEnabled"), false);
        settings.setValue(QStringLiteral("DeveloperMode/DeveloperModeEnabled"), developerMode);
        settings.setValue(QStringLiteral("FirstUse/IsFirstUse"), false);
        settings.sync();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath("cache"));
        if (!environment.contains(QStringLiteral("DISPLAY")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("QMLSCENE_DEVICE"));
        if (forceOpenGl)
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("opengl"));
        else
            environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        // A sanitized program needs its runtime ahead of the simulated library.
        QString preload = QStringLiteral(ORVI_SIMULATOR_LIBRARY);
        if (!QString::fromLatin1(ORVI_ASAN_RUNTIME).isEmpty())
            preload.prepend(QStringLiteral(ORVI_ASAN_RUNTIME ":"));
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
        environment.insert(QStringLiteral("ZRQ_SIM_PROFILE"), QStringLiteral("unlocked"));
        if (stillMeters)
            environment.insert(QStringLiteral("ZRQ_SIM_METERS"), QStringLiteral("still"));
        // Killed at the end: no leak report.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
    }

    ~Program()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool start()
    {
        m_started = QDateTime::currentDateTime();
        m_clock.start();
        m_process.start(QStringLiteral(ORVI_QUIL_BINARY), QStringList());
        return m_process.waitForStarted();
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Milliseconds from the start to the first Polling line, or -1 when it does not come.
    qint64 waitForPolling(int timeoutMs)
    {
        static const QRegularExpression line(
            QStringLiteral(
                "^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}).*-> Polling\\s*$"),
            QRegularExpression::MultilineOption);
        const QDir logs(m_home.filePath(QStringLiteral("data/ORVI/ORVI Quil/logs")));
        while (m_clock.elapsed() < timeoutMs && running()) {
            for (const QFileInfo& info : logs.entryInfoList({"*.log"}, QDir::Files)) {
                QFile log(info.filePath());
                if (!log.open(QIODevice::ReadOnly))
                    continue;
                const QRegularExpressionMatch match = line.match(QString::fromUtf8(log.readAll()));
                if (match.hasMatch()) {
                    const QDateTime at = QDateTime::fromString(
                        match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
                    return m_started.msecsTo(at);
                }
            }
            QThread::msleep(kLogPollMs);
        }
        return -1;
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QDateTime m_started;
    QElapsedTimer m_clock;
};

// Skips a case that needs OpenGL where there is none; true when skipped.
bool skippedWithoutOpenGl(benchmark::State& state, bool forceOpenGl)
{
    if (!forceOpenGl || openGlAvailable())
        return false;
    state.SetLabel("no display: no OpenGL");
    for (auto _ : state) { }
    return true;
}

void Startup(benchmark::State& state)
{
    const bool forceOpenGl = state.range(0) != 0;
    if (skippedWithoutOpenGl(state, forceOpenGl))
        return;
    qint64 slowest = -1;
    for (auto _ : state) {
        Program program(true, forceOpenGl);
        if (!program.start()) {
            BenchSupport::fail(state, QStringLiteral("the program did not start"));
            return;
        }
        const qint64 ms = program.waitForPolling(kReachPollingMs);
        if (ms < 0) {
            BenchSupport::fail(state, QStringLiteral("the program did not reach Polling"));
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        slowest = std::max(slowest, ms);
        startupMs = int(std::max<qint64>(startupMs, ms));
    }
    state.counters["startup_max_ms"] = double(slowest);
}

void IdleProgram(benchmark::State& state)
{
    const bool forceOpenGl = state.range(0) != 0;
    const bool stillMeters = state.range(1) != 0;
    if (skippedWithoutOpenGl(state, forceOpenGl))
        return;
    const int measureMs = BenchSupport::quick() ? 1000 : 10000;
    // In quick mode only long enough to be past the start-up.
    const int factor = BenchSupport::quick() ? 1 : kIdleSettleFactor;
    const int settleMs
        = startupMs > 0 ? std::max(kIdleSettleMs, factor * startupMs) : kReachPollingMs / 4;
    double share = 0;
    double residentMb = 0;
    for (auto _ : state) {
        Program program(false, forceOpenGl, stillMeters);
        if (!program.start()) {
            BenchSupport::fail(state, QStringLiteral("the program did not start"));
            return;
        }
        while (program.running() && program.elapsedMs() < settleMs)
            QThread::msleep(50);
        const QHash<qint64, qint64> cpuBefore = BenchSupport::threadCpuNsOf(pid_t(program.pid()));
        const qint64 wallBefore = program.elapsedMs();
        while (program.running() && program.elapsedMs() < wallBefore + measureMs)
            QThread::msleep(50);
        const QHash<qint64, qint64> cpuAfter = BenchSupport::threadCpuNsOf(pid_t(program.pid()));
        const double wall = (program.elapsedMs() - wallBefore) / 1000.0;
        residentMb = BenchSupport::residentMegabytesOf(pid_t(program.pid()));
        if (!program.running() || cpuBefore.isEmpty() || cpuAfter.isEmpty()) {
            BenchSupport::fail(state, QStringLiteral("the program ended while idle"));
            return;
        }
        share = BenchSupport::cpuSecondsBetween(cpuBefore, cpuAfter) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = share * 100;
    state.counters["rss_mb"] = residentMb;
    if (!forceOpenGl)
        state.counters["ratio"]
            = share / (stillMeters ? kStillMetersTargetShare : kMovingMetersTargetShare);
}

} // namespace

BENCHMARK(Startup)
    ->ArgName("opengl")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(BenchSupport::quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// still_meters 0: the simulated device's meters move, so the meters are drawn anew at their pace;
// 1: the meters hold still.
BENCHMARK(IdleProgram)
    ->ArgNames({"opengl", "still_meters"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
