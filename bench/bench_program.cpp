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
//   IdleProgram  default settings, polling the main screen; over 30 s, the CPU time of the
//                program's threads (in the scheduler's nanoseconds) as a share of one core,
//                their wake-ups a second, those of the GUI thread alone, those of the request
//                processor's thread (with its time on a core per wake-up and how often it was
//                taken off its core while it could still run), those of the monitor's thread,
//                and the resident memory at the end. The simulated device's own thread, which
//                stands for work a real device does itself, is left out and shown apart
//                (device_cpu_percent). So is the simulated library's work inside the hidapi
//                calls on the program's threads (sim_cpu_percent, from the library's own account
//                of each caller's thread, read from the program's memory): cpu_percent and the
//                figures per wake are the program's own, with_sim_cpu_percent what the scheduler
//                counted. The program and its floor run pinned to the same two quiet cores; the
//                window is cut into slices, at each slice's end the program's threads and the
//                floor's are sampled at the same moment, and bench/report.py judges the case from
//                the slices' medians.
//                With the meters still and without a device the floor is bench_road_floor, a
//                process of the program's size that takes the program's prescribed road and
//                nothing else (the same threads, timers, state machines and wakes, under the same
//                simulated library and device), so that what the program takes beyond it is its
//                own work: still meters within 1.25 times it, the request processor's and the
//                monitor's threads each within 1.3 times their floor's, the 0.5 % budget shown
//                only; without a device within 1.25 times it, on the median of three windows one
//                after the other (one alone swings too much). With the meters moving, whose
//                repaints are no part of that road, the floor is bare threads woken as the rules
//                prescribe (the main screen's four reads every 250 ms, each written 10 ms after
//                the one before and taking its road between the threads, and the listener's read
//                with its 1 s time-out): its share within 3 % of a core, or where the floor alone
//                takes that, within 1.2 times the floor. absent runs first: the same program
//                without a device, the reference beside which the cost of polling and meters
//                stands on its own (over_absent_percent). Then with the device's meters moving
//                (as run-simulated.sh shows them) and still.
// ORVI_BENCH_PROGRAM names another build of the program to run in place of this tree's (an
// older one: its figures then come from the same bench, simulator and window as this one's).

#include "BenchSupport.h"
#include "HidSimulator.h"
#include "ZrqLinkConstants.h"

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

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {

constexpr double kMovingMetersTargetShare = 0.03;
constexpr double kStillMetersTargetShare = 0.005;
constexpr int kReachPollingMs = 60000;
constexpr int kLogPollMs = 5;
constexpr int kWaitStepMs = 200;
// Start-up measured before the idle run; the idle run starts its measurement this many times
// later, and at least kIdleSettleMs after start.
constexpr int kIdleSettleFactor = 3;
constexpr int kIdleSettleMs = 3000;
// The idle window: long enough that a burst of a neighbour's work weighs little.
constexpr int kIdleWindowMs = 30000;
// The program and its floor share these cores.
constexpr int kPinnedCores = 2;
// What the rules prescribe while the main screen polls: its poll set's reads on each tick of
// the polling timer, the write interval, the listener's read time-out; and the detection's
// period while no device is there.
constexpr int kMainScreenReadsPerTick = 4;
constexpr int kPollingTickMs = 250;
constexpr int kWriteIntervalMs = 10;
constexpr int kListenerReadTimeoutMs = 1000;
// Without a device a window alone swings much: judged on the median of this many.
constexpr int kAbsentWindows = 3;
// How long the road floor may take to open the simulated device and have its first read
// answered, and how long it runs before it is measured.
constexpr int kFloorReadyMs = 20000;
constexpr int kFloorSettleMs = 2000;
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

// A process started as run-simulated.sh starts the program: the program itself, or its road
// floor (binary and arguments), with the same environment.
class Program
{
public:
    explicit Program(const Options& options,
        const QString& binary
        = qEnvironmentVariable("ORVI_BENCH_PROGRAM", QStringLiteral(ORVI_QUIL_BINARY)),
        const QStringList& arguments = QStringList())
        : m_binary(binary), m_arguments(arguments)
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
        // A device's wire time, and its work on its own thread rather than the program's.
        environment.insert(QStringLiteral("ZRQ_SIM_UART_PACE"), QStringLiteral("1"));
        environment.remove(QStringLiteral("ZRQ_SIM_METERS"));
        if (options.stillMeters)
            environment.insert(QStringLiteral("ZRQ_SIM_METERS"), QStringLiteral("still"));
        // Killed at the end: no leak report.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (m_arguments.isEmpty())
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
        m_process.start(m_binary, m_arguments);
        return m_process.waitForStarted();
    }

    // Waits until the process writes the line "ready" (the road floor, once it takes its road);
    // false when it does not within the time or ends.
    bool waitForReady(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (running() && waited.elapsed() < timeoutMs) {
            while (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == "ready")
                    return true;
            }
            m_process.waitForReadyRead(kWaitStepMs);
        }
        return false;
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
        // Seldom: this thread shares the program's cores.
        while (running() && elapsedMs() < ms)
            QThread::msleep(kWaitStepMs);
    }

