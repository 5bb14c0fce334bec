// The device link as the controller runs it: ZrqRequestProcessor on a worker thread of its own,
// ZrqMonitor and UsbHidUart on theirs, the simulated bridge in place of hidapi with the UART
// paced at 115200 baud.
//   ReadPathFloor    the floor of the road a read takes between threads, without the link's own
//                    work: three queued calls to objects on threads with an event loop and two
//                    wakes through a condition variable, in a read's order (posted to the
//                    processor's thread, which wakes the listener blocked in its read; the
//                    listener to the monitor's thread; the monitor to the processor's thread,
//                    which wakes the sender waiting for completion). Median of many, each after a
//                    pause as long as RoundTrip's between its reads (threads that have gone to
//                    sleep wake more slowly).
//   RoundTrip        one read at a time on an idle link (posted once the write interval since the
//                    previous write has passed), until completed. The device's time is the wire
//                    time of the request and the reply at 115200 baud; the link's overhead is the
//                    rest (the simulator's own wake-ups included). The link's own time is the
//                    round trip without the simulator's (from the request's last output report
//                    to the reply's input report). ratio: the link's own median over
//                    ReadPathFloor's median, from the same run.
//   WriteRate        writes that cannot be merged, posted at once. ratio: writes per second
//                    achieved over the rule's 1000/interval (100 a second). The interval counts
//                    from the end of one write, so the processor's own write step (dequeued to
//                    written, measured here and shown beside) comes on top of it.
//   PostUnmergeable  posting 100 to 5000 requests that cannot be merged into a processor that
//                    serves nothing, each batch of 50 timed right after it was made (the fastest
//                    of a few runs each); ratio: the time for 5000 over the time for 500 (10 when
//                    a post costs the same at any queue length).
//   IdleLink         connected, nothing posted, for 30 s: the CPU share of one core of the link's
//                    own threads (the processor's, the monitor's and the listener's, from the
//                    scheduler's account of each, less the simulated library's work inside the
//                    hidapi calls they make, from the library's account: sim_cpu_percent, and
//                    with_sim_cpu_percent for both), their wake-ups a second and their own time
//                    on a core of each wake-up, split into the time inside the read's wait
//                    (wait_us_per_wake: putting the thread to sleep and waking it) and the rest
//                    (awake_us_per_wake: the link's own work). Beside it, on the same cores and
//                    sampled at the same moments, the floor: a bare thread that does nothing but
//                    the listener's read of an open link, woken by its 1 s time-out, its time
//                    split alike (floor_wait_us_per_wake, floor_awake_us_per_wake). The window is
//                    cut into slices, and bench/report.py judges the link by the rule of every
//                    idle case from the slices' medians: its share within the 0.01 % budget, or,
//                    where the floor alone takes the budget on this machine (a wake's cost moves
//                    from some microseconds to a few milliseconds with the load and the
//                    virtualisation), within 1.2 times the floor (over_floor); besides, no more
//                    than one wake-up beyond the floor's in the window (extra_wakes), and its own
//                    work in each wake within the bare loop's and 10 us (awake_extra_us), which
//                    a line on the whole wake, mostly the wait, would let grow unseen. Neither
//                    the bench's own thread (which reads /proc and waits in its event loop) nor
//                    the simulated device's is counted.
//   ReceiveParseGrowth  one pass of the monitor's receive parser over a buffer of noise
//                    (argument 0: start bytes among them, with byte counts of every kind) or of
//                    back-to-back replies (argument 1), and over the same kind of buffer twice as
//                    long, in turn. ratio: the doubled buffer's best time over the single one's,
//                    2 when the time grows with the bytes and 4 when it grows with their square.

