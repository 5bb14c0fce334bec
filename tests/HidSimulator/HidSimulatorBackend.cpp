/*
 * Plays a HID to UART bridge in memory behind hidapi-shaped calls, with a responder as the device
 * on its far side. Written bytes collect in the handle's buffer and are cut into frames; valid
 * ones reach the responder through answer(), and its replies become input reports for
 * readTimeout(). One mutex guards the state, and methods ending in Locked expect it to be held; a
 * second one lets requests into the responder one at a time. What is due later, such as paced
 * bytes, late replies and cable events, waits in a time-ordered schedule worked off by one thread.
 * Events carry their generation, so that a reset can void them.
 */
#include "HidSimulatorBackend.h"

#include "HidSimulator.h"
#include "HidSimulatorAckResponder.h"
#include "HidSimulatorCallerCpu.h"
#include "HidSimulatorFrameCodec.h"
#include "HidSimulatorProfiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <sys/prctl.h>

namespace {
// A full report is the id byte plus 63 payload bytes; string reports and input reports are cut to
// fit this.
constexpr int kReportSize = 64;
constexpr int kMaxPayload = 63;

// The frame faults as plain ints, the form in which takeAtFrame() is called.
constexpr int kAtFrameUnplug = int(HidSimulator::FrameFault::Unplug);
constexpr int kAtFrameWriteError = int(HidSimulator::FrameFault::WriteError);
constexpr int kAtFrameNoReply = int(HidSimulator::FrameFault::NoReply);
constexpr int kAtFrameWrongChecksum = int(HidSimulator::FrameFault::WrongChecksum);

// Feature report ids, the first byte of a report. Manufacturer and product text take two ids each:
// the one named here and the next.
constexpr quint8 kReportReset = 0x40;
constexpr quint8 kReportUartEnable = 0x41;
constexpr quint8 kReportLockByte = 0x47;
constexpr quint8 kReportUartConfig = 0x50;
constexpr quint8 kReportUsbConfig = 0x60;
constexpr quint8 kReportManufacturer1 = 0x61;
constexpr quint8 kReportProduct1 = 0x63;
constexpr quint8 kReportSerial = 0x65;
constexpr quint8 kReportPinConfig = 0x66;
constexpr quint8 kReportDeviceStatus = 0x70;
constexpr quint8 kReportOtpBlock = 0x76;
constexpr quint8 kReportDeviceRevision = 0x77;
constexpr quint8 kReportCreateOtp = 0x78;
constexpr quint8 kReportBootIndex = 0x79;
constexpr quint8 kReportParameterForNextGet = 0x7A;

// Output reports carry UART bytes under the ids 1 to 63, the id being their count.
constexpr int kMaxOutputReportId = 63;

// The bridge's feature reports: the length a get needs (0: the report cannot be read) and the
// lengths a send may have (0: it cannot be sent). Some settings take their leading bytes only.
struct FeatureReportShape
{
    quint8 id;
    int getLength;
    int minSendLength;
    int maxSendLength;
};

// A get may bring a buffer longer than getLength, while a send has to lie within its two lengths:
// 0x66 can be sent with 2 to 20 bytes, but a get needs room for 20.
constexpr FeatureReportShape kFeatureReports[] = {
    {kReportReset, 0, 2, 2},
    {kReportUartEnable, 2, 2, 2},
    {kReportLockByte, 3, 2, 3},
    {kReportUartConfig, 9, 9, 9},
    {kReportUsbConfig, 11, 9, 11},
    {kReportManufacturer1, kReportSize, kReportSize, kReportSize},
    {kReportManufacturer1 + 1, kReportSize, kReportSize, kReportSize},
    {kReportProduct1, kReportSize, kReportSize, kReportSize},
    {kReportProduct1 + 1, kReportSize, kReportSize, kReportSize},
    {kReportSerial, kReportSize, kReportSize, kReportSize},
    {kReportPinConfig, 20, 2, 20},
    {kReportDeviceStatus, 3, 0, 0},
    {kReportOtpBlock, kReportSize, 0, 0},
    {kReportDeviceRevision, 3, 0, 0},
    // The first block carries id, count, 16-bit total and up to 60 bytes; later ones are whole.
    {kReportCreateOtp, 0, 4, kReportSize},
    {kReportBootIndex, 0, kReportSize, kReportSize},
    {kReportParameterForNextGet, 0, kReportSize, kReportSize},
};

// Null for an id the bridge does not have, which acceptFeatureReportLocked() turns into a refusal.
const FeatureReportShape* featureReportShape(quint8 id)
{
    for (const FeatureReportShape& shape : kFeatureReports) {
        if (shape.id == id) {
            return &shape;
        }
    }
    return nullptr;
}

QString reportIdText(quint8 id)
{
    return QStringLiteral("%1").arg(id, 2, 16, QLatin1Char('0'));
}

// The UART's rate when the bridge holds no configuration; 10 bits per byte (start, 8 data bits,
// stop).
constexpr quint32 kDefaultBaudRate = 115200;
constexpr qint64 kBitsPerByte = 10;

// hidapi's own wording for an empty enumeration and a failed open.
const QString kNothingFound = QStringLiteral("No HID devices found in the system.");
const QString kNothingFoundForIds
    = QStringLiteral("No HID devices with requested VID/PID found in the system.");
const QString kOpenNotFound
    = QStringLiteral("Device with requested VID/PID/(SerialNumber) not found");
const QString kDisconnected = QStringLiteral("Device disconnected (simulated)");
// What a failed write or feature report leaves as the handle's error.
const QString kBrokenPipe = QStringLiteral("Broken pipe (simulated)");
// What the bridge stalls on, with the reason.
const QString kRefused = QStringLiteral("Broken pipe (simulated: %1)");

// Fills up with zero bytes to the given size; longer input comes back uncut, so callers limit the
// length beforehand.
QByteArray padded(QByteArray bytes, int size)
{
    if (bytes.size() < size) {
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    }
    return bytes;
}

// The CP2110's string descriptor reports: the first holds the descriptor length, the type 0x03
// and up to 61 bytes of UTF-16LE text ending with NUL; the second continues from byte 1.
QPair<QByteArray, QByteArray> stringReports(quint8 firstId, const QString& text)
{
    QByteArray utf16;
    // The closing NUL counts as text: "AB" gives 6 bytes of UTF-16, and with the length and type
    // bytes a descriptor length of 8.
    for (QChar c : text + QChar(0)) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QByteArray first;
    first.append(char(firstId));
    first.append(char(quint8(utf16.size() + 2)));
    first.append(char(0x03));
    // 61 is odd, so a long text is split inside a character: the low byte of the 31st UTF-16 unit
    // ends this report and its high byte begins the second one.
    first.append(utf16.left(61));
    QByteArray second;
    second.append(char(firstId + 1));
    // The two reports hold 61 + 63 = 124 bytes, which is 62 UTF-16 units including the NUL; text
    // beyond that is cut off.
    second.append(utf16.mid(61, kMaxPayload));
    return {padded(first, kReportSize), padded(second, kReportSize)};
}

// Allocated with malloc because freeEnumeration() releases it with free(). The extra byte copied
// is the terminator that QByteArray keeps behind its data.
char* copyText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    char* result = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
    std::memcpy(result, bytes.constData(), size_t(bytes.size()) + 1);
    return result;
}

