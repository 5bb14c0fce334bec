// The frame codec: encode and decode of a short frame (the three output gains) and of a full
// block-write frame (a 512-byte firmware block), per frame. The counter ratio is the codec's time
// over the frame's own time on the UART at 115200 baud.

#include "BenchSupport.h"
#include "QRawData.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolCodec.h"

#include <QCoreApplication>

namespace {

constexpr double kBaudRate = 115200;
constexpr double kBitsPerByte = 10;

enum FrameKind { ShortFrame, BlockFrame };

ZrqMessageGeneric message(FrameKind kind)
{
    if (kind == ShortFrame)
        return buildOutputGainsWriteRequest({10, 20, 30});
    QRawData block(kZrqFirmwareBlockSize);
    for (int i = 0; i < block.byteLen(); ++i)
        block.setAt(i, uchar(i * 7));
    return buildDspBlockWriteRequest(5, block);
}

void setCounters(benchmark::State& state, int frameBytes)
{
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * frameBytes);
    state.counters["frame_bytes"] = frameBytes;
    // Seconds per frame on the wire, inverted so that the counter's rate division applies.
    state.counters["ratio"] = benchmark::Counter(kBitsPerByte * frameBytes / kBaudRate,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Encode(benchmark::State& state, FrameKind kind)
{
    const ZrqMessageGeneric source = message(kind);
    int bytes = 0;
    for (auto _ : state) {
        const QRawData frame = encodeMessage(source);
        bytes = frame.byteLen();
        benchmark::DoNotOptimize(frame.byteArray().constData());
    }
    setCounters(state, bytes);
}

void Decode(benchmark::State& state, FrameKind kind)
{
    const QRawData frame = encodeMessage(message(kind));
    for (auto _ : state) {
        ZrqMessageGeneric decoded;
        const int length = decodeMessage(frame, &decoded);
        if (length != frame.byteLen() || !decoded.isValid()) {
            BenchSupport::fail(state, QStringLiteral("frame did not decode"));
            break;
        }
        benchmark::DoNotOptimize(length);
    }
    setCounters(state, frame.byteLen());
}

} // namespace

BENCHMARK_CAPTURE(Encode, short_frame, ShortFrame);
BENCHMARK_CAPTURE(Encode, block_frame, BlockFrame);
BENCHMARK_CAPTURE(Decode, short_frame, ShortFrame);
BENCHMARK_CAPTURE(Decode, block_frame, BlockFrame);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
