#include "FirmwareSignalLog.h"
#include "FirmwareTestSupport.h"
#include "LogCapture.h"
#include "QuilTypes.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace FirmwareTestSupport;

namespace {

// Long enough for the test to act while the worker waits in Reboot.
constexpr int kShortTimeoutMs = 2000;

// The worker on its own thread without a device, wired as its controller wires it.
struct WorkerRig
{
    explicit WorkerRig(const QString& fileName) : worker(new ZrqFirmwareWorker(false, fileName))
    {
        worker->setDisconnectionTimeout(kShortTimeoutMs);
        worker->setReconnectionTimeout(kShortTimeoutMs);
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, worker, &ZrqFirmwareWorker::initialize);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        log.recordStates(worker);
        log.record(worker, &ZrqFirmwareWorker::failed, QStringLiteral("failed"));
        log.record(worker, &ZrqFirmwareWorker::fwFileLoaded, QStringLiteral("loaded"));
        log.record(
            worker, &ZrqFirmwareWorker::presetUploadStarted, QStringLiteral("presetStarted"));
        log.record(worker, &ZrqFirmwareWorker::stepDone, QStringLiteral("step"));
        QObject::connect(worker, &ZrqFirmwareWorker::presetFinished, &log,
            [this](int ms) { log.entries << QStringLiteral("presetFinished:%1").arg(ms); });
        thread.start();
    }

    ~WorkerRig()
    {
        worker->requestAbort();
        worker->waitForEntryActions(kFwStopWaitMs);
        thread.quit();
        thread.wait();
    }

    // Waits until the worker is back in Idle after a change that left it.
    bool waitIdle(int idleCount) { return log.waitFor(QStringLiteral("state:Idle"), idleCount); }

    QThread thread;
    ZrqFirmwareWorker* worker;
    FirmwareSignalLog log;
};

} // namespace

class tst_ZrqFirmwareWorkerStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void updateStateReportsOnlyChanges();
    void parsingAtStart_data();
    void parsingAtStart();
    void fileNameIsReadOnlyInIdle();
    void presetUploadWithoutIdsEndsAtOnce();
    void requestsOutsideIdleStillReplaceTypeAndIds();

private:
    QString write(const QByteArray& bytes);
    static QString storedMainId(ZrqFirmwareWorker* worker);
    static QString storedSubId(ZrqFirmwareWorker* worker);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void tst_ZrqFirmwareWorkerStates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QuilTypes::registerTypes();
    LogCapture::install();
}

void tst_ZrqFirmwareWorkerStates::init()
{
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_ZrqFirmwareWorkerStates::cleanupTestCase()
{
    LogCapture::uninstall();
}

QString tst_ZrqFirmwareWorkerStates::write(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("states%1.rvf").arg(++m_files));
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString tst_ZrqFirmwareWorkerStates::storedMainId(ZrqFirmwareWorker* worker)
{
    QMutexLocker lock(&worker->m_requestMutex);
    return worker->m_mainPresetId;
}

QString tst_ZrqFirmwareWorkerStates::storedSubId(ZrqFirmwareWorker* worker)
{
    QMutexLocker lock(&worker->m_requestMutex);
    return worker->m_subPresetId;
}

void tst_ZrqFirmwareWorkerStates::updateStateReportsOnlyChanges()
{
    ZrqFirmwareWorker worker(false, QString());
    QSignalSpy changed(&worker, &ZrqFirmwareWorker::stateChanged);

    worker.updateState(ZrqFirmwareWorker::enState_Idle);
    worker.updateState(ZrqFirmwareWorker::enState_Parsing);
    worker.updateState(ZrqFirmwareWorker::enState_Parsing);
    worker.updateState(ZrqFirmwareWorker::enState_Idle);

    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<ZrqFirmwareWorker::enState>(),
        ZrqFirmwareWorker::enState_Parsing);
    QCOMPARE(
        changed.at(1).at(0).value<ZrqFirmwareWorker::enState>(), ZrqFirmwareWorker::enState_Idle);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("Firmware SM: "), QStringLiteral("[Info]")), 2);
    QCOMPARE(LogCapture::count(QStringLiteral("Firmware SM: Idle -> Parsing")), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("Firmware SM: Parsing -> Idle")), 1);
}

void tst_ZrqFirmwareWorkerStates::parsingAtStart_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("errorCode");

    Builder builder;
    QTest::newRow("good image") << smallImage(builder).bytes() << false
                                << QStringList {"state:Parsing", "loaded", "state:Idle"}
                                << int(ZrqFirmwareWorker::enErrCode_Ok);
    const QStringList failing {"state:Parsing", "failed", "state:Failed", "state:Idle"};
    QTest::newRow("missing file") << QByteArray() << true << failing
                                  << int(ZrqFirmwareWorker::enErrCode_FileNotFound);
    QTest::newRow("7 bytes") << QByteArray(7, '\0') << false << failing
                             << int(ZrqFirmwareWorker::enErrCode_BadFile);
}