// As copyText(), but counted in wchar_t units, so the allocation multiplies by their size while
// wmemcpy does not.
wchar_t* copyWideText(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    wchar_t* result = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(result, wide.c_str(), wide.size() + 1);
    return result;
}
} // namespace

// The static is initialised once even if several threads make the first call. The scheduler thread
// is already running when the profile is applied, since the constructor starts it.
HidSimulatorBackend& HidSimulatorBackend::instance()
{
    // Never destroyed: a listener thread may still be blocked in a read at exit. The device of
    // ZRQ_SIM_PROFILE, if any, is read once, here.
    static HidSimulatorBackend* backend = [] {
        auto* made = new HidSimulatorBackend;
        HidSimulatorProfiles::applyFromEnvironment(*made);
        return made;
    }();
    return *backend;
}

// The thread starts in the body, after the members are initialised, because schedulerLoop() uses
// the mutex and the schedule at once.
HidSimulatorBackend::HidSimulatorBackend()
    : responder(std::make_shared<HidSimulatorAckResponder>()), m_epoch(Clock::now())
{
    m_scheduler = std::thread([this] {
        // Paced bytes are due at their wire time: the default 50 us slack of a timed wait would
        // add itself to every frame and reply.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        // Named, so that a measurement of a program it stands in for can leave the simulated
        // device's own work out.
        prctl(PR_SET_NAME, HidSimulator::kSchedulerThreadName, 0UL, 0UL, 0UL);
        schedulerLoop();
    });
}

// Removes the bridges, faults, counters and records. Open handles outlive it as dead ones, since a
// caller still holds the pointer and may be blocked in a read on it; the closed ones are freed
// here.
void HidSimulatorBackend::resetLocked()
{
    for (auto it = handles.begin(); it != handles.end();) {
        if (it->second->closed) {
            // erase() returns the following entry, so the loop advances by itself in this branch.
            it = handles.erase(it);
        } else {
            it->second->dead = true;
            it->second->input.clear();
            it->second->heldReply.clear();
            ++it;
        }
    }
    bridgeList.clear();
    nextBridgeNumber = 0;
    responder = std::make_shared<HidSimulatorAckResponder>();
    keepRecord = true;
    frames.clear();
    writtenReports.clear();
    writtenReportTimesUs.clear();
    lastInputReportUs = -1;
    featureLog.clear();
    droppedUartBytes = 0;
    uartPace = false;
    answerLatencyMs = 0;
    faults = Faults();
    cablePlan = CablePlan();
    unplugs = 0;
    framesDecoded = 0;
    frameMark = 0;
    calls.clear();
    misuses.clear();
    m_globalError = nullptr;
    // Elapsed times count from the reset onwards.
    m_epoch = Clock::now();
    m_scheduled.clear();
    // Clearing the schedule does not reach an answer() whose responder is still running. The new
    // generation makes it return before it touches its handle.
    ++m_generation;
    changed.notify_all();
    // Blocked reads wake up, find their handle dead and return -1.
    inputChanged.notify_all();
    m_scheduleChanged.notify_all();
}

qint64 HidSimulatorBackend::elapsedUsLocked() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_epoch).count();
}

// An empty path stands for the first bridge in the list. Unplugged bridges are found too, so
// callers that need the cable in have to check plugged themselves.
HidSimulatorBackend::Bridge* HidSimulatorBackend::findBridgeLocked(const QString& path)
{
    for (Bridge& bridge : bridgeList) {
        if (path.isEmpty() || bridge.info.path == path) {
            return &bridge;
        }
    }
    return nullptr;
}

// Returns the path under which the bridge can be found. Bridges with a path of their own are
// numbered as well: one without a path, added second, becomes sim:1.
QString HidSimulatorBackend::addBridgeLocked(HidSimulatorBridge info)
{
    if (info.path.isEmpty()) {
        info.path = QStringLiteral("sim:%1").arg(nextBridgeNumber);
    }
    ++nextBridgeNumber;
    Bridge bridge;
    // Set before the loop, since the default reports take the USB ids and the texts from here.
    bridge.info = info;
    // These are the reports that have a get length in kFeatureReports. The remaining ones can only
    // be sent, so they need no start value.
    for (quint8 id : {kReportUartEnable, kReportLockByte, kReportUartConfig, kReportUsbConfig,
             kReportManufacturer1, quint8(kReportManufacturer1 + 1), kReportProduct1,
             quint8(kReportProduct1 + 1), kReportSerial, kReportPinConfig, kReportDeviceStatus,
             kReportOtpBlock, kReportDeviceRevision}) {
        bridge.featureReports[id] = defaultFeatureReport(bridge, id);
    }
    bridgeList.push_back(bridge);
    return info.path;
}

// The report as a fresh bridge holds it, id byte first, from fixed bytes or from the bridge's
// info. An id without a default gives an empty array. setPluggedLocked() also uses it to switch
// the UART off at power-up.
QByteArray HidSimulatorBackend::defaultFeatureReport(const Bridge& bridge, quint8 reportId)
{
    const HidSimulatorBridge& info = bridge.info;
    switch (reportId) {
    case kReportUartEnable:
        return QByteArray::fromHex("4100");
    case kReportLockByte:
        return QByteArray::fromHex("47ffff");
    case kReportUartConfig:
        // 115200 baud, no parity, no flow control, 8 data bits, 1 stop bit.
        return QByteArray::fromHex("500001c20000000300");
    case kReportUsbConfig: {
        QByteArray report;
        report.append(char(kReportUsbConfig));
        // The USB ids go low byte first: 0x1234 is stored as 34 12.
        report.append(char(info.vendorId & 0xFF));
        report.append(char(info.vendorId >> 8));
        report.append(char(info.productId & 0xFF));
        report.append(char(info.productId >> 8));
        // Power 0x32, bus powered, release 0000, flush buffers 0x05, mask 0xff.
        report.append(QByteArray::fromHex("3200000005ff"));
        return report;
    }
    case kReportManufacturer1:
        return stringReports(kReportManufacturer1, info.manufacturer).first;
    case kReportManufacturer1 + 1:
        return stringReports(kReportManufacturer1, info.manufacturer).second;
    case kReportProduct1:
        return stringReports(kReportProduct1, info.product).first;
    case kReportProduct1 + 1:
        return stringReports(kReportProduct1, info.product).second;
    case kReportSerial:
        // The serial number has a single report, so 61 bytes of it fit, which is 30 whole UTF-16
        // units.
        return stringReports(kReportSerial, info.serialNumber).first;
    case kReportPinConfig:
        return QByteArray::fromHex("6603030303030404040403040302020000000000");
    case kReportDeviceStatus:
        return QByteArray::fromHex("700000");
    case kReportOtpBlock:
        return padded(QByteArray::fromHex("7600"), kReportSize);
    case kReportDeviceRevision:
        return QByteArray::fromHex("770100");
    default:
        return QByteArray();
    }
}

