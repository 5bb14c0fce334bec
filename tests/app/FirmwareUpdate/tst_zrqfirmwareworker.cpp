/*
 * Builds firmware images in memory, writes them to a temporary folder, loads them with
 * ZrqFirmwareWorker and compares what the worker then reports: versions, preset ids, upload steps,
 * result codes and log lines. The main rule under test is that a load either succeeds as a whole
 * or leaves the image held before it untouched, so several tests call loadPrevious() first and
 * look for its values afterwards. Log capture is shared by the whole run: installed once, emptied
 * before each test, and synchronised before records are counted. The last test moves the worker to
 * a thread and reads from it while it reloads.
 */
#include "FirmwareTestSupport.h"
#include "HeapPeak.h"
#include "LogCapture.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FirmwareTestSupport;

// Qt Test runs the private slots in the order they are declared here, apart from the init and
// cleanup hooks. A slot ending in _data fills the table for the slot of the same name without the
// suffix, and init() runs again before each of its rows.
class tst_ZrqFirmwareWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void texts();
    void loadsAWellFormedImage();
    void presetsAreKeyedInAscendingOrder();
    void oddAndDamagedImages_data();
    void oddAndDamagedImages();
    void missingFileKeepsThePreviousImage();
    void everyCutOfTheImageGivesAResult();
    void reloadReleasesThePreviousSections();
    void reloadsKeepNoUnusedSection();
    void filesThatAreNoImagesAreRefusedUnread_data();
    void filesThatAreNoImagesAreRefusedUnread();
    void readsDuringReloadsSeeOneWholeImage();

private:
    // Returns the path of a newly written file. Each call takes a new number, so files written
    // earlier in a test keep their content.
    QString write(const QByteArray& bytes);
    // Loads the previous image that a damaged one may replace: main "1.00", DSP "1.01" and
    // main preset "PR0".
    void loadPrevious(ZrqFirmwareWorker& worker);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void tst_ZrqFirmwareWorker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LogCapture::install();
}

