/*
 * Drives the firmware update controller, with its worker on a thread of its own, against a
 * simulated HID device. A test typically builds a Rig, starts it with an image, prepares the
 * device or a fault, calls a start slot and waits for the end in the rig's log. It then compares
 * the logged states, signals and texts with what the device received. The log gathers entries
 * until it is cleared, so tests clear it just before the action they look at. The controller
 * answers a start slot at once while the worker follows through queued calls, which is why some
 * checks need no wait and others do.
 */
#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareUpdateRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LogCapture.h"
#include "ThreadHold.h"
#include "UploadStepHold.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqFirmwareWorker.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace FirmwareTestSupport;
using Fw = HidSimulatorFirmwareResponder;
using Rig = FirmwareUpdateRig;

namespace {

// Upload steps of the small image: main 13 blocks + 2000 ms / 250 ms, DSP 2 + 1, main preset
// AB1 2 + 1, sub preset YY0 1 + 1.
constexpr int kMainSteps = 21;
// With the 21 main steps, these make 29 for a whole update. They follow from the block counts in
// Sections, so a change there has to be made here too.
constexpr int kDspSteps = 3;
constexpr int kMainPresetSteps = 3;
constexpr int kSubPresetSteps = 2;

// A stopped upload must end within a step and one exchange with its retries, far below the
// waits it interrupts.
constexpr int kPromptMs = 2500;

// The small image's sections, kept to compare what the device received.
struct Sections
{
    // Each section keeps its blocks and checksum, so a test can compare the device's copy with the
    // very data that went into the image.
    Builder::Section main;
    Builder::Section dsp;
    Builder::Section mainPreset;
    Builder::Section subPreset;

    // The DSP version differs from the main one so that a mix-up of the two version properties
    // shows. A preset's kind stands at bytes 135 to 138 of its first block, so 139 bytes is the
    // shortest block that holds it. More main blocks also mean a longer wait after them: 13 blocks
    // give 2 s, 60 give 10 s.
    Sections(Builder& builder, quint32 mainBlocks = 13)
        : main(builder.section("OZRQ", mainBlocks, 16, "2.11", 8192)),
          dsp(builder.section("ODSP", 2, 16, "2.12")),
          mainPreset(builder.preset("AB1", "PASS", 2, 140, "2.11")),
          subPreset(builder.preset("YY0", "SUB ", 1, 139, "2x11"))
    {
    }

    // Without the sub preset the image still loads, as it has a main and a DSP section; the
    // fallback test uses it to have no sub preset at hand.
    QByteArray bytes(bool withSub = true) const
    {
        QByteArray image = Builder::frame(main) + Builder::frame(dsp) + Builder::frame(mainPreset);
        return withSub ? image + Builder::frame(subPreset) : image;
    }
};

// The device pulled (where it is still in) and back 300 ms later, and the controller told of it:
// its queued call was posted before the count went up.
bool comesBack(FirmwareUpdateRig& rig)
{
    // Counting starts before the cable is touched, so a quick reconnection is not missed.
    const CrossThreadCount connected(rig.link.processor, &ZrqRequestProcessor::zrqConnected);
    // After some faults the cable is already out; then only the return is left to do.
    if (HidSimulator::isPlugged())
        HidSimulator::unplug();
    HidSimulator::replugAfter(300);
    if (!QTest::qWaitFor([&] { return connected.count() > 0; }, 10000))
        return false;
    // Runs the controller's queued call, so that the caller sees what the controller made of the
    // reconnection.
    QCoreApplication::processEvents();
    return rig.waitIdle();
}

} // namespace

class tst_ZrqFirmwareUpdateController : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void beforeTheProcessorStarts();
    void startsAfterTheProcessorAndLoadsTheImage();
    // A slot ending in _data fills the table for the slot of the same name, which Qt Test then
    // runs once per row.
    void failedLoads_data();
    void failedLoads();
    void startWithoutItsFirmwareSendsNothing_data();
    void startWithoutItsFirmwareSendsNothing();
    void reloadDuringAnUploadWaitsForItsEnd();
    void uploadAskedAsAReloadIsQueued_data();
    void uploadAskedAsAReloadIsQueued();
    void secondStartBeforeTheWorkerTookTheFirstIsBusy();
    void failureSaysWhatFailedAndWhatToDo_data();
    void failureSaysWhatFailedAndWhatToDo();
    void failureTextStaysUntilDismissedOrTheDeviceIsBack_data();
    void failureTextStaysUntilDismissedOrTheDeviceIsBack();
    void progressAndTimeToEnd_data();
    void progressAndTimeToEnd();
    void propertiesFromQml();

    void uploadsThroughReboot_data();
    void uploadsThroughReboot();
    void rebootTimeouts_data();
    void rebootTimeouts();
    void disconnectionTimeoutIsFiveSeconds();
    void uploadsWithoutReboot_data();
    void uploadsWithoutReboot();
    void failedChainLeavesItsSubPresetForTheNextUpload();
    void busyTextsOfEveryStartSlot();
    void presetFallbacks_data();
    void presetFallbacks();

    void destroyedDuringTheMainWait();
    void destroyedDuringASilentStatusPoll();
    void processorStoppedFirstMidUpload();
    void destroyedWhileItsRebootIsWritten();
    void stoppedControllerRunsNoUpload_data();
    void stoppedControllerRunsNoUpload();

private:
    // Both read the controller's own counters. They are static so that a lambda that captures just
    // the rig can call them.
    static int totalSteps(Rig& rig) { return rig.controller->m_totalSteps; }
    static int doneSteps(Rig& rig) { return rig.controller->m_doneSteps; }
};

void tst_ZrqFirmwareUpdateController::beforeTheProcessorStarts()
{
    // The rig is built but not started, so the controller's thread must not run and its getters
    // have to answer without a loaded image.
    Rig rig;
    // Gives queued calls a chance to run: a thread start posted by the constructor would show in
    // the next check.
    QCoreApplication::processEvents();
    QVERIFY(!rig.controller->m_thread.isRunning());
    QCOMPARE(rig.controller->state(), QStringLiteral("Idle"));
    QCOMPARE(rig.controller->debugMessage(), QStringLiteral("Press start to begin"));
    QCOMPARE(rig.controller->displayMessage(), QString());
    QCOMPARE(rig.controller->progress(), 0.0);
    QCOMPARE(rig.controller->timeToEnd(), 0);
    QCOMPARE(rig.controller->mainFwVersion(), QString());
    // With no presets loaded, index 0 is already out of range and gives an empty string.
    QCOMPARE(rig.controller->mainPresetId(0), QString());
    QVERIFY(rig.log.entries.isEmpty());
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("Initialized"), QStringLiteral("[Trace]")), 1);
    // Destroyed without its thread ever running: the worker goes too (the leak check sees it).
}

void tst_ZrqFirmwareUpdateController::startsAfterTheProcessorAndLoadsTheImage()
{
    Rig rig;
    QSignalSpy stateChanged(rig.controller.get(), &ZrqFirmwareUpdateController::stateChanged);
    QVERIFY(rig.start());

    // The log keeps the order across objects: the processor comes up first, and the load begins
    // after it. Loaded is reported while the worker is still in Parsing, before the return to
    // Idle.
    QCOMPARE(rig.events(), QStringList({"processor", "state:Parsing", "fwLoaded", "state:Idle"}));
    QCOMPARE(stateChanged.count(), 2);
    QCOMPARE(rig.controller->mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(rig.controller->dspFwVersion(), QStringLiteral("2.11"));
    const int presets = rig.worker()->mainPresetIds().size() + rig.worker()->subPresetIds().size();
    // Rules out an image without presets, for which the text compared below would also match, with
    // a count of 0.
    QVERIFY(presets > 0);
    QCOMPARE(rig.debugTexts(),
        QStringList({"debug:Parsing file",
            QStringLiteral("debug:Fw version 2.11 loaded, %1 presets available").arg(presets)}));
    QCOMPARE(rig.controller->mainPresetId(0), rig.worker()->mainPresetIds().first());
    // Indexes outside the list, one below its start and one just past its end, give an empty
    // string instead of failing.
    QCOMPARE(rig.controller->mainPresetId(-1), QString());
    QCOMPARE(rig.controller->subPresetId(rig.worker()->subPresetIds().size()), QString());
    // The built-in image's step counts.
    QCOMPARE(rig.worker()->mainUploadSteps(), 141);
    QCOMPARE(rig.worker()->dspUploadSteps(), 73);

    QVERIFY(LogCapture::sync());
    QCOMPARE(
        LogCapture::count(QStringLiteral("Firmware SM: Idle -> Parsing"), QStringLiteral("[Info]")),
        1);
    QCOMPARE(
        LogCapture::count(QStringLiteral("Firmware SM: Parsing -> Idle"), QStringLiteral("[Info]")),
        1);
}

void tst_ZrqFirmwareUpdateController::failedLoads_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("debugMessage");

    // An empty image stands for a file that is not written at all; the test then passes a path
    // that does not exist.
    QTest::newRow("missing file") << QByteArray() << "Failed, File Not Found";
    Builder builder;
    // The main section is well formed; the load fails because an image needs a DSP section as
    // well.
    QTest::newRow("no DSP section")
        << Builder::frame(builder.section("OZRQ", 1, 8)) << "Failed, Bad File";
}

