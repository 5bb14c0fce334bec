/*
 * Answers a host's request frames as the simulated device would, from a table of byte values keyed
 * by operation code and selector. A request passes through respond, which waits while replies are
 * held, then tries the overrides, then the table, and hands operation codes outside the model to a
 * fallback responder. Writes from the host change the same table that the setters fill and the
 * getters read, so a test can prepare state before a request and inspect it afterwards. One mutex
 * guards all of this state, and it is released before the fallback is called.
 */
#include "HidSimulatorDeviceResponder.h"

#include "HidSimulatorAckResponder.h"

#include <QMap>

#include <condition_variable>
#include <mutex>

namespace {

// An absent item reads as an empty array, so the getters that return a single byte give 0 for it
// instead of reading past the end.
quint8 firstByte(const QByteArray& bytes)
{
    return bytes.isEmpty() ? 0 : quint8(bytes.at(0));
}

// Operation codes and command type bit, as the device knows them.
constexpr quint8 kOpDeviceInfo = 0x01;
constexpr quint8 kOpGainSettings = 0x03;
constexpr quint8 kOpDelaySettings = 0x04;
constexpr quint8 kOpPatchSettings = 0x05;
constexpr quint8 kOpEqSettings = 0x06;
constexpr quint8 kOpCompressorSettings = 0x07;
constexpr quint8 kOpSpeakerModeSettings = 0x08;
constexpr quint8 kOpSecuritySettings = 0x09;
constexpr quint8 kOpDeviceSpecificFunctions = 0xFD;
constexpr quint8 kWriteBit = 0x01;

constexpr quint8 kSelectorPreProcessingBase = 0x30;
// The channel number is added to the base: output 2 is selector 0x42.
constexpr quint8 kSelectorOutputBase = 0x40;
constexpr int kPreProcessingChannels = 2;
constexpr int kOutputs = 3;
constexpr int kInputs = 6;
constexpr int kBandLength = 4;
// With the on/off byte in front, the longest EQ value is 1 + 8 * 4 = 33 bytes.
constexpr int kMaxBands = 8;
constexpr quint8 kSelectorSecurityStatus = 0x05;
constexpr quint8 kSelectorSpeakerPresets = 0x00;
constexpr quint8 kSelectorSpeakerMode = 0x01;
constexpr int kPresetIdLength = 3;
constexpr quint8 kSelectorUnlock = 0x00;
constexpr quint8 kSelectorLock = 0x01;
const char kLockedText[] = "locked";
const char kUnlockedText[] = "unlocked";

// Presets are stored side by side at fixed offsets, so each must be exactly three bytes: a longer
// one is cut, a shorter one is filled with zero bytes.
QByteArray presetBytes(const QByteArray& preset)
{
    return preset.left(kPresetIdLength).leftJustified(kPresetIdLength, '\0');
}

// Decides who answers. For a code listed here an unknown selector gets a nack from the table and
// never reaches the fallback, so a new operation code must be added here as well as defined as
// items.
bool isModelled(quint8 operationCode)
{
    switch (operationCode) {
    case kOpDeviceInfo:
    case kOpGainSettings:
    case kOpDelaySettings:
    case kOpPatchSettings:
    case kOpEqSettings:
    case kOpCompressorSettings:
    case kOpSpeakerModeSettings:
    case kOpSecuritySettings:
    case kOpDeviceSpecificFunctions:
        return true;
    default:
        return false;
    }
}

// The operation code is the high byte and the selector the low one, so no two pairs share a key:
// 0x03 and 0x40 give 0x0340.
quint16 itemKey(quint8 operationCode, quint8 selector)
{
    return quint16((operationCode << 8) | selector);
}

quint8 channelSelector(quint8 base, int channel)
{
    return quint8(base + channel);
}

} // namespace

// The methods here take no lock themselves: the caller holds the mutex, which is not recursive,
// across the whole call.
struct HidSimulatorDeviceResponder::Private
{
    // A stored value and the rule for writes that come from the host. The limits do not bind the
    // test's setters, and step is a divisor, so it must stay at least 1.
    struct Item
    {
        QByteArray value;
        bool writable = false;
        int minLength = 0;
        int maxLength = 0;
        int step = 1;

