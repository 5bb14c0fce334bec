#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareWorkerRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "LogCapture.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareWorker.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

#include <functional>
#include <memory>

using namespace FirmwareTestSupport;

namespace {

using Code = ZrqFirmwareWorker::enErrCode;
using Device = HidSimulatorFirmwareResponder;
using ReadAfterReturn = Device::ReadAfterReturn;

// The device goes away: the product's time-out ends what it leaves unanswered.
constexpr int kReplyTimeoutMs = LinkFixture::kReplyTimeoutMs;
// Long enough for the link to find the device again on any machine.
constexpr int kBackWithinMs = 20000;

enum Procedure { MainUpload, DspUpload, MainPresetUpload, SubPresetUpload };

// How the device leaves after the end status.
enum class Departure {
    // The end status is lost with the cable: the download stays under way.
    EndLost,
    // The device takes the end status, then the cable goes.
    EndTaken,
};

// What the device holds, or reports, once back (set while it is away).
enum class Back {
    AsLeft,
    // Its target at 0, as a device that let the download go.
    StateZero,
    // Its target at a state no upload writes.
    OtherState,
    // Out of its boot loader, the main download ended: the device status says "main mode".
    MainMode,
};

// The main target's device status read, where the state read goes unanswered.
enum class DeviceStatus { Answered, Unanswered, Lost };

constexpr quint8 kOtherState = 0x05;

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

bool isEndStatus(const HidSimulatorFrame& frame)
{
    return frame.operationCode == Device::kOpDeviceFirmware && (frame.commandType & 0x01)
        && (frame.selector() == 0x00 || frame.selector() == 0x02) && frame.data.size() > 1
        && quint8(frame.data.at(1)) >= 0x80;
}

// The firmware device, with a hook before and after it takes a section's end status.
class EndStatusHook : public HidSimulatorResponder
{
public:
    explicit EndStatusHook(std::shared_ptr<Device> device) : m_device(std::move(device)) { }

    QList<QByteArray> respond(const HidSimulatorFrame& request) override
    {
        const bool end = isEndStatus(request);
        if (end && before)
            before();
        const QList<QByteArray> replies = m_device->respond(request);
        if (end && after)
            after();
        return replies;
    }

    void powerCycle() override { m_device->powerCycle(); }

    std::function<void()> before;
    std::function<void()> after;

private:
    std::shared_ptr<Device> m_device;
};

} // namespace

Q_DECLARE_METATYPE(Departure)
Q_DECLARE_METATYPE(Back)
Q_DECLARE_METATYPE(ReadAfterReturn)
Q_DECLARE_METATYPE(DeviceStatus)

