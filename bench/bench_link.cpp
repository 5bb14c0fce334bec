// The device link as the controller runs it: ZrqRequestProcessor on a worker thread of its own,
// ZrqMonitor and UsbHidUart on theirs, the simulated bridge in place of hidapi with the UART
// paced at 115200 baud.
//   RoundTrip   one read at a time on an idle link (posted once the write interval since the
//               previous write has passed), until completed; beside it the simulated device's own
//               time (last output report of the request to the reply's input report), so that
//               the link's overhead is the difference. ratio: median round trip over the
//               device's median.
//   WriteRate   writes that cannot be merged, posted at once; ratio: writes per second achieved
//               over the 100 per second that the 10 ms write interval allows.
//   IdleLink    connected, nothing posted; ratio: CPU share of one core over the 1 % target.

#include "BenchSupport.h"
#include "HidSimulator.h"
#include "HidSimulatorAckResponder.h"
#include "HidSimulatorDeviceResponder.h"
#include "LinkFixture.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolTypes.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uchar kReadPriority = 1;
// Priority at which the settings groups post their writes.
constexpr uchar kWritePriority = 2;
constexpr double kIdleTargetShare = 0.01;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    QVector<double> overheads;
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
            delete request;
            if (status != ZrqRequest::enStatus_Completed) {
                BenchSupport::fail(state, QStringLiteral("read ended with status %1").arg(status));
                return;
            }
            const double device
                = (HidSimulator::lastInputReportUs() - HidSimulator::writtenReportTimesUs().last())
                / 1000.0;
            roundTrips << roundTrip;
            deviceTimes << device;
            overheads << roundTrip - device;
            // One setting reaching an idle link: the next read comes once the write interval has
            // passed (WriteRate measures back-to-back requests).
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        }
    }
    const double median = BenchSupport::percentile(roundTrips, 50);
    const double deviceMedian = BenchSupport::percentile(deviceTimes, 50);
    state.counters["requests"] = roundTrips.size();
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = BenchSupport::percentile(roundTrips, 99);
    state.counters["device_median_ms"] = deviceMedian;
    state.counters["device_p99_ms"] = BenchSupport::percentile(deviceTimes, 99);
    state.counters["overhead_median_ms"] = BenchSupport::percentile(overheads, 50);
    state.counters["overhead_p99_ms"] = BenchSupport::percentile(overheads, 99);
    state.counters["ratio"] = deviceMedian > 0 ? median / deviceMedian : 0;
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
    const double allowed = 1000.0 / interval;
    state.counters["writes"] = count;
    state.counters["writes_per_s"] = achieved;
    state.counters["allowed_per_s"] = allowed;
    state.counters["ratio"] = achieved / allowed;
}

void IdleLink(benchmark::State& state)
{
    const int ms = BenchSupport::quick() ? 500 : 10000;
    BenchSupport::LogFolder logs;
    LinkRig rig;
    if (!rig.connect()) {
        BenchSupport::fail(state, QStringLiteral("the simulated device did not connect"));
        return;
    }
    double share = 0;
    for (auto _ : state) {
        const double cpuBefore = BenchSupport::cpuSeconds();
        const Clock::time_point start = Clock::now();
        idleFor(ms);
        const double wall = msSince(start) / 1000.0;
        share = (BenchSupport::cpuSeconds() - cpuBefore) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = share * 100;
    state.counters["ratio"] = share / kIdleTargetShare;
}

} // namespace

BENCHMARK(RoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(IdleLink)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ZrqProtocolTypes::registerTypes();
    return BenchSupport::runBenchmarks(argc, argv);
}