void tst_ZrqFirmwareWorker::init()
{
    // The sync comes before the clear, so that a record of the previous test or row that is still
    // on its way cannot end up in the counts of the next one.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_ZrqFirmwareWorker::cleanupTestCase()
{
    LogCapture::uninstall();
}

QString tst_ZrqFirmwareWorker::write(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("image%1.rvf").arg(++m_files));
    // QVERIFY cannot be used here, because it expands to a plain return and this function has to
    // return a path. qFatal ends the whole run instead.
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_ZrqFirmwareWorker::loadPrevious(ZrqFirmwareWorker& worker)
{
    Builder builder(7);
    const QByteArray previous = Builder::frame(builder.section("OZRQ", 6, 8, "1.00"))
        + Builder::frame(builder.section("ODSP", 1, 8, "1.01"))
        + Builder::frame(builder.preset("PR0", "PASS", 1, 140));
    // A failed check returns from this helper only. The test is then marked as failed, but the
    // calling slot goes on.
    QCOMPARE(loadFile(&worker, write(previous)), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(worker.mainFwVersion(), QStringLiteral("1.00"));
    // Drops the records of this first load. Otherwise a line such as "Adding PASS preset" would be
    // counted together with those of the load under test.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_ZrqFirmwareWorker::texts()
{
    QCOMPARE(
        ZrqFirmwareWorker::stateToString(ZrqFirmwareWorker::enState_Idle), QStringLiteral("Idle"));
    QCOMPARE(ZrqFirmwareWorker::stateToString(ZrqFirmwareWorker::enState_TimeoutOnReconnect),
        QStringLiteral("TimeoutOnReconnect"));
    // Numbers without a state name, above the range or below zero, give a fixed text, so callers
    // may pass a raw int.
    QCOMPARE(ZrqFirmwareWorker::stateToString(11), QStringLiteral("Unknown"));
    QCOMPARE(ZrqFirmwareWorker::stateToString(-1), QStringLiteral("Unknown"));
    QCOMPARE(ZrqFirmwareWorker::errorCodeToString(ZrqFirmwareWorker::enErrCode_CommunicationError),
        QStringLiteral("Communication Error"));
    QCOMPARE(ZrqFirmwareWorker::errorCodeToString(ZrqFirmwareWorker::enErrCode_FileNotFound),
        QStringLiteral("File Not Found"));
    QCOMPARE(ZrqFirmwareWorker::errorCodeToString(ZrqFirmwareWorker::enErrCode_NotLoaded),
        QStringLiteral("Firmware Not Loaded"));
    QCOMPARE(ZrqFirmwareWorker::errorCodeToString(10), QStringLiteral("Unknown"));

    // The constructor takes a path but loads nothing, so an empty path is enough for the tests
    // that name their file later.
    const ZrqFirmwareWorker worker(false, QString());
    QCOMPARE(worker.state(), ZrqFirmwareWorker::enState_Idle);
}

void tst_ZrqFirmwareWorker::loadsAWellFormedImage()
{
    Builder builder;
    const SmallImage image = smallImage(builder);
    ZrqFirmwareWorker worker(false, write(image.bytes()));
    QSignalSpy loaded(&worker, &ZrqFirmwareWorker::fwFileLoaded);
    QSignalSpy failed(&worker, &ZrqFirmwareWorker::failed);

    // Nothing is loaded before the first load.
    QCOMPARE(worker.mainUploadSteps(), 0);
    QCOMPARE(worker.dspUploadSteps(), 0);
    QCOMPARE(worker.mainPresetUploadSteps(), 0);
    QCOMPARE(worker.subPresetUploadSteps(), 0);
    QCOMPARE(worker.mainFwVersion(), QString());
    QCOMPARE(worker.presetFwVersion(), QString());
    QVERIFY(worker.mainPresetIds().isEmpty());

    // Called by name and without an argument, so the path given to the constructor is loaded. The
    // direct connection runs the load inside this call, which is why both signal counts can be
    // checked on the next lines without an event loop.
    QMetaObject::invokeMethod(&worker, "loadFile", Qt::DirectConnection);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(failed.count(), 0);

    QCOMPARE(worker.mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(worker.dspFwVersion(), QStringLiteral("2.12"));
    // The version of the main preset AB1 and that of the sub preset YY0, joined by a slash.
    QCOMPARE(worker.presetFwVersion(), QStringLiteral("2.11/2x11"));
    QCOMPARE(worker.mainPresetIds(), QStringList({"AB1"}));
    QCOMPARE(worker.subPresetIds(), QStringList({"YY0"}));
    // 13 blocks, then (13 / 6) x 1000 ms of wait in steps of 250 ms.
    QCOMPARE(worker.mainUploadSteps(), 13 + 8);
    // Only the main firmware has waiting time added. Its division is an integer one: 13 / 6 is 2,
    // so 2000 ms of wait make 8 steps.
    QCOMPARE(worker.dspUploadSteps(), 3);
    QCOMPARE(worker.mainPresetUploadSteps(), 3);
    QCOMPARE(worker.subPresetUploadSteps(), 2);

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(
                 QStringLiteral("File parsed, main version 2.11"), QStringLiteral("[Debug]")),
        1);
    QCOMPARE(
        LogCapture::count(QStringLiteral("Adding PASS preset AB1"), QStringLiteral("[Trace]")), 1);
    QCOMPARE(
        LogCapture::count(QStringLiteral("Adding SUB  preset YY0"), QStringLiteral("[Trace]")), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("File read, file size %1").arg(image.bytes().size()),
                 QStringLiteral("[Trace]")),
        1);
    // Searching for the level tag alone covers every record since init(), so a sound image must
    // load without a single warning or error.
    QCOMPARE(LogCapture::count(QStringLiteral("[Warning]")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[Error]")), 0);
}

void tst_ZrqFirmwareWorker::presetsAreKeyedInAscendingOrder()
{
    Builder builder;
    // The presets are written in descending order of their ids, XX0, KB1, AA0, so a container that
    // kept the order of the file would fail the comparison below.
    const QByteArray image = Builder::frame(builder.section("OZRQ", 1, 8))
        + Builder::frame(builder.section("ODSP", 1, 8))
        + Builder::frame(builder.preset("XX0", "PASS", 4, 140, "2.11"))
        + Builder::frame(builder.preset("KB1", "PASS", 3, 140, "2a11"))
        + Builder::frame(builder.preset("AA0", "PASS", 2, 140, "2b11"));

    ZrqFirmwareWorker worker(false, QString());
    QCOMPARE(loadFile(&worker, write(image)), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(worker.mainPresetIds(), QStringList({"AA0", "KB1", "XX0"}));
    QVERIFY(worker.subPresetIds().isEmpty());
    // The first main preset in key order, and no sub preset.
    QCOMPARE(worker.presetFwVersion(), QStringLiteral("2b11/"));
    // The presets have 4, 3 and 2 blocks. The expected value is 3, not their sum of 9, so the step
    // count does not grow with the number of presets in the image.
    QCOMPARE(worker.mainPresetUploadSteps(), 3);
    QCOMPARE(worker.subPresetUploadSteps(), 0);
    // Fewer than 6 blocks: no main wait.
    QCOMPARE(worker.mainUploadSteps(), 1);
}

void tst_ZrqFirmwareWorker::oddAndDamagedImages_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("level");
    // How many records must hold both logLine and level. With 0 a row checks that the line is
    // absent.
    QTest::addColumn<int>("logCount");
    // What is loaded afterwards.
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("dspVersion");
    QTest::addColumn<QString>("presetVersion");
    QTest::addColumn<QStringList>("mainIds");
    QTest::addColumn<QStringList>("subIds");

    const int ok = ZrqFirmwareWorker::enErrCode_Ok;
    const int badFile = ZrqFirmwareWorker::enErrCode_BadFile;
    const QString badFileLine = QStringLiteral("Error parsing file, Bad File");
    const QString shorterLine
        = QStringLiteral("Error parsing file, firmware data length less than declared");
    const QString error = QStringLiteral("[Error]");
    const QString warning = QStringLiteral("[Warning]");
    const QString trace = QStringLiteral("[Trace]");

    Builder builder;
    const SmallImage good = smallImage(builder);
    const QByteArray mainDsp = good.main + good.dsp;
    const QString mainVersion = QStringLiteral("2.11");
    const QString dspVersion = QStringLiteral("2.12");
    const QString presetVersion = QStringLiteral("2.11/2x11");
    const QStringList mainIds {"AB1"};
    const QStringList subIds {"YY0"};
    const QStringList previousIds {"PR0"};
    const QStringList none;

    // A file that does not load completely leaves the previous image as it was.
    const auto refusedRow = [&](const char* name, const QByteArray& bytes, const QString& line) {
        // These are the values loadPrevious() leaves behind. PR0 was built without a version
        // argument, so the builder's default of 2.11 shows here, and nothing follows the slash
        // because that image has no sub preset.
        QTest::newRow(name) << bytes << badFile << line << error << 1 << "1.00"
                            << "1.01"
                            << "2.11/" << previousIds << none;
    };
    refusedRow("empty file", QByteArray(), badFileLine);
    refusedRow("7 bytes", good.main.left(7), badFileLine);
    refusedRow("a file of zeros", QByteArray(4096, '\0'), badFileLine);
    // Each frame in these two rows is whole, but an image counts as complete only with both a main
    // and a DSP section.
    refusedRow("main without DSP", good.main + good.mainPreset, badFileLine);
    refusedRow("DSP without main", good.dsp, badFileLine);
    // One to three bytes after a complete image are too few for another frame. They make the file
    // bad instead of being ignored. addRow() is used because it formats the row name, which
    // refusedRow() does not.
    for (int stray = 1; stray <= 3; ++stray) {
        QTest::addRow("%d stray bytes", stray)
            << good.bytes() + QByteArray(stray, '\0') << badFile << badFileLine << error << 1
            << "1.00"
            << "1.01"
            << "2.11/" << previousIds << none;
    }
    // A frame of length 0 would give a loop that advances by the length no progress. It has to end
    // the load with an error, even though an intact preset frame follows.
    refusedRow("frame length 0",
        mainDsp + Builder::frame(QByteArray(24, '\0'), 0, 0) + good.mainPreset, badFileLine);
    // Read as a signed 32-bit number this length is negative, and would pass a plain test for
    // "longer than the bytes that are left".
    refusedRow("frame length of 2^31",
        mainDsp + Builder::frame(QByteArray(24, '\0'), 0x80000000u, 0), badFileLine);
    refusedRow("frame does not fit", mainDsp + good.mainPreset.left(good.mainPreset.size() - 1),
        badFileLine);

    // The section is built with two blocks and then declares three. The frame itself is whole, so
    // the fault shows only when the section is read, which has a log line of its own.
    Builder::Section dsp = builder.section("ODSP", 2, 16);
    dsp.blockCount = 3;
    refusedRow("section shorter than declared", good.main + Builder::frame(dsp), shorterLine);
    refusedRow("section shorter than its header", good.main + Builder::frame(QByteArray("ODSP", 4)),
        shorterLine);
    const QString beyondDevice = QStringLiteral("the device takes at most 256 of 512");
    Builder::Section huge = builder.section("OPRS", 1, 8);
    huge.blockCount = 0xFFFFFFFFu;
    refusedRow("block count 2^32 - 1", mainDsp + Builder::frame(huge), beyondDevice);
    // With blocks of 8 bytes, 0x40000001 x 8 is 0x200000008, and its low 32 bits are 8, just the
    // one block that is present. A size check in 32 bits would accept it and go on with a count of
    // over a thousand million.
    Builder::Section wrapping = builder.section("OPRS", 1, 8);
    wrapping.blockCount = 0x40000001u; // its declared size is right in 32 bits only
    refusedRow("declared size wraps in 32 bits", mainDsp + Builder::frame(wrapping), beyondDevice);
    // The count is limited on its own, not through the total size: 257 blocks of 4 bytes are only
    // 1028 bytes, far less than 256 blocks of 512.
    refusedRow("257 blocks", mainDsp + Builder::frame(builder.section("OCAB", 257, 4)),
        beyondDevice);
    QByteArray tooMany = mainDsp;
    const QByteArray cabinet = Builder::frame(builder.section("OCAB", 1, 4));
    // Starts at 3 because main and DSP are the first two sections, so the total ends at exactly
    // kFwMaxSections. One more cabinet in the row after next goes over the limit.
    for (int i = 3; i <= kFwMaxSections; ++i)
        tooMany += cabinet;
    QTest::newRow("as many sections as allowed")
        << tooMany << ok << "Unmanaged fw slot" << warning << 0 << mainVersion << dspVersion << ""
        << none << none;
    refusedRow(
        "a section more than allowed", tooMany + cabinet, QStringLiteral("more than 512 sections"));

    // Only reported.
    Builder::Section presetLayout;
    // Only the block size is set, for this section serves just to compute an offset inside the
    // main preset frame, which comes right after the main and DSP frames.
    presetLayout.blockSize = 140;
    QByteArray flipped = good.bytes();
    const int flippedAt = int(mainDsp.size() + Builder::payloadOffset(presetLayout, 1, 20));
    // The XOR with 0x10 changes one bit of a payload byte. All lengths and counts stay right, so
    // the checksum is the only thing that can notice it, and the image still loads with all its
    // presets.
    flipped[flippedAt] = char(flipped.at(flippedAt) ^ 0x10);
    QTest::newRow("bit flipped in a payload")
        << flipped << ok << "Error parsing file, bad crc" << trace << 1 << mainVersion << dspVersion
        << presetVersion << mainIds << subIds;

    // Sections without use.
    QTest::newRow("unknown tag") << good.main + Builder::frame(builder.section("OXYZ", 1, 8))
            + good.dsp << ok << "Unmanaged fw slot, target is [OXYZ]"
                                 << warning << 1 << mainVersion << dspVersion << "" << none << none;
    // One line for them all.
    QByteArray unknown = mainDsp;
    // Even numbers give OABC, odd ones OXYZ. The single warning names the first tag it met, OABC,
    // and counts the other 299 sections together, whichever of the two tags they have.
    for (int i = 0; i < 300; ++i)
        unknown += Builder::frame(builder.section(i % 2 ? "OXYZ" : "OABC", 1, 8));
    QTest::newRow("many unknown tags")
        << unknown << ok << "Unmanaged fw slot, target is [OABC], and 299 more" << warning << 1
        << mainVersion << dspVersion << "" << none << none;
    QTest::newRow("cabinet section")
        << mainDsp + Builder::frame(builder.section("OCAB", 3, 8)) << ok << "Unmanaged fw slot"
        << warning << 0 << mainVersion << dspVersion << "" << none << none;

    // Preset checks: a discarded preset does not stop the loading.
    const auto presetRow
        = [&](const char* name, const Builder::Section& preset, const QString& line,
              const QString& level, int count, const QString& presets, const QStringList& ids) {
              // The sub preset YY0 follows the tested one and must be loaded in every row,
              // whatever happens to the preset before it.
              QTest::newRow(name) << mainDsp + Builder::frame(preset) + good.subPreset << ok << line
                                  << level << count << mainVersion << dspVersion << presets << ids
                                  << subIds;
          };
    // The second character of the version is not compared, so 2x11 passes where 2.11 would.
    presetRow("version 2x11", builder.preset("PV0", "PASS", 1, 140, "2x11"),
        "Adding PASS preset PV0", trace, 1, "2x11/2x11", {"PV0"});
    // Here the first and last characters matter: 2.10 and 3.11 each differ from 2.11 in one of
    // them. The preset version is then empty although YY0 was loaded, as no main preset is left to
    // supply its first half.
    presetRow("version 2.10", builder.preset("PV0", "PASS", 1, 140, "2.10"),
        "Bad fw version for PASS preset PV0: 2.10", warning, 1, "", none);
    presetRow("version 3.11", builder.preset("PV0", "PASS", 1, 140, "3.11"),
        "Bad fw version for PASS preset PV0: 3.11", warning, 1, "", none);
    // The length of 4 is given explicitly to keep the NUL in the field. The text ends there after
    // three characters, one short of a full version.
    presetRow("version 2.1", builder.preset("PV0", "PASS", 1, 140, QByteArray("2.1\0", 4)),
        "fw version too short for PASS preset PV0: 2.1", warning, 1, "", none);
    // An accepted sub preset has the kind "SUB" padded with a space. Padding with NUL is not taken
    // for the same kind.
    presetRow("kind SUB and NUL", builder.preset("PV0", QByteArray("SUB\0", 4), 1, 140),
        "Unhandled preset SUB", warning, 1, "", none);
    // Two blocks of 138 bytes make 276, more than the 140 that suffice in the rows above, yet the
    // kind counts as cut. The size of the block decides, not the total.
    presetRow("kind cut by a block of 138 bytes", builder.preset("PV0", "PASS", 2, 138),
        "Unhandled preset ", warning, 1, "", none);
    presetRow("preset without blocks", builder.preset("PV0", "PASS", 0, 512), "Unhandled preset ",
        warning, 1, "", none);
    // Later sections take the place of earlier ones.
    QTest::newRow("same preset twice")
        << mainDsp + good.mainPreset + Builder::frame(builder.preset("AB1", "PASS", 1, 140, "2z11"))
        << ok << "Adding PASS preset AB1" << trace << 2 << mainVersion << dspVersion << "2z11/"
        << mainIds << none;
    // The line about the parsed file appears once and with 2.99, so it is written after the last
    // section has replaced the first, not for each main section.
    QTest::newRow("main firmware twice")
        << mainDsp + Builder::frame(builder.section("OZRQ", 1, 8, "2.99")) << ok
        << "File parsed, main version 2.99"
        << "[Debug]" << 1 << "2.99" << dspVersion << "" << none << none;
}

void tst_ZrqFirmwareWorker::oddAndDamagedImages()
{
    QFETCH(QByteArray, image);
    QFETCH(int, result);
    QFETCH(QString, logLine);
    QFETCH(QString, level);
    QFETCH(int, logCount);
    QFETCH(QString, mainVersion);
    QFETCH(QString, dspVersion);
    QFETCH(QString, presetVersion);
    QFETCH(QStringList, mainIds);
    QFETCH(QStringList, subIds);

    ZrqFirmwareWorker worker(false, QString());
    loadPrevious(worker);
    // Created after loadPrevious(), so the signal of that first load is not counted.
    QSignalSpy loaded(&worker, &ZrqFirmwareWorker::fwFileLoaded);

    QCOMPARE(int(loadFile(&worker, write(image))), result);
    // A refused file gives no fwFileLoaded at all, so listeners may take the signal to mean that
    // the held image has changed.
    QCOMPARE(loaded.count(), result == ZrqFirmwareWorker::enErrCode_Ok ? 1 : 0);

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(logLine, level), logCount);
    QCOMPARE(worker.mainFwVersion(), mainVersion);
    QCOMPARE(worker.dspFwVersion(), dspVersion);
    QCOMPARE(worker.presetFwVersion(), presetVersion);
    QCOMPARE(worker.mainPresetIds(), mainIds);
    QCOMPARE(worker.subPresetIds(), subIds);
}

void tst_ZrqFirmwareWorker::missingFileKeepsThePreviousImage()
{
    ZrqFirmwareWorker worker(false, m_dir.filePath(QStringLiteral("missing.rvf")));
    loadPrevious(worker);

    // A file that does not exist has its own result code, apart from BadFile, but is treated alike
    // otherwise: the previous image stays.
    QCOMPARE(loadFile(&worker, m_dir.filePath(QStringLiteral("missing.rvf"))),
        ZrqFirmwareWorker::enErrCode_FileNotFound);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(
                 QStringLiteral("Error parsing file, File Not Found"), QStringLiteral("[Error]")),
        1);
    QCOMPARE(worker.mainFwVersion(), QStringLiteral("1.00"));
    QCOMPARE(worker.mainPresetIds(), QStringList({"PR0"}));
}

void tst_ZrqFirmwareWorker::everyCutOfTheImageGivesAResult()
{
    Builder builder;
    const SmallImage image = smallImage(builder);
    const QByteArray bytes = image.bytes();
    // Cut after a whole frame that follows the DSP section, the image is complete.
    const QList<int> complete {image.main.size() + image.dsp.size(),
        image.main.size() + image.dsp.size() + image.mainPreset.size()};

    // Fewer log records for the loop.
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
    // A failed check returns early from the slot. The guard puts the level back in that case too,
    // without which later tests would miss their Debug and Trace records.
    const auto restoreLevel = qScopeGuard(
        [] { QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace); });

    // One worker serves all lengths, so each failed cut also shows that the image of the last good
    // cut is still held.
    ZrqFirmwareWorker worker(false, QString());
    const QString path = m_dir.filePath(QStringLiteral("cut.rvf"));
    for (int length = 0; length < bytes.size(); ++length) {
        QVERIFY(writeFile(path, bytes.left(length)));
        const ZrqFirmwareWorker::enErrCode expected = complete.contains(length)
            ? ZrqFirmwareWorker::enErrCode_Ok
            : ZrqFirmwareWorker::enErrCode_BadFile;
        QVERIFY2(loadFile(&worker, path) == expected, qPrintable(QString::number(length)));
        // From the second complete length on, AB1 is loaded. Later cuts fall inside the sub preset
        // frame and fail, but the count stays 1 because the held image stays. Between the two
        // complete lengths it is 0 for the same reason.
        QCOMPARE(worker.mainPresetIds().size(), length >= complete.last() ? 1 : 0);
    }
}

void tst_ZrqFirmwareWorker::reloadReleasesThePreviousSections()
{
    Builder builder;
    ZrqFirmwareWorker worker(false, QString());
    QCOMPARE(
        loadFile(&worker, write(smallImage(builder).bytes())), ZrqFirmwareWorker::enErrCode_Ok);
    // One object for each section in use: main, DSP, AB1 and YY0, all children of the worker.
    QCOMPARE(worker.findChildren<ZrqFirmware*>().size(), 4);

    const QByteArray other = Builder::frame(builder.section("OZRQ", 1, 8, "2.50"))
        + Builder::frame(builder.section("ODSP", 1, 8))
        + Builder::frame(builder.preset("QQ1", "SUB ", 1, 140));
    QCOMPARE(loadFile(&worker, write(other)), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(worker.mainFwVersion(), QStringLiteral("2.50"));
    QVERIFY(worker.mainPresetIds().isEmpty());
    QCOMPARE(worker.subPresetIds(), QStringList({"QQ1"}));

    // The replaced sections are deleted through the event queue, and no event loop runs inside a
    // test slot. Without this call they would still be found as children. Main, DSP and QQ1
    // remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(worker.findChildren<ZrqFirmware*>().size(), 3);
}

void tst_ZrqFirmwareWorker::reloadsKeepNoUnusedSection()
{
    // Sections replaced within the file, cabinet and unknown sections, and the sections of
    // files that fail, all go: the worker keeps the four of the image it holds.
    Builder builder;
    const SmallImage image = smallImage(builder);
    // The main and preset sections in here appear again in image.bytes(), which replaces them, and
    // the cabinet and unknown sections have no use. Each load thus creates objects that must not
    // survive it.
    const QByteArray extras = image.main + Builder::frame(builder.section("OCAB", 2, 8))
        + Builder::frame(builder.section("OXYZ", 1, 8)) + image.mainPreset;
    const QString good = write(extras + image.bytes());
    const QString truncated = write((extras + image.bytes()).chopped(1));
    const QString withoutDsp = write(extras + image.main + image.mainPreset);

    ZrqFirmwareWorker worker(false, QString());
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
    const auto restoreLevel = qScopeGuard(
        [] { QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace); });
    for (int i = 0; i < 20; ++i) {
        // The order is good, truncated, without DSP, and so on. The good file has to be first,
        // because the count of 4 below is also expected after failed loads and so needs an image
        // that is already held.
        const QString path = i % 3 == 0 ? good : i % 3 == 1 ? truncated : withoutDsp;
        // Compares two truth values: the load must succeed for the good file and fail for the
        // other two.
        QCOMPARE(loadFile(&worker, path) == ZrqFirmwareWorker::enErrCode_Ok, path == good);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(worker.findChildren<ZrqFirmware*>().size(), 4);
    }
    QCOMPARE(worker.mainPresetIds(), QStringList({"AB1"}));
    QCOMPARE(worker.subPresetIds(), QStringList({"YY0"}));
}

void tst_ZrqFirmwareWorker::filesThatAreNoImagesAreRefusedUnread_data()
{
    // The kind is used both to choose how the path is made and as a part of its name.
    QTest::addColumn<QString>("kind");

    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to a named pipe") << "link";
    QTest::newRow("sparse file of 1 GiB") << "sparse";
    QTest::newRow("sparse file a byte over the limit") << "over";
    QTest::newRow("folder") << "folder";
}

void tst_ZrqFirmwareWorker::filesThatAreNoImagesAreRefusedUnread()
{
    QFETCH(QString, kind);

    ZrqFirmwareWorker worker(false, QString());
    loadPrevious(worker);
    const QString path = m_dir.filePath(QStringLiteral("not-an-image-") + kind + ".rvf");
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        // The pipe gets a name of its own and the tested path is only a link to it, so a check has
        // to look at the target of the link.
        const QString fifo = path + QStringLiteral(".fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file without writing leaves a hole, so where the file system supports it
        // even 1 GiB takes almost no disk space. The other size is one byte more than the limit,
        // 4194305.
        QVERIFY(file.resize(kind == QLatin1String("sparse") ? qint64(1) << 30
                                                           : kFwMaxImageSize + 1));
    }
    // QFile::remove() fails on a folder, which is then removed as a tree. For a link it removes
    // only the link, so the pipe behind it goes separately.
    const auto removeIt = qScopeGuard([&path] {
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
        QFile::remove(path + QStringLiteral(".fifo"));
    });

    // On a thread of its own: a loader that opened the pipe would wait for a writer for ever.
    HeapPeak::start();
    std::future<ZrqFirmwareWorker::enErrCode> result
        = std::async(std::launch::async, [&worker, &path] { return loadFile(&worker, path); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // If a loader is blocked opening the pipe for reading, this open succeeds and frees it,
        // and the close then gives it an end of file. O_NONBLOCK makes the call fail at once when
        // no reader is there, instead of blocking the test as well.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        // The loader uses worker and path by reference, so it has to be finished before QFAIL
        // returns and destroys them.
        result.wait();
        QFAIL("the loader waited on the file");
    }
    QCOMPARE(result.get(), ZrqFirmwareWorker::enErrCode_BadFile);
    // Refused before its bytes were read.
    QVERIFY2(HeapPeak::peak() < 1024 * 1024, qPrintable(QString::number(HeapPeak::peak())));
    // The heap bound above is 1 MiB, well below the 4 MiB limit, so even reading the smaller of
    // the two sparse files whole would have exceeded it.
    QCOMPARE(worker.mainFwVersion(), QStringLiteral("1.00"));
    QCOMPARE(worker.mainPresetIds(), QStringList({"PR0"}));
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("not a regular file of at most 4194304 bytes"),
                 QStringLiteral("[Error]")),
        1);
}