// A missing report, one without a second byte, or a value other than 1 there counts as off.
bool HidSimulatorBackend::uartEnabled(const Bridge& bridge)
{
    const auto it = bridge.featureReports.find(kReportUartEnable);
    return it != bridge.featureReports.end() && it->second.size() > 1 && it->second.at(1) == 1;
}

// The time one byte takes on the UART, from the rate stored in the bridge. At 115200 baud it is
// 10000000000 / 115200 = 86805 ns, cut to whole nanoseconds.
HidSimulatorBackend::Clock::duration HidSimulatorBackend::byteTime(const Bridge& bridge)
{
    quint32 baudRate = kDefaultBaudRate;
    const auto it = bridge.featureReports.find(kReportUartConfig);
    if (it != bridge.featureReports.end() && it->second.size() >= 5) {
        const QByteArray& report = it->second;
        // Unlike the USB ids the rate goes high byte first: 00 01 c2 00 is 0x1c200, thus 115200.
        const quint32 stored = quint32(quint8(report.at(1))) << 24
            | quint32(quint8(report.at(2))) << 16 | quint32(quint8(report.at(3))) << 8
            | quint32(quint8(report.at(4)));
        // A stored rate of 0 leaves the default in place, which also keeps the division below from
        // dividing by zero.
        if (stored > 0) {
            baudRate = stored;
        }
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(kBitsPerByte * 1000000000LL / baudRate));
}

// Plugs or unplugs the bridges with this path, or all bridges for an empty path. A bridge already
// in the wanted state is passed over, so pulling twice counts as one unplug. Handles that died
// with an unplug stay dead after the replug: the program has to open the bridge again.
void HidSimulatorBackend::setPluggedLocked(const QString& path, bool plugged)
{
    for (Bridge& bridge : bridgeList) {
        if (!path.isEmpty() && bridge.info.path != path) {
            continue;
        }
        if (bridge.plugged == plugged) {
            continue;
        }
        bridge.plugged = plugged;
        if (plugged) {
            // Power-up state of the bridge: UART off, nothing queued.
            bridge.featureReports[kReportUartEnable]
                = defaultFeatureReport(bridge, kReportUartEnable);
            bridge.queuedFeatureReports.clear();
            // A default time point is the clock's epoch, so std::max() with the current time picks
            // the latter: both lines are free at once.
            bridge.toDeviceIdleAt = Clock::time_point();
            bridge.toHostIdleAt = Clock::time_point();
            continue;
        }
        ++unplugs;
        for (auto& entry : handles) {
            hid_device_& handle = *entry.second;
            if (!handle.closed && handle.path == bridge.info.path) {
                // Reports not yet read are lost. A blocked read wakes through the notification
                // below and returns -1.
                handle.dead = true;
                handle.input.clear();
            }
        }
    }
    changed.notify_all();
    inputChanged.notify_all();
}

// Queues one input report for a handle. The handle may have closed or the cable may have been
// pulled since the report was scheduled, so this is checked here and false means the report is
// lost. With notify off, the caller has to wake the readers.
bool HidSimulatorBackend::deliverLocked(hid_device* device, const QByteArray& report, bool notify)
{
    // Looked up by the pointer's value, so a device that is not in the map is not dereferenced.
    const auto it = handles.find(device);
    if (it == handles.end() || it->second->closed || it->second->dead) {
        return false;
    }
    Bridge* bridge = findBridgeLocked(it->second->path);
    if (!bridge || !bridge->plugged || !uartEnabled(*bridge)) {
        return false;
    }
    it->second->input.push_back(report);
    lastInputReportUs = elapsedUsLocked();
    if (notify) {
        changed.notify_all();
        inputChanged.notify_all();
    }
    return true;
}

// The form with a relative delay. A negative delay counts as 0, and without a delay the reports
// may skip the schedule.
void HidSimulatorBackend::sendToHostLocked(
    const QByteArray& bytes, int bytesPerReport, int pauseMs, int delayMs, hid_device* only)
{
    sendToHostAtLocked(bytes, bytesPerReport, pauseMs,
        Clock::now() + std::chrono::milliseconds(qMax(delayMs, 0)), delayMs <= 0, only);
}

// Cuts the bytes into input reports and delivers or schedules them. A null only addresses every
// handle that is open and alive. 100 bytes at 63 per report become payloads of 63 and 37, each
// behind an id byte that holds its count.
void HidSimulatorBackend::sendToHostAtLocked(const QByteArray& bytes, int bytesPerReport,
    int pauseMs, Clock::time_point start, bool now, hid_device* only)
{
    QList<hid_device*> targets;
    if (only) {
        targets.append(only);
    } else {
        for (auto& entry : handles) {
            if (!entry.second->closed && !entry.second->dead) {
                targets.append(entry.first);
            }
        }
    }
    // At least 1, or the loop below would not advance; at most 63, what a report can carry.
    const int chunk = qBound(1, bytesPerReport, kMaxPayload);
    QList<QByteArray> reports;
    // The payload bytes up to the end of each report.
    QList<int> ends;
    for (int offset = 0; offset < bytes.size(); offset += chunk) {
        const QByteArray payload = bytes.mid(offset, chunk);
        QByteArray report;
        report.append(char(payload.size()));
        report.append(payload);
        reports.append(report);
        ends.append(offset + payload.size());
    }
    const auto pause
        = [pauseMs](int index) { return std::chrono::milliseconds(qint64(pauseMs) * index); };

    // With the UART's pace a report is due when its last byte has come down the bridge's line;
    // handles on one bridge share that line.
    std::map<const Bridge*, QList<Clock::time_point>> pacedDue;
    for (hid_device* device : targets) {
        // Null means no pacing for this handle. The path is read through the pointer, so with the
        // pace on, a handle passed as only must still exist.
        Bridge* bridge = uartPace ? findBridgeLocked(device->path) : nullptr;
        // Worked out once for each bridge: a second handle on it gets the same due times instead
        // of queueing behind the first.
        if (bridge && !pacedDue.count(bridge)) {
            const Clock::duration perByte = byteTime(*bridge);
            const Clock::time_point lineStart = std::max(start, bridge->toHostIdleAt);
            QList<Clock::time_point> due;
            for (int i = 0; i < reports.size(); ++i) {
                // The id byte takes no time on the line, since ends counts payload. At 115200
                // baud, payloads of 63 and 37 bytes are due about 5.47 ms and 8.68 ms after
                // lineStart, the second one later still by pauseMs.
                due.append(lineStart + perByte * ends.at(i) + pause(i));
            }
            if (!due.isEmpty()) {
                // The line is busy until the last report is through, so the next stream queues
                // behind this one.
                bridge->toHostIdleAt = due.last();
            }
            pacedDue[bridge] = due;
        }
        for (int i = 0; i < reports.size(); ++i) {
            ScheduledEvent event;
            event.device = device;
            event.generation = m_generation;
            event.report = reports.at(i);
            if (bridge) {
                m_scheduled.emplace(pacedDue[bridge].at(i), event);
            } else if (now && pauseMs <= 0) {
                deliverLocked(device, reports.at(i));
            } else {
                m_scheduled.emplace(start + pause(i), event);
            }
        }
    }
    // A new event may be due before the one the scheduler is waiting for, so it has to look again.
    m_scheduleChanged.notify_all();
}

