/*
 * Checks the firmware image built into the program from three sides: the worker must load it with
 * the expected versions, step counts and preset ids, its bytes must follow the expected section
 * layout, and the generator must reproduce it byte for byte. initTestCase reads the preset table
 * into m_presets, and the first two tests take their expected ids from that table rather than from
 * the image. The log capture is installed for the whole run, so the loading test clears it before
 * it looks for warnings.
 */
#include "FirmwareTestSupport.h"
#include "LogCapture.h"
#include "QRawData.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QProcess>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace FirmwareTestSupport;

namespace {

// Gives an empty array when the file cannot be opened, so callers notice a missing file by its
// size or content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_ZrqFirmwareImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void builtInImageLoads();
    void builtInImageHasTheShippedLayout();
    void generatorWritesTheSameImageEveryRun();

private:
    // Kept in table order, which the layout test relies on; filled once, before the tests run.
    QList<Builder::Preset> m_presets;
};

void tst_ZrqFirmwareImage::initTestCase()
{
    LogCapture::install();
    QString error;
    QVERIFY2(Builder::readPresetTable(QStringLiteral(ORVI_FW_PRESET_TABLE), &m_presets, &error),
        qPrintable(error));
}

void tst_ZrqFirmwareImage::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_ZrqFirmwareImage::builtInImageLoads()
{
    const QString path = QString::fromLatin1(kFwBuiltInImagePath);
    QCOMPARE(QFileInfo(path).size(), 776008);
    QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);

    ZrqFirmwareWorker worker(false, path);
    QSignalSpy loaded(&worker, &ZrqFirmwareWorker::fwFileLoaded);
    QVERIFY(LogCapture::sync());
    // Lines logged before the load must not count in the checks at the end.
    LogCapture::clear();
    // A direct call runs the load in this thread, so the signal has been counted by the time the
    // call returns.
    QMetaObject::invokeMethod(&worker, "loadFile", Qt::DirectConnection);
    QCOMPARE(loaded.count(), 1);

    QCOMPARE(worker.mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(worker.dspFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(worker.presetFwVersion(), QStringLiteral("2.11/2.11"));
    // 85 blocks and 56 wait steps of 250 ms (14 s) make 141. The DSP firmware has 72 blocks and
    // one more step, a main preset 17 + 1, a sub preset 7 + 1.
    QCOMPARE(worker.mainUploadSteps(), 141);
    QCOMPARE(worker.dspUploadSteps(), 73);
    QCOMPARE(worker.mainPresetUploadSteps(), 18);
    QCOMPARE(worker.subPresetUploadSteps(), 8);

    QStringList mainIds;
    QStringList subIds;
    for (const Builder::Preset& preset : qAsConst(m_presets))
        (preset.kind == "PASS" ? mainIds : subIds).append(QString::fromLatin1(preset.id));
    // The worker's lists are compared in sorted order here; the order within the image is left to
    // the layout test.
    mainIds.sort();
    subIds.sort();
    QCOMPARE(mainIds.size(), 69);
    QCOMPARE(subIds.size(), 24);
    QCOMPARE(worker.mainPresetIds(), mainIds);
    QCOMPARE(worker.subPresetIds(), subIds);
    QVERIFY(mainIds.contains(QStringLiteral("XX0")));
    QVERIFY(subIds.contains(QStringLiteral("YY0")));

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("bad crc")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[Warning]")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[Error]")), 0);
}

