#pragma once

#include "HidSimulatorResponder.h"
#include "HidSimulatorTypes.h"

#include <hidapi.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// An open simulated handle. Never freed before the next reset, so that a stale pointer a caller
// keeps after hid_close is still recognised (and reported as misuse) instead of being reused.
struct hid_device_
{
    QString path;
    bool closed = false;
    // Unplugged (or reset) under the handle: every call fails.
    bool dead = false;
    bool nonblocking = false;
    int readsInFlight = 0;
    int writesInFlight = 0;
    const wchar_t* error = nullptr;
    std::deque<QByteArray> input;
    // UART bytes written and not yet taken as frames.
    QByteArray uartBuffer;
    // An answer held back until the device's next frame (or the next that the fault's release
    // filter matches), and whether it goes before that frame's answer.
    QByteArray heldReply;
    bool heldReplyFirst = true;
    // With an answer latency: when the last answer scheduled goes out.
    std::chrono::steady_clock::time_point answersDueAt;
};

// State and hidapi entry points of the simulator. One instance per process, never destroyed, so
// that threads still blocked in a read at exit find it alive.
class HidSimulatorBackend
{
public:
    using Clock = std::chrono::steady_clock;

    struct Bridge
    {
        HidSimulatorBridge info;
        bool plugged = true;
        std::map<quint8, QByteArray> featureReports;
        std::map<quint8, std::deque<QByteArray>> queuedFeatureReports;
        // With the UART's pace: when the line to the device and the line from it fall idle.
        Clock::time_point toDeviceIdleAt;
        Clock::time_point toHostIdleAt;
    };

    struct CountedFault
    {
        int times = 0;
        // The frames the fault hits; the others leave its count alone.
        HidSimulatorFrameFilter filter;
        bool take(const HidSimulatorFrame& frame) { return filter.matches(frame) && take(); }
        bool take()
        {
            if (times == 0) {
                return false;
            }
            if (times > 0) {
                --times;
            }
            return true;
        }
    };

    struct Faults
    {
        CountedFault noReply;
        CountedFault lateReply;
        int lateReplyMs = 0;
        CountedFault heldReply;
        bool heldReplyFirst = true;
        // The frame whose answer lets the held answer go.
        HidSimulatorFrameFilter heldReleasedBy;
        CountedFault nack;
        CountedFault splitReply;
        int splitBytes = 63;
        int splitPauseMs = 0;
        CountedFault garbage;
        QByteArray garbageBytes;
        CountedFault wrongChecksum;
        bool openFails = false;
        bool enumerationFails = false;
        CountedFault writeError;
        // Counts only the reports that carry bytes of a frame the fault's filter matches.
        int writeReportsBefore = 0;
        int writeResult = -1;
        int slowWriteMs = 0;
        int readTimeoutCapMs = 0;
        CountedFault sendFeature;
        int sendFeatureId = -1;
        int sendFeatureResult = -1;
        CountedFault getFeature;
        int getFeatureId = -1;
        bool uartEnableIgnored = false;
        // The frame-addressed fault (HidSimulator::FrameFault; -1: none), from frame number
        // atFrameNumber on.
        CountedFault atFrame;
        int atFrameKind = -1;
        qint64 atFrameNumber = 0;
        bool takeAtFrame(int kind, qint64 number)
        {
            return atFrameKind == kind && number >= atFrameNumber && atFrame.take();
        }
    };

    static HidSimulatorBackend& instance();

    // hidapi
    int init();
    int exit();
    hid_device_info* enumerate(unsigned short vendorId, unsigned short productId);
    void freeEnumeration(hid_device_info* devices);
    hid_device* open(unsigned short vendorId, unsigned short productId, const wchar_t* serial);
    int setNonblocking(hid_device* device, int nonblock);
    int readTimeout(hid_device* device, unsigned char* data, size_t length, int milliseconds);
    int write(hid_device* device, const unsigned char* data, size_t length);
    int sendFeatureReport(hid_device* device, const unsigned char* data, size_t length);
    int getFeatureReport(hid_device* device, unsigned char* data, size_t length);
    const wchar_t* error(hid_device* device);
    void close(hid_device* device);

    // Test control; the lock is taken by the callers in HidSimulator.
    void resetLocked();
    Bridge* findBridgeLocked(const QString& path);
    QString addBridgeLocked(HidSimulatorBridge bridge);
    void setPluggedLocked(const QString& path, bool plugged);
    // Queues an input report for the handle; false when the handle or its bridge cannot take
    // it. Wakes the waiting readers unless notify is false (the caller then wakes them).
    bool deliverLocked(hid_device* device, const QByteArray& report, bool notify = true);
    void sendToHostLocked(
        const QByteArray& bytes, int bytesPerReport, int pauseMs, int delayMs, hid_device* only);
    // From start on; now: at once, within the call, where no pause or pace holds a report back.
    void sendToHostAtLocked(const QByteArray& bytes, int bytesPerReport, int pauseMs,
        Clock::time_point start, bool now, hid_device* only);
    qint64 elapsedUsLocked() const;
    // Plugs the bridge in again (empty path: every bridge) once delayMs have passed, on the
    // scheduler's thread; a reset before then cancels it.
    void scheduleReplugLocked(const QString& path, int delayMs);
    // Pulls the bridge's cable as the cable plan has it (a fault switch at a frame, the device at
    // one of its steps, or a pull the plan scheduled): it counts the pull, switches the device
    // off with it where the plan says so, puts the cable back and, the first time, pulls it once
    // more.
    void pullCableLocked(const QString& path);
    // A pull of the plan delayMs from now, on the scheduler's thread.
    void schedulePullLocked(const QString& path, int delayMs);