private:
    const QString m_binary;
    const QStringList m_arguments;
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
    state.counters["os_threads"] = largest.threads;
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

// The floor of bare threads of the moving meters: the main screen's polling road.
BenchSupport::WakeFloor::Road pollingRoad()
{
    BenchSupport::WakeFloor::Road road;
    road.readsPerTick = kMainScreenReadsPerTick;
    road.tickMs = kPollingTickMs;
    road.writeIntervalMs = kWriteIntervalMs;
    road.listenerTimeoutMs = kListenerReadTimeoutMs;
    return road;
}

// The idle program's floor: bench_road_floor beside it (meters still, or no device), or bare
// threads in this process (meters moving). Sampled with the program at the same moments.
class IdleFloor
{
public:
    // road: the road floor's road, or empty for bare threads.
    IdleFloor(const Options& options, const QString& road, double residentMb)
    {
        if (road.isEmpty()) {
            m_threads = std::make_unique<BenchSupport::WakeFloor>(pollingRoad());
            return;
        }
        m_process = std::make_unique<Program>(options, QStringLiteral(ORVI_ROAD_FLOOR_BINARY),
            QStringList {QStringLiteral("--road=%1").arg(road),
                QStringLiteral("--resident-mb=%1").arg(qRound(residentMb))});
    }

    // Empty when it runs; else why it does not.
    QString start()
    {
        if (!m_process)
            return QString();
        if (!m_process->start())
            return QStringLiteral("the road floor did not start");
        if (!m_process->waitForReady(kFloorReadyMs))
            return QStringLiteral("the road floor did not take its road");
        m_process->waitUntil(m_process->elapsedMs() + kFloorSettleMs);
        return QString();
    }

    bool running() const { return !m_process || m_process->running(); }

    // Its threads now, with the simulated library's account of each (the road floor's).
    bool sample(BenchSupport::SimulatorAccount& simulator,
        QHash<qint64, BenchSupport::ThreadSample>* samples) const
    {
        if (!m_process) {
            *samples = BenchSupport::threadSamplesOf(getpid());
            return true;
        }
        *samples = BenchSupport::threadSamplesOf(m_process->pid());
        return simulator.addTo(m_process->pid(), samples);
    }

    // Every thread it runs, or its thread that stands for the program's thread named name.
    BenchSupport::Usage usage(const QHash<qint64, BenchSupport::ThreadSample>& before,
        const QHash<qint64, BenchSupport::ThreadSample>& after,
        const QByteArray& name = QByteArray()) const
    {
        if (m_process) {
            return name.isEmpty()
                ? BenchSupport::usageBetween(before, after, -1, kSimulatorThread)
                : BenchSupport::usageOfNamed(before, after, {name});
        }
        if (name.isEmpty())
            return BenchSupport::usageOfNamed(before, after, m_threads->threadNames());
        if (name == ZrqLinkConstants::kProcessorThreadName)
            return BenchSupport::usageOfNamed(
                before, after, {BenchSupport::WakeFloor::kFloorProcessor});
        return BenchSupport::usageOfNamed(before, after, {BenchSupport::WakeFloor::kFloorMonitor});
    }

    double residentMegabytes() const
    {
        return m_process ? BenchSupport::residentMegabytesOf(m_process->pid()) : -1;
    }

private:
    std::unique_ptr<Program> m_process;
    std::unique_ptr<BenchSupport::WakeFloor> m_threads;
};