void tst_ZrqFirmwareImage::builtInImageHasTheShippedLayout()
{
    QRawData file;
    file.setByteArray(readFile(QString::fromLatin1(kFwBuiltInImagePath)));

    // Section by section, with the CRCs computed by the test's own builder.
    QList<QByteArray> presetIds;
    int offset = 0;
    int sections = 0;
    while (offset < file.byteLen()) {
        ZrqFirmware section;
        QVERIFY(section.load(file, offset));
        // Four bytes stand before the part the CRC covers and four after it, which is why the walk
        // advances by fwSize() + 8.
        const QByteArray sectionBytes = file.byteArray().mid(offset + 4, section.fwSize());
        QCOMPARE(section.crc(), Builder::crc32(sectionBytes));

        // The first two sections are told by position; from the third on each must be a preset.
        QByteArray expectedTag = "OPRS";
        quint32 expectedBlocks = 0;
        if (sections == 0) {
            expectedTag = "OZRQ";
            expectedBlocks = 85;
        } else if (sections == 1) {
            expectedTag = "ODSP";
            expectedBlocks = 72;
        }
        QCOMPARE(section.targetDev().toLatin1(), expectedTag);
        QCOMPARE(section.offsetSize(), sections == 0 ? 8192u : 0u);
        QCOMPARE(section.blockSize(), 512u);
        QCOMPARE(section.fwVersion().byteArray(), QByteArray("2.11"));

        section.parseAll();
        QVERIFY(section.allBlocksParsed());
        const QMap<quint32, QRawData> blocks = section.blocks();
        QByteArray payload;
        quint32 id = 0;
        // The map runs in ascending key order, so comparing with a counter from 0 finds a gap, and
        // the payload is joined in block order.
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it, ++id) {
            QCOMPARE(it.key(), id);
            payload.append(it.value().byteArray());
        }
        QCOMPARE(section.checksum().byteArray(), Builder::bigEndian(Builder::crc32(payload)));

        if (expectedTag == "OPRS") {
            const QByteArray first = blocks.first().byteArray();
            presetIds.append(first.left(3));
            // Four bytes at 135 to 138, padded with a space: "SUB " here, yet "SUB" in the preset
            // table.
            const QByteArray kind = first.mid(135, 4);
            QCOMPARE(int(section.blockCount()), kind == "PASS" ? 17 : 7);
            QVERIFY(kind == "PASS" || kind == "SUB ");
            // Main presets come before sub presets.
            QCOMPARE(kind == "PASS", presetIds.size() <= 69);
        } else {
            QCOMPARE(section.blockCount(), expectedBlocks);
        }

        offset += section.fwSize() + 8;
        ++sections;
    }
    QCOMPARE(offset, file.byteLen());
    // One main, one DSP, 69 main presets and 24 sub presets.
    QCOMPARE(sections, 95);

    QList<QByteArray> tableOrder;
    // Two passes put the PASS rows first and keep the table's order within each kind, as the image
    // does.
    for (const char* kind : {"PASS", "SUB"}) {
        for (const Builder::Preset& preset : qAsConst(m_presets)) {
            if (preset.kind == kind)
                tableOrder.append(preset.id);
        }
    }
    QCOMPARE(presetIds, tableOrder);
}

void tst_ZrqFirmwareImage::generatorWritesTheSameImageEveryRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<QByteArray> outputs;
    for (const QString& name : {QStringLiteral("first.rvf"), QStringLiteral("second.rvf")}) {
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedChannels);
        generator.start(QStringLiteral(ORVI_FW_GENERATOR),
            {QStringLiteral(ORVI_FW_PRESET_TABLE), dir.filePath(name)});
        QVERIFY(generator.waitForFinished(60000));
        // An exit code means nothing after a crash, so the exit status is checked first.
        QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(generator.exitCode(), 0);
        outputs.append(readFile(dir.filePath(name)));
    }
    // Without the size check, two unreadable outputs would both be empty and compare as equal.
    QCOMPARE(outputs.at(0).size(), 776008);
    QVERIFY(outputs.at(0) == outputs.at(1));
    QVERIFY(outputs.at(0) == readFile(QString::fromLatin1(kFwBuiltInImagePath)));
}

QTEST_GUILESS_MAIN(tst_ZrqFirmwareImage)
#include "tst_zrqfirmwareimage.moc"