#include "BenchSupport.h"
#include "HidSimulator.h"
#include "HidSimulatorAckResponder.h"
#include "HidSimulatorDeviceResponder.h"
#include "LinkFixture.h"
#include "ReceivedBytes.h"
#include "ZrqLinkConstants.h"
#include "ZrqMessageGeneric.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolTypes.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uchar kReadPriority = 1;
// Priority at which the settings groups post their writes.
constexpr uchar kWritePriority = 2;
constexpr double kIdleTargetShare = 0.0001;
// The idle link's window: long enough that its one wake-up a second is counted some thirty times.
constexpr int kIdleWindowMs = 30000;
// The link and its floor share these cores.
constexpr int kPinnedCores = 2;
// The listener's read time-out: an idle link wakes once per time-out.
constexpr int kListenerReadTimeoutMs = 1000;
// The UART of the simulated bridge: 10 bits a byte at 115200 baud.
constexpr double kBitsPerByte = 10;
constexpr double kBaudRate = 115200;

// ReadPathFloor's median, for RoundTrip's ratio (ReadPathFloor runs first); 0 until measured,
// as when a filter leaves ReadPathFloor out.
double readPathFloorMedianMs = 0;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double wireMs(int bytes)
{
    return bytes * kBitsPerByte * 1000.0 / kBaudRate;
}

// A connected link to the simulated settings device, the UART paced from the first request on.
struct LinkRig
{
    LinkRig()
    {
        HidSimulator::reset();
        HidSimulator::setResponder(device);
    }

    ~LinkRig() { HidSimulator::reset(); }

    bool connect()
    {
        if (!link.connectDevice())
            return false;
        HidSimulator::setUartPace(true);
        HidSimulator::clearReceivedFrames();
        return true;
    }

    std::shared_ptr<HidSimulatorDeviceResponder> device
        = std::make_shared<HidSimulatorDeviceResponder>();
    LinkFixture link;
};

// Runs this thread's event loop for ms, as the program's GUI thread waits.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Wakes a thread blocked on it, as a HID read or a wait for completion is woken.
class Wake
{
public:
    void post()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted = true;
        m_woken.notify_one();
    }

    // False when stop() came first.
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_woken.wait(lock, [this] { return m_posted || m_stopped; });
        const bool posted = m_posted;
        m_posted = false;
        return posted;
    }

    void stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_woken.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_posted = false;
    bool m_stopped = false;
};