// The end status of a section is written without an answer. When the device goes away after it
// was handed over, the upload says Ok only when the device, back, answers that it took it; it
// writes nothing more either way.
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
    QTest::addColumn<Departure>("departure");
    // When the device is back after each pull; -1: never.
    QTest::addColumn<int>("backMs");
    QTest::addColumn<Back>("back");
    QTest::addColumn<ReadAfterReturn>("read");
    QTest::addColumn<DeviceStatus>("deviceStatus");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logText");

    const int ok = ZrqFirmwareWorker::enErrCode_Ok;
    const int commError = ZrqFirmwareWorker::enErrCode_CommunicationError;
    const QString takenWith
        = QStringLiteral("came back after the end of the section with state %1: the end was taken");
    const QString readLost
        = QStringLiteral("went away again during the firmware state read after its return");
    const DeviceStatus answered = DeviceStatus::Answered;
    for (const int procedure : {MainUpload, DspUpload, MainPresetUpload}) {
        const char* name = procedure == MainUpload ? "main firmware"
            : procedure == DspUpload               ? "DSP firmware"
                                                   : "main preset";
        const auto row = [name](const char* what) -> QTestData& {
            return QTest::addRow("%s, %s", name, what);
        };
        row("end lost, back, the download under way")
            << procedure << Departure::EndLost << 300 << Back::AsLeft << ReadAfterReturn::Answered
            << answered << commError << "still shows its download under way";
        row("end lost, back at state 0")
            << procedure << Departure::EndLost << 300 << Back::StateZero
            << ReadAfterReturn::Answered << answered << ok << takenWith.arg(0);
        row("end lost, back at another state")
            << procedure << Departure::EndLost << 300 << Back::OtherState
            << ReadAfterReturn::Answered << answered << ok << takenWith.arg(kOtherState);
        row("end taken, then gone and back")
            << procedure << Departure::EndTaken << 300 << Back::AsLeft << ReadAfterReturn::Answered
            << answered << ok << takenWith.arg(0);
        row("end lost, back at 300 ms, the state read lost")
            << procedure << Departure::EndLost << 300 << Back::AsLeft << ReadAfterReturn::Lost
            << answered << commError << readLost;
        row("end lost, back at 5 s, the state read lost")
            << procedure << Departure::EndLost << 5000 << Back::AsLeft << ReadAfterReturn::Lost
            << answered << commError << readLost;
        // Answered after the reply time-out: the answer to one of the read's retries.
        row("end lost, back at state 0, the state read answered late")
            << procedure << Departure::EndLost << 300 << Back::StateZero << ReadAfterReturn::Late
            << answered << ok << takenWith.arg(0);
        row("end lost, back at another state, the state read answered twice")
            << procedure << Departure::EndLost << 300 << Back::OtherState << ReadAfterReturn::Twice
            << answered << ok << takenWith.arg(kOtherState);
        if (procedure == MainUpload)
            continue;
        // The DSP target answers the read in main mode: silence or a Nack tells nothing.
        row("end lost, back, the state read unanswered")
            << procedure << Departure::EndLost << 300 << Back::AsLeft << ReadAfterReturn::Unanswered
            << answered << commError
            << "No answer to the firmware state read after the device's return (Timeout)";
        row("end lost, back, the state read refused")
            << procedure << Departure::EndLost << 300 << Back::AsLeft << ReadAfterReturn::Nacked
            << answered << commError
            << "No answer to the firmware state read after the device's return (Bad Reply)";
    }

    QTest::newRow("sub preset, end lost, back at 300 ms, the state read lost")
        << int(SubPresetUpload) << Departure::EndLost << 300 << Back::AsLeft
        << ReadAfterReturn::Lost << answered << commError << readLost;
    QTest::newRow("sub preset, end lost, back at another state, the state read answered twice")
        << int(SubPresetUpload) << Departure::EndLost << 300 << Back::OtherState
        << ReadAfterReturn::Twice << answered << ok << takenWith.arg(kOtherState);

    // The main target may leave the read unanswered: the device status decides.
    const QString inMainMode = QStringLiteral(
        "went unanswered (%1); the device reports main mode, which it enters once it has taken "
        "the end of the section");
    const QString inBootLoader
        = QStringLiteral("went unanswered (%1) and the device is still in its boot loader");
    for (const ReadAfterReturn read : {ReadAfterReturn::Unanswered, ReadAfterReturn::Nacked}) {
        const bool silent = read == ReadAfterReturn::Unanswered;
        const char* how = silent ? "unanswered" : "refused";
        const QString code = silent ? QStringLiteral("Timeout") : QStringLiteral("Bad Reply");
        QTest::addRow("main firmware, end lost, back, the state read %s, main mode", how)
            << int(MainUpload) << Departure::EndLost << 300 << Back::MainMode << read << answered
            << ok << inMainMode.arg(code);
        QTest::addRow("main firmware, end lost, back, the state read %s, boot mode", how)
            << int(MainUpload) << Departure::EndLost << 300 << Back::AsLeft << read << answered
            << commError << inBootLoader.arg(code);
    }
    QTest::newRow("main firmware, end lost, back, neither read answered")
        << int(MainUpload) << Departure::EndLost << 300 << Back::MainMode
        << ReadAfterReturn::Unanswered << DeviceStatus::Unanswered << commError
        << "Neither the firmware state read (Timeout) nor the device status read (Timeout)";
    QTest::newRow("main firmware, end lost, back, the device status read lost")
        << int(MainUpload) << Departure::EndLost << 300 << Back::MainMode
        << ReadAfterReturn::Unanswered << DeviceStatus::Lost << commError
        << "went away again during the device status read after its return";
    // The poll of the others would end with Timeout: only the main waits a fixed time.
    QTest::newRow("main firmware, end lost, never back")
        << int(MainUpload) << Departure::EndLost << -1 << Back::AsLeft << ReadAfterReturn::Answered
        << answered << commError << "went away as it took the end of the section and is not back";
}