// Works off the schedule in order of due time and does not return. It holds the mutex except while
// it waits, wakes readers or runs answer().
void HidSimulatorBackend::schedulerLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (m_scheduled.empty()) {
            // After a wake-up the loop starts over, since the wait can end without a reason or for
            // an event that is not yet due.
            m_scheduleChanged.wait(lock);
            continue;
        }
        const auto first = m_scheduled.begin();
        if (first->first > Clock::now()) {
            // A copy: the wait reads it again after the lock was free, when a reset may have
            // removed the event.
            const Clock::time_point due = first->first;
            m_scheduleChanged.wait_until(lock, due);
            continue;
        }
        // Copied before the entry is erased, because the event is still needed below, partly with
        // the mutex free.
        const ScheduledEvent due = first->second;
        m_scheduled.erase(first);
        // An event from before a reset may name a handle that is gone, so it is dropped without a
        // look at the device.
        if (due.generation != m_generation) {
            continue;
        }
        if (due.cable == ScheduledEvent::Cable::Pull) {
            pullCableLocked(due.cablePath);
            continue;
        }
        if (due.cable == ScheduledEvent::Cable::Replug) {
            setPluggedLocked(due.cablePath, true);
            continue;
        }
        if (!due.isFrame) {
            // The reader is woken with the lock free: woken while this thread still held it, it
            // would sleep on the lock and be woken a second time for the same report, which a
            // real bridge's read does not cost its caller.
            if (deliverLocked(due.device, due.report, false)) {
                lock.unlock();
                changed.notify_all();
                inputChanged.notify_all();
                lock.lock();
            }
            continue;
        }
        // Bytes still on the line are lost with an unplugged bridge.
        const Bridge* bridge = findBridgeLocked(due.frame.path);
        if (!bridge || !bridge->plugged) {
            continue;
        }
        recordFrameLocked(due.frame);
        // An invalid frame is recorded but gets no answer. The mutex is freed for the others
        // because answer() locks it itself.
        if (due.frame.isValid) {
            lock.unlock();
            answer(due.device, due.frame, due.generation, due.frameNumber);
            lock.lock();
        }
    }
}

// Common to pull and replug. A negative delay counts as 0, but the event still goes through the
// schedule rather than happening in this call.
void HidSimulatorBackend::scheduleCableLocked(
    const QString& path, int delayMs, ScheduledEvent::Cable cable)
{
    ScheduledEvent event;
    event.generation = m_generation;
    event.cable = cable;
    event.cablePath = path;
    m_scheduled.emplace(Clock::now() + std::chrono::milliseconds(qMax(delayMs, 0)), event);
    m_scheduleChanged.notify_all();
}

void HidSimulatorBackend::scheduleReplugLocked(const QString& path, int delayMs)
{
    scheduleCableLocked(path, delayMs, ScheduledEvent::Cable::Replug);
}

void HidSimulatorBackend::schedulePullLocked(const QString& path, int delayMs)
{
    scheduleCableLocked(path, delayMs, ScheduledEvent::Cable::Pull);
}

// Pulls the cable and schedules what the cable plan adds to it. With replugMs 100 and againMs 50
// the cable is back at 100 ms, pulled again at 150 ms and back at 250 ms; againDone keeps that to
// one extra pull. A negative replugMs leaves the cable out.
void HidSimulatorBackend::pullCableLocked(const QString& path)
{
    setPluggedLocked(path, false);
    ++cablePlan.pulls;
    // The count has just been raised, so 1 means the first pull. powerCycle() runs with the mutex
    // held and must not call a method that locks it.
    if (cablePlan.pulls == cablePlan.powerOffAtPull && responder) {
        responder->powerCycle();
    }
    if (cablePlan.replugMs < 0) {
        return;
    }
    scheduleReplugLocked(path, cablePlan.replugMs);
    if (cablePlan.againMs < 0 || cablePlan.againDone) {
        return;
    }
    cablePlan.againDone = true;
    schedulePullLocked(path, cablePlan.replugMs + cablePlan.againMs);
}

// Reads what is known of a frame from its first bytes, so that a write fault can be matched before
// the frame is complete. Below 4 bytes the head stays at its defaults, and data gets the first
// byte at most.
HidSimulatorFrame HidSimulatorBackend::frameHeadOf(
    const QByteArray& buffered, const QByteArray& uartBytes)
{
    const QByteArray bytes = buffered + uartBytes;
    HidSimulatorFrame head;
    if (bytes.size() < 4) {
        return head;
    }
    head.startOfFrame = quint8(bytes.at(0));
    // The length goes high byte first and counts the command type and the operation code too. For
    // 01 00 03 00 22 05 it is 3, the operation code is 0x22 and data holds 05.
    head.numberOfBytes = quint16((quint8(bytes.at(1)) << 8) | quint8(bytes.at(2)));
    head.commandType = quint8(bytes.at(3));
    if (head.numberOfBytes >= 2 && bytes.size() > 4) {
        head.operationCode = quint8(bytes.at(4));
    }
    if (head.numberOfBytes > 2 && bytes.size() > 5) {
        head.data = bytes.mid(5, 1);
    }
    return head;
}

