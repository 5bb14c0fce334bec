#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareUpdateRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqFirmwareWorker.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace FirmwareTestSupport;
using Fw = HidSimulatorFirmwareResponder;
using Worker = ZrqFirmwareWorker;
using FrameFault = HidSimulator::FrameFault;

// One executable per fault kind, so that the four sweeps run side by side; each defines the
// index of its kind.
extern const int kSweptFaultIndex;

namespace {

const FrameFault kSweptFault = FrameFault(kSweptFaultIndex);

// The frames a full upload of the sweep's image sends, in order: the reboot and the boot lock,
// then per section the status read, the start status, the blocks, the status read that closes
// their run and the end status, and after the DSP and preset end statuses the device status read.
const QStringList kFramePhases {
    "reboot",
    "boot lock",
    "main status read",
    "main start status",
    "main block 0",
    "main block 1",
    "main status read after the blocks",
    "main end status",
    "DSP status read",
    "DSP start status",
    "DSP block 0",
    "DSP block 1",
    "DSP status read after the blocks",
    "DSP end status",
    "DSP device status",
    "main preset status read",
    "main preset start status",
    "main preset block 0",
    "main preset status read after the blocks",
    "main preset end status",
    "main preset device status",
    "sub preset status read",
    "sub preset start status",
    "sub preset block 0",
    "sub preset status read after the blocks",
    "sub preset end status",
    "sub preset device status",
};

// Frames sent without waiting for a reply: the reboot and the end statuses.
bool isNoReplyFrame(int frame)
{
    const QString phase = kFramePhases.value(frame - 1);
    return phase == QLatin1String("reboot") || phase.endsWith(QLatin1String("end status"));
}

// Times shortened so that a run stays short; each still far above what the link needs.
constexpr int kRebootDelayMs = 100;
constexpr int kDisconnectionTimeoutMs = 2000;
constexpr int kReconnectionTimeoutMs = 2000;
constexpr int kStatusPollRounds = 2;
constexpr int kStepMs = 250;

// The longest a run may take: both reboot time-outs, then the slowest exchange that can fail
// (a preset's start status: 3 attempts, each posted 1 + 3 times, each waiting the reply
// time-out), an unanswered status read after the blocks (posted 1 + 3 times) and the failing
// read-back of a block (3 attempts, each posted 1 + 5 times), the status poll's rounds, and room
// for the frames that went through and for a loaded machine.
constexpr int kExchangeMs = LinkFixture::kReplyTimeoutMs;
constexpr int kRunBoundMs = kDisconnectionTimeoutMs + kReconnectionTimeoutMs + 3 * 4 * kExchangeMs
    + 4 * kExchangeMs + 3 * 6 * kExchangeMs + kStatusPollRounds * (kExchangeMs + kStepMs) + 10000;

// The pulled cable and the write error hit once; the device's silence and its bad answers last.
int timesOf(FrameFault fault)
{
    return fault == FrameFault::Unplug || fault == FrameFault::WriteError ? 1 : -1;
}

// A small image: main firmware of 2 blocks (no main wait), DSP firmware of 2 blocks, one main
// preset and one sub preset of one block each.
struct Sections
{
    Builder::Section main;
    Builder::Section dsp;
    Builder::Section mainPreset;
    Builder::Section subPreset;

    explicit Sections(Builder& builder)
        : main(builder.section("OZRQ", 2, 16, "2.11", 8192)),
          dsp(builder.section("ODSP", 2, 16, "2.12")),
          mainPreset(builder.preset("AB1", "PASS", 1, 140, "2.11")),
          subPreset(builder.preset("YY0", "SUB ", 1, 139, "2.11"))
    {
    }

    QByteArray bytes() const
    {
        return Builder::frame(main) + Builder::frame(dsp) + Builder::frame(mainPreset)
            + Builder::frame(subPreset);
    }
};

// The controller on the simulated link, kept from one run to the next: each run starts from a
// reset simulator, which the program sees as a pulled cable, and a new device behind a new
// bridge.
struct Rig : FirmwareUpdateRig
{
    Rig()
    {
        QObject::connect(
            link.processor, &ZrqRequestProcessor::zrqConnected, &log, [this] { ++connects; });
    }

    // After a simulator reset: a new device, and the link connected to it again.
    bool reconnect(int connectsBefore)
    {
        fw = std::make_shared<Fw>();
        HidSimulator::setResponder(fw);
        HidSimulator::setReadTimeoutCap(20);
        HidSimulator::addBridge();
        return QTest::qWaitFor([&] { return connects > connectsBefore; }, 10000);
    }