void ReadPathFloor(benchmark::State& state)
{
    const int count = BenchSupport::quick() ? 20 : 1000;
    // RoundTrip's pause: the link's write interval.
    const int pauseMs = ZrqRequestProcessor(false).writeInterval();
    QThread processorThread;
    QThread monitorThread;
    QObject processor;
    QObject monitor;
    processor.moveToThread(&processorThread);
    monitor.moveToThread(&monitorThread);
    processorThread.start();
    monitorThread.start();
    Wake input;
    Wake completion;
    // The listener: blocked until input comes, then hands it to the monitor's thread.
    std::thread listener([&] {
        while (input.wait()) {
            QMetaObject::invokeMethod(
                &monitor,
                [&] {
                    QMetaObject::invokeMethod(
                        &processor, [&] { completion.post(); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        }
    });
    QVector<double> paths;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const Clock::time_point start = Clock::now();
            QMetaObject::invokeMethod(
                &processor, [&] { input.post(); }, Qt::QueuedConnection);
            completion.wait();
            paths << msSince(start);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }
    input.stop();
    listener.join();
    processorThread.quit();
    monitorThread.quit();
    processorThread.wait();
    monitorThread.wait();
    readPathFloorMedianMs = BenchSupport::percentile(paths, 50);
    state.counters["paths"] = paths.size();
    state.counters["median_ms"] = readPathFloorMedianMs;
    state.counters["p99_ms"] = BenchSupport::percentile(paths, 99);
}

void RoundTrip(benchmark::State& state)
{
    const int count = BenchSupport::quick() ? 20 : 1000;
    BenchSupport::LogFolder logs;
    LinkRig rig;
    if (!rig.connect()) {
        BenchSupport::fail(state, QStringLiteral("the simulated device did not connect"));
        return;
    }
    const int interval = rig.link.processor->writeInterval();
    QVector<double> roundTrips;
    QVector<double> deviceTimes;
    QVector<double> simulatedTimes;
    QVector<double> overheads;
    QVector<double> linkTimes;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            auto* request = new ZrqRequest;
            request->setRequest(buildOutputGainsReadRequest());
            const Clock::time_point start = Clock::now();
            if (!rig.link.processor->postRequest(request, kReadPriority)) {
                delete request;
                BenchSupport::fail(state, QStringLiteral("read refused"));
                return;
            }
            request->waitForCompletion();
            const double roundTrip = msSince(start);
            const int status = request->status();
            const double device
                = wireMs(request->requestFrame().byteLen() + request->replyFrame().byteLen());
            delete request;
            if (status != ZrqRequest::enStatus_Completed) {
                BenchSupport::fail(state, QStringLiteral("read ended with status %1").arg(status));
                return;
            }
            // What the simulator took, its wake-ups included: from the request's last output
            // report to the reply's input report.
            const double simulated
                = (HidSimulator::lastInputReportUs() - HidSimulator::writtenReportTimesUs().last())
                / 1000.0;
            simulatedTimes << simulated;
            roundTrips << roundTrip;
            deviceTimes << device;
            overheads << roundTrip - device;
            linkTimes << roundTrip - simulated;
            // One setting reaching an idle link: the next read comes once the write interval has
            // passed (WriteRate measures back-to-back requests).
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        }
    }
    const double overheadMedian = BenchSupport::percentile(overheads, 50);
    state.counters["requests"] = roundTrips.size();
    state.counters["median_ms"] = BenchSupport::percentile(roundTrips, 50);
    state.counters["p99_ms"] = BenchSupport::percentile(roundTrips, 99);
    state.counters["device_median_ms"] = BenchSupport::percentile(deviceTimes, 50);
    state.counters["simulated_median_ms"] = BenchSupport::percentile(simulatedTimes, 50);
    state.counters["overhead_median_ms"] = overheadMedian;
    state.counters["overhead_p99_ms"] = BenchSupport::percentile(overheads, 99);
    // The link's own part: the round trip without what the simulator took, whose wake-up at the
    // reply's wire time is no part of the floor.
    const double linkMedian = BenchSupport::percentile(linkTimes, 50);
    state.counters["link_median_ms"] = linkMedian;
    // Without its reference there is no ratio, and the table says the case is not met.
    if (readPathFloorMedianMs <= 0) {
        state.SetLabel("reference ReadPathFloor not measured in this run");
        return;
    }
    state.counters["floor_median_ms"] = readPathFloorMedianMs;
    state.counters["ratio"] = linkMedian / readPathFloorMedianMs;
}

void WriteRate(benchmark::State& state)
{
    const int count = BenchSupport::quick() ? 10 : 100;
    BenchSupport::LogFolder logs;
    LinkRig rig;
    HidSimulator::setResponder(std::make_shared<HidSimulatorAckResponder>());
    if (!rig.connect()) {
        BenchSupport::fail(state, QStringLiteral("the simulated device did not connect"));
        return;
    }
    const int interval = rig.link.processor->writeInterval();
    double achieved = 0;
    // The processor's write step of each request: from posted() (dequeued, the interval waited)
    // to written(), both emitted on the processor's thread.
    std::mutex stepMutex;
    QVector<double> writeSteps;
    for (auto _ : state) {
        const int reportsBefore = HidSimulator::writtenReportTimesUs().size();
        QList<ZrqRequest*> requests;
        // Writes of one kind merge when they share their selector (DATA_0): each of these has
        // its own, and the device acknowledges them all.
        for (int i = 0; i < count; ++i) {
            ZrqMessageGeneric message = buildOutputGainsWriteRequest({10, 20, 30});
            QRawData data = message.data();
            data.setAt(0, quint8(i));
            message.setData(data);
            auto* request = new ZrqRequest;
            request->setRequest(message);
            auto dequeued = std::make_shared<Clock::time_point>();
            QObject::connect(
                request, &ZrqRequest::posted, request, [dequeued] { *dequeued = Clock::now(); },
                Qt::DirectConnection);
            QObject::connect(
                request, &ZrqRequest::written, request,
                [dequeued, &stepMutex, &writeSteps] {
                    const double ms = msSince(*dequeued);
                    std::lock_guard<std::mutex> lock(stepMutex);
                    writeSteps << ms;
                },
                Qt::DirectConnection);
            requests << request;
        }
        const Clock::time_point start = Clock::now();
        // True: queued, and completed later; false: refused or merged, never completed.
        QList<bool> posted;
        for (ZrqRequest* request : qAsConst(requests)) {
            posted << (rig.link.processor->postRequest(request, kWritePriority)
                && request->status() != ZrqRequest::enStatus_Merged);
        }
        int completed = 0;
        for (int i = 0; i < requests.size(); ++i) {
            if (posted.at(i)) {
                requests.at(i)->waitForCompletion();
                completed += requests.at(i)->status() == ZrqRequest::enStatus_Completed ? 1 : 0;
            }
        }
        state.SetIterationTime(msSince(start) / 1000.0);
        qDeleteAll(requests);
        const QList<qint64> written = HidSimulator::writtenReportTimesUs().mid(reportsBefore);
        if (completed != count || written.size() != count) {
            BenchSupport::fail(state,
                QStringLiteral("%1 of %2 writes completed in %3 reports")
                    .arg(completed)
                    .arg(count)
                    .arg(written.size()));
            return;
        }
        // The interval is what limits: count writes span count - 1 intervals.
        achieved = (count - 1) * 1e6 / double(written.last() - written.first());
    }
    double stepSum = 0;
    for (double ms : qAsConst(writeSteps))
        stepSum += ms;
    const double meanStep = writeSteps.isEmpty() ? 0 : stepSum / writeSteps.size();
    // The rule itself: one write per interval.
    const double allowed = 1000.0 / interval;
    state.counters["writes"] = count;
    state.counters["writes_per_s"] = achieved;
    state.counters["write_step_ms"] = meanStep;
    state.counters["allowed_per_s"] = allowed;
    state.counters["ratio"] = achieved / allowed;
}

// Distinct requests: the like test compares the data length and DATA_0.
ZrqMessageGeneric unmergeableWrite(int index)
{
    ZrqMessageGeneric message = buildOutputGainsWriteRequest({10, 20, 30});
    QRawData data;
    data.append(static_cast<unsigned char>(index % 256));
    data.append(index / 256, char(0));
    message.setData(data);
    return message;
}

void PostUnmergeable(benchmark::State& state)
{
    constexpr int kPostBatch = 50;
    const bool quick = BenchSupport::quick();
    const QVector<int> sizes = quick ? QVector<int> {10, 100} : QVector<int> {100, 500, 1000, 5000};
    // The ratio: the largest size over a tenth of it.
    const int largest = sizes.last();
    const int tenth = largest / 10;
    const int runs = quick ? 1 : 15;
    BenchSupport::LogFolder logs;
    QMap<int, double> fastest;
    for (auto _ : state) {
        for (int size : sizes) {
            for (int run = 0; run < runs; ++run) {
                // Never started: every post waits in the queues.
                ZrqRequestProcessor processor(false);
                std::vector<std::unique_ptr<ZrqRequest>> requests;
                int refused = 0;
                double ms = 0;
                // Made a few at a time and posted at once, as senders do, so that what is timed
                // is the queue's work rather than fetching requests made long before.
                for (int first = 0; first < size; first += kPostBatch) {
                    const int end = std::min(size, first + kPostBatch);
                    for (int i = first; i < end; ++i) {
                        requests.push_back(std::make_unique<ZrqRequest>());
                        requests.back()->setRequest(unmergeableWrite(i));
                    }
                    const Clock::time_point start = Clock::now();
                    for (int i = first; i < end; ++i)
                        refused += processor.postRequest(requests[size_t(i)].get(), kWritePriority)
                            ? 0
                            : 1;
                    ms += msSince(start);
                }
                if (refused > 0 || processor.queuedCount() != size) {
                    BenchSupport::fail(state, QStringLiteral("a post was refused or merged"));
                    return;
                }
                fastest[size] = run == 0 ? ms : std::min(fastest.value(size), ms);
                processor.stop();
            }
        }
    }
    for (int size : sizes)
        state.counters[QStringLiteral("post_%1_ms").arg(size).toStdString()] = fastest.value(size);
    const double reference = fastest.value(tenth);
    state.counters["ratio"] = reference > 0 ? fastest.value(largest) / reference : 0;
}

void IdleLink(benchmark::State& state)
{
    const int ms = BenchSupport::quick() ? 500 : kIdleWindowMs;
    const int sliceMs = ms / BenchSupport::kIdleSlices;
    BenchSupport::LogFolder logs;
    const BenchSupport::CorePin pin(kPinnedCores);
    LinkRig rig;
    rig.link.worker.setObjectName(QLatin1String(ZrqLinkConstants::kProcessorThreadName));
    if (!rig.connect()) {
        BenchSupport::fail(state, QStringLiteral("the simulated device did not connect"));
        return;
    }
    const QList<QByteArray> linkThreads {ZrqLinkConstants::kProcessorThreadName,
        ZrqLinkConstants::kMonitorThreadName, ZrqLinkConstants::kListenerThreadName};
    BenchSupport::SimulatorAccount simulator(QStringLiteral(ORVI_SIMULATOR_LIBRARY));
    BenchSupport::WakeFloor::Road listenerRead;
    listenerRead.listenerTimeoutMs = kListenerReadTimeoutMs;
    const BenchSupport::WakeFloor floorThreads(listenerRead);
    BenchSupport::Usage link;
    BenchSupport::Usage floor;
    QVector<BenchSupport::IdleSlice> slices;
    double floorWait = 0;
    double wall = 1;
    for (auto _ : state) {
        // Each sample holds the link's threads and the floor's, taken at the same moment.
        const auto sample = [&](QHash<qint64, BenchSupport::ThreadSample>* samples) {
            *samples = BenchSupport::threadSamplesOf(getpid());
            return simulator.addTo(getpid(), samples);
        };
        QHash<qint64, BenchSupport::ThreadSample> first;
        bool accounted = sample(&first);
        QHash<qint64, BenchSupport::ThreadSample> before = first;
        QHash<qint64, BenchSupport::ThreadSample> after;
        const double floorWaitBefore = floorThreads.waitCpuSeconds();
        const Clock::time_point start = Clock::now();
        slices.clear();
        for (int i = 0; i < BenchSupport::kIdleSlices; ++i) {
            idleFor(sliceMs);
            accounted = sample(&after) && accounted;
            BenchSupport::IdleSlice slice;
            slice.measured = BenchSupport::usageOfNamed(before, after, linkThreads);
            slice.floor = BenchSupport::usageOfNamed(before, after, floorThreads.threadNames());
            slices << slice;
            before = after;
        }
        floorWait = floorThreads.waitCpuSeconds() - floorWaitBefore;
        wall = msSince(start) / 1000.0;
        state.SetIterationTime(wall);
        if (!accounted) {
            BenchSupport::fail(state, simulator.error());
            return;
        }
        for (const QByteArray& name : linkThreads) {
            const bool found = std::any_of(after.cbegin(), after.cend(),
                [&](const BenchSupport::ThreadSample& sample) { return sample.name == name; });
            if (!found) {
                BenchSupport::fail(state,
                    QStringLiteral("no thread named %1 in this process").arg(QLatin1String(name)));
                return;
            }
        }
        link = BenchSupport::usageOfNamed(first, after, linkThreads);
        floor = BenchSupport::usageOfNamed(first, after, floorThreads.threadNames());
    }
    // The whole window: the link's own share, without the simulated library's work on its
    // threads, and its wakes split into the read's wait and the rest (judged: a wait's end falls
    // into a slice apart from its start, which over a few microseconds of work weighs more than
    // the work).
    const auto perWake = [](double seconds, qint64 wakeups) {
        return wakeups > 0 ? seconds / double(wakeups) : 0;
    };
    state.counters["cpu_percent"] = link.ownSeconds() / wall * 100;
    state.counters["sim_cpu_percent"] = link.simulatorSeconds / wall * 100;
    state.counters["with_sim_cpu_percent"] = link.cpuSeconds / wall * 100;
    state.counters["us_per_wake"] = link.usPerWake();
    state.counters["wait_us_per_wake"] = perWake(link.simulatorWaitSeconds, link.wakeups) * 1e6;
    state.counters["awake_us_per_wake"]
        = perWake(link.ownSeconds() - link.simulatorWaitSeconds, link.wakeups) * 1e6;
    state.counters["floor_cpu_percent"] = floor.cpuSeconds / wall * 100;
    state.counters["floor_us_per_wake"] = floor.usPerWake();
    state.counters["floor_wait_us_per_wake"] = perWake(floorWait, floor.wakeups) * 1e6;
    state.counters["floor_awake_us_per_wake"]
        = perWake(floor.cpuSeconds - floorWait, floor.wakeups) * 1e6;
    state.counters["extra_wakes"] = double(link.wakeups - floor.wakeups);
    // What report.py judges: per slice beside the floor's, and the budget.
    BenchSupport::setIdleSliceCounters(state, slices, wall, kIdleTargetShare);
    state.SetLabel(pin.description().toStdString());
}

QByteArray receivedBytes(bool noise, int size)
{
    if (noise)
        return ReceivedBytes::noise(size);
    // The device's reply to a read of the firmware versions.
    ZrqMessageGeneric message;
    message.setStartOfFrame(0x55);
    message.setCommandType(0x80);
    message.setOperationCode(0x02);
    message.setData(QRawData(QByteArray::fromHex("030102"), 0));
    return ReceivedBytes::repeated(encodeMessage(message).byteArray(), size);
}

// The time of one parse pass; negative when more than a frame that may still complete stayed.
double parseSeconds(const QByteArray& bytes)
{
    ZrqMonitor monitor(false);
    monitor.appendToReceiveBuffer(QRawData(bytes, 0));
    const auto start = std::chrono::steady_clock::now();
    monitor.parseReceiveBuffer();
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return monitor.receiveBuffer().byteLen() <= kZrqMaxDeviceNumberOfBytes + 5 ? seconds : -1;
}

void ReceiveParseGrowth(benchmark::State& state)
{
    const bool noise = state.range(0) == 0;
    const int size = BenchSupport::quick() ? 64 * 1024 : 1024 * 1024;
    const QByteArray single = receivedBytes(noise, size);
    const QByteArray doubled = receivedBytes(noise, 2 * size);
    state.SetLabel(noise ? "noise" : "valid frames");

    double bestSingle = std::numeric_limits<double>::max();
    double bestDoubled = std::numeric_limits<double>::max();
    for (auto _ : state) {
        const double singleSeconds = parseSeconds(single);
        const double doubledSeconds = parseSeconds(doubled);
        if (singleSeconds < 0 || doubledSeconds < 0) {
            BenchSupport::fail(state, QStringLiteral("bytes were left in the buffer"));
            return;
        }
        bestSingle = qMin(bestSingle, singleSeconds);
        bestDoubled = qMin(bestDoubled, doubledSeconds);
    }
    state.SetBytesProcessed(state.iterations() * (single.size() + doubled.size()));
    state.counters["single_ms"] = bestSingle * 1000.0;
    state.counters["doubled_ms"] = bestDoubled * 1000.0;
    state.counters["ratio"] = bestDoubled / bestSingle;
}

} // namespace

BENCHMARK(ReadPathFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(PostUnmergeable)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdleLink)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
// Five rounds, whatever the minimum time: the ratio takes the best of each.
BENCHMARK(ReceiveParseGrowth)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ZrqProtocolTypes::registerTypes();
    return BenchSupport::runBenchmarks(argc, argv);
}
