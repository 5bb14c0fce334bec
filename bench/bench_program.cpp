// The whole program as ./scripts/run-simulated.sh starts it: the built orvi-quil with the
// simulated library preloaded in place of hidapi and the "unlocked" device, its window open on
// the main screen (under the display of the environment, else the offscreen platform), with
// settings of its own in a temporary home and the version check off (no network). Qt Quick's
// back end is the program's own choice (Qt Quick's software back end where OpenGL is missing or
// a software rasteriser, as under a virtual display), or chosen by QT_QUICK_BACKEND: software,
// or opengl (forced OpenGL, only on a display; without one those cases are skipped).
//   Startup      process start to the first "Polling" of the main state machine, read from the
//                time stamp of that state's log line (developer mode on: the state machine
//                logs its steps only then), and the program's resident memory and threads at
//                that moment. software_env runs first; program_choice's ratio is the larger of
//                its memory and threads over software_env's, both from this run: the renderer
//                check must leave nothing of OpenGL behind where the program draws in software.
//   IdleProgram  default settings, polling; the CPU time of the program's threads over 10 s (in
//                the scheduler's nanoseconds) as a share of one core, their wake-ups a second,
//                those of the GUI thread alone, and the resident memory at the end. The simulated
//                device's own thread, which stands for work a real device does itself, is left
//                out and shown apart (device_cpu_percent). Beside them, from the same run,
//                wake_floor_percent: bare threads woken as often as the program's threads were,
//                each doing nothing else (on a machine where a wake-up costs much, the share
//                that the wake-ups alone bring), and the program's share over it. absent runs
//                first: the same program without a device (it looks for one four times a
//                second), the reference beside which the cost of polling and meters stands on
//                its own (over_absent_percent). Then with the device's meters moving (as
//                run-simulated.sh shows them) and still. ratio (the program's own choice of
//                back end only): the share over the budget, 3 % with the meters moving, 0.5 %
//                with them still.

#include "BenchSupport.h"
#include "HidSimulator.h"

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
// Threads that woke less often than this are left out of the wake-up floor.
constexpr double kLeastWakeRate = 0.5;
const QByteArray kSimulatorThread = HidSimulator::kSchedulerThreadName;

enum class Backend { ProgramChoice, SoftwareEnv, OpenGlForced };

struct Footprint
{
    double startupMs = 0;
    double residentMb = 0;
    int threads = 0;
};

int startupMs = -1;
// Startup/software_env's, for program_choice's ratios.
Footprint softwareFootprint;
// IdleProgram/absent's CPU share, for the ratios of the cases with a device.
double absentShare = -1;

// Whether Qt Quick's OpenGL renderer can run here: only on a display.
bool openGlAvailable()
{
    return qEnvironmentVariableIsSet("DISPLAY")
        && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen");
}

struct Options
{
    bool developerMode = false;
    Backend backend = Backend::ProgramChoice;
    bool deviceAbsent = false;
    bool stillMeters = false;
};