    int connects = 0;
};

} // namespace

// A fault at every frame of a full firmware upload (main, DSP, both presets): each run must end
// in time with an honest result, leave the link and the worker ready, and let a later upload
// through.
class tst_FirmwareUploadSweep : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void cleanUploadSendsTheFramesSwept();
    void faultAtEveryFrame_data();
    void faultAtEveryFrame();

private:
    // The rig of the previous run, connected to a new device; a new one after a failed run.
    Rig& rig();
    void prepare(Rig& rig);
    // A DSP upload once the fault is gone, on a device that came back as new.
    void laterUploadSucceeds(Rig& rig);

    QString m_imagePath;
    std::unique_ptr<Builder> m_builder;
    std::unique_ptr<Sections> m_sections;
    std::unique_ptr<Rig> m_rig;
    int m_connectsBeforeReset = 0;
};

void tst_FirmwareUploadSweep::initTestCase()
{
    FirmwareLinkTestBase::initTestCase();
    m_builder = std::make_unique<Builder>();
    m_sections = std::make_unique<Sections>(*m_builder);
    m_imagePath = write(m_sections->bytes());
}

void tst_FirmwareUploadSweep::init()
{
    m_connectsBeforeReset = m_rig ? m_rig->connects : 0;
    FirmwareLinkTestBase::init();
}

void tst_FirmwareUploadSweep::cleanup()
{
    if (QTest::currentTestFailed())
        m_rig.reset();
    LinkTestBase::cleanup();
}

void tst_FirmwareUploadSweep::cleanupTestCase()
{
    m_rig.reset();
    FirmwareLinkTestBase::cleanupTestCase();
}

Rig& tst_FirmwareUploadSweep::rig()
{
    if (m_rig) {
        if (!m_rig->reconnect(m_connectsBeforeReset))
            qFatal("the link does not come back after a simulator reset");
        return *m_rig;
    }
    m_rig = std::make_unique<Rig>();
    if (!m_rig->start(m_imagePath))
        qFatal("the firmware update controller does not start");
    Worker* worker = m_rig->worker();
    worker->setDisconnectionTimeout(kDisconnectionTimeoutMs);
    worker->setReconnectionTimeout(kReconnectionTimeoutMs);
    worker->setStatusPollRounds(kStatusPollRounds);
    return *m_rig;
}

void tst_FirmwareUploadSweep::prepare(Rig& rig)
{
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, kRebootDelayMs, Fw::Mode::Boot);
    rig.log.entries.clear();
    HidSimulator::clearReceivedFrames();
    HidSimulator::markFrames();
}

void tst_FirmwareUploadSweep::laterUploadSucceeds(Rig& rig)
{
    HidSimulator::clearFaults();
    if (!HidSimulator::isPlugged())
        HidSimulator::replug();
    QTRY_VERIFY_WITH_TIMEOUT(rig.link.processor->isZrqConnected(), 10000);
    rig.fw->setStatus(Fw::Target::Main, 0);
    rig.fw->setStatus(Fw::Target::Dsp, 0);
    rig.log.entries.clear();

    rig.controller->startUploadDspFirmware();
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle"), 1, kRunBoundMs));
    QCOMPARE(
        rig.uploadSignals().filter(QStringLiteral("Completed")), QStringList({"dspCompleted"}));
    QVERIFY(!rig.log.entries.contains(QStringLiteral("failed")));
    QCOMPARE(rig.fw->blocks(Fw::Target::Dsp), blocksOf(m_sections->dsp));
    QCOMPARE(rig.fw->endStatus(Fw::Target::Dsp).status, quint8(0x81));
}

void tst_FirmwareUploadSweep::cleanUploadSendsTheFramesSwept()
{
    Rig& rig = this->rig();
    prepare(rig);

    rig.controller->startUploadFirmware(QStringLiteral("AB1"), QStringLiteral("YY0"));
    QVERIFY(rig.log.waitFor(QStringLiteral("state:Idle"), 1, kRunBoundMs));

    QCOMPARE(rig.uploadSignals().filter(QStringLiteral("Completed")),
        QStringList({"mainCompleted", "dspCompleted", "presetCompleted"}));
    QCOMPARE(HidSimulator::framesSinceMark(), kFramePhases.size());
    QCOMPARE(rig.fw->blocks(Fw::Target::Main), blocksOf(m_sections->main));
    QCOMPARE(rig.fw->blocks(Fw::Target::Dsp), blocksOf(m_sections->subPreset));
    QCOMPARE(
        rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>({0x01, 0x81, 0x02, 0x82, 0x03, 0x83}));
}