void tst_ZrqFirmwareUpdateController::failedLoads()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, debugMessage);

    Rig rig;
    // This first load succeeds with the built-in image, so there is a firmware for the failed
    // reload to keep.
    QVERIFY(rig.start());
    // Drops the entries of the first load. Otherwise the wait below would be met at once by its
    // Idle.
    rig.log.entries.clear();
    rig.controller->reload(
        image.isEmpty() ? m_dir.filePath(QStringLiteral("missing.rvf")) : write(image));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));

    // Its own signal: the main state machine does not hear of it.
    QCOMPARE(
        rig.events(), QStringList({"state:Parsing", "loadFailed", "state:Failed", "state:Idle"}));
    QCOMPARE(rig.debugTexts(), QStringList({"debug:Parsing file", "debug:" + debugMessage}));
    QCOMPARE(rig.controller->debugMessage(), debugMessage);
    // The message begins with the cause, which differs by row; the test looks at the end, which
    // says that the earlier firmware is still in use.
    QVERIFY2(rig.controller->fileMessage().endsWith(QStringLiteral("; firmware 2.11 kept")),
        qPrintable(rig.controller->fileMessage()));
    QCOMPARE(rig.controller->mainFwVersion(), QStringLiteral("2.11"));
}

void tst_ZrqFirmwareUpdateController::startWithoutItsFirmwareSendsNothing_data()
{
    QTest::addColumn<QString>("slot");

    QTest::newRow("main firmware") << "main";
    QTest::newRow("DSP firmware") << "dsp";
    QTest::newRow("everything") << "chain";
}

void tst_ZrqFirmwareUpdateController::startWithoutItsFirmwareSendsNothing()
{
    QFETCH(QString, slot);

    // No image at all: the built-in one is not where the worker looks.
    Rig rig;
    // Has to come before the start, since the worker loads its file as soon as it runs.
    QVERIFY(rig.worker()->setFileName(m_dir.filePath(QStringLiteral("missing.rvf"))));
    QVERIFY(rig.start());
    QCOMPARE(rig.controller->mainFwVersion(), QString());
    rig.log.entries.clear();
    // Frames received up to now do not count: the test must show that the start slot itself causes
    // none.
    HidSimulator::clearReceivedFrames();

    if (slot == QLatin1String("main"))
        rig.controller->startUploadMainFirmware();
    else if (slot == QLatin1String("dsp"))
        rig.controller->startUploadDspFirmware();
    else
        rig.controller->startUploadFirmware(QStringLiteral("XX0"), QStringLiteral("YY0"));

    // Compared right after the call, without a wait: the controller refuses by itself, and no
    // started signal goes out before the failure.
    QCOMPARE(rig.uploadSignals(), QStringList({"failed"}));
    QCOMPARE(rig.controller->debugMessage(), QStringLiteral("Failed, Firmware Not Loaded"));
    QCOMPARE(rig.controller->failureMessage(),
        QStringLiteral(
            "Firmware update failed: Firmware Not Loaded. Nothing was sent to the ZRQ."));
    QCOMPARE(rig.controller->displayMessage(), QString());
    // Whatever the worker was sent has been dealt with once a later image is loaded; the device
    // got nothing, not even a reboot.
    Builder builder;
    rig.controller->reload(write(Sections(builder).bytes()));
    QVERIFY(rig.log.waitFor(QStringLiteral("fwLoaded")));
    QVERIFY(rig.waitIdle());
    // Still one failure: had the worker been handed the upload as well, a second signal would have
    // arrived by now.
    QCOMPARE(rig.uploadSignals(), QStringList({"failed"}));
    QVERIFY(HidSimulator::receivedFrames().isEmpty());
    QCOMPARE(rig.fw->rebootCount(), 0);
}

void tst_ZrqFirmwareUpdateController::reloadDuringAnUploadWaitsForItsEnd()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // The device ignores the reboot, so the worker stays in Reboot until the disconnection
    // time-out. That leaves 2 s in which the reload meets a running upload.
    rig.fw->setReboot(Fw::Reboot::Ignored);
    rig.worker()->setDisconnectionTimeout(2000);
    rig.controller->startUploadMainFirmware();
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    rig.log.entries.clear();

    // Version 2.60 tells this image from the first one, which holds 2.11.
    const QString other = write(Builder::frame(builder.section("OZRQ", 1, 8, "2.60"))
        + Builder::frame(builder.section("ODSP", 1, 8)));
    rig.controller->reload(other);
    // Set before reload() returns, so it can be compared without a wait.
    QCOMPARE(rig.controller->fileMessage(),
        QStringLiteral("%1 will be loaded once the upload has ended").arg(other));
    QVERIFY(rig.log.waitFor(QStringLiteral("fwLoaded")));
    QVERIFY(rig.waitIdle());
    // The upload comes to its own end first, failure and Idle included, and then the held reload
    // runs. An earlier Parsing would have replaced the image under the upload.
    QCOMPARE(rig.events(),
        QStringList({"state:TimeoutOnDisconnect", "failed", "state:Idle", "state:Parsing",
            "fwLoaded", "state:Idle"}));
    QCOMPARE(rig.controller->mainFwVersion(), QStringLiteral("2.60"));
    QCOMPARE(rig.controller->fileMessage(), QString());
}

void tst_ZrqFirmwareUpdateController::uploadAskedAsAReloadIsQueued_data()
{
    QTest::addColumn<bool>("presetKept");

    QTest::newRow("the new image holds the preset") << true;
    QTest::newRow("the new image lacks it") << false;
}

void tst_ZrqFirmwareUpdateController::uploadAskedAsAReloadIsQueued()
{
    QFETCH(bool, presetKept);

    Builder builder;
    // Kept beside the image because the second image reuses three of these sections and changes
    // just the main preset.
    const Sections sections(builder);
    Rig rig;
    QVERIFY(rig.start(write(sections.bytes())));
    // Another AB1, or none at all (and no "XX0" to fall back on).
    const Builder::Section otherPreset = builder.preset("AB1", "PASS", 3, 140, "2x11");
    // A complete image but for the main preset, so it loads in both rows and the rows differ in
    // AB1 alone.
    QByteArray other = Builder::frame(sections.main) + Builder::frame(sections.dsp)
        + Builder::frame(sections.subPreset);
    if (presetKept)
        other += Builder::frame(otherPreset);
    const QString otherPath = write(other);
    rig.log.entries.clear();
    HidSimulator::clearReceivedFrames();

    {
        // Both reach the worker's thread before it has looked at either.
        ThreadHold hold(&rig.controller->m_thread);
        // The worker's thread must be stopped before anything is posted, or it could take the
        // reload before the upload has been asked for.
        QVERIFY(hold.waitHeld());
        rig.controller->reload(otherPath);
        // Accepted in both rows, because the controller still goes by the first image, which holds
        // AB1. Whether the preset can be sent is decided when the worker reaches the request.
        QVERIFY(rig.controller->startUploadMainPreset(QStringLiteral("AB1")));
        // True from the moment of asking, although the worker has not seen the request yet.
        QVERIFY(rig.controller->isUploading());
    }
    // The upload ends either way, after the new image has been read.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.controller->isUploading(), 20000);
    QVERIFY(rig.waitIdle());
    const QStringList states = rig.states();
    // The reload was posted first, so its two states come first; whatever follows belongs to the
    // upload.
    QCOMPARE(states.mid(0, 2), QStringList({"state:Parsing", "state:Idle"}));
    QCOMPARE(rig.controller->mainPresetIds().contains(QStringLiteral("AB1")), presetKept);
    if (presetKept) {
        // Taken, and sent from the image read just before.
        QCOMPARE(states.mid(2), QStringList({"state:UploadingPreset", "state:Idle"}));
        QCOMPARE(rig.uploadSignals(), QStringList({"presetStarted", "presetCompleted"}));
        // The preset in the second image has three blocks, the first image's has two, so this
        // tells which image was sent.
        QCOMPARE(rig.fw->blocks(Fw::Target::Dsp), blocksOf(otherPreset));
        QCOMPARE(rig.controller->failureMessage(), QString());
        return;
    }
    // Refused before anything was sent, and said so.
    QCOMPARE(states.size(), 2);
    // The start had been announced when the upload was asked for, before the new image was read;
    // the refusal therefore follows it as a failure.
    QCOMPARE(rig.uploadSignals(), QStringList({"presetStarted", "failed"}));
    const QString refusal = QStringLiteral(
        "Speaker preset upload failed: Firmware Not Loaded. Nothing was sent to the ZRQ.");
    QCOMPARE(rig.controller->failureMessage(), refusal);
    QVERIFY(HidSimulator::receivedFrames().isEmpty());
    // A speaker choice's refusal is said until seen, the device's return aside.
    QVERIFY(comesBack(rig));
    QCOMPARE(rig.controller->failureMessage(), refusal);
}

