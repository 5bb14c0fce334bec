/*
 * Lets a test script and inspect the simulated HID devices by changing or reading the state of one
 * shared backend. Apart from setReplyHandler, which goes through setResponder, and frameFaultName,
 * which needs no state, the functions hold the backend's mutex for their whole body, and the
 * backend methods ending in Locked are called with it held. That mutex is not recursive, so a
 * function holding it must not call another one here that locks. Lists are returned as copies
 * taken under the lock, which stay unchanged while the simulation goes on.
 */
#include "HidSimulator.h"

#include "HidSimulatorBackend.h"

#include <utility>

namespace {
// Most UART bytes in one input report: 130 bytes from sendToHost need at least three.
constexpr int kMaxPayload = 63;

using Lock = std::lock_guard<std::mutex>;

HidSimulatorBackend& backend()
{
    return HidSimulatorBackend::instance();
}

// Adapts a plain function to the responder interface, so that setReplyHandler can share the path
// of setResponder.
class FunctionResponder : public HidSimulatorResponder
{
public:
    explicit FunctionResponder(std::function<QList<QByteArray>(const HidSimulatorFrame&)> handler)
        : m_handler(std::move(handler))
    {
    }

    QList<QByteArray> respond(const HidSimulatorFrame& request) override
    {
        // Calling an empty std::function would throw; an empty handler gives no answers instead.
        return m_handler ? m_handler(request) : QList<QByteArray>();
    }

private:
    std::function<QList<QByteArray>(const HidSimulatorFrame&)> m_handler;
};
} // namespace

void HidSimulator::reset()
{
    Lock lock(backend().mutex);
    backend().resetLocked();
}

QString HidSimulator::addBridge(const HidSimulatorBridge& bridge)
{
    Lock lock(backend().mutex);
    return backend().addBridgeLocked(bridge);
}

void HidSimulator::setBridges(const QList<HidSimulatorBridge>& bridges)
{
    Lock lock(backend().mutex);
    // Handles of the entries replaced act as unplugged.
    backend().setPluggedLocked(QString(), false);
    // The list is emptied only after the unplugging, which needs the old entries to still be
    // there. The new ones are then added in the order given, which is the order of enumeration.
    backend().bridgeList.clear();
    for (const HidSimulatorBridge& bridge : bridges) {
        backend().addBridgeLocked(bridge);
    }
}

bool HidSimulator::removeBridge(const QString& path)
{
    Lock lock(backend().mutex);
    // Elsewhere an empty path stands for the first bridge or for every bridge; a removal must name
    // its bridge, so here it is refused.
    if (path.isEmpty() || !backend().findBridgeLocked(path)) {
        return false;
    }
    // Unplugged before the entry goes, so that handles still open on it act as unplugged.
    backend().setPluggedLocked(path, false);
    auto& list = backend().bridgeList;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->info.path == path) {
            // Erasing invalidates the iterator, so the loop must end here.
            list.erase(it);
            return true;
        }
    }
    return false;
}

// The plugged flag is not tested, so the result can include bridges that are unplugged at the
// moment.
QList<HidSimulatorBridge> HidSimulator::bridges()
{
    Lock lock(backend().mutex);
    QList<HidSimulatorBridge> result;
    for (const auto& bridge : backend().bridgeList) {
        result.append(bridge.info);
    }
    return result;
}

void HidSimulator::unplug(const QString& path)
{
    Lock lock(backend().mutex);
    backend().setPluggedLocked(path, false);
}

void HidSimulator::replug(const QString& path)
{
    Lock lock(backend().mutex);
    backend().setPluggedLocked(path, true);
}

void HidSimulator::replugAfter(int delayMs, const QString& path)
{
    Lock lock(backend().mutex);
    backend().scheduleReplugLocked(path, delayMs);
}

void HidSimulator::setCablePlan(int replugMs, int againMs, int powerOffAtPull)
{
    Lock lock(backend().mutex);
    HidSimulatorBackend::CablePlan& plan = backend().cablePlan;
    plan.replugMs = replugMs;
    plan.againMs = againMs;
    // Arms the second pull again for the new plan. The count of pulls is left alone, so cablePulls
    // goes on counting from the last reset.
    plan.againDone = false;
    plan.powerOffAtPull = powerOffAtPull;
}

void HidSimulator::unplugByFault(const QString& path)
{
    Lock lock(backend().mutex);
    backend().pullCableLocked(path);
}

