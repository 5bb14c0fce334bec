/*
 * Plays the firmware side of a simulated device: it takes status and block writes for two download
 * targets, keeps the blocks for reading back, and can be set to misbehave in chosen ways.
 * respond() works out the answer under m_mutex and carries out the side effects, such as observer
 * calls, extra frames and unplugging, once the mutex is released. A download runs from a start
 * status, through its block writes, to an end status, and a target's non-zero status marks it as
 * under way. The faults set beforehand are mostly counters or one-shot switches that the matching
 * request uses up. Functions ending in Locked expect the caller to hold m_mutex, which is not
 * recursive.
 */
#include "HidSimulatorFirmwareResponder.h"

#include "HidSimulator.h"
#include "HidSimulatorFrameCodec.h"

namespace {
using Lock = std::lock_guard<std::mutex>;

constexpr quint8 kWriteBit = 0x01;
constexpr quint8 kAckRead = 0x80;
constexpr quint8 kSelectorMainStatus = 0x00;
constexpr quint8 kSelectorMainBlock = 0x01;
constexpr quint8 kSelectorDspStatus = 0x02;
constexpr quint8 kSelectorDspBlock = 0x03;
constexpr quint8 kFirstEndStatus = 0x80;
constexpr quint8 kEndMainPreset = 0x82;
constexpr quint8 kEndSubPreset = 0x83;
constexpr int kPresetIdLength = 3;
constexpr quint8 kMainFwVersionItem = 0x03;

bool isWrite(const HidSimulatorFrame& frame)
{
    return (frame.commandType & kWriteBit) != 0;
}

// The short acknowledgement: start byte, a count of 0, the Ack of a read and the checksum.
QByteArray shortAck()
{
    QByteArray frame;
    frame.append(char(HidSimulatorFrameCodec::kStartByte));
    frame.append(2, '\0');
    frame.append(char(kAckRead));
    // The checksum covers the four bytes appended so far, so it has to be taken before its own two
    // bytes are added, high byte first.
    const quint16 check = HidSimulatorFrameCodec::checksum(frame);
    frame.append(char(check >> 8));
    frame.append(char(check & 0xFF));
    return frame;
}
} // namespace

// Device Info is claimed for reads of the device status item alone; its writes and other items
// give false, and respondLocked then returns no reply for them.
bool HidSimulatorFirmwareResponder::handles(const HidSimulatorFrame& frame)
{
    switch (frame.operationCode) {
    case kOpDeviceFirmware:
    case kOpNullCommand:
        return true;
    case kOpDeviceInfo:
        return !isWrite(frame) && frame.selector() == kDeviceStatusItem;
    default:
        return false;
    }
}

// What the answer needs is copied or taken out under the mutex, then acted on without it, so an
// observer may call this object's getters without deadlock. Observers run first, then extra frames
// go out, then the cable is pulled; the replies are returned last.
QList<QByteArray> HidSimulatorFirmwareResponder::respond(const HidSimulatorFrame& request)
{
    // Read before the lock: the simulator's lock is never taken under this one.
    const int pulls = m_watchPulls.load() ? HidSimulator::cablePulls() : -1;
    After after;
    QList<QByteArray> replies;
    Reboot reboot = Reboot::Ignored;
    int delayMs = 0;
    SectionObserver observer;
    QByteArray copyOnItsOwn;
    QString status;
    std::function<void(const QString&)> statusObserver;
    {
        Lock lock(m_mutex);
        replies = respondLocked(request, pulls, after);
        reboot = m_reboot;
        delayMs = m_rebootDelayMs;
        observer = m_sectionObserver;
        // Swapping empties the member, so a stray copy is sent once and not again with the next
        // request.
        copyOnItsOwn.swap(m_copyOnItsOwn);
        // Has to follow respondLocked, which may change the mode or the main target's status, the
        // two things the status text is made from.
        statusObserver = deviceStatusToTellLocked(status);
    }
    if (after.ended && observer) {
        observer(after.section, after.presetId);
    }
    if (statusObserver) {
        statusObserver(status);
    }
    if (!copyOnItsOwn.isEmpty()) {
        HidSimulator::sendToHost(copyOnItsOwn);
    }
    if (!after.late.isEmpty()) {
        HidSimulator::sendToHost(after.late, kLateAnswerMs);
    }
    // The simulator's own lock is taken outside this one.
    if (after.action == Action::Unplug) {
        HidSimulator::unplugByFault(request.path);
    }
    if (after.action == Action::Reboot && reboot != Reboot::Ignored) {
        HidSimulator::unplug(request.path);
    }
    // With any other reboot behaviour that unplugs, this function leaves the device unplugged.
    if (after.action == Action::Reboot && reboot == Reboot::ReturnsAfterDelay) {
        HidSimulator::replugAfter(delayMs, request.path);
    }
    return replies;
}