class Program
{
public:
    explicit Program(const Options& options)
    {
        QSettings settings(
            m_home.filePath(QStringLiteral("config/ORVI/ORVI Quil.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("OnlineAppVersion/VersionCheckEnabled"), false);
        settings.setValue(
            QStringLiteral("DeveloperMode/DeveloperModeEnabled"), options.developerMode);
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
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        if (options.backend == Backend::SoftwareEnv)
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        else if (options.backend == Backend::OpenGlForced)
            // A back end Qt has no plugin for: Qt warns once and keeps its default, OpenGL.
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("opengl"));
        // A sanitized program needs its runtime ahead of the simulated library.
        QString preload = QStringLiteral(ORVI_SIMULATOR_LIBRARY);
        if (!QString::fromLatin1(ORVI_ASAN_RUNTIME).isEmpty())
            preload.prepend(QStringLiteral(ORVI_ASAN_RUNTIME ":"));
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
        environment.insert(QStringLiteral("ZRQ_SIM_PROFILE"),
            options.deviceAbsent ? QStringLiteral("absent") : QStringLiteral("unlocked"));
        environment.remove(QStringLiteral("ZRQ_SIM_METERS"));
        if (options.stillMeters)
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
    pid_t pid() const { return pid_t(m_process.processId()); }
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

    // Runs this thread for ms, or until the program ends.
    void waitUntil(qint64 ms) const
    {
        while (running() && elapsedMs() < ms)
            QThread::msleep(50);
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QDateTime m_started;
    QElapsedTimer m_clock;
};

// Skips a case that needs OpenGL where there is none; true when skipped.
bool skippedWithoutOpenGl(benchmark::State& state, Backend backend)
{
    if (backend != Backend::OpenGlForced || openGlAvailable())
        return false;
    state.SetLabel("no display: no OpenGL");
    for (auto _ : state) { }
    return true;
}

void Startup(benchmark::State& state, Backend backend)
{
    if (skippedWithoutOpenGl(state, backend))
        return;
    Options options;
    options.developerMode = true;
    options.backend = backend;
    qint64 slowest = -1;
    double sumMs = 0;
    int runs = 0;
    Footprint largest;
    for (auto _ : state) {
        Program program(options);
        if (!program.start()) {
            BenchSupport::fail(state, QStringLiteral("the program did not start"));
            return;
        }
        const qint64 ms = program.waitForPolling(kReachPollingMs);
        if (ms < 0) {
            BenchSupport::fail(state, QStringLiteral("the program did not reach Polling"));
            return;
        }
        largest.residentMb
            = std::max(largest.residentMb, BenchSupport::residentMegabytesOf(program.pid()));
        largest.threads = std::max(largest.threads, BenchSupport::threadCountOf(program.pid()));
        state.SetIterationTime(ms / 1000.0);
        slowest = std::max(slowest, ms);
        sumMs += double(ms);
        ++runs;
        startupMs = int(std::max<qint64>(startupMs, ms));
    }
    largest.startupMs = runs > 0 ? sumMs / runs : 0;
    state.counters["startup_max_ms"] = double(slowest);
    state.counters["rss_mb"] = largest.residentMb;
    state.counters["threads"] = largest.threads;
    if (backend == Backend::SoftwareEnv) {
        softwareFootprint = largest;
    } else if (backend == Backend::ProgramChoice && softwareFootprint.threads > 0) {
        const double rssRatio = largest.residentMb / softwareFootprint.residentMb;
        const double threadsRatio = double(largest.threads) / softwareFootprint.threads;
        state.counters["rss_ratio"] = rssRatio;
        state.counters["threads_ratio"] = threadsRatio;
        state.counters["startup_over_ms"] = largest.startupMs - softwareFootprint.startupMs;
        state.counters["ratio"] = std::max(rssRatio, threadsRatio);
    }
}

void IdleProgram(benchmark::State& state, Backend backend, bool deviceAbsent, bool stillMeters)
{
    if (skippedWithoutOpenGl(state, backend))
        return;
    const int measureMs = BenchSupport::quick() ? 1000 : 10000;
    // In quick mode only long enough to be past the start-up.
    const int factor = BenchSupport::quick() ? 1 : kIdleSettleFactor;
    const int settleMs
        = startupMs > 0 ? std::max(kIdleSettleMs, factor * startupMs) : kReachPollingMs / 4;
    Options options;
    options.backend = backend;
    options.deviceAbsent = deviceAbsent;
    options.stillMeters = stillMeters;
    double share = 0;
    double residentMb = 0;
    int threads = 0;
    BenchSupport::Usage all;
    BenchSupport::Usage device;
    BenchSupport::Usage gui;
    double wakeFloorShare = 0;
    double wall = 1;
    for (auto _ : state) {
        Program program(options);
        if (!program.start()) {
            BenchSupport::fail(state, QStringLiteral("the program did not start"));
            return;
        }
        program.waitUntil(settleMs);
        const auto before = BenchSupport::threadSamplesOf(program.pid());
        const qint64 wallBefore = program.elapsedMs();
        program.waitUntil(wallBefore + measureMs);
        const auto after = BenchSupport::threadSamplesOf(program.pid());
        wall = (program.elapsedMs() - wallBefore) / 1000.0;
        residentMb = BenchSupport::residentMegabytesOf(program.pid());
        threads = BenchSupport::threadCountOf(program.pid());
        if (!program.running() || before.isEmpty() || after.isEmpty()) {
            BenchSupport::fail(state, QStringLiteral("the program ended while idle"));
            return;
        }
        // The simulated device's thread stands for work a real device does itself.
        all = BenchSupport::usageBetween(before, after, -1, kSimulatorThread);
        device = BenchSupport::usageOfNamed(before, after, kSimulatorThread);
        // The GUI thread is the process's first: its id is the process's.
        gui = BenchSupport::usageBetween(before, after, program.pid());
        share = all.cpuSeconds / wall;
        state.SetIterationTime(wall);
        // The reference: bare threads woken as often as the program's were, in this run.
        QVector<double> rates;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (it.value().name == kSimulatorThread)
                continue;
            const double rate = (it.value().sleeps - before.value(it.key()).sleeps) / wall;
            if (rate >= kLeastWakeRate)
                rates << rate;
        }
        wakeFloorShare
            = BenchSupport::bareWakeUsage(rates, measureMs).cpuSeconds * 1000.0 / measureMs;
    }
    state.counters["cpu_percent"] = share * 100;
    state.counters["device_cpu_percent"] = device.cpuSeconds / wall * 100;
    state.counters["wake_floor_percent"] = wakeFloorShare * 100;
    state.counters["over_wake_floor"] = wakeFloorShare > 0 ? share / wakeFloorShare : 0;
    state.counters["wakes_per_s"] = all.wakeups / wall;
    state.counters["gui_cpu_percent"] = gui.cpuSeconds / wall * 100;
    state.counters["gui_wakes_per_s"] = gui.wakeups / wall;
    state.counters["rss_mb"] = residentMb;
    state.counters["threads"] = threads;
    if (deviceAbsent) {
        absentShare = share;
        return;
    }
    if (absentShare >= 0)
        state.counters["over_absent_percent"] = (share - absentShare) * 100;
    if (backend == Backend::ProgramChoice)
        state.counters["ratio"]
            = share / (stillMeters ? kStillMetersTargetShare : kMovingMetersTargetShare);
}

} // namespace

// The reference first: software_env's footprint, then the program's own choice beside it.
BENCHMARK_CAPTURE(Startup, software_env, Backend::SoftwareEnv)
    ->Iterations(BenchSupport::quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(Startup, program_choice, Backend::ProgramChoice)
    ->Iterations(BenchSupport::quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(Startup, opengl_forced, Backend::OpenGlForced)
    ->Iterations(BenchSupport::quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// absent first: the reference of the cases with a device.
BENCHMARK_CAPTURE(IdleProgram, absent, Backend::ProgramChoice, true, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(IdleProgram, moving_meters, Backend::ProgramChoice, false, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(IdleProgram, still_meters, Backend::ProgramChoice, false, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(IdleProgram, opengl_moving_meters, Backend::OpenGlForced, false, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(IdleProgram, opengl_still_meters, Backend::OpenGlForced, false, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