void tst_ZrqFirmwareUploadEnd::endStatusIsKnownTakenBeforeOk()
{
    QFETCH(int, procedure);
    QFETCH(Departure, departure);
    QFETCH(int, backMs);
    QFETCH(Back, back);
    QFETCH(ReadAfterReturn, read);
    QFETCH(DeviceStatus, deviceStatus);
    QFETCH(int, result);
    QFETCH(QString, logText);

    FirmwareWorkerRig rig(false, m_path, kReplyTimeoutMs, kFwStatusPollMaxRounds);
    QVERIFY(rig.start());
    auto hook = std::make_shared<EndStatusHook>(rig.device);
    HidSimulator::setResponder(hook);
    const bool main = procedure == MainUpload;
    const int blocks = main ? 13 : procedure == SubPresetUpload ? 1 : 2;
    // Status read, start status, the blocks, the status read after them, the end status.
    const int endFrame = blocks + 4;
    const auto target = main ? Device::Target::Main : Device::Target::Dsp;
    const quint8 startStatus = procedure == MainPresetUpload ? 0x02
        : procedure == SubPresetUpload                       ? 0x03
                                                             : 0x01;
    const ZrqRequestProcessor* processor = rig.link.processor;
    const quint64 departures = processor->departureCount();
    HidSimulator::markFrames();
    HidSimulator::setCablePlan(backMs);
    const auto section = main           ? Device::Section::Main
        : procedure == DspUpload        ? Device::Section::Dsp
        : procedure == MainPresetUpload ? Device::Section::MainPreset
                                        : Device::Section::SubPreset;
    if (departure == Departure::EndLost)
        rig.device->setUnplugAtEnd(section);
    else
        rig.device->setUnplugAfterEnd(section);
    rig.device->setStatusReadAfterReturn(read);
    // The main firmware ran in its boot loader, where the upload keeps it.
    if (main)
        rig.device->setMode(Device::Mode::Boot);
    if (deviceStatus == DeviceStatus::Unanswered)
        rig.device->setSilentDeviceStatus(-1);
    // After the end, the state read with its retries, then the device status read.
    if (deviceStatus == DeviceStatus::Lost)
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::Unplug, endFrame + 5, 1);

    // The end status's completion reaches the worker only once the link has counted the
    // departure it brings: a departure count read after the hand-over misses none. The worker,
    // on this thread, waits for the completion in a local event loop, which runs this first.
    QObject context;
    hook->before = [&] {
        QSemaphore entered;
        QMetaObject::invokeMethod(
            &context,
            [&entered, processor, departures] {
                entered.release();
                QElapsedTimer clock;
                clock.start();
                while (processor->departureCount() == departures && clock.elapsed() < kBackWithinMs)
                    QThread::msleep(1);
            },
            Qt::QueuedConnection);
        entered.tryAcquire(1, kBackWithinMs);
    };
    hook->after = [&] {
        switch (back) {
        case Back::AsLeft:
            break;
        case Back::StateZero:
            rig.device->setStatus(target, 0);
            break;
        case Back::OtherState:
            rig.device->setStatus(target, kOtherState);
            break;
        case Back::MainMode:
            rig.device->setMode(Device::Mode::Main);
            rig.device->setStatus(target, 0);
            break;
        }
    };

    // The main wait sends nothing: at its first step the link has seen the device go, and, where
    // it comes back, come back.
    QObject::connect(&rig.worker, &ZrqFirmwareWorker::stepDone, &context, [&] {
        if (!main || rig.steps.count() != blocks + 1)
            return;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return processor->departureCount() > departures
                    && processor->isZrqConnected() == (backMs >= 0);
            },
            kBackWithinMs));
    });

    Code code = ZrqFirmwareWorker::enErrCode_Ok;
    switch (procedure) {
    case MainUpload:
        code = rig.worker.uploadMainFirmware();
        break;
    case DspUpload:
        code = rig.worker.uploadDspFirmware();
        break;
    case MainPresetUpload:
        code = rig.worker.uploadMainPreset(QStringLiteral("AB1"));
        break;
    default:
        code = rig.worker.uploadSubPreset(QStringLiteral("YY0"));
        break;
    }

    QCOMPARE(int(code), result);
    QVERIFY(processor->departureCount() > departures);
    QCOMPARE(rig.device->endStatus(target).written, departure == Departure::EndTaken);
    if (departure == Departure::EndLost && back == Back::AsLeft) {
        QCOMPARE(int(rig.device->status(target)), int(startStatus));
        if (main)
            QCOMPARE(rig.device->deviceStatus(), QStringLiteral("boot mode"));
    }
    // Nothing is written after the end status: the upload only asks.
    QVERIFY(!wroteAfter(endFrame));
    // The main wait keeps its steps; the poll gives its one.
    QCOMPARE(rig.steps.count(), blocks + (main ? 8 : 1));
    QCOMPARE(rig.failed.count(), 0);
    QVERIFY(LogCapture::sync());
    QVERIFY2(LogCapture::contains(logText), qPrintable(logText));

    // The copy of a doubled answer came with it, before anything else was asked: the next state
    // read gets what the device holds by then.
    if (read == ReadAfterReturn::Twice) {
        rig.device->setStatus(target, 0);
        uchar state = kOtherState;
        QCOMPARE(int(rig.worker.readFirmwareState(
                     main ? ZrqFirmwareWorker::enFwTarget_Main : ZrqFirmwareWorker::enFwTarget_Dsp,
                     state)),
            int(ZrqFirmwareWorker::enErrCode_Ok));
        QCOMPARE(int(state), 0);
    }
}

QTEST_MAIN(tst_ZrqFirmwareUploadEnd)
#include "tst_zrqfirmwareuploadend.moc"
