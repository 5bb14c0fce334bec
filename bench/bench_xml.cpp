// The XML reader on a record-shaped document as the writer lays it out (10 MB; 256 KB under
// ctest): time per read, and the peak heap of the read, the file's bytes included, over the
// file's size ("peak_ratio", to stay under 10).
// How its time grows (XmlReadGrowth): a document and the same shape twice as large, read in
// turn; the ratio is the doubled document's best time over the single one's, 2 when the time
// grows with the size and 4 when it grows with its square.

#include "BenchSupport.h"
#include "HeapPeak.h"
#include "RecordDocument.h"
#include "XmlReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;

void XmlReadRecords(benchmark::State& state)
{
    const int size = BenchSupport::quick() ? 256 * 1024 : 10 * 1024 * 1024;
    const QByteArray xml = recordDocument(size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.xml"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
        BenchSupport::fail(state, QStringLiteral("cannot write the document"));
        return;
    }
    file.close();

    double peakRatio = 0;
    for (auto _ : state) {
        XmlReader reader;
        HeapPeak::start();
        if (!reader.readWithFile(path)) {
            BenchSupport::fail(state, reader.errorString());
            break;
        }
        peakRatio = qMax(peakRatio, double(HeapPeak::peak()) / double(xml.size()));
        benchmark::DoNotOptimize(reader.getXmlDictionaryRef().size());
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
    state.counters["file_bytes"] = xml.size();
    state.counters["peak_ratio"] = peakRatio;
}

double readSeconds(const QByteArray& xml, bool* ok)
{
    XmlReader reader;
    const Clock::time_point start = Clock::now();
    *ok = reader.readWithData(xml);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(reader.getXmlDictionaryRef().size());
    return seconds;
}

// Argument 0: a root of repeated leaves (one list that grows), 1: records.
void XmlReadGrowth(benchmark::State& state)
{
    const bool leaves = state.range(0) == 0;
    const bool quick = BenchSupport::quick();
    const int size = leaves ? (quick ? 10000 : 200000) : (quick ? 256 * 1024 : 4 * 1024 * 1024);
    const QByteArray single = leaves ? repeatedLeaves(size) : recordDocument(size);
    const QByteArray doubled = leaves ? repeatedLeaves(2 * size) : recordDocument(2 * size);
    state.SetLabel(leaves ? "repeated leaves" : "records");

    double bestSingle = std::numeric_limits<double>::max();
    double bestDoubled = std::numeric_limits<double>::max();
    for (auto _ : state) {
        bool ok = false;
        bestSingle = qMin(bestSingle, readSeconds(single, &ok));
        if (ok)
            bestDoubled = qMin(bestDoubled, readSeconds(doubled, &ok));
        if (!ok) {
            BenchSupport::fail(state, QStringLiteral("the document was not read"));
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * (single.size() + doubled.size()));
    state.counters["single_ms"] = bestSingle * 1000.0;
    state.counters["doubled_ms"] = bestDoubled * 1000.0;
    state.counters["ratio"] = bestDoubled / bestSingle;
}

} // namespace

BENCHMARK(XmlReadRecords)->Unit(benchmark::kMillisecond);
// Five rounds, whatever the minimum time: the ratio takes the best of each.
BENCHMARK(XmlReadGrowth)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
