/*
 * Posts reads that differ in their selector byte and turns the replies into signals. Each read
 * slot names the parser for its reply, and the parser passes the expected selector and the signal
 * to emit on to parseText() or parseMeters(). A refused reply to a flagged read leads back to the
 * slot that posted it, so the repeat carries the same flags; meters and device status replies are
 * simply dropped when refused. The security status has its own parser because a well-formed text
 * may still not settle the question.
 */
#include "ZrqController_DeviceInfo.h"

#include "ZrqModel.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"

namespace {

// Each selector serves twice, in the request and as the expected first byte of the reply, so a
// read slot and its parser must use the same constant.
constexpr quint8 kSelectorDeviceType = 0x00;
constexpr quint8 kSelectorDeviceName = 0x01;
constexpr quint8 kSelectorMainFwVersion = 0x03;
constexpr quint8 kSelectorDeviceStatus = 0x04;
constexpr quint8 kSelectorSecurityStatus = 0x05;
constexpr quint8 kSelectorDspFwVersion = 0x0A;
constexpr quint8 kSelectorPresetFwVersion = 0x0B;
constexpr quint8 kSelectorInputMeters = 0x80;
constexpr quint8 kSelectorOutputMeters = 0x81;
constexpr quint8 kSelectorCompressorMeters = 0x86;

// Selector and at least one text byte.
constexpr int kTextMinLength = 2;
// Selector and one value per input (six) or at least one per output (three).
constexpr int kInputMetersLength = 7;
constexpr int kOutputMetersMinLength = 4;

} // namespace

ZrqController_DeviceInfo::ZrqController_DeviceInfo(ZrqRequestProcessor* processor, QObject* parent)
    : ZrqSettingsGroup(processor, QStringLiteral("ZrqController_DeviceInfo"), parent)
{
}

void ZrqController_DeviceInfo::readDeviceName()
{
    // The flag comes back with the reply, where parseText() looks it up to decide on a repeat; no
    // member keeps track of it.
    postRead(buildDeviceInfoReadRequest(kSelectorDeviceName),
        &ZrqController_DeviceInfo::onReadDeviceInfoNameCompleted, ReadFlag_RepostOnFail);
}

void ZrqController_DeviceInfo::readDeviceType()
{
    postRead(buildDeviceInfoReadRequest(kSelectorDeviceType),
        &ZrqController_DeviceInfo::onReadDeviceInfoTypeCompleted, ReadFlag_RepostOnFail);
}

void ZrqController_DeviceInfo::readOutputsMeters()
{
    // Posted without the repost flag, as parseMeters() has no way to read again: a failed sample
    // yields no signal.
    postRead(buildDeviceInfoReadRequest(kSelectorOutputMeters),
        &ZrqController_DeviceInfo::onReadOutputMetersCompleted);
}

void ZrqController_DeviceInfo::readOutputCompressorMeters()
{
    postRead(buildDeviceInfoReadRequest(kSelectorCompressorMeters),
        &ZrqController_DeviceInfo::onReadOutputCompressorMetersCompleted);
}

void ZrqController_DeviceInfo::readInputsMeters()
{
    postRead(buildDeviceInfoReadRequest(kSelectorInputMeters),
        &ZrqController_DeviceInfo::onReadInputMetersCompleted);
}

void ZrqController_DeviceInfo::readMainFwVersion()
{
    postRead(buildDeviceInfoReadRequest(kSelectorMainFwVersion),
        &ZrqController_DeviceInfo::onReadMainFwVersionCompleted,
        ReadFlag_RepostOnFail | ReadFlag_Detached);
}

void ZrqController_DeviceInfo::readDspFwVersion()
{
    postRead(buildDeviceInfoReadRequest(kSelectorDspFwVersion),
        &ZrqController_DeviceInfo::onReadDspFwVersionCompleted,
        ReadFlag_RepostOnFail | ReadFlag_Detached);
}

void ZrqController_DeviceInfo::readPresetFwVersion()
{
    postRead(buildDeviceInfoReadRequest(kSelectorPresetFwVersion),
        &ZrqController_DeviceInfo::onReadPresetFwVersionCompleted,
        ReadFlag_RepostOnFail | ReadFlag_Detached);
}

void ZrqController_DeviceInfo::readDeviceStatus()
{
    postRead(buildDeviceInfoReadRequest(kSelectorDeviceStatus),
        &ZrqController_DeviceInfo::onReadDeviceStatusCompleted);
}

void ZrqController_DeviceInfo::readSecurityStatus(bool repostOnFail)
{
    // The choice travels with the read, so flagged and unflagged reads can be pending together
    // without affecting each other.
    postRead(buildDeviceInfoReadRequest(kSelectorSecurityStatus),
        &ZrqController_DeviceInfo::onReadSecurityStatusCompleted,
        repostOnFail ? ReadFlag_RepostOnFail : ReadFlag_None);
}

void ZrqController_DeviceInfo::onReadDeviceInfoNameCompleted(const Reply& reply)
{
    parseText(reply, kSelectorDeviceName, &ZrqController_DeviceInfo::deviceNameRead,
        &ZrqController_DeviceInfo::readDeviceName);
}

