#pragma once

#include "HidSimulatorResponder.h"
#include "HidSimulatorTypes.h"
#include "hidsimulator_global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Test control of the simulated hidapi library: the HID devices it enumerates, the CP2110
// bridge each of them presents and the device behind the bridge's UART. All functions are
// thread-safe. Every test starts with reset().
//
// Fault switches take a count: the fault hits the next `times` occasions (-1: until clearFaults
// or reset). The reply faults count requests answered by the device; they are applied to the
// responder's answer in this order: no reply, Nack, wrong checksum, garbage, then timing.
// A filter narrows a fault to the frames it matches (by command, operation and selector); the
// other frames neither suffer it nor use up its count.
//
// The record (receivedFrames, writtenReports, writtenReportTimesUs, featureReportLog) is kept
// from a reset on, unless setRecordKept turns it off. A device from the environment (ZRQ_SIM_PROFILE, the simulator preloaded under
// the program) keeps none, as nothing in that process reads it: ZRQ_SIM_TRANSCRIPT holds its
// frames. The frames are counted all the same (framesSinceMark, the frame-addressed faults).
class HIDSIMULATOR_EXPORT HidSimulator
{
public:
    HidSimulator() = delete;

    // The name of the thread that delivers paced bytes and timed events (as /proc shows it).
    static constexpr const char* kSchedulerThreadName = "HidSimScheduler";

    // No bridge, no fault, no record, the Ack responder, the clock at zero, the UART's pace
    // off. Handles still open stay valid but act as unplugged until their owner closes them.
    static void reset();

    // Enumeration, in the order of the list. Returns the entry's path.
    static QString addBridge(const HidSimulatorBridge& bridge = HidSimulatorBridge());
    // Replaces every entry; open handles of the old entries act as unplugged.
    static void setBridges(const QList<HidSimulatorBridge>& bridges);
    static bool removeBridge(const QString& path);
    static QList<HidSimulatorBridge> bridges();
    // Empty path: every bridge. An unplugged bridge leaves the enumeration; its open handles fail
    // every call and a blocked read returns -1 at once. A re-plugged bridge takes its place in
    // the enumeration again, with its UART off; old handles stay dead.
    static void unplug(const QString& path = QString());
    static void replug(const QString& path = QString());
    // Plugs the bridge in again once delayMs have passed, on the simulator's own thread; returns
    // at once, so a responder may call it. A reset before then cancels it.
    static void replugAfter(int delayMs, const QString& path = QString());
    // What follows a cable that a fault switch pulls (FrameFault::Unplug, or the device at one of
    // its firmware steps, unplugByFault): the bridge is plugged in again replugMs later (-1:
    // never, the default); the first time, it is unplugged again againMs after it came back (-1:
    // not) and plugged in again replugMs after that. The pull numbered powerOffAtPull (from 1,
    // the plan's own second pull included; -1: none) also switches the device off and on (the
    // responder's powerCycle) as the cable goes. Cleared by reset.
    static void setCablePlan(int replugMs, int againMs = -1, int powerOffAtPull = -1);
    // Unplugs the bridge as a fault switch does: the cable plan follows.
    static void unplugByFault(const QString& path = QString());
    // The pulls of the cable plan since the last reset (not unplug(), nor a device's reboot).
    static int cablePulls();
    static bool isPlugged(const QString& path = QString());
    // Times a bridge has left the bus (unplugged, reset, rebooted) since the last reset.
    static int unplugCount();
    static int openHandleCount();
    static bool isUartEnabled(const QString& path = QString());

    // The device behind the UART.
    static void setResponder(std::shared_ptr<HidSimulatorResponder> responder);
    static void setReplyHandler(std::function<QList<QByteArray>(const HidSimulatorFrame&)> handler);
    // Every frame decoded from the host's output reports, valid or not, oldest first.
    static QList<HidSimulatorFrame> receivedFrames();
    static void clearReceivedFrames();
    static bool waitForFrames(int count, int timeoutMs);
    // Off: the record (see above) is neither kept nor grown until the next reset, for a long run
    // that reads none of it (a fuzz target, where it would also grow by every input).
    static void setRecordKept(bool kept);
    // Bytes the host wrote that were no start of a frame, or went to a bridge with its UART off.
    static int droppedUartBytes();
    // The UART's pace: every byte takes 10 bits at the bridge's baud rate (from its stored UART
    // configuration report 0x50, 115200 by default) on the line to the device and on the line
    // back. A frame reaches the device (is received, stamped and answered) when its last byte
    // has gone out after the bytes before it; each input report reaches the host when its last
    // byte has come back. Off: frames arrive and are answered within hid_write.
    static void setUartPace(bool on);
    // The device takes this long over each request it answers (a flash write), and answers in
    // the order it was asked: each answer goes delayMs after its request, never ahead of an
    // earlier one. An answer made late by setFaultLateReply(delayMs) keeps its own delay and
    // holds no other back. 0 (the default, and after a reset): at once.
    static void setAnswerLatency(int delayMs);
    // Unsolicited bytes from the device to every open handle, in reports of up to 63 bytes.
    static void sendToHost(const QByteArray& bytes, int delayMs = 0);
    // One input report exactly as hid_read returns it (byte 0: the count of bytes that follow).
    static void injectInputReport(const QByteArray& report, const QString& path = QString());
    // Input reports queued for the host that its reads have not taken yet, over every open
    // handle.
    static int pendingInputReports();
    // Output reports the bridge accepted, as the host passed them.
    static QList<QByteArray> writtenReports();
    // When each report of writtenReports() was accepted, on the clock of
    // HidSimulatorFrame::elapsedUs (microseconds since the last reset).
    static QList<qint64> writtenReportTimesUs();
    // When the last input report was queued for the host's reads (with the UART's pace: once its
    // last byte had come back), on the same clock; -1 when none came since the last reset.
    static qint64 lastInputReportUs();