QList<QByteArray> HidSimulatorFirmwareResponder::respondLocked(
    const HidSimulatorFrame& request, int pulls, After& after)
{
    if (!handles(request)) {
        return {};
    }
    switch (request.operationCode) {
    case kOpNullCommand:
        if (isWrite(request)) {
            // Counted even when the reboot is ignored, so rebootCount() tells how many reboot
            // commands arrived, not how many took effect.
            ++m_rebootCount;
            if (m_reboot != Reboot::Ignored) {
                m_mode = m_modeAfterReboot;
                after.action = Action::Reboot;
                if (m_rebootEndsDownloads) {
                    endDownloadsLocked();
                }
            }
            return {};
        }
        // A refusal leaves the mode as it was; otherwise the read of this operation is what puts
        // the device in boot mode.
        if (m_bootLockRefused) {
            return {nackFor(request)};
        }
        m_mode = Mode::Boot;
        if (m_bootLockAck == BootLockAck::OneByte) {
            return {ackFor(request, QByteArray(1, char(0x01)))};
        }
        return {shortAck()};
    case kOpDeviceInfo: {
        // A positive count runs down with each read, so 2 leaves two reads unanswered and the
        // third is answered. A negative count is not decremented and keeps the device silent until
        // it is set anew.
        if (m_silentDeviceStatus != 0) {
            if (m_silentDeviceStatus > 0) {
                --m_silentDeviceStatus;
            }
            return {};
        }
        QByteArray data(1, char(kDeviceStatusItem));
        data.append(deviceStatusLocked().toLatin1());
        // One request gets two replies here: first an Ack for a different Device Info item, then
        // the one asked for. Reads swallowed by the silence above do not use up this count.
        if (m_otherInfoBeforeDeviceStatus > 0) {
            --m_otherInfoBeforeDeviceStatus;
            return {ackFor(request, QByteArray(1, char(kMainFwVersionItem)) + "2.11"),
                ackFor(request, data)};
        }
        return {ackFor(request, data)};
    }
    default:
        return firmwareLocked(request, pulls, after);
    }
}

// Decides what becomes of a prepared status answer. An armed unplug comes first, then a running
// spell of silence, then the one-shot fault that waits for a cable pull; without any of these the
// answer goes out unchanged.
QList<QByteArray> HidSimulatorFirmwareResponder::statusReadLocked(const HidSimulatorFrame& request,
    const QByteArray& answer, TargetState& target, int pulls, After& after)
{
    // The status check keeps polls of an idle target from using up a switch armed for
    // Section::Any, which would match them too.
    if (target.status != 0 && takeLocked(m_unplugAtStatusRead, target)) {
        after.action = Action::Unplug;
        return {};
    }
    // The silence lasts as long as the pull count stays at the one where it began. If it began at
    // 3, reads at 3 get nothing; the first read at 4 ends it and is answered, since
    // m_readAfterReturn was already reset.
    if (m_unansweredRuns) {
        if (pulls == m_readAfterPulls) {
            return {};
        }
        m_unansweredRuns = false;
        m_watchPulls = false;
    }
    // The fault waits for a count above the stored one: armed at 2, reads at 2 are answered
    // normally and the first read at 3 meets the fault.
    if (m_readAfterReturn == ReadAfterReturn::Answered || pulls <= m_readAfterPulls) {
        return {answer};
    }
    // Reset before acting, so the fault strikes a single read. Unanswered is the exception in
    // effect: it turns the pull watch back on and continues through m_unansweredRuns.
    const ReadAfterReturn what = m_readAfterReturn;
    m_readAfterReturn = ReadAfterReturn::Answered;
    m_watchPulls = false;
    switch (what) {
    case ReadAfterReturn::Lost:
        after.action = Action::Unplug;
        return {};
    case ReadAfterReturn::Nacked:
        return {nackFor(request)};
    case ReadAfterReturn::Unanswered:
        m_unansweredRuns = true;
        m_readAfterPulls = pulls;
        m_watchPulls = true;
        return {};
    case ReadAfterReturn::Late:
        after.late = answer;
        return {};
    case ReadAfterReturn::Twice:
        return {answer, answer};
    case ReadAfterReturn::Answered:
        break;
    }
    return {answer};
}

