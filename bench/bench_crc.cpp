// CRC-32, CRC-16 and CRC-8 of the byte buffer over 1 MiB and over one 64-byte HID report, the
// way the program asks for them (QRawData builds a calculator per call). CRC-32 runs beside
// zlib's crc32 on the same bytes; its counter ratio is our throughput over zlib's.

#include "BenchSupport.h"
#include "QRawData.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <zlib.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReportBytes = 64;
constexpr int kMiB = 1 << 20;

QRawData randomBuffer(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(20240601);
    for (char& c : bytes)
        c = char(random.bounded(256));
    QRawData data;
    data.setByteArray(bytes);
    return data;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

template<typename Ours>
void runCrc(benchmark::State& state, Ours ours, bool besideZlib)
{
    const int size = int(state.range(0));
    const QRawData data = randomBuffer(size);
    const auto* bytes = reinterpret_cast<const Bytef*>(data.byteArray().constData());
    if (besideZlib && uLong(quint32(ours(data))) != crc32(0, bytes, uInt(size))) {
        BenchSupport::fail(state, QStringLiteral("CRC-32 differs from zlib's"));
        return;
    }

    int sink = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        sink ^= ours(data);
    const double ourSeconds = seconds(Clock::now() - start);
    state.SetBytesProcessed(state.iterations() * size);
    if (besideZlib) {
        // The same bytes as often, right after: both figures come from one run.
        const Clock::time_point zlibStart = Clock::now();
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
            sink ^= int(crc32(0, bytes, uInt(size)));
        const double zlibSeconds = seconds(Clock::now() - zlibStart);
        if (ourSeconds > 0)
            state.counters["ratio"] = zlibSeconds / ourSeconds;
    }
    benchmark::DoNotOptimize(sink);
}

void Crc32(benchmark::State& state)
{
    runCrc(
        state, [](const QRawData& data) { return data.calculateCrc32(); }, true);
}

void Crc16(benchmark::State& state)
{
    runCrc(
        state, [](const QRawData& data) { return data.calculateCrc16_CCITT(); }, false);
}

void Crc8(benchmark::State& state)
{
    runCrc(
        state, [](const QRawData& data) { return data.calculateCrc8(); }, false);
}

} // namespace

BENCHMARK(Crc32)->Arg(kMiB)->Arg(kReportBytes);
BENCHMARK(Crc16)->Arg(kMiB)->Arg(kReportBytes);
BENCHMARK(Crc8)->Arg(kMiB)->Arg(kReportBytes);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