void tst_ZrqFirmwareUpdateController::secondStartBeforeTheWorkerTookTheFirstIsBusy()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    rig.log.entries.clear();

    {
        // The worker still shows Idle: it has not taken the first upload yet.
        ThreadHold hold(&rig.controller->m_thread);
        // From here to the end of the scope the worker takes no calls, so what is checked is the
        // controller's own knowledge.
        QVERIFY(hold.waitHeld());
        rig.controller->startUploadDspFirmware();
        // The worker's state cannot tell that an upload is waiting. The controller has to remember
        // its own request, or the next call would post a second upload.
        QCOMPARE(rig.controller->state(), QStringLiteral("Idle"));
        rig.controller->startUploadMainFirmware();
        QCOMPARE(rig.controller->debugMessage(),
            QStringLiteral("Firmware uploader is busy, state is Idle"));
        // The preset slots answer with their result and a shorter text; the firmware slots return
        // nothing and name the state.
        QVERIFY(!rig.controller->startUploadMainPreset(QStringLiteral("AB1")));
        QCOMPARE(rig.controller->debugMessage(), QStringLiteral("Firmware uploader is busy"));
        // The refused calls must leave the first upload's text and step count alone, as its
        // progress is worked out from them.
        QCOMPARE(rig.controller->displayMessage(), QStringLiteral("Uploading dsp firmware"));
        QCOMPARE(totalSteps(rig), kDspSteps);
    }
    QVERIFY(rig.log.waitFor(QStringLiteral("dspCompleted")));
    QVERIFY(rig.waitIdle());
    QTRY_VERIFY(!rig.controller->isUploading());
    QCOMPARE(rig.uploadSignals(), QStringList({"dspStarted", "dspCompleted"}));
    QCOMPARE(rig.states(), QStringList({"state:UploadingDsp", "state:Idle"}));
    QCOMPARE(rig.fw->rebootCount(), 0);
    // The device saw one download, begun and ended once; a second upload would have added its own
    // pair of writes.
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>({0x01, 0x81}));
}

namespace {

// Where an upload of the failure-text table fails.
enum class Fault {
    // The cable goes as the device takes the second block of that section, and stays out.
    CutInMain,
    CutInDsp,
    CutInPreset,
    // The device takes the DSP target's firmware state read (or its start status) and does not
    // answer.
    DspStateReadUnanswered,
    StartStatusUnanswered,
    // The cable goes with the preset's end status and is back within the poll, the download still
    // under way.
    PresetEndLost,
    // The device holds a download of each target, through the reboot too.
    UnderWay,
    // The cable goes with the upload's first frame, its firmware state read, and stays out.
    CutAtFirstStatusRead,
};

// What the user does as the text says, before asking again.
enum class Step { Reconnect, SwitchOffAndOn };

// Sets the fault up on the rig's device, just before the upload is asked for.
void arm(Rig& rig, Fault fault)
{
    using Section = Fw::Section;
    // Matches a firmware status frame of the DSP target, 0x02 here, where the main target is 0x00.
    // As a read it is the state query before an upload, as a write the status that starts it.
    const auto dspStatus = [](HidSimulatorFrameFilter::Command command) {
        return HidSimulatorFrameFilter::of(
            command, HidSimulatorFirmwareResponder::kOpDeviceFirmware, 0x02);
    };
    switch (fault) {
    case Fault::CutInMain:
        // Blocks are counted from 0, so 1 is the second block. The first has arrived by then,
        // which leaves the device with a partial download.
        rig.fw->setUnplugAfterBlock(1, Section::Main);
        break;
    case Fault::CutInDsp:
        rig.fw->setUnplugAfterBlock(1, Section::Dsp);
        break;
    case Fault::CutInPreset:
        rig.fw->setUnplugAfterBlock(1, Section::MainPreset);
        break;
    case Fault::DspStateReadUnanswered:
        // The fault has to outlast the exchange's retries; a single lost answer would be made good
        // by the next try, and the upload would not end in Timeout.
        HidSimulator::setFaultNoReply(-1, dspStatus(HidSimulatorFrameFilter::Read));
        break;
    case Fault::StartStatusUnanswered:
        HidSimulator::setFaultNoReply(-1, dspStatus(HidSimulatorFrameFilter::Write));
        break;
    case Fault::PresetEndLost:
        rig.fw->setUnplugAtEnd(Section::MainPreset);
        // Brings the cable back after 200 ms, soon enough for the worker's poll to find the device
        // again with its download not ended.
        HidSimulator::setCablePlan(200);
        break;
    case Fault::UnderWay:
        // By default a reboot clears a download; switched off here so that the chain, which
        // reboots first, still finds the targets occupied. A status other than 0 means a download
        // under way.
        rig.fw->setRebootEndsDownloads(false);
        rig.fw->setStatus(Fw::Target::Main, 0x01);
        rig.fw->setStatus(Fw::Target::Dsp, 0x03);
        break;
    case Fault::CutAtFirstStatusRead:
        // The mark comes first so that frame 1 of the fault is the upload's first frame and not
        // one from the connection.
        HidSimulator::markFrames();
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::Unplug, 1, 1);
        break;
    }
}

// Asks for the upload ("main", "chain", "dsp", or the speaker preset AB1: "preset") and waits
// for its end; true once it has ended and the worker is back in Idle.
bool ask(Rig& rig, const QString& upload)
{
    // Leaves the log with this attempt's entries alone; tests that ask twice rely on it to tell
    // the second result from the first.
    rig.log.entries.clear();
    if (upload == QLatin1String("main"))
        rig.controller->startUploadMainFirmware();
    else if (upload == QLatin1String("chain"))
        rig.controller->startUploadFirmware(QStringLiteral("AB1"), QStringLiteral("YY0"));
    else if (upload == QLatin1String("dsp"))
        rig.controller->startUploadDspFirmware();
    else
        rig.controller->startUploadMainPreset(QStringLiteral("AB1"));
    // The controller's flag drops first and the worker may still be on its way to Idle, so both
    // are awaited. A start that is refused at once leaves the flag down and returns without a long
    // wait.
    return QTest::qWaitFor([&] { return !rig.controller->isUploading(); }, 60000) && rig.waitIdle();
}

} // namespace

// Needed for the enums to be test table columns. The macro has to stand outside any namespace and
// ahead of the first use in the tables.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Step)