// Closes a download and fills in what respond() reports to the section observer. The section is
// derived from the running status, so both unplug switches must be tested before that status is
// cleared.
void HidSimulatorFirmwareResponder::endStatusLocked(
    const HidSimulatorFrame& request, quint8 status, TargetState& target, After& after)
{
    // Nothing is recorded on this path: the end is missing from statusWrites and endStatus(), and
    // the status stays non-zero.
    if (takeLocked(m_unplugAtEnd, target)) {
        // Lost with the cable: the download stays under way.
        after.action = Action::Unplug;
        return;
    }
    if (takeLocked(m_unplugAfterEnd, target)) {
        after.action = Action::Unplug;
    }
    target.statusWrites.append(status);
    target.end.written = true;
    target.end.status = status;
    // After the selector and the status come a big-endian 16-bit value and then the checksum
    // bytes. For example 0x12 0x34 gives 0x1234, or 4660; with fewer than two bytes the value is 0
    // and the checksum empty.
    const QByteArray rest = request.data.mid(2);
    target.end.value
        = rest.size() >= 2 ? quint16((quint8(rest.at(0)) << 8) | quint8(rest.at(1))) : 0;
    target.end.checksum = rest.mid(2);
    target.status = 0;
    if (&target == &m_main) {
        after.ended = true;
        after.section = Section::Main;
        // It leaves its boot loader once it has taken the main firmware.
        m_mode = Mode::Main;
    } else if (status == kEndMainPreset || status == kEndSubPreset) {
        // A preset end with no stored blocks is not reported to the observer, and first() must not
        // be called on an empty map. The map is sorted, so the first block is the one with the
        // lowest id. Its first three bytes, cut at a zero byte, form the preset id: 'A', 'B', 0
        // gives "AB".
        after.ended = !target.blocks.isEmpty();
        after.section = status == kEndSubPreset ? Section::SubPreset : Section::MainPreset;
        const QByteArray first
            = target.blocks.isEmpty() ? QByteArray() : target.blocks.first().left(kPresetIdLength);
        const int zero = first.indexOf('\0');
        after.presetId = zero < 0 ? first : first.left(zero);
    } else {
        after.ended = true;
        after.section = Section::Dsp;
    }
}