        // The length leaves out the selector byte. For an EQ item (1 to 33, step 4) the lengths 1,
        // 5, 9 and so on up to 33 pass, while 4 fails because (4 - 1) % 4 is 3.
        bool acceptsWrite(int length) const
        {
            return writable && length >= minLength && length <= maxLength
                && (length - minLength) % step == 0;
        }
    };

    // A positive remaining counts down with each use; a negative one never runs out and stays
    // until the overrides are cleared.
    struct Override
    {
        quint8 operationCode = 0;
        int selector = kAnySelector;
        ReplyOverride reply;
        int remaining = 1;
    };

    // Guards everything below.
    mutable std::mutex mutex;
    std::condition_variable holdChanged;
    bool hold = false;
    QMap<quint16, Item> items;
    QList<Override> overrides;
    // Asked only for operation codes outside the model. It may be null, and such requests then get
    // a nack.
    std::shared_ptr<HidSimulatorResponder> fallback = std::make_shared<HidSimulatorAckResponder>();
    QByteArray pin = "1234";

    // Replaces an existing item completely, its value included. A step below 1 is raised to 1,
    // since acceptsWrite divides by it.
    void define(quint8 operationCode, quint8 selector, const QByteArray& value, bool writable,
        int minLength, int maxLength, int step = 1)
    {
        items.insert(itemKey(operationCode, selector),
            Item {value, writable, minLength, maxLength, qMax(step, 1)});
    }

    // Keeps the write rule of an existing item. A missing item is created with the defaults, so
    // the host can read it but not write it.
    void set(quint8 operationCode, quint8 selector, const QByteArray& value)
    {
        items[itemKey(operationCode, selector)].value = value;
    }

    QByteArray value(quint8 operationCode, quint8 selector) const
    {
        return items.value(itemKey(operationCode, selector)).value;
    }

    // The override for the request, used up by one; false when none applies.
    bool takeOverride(const HidSimulatorFrame& request, ReplyOverride* reply)
    {
        // The first match in the order of adding wins, so an earlier override hides a later one
        // for the same request until it is used up.
        for (int i = 0; i < overrides.size(); ++i) {
            Override& entry = overrides[i];
            if (entry.operationCode != request.operationCode
                || (entry.selector != kAnySelector && entry.selector != request.selector())) {
                continue;
            }
            *reply = entry.reply;
            // The reply has been copied out by now, because removeAt ends the life of the element
            // that entry refers to. With remaining 2, the first match leaves 1 and the second
            // removes the override.
            if (entry.remaining > 0 && --entry.remaining == 0)
                overrides.removeAt(i);
            return true;
        }
        return false;
    }

    // The lock state has no flag of its own: it is the text of the security status item, which the
    // host reads like any other device information.
    void setLocked(bool locked)
    {
        set(kOpDeviceInfo, kSelectorSecurityStatus, locked ? kLockedText : kUnlockedText);
    }

    // The data is the selector, the pin's length and the pin, so a four-byte pin makes six bytes
    // with 4 in the second. A wrong pin is still acknowledged, with 0 instead of 1 after the
    // selector, and leaves the lock state as it was; only a malformed request gets a nack.
    QList<QByteArray> answerSecurity(const HidSimulatorFrame& request)
    {
        const QByteArray& data = request.data;
        const quint8 selector = firstByte(data);
        // The size is tested before the second byte is read. An empty pin is well formed: two
        // bytes, the second of them 0.
        const bool wellFormed = (request.commandType & kWriteBit) && data.size() >= 2
            && quint8(data.at(1)) == data.size() - 2
            && (selector == kSelectorUnlock || selector == kSelectorLock);
        if (!wellFormed)
            return {nackFor(request)};
        const bool pinMatches = data.mid(2) == pin;
        if (pinMatches)
            setLocked(selector == kSelectorLock);
        return {ackFor(request, QByteArray(1, char(selector)) + char(pinMatches ? 1 : 0))};
    }