void HidSimulatorBackend::recordFrameLocked(const HidSimulatorFrame& frame)
{
    if (keepRecord)
        frames.append(frame);
    // Called with the mutex held, also when no record is kept. An observer that calls a locking
    // method would block on the mutex.
    if (frameObserver)
        frameObserver(frame);
    changed.notify_all();
}

// Cuts the handle's buffer into frames until the rest is incomplete; newBytes is the number of
// bytes just appended. Without the pace it returns the valid frames, for the caller to answer once
// the mutex is free. With the pace it puts frames into the schedule and the list stays empty.
QList<HidSimulatorBackend::NumberedFrame> HidSimulatorBackend::takeFramesLocked(
    hid_device* device, int newBytes, Clock::time_point lineStart, Clock::duration perByte)
{
    QList<NumberedFrame> complete;
    // The buffer holds earlier bytes, then the new ones; consumed counts from its front.
    const int earlier = device->uartBuffer.size() - newBytes;
    int consumed = 0;
    while (!device->uartBuffer.isEmpty()) {
        const HidSimulatorFrameCodec::Result result
            = HidSimulatorFrameCodec::decode(device->uartBuffer);
        if (result.outcome == HidSimulatorFrameCodec::Outcome::Incomplete) {
            break;
        }
        device->uartBuffer.remove(0, result.length);
        consumed += result.length;
        if (result.outcome == HidSimulatorFrameCodec::Outcome::NotAFrame) {
            ++droppedUartBytes;
            continue;
        }
        HidSimulatorFrame frame = result.frame;
        frame.path = device->path;
        // Numbers start at 1 after frameMark and include invalid frames; faults tied to a frame go
        // by them. With framesDecoded at 7 and frameMark at 5, the next frame is number 3.
        const qint64 number = ++framesDecoded - frameMark;
        if (faults.takeAtFrame(kAtFrameUnplug, number)) {
            // The frame and whatever follows it are lost with the bridge.
            pullCableLocked(device->path);
            // The pull clears the handle's input but not the bytes collected here.
            device->uartBuffer.clear();
            break;
        }
        if (!uartPace) {
            frame.elapsedUs = elapsedUsLocked();
            recordFrameLocked(frame);
            if (frame.isValid) {
                complete.append({frame, number});
            }
            continue;
        }
        // A frame arrives with its last byte. With 4 bytes left from before and 10 new ones, a
        // frame of 9 ends at the 5th new byte, so 5 byte times after lineStart. One that lies
        // wholly in the earlier bytes counts as arriving at lineStart.
        const Clock::time_point arrival = lineStart + perByte * qMax(0, consumed - earlier);
        frame.elapsedUs
            = std::chrono::duration_cast<std::chrono::microseconds>(arrival - m_epoch).count();
        ScheduledEvent event;
        event.device = device;
        event.generation = m_generation;
        event.isFrame = true;
        event.frame = frame;
        event.frameNumber = number;
        m_scheduled.emplace(arrival, event);
        m_scheduleChanged.notify_all();
    }
    return complete;
}

// Keeps one copy of each text and returns a pointer into it. Texts are not removed, not even by
// resetLocked(), so a pointer handed out by error() stays valid.
const wchar_t* HidSimulatorBackend::internLocked(const QString& text)
{
    return m_errorTexts.insert(text.toStdWString()).first->c_str();
}

// An empty text clears the error, which error() then reports as Success. A null device sets the
// error that belongs to no handle.
void HidSimulatorBackend::setErrorLocked(hid_device* device, const QString& text)
{
    const wchar_t* interned = text.isEmpty() ? nullptr : internLocked(text);
    if (device) {
        device->error = interned;
    } else {
        m_globalError = interned;
    }
}

// Records the wrong use and returns; whether the call fails is up to the caller.
void HidSimulatorBackend::misuseLocked(const QString& text)
{
    misuses.append(text);
    qCritical("HidSimulator: %s", qPrintable(text));
}

// Counts the call and checks the handle; on null the caller has to give up. A closed handle stays
// in the map until a reset, which is how use after hid_close is told from an unknown pointer.
hid_device* HidSimulatorBackend::handleLocked(hid_device* device, const char* function)
{
    calls[QLatin1String(function)] += 1;
    const auto it = handles.find(device);
    if (it == handles.end()) {
        misuseLocked(QStringLiteral("%1 with an unknown handle").arg(QLatin1String(function)));
        return nullptr;
    }
    if (it->second->closed) {
        misuseLocked(QStringLiteral("%1 after hid_close").arg(QLatin1String(function)));
        return nullptr;
    }
    return device;
}

int HidSimulatorBackend::init()
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_init")] += 1;
    return 0;
}

// Counted and nothing more: handles and bridges stay as they are.
int HidSimulatorBackend::exit()
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_exit")] += 1;
    return 0;
}

// Lists the plugged bridges that match, an id of 0 matching any. The caller gives the list back
// through freeEnumeration().
hid_device_info* HidSimulatorBackend::enumerate(unsigned short vendorId, unsigned short productId)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_enumerate")] += 1;
    if (faults.enumerationFails) {
        setErrorLocked(nullptr, QStringLiteral("Couldn't create udev context (simulated)"));
        return nullptr;
    }
    hid_device_info* head = nullptr;
    // Points to the link to fill next, at first head and then the next field of the last entry.
    // The list thus keeps the order of the bridges, and its first entry needs no special case.
    hid_device_info** tail = &head;
    for (const Bridge& bridge : bridgeList) {
        const HidSimulatorBridge& info = bridge.info;
        if (!bridge.plugged || (vendorId != 0 && vendorId != info.vendorId)
            || (productId != 0 && productId != info.productId)) {
            continue;
        }
        // Zeroed memory ends the list, as next stays null, and leaves the fields not set here at
        // 0.
        auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        entry->path = copyText(info.path);
        entry->vendor_id = info.vendorId;
        entry->product_id = info.productId;
        entry->serial_number = copyWideText(info.serialNumber);
        entry->manufacturer_string = copyWideText(info.manufacturer);
        entry->product_string = copyWideText(info.product);
        entry->bus_type = HID_API_BUS_USB;
        *tail = entry;
        tail = &entry->next;
    }
    setErrorLocked(
        nullptr, head ? QString() : (vendorId || productId ? kNothingFoundForIds : kNothingFound));
    return head;
}

// The mutex covers the call count alone, since the list belongs to the caller. A null list is
// counted and frees nothing.
void HidSimulatorBackend::freeEnumeration(hid_device_info* devices)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls[QStringLiteral("hid_free_enumeration")] += 1;
    }
    while (devices) {
        // Read before the entry that holds it is freed.
        hid_device_info* next = devices->next;
        std::free(devices->path);
        std::free(devices->serial_number);
        std::free(devices->manufacturer_string);
        std::free(devices->product_string);
        std::free(devices);
        devices = next;
    }
}