void tst_FirmwareUploadSweep::faultAtEveryFrame_data()
{
    QTest::addColumn<int>("frame");

    for (int frame = 1; frame <= kFramePhases.size(); ++frame) {
        QTest::addRow("%s at %d (%s)", qPrintable(HidSimulator::frameFaultName(kSweptFault)), frame,
            qPrintable(kFramePhases.at(frame - 1)))
            << frame;
    }
}

void tst_FirmwareUploadSweep::faultAtEveryFrame()
{
    QFETCH(int, frame);
    const FrameFault fault = kSweptFault;

    Rig& rig = this->rig();
    prepare(rig);
    HidSimulator::setFaultAtFrame(fault, frame, timesOf(fault));

    QElapsedTimer clock;
    clock.start();
    rig.controller->startUploadFirmware(QStringLiteral("AB1"), QStringLiteral("YY0"));
    QVERIFY2(rig.log.waitFor(QStringLiteral("state:Idle"), 1, kRunBoundMs),
        qPrintable(rig.events().join(QLatin1Char(' '))));
    const qint64 elapsed = clock.elapsed();

    const Worker* worker = rig.worker();
    const bool failed = rig.log.entries.contains(QStringLiteral("failed"));
    const QString outcome = failed ? rig.controller->debugMessage() : QStringLiteral("completed");
    qDebug("sweep: %s at %d (%s) -> %s [%s] in %lld ms",
        qPrintable(HidSimulator::frameFaultName(fault)), frame,
        qPrintable(kFramePhases.at(frame - 1)), qPrintable(outcome),
        qPrintable(rig.uploadSignals().filter(QStringLiteral("Completed")).join(QLatin1Char(','))),
        elapsed);

    // One result, with its text.
    QCOMPARE(rig.log.entries.count(QStringLiteral("failed")), failed ? 1 : 0);
    QCOMPARE(rig.controller->state(), QStringLiteral("Idle"));
    if (failed) {
        QVERIFY(!rig.log.entries.contains(QStringLiteral("presetCompleted")));
        QVERIFY(worker->lastErrorCode() != Worker::enErrCode_Ok);
        QString text
            = QStringLiteral("Failed, ") + Worker::errorCodeToString(worker->lastErrorCode());
        if (rig.log.entries.contains(QStringLiteral("state:TimeoutOnDisconnect")))
            text = QStringLiteral("Timeout on disconnection");
        else if (rig.log.entries.contains(QStringLiteral("state:TimeoutOnReconnect")))
            text = QStringLiteral("Timeout on reconnection");
        QCOMPARE(rig.controller->debugMessage(), text);
    }

    // A stage reported complete had every block on the device and its end status written.
    const bool endStatusLost = fault == FrameFault::Unplug
        && kFramePhases.at(frame - 1) == QLatin1String("main end status");
    if (rig.log.entries.contains(QStringLiteral("mainCompleted"))) {
        QCOMPARE(rig.fw->blocks(Fw::Target::Main), blocksOf(m_sections->main));
        // Sent without a reply: a frame lost on the line cannot be noticed.
        if (!endStatusLost)
            QCOMPARE(rig.fw->endStatus(Fw::Target::Main).status, quint8(0x81));
    }
    if (rig.log.entries.contains(QStringLiteral("presetCompleted"))) {
        QCOMPARE(rig.fw->blocks(Fw::Target::Dsp), blocksOf(m_sections->subPreset));
        QCOMPARE(rig.fw->status(Fw::Target::Dsp), quint8(0));
        QCOMPARE(rig.fw->endStatus(Fw::Target::Dsp).status, quint8(0x83));
        QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp).count(0x82), 1);
    }
    // A silent or garbled device lets no frame through that waits for its reply.
    if (timesOf(fault) < 0 && !isNoReplyFrame(frame))
        QVERIFY(failed);

    // Nothing left queued; the worker takes the next command.
    QTRY_COMPARE_WITH_TIMEOUT(rig.link.processor->queuedCount(), 0, kRunBoundMs);
    laterUploadSucceeds(rig);
}

QTEST_MAIN(tst_FirmwareUploadSweep)
#include "tst_firmwareuploadsweep.moc"