// Selectors 0 and 1 address the main target, 2 and 3 the DSP target; the even one is the status
// and the odd one the blocks. Any other selector gets a Nack.
QList<QByteArray> HidSimulatorFirmwareResponder::firmwareLocked(
    const HidSimulatorFrame& request, int pulls, After& after)
{
    const int selector = request.selector();
    if (selector < kSelectorMainStatus || selector > kSelectorDspBlock) {
        return {nackFor(request)};
    }
    TargetState& target = state(selector < kSelectorDspStatus ? Target::Main : Target::Dsp);
    const bool isStatus = selector == kSelectorMainStatus || selector == kSelectorDspStatus;

    if (isStatus && !isWrite(request)) {
        QByteArray data(1, char(selector));
        if (!m_shortStatusReply) {
            data.append(char(target.status));
        }
        return statusReadLocked(request, ackFor(request, data), target, pulls, after);
    }
    if (isStatus) {
        if (request.data.size() < 2) {
            return {nackFor(request)};
        }
        const quint8 status = quint8(request.data.at(1));
        // The value alone tells an end from a start: 0x02 starts a download, 0x82 ends one.
        if (status >= kFirstEndStatus) {
            // Taken without a reply: the device gets on with flashing.
            endStatusLocked(request, status, target, after);
            return {};
        }
        // Recorded before the check below, so statusWrites also lists starts that were refused. A
        // refused start leaves the running download and its blocks untouched.
        target.statusWrites.append(status);
        if (target.status != 0) {
            return {nackFor(request)};
        }
        target.status = status;
        // Blocks outlive the end of a download so they can be read back; the next accepted start
        // is what discards them.
        target.blocks.clear();
        return {ackFor(request, request.data)};
    }

    if (request.data.size() < 2) {
        return {nackFor(request)};
    }
    const int id = quint8(request.data.at(1));
    // Block reads do not look at the status, so they work during a download and after it.
    if (!isWrite(request)) {
        if (!target.blocks.contains(id)) {
            return {nackFor(request)};
        }
        // A copy, so the inverted first byte (0x0F becomes 0xF0) reaches the host while the stored
        // block stays intact. An empty block does not use up the count.
        QByteArray payload = target.blocks.value(id);
        if (m_corruptBlockReads > 0 && !payload.isEmpty()) {
            --m_corruptBlockReads;
            payload[0] = char(~payload.at(0));
        }
        QByteArray head = request.data.left(2);
        if (m_blockReadsNamingAnother > 0) {
            --m_blockReadsNamingAnother;
            // Block 5 is answered as block 6; 255 wraps to 0 because the id is one byte.
            head[1] = char(id + 1);
        }
        return {ackFor(request, head + payload)};
    }
    QList<QByteArray> answer;
    // Must come before blockWriteAnswerLocked, which replaces m_lastBlockAck. When block 4 is
    // chosen and block 3 was acknowledged last, the host sees the Ack of 3 again and then the
    // answer to 4. A negative number of times repeats this without limit.
    if (id == m_copyAheadOfBlock && m_copyAheadTimes != 0 && !m_lastBlockAck.isEmpty()) {
        if (m_copyAheadTimes > 0) {
            --m_copyAheadTimes;
        }
        if (m_copyForm == AckCopy::OnItsOwn) {
            m_copyOnItsOwn = m_lastBlockAck;
        } else {
            answer.append(m_lastBlockAck);
        }
    }
    const QByteArray own = blockWriteAnswerLocked(request, target, after);
    // An empty answer means the cable is pulled at this block, so no frame of its own is added.
    if (!own.isEmpty()) {
        answer.append(own);
    }
    return answer;
}

// The order of checks matters: a write outside a download is refused without using up a set
// refusal, and a refused block is not stored, so a retry finds the target unchanged.
QByteArray HidSimulatorFirmwareResponder::blockWriteAnswerLocked(
    const HidSimulatorFrame& request, TargetState& target, After& after)
{
    const int id = quint8(request.data.at(1));
    if (target.status == 0) {
        return nackFor(request);
    }
    if (id == m_refusedBlock && m_refusedBlockTimes != 0) {
        if (m_refusedBlockTimes > 0) {
            --m_refusedBlockTimes;
        }
        return nackFor(request);
    }
    // Writing the same id again replaces the earlier bytes.
    target.blocks.insert(id, request.data.mid(2));
    // The block is stored but its Ack is lost, so host and device disagree about it. Ids are 0 to
    // 255, so -1 matches none and disarms the switch.
    if (id == m_unplugAfterBlock && isInSectionLocked(target, m_unplugAfterBlockSection)) {
        m_unplugAfterBlock = -1;
        after.action = Action::Unplug;
        return QByteArray();
    }
    // For selector 0x03 and block 0x07 the forms carry 03 07, 03 01, 03 00, 03 alone, or no data.
    QByteArray data = request.data.left(2);
    switch (m_blockAck) {
    case BlockAck::SelectorAndOne:
        data = request.data.left(1) + char(0x01);
        break;
    case BlockAck::SelectorAndZero:
        data = request.data.left(1) + char(0x00);
        break;
    case BlockAck::SelectorOnly:
        data = request.data.left(1);
        break;
    case BlockAck::NoData:
        data.clear();
        break;
    case BlockAck::SelectorAndId:
        break;
    }
    // Kept for a later repeat ahead of another block; Nacks are not kept. Both targets share this
    // one field.
    m_lastBlockAck = ackFor(request, data);
    return m_lastBlockAck;
}

HidSimulatorFirmwareResponder::TargetState& HidSimulatorFirmwareResponder::state(Target target)
{
    return target == Target::Main ? m_main : m_dsp;
}

const HidSimulatorFirmwareResponder::TargetState& HidSimulatorFirmwareResponder::state(
    Target target) const
{
    return target == Target::Main ? m_main : m_dsp;
}

