/*
 * Drives the worker's state machine without a device and compares the exact order of the states
 * and signals it reports. WorkerRig runs the worker on its own thread and logs its signals as text
 * entries; a test makes a request, waits for a given number of returns to Idle and then compares
 * the whole list. Those waits count from the last time the entries were emptied, so each step
 * either clears them or expects a higher number. As no processor takes a reboot request, an upload
 * of the main firmware ends in Failed, which the tests use to keep the worker busy for a known
 * time.
 */
#include "FirmwareSignalLog.h"
#include "FirmwareTestSupport.h"
#include "LogCapture.h"
#include "QuilTypes.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QElapsedTimer>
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
    // The file name is only stored here. It is read when the thread starts and initialize() runs,
    // so a rig begins with a load, and the tests wait for its first Idle before they do anything
    // else.
    explicit WorkerRig(const QString& fileName) : worker(new ZrqFirmwareWorker(false, fileName))
    {
        // Set while the worker still belongs to this thread and before anything runs on the other
        // one.
        worker->setDisconnectionTimeout(kShortTimeoutMs);
        worker->setReconnectionTimeout(kShortTimeoutMs);
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, worker, &ZrqFirmwareWorker::initialize);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        // The log is connected before the thread starts, otherwise the first change to Parsing
        // could be missed.
        log.recordStates(worker);
        log.record(worker, &ZrqFirmwareWorker::failed, QStringLiteral("failed"));
        log.record(worker, &ZrqFirmwareWorker::fwFileLoaded, QStringLiteral("loaded"));
        log.record(worker, &ZrqFirmwareWorker::loadFailed, QStringLiteral("loadFailed"));
        log.record(
            worker, &ZrqFirmwareWorker::presetUploadStarted, QStringLiteral("presetStarted"));
        log.record(worker, &ZrqFirmwareWorker::stepDone, QStringLiteral("step"));
        // With log as the context object the lambda runs in the thread log lives in, not in the
        // worker's, so the entries are changed where the tests read them. The duration becomes
        // part of the entry, as in "presetFinished:0".
        QObject::connect(worker, &ZrqFirmwareWorker::presetFinished, &log,
            [this](int ms) { log.entries << QStringLiteral("presetFinished:%1").arg(ms); });
        thread.start();
    }

    ~WorkerRig()
    {
        // The abort comes first, so that a worker waiting in Reboot gives up early. The thread
        // must have ended before the members are destroyed, because destroying a running QThread
        // ends the program, and the worker itself is deleted when the thread finishes.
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
    void fileAskedForWhileBusyIsReadBackInIdle();
    void sameFileAfterAFailedLoadIsReadAgain();
    void refusedRebootFailsOnceAtOnce();
    void startWithoutItsFirmwareIsRefusedOnce_data();
    void startWithoutItsFirmwareIsRefusedOnce();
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
    // The worker runs on another thread, so the stored request is read only with its mutex held.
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

    // Four calls give two signals: Idle to Idle and Parsing to Parsing change nothing, so they are
    // neither signalled nor logged.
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
    // The Idle in which a worker begins is not a change and is not recorded, so the one
    // "state:Idle" here marks the end of the load.
    QTest::newRow("good image") << smallImage(builder).bytes() << false
                                << QStringList {"state:Parsing", "loaded", "state:Idle"}
                                << int(ZrqFirmwareWorker::enErrCode_Ok);
    // A load failure is no upload failure.
    const QStringList failing {"state:Parsing", "loadFailed", "state:Failed", "state:Idle"};
    QTest::newRow("missing file") << QByteArray() << true << failing
                                  << int(ZrqFirmwareWorker::enErrCode_FileNotFound);
    // Seven bytes cannot be an image. The sequence is the same as for a missing file, and only the
    // error code tells the two apart.
    QTest::newRow("7 bytes") << QByteArray(7, '\0') << false << failing
                             << int(ZrqFirmwareWorker::enErrCode_BadFile);
}

void tst_ZrqFirmwareWorkerStates::parsingAtStart()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, missing);
    QFETCH(QStringList, entries);
    QFETCH(int, errorCode);

    // The path for the missing file is never written to, and the image column is not used in that
    // row.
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