    QList<QByteArray> answer(const HidSimulatorFrame& request)
    {
        // Security requests have no items in the default table, so they must branch off before the
        // lookup, which would refuse them.
        if (request.operationCode == kOpSecuritySettings)
            return answerSecurity(request);
        const int selector = request.selector();
        // A negative selector must not reach the cast: -1 would become 0xFF and could match a real
        // item.
        const auto it = selector < 0 ? items.end()
                                     : items.find(itemKey(request.operationCode, quint8(selector)));
        if (it == items.end())
            return {nackFor(request)};
        // A refused write leaves the stored value untouched.
        if (request.commandType & kWriteBit) {
            QByteArray value = request.data.mid(1);
            if (!it->acceptsWrite(value.size()))
                return {nackFor(request)};
            // The variants alone: the mode byte is the device's.
            if (request.operationCode == kOpSpeakerModeSettings
                && selector == kSelectorSpeakerMode) {
                // The host sends two bytes but the item holds three. With 02 00 00 stored, a write
                // of 01 03 leaves 02 01 03.
                value.prepend(it->value.left(1));
            }
            it->value = value;
            // Echoes the request's data, not the stored value, so the answer to a speaker mode
            // write carries no mode byte.
            return {ackFor(request, request.data)};
        }
        // A read uses only the selector; further bytes in the request are ignored and not sent
        // back.
        return {ackFor(request, request.data.left(1) + it->value)};
    }
};

// Fills the table with the device's initial state. Items defined as not writable answer reads and
// refuse every write from the host.
HidSimulatorDeviceResponder::HidSimulatorDeviceResponder() : d(new Private)
{
    // Only a filler for the read-only items, whose writes are refused before any length is looked
    // at.
    const int any = 255;
    d->define(kOpDeviceInfo, 0x00, "ZRQ", false, 0, any);
    d->define(kOpDeviceInfo, 0x01, "ZRQ-T-U-000001", false, 0, any);
    d->define(kOpDeviceInfo, 0x03, "1.0.0", false, 0, any);
    d->define(kOpDeviceInfo, 0x04, "main mode", false, 0, any);
    d->define(kOpDeviceInfo, 0x05, "unlocked", false, 0, any);
    d->define(kOpDeviceInfo, 0x0A, "1.0.0", false, 0, any);
    d->define(kOpDeviceInfo, 0x0B, "1.0.0", false, 0, any);
    d->define(kOpDeviceInfo, 0x80, QByteArray(kInputs, '\0'), false, 0, any);
    d->define(kOpDeviceInfo, 0x81, QByteArray(kOutputs, '\0'), false, 0, any);
    d->define(kOpDeviceInfo, 0x86, QByteArray(kOutputs, '\0'), false, 0, any);

    d->define(kOpGainSettings, 0x40, QByteArray(kOutputs, '\0'), true, kOutputs, kOutputs);
    d->define(kOpGainSettings, 0x80, QByteArray(kOutputs, '\0'), false, 0, any);
    // Two bytes per output, so a write must carry the delays of all three outputs at once: six
    // bytes.
    d->define(
        kOpDelaySettings, 0x40, QByteArray(2 * kOutputs, '\0'), true, 2 * kOutputs, 2 * kOutputs);
    for (int channel = 0; channel < kPreProcessingChannels; ++channel) {
        const quint8 selector = channelSelector(kSelectorPreProcessingBase, channel);
        d->define(kOpPatchSettings, selector, QByteArray(1, '\0'), true, 1, 1);
        // On/off, then whole bands.
        d->define(kOpEqSettings, selector, QByteArray(1, '\0'), true, 1,
            1 + kMaxBands * kBandLength, kBandLength);
    }
    for (int channel = 0; channel < kOutputs; ++channel) {
        const quint8 selector = channelSelector(kSelectorOutputBase, channel);
        d->define(kOpPatchSettings, selector, QByteArray(1, '\0'), true, 1, 1);
        d->define(kOpCompressorSettings, selector, QByteArray(4, '\0'), true, 4, 4);
    }
    d->define(kOpDeviceSpecificFunctions, 0x00, QByteArray(1, '\0'), true, 1, 1);
    d->define(kOpSpeakerModeSettings, kSelectorSpeakerPresets, "XX0XX0", false, 0, any);
    // Three bytes are stored but a write must have two, since the host cannot change the first.
    d->define(kOpSpeakerModeSettings, kSelectorSpeakerMode, QByteArray(3, '\0'), true, 2, 2);
}

