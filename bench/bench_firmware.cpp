// The built-in firmware image:
//   ImageLoad       the worker reads it and checks every section's CRC-32; ratio: the time over
//                   the 50 ms target.
//   FirmwareUpload  each upload procedure of the image to the simulated firmware device, the
//                   UART paced at 115200 baud; ratio: the time over the protocol's limit for the
//                   same upload: every frame's wire time both ways, between one frame and the
//                   next write at least the 10 ms write interval, plus the waits the procedure
//                   prescribes (the main firmware's fixed wait, 250 ms after each status poll
//                   that goes unanswered, which the interval does not add to).

#include "BenchSupport.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "QuilTypes.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"
#include "ZrqRequestProcessor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Code = ZrqFirmwareWorker::enErrCode;

constexpr double kImageLoadTargetSeconds = 0.050;
constexpr double kBaudRate = 115200;
constexpr double kBitsPerByte = 10;
// The controller's reply time-out and the worker's wait step.
constexpr int kReplyTimeoutMs = 300;
constexpr double kWaitStepSeconds = 0.250;
constexpr quint8 kOpDeviceInfo = 0x01;
constexpr int kDeviceStatusItem = 0x04;

enum Procedure { MainFirmware, DspFirmware, MainPreset, SubPreset };

// A preset upload takes a few frames, about a second: each preset case is judged by the median
// of this many uploads.
constexpr int kPresetUploads = 7;

struct Upload
{
    double seconds = 0;
    double limit = 0;
    int frames = 0;
};

// A main and a sub preset of the built-in image.
const QString kMainPresetId = QStringLiteral("XX0");
const QString kSubPresetId = QStringLiteral("AS0");

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double wireSeconds(int bytes)
{
    return bytes * kBitsPerByte / kBaudRate;
}

Code invoke(ZrqFirmwareWorker& worker, const char* slot, const QString& argument = QString())
{
    Code code = ZrqFirmwareWorker::enErrCode_BadState;
    const bool invoked = argument.isNull()
        ? QMetaObject::invokeMethod(
            &worker, slot, Qt::DirectConnection, Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code))
        : QMetaObject::invokeMethod(&worker, slot, Qt::DirectConnection,
            Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code), Q_ARG(QString, argument));
    if (!invoked)
        qFatal("ZrqFirmwareWorker::%s cannot be invoked", slot);
    return code;
}

Code loadBuiltInImage(ZrqFirmwareWorker& worker)
{
    const Code code = invoke(worker, "loadFile", QString::fromLatin1(kFwBuiltInImagePath));
    // The sections of the image loaded before go with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

// The firmware device, keeping the size of its answer to each frame, in the order of the frames.
class RecordingResponder : public HidSimulatorResponder
{
public:
    QList<QByteArray> respond(const HidSimulatorFrame& request) override
    {
        const QList<QByteArray> replies = m_device.respond(request);
        int bytes = 0;
        for (const QByteArray& reply : replies)
            bytes += reply.size();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replyBytes << bytes;
        return replies;
    }

    QList<int> replyBytes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replyBytes;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replyBytes.clear();
    }

private:
    HidSimulatorFirmwareResponder m_device;
    mutable std::mutex m_mutex;
    QList<int> m_replyBytes;
};

// The protocol's limit for the frames the device received.
double limitSeconds(const QList<HidSimulatorFrame>& frames, const QList<int>& replyBytes,
    double writeIntervalSeconds)
{
    int statusPolls = 0;
    for (const HidSimulatorFrame& frame : frames)
        statusPolls
            += frame.operationCode == kOpDeviceInfo && frame.selector() == kDeviceStatusItem;
    double limit = 0;
    int pollsSeen = 0;
    for (int i = 0; i < frames.size(); ++i) {
        const HidSimulatorFrame& frame = frames.at(i);
        const double wire = wireSeconds(frame.bytes.size() + replyBytes.value(i));
        const bool statusPoll
            = frame.operationCode == kOpDeviceInfo && frame.selector() == kDeviceStatusItem;
        pollsSeen += statusPoll ? 1 : 0;
        // Every status poll but the answered last one is followed by a wait step, which is longer
        // than the interval; the last frame is followed by nothing.
        const bool waitFollows = statusPoll && pollsSeen < statusPolls;
        const bool last = i == frames.size() - 1;
        limit += waitFollows || last ? wire : std::max(wire, writeIntervalSeconds);
    }
    return limit + std::max(0, statusPolls - 1) * kWaitStepSeconds;
}