void tst_ZrqFirmwareUpdateController::failureSaysWhatFailedAndWhatToDo_data()
{
    QTest::addColumn<QString>("upload");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expected");
    // The step the text names; the test then asks for the same upload again, as the text says.
    QTest::addColumn<Step>("step");

    // A full update restarts the device into its boot loader first, which ends any download.
    const QString bootLoader = QStringLiteral(
        "Firmware update failed: Communication Error. The ZRQ may be waiting in its boot loader. "
        "Reconnect it: the program offers the update again if the ZRQ still needs it, and "
        "\"Recovery mode\" if it stays in its boot loader.");
    // The cut comes after the reboot, so the device sits in its boot loader. Reconnecting is
    // enough, because the repeated update reboots it again.
    QTest::newRow("main firmware, cut")
        << "main" << Fault::CutInMain << bootLoader << Step::Reconnect;
    QTest::newRow("whole update, cut in the main firmware")
        << "chain" << Fault::CutInMain << bootLoader << Step::Reconnect;
    // After the main firmware: the device runs it, and may hold the DSP download.
    QTest::newRow("whole update, cut in the DSP firmware")
        << "chain" << Fault::CutInDsp
        << "Firmware update failed: Communication Error. The ZRQ may still hold the unfinished "
           "upload. Switch it off and on: the program offers the update again if the ZRQ still "
           "needs it."
        << Step::SwitchOffAndOn;
    // A read starts no download, so the device holds nothing unfinished and need not be switched
    // off.
    QTest::newRow("whole update, DSP state read unanswered")
        << "chain" << Fault::DspStateReadUnanswered
        << "Firmware update failed: Timeout. Reconnect the ZRQ: the program offers the update "
           "again if the ZRQ still needs it."
        << Step::Reconnect;
    // A DSP firmware or preset upload does not restart the device: a download it left under way
    // is ended only by switching the device off and on.
    QTest::newRow("DSP firmware, cut")
        << "dsp" << Fault::CutInDsp
        << "Firmware update failed: Communication Error. The ZRQ may still hold the unfinished "
           "upload. Switch it off and on, then start the update again."
        << Step::SwitchOffAndOn;
    // The same fault as in the whole update, yet the user has to start again by hand: nothing
    // offers a DSP upload asked for alone.
    QTest::newRow("DSP firmware, state read unanswered")
        << "dsp" << Fault::DspStateReadUnanswered
        << "Firmware update failed: Timeout. Reconnect the ZRQ and start the update again."
        << Step::Reconnect;
    // The error is filled in by row: Communication Error where the cable went, Timeout where the
    // device took the frame and stayed silent.
    const QString presetHeld = QStringLiteral(
        "Speaker preset upload failed: %1. The ZRQ may still hold the unfinished upload. Switch "
        "it off and on, then choose the speaker again.");
    QTest::newRow("speaker preset, cut")
        << "preset" << Fault::CutInPreset << presetHeld.arg(QStringLiteral("Communication Error"))
        << Step::SwitchOffAndOn;
    // Taken without an answer: it may have started the download.
    QTest::newRow("speaker preset, start status unanswered")
        << "preset" << Fault::StartStatusUnanswered << presetHeld.arg(QStringLiteral("Timeout"))
        << Step::SwitchOffAndOn;
    // The cable is back by itself here, but the device still has the download open, so the step is
    // the same as for a cut in a block.
    QTest::newRow("speaker preset, end status lost")
        << "preset" << Fault::PresetEndLost << presetHeld.arg(QStringLiteral("Communication Error"))
        << Step::SwitchOffAndOn;
    QTest::newRow("speaker preset, state read unanswered")
        << "preset" << Fault::DspStateReadUnanswered
        << "Speaker preset upload failed: Timeout. Reconnect the ZRQ and choose the speaker "
           "again."
        << Step::Reconnect;
    // Read just after the program restarted the device: asking again meets the same refusal.
    QTest::newRow("whole update, an upload under way")
        << "chain" << Fault::UnderWay
        << "Firmware update failed: Bad State. The ZRQ reports an earlier upload that did not "
           "finish, and the program does not start another over it. Switch the ZRQ off and on "
           "again, then start the update again."
        << Step::SwitchOffAndOn;
    QTest::newRow("speaker preset, an upload under way")
        << "preset" << Fault::UnderWay
        << "Speaker preset upload failed: Bad State. The ZRQ reports an earlier upload that did "
           "not finish, and the program does not start another over it. Switch the ZRQ off and "
           "on again, then choose the speaker again."
        << Step::SwitchOffAndOn;
}

// Each failure says what failed and the step that works: done as it says on a device that keeps
// what it holds while its cable is out, the upload asked for again goes through.
void tst_ZrqFirmwareUpdateController::failureSaysWhatFailedAndWhatToDo()
{
    QFETCH(QString, upload);
    QFETCH(Fault, fault);
    QFETCH(QString, expected);
    QFETCH(Step, step);

    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // Armed after the start, so that the fault meets the upload and not the connection or the
    // load.
    arm(rig, fault);
    QVERIFY(ask(rig, upload));
    // The failure must come last; a started signal may stand before it.
    QCOMPARE(rig.uploadSignals().last(), QStringLiteral("failed"));
    QCOMPARE(rig.controller->failureMessage(), expected);

    // As the text says.
    HidSimulator::clearFaults();
    // Takes the cut back (-1 means no block). Left armed, it would hit the second upload as well.
    rig.fw->setUnplugAfterBlock(-1);
    rig.fw->setRebootEndsDownloads(true);
    // Unplugging alone keeps what the device holds; the power cycle is what drops an unfinished
    // download. The Reconnect rows leave it out, which proves that their step is enough.
    if (step == Step::SwitchOffAndOn) {
        HidSimulator::unplug();
        rig.fw->powerCycle();
    }
    // A cable still out is put back; one in stays.
    HidSimulator::replugAfter(100);
    // The cable being in is not enough: the processor has to have found the device, or the next
    // upload would start without a connection.
    QTRY_VERIFY_WITH_TIMEOUT(
        HidSimulator::isPlugged() && rig.link.processor->isZrqConnected(), 10000);
    // The return is no step of a text that asks for the device switched off and on: it stays.
    QCoreApplication::processEvents();
    if (step == Step::SwitchOffAndOn)
        QCOMPARE(rig.controller->failureMessage(), expected);
    // The same upload again, now without the fault. It fails if the advice in the text did not
    // really clear the device.
    QVERIFY(ask(rig, upload));
    QVERIFY2(!rig.uploadSignals().contains(QStringLiteral("failed")),
        qPrintable(rig.controller->failureMessage()));
    // Status 0 on both targets: no download is left open.
    QCOMPARE(int(rig.fw->status(Fw::Target::Main)), 0);
    QCOMPARE(int(rig.fw->status(Fw::Target::Dsp)), 0);
}

void tst_ZrqFirmwareUpdateController::failureTextStaysUntilDismissedOrTheDeviceIsBack_data()
{
    QTest::addColumn<QString>("upload");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expected");
    // Tells whether the text outlives the reconnection. It does where reconnecting is not the
    // whole remedy, or where nothing else would say that the choice was lost.
    QTest::addColumn<bool>("staysAfterTheReturn");

    // A reconnection keeps the download the device may hold.
    QTest::newRow("DSP firmware, cut in a block")
        << "dsp" << Fault::CutInDsp
        << "Firmware update failed: Communication Error. The ZRQ may still hold the unfinished "
           "upload. Switch it off and on, then start the update again."
        << true;
    // After a reconnection the program offers the update again, or "Recovery mode".
    QTest::newRow("DSP firmware, state read unanswered")
        << "dsp" << Fault::DspStateReadUnanswered
        << "Firmware update failed: Timeout. Reconnect the ZRQ and start the update again."
        << false;
    QTest::newRow("whole update, cut in the main firmware")
        << "chain" << Fault::CutInMain
        << "Firmware update failed: Communication Error. The ZRQ may be waiting in its boot "
           "loader. Reconnect it: the program offers the update again if the ZRQ still needs it, "
           "and \"Recovery mode\" if it stays in its boot loader."
        << false;
    // Back, the speaker page shows the speaker the device holds: only the notice says that the
    // choice did not go through.
    QTest::newRow("speaker preset, cut at its first status read")
        << "preset" << Fault::CutAtFirstStatusRead
        << "Speaker preset upload failed: Communication Error. Reconnect the ZRQ and choose the "
           "speaker again."
        << true;
}