void tst_ZrqFirmwareWorkerStates::fileAskedForWhileBusyIsReadBackInIdle()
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

    // The held image's file: nothing.
    QVERIFY(!rig.worker->setFileName(first));
    QCOMPARE(fileChanged.count(), 0);

    // A new name in Idle is read at once.
    QVERIFY(rig.worker->setFileName(second));
    // Two, because the Idle after the first load is still among the entries.
    QVERIFY(rig.waitIdle(2));
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.50"));

    // While busy (a reboot that no processor takes, held back for a while) the file waits, and
    // is read once the worker is back in Idle.
    rig.worker->setRebootDelay(kShortTimeoutMs);
    rig.log.entries.clear();
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Main);
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    QVERIFY(rig.worker->setFileName(third));
    // The first Idle ends the failed reboot and the second ends the load of the waiting file.
    QVERIFY(rig.waitIdle(2));
    QCOMPARE(rig.log.entries,
        QStringList({"state:Reboot", "failed", "state:Failed", "state:Idle", "state:Parsing",
            "loaded", "state:Idle"}));
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.70"));

    // Asked for while busy, then the held file again before it was read: nothing is read.
    rig.log.entries.clear();
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Main);
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    // The second name would be read in the next Idle. Naming the held file again withdraws it, so
    // the states below contain no Parsing and the version stays 2.70.
    QVERIFY(rig.worker->setFileName(second));
    QVERIFY(!rig.worker->setFileName(third));
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(rig.log.only(QStringLiteral("state:")),
        QStringList({"state:Reboot", "state:Failed", "state:Idle"}));
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.70"));
}

void tst_ZrqFirmwareWorkerStates::sameFileAfterAFailedLoadIsReadAgain()
{
    Builder builder;
    const QString first = write(smallImage(builder).bytes());
    // Sixteen zero bytes are enough to make the load fail while the path exists and can be written
    // again later.
    const QString dropped = write(QByteArray(16, '\0'));
    WorkerRig rig(first);
    QVERIFY(rig.waitIdle(1));
    rig.log.entries.clear();

    QVERIFY(rig.worker->setFileName(dropped));
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(rig.log.entries,
        QStringList({"state:Parsing", "loadFailed", "state:Failed", "state:Idle"}));
    // The failed load left the first image in place, with its version of 2.11.
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.11"));

    // Mended on disk and dropped again: read again, for the held image came from another file.
    QVERIFY(writeFile(dropped,
        Builder::frame(builder.section("OZRQ", 1, 8, "2.90"))
            + Builder::frame(builder.section("ODSP", 1, 8))));
    rig.log.entries.clear();
    QVERIFY(rig.worker->setFileName(dropped));
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(rig.log.entries, QStringList({"state:Parsing", "loaded", "state:Idle"}));
    QCOMPARE(rig.worker->mainFwVersion(), QStringLiteral("2.90"));
}

void tst_ZrqFirmwareWorkerStates::refusedRebootFailsOnceAtOnce()
{
    Builder builder;
    WorkerRig rig(write(smallImage(builder).bytes()));
    QVERIFY(rig.waitIdle(1));
    // If the failure came only from waiting for the disconnection, it would take these 60 seconds.
    // The check below for less than 30 shows that the refusal itself ends the upload.
    rig.worker->setDisconnectionTimeout(60000);
    rig.log.entries.clear();
    QElapsedTimer clock;
    clock.start();

    // No processor takes the reboot request.
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Main);
    QVERIFY(rig.waitIdle(1));
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(rig.log.entries, QStringList({"state:Reboot", "failed", "state:Failed", "state:Idle"}));
    QCOMPARE(rig.worker->lastErrorCode(), ZrqFirmwareWorker::enErrCode_CommunicationError);
}

void tst_ZrqFirmwareWorkerStates::startWithoutItsFirmwareIsRefusedOnce_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mainPresetId");

    QTest::newRow("main") << int(ZrqFirmwareWorker::enFwUploadType_Main) << QString();
    QTest::newRow("DSP") << int(ZrqFirmwareWorker::enFwUploadType_Dsp) << QString();
    QTest::newRow("chain") << int(ZrqFirmwareWorker::enFwUploadType_Chain) << "XX0";
    QTest::newRow("preset") << int(ZrqFirmwareWorker::enFwUploadType_Presets) << "AB1";
}