void ZrqController_DeviceInfo::onReadDeviceInfoTypeCompleted(const Reply& reply)
{
    parseText(reply, kSelectorDeviceType, &ZrqController_DeviceInfo::deviceTypeRead,
        &ZrqController_DeviceInfo::readDeviceType);
}

void ZrqController_DeviceInfo::onReadInputMetersCompleted(const Reply& reply)
{
    // Equal minimum and maximum demand exactly seven bytes, which give six values.
    parseMeters(reply, kSelectorInputMeters, kInputMetersLength, kInputMetersLength,
        &ZrqController_DeviceInfo::inputMetersRead);
}

void ZrqController_DeviceInfo::onReadOutputMetersCompleted(const Reply& reply)
{
    // Only the minimum is fixed: four bytes give three values, and a longer reply gives more, so
    // receivers must not assume a count of three.
    parseMeters(reply, kSelectorOutputMeters, kOutputMetersMinLength, kAnyLength,
        &ZrqController_DeviceInfo::outputMetersRead);
}

void ZrqController_DeviceInfo::onReadOutputCompressorMetersCompleted(const Reply& reply)
{
    parseMeters(reply, kSelectorCompressorMeters, kOutputMetersMinLength, kAnyLength,
        &ZrqController_DeviceInfo::outputCompressorMetersRead);
}

void ZrqController_DeviceInfo::onReadMainFwVersionCompleted(const Reply& reply)
{
    parseText(reply, kSelectorMainFwVersion, &ZrqController_DeviceInfo::mainFwVersionRead,
        &ZrqController_DeviceInfo::readMainFwVersion);
}

void ZrqController_DeviceInfo::onReadDspFwVersionCompleted(const Reply& reply)
{
    parseText(reply, kSelectorDspFwVersion, &ZrqController_DeviceInfo::dspFwVersionRead,
        &ZrqController_DeviceInfo::readDspFwVersion);
}

void ZrqController_DeviceInfo::onReadPresetFwVersionCompleted(const Reply& reply)
{
    parseText(reply, kSelectorPresetFwVersion, &ZrqController_DeviceInfo::presetFwVersionRead,
        &ZrqController_DeviceInfo::readPresetFwVersion);
}

void ZrqController_DeviceInfo::onReadDeviceStatusCompleted(const Reply& reply)
{
    // With no slot to read again, a refused status is dropped whatever its flags.
    parseText(reply, kSelectorDeviceStatus, &ZrqController_DeviceInfo::deviceStatusRead, nullptr);
}

void ZrqController_DeviceInfo::onReadSecurityStatusCompleted(const Reply& reply)
{
    if (reply.accepts(kZrqOpDeviceInfo, kTextMinLength, kAnyLength, kSelectorSecurityStatus)) {
        const QString status = reply.data().getStringVal(1, -1);
        // Emitted before the lock state is examined, so receivers also get texts without one,
        // possibly several times while a flagged read is being repeated.
        emit deviceSecurityStatusRead(status);
        // A flagged read waits for the lock state itself: a text that gives none is no answer.
        if (!reply.repostOnFail() || ZrqModel::securityStatusOf(status) != ZrqModel::kUnknownStatus)
            return;
        reply.logRefused("no lock state");
    }
    // Reached by a refused reply and by a text without a lock state. The repeat must pass true:
    // the default would post an unflagged read, and the retries would end after it.
    if (reply.repostOnFail())
        repostRead(reply, [this] { readSecurityStatus(true); });
}

// The signal and the slot come as member pointers, so one body serves every text item. Both
// accepting and refusing happen here; a reply of the selector alone is below the two-byte minimum
// and counts as refused.
void ZrqController_DeviceInfo::parseText(
    const Reply& reply, quint8 selector, TextSignal signal, ReadSlot reread)
{
    if (reply.accepts(kZrqOpDeviceInfo, kTextMinLength, kAnyLength, selector)) {
        // Offset 1 skips the selector: 0x01 0x41 0x42 gives "AB".
        emit(this->*signal)(reply.data().getStringVal(1, -1));
    } else if (reply.repostOnFail() && reread) {
        // Captures the slot pointer by value and leaves the reply out, since the reply is released
        // when the parser returns and the repeat may run later.
        repostRead(reply, [this, reread] { (this->*reread)(); });
    }
}

void ZrqController_DeviceInfo::parseMeters(
    const Reply& reply, quint8 selector, int minLength, int maxLength, MetersSignal signal)
{
    if (!reply.accepts(kZrqOpDeviceInfo, minLength, maxLength, selector))
        return;
    const QByteArray& bytes = reply.data().byteArray();
    QVector<quint8> values;
    // The accepted minimum leaves at least three values after the selector, so the size cannot be
    // negative.
    values.reserve(bytes.size() - 1);
    // Value 0 is the byte at offset 1. The cast keeps the upper half of the range positive: 0xC8
    // is 200, where a signed char would read -56.
    for (int i = 1; i < bytes.size(); ++i)
        values.append(quint8(bytes.at(i)));
    emit(this->*signal)(values);
}