// Derives the section from the target and its running status. An idle target yields Any, which
// matches only switches set for Any.
HidSimulatorFirmwareResponder::Section HidSimulatorFirmwareResponder::sectionLocked(
    const TargetState& target) const
{
    if (target.status == 0) {
        return Section::Any;
    }
    // Targets are told apart by address, so callers must pass m_main or m_dsp itself, not a copy.
    if (&target == &m_main) {
        return Section::Main;
    }
    switch (target.status) {
    case 0x02:
        return Section::MainPreset;
    case 0x03:
        return Section::SubPreset;
    default:
        return Section::Dsp;
    }
}

bool HidSimulatorFirmwareResponder::isInSectionLocked(
    const TargetState& target, Section section) const
{
    return section == Section::Any || section == sectionLocked(target);
}

// Only the statuses are cleared; blocks, recorded status writes and the last end remain readable.
void HidSimulatorFirmwareResponder::endDownloadsLocked()
{
    m_main.status = 0;
    m_dsp.status = 0;
}

// Sets the state directly, without clearing blocks or recording a write. A non-zero main status
// also changes the device status text, but the observer hears of it only at the next respond() or
// powerCycle().
void HidSimulatorFirmwareResponder::setStatus(Target target, quint8 status)
{
    Lock lock(m_mutex);
    state(target).status = status;
}

quint8 HidSimulatorFirmwareResponder::status(Target target) const
{
    Lock lock(m_mutex);
    return state(target).status;
}

// Returned by value, so the caller's map does not change when later blocks arrive.
QMap<int, QByteArray> HidSimulatorFirmwareResponder::blocks(Target target) const
{
    Lock lock(m_mutex);
    return state(target).blocks;
}

HidSimulatorFirmwareResponder::EndStatus HidSimulatorFirmwareResponder::endStatus(
    Target target) const
{
    Lock lock(m_mutex);
    return state(target).end;
}

QList<quint8> HidSimulatorFirmwareResponder::statusWrites(Target target) const
{
    Lock lock(m_mutex);
    return state(target).statusWrites;
}

void HidSimulatorFirmwareResponder::setMode(Mode mode)
{
    Lock lock(m_mutex);
    m_mode = mode;
}

HidSimulatorFirmwareResponder::Mode HidSimulatorFirmwareResponder::mode() const
{
    Lock lock(m_mutex);
    return m_mode;
}

int HidSimulatorFirmwareResponder::rebootCount() const
{
    Lock lock(m_mutex);
    return m_rebootCount;
}

void HidSimulatorFirmwareResponder::setShortStatusReply(bool on)
{
    Lock lock(m_mutex);
    m_shortStatusReply = on;
}

void HidSimulatorFirmwareResponder::setSilentDeviceStatus(int count)
{
    Lock lock(m_mutex);
    m_silentDeviceStatus = count;
}

void HidSimulatorFirmwareResponder::setBootLockRefused(bool refused)
{
    Lock lock(m_mutex);
    m_bootLockRefused = refused;
}

void HidSimulatorFirmwareResponder::setBootLockAck(BootLockAck form)
{
    Lock lock(m_mutex);
    m_bootLockAck = form;
}

// The mode given here also applies after powerCycle(), whatever the reboot behaviour is.
void HidSimulatorFirmwareResponder::setReboot(Reboot behaviour, int delayMs, Mode modeAfterReboot)
{
    Lock lock(m_mutex);
    m_reboot = behaviour;
    m_rebootDelayMs = delayMs;
    m_modeAfterReboot = modeAfterReboot;
}

void HidSimulatorFirmwareResponder::setUnplugAfterBlock(int blockId, Section section)
{
    Lock lock(m_mutex);
    m_unplugAfterBlock = blockId;
    m_unplugAfterBlockSection = section;
}

void HidSimulatorFirmwareResponder::setUnplugAtEnd(Section section)
{
    arm(m_unplugAtEnd, section);
}

void HidSimulatorFirmwareResponder::setUnplugAfterEnd(Section section)
{
    arm(m_unplugAfterEnd, section);
}

void HidSimulatorFirmwareResponder::setUnplugAtStatusRead(Section section)
{
    arm(m_unplugAtStatusRead, section);
}

// Arming again before the switch has fired replaces its section; it does not queue a second
// firing.
void HidSimulatorFirmwareResponder::arm(SectionSwitch& which, Section section)
{
    Lock lock(m_mutex);
    which.armed = true;
    which.section = section;
}