int HidSimulator::cablePulls()
{
    Lock lock(backend().mutex);
    return backend().cablePlan.pulls;
}

int HidSimulator::unplugCount()
{
    Lock lock(backend().mutex);
    return backend().unplugs;
}

// False for an unknown path as well as for an unplugged bridge.
bool HidSimulator::isPlugged(const QString& path)
{
    Lock lock(backend().mutex);
    const auto* bridge = backend().findBridgeLocked(path);
    return bridge && bridge->plugged;
}

int HidSimulator::openHandleCount()
{
    Lock lock(backend().mutex);
    int count = 0;
    for (const auto& entry : backend().handles) {
        // A handle's entry can still be in the map after its close, so the size of the map would
        // count too many.
        if (!entry.second->closed) {
            ++count;
        }
    }
    return count;
}

bool HidSimulator::isUartEnabled(const QString& path)
{
    Lock lock(backend().mutex);
    const auto* bridge = backend().findBridgeLocked(path);
    if (!bridge) {
        return false;
    }
    const auto it = bridge->featureReports.find(0x41);
    // The UART counts as on only when byte 1 of the stored report 0x41 is 1: the bytes 41 01 give
    // true, 41 00 false. A missing report or one of fewer than two bytes means off; the size test
    // must come before at(1). A report stored by setFeatureReport counts here too.
    return it != bridge->featureReports.end() && it->second.size() > 1 && it->second.at(1) == 1;
}

void HidSimulator::setResponder(std::shared_ptr<HidSimulatorResponder> responder)
{
    Lock lock(backend().mutex);
    // If this was the last owner of the previous responder, it is destroyed here with the mutex
    // held, so its destructor must not call HidSimulator.
    backend().responder = std::move(responder);
}

void HidSimulator::setReplyHandler(
    std::function<QList<QByteArray>(const HidSimulatorFrame&)> handler)
{
    // No lock is taken here, as setResponder takes it; locking twice would deadlock.
    setResponder(std::make_shared<FunctionResponder>(std::move(handler)));
}

QList<HidSimulatorFrame> HidSimulator::receivedFrames()
{
    Lock lock(backend().mutex);
    return backend().frames;
}

void HidSimulator::clearReceivedFrames()
{
    Lock lock(backend().mutex);
    // Only the record is emptied: framesSinceMark and the numbering of frame faults go on, while
    // waitForFrames counts from zero again.
    backend().frames.clear();
}

void HidSimulator::setRecordKept(bool kept)
{
    Lock lock(backend().mutex);
    HidSimulatorBackend& state = backend();
    state.keepRecord = kept;
    // What was recorded so far goes as well, the reports together with their times so that the two
    // lists still match by index. With the record off, waitForFrames(1, ...) can only time out, as
    // it looks at the recorded frames.
    if (!kept) {
        state.frames.clear();
        state.writtenReports.clear();
        state.writtenReportTimesUs.clear();
        state.featureLog.clear();
    }
}

bool HidSimulator::waitForFrames(int count, int timeoutMs)
{
    // A unique_lock, because the wait must release the mutex for other threads to record frames.
    // The count is the total in the record, not the number of new frames: with 3 recorded, a count
    // of 4 waits for one more, and a count of 3 returns true at once. On a time-out the result is
    // whether the count has been reached by then.
    std::unique_lock<std::mutex> lock(backend().mutex);
    return backend().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [count] { return backend().frames.size() >= count; });
}

int HidSimulator::droppedUartBytes()
{
    Lock lock(backend().mutex);
    return backend().droppedUartBytes;
}

void HidSimulator::setUartPace(bool on)
{
    Lock lock(backend().mutex);
    backend().uartPace = on;
}

void HidSimulator::setAnswerLatency(int delayMs)
{
    Lock lock(backend().mutex);
    // A negative delay counts as none: -5 becomes 0.
    backend().answerLatencyMs = qMax(delayMs, 0);
}

void HidSimulator::sendToHost(const QByteArray& bytes, int delayMs)
{
    Lock lock(backend().mutex);
    backend().sendToHostLocked(bytes, kMaxPayload, 0, delayMs, nullptr);
}

void HidSimulator::injectInputReport(const QByteArray& report, const QString& path)
{
    Lock lock(backend().mutex);
    for (auto& entry : backend().handles) {
        // The loop does not stop at the first match: several handles may be open on one path, and
        // each gets the report.
        if (path.isEmpty() || entry.second->path == path) {
            backend().deliverLocked(entry.first, report);
        }
    }
}