void ImageLoad(benchmark::State& state)
{
    BenchSupport::LogFolder logs;
    ZrqFirmwareWorker worker(false, QString::fromLatin1(kFwBuiltInImagePath));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const Code code = loadBuiltInImage(worker);
        state.SetIterationTime(secondsSince(start));
        if (code != ZrqFirmwareWorker::enErrCode_Ok) {
            BenchSupport::fail(state, QStringLiteral("load gave %1").arg(int(code)));
            return;
        }
    }
    state.counters["ratio"] = benchmark::Counter(kImageLoadTargetSeconds,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FirmwareUpload(benchmark::State& state, Procedure procedure)
{
    if (BenchSupport::quick() && procedure != SubPreset) {
        // The same block transfer as the sub preset's, with a longer image.
        state.SetLabel("not run in quick mode");
        for (auto _ : state) { }
        return;
    }
    BenchSupport::LogFolder logs;
    HidSimulator::reset();
    auto device = std::make_shared<RecordingResponder>();
    HidSimulator::setResponder(device);
    QVector<Upload> uploads;
    {
        LinkFixture link;
        link.processor->setReplyTimeout(kReplyTimeoutMs);
        ZrqFirmwareWorker worker(false, QString::fromLatin1(kFwBuiltInImagePath));
        worker.setRequestProcessor(link.processor);
        if (!link.connectDevice() || loadBuiltInImage(worker) != ZrqFirmwareWorker::enErrCode_Ok) {
            BenchSupport::fail(state, QStringLiteral("no device or no image"));
            return;
        }
        HidSimulator::setUartPace(true);
        const int mainUploadSteps = worker.mainUploadSteps();
        for (auto _ : state) {
            HidSimulator::clearReceivedFrames();
            device->clear();
            // The upload before ended with a write: its interval is no part of this one.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(link.processor->writeInterval()));
            const Clock::time_point start = Clock::now();
            Code code = ZrqFirmwareWorker::enErrCode_BadState;
            switch (procedure) {
            case MainFirmware:
                code = invoke(worker, "uploadMainFirmware");
                break;
            case DspFirmware:
                code = invoke(worker, "uploadDspFirmware");
                break;
            case MainPreset:
                code = invoke(worker, "uploadMainPreset", kMainPresetId);
                break;
            case SubPreset:
                code = invoke(worker, "uploadSubPreset", kSubPresetId);
                break;
            }
            const double seconds = secondsSince(start);
            state.SetIterationTime(seconds);
            if (code != ZrqFirmwareWorker::enErrCode_Ok) {
                BenchSupport::fail(state, QStringLiteral("upload gave %1").arg(int(code)));
                return;
            }
            const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
            double limit = limitSeconds(
                frames, device->replyBytes(), link.processor->writeInterval() / 1000.0);
            if (procedure == MainFirmware) {
                // The fixed wait: one step per 250 ms, beyond the steps of the blocks.
                int blocks = 0;
                for (const HidSimulatorFrame& frame : frames)
                    blocks += frame.operationCode == HidSimulatorFirmwareResponder::kOpDeviceFirmware
                            && frame.selector() == 0x01
                        ? 1
                        : 0;
                limit += (mainUploadSteps - blocks) * kWaitStepSeconds;
            }
            uploads << Upload {seconds, limit, frames.size()};
        }
    }
    HidSimulator::reset();
    if (uploads.isEmpty())
        return;
    // The median upload by its ratio: one slow moment of the machine decides nothing.
    std::sort(uploads.begin(), uploads.end(),
        [](const Upload& a, const Upload& b) { return a.seconds / a.limit < b.seconds / b.limit; });
    const Upload& median = uploads.at(uploads.size() / 2);
    state.counters["uploads"] = uploads.size();
    state.counters["frames"] = median.frames;
    state.counters["limit_s"] = median.limit;
    state.counters["ratio"] = median.limit > 0 ? median.seconds / median.limit : 0;
}

} // namespace

BENCHMARK(ImageLoad)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(FirmwareUpload, main_firmware, MainFirmware)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FirmwareUpload, dsp_firmware, DspFirmware)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FirmwareUpload, main_preset, MainPreset)
    ->Iterations(BenchSupport::quick() ? 1 : kPresetUploads)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FirmwareUpload, sub_preset, SubPreset)
    ->Iterations(BenchSupport::quick() ? 1 : kPresetUploads)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QuilTypes::registerTypes();
    return BenchSupport::runBenchmarks(argc, argv);
}
