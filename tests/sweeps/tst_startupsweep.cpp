#include "DeviceSideFixture.h"
#include "HidSimulator.h"
#include "LinkTestBase.h"

#include <QElapsedTimer>

using namespace ControllerTestSupport;
using FrameFault = HidSimulator::FrameFault;

// One executable per fault kind, so that the four sweeps run side by side; each defines the
// index of its kind.
extern const int kSweptFaultIndex;

namespace {

const FrameFault kSweptFault = FrameFault(kSweptFaultIndex);

// The frames of the start-up, from detection to polling: the device name and type, the device
// status, the lock state, then (unlocked only) the speaker preset and the three versions.
const QStringList kNormalFrames {"device name", "device type", "device status", "lock state",
    "speaker preset", "main version", "DSP version", "preset version"};
constexpr int kLockedFrames = 4;

// The built-in image is read under the sanitizers first; the device status is read once a
// second; each read waits 1 + 3 reply time-outs at most.
constexpr int kStartMs = 30000;
// Long enough for the read the fault hit to end with all its retries and for one more status
// read: what the machine does then, it does at once.
constexpr int kSettleMs
    = 4 * LinkFixture::kReplyTimeoutMs + ZrqStateMachine::kDeviceStatusIntervalMs;

// The versions of the built-in firmware image.
void matchImage(HidSimulatorDeviceResponder& device)
{
    device.setMainFwVersion(QStringLiteral("2.11"));
    device.setDspFwVersion(QStringLiteral("2.11"));
    device.setPresetFwVersion(QStringLiteral("2.11/2.11"));
}

} // namespace

// A fault at every frame of the start-up: the machine never claims a state the device has not
// confirmed, and once the device is plugged in again it goes back to WaitingZrq and on to
// polling, with nothing left in the queues.
class tst_StartupSweep : public LinkTestBase
{
    Q_OBJECT

private slots:
    void faultAtEveryFrame_data();
    void faultAtEveryFrame();

private:
    TestEnvironment m_environment;
};

void tst_StartupSweep::faultAtEveryFrame_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("frame");

    for (bool locked : {false, true}) {
        const int frames = locked ? kLockedFrames : kNormalFrames.size();
        for (int frame = 1; frame <= frames; ++frame) {
            QTest::addRow("%s device, %s at %d (%s)", locked ? "locked" : "normal",
                qPrintable(HidSimulator::frameFaultName(kSweptFault)), frame,
                qPrintable(kNormalFrames.at(frame - 1)))
                << locked << frame;
        }
    }
}

void tst_StartupSweep::faultAtEveryFrame()
{
    QFETCH(bool, locked);
    QFETCH(int, frame);
    const FrameFault fault = kSweptFault;
    const bool once = fault == FrameFault::Unplug || fault == FrameFault::WriteError;
    const QString polling = locked ? QStringLiteral("PollingLocked") : QStringLiteral("Polling");

    DeviceSideFixture side;
    matchImage(*side.device);
    side.device->setLocked(locked);
    HidSimulator::addBridge();
    HidSimulator::markFrames();
    HidSimulator::setFaultAtFrame(fault, frame, once ? 1 : -1);
    QStringList states;
    connect(&side.machine, &ZrqStateMachine::stateChanged, &side.machine,
        [&](const QString& state) { states << state; });

    side.machine.start();
    // The fault's frame has gone out (a failed write leaves the frames before it).
    QVERIFY(
        QTest::qWaitFor([&] { return HidSimulator::framesSinceMark() >= frame - 1; }, kStartMs));
    const bool reached = QTest::qWaitFor(
        [&] { return side.isIn(polling); }, fault == FrameFault::WriteError ? kStartMs : kSettleMs);
    qDebug("sweep: %s device, %s at %d (%s) -> %s", locked ? "locked" : "normal",
        qPrintable(HidSimulator::frameFaultName(fault)), frame,
        qPrintable(kNormalFrames.at(frame - 1)),
        qPrintable(reached ? QStringLiteral("polling")
                           : QStringLiteral("waits in ") + states.value(states.size() - 1)));

    // A silent or garbled device never lets the start-up through the read it hit.
    if (!once)
        QVERIFY(!reached);
    // One write error costs the read one attempt: the start-up goes on.
    if (fault == FrameFault::WriteError)
        QVERIFY2(reached, qPrintable(states.join(QLatin1Char(' '))));

    // Plugged in again: back to WaitingZrq with nothing queued, then on to polling.
    HidSimulator::unplug();
    QVERIFY(side.waitFor(QStringLiteral("WaitingZrq"), kStartMs));
    QTRY_COMPARE_WITH_TIMEOUT(side.controller.processor()->queuedCount(), 0, kStartMs);
    HidSimulator::clearFaults();
    HidSimulator::replug();
    QVERIFY2(side.waitFor(polling, kStartMs), qPrintable(states.join(QLatin1Char(' '))));
    QVERIFY(states.contains(QStringLiteral("WaitingZrq")));
}

QTEST_MAIN(tst_StartupSweep)
#include "tst_startupsweep.moc"