void tst_ZrqFirmwareWorker::readsDuringReloadsSeeOneWholeImage()
{
    // The built-in image and a small one take turns; every read must give an answer of one of
    // them, never of a half-loaded or empty image.
    Builder builder;
    const QString small = write(smallImage(builder).bytes());
    const QString builtIn = QString::fromLatin1(kFwBuiltInImagePath);
    const QSet<QString> versions {"2.11/2.11", "2.11/2x11"};
    // 21 is the small image, 13 blocks and 8 steps of wait. By the same rule 141 is what 85 blocks
    // give: 85 / 6 is 14, so 14000 ms make 56 steps.
    const QSet<int> mainSteps {141, 21};
    const QSet<int> mainIdCounts {69, 1};

    QThread thread;
    // Has no parent, since an object with a parent cannot be moved to another thread. It is
    // deleted when its thread finishes.
    auto* worker = new ZrqFirmwareWorker(false, builtIn);
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    // Counted in the worker's thread and read in this one, hence atomic. It is declared before the
    // guard below, so the thread has stopped before the counter goes out of scope.
    std::atomic<int> loads {0};
    connect(
        worker, &ZrqFirmwareWorker::fwFileLoaded, worker, [&loads] { ++loads; },
        Qt::DirectConnection);
    thread.start();
    // Also when a check below fails.
    const auto stopThread = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
        QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace);
    });

    // Fewer log records for the loop.
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
    constexpr int kReloads = 16;
    // All the loads are queued at once, even numbers with the built-in image and odd ones with the
    // small one, so the images keep changing while the loop below reads.
    for (int i = 0; i < kReloads; ++i) {
        QMetaObject::invokeMethod(
            worker, "loadFile", Qt::QueuedConnection, Q_ARG(QString, i % 2 ? small : builtIn));
    }
    QTRY_VERIFY(loads.load() >= 1);

    // The limit of two minutes turns a stuck loader into a failed check of the load count, not a
    // test that hangs.
    QElapsedTimer timer;
    timer.start();
    int reads = 0;
    while (loads.load() < kReloads && timer.elapsed() < 120000) {
        // Each value is checked against its own set and not against the others, because the image
        // may change between two calls. Only a single call is promised to see one whole image.
        QVERIFY(versions.contains(worker->presetFwVersion()));
        QCOMPARE(worker->mainFwVersion(), QStringLiteral("2.11"));
        QVERIFY(mainSteps.contains(worker->mainUploadSteps()));
        QVERIFY(mainIdCounts.contains(worker->mainPresetIds().size()));
        QVERIFY(worker->subPresetIds().contains(QStringLiteral("YY0")));
        ++reads;
    }
    QCOMPARE(loads.load(), kReloads);
    // If all the loads ended before the loop began, nothing would have been read during a reload
    // and the test would have shown nothing.
    QVERIFY(reads > 0);
}

QTEST_GUILESS_MAIN(tst_ZrqFirmwareWorker)
#include "tst_zrqfirmwareworker.moc"