// Opens the first plugged bridge that matches the ids and, if one is given, the serial number. A
// bridge that already has a handle can be opened again; each handle has its own input queue and
// buffer.
hid_device* HidSimulatorBackend::open(
    unsigned short vendorId, unsigned short productId, const wchar_t* serial)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_open")] += 1;
    bool anyWithIds = false;
    for (const Bridge& bridge : bridgeList) {
        const HidSimulatorBridge& info = bridge.info;
        if (!bridge.plugged || (vendorId != 0 && vendorId != info.vendorId)
            || (productId != 0 && productId != info.productId)) {
            continue;
        }
        // Chooses the error text at the end: ids found but another serial number is kOpenNotFound,
        // no bridge with the ids is kNothingFoundForIds.
        anyWithIds = true;
        if (serial && info.serialNumber != QString::fromWCharArray(serial)) {
            continue;
        }
        if (faults.openFails) {
            setErrorLocked(nullptr,
                QStringLiteral("Failed to open a device with path '%1': "
                               "Permission denied (simulated)")
                    .arg(info.path));
            return nullptr;
        }
        auto handle = std::make_unique<hid_device_>();
        handle->path = info.path;
        // Taken before the handle moves into the map. The map owns it, and the bare pointer is
        // both its key and what the caller gets.
        hid_device* device = handle.get();
        handles.emplace(device, std::move(handle));
        setErrorLocked(nullptr, QString());
        return device;
    }
    setErrorLocked(nullptr, anyWithIds ? kOpenNotFound : kNothingFoundForIds);
    return nullptr;
}

int HidSimulatorBackend::setNonblocking(hid_device* device, int nonblock)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_set_nonblocking")) {
        return -1;
    }
    // Kept on the handle, but readTimeout() goes by its milliseconds argument.
    device->nonblocking = nonblock != 0;
    return 0;
}

// Waits for one input report, with the mutex free during the wait. Negative milliseconds wait
// without limit and 0 just looks. Returns the bytes copied, 0 if the time ran out, or -1 for a
// closed or dead handle.
int HidSimulatorBackend::readTimeout(
    hid_device* device, unsigned char* data, size_t length, int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_read_timeout")) {
        return -1;
    }
    if (device->readsInFlight > 0) {
        misuseLocked(QStringLiteral("two hid_read_timeout at once on one handle"));
    }
    ++device->readsInFlight;
    int waitMs = milliseconds;
    // The cap bounds an endless wait too: with 20, both -1 and 500 become 20, while 5 stays. The
    // read then returns 0 before the caller's own time is up.
    if (faults.readTimeoutCapMs > 0 && (waitMs < 0 || waitMs > faults.readTimeoutCapMs)) {
        waitMs = faults.readTimeoutCapMs;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(qMax(waitMs, 0));
    int result = 0;
    for (;;) {
        // The checks repeat after a wake-up because handles share inputChanged, so the cause may
        // concern another one. Dead comes before the queue: after an unplug no report is handed
        // out.
        if (device->closed) {
            misuseLocked(QStringLiteral("hid_close during hid_read_timeout"));
            result = -1;
            break;
        }
        if (device->dead) {
            setErrorLocked(device, kDisconnected);
            result = -1;
            break;
        }
        if (!device->input.empty()) {
            const QByteArray report = device->input.front();
            device->input.pop_front();
            // A report longer than the buffer is cut, and its rest is lost because it has left the
            // queue.
            result = int(qMin(length, size_t(report.size())));
            std::memcpy(data, report.constData(), size_t(result));
            break;
        }
        if (waitMs == 0) {
            break;
        }
        // The wait of a real bridge's read: its cost is the caller's.
        const HidSimulatorCallerCpu::Wait bridgeWait;
        if (waitMs < 0) {
            inputChanged.wait(lock);
        } else if (inputChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            // Take a report that came with the time-out before giving up.
            if (device->input.empty() && !device->dead && !device->closed) {
                break;
            }
        }
    }
    --device->readsInFlight;
    return result;
}

// Takes one output report under two separate locks. The first checks the call and marks the write
// as running; the second, after the simulated transfer, applies faults and passes the bytes on. In
// between, the handle can be closed or die, so both are checked again.
int HidSimulatorBackend::write(hid_device* device, const unsigned char* data, size_t length)
{
    int slowWriteMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!handleLocked(device, "hid_write")) {
            return -1;
        }
        // The id is the byte count, so 0 and values from 64 up are refused. A write of length 0
        // passes here and returns 0 further down, unless a fault strikes first.
        if (length > 0 && (data[0] == 0 || data[0] > kMaxOutputReportId)) {
            return refuseLocked(device,
                QStringLiteral("Invalid argument (simulated: output report id %1, "
                               "the bridge takes 1 to %2)")
                    .arg(data[0])
                    .arg(kMaxOutputReportId));
        }
        if (device->writesInFlight > 0) {
            misuseLocked(QStringLiteral("two hid_write at once on one handle"));
        }
        ++device->writesInFlight;
        slowWriteMs = faults.slowWriteMs;
    }
    // The report is on its way: a close now would free the handle under the write.
    if (slowWriteMs > 0) {
        const HidSimulatorCallerCpu::Wait bridgeWait;
        std::this_thread::sleep_for(std::chrono::milliseconds(slowWriteMs));
    } else {
        std::this_thread::yield();
    }

    QList<NumberedFrame> complete;
    quint64 generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Read under the lock that also yields the frames, so answer() notices a reset that comes
        // after it.
        generation = m_generation;
        --device->writesInFlight;
        if (device->closed) {
            misuseLocked(QStringLiteral("hid_close during hid_write"));
            return -1;
        }
        if (device->dead) {
            setErrorLocked(device, kDisconnected);
            return -1;
        }
        const QByteArray report(reinterpret_cast<const char*>(data), int(length));
        // The frame a report begins is the one after those decoded so far.
        if (device->uartBuffer.isEmpty()
            && faults.takeAtFrame(kAtFrameWriteError, framesDecoded - frameMark + 1)) {
            setErrorLocked(device, kBrokenPipe);
            return -1;
        }
        // A filter that matches anything needs no frame head. Otherwise the head is put together
        // from the bytes already buffered and this report's payload.
        const bool writeFaultHits = faults.writeError.times != 0
            && (faults.writeError.filter.matchesAny()
                || faults.writeError.filter.matches(frameHeadOf(device->uartBuffer,
                    report.mid(1, report.isEmpty() ? 0 : quint8(report.at(0))))));
        if (writeFaultHits) {
            // Lets that many matching reports through first: with 2, the third one fails.
            if (faults.writeReportsBefore > 0) {
                --faults.writeReportsBefore;
            } else {
                faults.writeError.take();
                // The report is neither recorded nor buffered. A result of 0 or more is returned
                // without an error text, as if the write had gone that far.
                const int result = faults.writeResult;
                setErrorLocked(device, result < 0 ? kBrokenPipe : QString());
                return result;
            }
        }
        if (keepRecord) {
            writtenReports.append(report);
            writtenReportTimesUs.append(elapsedUsLocked());
        }
        setErrorLocked(device, QString());
        if (report.isEmpty()) {
            return 0;
        }
        // No more than the report holds: id 10 with 5 bytes behind it gives 5. Bytes beyond the
        // count are ignored.
        const int count = qMin(int(quint8(report.at(0))), report.size() - 1);
        Bridge* bridge = findBridgeLocked(device->path);
        // With the UART off the write still succeeds; the lost bytes show in droppedUartBytes
        // alone.
        if (!bridge || !uartEnabled(*bridge)) {
            droppedUartBytes += count;
            return int(length);
        }
        device->uartBuffer.append(report.mid(1, count));
        // With the UART's pace the bytes queue behind those still going out to the device.
        Clock::time_point lineStart;
        Clock::duration perByte {};
        if (uartPace) {
            perByte = byteTime(*bridge);
            lineStart = std::max(Clock::now(), bridge->toDeviceIdleAt);
            // Ten bytes at 115200 baud keep the line busy for about 0.87 ms, and a write within
            // that time starts after them.
            bridge->toDeviceIdleAt = lineStart + perByte * count;
        }
        complete = takeFramesLocked(device, count, lineStart, perByte);
        changed.notify_all();
    }
    // Answered on the caller's thread with the mutex free. Without the pace, a reply is thus
    // queued before the write returns, unless a fault or the latency holds it up.
    for (const NumberedFrame& numbered : complete) {
        answer(device, numbered.frame, generation, numbered.number);
    }
    return int(length);
}