void tst_ZrqFirmwareWorkerStates::parsingAtStart()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, missing);
    QFETCH(QStringList, entries);
    QFETCH(int, errorCode);

    const QString path = missing ? m_dir.filePath(QStringLiteral("missing.rvf")) : write(image);
    WorkerRig rig(path);
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(rig.log.entries, entries);
    QCOMPARE(int(rig.worker->lastErrorCode()), errorCode);

    QVERIFY(LogCapture::sync());
    QCOMPARE(
        LogCapture::count(QStringLiteral("Firmware SM: Idle -> Parsing"), QStringLiteral("[Info]")),
        1);
    if (errorCode == ZrqFirmwareWorker::enErrCode_Ok) {
        QCOMPARE(LogCapture::count(QStringLiteral("Firmware SM: Parsing -> Idle")), 1);
    } else {
        QCOMPARE(LogCapture::count(QStringLiteral("Firmware SM: Parsing -> Failed")), 1);
        QCOMPARE(LogCapture::count(QStringLiteral("Firmware SM: Failed -> Idle")), 1);
    }
}

void tst_ZrqFirmwareWorkerStates::fileNameIsReadOnlyInIdle()
{
    Builder builder;
    const QString first = write(smallImage(builder).bytes());
    const QString second = write(Builder::frame(builder.section("OZRQ", 1, 8, "2.50"))
        + Builder::frame(builder.section("ODSP", 1, 8)));
    const QString third = write(Builder::frame(builder.section("OZRQ", 1, 8, "2.70"))
        + Builder::frame(builder.section("ODSP", 1, 8)));
    WorkerRig rig(first);
    QVERIFY(rig.waitIdle(1));
    QSignalSpy fileChanged(rig.worker, &ZrqFirmwareWorker::fwFileChanged);

    // The current name: nothing.
    rig.worker->setFileName(first);
    QCOMPARE(fileChanged.count(), 0);

    // A new name in Idle is read at once.
    rig.worker->setFileName(second);
    QCOMPARE(fileChanged.count(), 1);
    QVERIFY(rig.waitIdle(2));
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.50"));

    // A new name while busy (a reboot that no device answers) is stored, but not read.
    rig.log.entries.clear();
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Main);
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    rig.worker->setFileName(third);
    QCOMPARE(fileChanged.count(), 2);
    QVERIFY(rig.waitIdle(1));
    // No processor takes the reboot request: failed in Reboot, then again after the time-out.
    QCOMPARE(rig.log.entries,
        QStringList(
            {"state:Reboot", "failed", "state:TimeoutOnDisconnect", "failed", "state:Idle"}));
    QCOMPARE(rig.worker->lastErrorCode(), ZrqFirmwareWorker::enErrCode_Timeout);
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.50"));
    // The stored name is current: asking for it again reads nothing.
    rig.worker->setFileName(third);
    QCOMPARE(fileChanged.count(), 2);
}

void tst_ZrqFirmwareWorkerStates::presetUploadWithoutIdsEndsAtOnce()
{
    Builder builder;
    WorkerRig rig(write(smallImage(builder).bytes()));
    QVERIFY(rig.waitIdle(1));
    rig.log.entries.clear();

    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Presets);
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(
        rig.log.entries, QStringList({"state:UploadingPreset", "presetFinished:0", "state:Idle"}));
}

void tst_ZrqFirmwareWorkerStates::requestsOutsideIdleStillReplaceTypeAndIds()
{
    // No "XX0" fallback: a missing preset fails before any exchange.
    Builder builder;
    const QByteArray image = Builder::frame(builder.section("OZRQ", 1, 8))
        + Builder::frame(builder.section("ODSP", 1, 8))
        + Builder::frame(builder.preset("AB1", "PASS", 1, 140));
    WorkerRig rig(write(image));
    QVERIFY(rig.waitIdle(1));
    rig.log.entries.clear();

    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Chain, QString(), "S0");
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    // Dropped by the machine, but the type and the non-empty id replace the stored ones.
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Dsp, "M1", QString());
    {
        QMutexLocker lock(&rig.worker->m_requestMutex);
        QCOMPARE(rig.worker->m_uploadType, int(ZrqFirmwareWorker::enFwUploadType_Dsp));
    }
    QCOMPARE(storedMainId(rig.worker), QStringLiteral("M1"));
    QCOMPARE(storedSubId(rig.worker), QStringLiteral("S0"));
    QVERIFY(rig.waitIdle(1));
    QVERIFY(!rig.log.entries.contains(QStringLiteral("state:UploadingDsp")));

    // The next preset upload sends the stored ids: the main one fails (no such preset) and is
    // used up, the sub one is kept for later.
    rig.log.entries.clear();
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Presets);
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(rig.log.only(QStringLiteral("state:")),
        QStringList({"state:UploadingPreset", "state:Failed", "state:Idle"}));
    QVERIFY(rig.log.entries.contains(QStringLiteral("presetStarted")));
    QCOMPARE(rig.worker->lastErrorCode(), ZrqFirmwareWorker::enErrCode_BadFile);
    QCOMPARE(storedMainId(rig.worker), QString());
    QCOMPARE(storedSubId(rig.worker), QStringLiteral("S0"));
}

QTEST_GUILESS_MAIN(tst_ZrqFirmwareWorkerStates)
#include "tst_zrqfirmwareworkerstates.moc"