// A failure stays said until the user dismisses it or asks for another upload; the device's
// return ends it only for an update whose step was a reconnection.
void tst_ZrqFirmwareUpdateController::failureTextStaysUntilDismissedOrTheDeviceIsBack()
{
    QFETCH(QString, upload);
    QFETCH(Fault, fault);
    QFETCH(QString, expected);
    QFETCH(bool, staysAfterTheReturn);

    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // Set up after the start, so it counts changes from the failure on.
    QSignalSpy changed(rig.controller.get(), &ZrqFirmwareUpdateController::failureMessageChanged);
    arm(rig, fault);
    QVERIFY(ask(rig, upload));
    QCOMPARE(rig.uploadSignals().last(), QStringLiteral("failed"));
    QCOMPARE(rig.controller->failureMessage(), expected);
    // One change, from no text to the failure text; an intermediate text would make it two.
    QCOMPARE(changed.count(), 1);

    // The device back 300 ms after the failure.
    HidSimulator::clearFaults();
    // Both faults are taken back before the device returns, so that the return itself goes
    // undisturbed.
    rig.fw->setUnplugAfterBlock(-1);
    QVERIFY(comesBack(rig));
    // Here the step was the reconnection, and the return has carried it out, so the text must be
    // gone.
    if (!staysAfterTheReturn) {
        QCOMPARE(rig.controller->failureMessage(), QString());
        return;
    }
    QCOMPARE(rig.controller->failureMessage(), expected);
    // The count shows what the text alone cannot: it was not cleared and set again during the
    // return.
    QCOMPARE(changed.count(), 1);
    // Until the user dismisses it.
    rig.controller->dismissFailure();
    QCOMPARE(rig.controller->failureMessage(), QString());
}

void tst_ZrqFirmwareUpdateController::progressAndTimeToEnd_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("done");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("timeToEnd");

    // A total of 0 must not be divided by; progress and time are both 0, even with steps done, as
    // in the next row.
    QTest::newRow("nothing to do") << 0 << 0 << qint64(5000) << 0.0 << 0;
    QTest::newRow("steps without a count") << 0 << 4 << qint64(5000) << 0.0 << 0;
    // With no step done there is no time per step to go by, so the time is 0 however long it has
    // taken so far.
    QTest::newRow("nothing done") << 141 << 0 << qint64(5000) << 0.0 << 0;
    // 10000 ms / 20 steps = 500 ms a step; 121 steps left make 60500 ms, cut to 60 s.
    QTest::newRow("20 of 141 in 10 s") << 141 << 20 << qint64(10000) << 20.0 / 141 << 60;
    // (7 x (1000 / 3 = 333)) / 1000: the per-step time is truncated first.
    QTest::newRow("divisions truncate") << 10 << 3 << qint64(1000) << 0.3 << 2;
    // 1999 / 2 = 999 ms for the one step left, which is 0 whole seconds.
    QTest::newRow("under a second left") << 3 << 2 << qint64(1999) << 2.0 / 3 << 0;
    QTest::newRow("all done") << 29 << 29 << qint64(9000) << 1.0 << 0;
    // Steps can exceed the count when a stored sub preset follows a main one. Progress stops at 1
    // and the time at 0 instead of going negative.
    QTest::newRow("more done than counted") << 3 << 5 << qint64(9000) << 1.0 << 0;
    // 99999 steps of 3600000 ms are 359996400000 ms, far beyond 32 bits; the product needs 64
    // bits, while the seconds fit an int again.
    QTest::newRow("a long upload") << 100000 << 1 << qint64(3600000) << 0.00001 << 359996400;
}

void tst_ZrqFirmwareUpdateController::progressAndTimeToEnd()
{
    QFETCH(int, total);
    QFETCH(int, done);
    QFETCH(qint64, elapsedMs);
    QFETCH(double, progress);
    QFETCH(int, timeToEnd);

    // QCOMPARE allows doubles a tiny relative difference, so 20.0 / 141 need not agree to the last
    // bit.
    QCOMPARE(ZrqFirmwareUpdateController::progressOf(total, done), progress);
    QCOMPARE(ZrqFirmwareUpdateController::timeToEndOf(total, done, elapsedMs), timeToEnd);
}

void tst_ZrqFirmwareUpdateController::propertiesFromQml()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // A text that the program does not set by itself, so reading it back proves that the property
    // reaches QML.
    rig.controller->setDisplayMessage(QStringLiteral("shown"));

    // Declared after the rig and therefore destroyed before it: the context refers to the
    // controller without owning it.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(
        QStringLiteral("firmwareUpdater"), rig.controller.get());
    // A misspelt property or a script error is printed as a warning and yields an invalid value,
    // so the comparison that asked for it fails with its cause in the output.
    const auto evaluate = [&engine](const QString& text) {
        QQmlExpression expression(engine.rootContext(), nullptr, text);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error().toString();
        return value;
    };
    QCOMPARE(evaluate("firmwareUpdater.state").toString(), QStringLiteral("Idle"));
    QCOMPARE(evaluate("firmwareUpdater.progress").toDouble(), 0.0);
    // The two presets are AB1 and YY0, one of each kind.
    QCOMPARE(evaluate("firmwareUpdater.debugMessage").toString(),
        QStringLiteral("Fw version 2.11 loaded, 2 presets available"));
    QCOMPARE(evaluate("firmwareUpdater.displayMessage").toString(), QStringLiteral("shown"));
    QCOMPARE(evaluate("firmwareUpdater.mainFwVersion").toString(), QStringLiteral("2.11"));
    QCOMPARE(evaluate("firmwareUpdater.dspFwVersion").toString(), QStringLiteral("2.12"));
    QCOMPARE(evaluate("firmwareUpdater.timeToEnd").toInt(), 0);
    // A slot with a result, as the views call it.
    QCOMPARE(evaluate("firmwareUpdater.startUploadSubPreset('QQ0')").toBool(), true);
    // The image has no QQ0, so its sub preset is sent instead and the slot still returns true. The
    // upload is awaited so that the rig is not taken down in the middle of it.
    QVERIFY(rig.log.waitFor(QStringLiteral("presetCompleted")));
    QVERIFY(rig.waitIdle());
}

void tst_ZrqFirmwareUpdateController::uploadsThroughReboot_data()
{
    QTest::addColumn<bool>("chain");
    QTest::addColumn<QString>("mainPresetId");
    QTest::addColumn<QString>("subPresetId");

    QTest::newRow("main firmware") << false << QString() << QString();
    QTest::newRow("everything") << true << "AB1"
                                << "YY0";
    // Null ids mean no preset is sent, but the chain still passes through its preset state.
    QTest::newRow("everything without presets") << true << QString() << QString();
}