void IdleProgram(benchmark::State& state, Backend backend, bool deviceAbsent, bool stillMeters)
{
    if (skippedWithoutOpenGl(state, backend))
        return;
    const int measureMs = BenchSupport::quick() ? 1000 : kIdleWindowMs;
    // In quick mode only long enough to be past the start-up.
    const int factor = BenchSupport::quick() ? 1 : kIdleSettleFactor;
    const int settleMs
        = startupMs > 0 ? std::max(kIdleSettleMs, factor * startupMs) : kReachPollingMs / 4;
    Options options;
    options.backend = backend;
    options.deviceAbsent = deviceAbsent;
    options.stillMeters = stillMeters;
    // The road floor where the program's idle work is its prescribed road alone.
    const QString road = deviceAbsent
        ? QStringLiteral("absent")
        : (stillMeters ? QStringLiteral("polling") : QString());
    const int windows = deviceAbsent ? kAbsentWindows : 1;
    const QByteArray processorThread = ZrqLinkConstants::kProcessorThreadName;
    const QByteArray monitorThread = ZrqLinkConstants::kMonitorThreadName;
    BenchSupport::SimulatorAccount simulator(QStringLiteral(ORVI_SIMULATOR_LIBRARY));
    // Before the program starts: it inherits the cores.
    const BenchSupport::CorePin pin(kPinnedCores);
    double residentMb = 0;
    double floorResidentMb = -1;
    int threads = 0;
    BenchSupport::Usage all;
    BenchSupport::Usage device;
    BenchSupport::Usage gui;
    BenchSupport::Usage processor;
    BenchSupport::Usage monitor;
    BenchSupport::Usage floor;
    BenchSupport::Usage floorProcessor;
    BenchSupport::Usage floorMonitor;
    QVector<BenchSupport::IdleSlice> slices;
    QVector<BenchSupport::IdleSlice> processorSlices;
    QVector<BenchSupport::IdleSlice> monitorSlices;
    double wall = 1;
    for (auto _ : state) {
        Program program(options);
        if (!program.start()) {
            BenchSupport::fail(state, QStringLiteral("the program did not start"));
            return;
        }
        program.waitUntil(settleMs);
        IdleFloor idleFloor(options, road, BenchSupport::residentMegabytesOf(program.pid()));
        const QString floorError = idleFloor.start();
        if (!floorError.isEmpty()) {
            BenchSupport::fail(state, floorError);
            return;
        }
        // The program's threads and the floor's, sampled at the same moment.
        bool accounted = true;
        const auto sample = [&](QHash<qint64, BenchSupport::ThreadSample>* samples,
                                QHash<qint64, BenchSupport::ThreadSample>* floorSamples) {
            *samples = BenchSupport::threadSamplesOf(program.pid());
            accounted = idleFloor.sample(simulator, floorSamples) && accounted;
            accounted = simulator.addTo(program.pid(), samples) && accounted;
        };
        QHash<qint64, BenchSupport::ThreadSample> first;
        QHash<qint64, BenchSupport::ThreadSample> floorFirst;
        sample(&first, &floorFirst);
        QHash<qint64, BenchSupport::ThreadSample> before = first;
        QHash<qint64, BenchSupport::ThreadSample> floorBefore = floorFirst;
        QHash<qint64, BenchSupport::ThreadSample> after;
        QHash<qint64, BenchSupport::ThreadSample> floorAfter;
        const qint64 wallBefore = program.elapsedMs();
        const int sliceCount = windows * BenchSupport::kIdleSlices;
        slices.clear();
        processorSlices.clear();
        monitorSlices.clear();
        for (int i = 1; i <= sliceCount; ++i) {
            program.waitUntil(wallBefore + qint64(measureMs) * i / BenchSupport::kIdleSlices);
            sample(&after, &floorAfter);
            // The simulated device's thread stands for work a real device does itself.
            slices << BenchSupport::IdleSlice {
                BenchSupport::usageBetween(before, after, -1, kSimulatorThread),
                idleFloor.usage(floorBefore, floorAfter)};
            processorSlices << BenchSupport::IdleSlice {
                BenchSupport::usageOfNamed(before, after, {processorThread}),
                idleFloor.usage(floorBefore, floorAfter, processorThread)};
            monitorSlices << BenchSupport::IdleSlice {
                BenchSupport::usageOfNamed(before, after, {monitorThread}),
                idleFloor.usage(floorBefore, floorAfter, monitorThread)};
            before = after;
            floorBefore = floorAfter;
        }
        wall = (program.elapsedMs() - wallBefore) / 1000.0;
        residentMb = BenchSupport::residentMegabytesOf(program.pid());
        floorResidentMb = idleFloor.residentMegabytes();
        threads = BenchSupport::threadCountOf(program.pid());
        if (!program.running() || first.isEmpty() || after.isEmpty()) {
            BenchSupport::fail(state, QStringLiteral("the program ended while idle"));
            return;
        }
        if (!idleFloor.running() || floorAfter.isEmpty()) {
            BenchSupport::fail(state, QStringLiteral("the road floor ended while idle"));
            return;
        }
        if (!accounted) {
            BenchSupport::fail(state, simulator.error());
            return;
        }
        all = BenchSupport::usageBetween(first, after, -1, kSimulatorThread);
        device = BenchSupport::usageOfNamed(first, after, {kSimulatorThread});
        // The GUI thread is the process's first: its id is the process's.
        gui = BenchSupport::usageBetween(first, after, program.pid());
        processor = BenchSupport::usageOfNamed(first, after, {processorThread});
        monitor = BenchSupport::usageOfNamed(first, after, {monitorThread});
        floor = idleFloor.usage(floorFirst, floorAfter);
        floorProcessor = idleFloor.usage(floorFirst, floorAfter, processorThread);
        floorMonitor = idleFloor.usage(floorFirst, floorAfter, monitorThread);
        state.SetIterationTime(wall);
        const bool hasProcessor = std::any_of(after.cbegin(), after.cend(),
            [&](const BenchSupport::ThreadSample& sample) { return sample.name == processorThread; });
        if (!hasProcessor) {
            BenchSupport::fail(state, QStringLiteral("the program has no thread named %1")
                                          .arg(QLatin1String(processorThread)));
            return;
        }
    }
    // The whole window, shown: the program's own share, without the simulated library's work on
    // its threads, and its threads one by one.
    const double share = all.ownSeconds() / wall;
    state.counters["cpu_percent"] = share * 100;
    state.counters["sim_cpu_percent"] = all.simulatorSeconds / wall * 100;
    state.counters["with_sim_cpu_percent"] = all.cpuSeconds / wall * 100;
    state.counters["us_per_wake"] = all.usPerWake();
    state.counters["floor_cpu_percent"] = floor.ownSeconds() / wall * 100;
    state.counters["floor_us_per_wake"] = floor.usPerWake();
    state.counters["proc_cpu_percent"] = processor.ownSeconds() / wall * 100;
    state.counters["proc_us_per_wake"] = processor.usPerWake();
    state.counters["proc_preempted_per_s"] = processor.preempted / wall;
    state.counters["mon_cpu_percent"] = monitor.ownSeconds() / wall * 100;
    state.counters["mon_us_per_wake"] = monitor.usPerWake();
    state.counters["device_cpu_percent"] = device.cpuSeconds / wall * 100;
    state.counters["gui_cpu_percent"] = gui.ownSeconds() / wall * 100;
    state.counters["gui_wakes_per_s"] = gui.wakeups / wall;
    state.counters["rss_mb"] = residentMb;
    state.counters["os_threads"] = threads;
    if (floorResidentMb >= 0)
        state.counters["floor_rss_mb"] = floorResidentMb;
    state.SetLabel(pin.description().toStdString());
    if (!deviceAbsent)
        state.counters["floor_proc_us_per_wake"] = floorProcessor.usPerWake();
    state.counters["floor_mon_us_per_wake"] = floorMonitor.usPerWake();
    // What report.py judges: per slice beside the floor's, with the meters still each of the
    // processor's and the monitor's threads beside its floor's too, and the budget (the
    // program's own choice of back end only; without a device, the floor alone).
    const bool budgeted = !deviceAbsent && backend == Backend::ProgramChoice;
    const double budget = stillMeters ? kStillMetersTargetShare : kMovingMetersTargetShare;
    BenchSupport::setIdleSliceCounters(state, slices, wall, budgeted ? budget : 0);
    state.counters["windows"] = windows;
    state.counters["proc_wakes_per_s"] = processor.wakeups / wall;
    state.counters["mon_wakes_per_s"] = monitor.wakeups / wall;
    if (road == QLatin1String("polling")) {
        BenchSupport::setSliceCounters(state, "proc_", processorSlices, wall);
        BenchSupport::setSliceCounters(state, "mon_", monitorSlices, wall);
    }
    if (deviceAbsent) {
        absentShare = share;
        return;
    }
    if (absentShare >= 0)
        state.counters["over_absent_percent"] = (share - absentShare) * 100;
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
