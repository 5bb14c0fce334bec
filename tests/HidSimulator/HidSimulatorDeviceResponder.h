#pragma once

#include "HidSimulatorResponder.h"
#include "hidsimulator_global.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The Zrq device's settings as the device keeps them. An item is addressed by operation code and
// selector (DATA_0) and holds the bytes that follow the selector: a read is answered with the
// selector and those bytes, a write of a writable item with an accepted length replaces them and
// is acknowledged with the request's data; anything else of a modelled operation gets a Nack.
// Frames of operations not modelled here go to the fallback responder.
// Every function is thread-safe: tests set and read the state from any thread.
class HIDSIMULATOR_EXPORT HidSimulatorDeviceResponder : public HidSimulatorResponder
{
public:
    static constexpr int kAnySelector = -1;
    static constexpr int kUntilCleared = -1;

    // What the device sends for one request in place of its own answer; the device then does
    // not act on the request.
    struct ReplyOverride
    {
        enum Kind { NoReply, Nack, Data, Frame };
        Kind kind = NoReply;
        QByteArray bytes;

        static ReplyOverride noReply() { return {NoReply, {}}; }
        static ReplyOverride nack() { return {Nack, {}}; }
        // An Ack of the request carrying these data bytes, DATA_0 first.
        static ReplyOverride data(const QByteArray& bytes) { return {Data, bytes}; }
        // These bytes exactly (HidSimulatorResponder::encodeFrame builds a valid frame).
        static ReplyOverride frame(const QByteArray& bytes) { return {Frame, bytes}; }
    };

    // The defaults of a healthy device in its main mode, unlocked, all values 0; an Ack
    // responder as fallback.
    HidSimulatorDeviceResponder();
    ~HidSimulatorDeviceResponder() override;

    QList<QByteArray> respond(const HidSimulatorFrame& request) override;
    // The settings are kept; the fallback (the firmware side) is switched off and on.
    void powerCycle() override;

    // Null: frames of operations not modelled here get a Nack.
    void setFallback(std::shared_ptr<HidSimulatorResponder> fallback);
    std::shared_ptr<HidSimulatorResponder> fallback() const;

    // The next `times` requests of the operation with that selector (kAnySelector: any), reads
    // and writes alike, get the override. Overrides of one item are used in the order given.
    void overrideReply(
        quint8 operationCode, int selector, const ReplyOverride& reply, int times = 1);
    void clearReplyOverrides();

    // While held, respond() waits: the host's write of the frame does not return, so requests
    // posted meanwhile stay queued in the host. Release before the test ends.
    void setHoldReplies(bool hold);

    // Any item. A writable item accepts writes whose length after the selector lies in
    // [minLength, maxLength] with (length - minLength) a multiple of step.
    void setItem(quint8 operationCode, quint8 selector, const QByteArray& value);
    void defineItem(quint8 operationCode, quint8 selector, const QByteArray& value, bool writable,
        int minLength, int maxLength, int step = 1);
    void removeItem(quint8 operationCode, quint8 selector);
    QByteArray item(quint8 operationCode, quint8 selector) const;
    bool hasItem(quint8 operationCode, quint8 selector) const;

    // Device Info, read only. Texts are sent as Latin-1 bytes, without a terminating zero.
    void setDeviceName(const QString& name);
    void setDeviceType(const QString& type);
    void setMainFwVersion(const QString& version);
    void setDspFwVersion(const QString& version);
    void setPresetFwVersion(const QString& version);
    void setDeviceStatus(const QString& status);
    void setSecurityStatus(const QString& status);
    // Six values, one per input; three per output.
    void setInputMeters(const QByteArray& values);
    void setOutputMeters(const QByteArray& values);
    void setCompressorMeters(const QByteArray& values);

    // Gain Settings: three output gains (writable), three front-panel gains (read only).
    void setOutputGains(const QByteArray& gains);
    QByteArray outputGains() const;
    void setFrontPanelGains(const QByteArray& gains);

    // Delay Settings: three output delays, big-endian on the wire (writable).
    void setOutputDelays(const QList<quint16>& delays);
    QList<quint16> outputDelays() const;

    // Patch Settings: one byte per pre-processing channel (2) and per output (3), writable.
    void setPreProcessingPatch(int channel, quint8 patch);
    quint8 preProcessingPatch(int channel) const;
    void setOutputPatch(int channel, quint8 patch);
    quint8 outputPatch(int channel) const;

    // Eq Settings of a pre-processing channel: on/off, then up to eight four-byte bands,
    // answered as stored (writable).
    void setEq(int channel, bool enabled, const QByteArray& bands);
    // The on/off byte, then the bands.
    QByteArray eq(int channel) const;

    // Compressor Settings of an output: ratio, decay, threshold, on/off byte (writable).
    void setCompressor(int channel, quint8 ratio, quint8 decay, quint8 threshold, quint8 onOff);
    QByteArray compressor(int channel) const;

    // Device Specific Functions: the digital mux status (writable).
    void setDigitalMux(quint8 status);
    quint8 digitalMux() const;

    // Speaker Mode Settings. The presets (selector 0x00, read only): three Latin-1 bytes each,
    // padded with zero bytes. The mode (selector 0x01): the mode byte, then the main and sub
    // variants; a write carries the two variants only and keeps the mode byte.
    void setSpeakerPresets(const QByteArray& mainPreset, const QByteArray& subPreset);
    // One of them, the other kept.
    void setSpeakerPreset(bool sub, const QByteArray& preset);
    void setSpeakerMode(quint8 hwMode, quint8 mainVariant, quint8 subVariant);
    // Mode byte, main variant, sub variant.
    QByteArray speakerMode() const;

    // Security Settings: data [selector, PIN length, PIN bytes]. An unlock (0x00) is answered
    // [0x00, 0x01] and unlocks when the PIN is the device's, else [0x00, 0x00]; a lock (0x01) with
    // the device's PIN locks and is answered [0x01, 0x01], with another PIN [0x01, 0x00]. A frame
    // whose length byte does not match gets a Nack. The lock state is the security status text
    // of Device Info ("locked" or "unlocked"). Unlocked with the PIN "1234" at first.
    void setPin(const QString& pin);
    QString pin() const;
    void setLocked(bool locked);
    bool isLocked() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
