// The XML reader on a record-shaped document as the writer lays it out (10 MB; 256 KB under
// ctest): time per read, and the peak heap of the read, the file's bytes included, over the
// file's size ("peak_ratio", to stay under 10).

#include "BenchSupport.h"
#include "HeapPeak.h"
#include "RecordDocument.h"
#include "XmlReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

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

} // namespace

BENCHMARK(XmlReadRecords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