int HidSimulator::pendingInputReports()
{
    Lock lock(backend().mutex);
    int pending = 0;
    for (const auto& entry : backend().handles) {
        // Reports left in the queue of a closed handle will not be read, so they are not pending.
        if (!entry.second->closed)
            pending += int(entry.second->input.size());
    }
    return pending;
}

QList<QByteArray> HidSimulator::writtenReports()
{
    Lock lock(backend().mutex);
    return backend().writtenReports;
}

// Each list is copied under its own lock, so a report accepted between this call and
// writtenReports makes their lengths differ; compare them once the writing has ended.
QList<qint64> HidSimulator::writtenReportTimesUs()
{
    Lock lock(backend().mutex);
    return backend().writtenReportTimesUs;
}

qint64 HidSimulator::lastInputReportUs()
{
    Lock lock(backend().mutex);
    return backend().lastInputReportUs;
}

QString HidSimulator::frameFaultName(FrameFault fault)
{
    switch (fault) {
    case FrameFault::Unplug:
        return QStringLiteral("unplug");
    case FrameFault::WriteError:
        return QStringLiteral("write error");
    case FrameFault::NoReply:
        return QStringLiteral("no reply ever");
    case FrameFault::WrongChecksum:
        return QStringLiteral("wrong checksum ever");
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so
    // compilers can warn when a new fault lacks a name.
    return QString();
}

void HidSimulator::markFrames()
{
    Lock lock(backend().mutex);
    // Remembers the running count instead of zeroing it: with 12 frames decoded at the mark and 15
    // now, framesSinceMark gives 3.
    backend().frameMark = backend().framesDecoded;
}

int HidSimulator::framesSinceMark()
{
    Lock lock(backend().mutex);
    return int(backend().framesDecoded - backend().frameMark);
}

// A second call replaces the first fault, as there is one set of fields. The mark does not move:
// with 3 frames received since it, a fault at frame 5 hits the second frame still to come.
void HidSimulator::setFaultAtFrame(FrameFault fault, int frame, int times)
{
    Lock lock(backend().mutex);
    backend().faults.atFrame.times = times;
    backend().faults.atFrameKind = int(fault);
    backend().faults.atFrameNumber = frame;
}

void HidSimulator::setFaultNoReply(int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    // As in the other fault setters, the count is replaced, not added to: arming 2 while 1 is left
    // gives 2. The filter is replaced with it, so a call without one widens the fault to all
    // frames.
    backend().faults.noReply.times = times;
    backend().faults.noReply.filter = filter;
}

// Kept apart from the held reply of the other overload, so arming one does not disarm the other.
void HidSimulator::setFaultLateReply(int delayMs, int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.lateReply.times = times;
    backend().faults.lateReply.filter = filter;
    backend().faults.lateReplyMs = delayMs;
}

void HidSimulator::setFaultLateReply(
    LateReply order, int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.heldReply.times = times;
    backend().faults.heldReply.filter = filter;
    backend().faults.heldReplyFirst = order == LateReply::BeforeNextAnswer;
}

void HidSimulator::setHeldReplyReleasedBy(const HidSimulatorFrameFilter& releasedBy)
{
    Lock lock(backend().mutex);
    // Neither overload of setFaultLateReply touches this filter, so it may be set before or after
    // them; it holds until replaced, cleared by clearFaults or reset.
    backend().faults.heldReleasedBy = releasedBy;
}

void HidSimulator::setFaultNack(int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.nack.times = times;
    backend().faults.nack.filter = filter;
}

void HidSimulator::setFaultSplitReply(
    int bytesPerReport, int pauseMs, int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.splitReply.times = times;
    backend().faults.splitReply.filter = filter;
    backend().faults.splitBytes = bytesPerReport;
    backend().faults.splitPauseMs = pauseMs;
}

void HidSimulator::setFaultGarbageBeforeReply(
    const QByteArray& garbage, int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.garbage.times = times;
    backend().faults.garbage.filter = filter;
    backend().faults.garbageBytes = garbage;
}

void HidSimulator::setFaultWrongChecksum(int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.wrongChecksum.times = times;
    backend().faults.wrongChecksum.filter = filter;
}

void HidSimulator::clearFaults()
{
    Lock lock(backend().mutex);
    // Replacing the whole structure also lifts the slow writes, the read time-out cap and the open
    // and enumeration failures. The cable plan, the UART's pace, the answer latency and the frame
    // mark lie outside it and stay.
    backend().faults = HidSimulatorBackend::Faults();
}

void HidSimulator::setFaultOpenFails(bool fails)
{
    Lock lock(backend().mutex);
    backend().faults.openFails = fails;
}

void HidSimulator::setFaultEnumerationFails(bool fails)
{
    Lock lock(backend().mutex);
    backend().faults.enumerationFails = fails;
}

void HidSimulator::setFaultWriteError(
    int reportsBefore, int result, int times, const HidSimulatorFrameFilter& filter)
{
    Lock lock(backend().mutex);
    backend().faults.writeError.times = times;
    backend().faults.writeError.filter = filter;
    // With 2 here, a result of -1 and a count of 1, two matching reports are accepted and the
    // third fails.
    backend().faults.writeReportsBefore = reportsBefore;
    backend().faults.writeResult = result;
}

void HidSimulator::setFaultSlowWrite(int delayMs)
{
    Lock lock(backend().mutex);
    backend().faults.slowWriteMs = delayMs;
}

void HidSimulator::setReadTimeoutCap(int ms)
{
    Lock lock(backend().mutex);
    backend().faults.readTimeoutCapMs = ms;
}

void HidSimulator::setFeatureReport(quint8 reportId, const QByteArray& report, const QString& path)
{
    Lock lock(backend().mutex);
    // An unknown path is ignored without a sign to the caller.
    if (auto* bridge = backend().findBridgeLocked(path)) {
        bridge->featureReports[reportId] = report;
    }
}

QByteArray HidSimulator::featureReport(quint8 reportId, const QString& path)
{
    Lock lock(backend().mutex);
    auto* bridge = backend().findBridgeLocked(path);
    // The count is tested first because operator[] would add an empty report for an id the bridge
    // does not have. Queued reports are neither returned nor used up here.
    if (!bridge || !bridge->featureReports.count(reportId)) {
        return QByteArray();
    }
    return bridge->featureReports[reportId];
}

void HidSimulator::queueFeatureReport(
    quint8 reportId, const QByteArray& report, const QString& path)
{
    Lock lock(backend().mutex);
    if (auto* bridge = backend().findBridgeLocked(path)) {
        // Adds to the queue of this id, where setFeatureReport would replace the stored report.
        bridge->queuedFeatureReports[reportId].push_back(report);
    }
}

void HidSimulator::clearQueuedFeatureReports()
{
    Lock lock(backend().mutex);
    // The stored reports stay, so later gets fall back to them.
    for (auto& bridge : backend().bridgeList)
        bridge.queuedFeatureReports.clear();
}

QList<HidSimulatorFeatureReport> HidSimulator::featureReportLog()
{
    Lock lock(backend().mutex);
    return backend().featureLog;
}

QList<QByteArray> HidSimulator::sentFeatureReports()
{
    Lock lock(backend().mutex);
    QList<QByteArray> result;
    for (const auto& record : backend().featureLog) {
        // The log mixes both directions; the sent reports keep their order in it.
        if (record.direction == HidSimulatorFeatureReport::Sent) {
            result.append(record.bytes);
        }
    }
    return result;
}

void HidSimulator::clearFeatureReportLog()
{
    Lock lock(backend().mutex);
    backend().featureLog.clear();
}

void HidSimulator::setFaultSendFeatureReport(int reportId, int result, int times)
{
    Lock lock(backend().mutex);
    // There is one slot for sends and another for gets, so arming a second id replaces the first.
    backend().faults.sendFeature.times = times;
    backend().faults.sendFeatureId = reportId;
    backend().faults.sendFeatureResult = result;
}

void HidSimulator::setFaultGetFeatureReport(int reportId, int times)
{
    Lock lock(backend().mutex);
    backend().faults.getFeature.times = times;
    backend().faults.getFeatureId = reportId;
}

void HidSimulator::setFaultUartEnableIgnored(bool ignored)
{
    Lock lock(backend().mutex);
    backend().faults.uartEnableIgnored = ignored;
}

int HidSimulator::callCount(const QString& function)
{
    Lock lock(backend().mutex);
    // A name that was never called, or is misspelt, gives 0 and is not added to the table.
    return backend().calls.value(function);
}

int HidSimulator::misuseCount()
{
    Lock lock(backend().mutex);
    return backend().misuses.size();
}

QStringList HidSimulator::misuses()
{
    Lock lock(backend().mutex);
    return backend().misuses;
}