void tst_ZrqFirmwareUpdateController::uploadsThroughReboot()
{
    QFETCH(bool, chain);
    QFETCH(QString, mainPresetId);
    QFETCH(QString, subPresetId);

    Builder builder;
    const Sections sections(builder);
    Rig rig;
    QVERIFY(rig.start(write(sections.bytes())));
    // The device comes back in its boot loader after the reboot.
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    // Both time-outs run out while the main upload runs (its fixed wait alone takes 2 s from the
    // boot lock on), and must change nothing.
    rig.worker()->setDisconnectionTimeout(2000);
    // Set on the worker itself before the upload begins, in place of its longer default times.
    rig.worker()->setReconnectionTimeout(2000);
    rig.log.entries.clear();
    HidSimulator::clearReceivedFrames();

    if (chain)
        rig.controller->startUploadFirmware(mainPresetId, subPresetId);
    else
        rig.controller->startUploadMainFirmware();
    // 21 + 3 + 3 + 2 = 29 for the chain, 21 for the main firmware alone. The chain counts both
    // presets even when no ids are given.
    const int total
        = chain ? kMainSteps + kDspSteps + kMainPresetSteps + kSubPresetSteps : kMainSteps;
    // The total is fixed by the time the slot returns; the steps done come later from the worker.
    QCOMPARE(totalSteps(rig), total);
    QCOMPARE(doneSteps(rig), 0);
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle"), 1, 30000));

    QStringList states {
        "state:Reboot", "state:WaitReconnection", "state:LockOnBoot", "state:UploadingMain"};
    QStringList uploadSignals {"mainStarted", "mainCompleted"};
    // A chain announces one start, then a completion for each part. Both presets share one state
    // and one completion, and both appear even without preset ids.
    if (chain) {
        states << "state:UploadingDsp"
               << "state:UploadingPreset";
        uploadSignals << "dspCompleted"
                      << "presetCompleted";
    }
    states << "state:Idle";
    QCOMPARE(rig.states(), states);
    QCOMPARE(rig.uploadSignals(), uploadSignals);
    QCOMPARE(rig.displayTexts().value(0),
        chain ? QStringLiteral("display:Uploading firmware")
              : QStringLiteral("display:Uploading main firmware"));
    const QStringList debugTexts = rig.debugTexts();
    QCOMPARE(debugTexts.mid(0, 4),
        QStringList({"debug:Reboot", "debug:Wait reconnection", "debug:Locking on boot",
            "debug:Uploading Main"}));
    // Wait steps are counted like blocks in this text: the first step leaves 28 in the chain and
    // 20 for the main firmware alone.
    QCOMPARE(debugTexts.value(4), QStringLiteral("debug:1 block sent, %1 to send").arg(total - 1));
    QVERIFY(QRegularExpression(QStringLiteral("^debug:Completed in \\d+ ms$"))
                .match(debugTexts.last())
                .hasMatch());

    // Without presets their steps were counted but never done.
    const bool presetsSent = !mainPresetId.isEmpty();
    // Without presets 29 - 5 = 24 steps are done, so progress ends at 24/29 although the upload
    // has succeeded.
    const int done = total - (chain && !presetsSent ? kMainPresetSteps + kSubPresetSteps : 0);
    QCOMPARE(doneSteps(rig), done);
    QCOMPARE(rig.controller->progress(), double(done) / total);
    QCOMPARE(rig.controller->progress() == 1.0, !chain || presetsSent);

    // On the device: one reboot, a boot lock after it, and the main firmware as in the image.
    QCOMPARE(rig.fw->rebootCount(), 1);
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    // Gives the index of the first matching frame or -1; only the order of these indexes matters
    // below.
    const auto firstOf = [&frames](const HidSimulatorFrameFilter& filter) {
        for (int i = 0; i < frames.size(); ++i) {
            if (filter.matches(frames.at(i)))
                return i;
        }
        return -1;
    };
    // The null command serves two ends: written, it reboots the device; read, it locks the device
    // in its boot loader.
    const int rebootAt = firstOf(HidSimulatorFrameFilter::of(
        HidSimulatorFrameFilter::Write, HidSimulatorFirmwareResponder::kOpNullCommand));
    const int lockAt = firstOf(HidSimulatorFrameFilter::of(
        HidSimulatorFrameFilter::Read, HidSimulatorFirmwareResponder::kOpNullCommand));
    const int mainStatusAt = firstOf(HidSimulatorFrameFilter::of(
        HidSimulatorFrameFilter::Read, HidSimulatorFirmwareResponder::kOpDeviceFirmware, 0x00));
    // Checked first, because -1 means not found. With the reboot at 0 or above, the strict order
    // that follows also proves that the other two frames exist.
    QVERIFY(rebootAt >= 0);
    QVERIFY(lockAt > rebootAt);
    QVERIFY(mainStatusAt > lockAt);
    QCOMPARE(rig.fw->blocks(Fw::Target::Main), blocksOf(sections.main));
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Main), QList<quint8>({0x01, 0x81}));
    const Fw::EndStatus mainEnd = rig.fw->endStatus(Fw::Target::Main);
    // The end status carries the payload's size, 13 blocks of 16 bytes = 208, along with the
    // section's checksum.
    QCOMPARE(int(mainEnd.value), 13 * 16);
    QCOMPARE(mainEnd.checksum, sections.main.checksum);

    QList<quint8> dspWrites;
    if (chain)
        dspWrites << 0x01 << 0x81;
    // Both presets go to the DSP target after its firmware, main before sub, each with its own
    // pair of start and end writes.
    if (chain && presetsSent)
        dspWrites << 0x02 << 0x82 << 0x03 << 0x83;
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), dspWrites);
    // The device keeps the blocks of the latest download to a target, so what can be compared here
    // is the sub preset and its 139 bytes.
    if (chain && presetsSent) {
        // The sub preset went last.
        QCOMPARE(rig.fw->blocks(Fw::Target::Dsp), blocksOf(sections.subPreset));
        QCOMPARE(int(rig.fw->endStatus(Fw::Target::Dsp).value), 139);
    }
}

void tst_ZrqFirmwareUpdateController::rebootTimeouts_data()
{
    // Held as an int, which needs no metatype of its own, and cast back in the test.
    QTest::addColumn<int>("reboot");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("debugMessage");

    QTest::newRow("device never disconnects")
        << int(Fw::Reboot::Ignored)
        << QStringList {"state:Reboot", "state:TimeoutOnDisconnect", "failed", "state:Idle"}
        << "Timeout on disconnection";
    // The unplug is noticed here, so the wait for the reconnection begins and its time-out is the
    // one that runs out.
    QTest::newRow("device never returns") << int(Fw::Reboot::NeverReturns)
                                          << QStringList {"state:Reboot", "state:WaitReconnection",
                                                 "state:TimeoutOnReconnect", "failed", "state:Idle"}
                                          << "Timeout on reconnection";
}

void tst_ZrqFirmwareUpdateController::rebootTimeouts()
{
    QFETCH(int, reboot);
    QFETCH(QStringList, entries);
    QFETCH(QString, debugMessage);

    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // Set after the start, so that the load and the first connection run on a device that behaves
    // normally.
    rig.fw->setReboot(Fw::Reboot(reboot));
    // Short, yet long enough for an unplug to be noticed in time under load.
    rig.worker()->setDisconnectionTimeout(2000);
    rig.worker()->setReconnectionTimeout(2000);
    rig.log.entries.clear();

    rig.controller->startUploadFirmware(QStringLiteral("AB1"), QStringLiteral("YY0"));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));
    // The time-out state comes before failed.
    QCOMPARE(rig.events(), QStringList {"mainStarted"} + entries);
    QCOMPARE(rig.controller->debugMessage(), debugMessage);
    QCOMPARE(rig.worker()->lastErrorCode(), ZrqFirmwareWorker::enErrCode_Timeout);
    // The reboot command did arrive, so the time-out is about the device's reaction to it. The
    // main target got no write, as the upload stops before its first block.
    QCOMPARE(rig.fw->rebootCount(), 1);
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Main), QList<quint8>());

    // A failed chain keeps the preset ids it did not reach.
    rig.log.entries.clear();
    // Accepted although in one row the device is gone: the slot checks the image and the running
    // upload, not the connection.
    QVERIFY(rig.controller->startUploadMainPreset(QStringLiteral("AB1")));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));
    // Only a device still plugged in can show the writes: AB1 as asked for, then YY0, which the
    // failed chain had left stored.
    if (reboot == int(Fw::Reboot::Ignored)) {
        QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>({0x02, 0x82, 0x03, 0x83}));
    }
}

void tst_ZrqFirmwareUpdateController::disconnectionTimeoutIsFiveSeconds()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // No time-out is set in this test, so the worker's default is what gets measured.
    rig.fw->setReboot(Fw::Reboot::Ignored);
    rig.log.entries.clear();

    QElapsedTimer clock;
    // Started before the call, so the measured time also includes the writing of the reboot; it
    // can only lengthen the result.
    clock.start();
    rig.controller->startUploadMainFirmware();
    QVERIFY(rig.log.waitFor(QStringLiteral("state:TimeoutOnDisconnect"), 1, 15000));
    const qint64 elapsed = clock.elapsed();
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(elapsed >= 4750, qPrintable(QString::number(elapsed)));
    // Wide enough for a busy machine, yet it still tells 5 s from a time-out twice as long. The
    // wait above runs to 15 s so that a late time-out is reported here with its measured value.
    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));
    QCOMPARE(rig.uploadSignals(), QStringList({"mainStarted", "failed"}));
}

void tst_ZrqFirmwareUpdateController::uploadsWithoutReboot_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("uploadSignals");
    // The kind of download sets the codes: 0x01 for DSP firmware, 0x02 for a main preset, 0x03 for
    // a sub preset. The closing write is the same code with the top bit set, so 0x02 ends with
    // 0x82.
    QTest::addColumn<QList<quint8>>("dspWrites");
    QTest::addColumn<int>("steps");

    QTest::newRow("DSP firmware") << "dsp"
                                  << "state:UploadingDsp"
                                  << QStringList {"dspStarted", "dspCompleted"}
                                  << QList<quint8> {0x01, 0x81} << kDspSteps;
    QTest::newRow("main preset") << "main preset"
                                 << "state:UploadingPreset"
                                 << QStringList {"presetStarted", "presetCompleted"}
                                 << QList<quint8> {0x02, 0x82} << kMainPresetSteps;
    QTest::newRow("sub preset") << "sub preset"
                                << "state:UploadingPreset"
                                << QStringList {"presetStarted", "presetCompleted"}
                                << QList<quint8> {0x03, 0x83} << kSubPresetSteps;
}