HidSimulatorDeviceResponder::~HidSimulatorDeviceResponder() = default;

// An empty list means that the device stays silent. Blocks the calling thread for as long as
// replies are held.
QList<QByteArray> HidSimulatorDeviceResponder::respond(const HidSimulatorFrame& request)
{
    std::shared_ptr<HidSimulatorResponder> fallback;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        // The wait gives up the mutex, so setters still work while a request is held. The answer
        // is then made from the state at the release, not from that at the request's arrival.
        d->holdChanged.wait(lock, [this] { return !d->hold; });
        ReplyOverride reply;
        // Overrides come before the table and the fallback, so they also work for operation codes
        // outside the model. An overridden write never reaches the table, and its item keeps its
        // value.
        if (d->takeOverride(request, &reply)) {
            switch (reply.kind) {
            case ReplyOverride::NoReply:
                return {};
            case ReplyOverride::Nack:
                return {nackFor(request)};
            case ReplyOverride::Data:
                return {ackFor(request, reply.bytes)};
            case ReplyOverride::Frame:
                // Sent exactly as given, without the ack framing that Data gets, so a test can
                // send any bytes it likes.
                return {reply.bytes};
            }
        }
        if (isModelled(request.operationCode))
            return d->answer(request);
        // The copied pointer keeps the responder alive through the call below even if setFallback
        // replaces it meanwhile.
        fallback = d->fallback;
    }
    // Outside the lock: the fallback may take its time or call back.
    if (!fallback)
        return {nackFor(request)};
    return fallback->respond(request);
}

// Only passes the event on: items, overrides, the hold and the pin all survive a power cycle. The
// pointer is fetched under the lock, but the call runs without it.
void HidSimulatorDeviceResponder::powerCycle()
{
    const std::shared_ptr<HidSimulatorResponder> side = fallback();
    if (side)
        side->powerCycle();
}

// A request already handed to the previous fallback is finished by that one. Null is allowed and
// turns those answers into nacks.
void HidSimulatorDeviceResponder::setFallback(std::shared_ptr<HidSimulatorResponder> fallback)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->fallback = std::move(fallback);
}

std::shared_ptr<HidSimulatorResponder> HidSimulatorDeviceResponder::fallback() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->fallback;
}

// A positive times is the number of matching requests to serve; a negative one serves them until
// clearReplyOverrides.
void HidSimulatorDeviceResponder::overrideReply(
    quint8 operationCode, int selector, const ReplyOverride& reply, int times)
{
    // An entry stored with 0 would never be removed by takeOverride, which counts down only from
    // positive numbers, so it would last forever instead of not applying.
    if (times == 0)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->overrides.append(Private::Override {operationCode, selector, reply, times});
}

void HidSimulatorDeviceResponder::clearReplyOverrides()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->overrides.clear();
}

// The flag changes under the mutex so that a thread about to wait in respond cannot miss it. All
// waiters are woken, as several requests may be held at once.
void HidSimulatorDeviceResponder::setHoldReplies(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->hold = hold;
    }
    d->holdChanged.notify_all();
}

// Checks neither the length nor whether the item is writable; those rules are for the host's
// writes.
void HidSimulatorDeviceResponder::setItem(
    quint8 operationCode, quint8 selector, const QByteArray& value)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->set(operationCode, selector, value);
}

void HidSimulatorDeviceResponder::defineItem(quint8 operationCode, quint8 selector,
    const QByteArray& value, bool writable, int minLength, int maxLength, int step)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->define(operationCode, selector, value, writable, minLength, maxLength, step);
}

// Later requests for the item get a nack if its operation code is modelled; they do not go to the
// fallback.
void HidSimulatorDeviceResponder::removeItem(quint8 operationCode, quint8 selector)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->items.remove(itemKey(operationCode, selector));
}