// Tests and disarms in one step under the caller's lock, so one arming fires once. A target in
// another section leaves the switch armed.
bool HidSimulatorFirmwareResponder::takeLocked(SectionSwitch& which, const TargetState& target)
{
    if (!which.armed || !isInSectionLocked(target, which.section)) {
        return false;
    }
    which.armed = false;
    return true;
}

// A negative pullsSoFar means "from now on". An earlier count lets a pull that has already
// happened qualify: with 2 given and the simulator at 3, the next status read meets the fault. A
// silence still running is cancelled.
void HidSimulatorFirmwareResponder::setStatusReadAfterReturn(ReadAfterReturn what, int pullsSoFar)
{
    // Read before the lock, as respond does.
    const int pulls = pullsSoFar >= 0 ? pullsSoFar : HidSimulator::cablePulls();
    Lock lock(m_mutex);
    m_readAfterReturn = what;
    m_readAfterPulls = pulls;
    m_unansweredRuns = false;
    m_watchPulls = what != ReadAfterReturn::Answered;
}

void HidSimulatorFirmwareResponder::setRebootEndsDownloads(bool ends)
{
    Lock lock(m_mutex);
    m_rebootEndsDownloads = ends;
}

// Ends downloads regardless of m_rebootEndsDownloads and does not add to the reboot count. The
// observer is called after the lock is released, as in respond().
void HidSimulatorFirmwareResponder::powerCycle()
{
    QString status;
    std::function<void(const QString&)> observer;
    {
        Lock lock(m_mutex);
        endDownloadsLocked();
        m_mode = m_modeAfterReboot;
        observer = deviceStatusToTellLocked(status);
    }
    if (observer) {
        observer(status);
    }
}

QString HidSimulatorFirmwareResponder::deviceStatus() const
{
    Lock lock(m_mutex);
    return deviceStatusLocked();
}

void HidSimulatorFirmwareResponder::setDeviceStatusObserver(
    std::function<void(const QString& status)> observer)
{
    Lock lock(m_mutex);
    m_deviceStatusObserver = std::move(observer);
    // The present status counts as already told, so a new observer hears of later changes only.
    m_toldDeviceStatus = deviceStatusLocked();
}

QString HidSimulatorFirmwareResponder::deviceStatusLocked() const
{
    // A running main download reads as boot mode even when m_mode is Main.
    return m_mode == Mode::Boot || m_main.status != 0 ? QStringLiteral("boot mode")
                                                      : QStringLiteral("main mode");
}

// Hands back the observer only when the text differs from the last one told. The new text is noted
// under the lock before the call is made, so two threads cannot both report the same change.
std::function<void(const QString&)> HidSimulatorFirmwareResponder::deviceStatusToTellLocked(
    QString& status)
{
    status = deviceStatusLocked();
    if (!m_deviceStatusObserver || status == m_toldDeviceStatus) {
        return nullptr;
    }
    m_toldDeviceStatus = status;
    return m_deviceStatusObserver;
}

void HidSimulatorFirmwareResponder::setCorruptBlockReads(int count)
{
    Lock lock(m_mutex);
    m_corruptBlockReads = count;
}

void HidSimulatorFirmwareResponder::setSectionObserver(SectionObserver observer)
{
    Lock lock(m_mutex);
    m_sectionObserver = std::move(observer);
}

void HidSimulatorFirmwareResponder::setBlockReadsNameAnotherBlock(int count)
{
    Lock lock(m_mutex);
    m_blockReadsNamingAnother = count;
}

void HidSimulatorFirmwareResponder::setOtherInfoBeforeDeviceStatus(int count)
{
    Lock lock(m_mutex);
    m_otherInfoBeforeDeviceStatus = count;
}

void HidSimulatorFirmwareResponder::setBlockAck(BlockAck form)
{
    Lock lock(m_mutex);
    m_blockAck = form;
}

// A negative number of times refuses the block until this is set again; 0 refuses nothing.
void HidSimulatorFirmwareResponder::setBlockRefused(int blockId, int times)
{
    Lock lock(m_mutex);
    m_refusedBlock = blockId;
    m_refusedBlockTimes = times;
}

void HidSimulatorFirmwareResponder::setAckCopiedAheadOfBlock(int blockId, int times, AckCopy copy)
{
    Lock lock(m_mutex);
    m_copyAheadOfBlock = blockId;
    m_copyAheadTimes = times;
    m_copyForm = copy;
}