void tst_ZrqFirmwareUpdateController::uploadsWithoutReboot()
{
    QFETCH(QString, slot);
    QFETCH(QString, state);
    QFETCH(QStringList, uploadSignals);
    QFETCH(QList<quint8>, dspWrites);
    QFETCH(int, steps);

    Builder builder;
    const Sections sections(builder);
    Rig rig;
    QVERIFY(rig.start(write(sections.bytes())));
    rig.log.entries.clear();

    if (slot == QLatin1String("dsp"))
        rig.controller->startUploadDspFirmware();
    else if (slot == QLatin1String("main preset"))
        QVERIFY(rig.controller->startUploadMainPreset(QStringLiteral("AB1")));
    else
        QVERIFY(rig.controller->startUploadSubPreset(QStringLiteral("YY0")));
    // Counts just the part asked for: 3 steps for the DSP firmware or the main preset, 2 for the
    // sub preset.
    QCOMPARE(totalSteps(rig), steps);
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));

    // Exactly two states: no reboot, no reconnection and no boot lock on the way.
    QCOMPARE(rig.states(), QStringList({state, "state:Idle"}));
    QCOMPARE(rig.uploadSignals(), uploadSignals);
    QCOMPARE(rig.fw->rebootCount(), 0);
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Main), QList<quint8>());
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), dspWrites);
    // Each counted step was done, the closing one after the blocks included, so progress is
    // exactly 1.
    QCOMPARE(doneSteps(rig), steps);
    QCOMPARE(rig.controller->progress(), 1.0);
}

void tst_ZrqFirmwareUpdateController::failedChainLeavesItsSubPresetForTheNextUpload()
{
    Builder builder;
    const Sections sections(builder);
    Rig rig;
    QVERIFY(rig.start(write(sections.bytes())));
    // The main target is busy, and stays so through the reboot: the main upload stops with Bad
    // State.
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    // Otherwise the chain's own reboot would clear the status set in the next line, and the main
    // upload would go through.
    rig.fw->setRebootEndsDownloads(false);
    rig.fw->setStatus(Fw::Target::Main, 0x01);
    rig.log.entries.clear();

    rig.controller->startUploadFirmware(QStringLiteral("AB1"), QStringLiteral("YY0"));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle"), 1, 30000));
    QCOMPARE(rig.uploadSignals(), QStringList({"mainStarted", "failed"}));
    QCOMPARE(rig.controller->debugMessage(), QStringLiteral("Failed, Bad State"));
    // The chain ends at its first failed part: no DSP state and no write to the DSP target.
    QVERIFY(!rig.log.entries.contains(QStringLiteral("state:UploadingDsp")));
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>());

    // A main preset alone: the stored sub preset follows it, beyond the steps counted.
    rig.log.entries.clear();
    // Only the main preset is asked for, and only its 3 steps are counted.
    QVERIFY(rig.controller->startUploadMainPreset(QStringLiteral("AB1")));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));
    QCOMPARE(rig.uploadSignals(), QStringList({"presetStarted", "presetCompleted"}));
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>({0x02, 0x82, 0x03, 0x83}));
    QCOMPARE(rig.fw->blocks(Fw::Target::Dsp), blocksOf(sections.subPreset));
    // Three steps of AB1 and two of the stored YY0 make 5 done against 3 counted.
    QCOMPARE(doneSteps(rig), kMainPresetSteps + kSubPresetSteps);
    // Progress is capped at 1 and the time at 0. The debug text is plain subtraction without a
    // cap: 3 - 5 gives -2.
    QCOMPARE(rig.controller->progress(), 1.0);
    QCOMPARE(rig.controller->timeToEnd(), 0);
    QVERIFY(rig.debugTexts().contains(QStringLiteral("debug:5 block sent, -2 to send")));
}

void tst_ZrqFirmwareUpdateController::busyTextsOfEveryStartSlot()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    rig.fw->setReboot(Fw::Reboot::Ignored);
    // The worker has to stay in Reboot while the seven calls below are made; the ignored reboot
    // and these 3 s give them the time.
    rig.worker()->setDisconnectionTimeout(3000);
    rig.controller->startUploadMainFirmware();
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    rig.log.entries.clear();

    const QString busyState = QStringLiteral("Firmware uploader is busy, state is Reboot");
    const QString busy = QStringLiteral("Firmware uploader is busy");
    // Pairs of a call and the text it must leave. The slots without a result are wrapped to return
    // false, so one check for a refusal serves every entry.
    const QList<QPair<std::function<bool()>, QString>> calls {
        {[&] {
             rig.controller->startUploadMainFirmware();
             return false;
         },
            busyState},
        {[&] {
             rig.controller->startUploadDspFirmware();
             return false;
         },
            busyState},
        {[&] {
             rig.controller->startUploadFirmware("AB1", "YY0");
             return false;
         },
            busyState},
        {[&] { return rig.controller->startUploadMainPreset(); }, busy},
        {[&] { return rig.controller->startUploadMainPreset("AB1"); }, busy},
        {[&] { return rig.controller->startUploadSubPreset(); }, busy},
        {[&] { return rig.controller->startUploadSubPreset("YY0"); }, busy},
    };
    for (int i = 0; i < calls.size(); ++i) {
        // Emptied before each call: four of the texts are the same, and one left from the call
        // before would hide a slot that says nothing.
        rig.controller->setDebugMessage(QString());
        QVERIFY2(!calls.at(i).first(), qPrintable(QString::number(i)));
        QVERIFY2(
            rig.controller->debugMessage() == calls.at(i).second, qPrintable(QString::number(i)));
    }
    // Seven refused calls later the running upload still has its own step count, and no signal or
    // display text has gone out.
    QCOMPARE(totalSteps(rig), kMainSteps);
    QCOMPARE(rig.uploadSignals(), QStringList());
    QCOMPARE(rig.displayTexts(), QStringList());
    // Lets the upload run into its time-out, so that the rig is not destroyed while it is busy.
    QVERIFY(rig.waitIdle());
}

void tst_ZrqFirmwareUpdateController::presetFallbacks_data()
{
    QTest::addColumn<bool>("withSub");
    QTest::addColumn<bool>("main");
    QTest::addColumn<QString>("presetId"); // null: the slot without an id
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("displayTexts");
    QTest::addColumn<QString>("sentId");

    // A null string serves twice: as an id it selects the slot without an argument, as the sent id
    // it stands for nothing sent.
    const QString none;
    QTest::newRow("main held") << true << true << "AB1" << true
                               << QStringList {"display:Uploading main preset"} << "AB1";
    // A missing id is reported first and then replaced by the image's own main preset, so two
    // display texts come and the slot still succeeds.
    QTest::newRow("main missing") << true << true << "ZZ9" << true
                                  << QStringList {"display:Preset ZZ9 not available",
                                         "display:Uploading main preset"}
                                  << "AB1";
    QTest::newRow("first main") << true << true << none << true
                                << QStringList {"display:Uploading main preset"} << "AB1";
    QTest::newRow("sub held") << true << false << "YY0" << true
                              << QStringList {"display:Uploading preset"} << "YY0";
    // The kinds are looked up apart: AB1 is in the image, but not as a sub preset, so YY0 takes
    // its place.
    QTest::newRow("main id as sub")
        << true << false << "AB1" << true
        << QStringList {"display:Preset AB1 not available", "display:Uploading preset"} << "YY0";
    // The fallback needs at least one preset of the kind; main presets do not stand in for sub
    // ones.
    QTest::newRow("no sub presets") << false << false << "YY0" << false
                                    << QStringList {"display:Preset YY0 not available"} << none;
    // No id was named, so there is none to report as missing and no display text at all.
    QTest::newRow("no first sub") << false << false << none << false << QStringList() << none;
}