void tst_ZrqFirmwareWorkerStates::startWithoutItsFirmwareIsRefusedOnce()
{
    QFETCH(int, type);
    QFETCH(QString, mainPresetId);

    // Nothing loaded.
    WorkerRig rig(m_dir.filePath(QStringLiteral("missing.rvf")));
    QVERIFY(rig.waitIdle(1));
    rig.log.entries.clear();

    // Refused while still in Idle: only "failed" is reported, with no change of state.
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType(type), mainPresetId, QString());
    QVERIFY(rig.log.waitFor(QStringLiteral("failed")));
    // A later load shows that the machine has dealt with whatever was queued.
    Builder builder;
    QVERIFY(rig.worker->setFileName(write(smallImage(builder).bytes())));
    QVERIFY(rig.waitIdle(1));
    // A second "failed" for the same request would appear in this list. There is just one, before
    // the entries of the later load.
    QCOMPARE(rig.log.entries, QStringList({"failed", "state:Parsing", "loaded", "state:Idle"}));
    // The error of the refused start does not last: the successful load sets the code back to Ok.
    QCOMPARE(rig.worker->lastErrorCode(), ZrqFirmwareWorker::enErrCode_Ok);
}

void tst_ZrqFirmwareWorkerStates::presetUploadWithoutIdsEndsAtOnce()
{
    Builder builder;
    WorkerRig rig(write(smallImage(builder).bytes()));
    QVERIFY(rig.waitIdle(1));
    rig.log.entries.clear();

    // A new worker has no stored ids, so there is nothing to send. The upload still passes through
    // its state and reports its end with a duration of 0, without "failed" and without
    // "presetStarted".
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Presets);
    QVERIFY(rig.waitIdle(1));
    QCOMPARE(
        rig.log.entries, QStringList({"state:UploadingPreset", "presetFinished:0", "state:Idle"}));
}

void tst_ZrqFirmwareWorkerStates::requestsOutsideIdleStillReplaceTypeAndIds()
{
    // No "XX0" fallback: a preset upload of a missing preset is refused before any exchange.
    Builder builder;
    // The only preset is AB1, so neither M1 nor S0, the ids used below, can be found in the image.
    const QByteArray image = Builder::frame(builder.section("OZRQ", 1, 8))
        + Builder::frame(builder.section("ODSP", 1, 8))
        + Builder::frame(builder.preset("AB1", "PASS", 1, 140));
    WorkerRig rig(write(image));
    QVERIFY(rig.waitIdle(1));
    // Keeps the worker in Reboot long enough for the second request to arrive there.
    rig.worker->setRebootDelay(kShortTimeoutMs);
    rig.log.entries.clear();

    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Chain, QString(), "S0");
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    // Dropped by the machine, but the type and the non-empty id replace the stored ones.
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Dsp, "M1", QString());
    {
        QMutexLocker lock(&rig.worker->m_requestMutex);
        QCOMPARE(rig.worker->m_uploadType, int(ZrqFirmwareWorker::enFwUploadType_Dsp));
    }
    // M1 takes the place of the empty main id. The empty sub id of the second request does not
    // erase S0 from the first.
    QCOMPARE(storedMainId(rig.worker), QStringLiteral("M1"));
    QCOMPARE(storedSubId(rig.worker), QStringLiteral("S0"));
    QVERIFY(rig.waitIdle(1));
    // Although the stored type is now DSP, the running upload goes on as it began and no DSP
    // upload follows it.
    QVERIFY(!rig.log.entries.contains(QStringLiteral("state:UploadingDsp")));

    // The next preset upload would send the stored ids, which the image lacks: refused once, in
    // Idle, with both ids kept.
    rig.log.entries.clear();
    // No ids are passed, so the stored ones are used. That is why this request is refused, while
    // the same call on a new worker ends without an error.
    rig.worker->uploadFirmware(ZrqFirmwareWorker::enFwUploadType_Presets);
    QVERIFY(rig.log.waitFor(QStringLiteral("failed")));
    QCOMPARE(rig.log.entries, QStringList({"failed"}));
    QCOMPARE(rig.worker->state(), ZrqFirmwareWorker::enState_Idle);
    QCOMPARE(rig.worker->lastErrorCode(), ZrqFirmwareWorker::enErrCode_NotLoaded);
    QCOMPARE(storedMainId(rig.worker), QStringLiteral("M1"));
    QCOMPARE(storedSubId(rig.worker), QStringLiteral("S0"));
}

QTEST_GUILESS_MAIN(tst_ZrqFirmwareWorkerStates)
#include "tst_zrqfirmwareworkerstates.moc"