// Empty for a missing item as well as for an empty value; hasItem tells the two apart.
QByteArray HidSimulatorDeviceResponder::item(quint8 operationCode, quint8 selector) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->value(operationCode, selector);
}

bool HidSimulatorDeviceResponder::hasItem(quint8 operationCode, quint8 selector) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->items.contains(itemKey(operationCode, selector));
}

void HidSimulatorDeviceResponder::setDeviceName(const QString& name)
{
    setItem(kOpDeviceInfo, 0x01, name.toLatin1());
}

void HidSimulatorDeviceResponder::setDeviceType(const QString& type)
{
    setItem(kOpDeviceInfo, 0x00, type.toLatin1());
}

void HidSimulatorDeviceResponder::setMainFwVersion(const QString& version)
{
    setItem(kOpDeviceInfo, 0x03, version.toLatin1());
}

void HidSimulatorDeviceResponder::setDspFwVersion(const QString& version)
{
    setItem(kOpDeviceInfo, 0x0A, version.toLatin1());
}

void HidSimulatorDeviceResponder::setPresetFwVersion(const QString& version)
{
    setItem(kOpDeviceInfo, 0x0B, version.toLatin1());
}

void HidSimulatorDeviceResponder::setDeviceStatus(const QString& status)
{
    setItem(kOpDeviceInfo, 0x04, status.toLatin1());
}

// Writes the same item as setLocked but takes any text; isLocked is true only for exactly
// "locked".
void HidSimulatorDeviceResponder::setSecurityStatus(const QString& status)
{
    setItem(kOpDeviceInfo, 0x05, status.toLatin1());
}

void HidSimulatorDeviceResponder::setInputMeters(const QByteArray& values)
{
    setItem(kOpDeviceInfo, 0x80, values);
}

void HidSimulatorDeviceResponder::setOutputMeters(const QByteArray& values)
{
    setItem(kOpDeviceInfo, 0x81, values);
}

void HidSimulatorDeviceResponder::setCompressorMeters(const QByteArray& values)
{
    setItem(kOpDeviceInfo, 0x86, values);
}

void HidSimulatorDeviceResponder::setOutputGains(const QByteArray& gains)
{
    setItem(kOpGainSettings, 0x40, gains);
}

// Includes gains written by the host, since its writes land in this same item.
QByteArray HidSimulatorDeviceResponder::outputGains() const
{
    return item(kOpGainSettings, 0x40);
}

// Kept apart from the output gains under its own selector, and by default the host can only read
// it.
void HidSimulatorDeviceResponder::setFrontPanelGains(const QByteArray& gains)
{
    setItem(kOpGainSettings, 0x80, gains);
}

// High byte first: a delay of 300 (0x012C) is stored as 01 2C.
void HidSimulatorDeviceResponder::setOutputDelays(const QList<quint16>& delays)
{
    QByteArray value;
    for (const quint16 delay : delays) {
        value.append(char(delay >> 8));
        value.append(char(delay & 0xFF));
    }
    setItem(kOpDelaySettings, 0x40, value);
}

QList<quint16> HidSimulatorDeviceResponder::outputDelays() const
{
    const QByteArray value = item(kOpDelaySettings, 0x40);
    QList<quint16> delays;
    // An odd byte at the end is ignored. The casts to quint8 keep a byte of 0x80 or more from
    // being widened as a negative number and spoiling the high byte.
    for (int i = 0; i + 1 < value.size(); i += 2)
        delays.append(quint16((quint8(value.at(i)) << 8) | quint8(value.at(i + 1))));
    return delays;
}

void HidSimulatorDeviceResponder::setPreProcessingPatch(int channel, quint8 patch)
{
    setItem(kOpPatchSettings, channelSelector(kSelectorPreProcessingBase, channel),
        QByteArray(1, char(patch)));
}

quint8 HidSimulatorDeviceResponder::preProcessingPatch(int channel) const
{
    return firstByte(item(kOpPatchSettings, channelSelector(kSelectorPreProcessingBase, channel)));
}

