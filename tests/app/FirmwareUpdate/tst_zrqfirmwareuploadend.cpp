#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareWorkerRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "LogCapture.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QtTest>

using namespace FirmwareTestSupport;

namespace {

using Code = ZrqFirmwareWorker::enErrCode;
using Device = HidSimulatorFirmwareResponder;

// The device goes away: the product's time-out ends what it leaves unanswered.
constexpr int kReplyTimeoutMs = LinkFixture::kReplyTimeoutMs;
// Long enough for the link to find the device again on any machine.
constexpr int kBackWithinMs = 20000;
constexpr int kReplugMs = 200;

enum Procedure { MainUpload, DspUpload, MainPresetUpload };

// Where the cable goes, and whether it comes back.
enum Cut {
    // With the end status, which is lost; the device is back before the wait or the poll ends.
    EndLost,
    // With the end status, and it never comes back.
    EndLostForGood,
    // After the device took the end status: in the main wait, or with the first device status
    // read; it comes back.
    AfterEnd,
};

// Whether the device received a write after its first `count` frames.
bool wroteAfter(int count)
{
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    for (int i = count; i < frames.size(); ++i) {
        if (frames.at(i).commandType & 0x01)
            return true;
    }
    return false;
}

} // namespace

// The end status of a section is written without an answer. When the device goes away as it
// takes it, the upload asks the device before it says Ok: an end the device did not take fails
// the upload; one it took, followed by a departure, does not.
class tst_ZrqFirmwareUploadEnd : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endStatusIsKnownTakenBeforeOk_data();
    void endStatusIsKnownTakenBeforeOk();

private:
    QString m_path;
};

void tst_ZrqFirmwareUploadEnd::initTestCase()
{
    FirmwareLinkTestBase::initTestCase();
    Builder builder;
    m_path = write(smallImage(builder).bytes());
}

void tst_ZrqFirmwareUploadEnd::endStatusIsKnownTakenBeforeOk_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logText");

    const int ok = ZrqFirmwareWorker::enErrCode_Ok;
    const int commError = ZrqFirmwareWorker::enErrCode_CommunicationError;
    const QString underWay = QStringLiteral("still shows its download under way");
    const QString taken = QStringLiteral("went away after the end of the section, reading");
    for (const int procedure : {MainUpload, DspUpload, MainPresetUpload}) {
        const char* name = procedure == MainUpload ? "main firmware"
            : procedure == DspUpload               ? "DSP firmware"
                                                   : "main preset";
        QTest::addRow("%s, end status lost, back in time", name)
            << procedure << int(EndLost) << commError << underWay;
        QTest::addRow("%s, end status taken, then gone and back", name)
            << procedure << int(AfterEnd) << ok << taken;
    }
    // The poll of the others would end with Timeout: only the main waits a fixed time.
    QTest::newRow("main firmware, end status lost, never back")
        << int(MainUpload) << int(EndLostForGood) << commError
        << "went away as it took the end of the section and is not back";
}

void tst_ZrqFirmwareUploadEnd::endStatusIsKnownTakenBeforeOk()
{
    QFETCH(int, procedure);
    QFETCH(int, cut);
    QFETCH(int, result);
    QFETCH(QString, logText);

    FirmwareWorkerRig rig(false, m_path, kReplyTimeoutMs, kFwStatusPollMaxRounds);
    QVERIFY(rig.start());
    const bool main = procedure == MainUpload;
    const int blocks = main ? 13 : 2;
    // Status read, start status, the blocks, the status read after them, the end status.
    const int endFrame = blocks + 4;
    const ZrqRequestProcessor* processor = rig.link.processor;
    const quint64 departures = processor->departureCount();
    HidSimulator::markFrames();
    if (cut == EndLost || cut == EndLostForGood) {
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::Unplug, endFrame, 1);
        HidSimulator::setCablePlan(cut == EndLost ? kReplugMs : -1);
    } else if (!main) {
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::Unplug, endFrame + 1, 1);
        HidSimulator::setCablePlan(kReplugMs);
    }

    // The main wait sends nothing: at its first step the link has seen the device go, and, where
    // it comes back, come back; an unplug after the end is timed into its second step.
    QObject context;
    QObject::connect(&rig.worker, &ZrqFirmwareWorker::stepDone, &context, [&] {
        if (!main)
            return;
        const int step = rig.steps.count() - blocks;
        if (cut == AfterEnd && step == 2) {
            HidSimulator::unplug();
            HidSimulator::replugAfter(kReplugMs);
        }
        if ((cut != AfterEnd && step == 1) || (cut == AfterEnd && step == 2)) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return processor->departureCount() > departures
                        && processor->isZrqConnected() == (cut != EndLostForGood);
                },
                kBackWithinMs));
        }
    });

    Code code = ZrqFirmwareWorker::enErrCode_Ok;
    switch (procedure) {
    case MainUpload:
        code = rig.worker.uploadMainFirmware();
        break;
    case DspUpload:
        code = rig.worker.uploadDspFirmware();
        break;
    default:
        code = rig.worker.uploadMainPreset(QStringLiteral("AB1"));
        break;
    }

    QCOMPARE(int(code), result);
    QVERIFY(processor->departureCount() > departures);
    const auto target = main ? Device::Target::Main : Device::Target::Dsp;
    const quint8 startStatus = procedure == MainPresetUpload ? 0x02 : 0x01;
    // What the device holds: the download still under way, or ended by its end status.
    QCOMPARE(int(rig.device->status(target)), cut == AfterEnd ? 0 : int(startStatus));
    QCOMPARE(rig.device->endStatus(target).written, cut == AfterEnd);
    // Nothing is written after the end status: the upload only asks. (A frame lost with the
    // cable is not among those the device received.)
    QVERIFY(!wroteAfter(cut == AfterEnd ? endFrame : endFrame - 1));
    // The main wait keeps its steps; the poll gives its one.
    QCOMPARE(rig.steps.count(), blocks + (main ? 8 : 1));
    QCOMPARE(rig.failed.count(), 0);
    QVERIFY(LogCapture::sync());
    QVERIFY2(LogCapture::contains(logText), qPrintable(logText));
}

QTEST_MAIN(tst_ZrqFirmwareUploadEnd)
#include "tst_zrqfirmwareuploadend.moc"