void tst_ZrqFirmwareUpdateController::presetFallbacks()
{
    QFETCH(bool, withSub);
    QFETCH(bool, main);
    QFETCH(QString, presetId);
    QFETCH(bool, result);
    QFETCH(QStringList, displayTexts);
    QFETCH(QString, sentId);

    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes(withSub))));
    rig.log.entries.clear();

    bool started = false;
    if (main) {
        // Tests for null, not for empty, since null is what the table uses to mean the overload
        // without an id.
        started = presetId.isNull() ? rig.controller->startUploadMainPreset()
                                    : rig.controller->startUploadMainPreset(presetId);
    } else {
        started = presetId.isNull() ? rig.controller->startUploadSubPreset()
                                    : rig.controller->startUploadSubPreset(presetId);
    }
    QCOMPARE(started, result);
    QCOMPARE(rig.displayTexts(), displayTexts);
    // A refusal is complete when the slot returns: a debug text, no started signal and nothing to
    // wait for.
    if (!result) {
        QCOMPARE(rig.controller->debugMessage(),
            QStringLiteral("Firmware file does not contains any preset"));
        QCOMPARE(rig.uploadSignals(), QStringList());
        return;
    }
    // The count is that of the preset really sent, which the slot has settled before it returns.
    QCOMPARE(totalSteps(rig), main ? kMainPresetSteps : kSubPresetSteps);
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle")));
    QCOMPARE(rig.uploadSignals(), QStringList({"presetStarted", "presetCompleted"}));
    // A preset's id stands at the start of its first block.
    QCOMPARE(rig.fw->blocks(Fw::Target::Dsp).value(0).left(3), sentId.toLatin1());
}

void tst_ZrqFirmwareUpdateController::destroyedDuringTheMainWait()
{
    // 60 blocks: a main wait of 10 s.
    Builder builder;
    // A 10 s wait gives 40 steps of 250 ms after the 60 blocks, so step 62 lies two steps into it.
    const Sections sections(builder, 60);
    Rig rig;
    QVERIFY(rig.start(write(sections.bytes())));
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    rig.controller->startUploadMainFirmware();
    // Two steps of the wait are done.
    QVERIFY(QTest::qWaitFor([&rig] { return doneSteps(rig) >= 62; }, 30000));

    QElapsedTimer clock;
    clock.start();
    // Destroying the controller ends its worker's thread. About 9.5 s of the wait are left, so
    // finishing within the limit proves that the wait was broken off.
    rig.controller.reset();
    QVERIFY2(clock.elapsed() < kPromptMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(LogCapture::sync());
    // Shows that the worker noticed the stop and gave up, rather than having finished by chance.
    QVERIFY(LogCapture::count(QStringLiteral("Interrupted")) >= 1);
}

void tst_ZrqFirmwareUpdateController::destroyedDuringASilentStatusPoll()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    // The device keeps quiet to status queries, so the worker goes on polling after the DSP data
    // has been sent.
    rig.fw->setSilentDeviceStatus(-1);
    rig.controller->startUploadDspFirmware();
    const HidSimulatorFrameFilter statusRead = HidSimulatorFrameFilter::of(
        HidSimulatorFrameFilter::Read, HidSimulatorFirmwareResponder::kOpDeviceInfo);
    // Counts the queries from the simulator's record of received frames, where unanswered ones
    // appear as well.
    const auto statusReads = [&statusRead] {
        int count = 0;
        for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames())
            count += statusRead.matches(frame) ? 1 : 0;
        return count;
    };
    // Unanswered twice: the poll goes on.
    QVERIFY(QTest::qWaitFor([&] { return statusReads() >= 2; }, 10000));
    // The poll belongs to the upload, so the state has not moved on; this confirms that the
    // destruction below hits a running poll.
    QCOMPARE(rig.controller->state(), QStringLiteral("UploadingDsp"));

    QElapsedTimer clock;
    clock.start();
    rig.controller.reset();
    QVERIFY2(clock.elapsed() < kPromptMs, qPrintable(QString::number(clock.elapsed())));
}

void tst_ZrqFirmwareUpdateController::processorStoppedFirstMidUpload()
{
    Builder builder;
    // The long main wait again, so that the processor stops while the worker is waiting and not
    // while it exchanges frames.
    const Sections sections(builder, 60);
    Rig rig;
    QVERIFY(rig.start(write(sections.bytes())));
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    rig.controller->startUploadMainFirmware();
    QVERIFY(QTest::qWaitFor([&rig] { return doneSteps(rig) >= 62; }, 30000));

    // Cleared before the stop, so that the Idle and the failure found below are consequences of
    // it.
    rig.log.entries.clear();
    QElapsedTimer clock;
    clock.start();
    // The reverse of the usual order: the controller still lives when the processor goes, and it
    // has to end the upload by itself and report it as interrupted.
    rig.link.processor->stop();
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle"), 1, kPromptMs));
    QCOMPARE(rig.uploadSignals(), QStringList({"failed"}));
    QCOMPARE(rig.controller->debugMessage(), QStringLiteral("Failed, Interrupted"));
    QVERIFY2(clock.elapsed() < kPromptMs, qPrintable(QString::number(clock.elapsed())));

    clock.restart();
    // The destruction is timed apart from the stop, since it must not wait for a processor that no
    // longer answers.
    rig.controller.reset();
    QVERIFY2(clock.elapsed() < kPromptMs, qPrintable(QString::number(clock.elapsed())));
}

// The reboot is posted without waiting: it is written after the worker's thread has gone and is
// still released (a leak otherwise, which the sanitized build reports at exit).
void tst_ZrqFirmwareUpdateController::destroyedWhileItsRebootIsWritten()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    HidSimulator::clearReceivedFrames();
    // Each write now takes 1.5 s, which leaves time to destroy the controller while the reboot is
    // on its way out.
    HidSimulator::setFaultSlowWrite(1500);
    // The connection has written frames already, so the test waits for the count to rise above
    // this one.
    const int writes = HidSimulator::callCount(QStringLiteral("hid_write"));
    rig.controller->startUploadMainFirmware();
    QVERIFY(QTest::qWaitFor(
        [writes] { return HidSimulator::callCount(QStringLiteral("hid_write")) > writes; }, 10000));
    rig.controller.reset();
    // The write has begun but the simulator has no frame yet: the controller was destroyed before
    // the reboot was out.
    QVERIFY(HidSimulator::receivedFrames().isEmpty());

    // The frame still arrives without the controller, since the processor carries out what was
    // posted to it.
    QVERIFY(HidSimulator::waitForFrames(1, 10000));
    // Back to normal speed for the writes that follow.
    HidSimulator::setFaultSlowWrite(0);
    QTRY_COMPARE(rig.fw->rebootCount(), 1);
    rig.link.processor->stop();
}

void tst_ZrqFirmwareUpdateController::stoppedControllerRunsNoUpload_data()
{
    QTest::addColumn<int>("stepsBefore");

    // Stops before the first step, when the start has been asked for and the worker has sent no
    // block.
    QTest::newRow("as the upload is asked for") << 0;
    // 13 blocks, then 2 of the 8 steps of the wait.
    QTest::newRow("during the main wait") << 15;
}

// Stopped, the controller runs no upload any more, whatever the worker said before it went: a
// close held back for the upload is not held for good, and no success is announced.
void tst_ZrqFirmwareUpdateController::stoppedControllerRunsNoUpload()
{
    QFETCH(int, stepsBefore);

    Builder builder;
    Rig rig;
    QVERIFY(rig.start(write(Sections(builder).bytes())));
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    // The signal that must not come, neither during the stop nor from a call the worker had queued
    // before it.
    QSignalSpy succeeded(rig.controller.get(), &ZrqFirmwareUpdateController::uploadSucceeded);
    // The worker waits after those steps until the stop: the upload cannot end before it.
    const UploadStepHold hold(rig.worker(), stepsBefore);
    rig.controller->startUploadMainFirmware();
    QVERIFY(rig.controller->isUploading());
    // Waits for the controller to hear of the steps, not just for the worker to do them. With 0
    // steps the condition holds at once.
    QVERIFY(QTest::qWaitFor([&rig, stepsBefore] { return doneSteps(rig) >= stepsBefore; }, 30000));

    rig.controller->stop();
    // If the hold had run out before the stop, the upload could have ended by itself and the
    // checks below would prove nothing.
    QVERIFY(!hold.gaveUp());
    // The flag has to drop with the stop itself, without the help of a signal from the worker.
    QVERIFY(!rig.controller->isUploading());
    // The worker's thread has ended: all it said is here now.
    QCoreApplication::sendPostedEvents();
    // Checked again after the worker's last queued calls have run, since a late step or state must
    // not bring the upload back.
    QVERIFY(!rig.controller->isUploading());
    QCOMPARE(succeeded.count(), 0);
}

QTEST_MAIN(tst_ZrqFirmwareUpdateController)
#include "tst_zrqfirmwareupdatecontroller.moc"