// Gets the responder's replies, changes them by the faults that apply and sends them. Runs on the
// writing thread or the scheduler's and must be called without the mutex, which it locks itself.
void HidSimulatorBackend::answer(
    hid_device* device, const HidSimulatorFrame& request, quint64 generation, qint64 frameNumber)
{
    std::shared_ptr<HidSimulatorResponder> current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The shared pointer keeps this responder alive if a reset replaces it in the meantime.
        current = responder;
    }
    QList<QByteArray> replies;
    {
        // A mutex of its own: the responder sees one request at a time, while reads and writes on
        // the handles go on.
        std::lock_guard<std::mutex> lock(m_responderMutex);
        replies = current->respond(request);
    }

    std::lock_guard<std::mutex> lock(mutex);
    // A reset while the responder ran: the handle may be gone.
    if (generation != m_generation) {
        return;
    }
    // An answer held back for this frame goes out with its answer, or alone.
    QByteArray held;
    if (faults.heldReleasedBy.matches(request)) {
        held.swap(device->heldReply);
    }
    // Read now because an answer held back further down overwrites the flag.
    const bool heldFirst = device->heldReplyFirst;
    // The responder has already acted on the request; what gets lost is its answer. If the first
    // fault strikes, the second is not asked and so not used up.
    if (faults.noReply.take(request) || faults.takeAtFrame(kAtFrameNoReply, frameNumber)) {
        if (!held.isEmpty()) {
            sendToHostLocked(held, kMaxPayload, 0, 0, device);
        }
        return;
    }
    if (faults.nack.take(request)) {
        replies = {HidSimulatorResponder::nackFor(request)};
    }
    // Tested first, so that a request without an answer does not use up a checksum fault.
    if (!replies.isEmpty() && !replies.first().isEmpty()
        && (faults.wrongChecksum.take(request)
            || faults.takeAtFrame(kAtFrameWrongChecksum, frameNumber))) {
        QByteArray& first = replies.first();
        // Flips the lowest bit of the last byte: 0x3a becomes 0x3b.
        first[first.size() - 1] = char(first.at(first.size() - 1) ^ 0x01);
    }
    QByteArray stream;
    if (faults.garbage.take(request)) {
        stream = faults.garbageBytes;
    }
    for (const QByteArray& reply : replies) {
        stream.append(reply);
    }
    // Another answer is held back only once the one held has gone.
    if (!stream.isEmpty() && device->heldReply.isEmpty() && faults.heldReply.take(request)) {
        device->heldReply = stream;
        device->heldReplyFirst = faults.heldReplyFirst;
        stream.clear();
    }
    // The earlier answer goes before or after the present one, as set when it was held back. With
    // nothing released, the stream stays as it is.
    stream = heldFirst ? held + stream : stream + held;
    if (stream.isEmpty()) {
        return;
    }
    Clock::time_point start = Clock::now();
    bool now = true;
    // Leaves answersDueAt alone, so the answers to later requests may overtake a late one.
    if (faults.lateReply.take(request)) {
        start += std::chrono::milliseconds(faults.lateReplyMs);
        now = faults.lateReplyMs <= 0;
    } else if (answerLatencyMs > 0) {
        // A device that works through its requests in order: no answer overtakes an earlier one.
        start = std::max(start + std::chrono::milliseconds(answerLatencyMs), device->answersDueAt);
        device->answersDueAt = start;
        now = false;
    }
    const bool split = faults.splitReply.take(request);
    sendToHostAtLocked(stream, split ? faults.splitBytes : kMaxPayload,
        split ? faults.splitPauseMs : 0, start, now, device);
}

// The checks shared by sending and getting; null means the error is already set. A pulled cable
// shows as a dead handle, so plugged is not tested.
HidSimulatorBackend::Bridge* HidSimulatorBackend::featureReportBridgeLocked(
    hid_device* device, size_t length)
{
    Bridge* bridge = findBridgeLocked(device->path);
    if (device->dead || !bridge) {
        setErrorLocked(device, kDisconnected);
        return nullptr;
    }
    if (length == 0) {
        setErrorLocked(device, QStringLiteral("Invalid argument (simulated)"));
        return nullptr;
    }
    return bridge;
}

int HidSimulatorBackend::refuseLocked(hid_device* device, const QString& text)
{
    setErrorLocked(device, text);
    return -1;
}

