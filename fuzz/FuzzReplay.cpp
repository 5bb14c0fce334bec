// Replays a target's corpus as a Qt Test: one row per file, run through the target's entry point
// under the sanitizers of the normal build.
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The target's corpus folder, defined beside the target.
extern const char kFuzzCorpus[];

class tst_FuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void corpusIsNotEmpty();
    void corpusInputRunsClean_data();
    void corpusInputRunsClean();
};

namespace {
QFileInfoList corpusFiles()
{
    return QDir(QString::fromUtf8(kFuzzCorpus)).entryInfoList(QDir::Files, QDir::Name);
}
} // namespace

void tst_FuzzReplay::corpusIsNotEmpty()
{
    QVERIFY2(!corpusFiles().isEmpty(), kFuzzCorpus);
}

void tst_FuzzReplay::corpusInputRunsClean_data()
{
    QTest::addColumn<QString>("path");
    for (const QFileInfo& file : corpusFiles())
        QTest::newRow(qPrintable(file.fileName())) << file.filePath();
}

void tst_FuzzReplay::corpusInputRunsClean()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    // Names the input before a crash ends the run.
    std::fprintf(stderr, "replaying %s\n", qPrintable(path));
    QCOMPARE(LLVMFuzzerTestOneInput(
                 reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())),
        0);
}

QTEST_MAIN(tst_FuzzReplay)
#include "FuzzReplay.moc"