    // Frame-addressed faults. Frames are numbered in the order the device receives them, from
    // the last markFrames (or reset): the next one is frame 1.
    enum class FrameFault {
        // The bridge is unplugged as frame k's last byte is written: the frame is lost.
        Unplug,
        // hid_write of the report that carries frame k's first bytes fails (-1, a text for
        // hid_error); the frame never reaches the device.
        WriteError,
        // The answer to frame k is never sent.
        NoReply,
        // The answer to frame k comes with its checksum wrong.
        WrongChecksum,
    };
    // The fault's name in the rows of a test that sweeps it over frames.
    static QString frameFaultName(FrameFault fault);
    static void markFrames();
    static int framesSinceMark();
    // One fault at a time: it hits frame k (from 1), or the hid_write for it, and the `times` - 1
    // occasions after it (-1: every later one). Cleared by clearFaults and reset.
    static void setFaultAtFrame(FrameFault fault, int frame, int times = -1);

    // Faults of the device's answers.
    static void setFaultNoReply(
        int times = 1, const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    static void setFaultLateReply(int delayMs, int times = 1,
        const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    // Where an answer held back for the device's next frame goes.
    enum class LateReply { BeforeNextAnswer, AfterNextAnswer };
    // The answer is held back until the device receives its next frame on that handle, then sent
    // with that frame's answer, before or after it: later than any reply time-out, in a known
    // order. A next frame left unanswered (or itself held back) lets it go alone.
    static void setFaultLateReply(LateReply order, int times = 1,
        const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    // Aims the answer held back by setFaultLateReply(LateReply) at a later frame: it waits past
    // the frames between, each answered as usual, for the first frame that releasedBy matches
    // (by default the next frame, whatever it is).
    static void setHeldReplyReleasedBy(const HidSimulatorFrameFilter& releasedBy);
    static void setFaultNack(
        int times = 1, const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    // The answer comes in input reports of at most bytesPerReport bytes, pauseMs apart.
    static void setFaultSplitReply(int bytesPerReport, int pauseMs = 0, int times = 1,
        const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    static void setFaultGarbageBeforeReply(const QByteArray& garbage, int times = 1,
        const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    static void setFaultWrongChecksum(
        int times = 1, const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    // Clears the reply faults and the HID faults below.
    static void clearFaults();

    // Faults of the HID layer.
    static void setFaultOpenFails(bool fails);
    static void setFaultEnumerationFails(bool fails);
    // After reportsBefore accepted output reports, hid_write returns result (negative: an error
    // with a text for hid_error; else a short count, the report being lost). With a filter only
    // the reports that carry bytes of a matching frame count (the frame a report belongs to is
    // the one its bytes continue or begin); hitting the first report of a frame loses it whole.
    static void setFaultWriteError(int reportsBefore, int result = -1, int times = 1,
        const HidSimulatorFrameFilter& filter = HidSimulatorFrameFilter());
    // Every hid_write takes this long.
    static void setFaultSlowWrite(int delayMs);
    // Blocked reads give up (return 0) after at most this long; 0 honours the caller's time-out.
    // Lets tests stop a listener without waiting out its real read time-out.
    static void setReadTimeoutCap(int ms);

    // CP2110 feature reports. Empty path: the first bridge. The bridge has the reports 0x40
    // (reset: it leaves the bus and comes back, as unplug and replug), 0x41, 0x47, 0x50, 0x60 to
    // 0x66, 0x70 and 0x76 to 0x7A, each read or sent with its own lengths; a call with another id
    // or length fails as on the bridge (-1, a text for hid_error). Output reports carry UART
    // bytes under the ids 1 to 63; others fail likewise. The functions below script the reports
    // whatever their size.
    static void setFeatureReport(
        quint8 reportId, const QByteArray& report, const QString& path = QString());
    static QByteArray featureReport(quint8 reportId, const QString& path = QString());
    // Served by the next gets of that id, before the stored report.
    static void queueFeatureReport(
        quint8 reportId, const QByteArray& report, const QString& path = QString());
    // Drops the queued reports that no get has taken yet, of every bridge.
    static void clearQueuedFeatureReports();
    static QList<HidSimulatorFeatureReport> featureReportLog();
    static QList<QByteArray> sentFeatureReports();
    static void clearFeatureReportLog();
    // reportId -1: any id. A failing send returns result; a failing get returns -1.
    static void setFaultSendFeatureReport(int reportId, int result = -1, int times = 1);
    static void setFaultGetFeatureReport(int reportId, int times = 1);
    // The bridge accepts the UART-enable report but keeps its UART as it was.
    static void setFaultUartEnableIgnored(bool ignored);

    // Bookkeeping: calls per hidapi function name ("hid_write"), and uses that real hidapi does
    // not allow (a closed handle, a close while another call runs on the handle, two reads or
    // two writes at once on one handle).
    static int callCount(const QString& function);
    static int misuseCount();
    static QStringList misuses();
};