// Holds the request against kFeatureReports; the first rule broken gives the reason, and no reason
// means accepted. Sending 8 bytes under 0x50 is refused with "feature report 50 takes 9 bytes, not
// 8". A get with too large a buffer is fine.
bool HidSimulatorBackend::acceptFeatureReportLocked(
    hid_device* device, quint8 id, size_t length, bool send)
{
    const FeatureReportShape* shape = featureReportShape(id);
    QString reason;
    if (!shape) {
        reason = QStringLiteral("the bridge has no feature report %1").arg(reportIdText(id));
    } else if (send && shape->maxSendLength == 0) {
        reason = QStringLiteral("feature report %1 cannot be sent").arg(reportIdText(id));
    } else if (!send && shape->getLength == 0) {
        reason = QStringLiteral("feature report %1 cannot be read").arg(reportIdText(id));
    } else if (send
        && (length < size_t(shape->minSendLength) || length > size_t(shape->maxSendLength))) {
        const QString lengths = shape->minSendLength == shape->maxSendLength
            ? QString::number(shape->maxSendLength)
            : QStringLiteral("%1 to %2").arg(shape->minSendLength).arg(shape->maxSendLength);
        reason = QStringLiteral("feature report %1 takes %2 bytes, not %3")
                     .arg(reportIdText(id), lengths)
                     .arg(length);
    } else if (!send && length < size_t(shape->getLength)) {
        reason = QStringLiteral("feature report %1 needs a buffer of %2 bytes, not %3")
                     .arg(reportIdText(id))
                     .arg(shape->getLength)
                     .arg(length);
    }
    if (reason.isEmpty()) {
        return true;
    }
    setErrorLocked(device, kRefused.arg(reason));
    return false;
}

// A reset acts as an unplug and a replug: the UART is off, queued feature reports are gone and
// unplugs rises by one. Handles on the bridge die, the one that sent the report included. The
// cable plan is not involved.
void HidSimulatorBackend::resetBridgeLocked(Bridge& bridge)
{
    const QString path = bridge.info.path;
    setPluggedLocked(path, false);
    setPluggedLocked(path, true);
}

// Applies a setting to the bridge and logs the attempt, also when it was refused; refused attempts
// keep the result -1.
int HidSimulatorBackend::sendFeatureReport(
    hid_device* device, const unsigned char* data, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_send_feature_report")) {
        return -1;
    }
    HidSimulatorFeatureReport record;
    record.direction = HidSimulatorFeatureReport::Sent;
    record.path = device->path;
    record.bytes = QByteArray(reinterpret_cast<const char*>(data), int(length));
    record.result = -1;
    Bridge* bridge = featureReportBridgeLocked(device, length);
    const quint8 id = length > 0 ? data[0] : 0;
    if (bridge && acceptFeatureReportLocked(device, id, length, true)) {
        // A negative sendFeatureId means any id. The fault takes the place of the effect, so the
        // bridge stays unchanged even when sendFeatureResult reports success.
        if ((faults.sendFeatureId < 0 || faults.sendFeatureId == id) && faults.sendFeature.take()) {
            record.result = faults.sendFeatureResult;
            setErrorLocked(device, record.result < 0 ? kBrokenPipe : QString());
        } else {
            record.result = int(length);
            setErrorLocked(device, QString());
            if (id == kReportReset) {
                resetBridgeLocked(*bridge);
            } else if (id == kReportUartEnable) {
                // The call succeeds even when the enable is ignored, so the caller notices by
                // reading the report back or by missing data.
                if (!faults.uartEnableIgnored) {
                    bridge->featureReports[id] = record.bytes;
                }
            } else {
                // A setting shorter than its report changes its leading bytes only.
                QByteArray& stored = bridge->featureReports[id];
                // An id without a stored report, such as 0x79, starts out empty here and grows to
                // the size sent.
                if (stored.size() < record.bytes.size()) {
                    stored.resize(record.bytes.size());
                }
                // Two bytes sent under 0x66 replace bytes 0 and 1 of the 20 stored; the other 18
                // stay.
                stored.replace(0, record.bytes.size(), record.bytes);
            }
        }
    }
    if (keepRecord)
        featureLog.append(record);
    return record.result;
}

// Reads a queued report if there is one for the id, and otherwise the stored one. A queued report
// serves one get, a stored one stays.
int HidSimulatorBackend::getFeatureReport(hid_device* device, unsigned char* data, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_get_feature_report")) {
        return -1;
    }
    HidSimulatorFeatureReport record;
    record.direction = HidSimulatorFeatureReport::Got;
    record.path = device->path;
    record.result = -1;
    Bridge* bridge = featureReportBridgeLocked(device, length);
    const quint8 id = length > 0 ? data[0] : 0;
    if (bridge && acceptFeatureReportLocked(device, id, length, false)) {
        QByteArray report;
        auto queued = bridge->queuedFeatureReports.find(id);
        if (queued != bridge->queuedFeatureReports.end() && !queued->second.empty()) {
            report = queued->second.front();
            queued->second.pop_front();
        } else if (bridge->featureReports.count(id)) {
            report = bridge->featureReports[id];
        }
        // Tested after the queue was read, so a failed get uses up a queued report too.
        if ((faults.getFeatureId < 0 || faults.getFeatureId == id) && faults.getFeature.take()) {
            setErrorLocked(device, kBrokenPipe);
        } else if (report.isEmpty()) {
            setErrorLocked(
                device, kRefused.arg(QStringLiteral("no report %1 set").arg(reportIdText(id))));
        } else {
            // The first byte is the id asked for, whatever a queued report had there.
            report[0] = char(id);
            // A buffer of 64 bytes for the two bytes of report 0x41 gives 2, and the rest of the
            // buffer stays as it was.
            record.result = int(qMin(length, size_t(report.size())));
            std::memcpy(data, report.constData(), size_t(record.result));
            setErrorLocked(device, QString());
        }
    }
    // Copied last, so the log shows the whole buffer as the caller gets it back; after a failure
    // that is what was passed in.
    record.bytes = QByteArray(reinterpret_cast<const char*>(data), int(length));
    if (keepRecord)
        featureLog.append(record);
    return record.result;
}

// Returns an interned text, which stays readable after the mutex is released. A handle that is
// unknown or closed gets a text of its own and counts as misuse.
const wchar_t* HidSimulatorBackend::error(hid_device* device)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!device) {
        calls[QStringLiteral("hid_error")] += 1;
        return m_globalError ? m_globalError : internLocked(QStringLiteral("Success"));
    }
    if (!handleLocked(device, "hid_error")) {
        return internLocked(QStringLiteral("Invalid handle (simulated)"));
    }
    return device->error ? device->error : internLocked(QStringLiteral("Success"));
}

// Marks the handle and leaves its memory to the next reset, so a read or write still running can
// finish and report the misuse.
void HidSimulatorBackend::close(hid_device* device)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_close")) {
        return;
    }
    if (device->readsInFlight > 0 || device->writesInFlight > 0) {
        misuseLocked(QStringLiteral("hid_close while another call runs on the handle"));
    }
    device->closed = true;
    device->input.clear();
    changed.notify_all();
    // A read blocked on this handle wakes up and returns -1.
    inputChanged.notify_all();
}