    // The one account of a cable pulled by the simulator's own switches: the bridge comes back
    // replugMs later (-1: never); the first time, it is pulled again againMs after it came back
    // (-1: not), and comes back replugMs after that. The pull numbered powerOffAtPull (from 1)
    // switches the device off as the cable goes: it comes back switched on again.
    struct CablePlan
    {
        int replugMs = -1;
        int againMs = -1;
        bool againDone = false;
        int powerOffAtPull = -1;
        // Pulls so far.
        int pulls = 0;
    };
    CablePlan cablePlan;
    // Times a bridge left the bus since the last reset.
    int unplugs = 0;

    std::mutex mutex;
    // Signalled on every change a waiter may look for: input reports, unplugs, frames.
    std::condition_variable changed;
    // Signalled only on what a blocked hid_read_timeout waits for (an input report, an unplug, a
    // close, a reset): a host's write wakes no read, as on a real bridge.
    std::condition_variable inputChanged;

    std::vector<Bridge> bridgeList;
    int nextBridgeNumber = 0;
    std::map<hid_device*, std::unique_ptr<hid_device_>> handles;
    std::shared_ptr<HidSimulatorResponder> responder;
    // Whether the record below is kept (frames, written reports and their times, the feature
    // reports). Not under a device from the environment, whose process never reads it: it would
    // grow by every frame for the life of the program (the transcript file holds the frames). A
    // reset keeps it again.
    bool keepRecord = true;
    QList<HidSimulatorFrame> frames;
    // Called with each frame as it is recorded, under the lock; kept by resets.
    std::function<void(const HidSimulatorFrame&)> frameObserver;
    QList<QByteArray> writtenReports;
    // Microseconds since the reset: when each written report was accepted, and when the last
    // input report was queued for the host (-1: none yet).
    QList<qint64> writtenReportTimesUs;
    qint64 lastInputReportUs = -1;
    QList<HidSimulatorFeatureReport> featureLog;
    int droppedUartBytes = 0;
    // Bytes take their time on the UART (10 bits each at the bridge's baud rate).
    bool uartPace = false;
    // Each answer goes this long after its request, and never ahead of an earlier answer.
    int answerLatencyMs = 0;
    Faults faults;
    // Frames decoded from the host's output since the last reset, and their count at the mark.
    qint64 framesDecoded = 0;
    qint64 frameMark = 0;
    QMap<QString, int> calls;
    QStringList misuses;

private:
    // Something due later: an input report for a handle, (with the UART's pace) a frame whose
    // last byte reaches the device, or a bridge plugged in again.
    struct ScheduledEvent
    {
        hid_device* device = nullptr;
        quint64 generation = 0;
        QByteArray report;
        bool isFrame = false;
        HidSimulatorFrame frame;
        qint64 frameNumber = 0;
        // The bridge plugged in again, or pulled as the cable plan pulls it.
        enum class Cable { None, Replug, Pull };
        Cable cable = Cable::None;
        QString cablePath;
    };

    HidSimulatorBackend();

    void scheduleCableLocked(const QString& path, int delayMs, ScheduledEvent::Cable cable);

    hid_device* handleLocked(hid_device* device, const char* function);
    void misuseLocked(const QString& text);
    void setErrorLocked(hid_device* device, const QString& text);
    const wchar_t* internLocked(const QString& text);
    // A decoded frame and its number since the mark.
    struct NumberedFrame
    {
        HidSimulatorFrame frame;
        qint64 number = 0;
    };

    void answer(hid_device* device, const HidSimulatorFrame& request, quint64 generation,
        qint64 frameNumber);
    // Takes the whole frames out of the handle's UART bytes. Without the UART's pace they are
    // recorded at once and returned for an answer; with it they are scheduled for the time their
    // last byte reaches the device, the newBytes at the end of the buffer going out from
    // lineStart one byte time apart.
    QList<NumberedFrame> takeFramesLocked(
        hid_device* device, int newBytes, Clock::time_point lineStart, Clock::duration byteTime);
    void recordFrameLocked(const HidSimulatorFrame& frame);
    // The head of the frame that a report's bytes belong to: the one begun by the bytes still
    // buffered for the handle, else the one the report begins. Fields not yet written stay 0.
    static HidSimulatorFrame frameHeadOf(const QByteArray& buffered, const QByteArray& uartBytes);
    // One refused hidapi call: the handle's error text, and -1.
    int refuseLocked(hid_device* device, const QString& text);
    // Checks a feature report call against the reports the bridge has; false with the handle's
    // error set when it would refuse it.
    bool acceptFeatureReportLocked(hid_device* device, quint8 id, size_t length, bool send);
    // The bridge's reset report: it leaves the bus and comes back.
    void resetBridgeLocked(Bridge& bridge);
    // The bridge behind a feature report call, or null with the handle's error set when the
    // device is gone or the report has no id byte.
    Bridge* featureReportBridgeLocked(hid_device* device, size_t length);
    void schedulerLoop();
    static QByteArray defaultFeatureReport(const Bridge& bridge, quint8 reportId);
    static bool uartEnabled(const Bridge& bridge);
    // The time one byte takes on the bridge's UART: 10 bits at its stored baud rate.
    static Clock::duration byteTime(const Bridge& bridge);

    const wchar_t* m_globalError = nullptr;
    std::set<std::wstring> m_errorTexts;
    Clock::time_point m_epoch;
    // Serialises the responder, which runs without the main lock.
    std::mutex m_responderMutex;
    std::multimap<Clock::time_point, ScheduledEvent> m_scheduled;
    std::condition_variable m_scheduleChanged;
    quint64 m_generation = 0;
    std::thread m_scheduler;
};