void HidSimulatorDeviceResponder::setOutputPatch(int channel, quint8 patch)
{
    setItem(kOpPatchSettings, channelSelector(kSelectorOutputBase, channel),
        QByteArray(1, char(patch)));
}

quint8 HidSimulatorDeviceResponder::outputPatch(int channel) const
{
    return firstByte(item(kOpPatchSettings, channelSelector(kSelectorOutputBase, channel)));
}

// The bands are stored as given, without a check that they are whole.
void HidSimulatorDeviceResponder::setEq(int channel, bool enabled, const QByteArray& bands)
{
    setItem(kOpEqSettings, channelSelector(kSelectorPreProcessingBase, channel),
        QByteArray(1, enabled ? '\x01' : '\x00') + bands);
}

// Starts with the on/off byte, so the bands begin at index 1.
QByteArray HidSimulatorDeviceResponder::eq(int channel) const
{
    return item(kOpEqSettings, channelSelector(kSelectorPreProcessingBase, channel));
}

void HidSimulatorDeviceResponder::setCompressor(
    int channel, quint8 ratio, quint8 decay, quint8 threshold, quint8 onOff)
{
    QByteArray value;
    value.append(char(ratio));
    value.append(char(decay));
    value.append(char(threshold));
    value.append(char(onOff));
    setItem(kOpCompressorSettings, channelSelector(kSelectorOutputBase, channel), value);
}

QByteArray HidSimulatorDeviceResponder::compressor(int channel) const
{
    return item(kOpCompressorSettings, channelSelector(kSelectorOutputBase, channel));
}

void HidSimulatorDeviceResponder::setDigitalMux(quint8 status)
{
    setItem(kOpDeviceSpecificFunctions, 0x00, QByteArray(1, char(status)));
}

quint8 HidSimulatorDeviceResponder::digitalMux() const
{
    return firstByte(item(kOpDeviceSpecificFunctions, 0x00));
}

void HidSimulatorDeviceResponder::setSpeakerPresets(
    const QByteArray& mainPreset, const QByteArray& subPreset)
{
    setItem(kOpSpeakerModeSettings, kSelectorSpeakerPresets,
        presetBytes(mainPreset) + presetBytes(subPreset));
}

// Holds the lock from the read to the write, so no request can change the other preset in between.
// It uses the private value and set because item and setItem would lock the same mutex again.
void HidSimulatorDeviceResponder::setSpeakerPreset(bool sub, const QByteArray& preset)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Cut or filled to exactly six bytes, so that the replacement keeps its place even if the item
    // was missing or had another length.
    QByteArray value = d->value(kOpSpeakerModeSettings, kSelectorSpeakerPresets)
                           .leftJustified(2 * kPresetIdLength, '\0', true);
    // With "XX0XX0" stored, setting the sub preset to "AB1" gives "XX0AB1".
    value.replace(sub ? kPresetIdLength : 0, kPresetIdLength, presetBytes(preset));
    d->set(kOpSpeakerModeSettings, kSelectorSpeakerPresets, value);
}

void HidSimulatorDeviceResponder::setSpeakerMode(
    quint8 hwMode, quint8 mainVariant, quint8 subVariant)
{
    QByteArray value;
    value.append(char(hwMode));
    value.append(char(mainVariant));
    value.append(char(subVariant));
    setItem(kOpSpeakerModeSettings, kSelectorSpeakerMode, value);
}

QByteArray HidSimulatorDeviceResponder::speakerMode() const
{
    return item(kOpSpeakerModeSettings, kSelectorSpeakerMode);
}

// Takes effect from the next security request. The request gives the pin's length in one byte, so
// a pin longer than 255 bytes can never match.
void HidSimulatorDeviceResponder::setPin(const QString& pin)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->pin = pin.toLatin1();
}

QString HidSimulatorDeviceResponder::pin() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return QString::fromLatin1(d->pin);
}

// Changes the state directly, without the pin that the host has to send.
void HidSimulatorDeviceResponder::setLocked(bool locked)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->setLocked(locked);
}

bool HidSimulatorDeviceResponder::isLocked() const
{
    return item(kOpDeviceInfo, kSelectorSecurityStatus) == kLockedText;
}
