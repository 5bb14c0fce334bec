#pragma once

#include "HidSimulatorResponder.h"
#include "hidsimulator_global.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// The device's firmware side: the Device Firmware exchanges of the main and DSP targets, the
// boot lock and reboot (Null Command read and write) and the device status (Device Info item
// 0x04). Any other frame gets no answer (an empty list), so a responder for the rest of the
// device may forward the frames that handles() accepts. Its state may be read and set from any
// thread.
class HIDSIMULATOR_EXPORT HidSimulatorFirmwareResponder : public HidSimulatorResponder
{
public:
    // Status selectors 0x00 and 0x02, block selectors 0x01 and 0x03.
    enum class Target { Main, Dsp };
    // What the device status reports: "boot mode" or "main mode".
    enum class Mode { Boot, Main };
    enum class Reboot {
        // Unplugged at once, plugged in again after the reboot delay in the mode after reboot.
        ReturnsAfterDelay,
        // The request is taken and nothing happens.
        Ignored,
        // Unplugged for good.
        NeverReturns,
    };

    // What a target's download under way brings: told by the target and its start status (0x01
    // on the main target, 0x01, 0x02 or 0x03 on the DSP target).
    enum class Section { Any, Main, Dsp, MainPreset, SubPreset };

    // What the last end status written to a target carried.
    struct EndStatus
    {
        bool written = false;
        quint8 status = 0;
        quint16 value = 0;
        QByteArray checksum;
    };

    static constexpr quint8 kOpNullCommand = 0x00;
    static constexpr quint8 kOpDeviceInfo = 0x01;
    static constexpr quint8 kOpDeviceFirmware = 0x02;
    static constexpr quint8 kDeviceStatusItem = 0x04;
    static constexpr int kDefaultRebootDelayMs = 300;

    // Device Firmware frames, Null Command frames and Device Info reads of item 0x04.
    static bool handles(const HidSimulatorFrame& frame);

    QList<QByteArray> respond(const HidSimulatorFrame& request) override;

    // Device state. A status read answers [selector, status]. A start status (below 0x80)
    // written to an idle target (status 0) makes it busy with that status and forgets its
    // blocks; written to a busy one it is refused with a Nack. An end status (0x80 and above)
    // records its value and checksum bytes and makes the target idle. Blocks are taken only
    // while the target is busy and are kept by their id byte; a block read answers
    // [selector, id, payload], a Nack for a block never written.
    void setStatus(Target target, quint8 status);
    quint8 status(Target target) const;
    QMap<int, QByteArray> blocks(Target target) const;
    EndStatus endStatus(Target target) const;
    // Every status written to the target, refused ones included, oldest first.
    QList<quint8> statusWrites(Target target) const;
    // The mode the device runs in: the boot lock holds it in its boot loader, and the main
    // firmware's end status, taken, lets it leave. The device status reports "boot mode" while
    // it is in its boot loader or its main target holds a download under way (its main firmware
    // cannot run then), else "main mode".
    void setMode(Mode mode);
    Mode mode() const;
    QString deviceStatus() const;
    // Called, outside the responder's lock, with the device status text whenever an exchange or a
    // power cycle has changed it.
    void setDeviceStatusObserver(std::function<void(const QString& status)> observer);
    int rebootCount() const;

    // Options.
    // The status read answers [selector] alone.
    void setShortStatusReply(bool on);
    // The next `count` device status reads get no answer (-1: every one).
    void setSilentDeviceStatus(int count);
    // The boot lock is refused with a Nack instead of the 6-byte acknowledgement.
    void setBootLockRefused(bool refused);
    // What the boot lock's acknowledgement carries: no data (the 6-byte acknowledgement, the
    // default), or one data byte (0x01, as a boot loader's status or version byte).
    enum class BootLockAck { NoData, OneByte };
    void setBootLockAck(BootLockAck form);
    void setReboot(
        Reboot behaviour, int delayMs = kDefaultRebootDelayMs, Mode modeAfterReboot = Mode::Boot);
    // The next block write with that id byte, in a download of that section, is stored, not
    // answered, and the device's cable is pulled (HidSimulator::unplugByFault: the cable plan
    // follows; by default the cable stays out) (-1: never).
    void setUnplugAfterBlock(int blockId, Section section = Section::Any);
    // The next end status of that section's download is lost as the cable is pulled (as
    // above): the target keeps its download under way.
    void setUnplugAtEnd(Section section);
    // The next end status of that section's download is taken, and the cable is pulled right
    // after it (as above): the target's download has ended.
    void setUnplugAfterEnd(Section section);
    // The next firmware status read of that section's target while its download is under way is
    // lost as the cable is pulled (as above): after the section's blocks, the read that closes
    // their run.
    void setUnplugAtStatusRead(Section section);
    // What the first firmware status read (of either target) gets once the cable has been
    // pulled by the simulator's own switches after this call (HidSimulator::cablePulls counts
    // those pulls): its answer (the default), nothing as it is lost with the cable pulled again
    // (as above), a Nack, no answer to it nor to any status read after it until the cable is
    // pulled again, its answer kLateAnswerMs late, or its answer twice. pullsSoFar: the pulls
    // counted so far, for a caller that may not call the simulator (the backend being made);
    // -1 reads them.
    enum class ReadAfterReturn { Answered, Lost, Nacked, Unanswered, Late, Twice };
    static constexpr int kLateAnswerMs = 450;
    void setStatusReadAfterReturn(ReadAfterReturn what, int pullsSoFar = -1);
    // A reboot the device takes (not Reboot::Ignored) ends the download under way on every
    // target, as a boot loader starting afresh holds none (the default); off: the targets keep
    // their status through it.
    void setRebootEndsDownloads(bool ends);
    // The device switched off and on: its downloads end and it starts in the mode after a
    // reboot. The cable is the caller's: this changes only what the device holds.
    void powerCycle() override;
    // The next `count` block reads answer a payload whose first byte is inverted.
    void setCorruptBlockReads(int count);
    // Called, outside the responder's lock, when a section's end status reaches its target: with
    // the section, which the end status tells (0x81 on the main target: Main, on the DSP
    // target: Dsp; 0x82: MainPreset; 0x83: SubPreset), and for a preset its id, the first three
    // bytes of its lowest block up to a zero byte.
    using SectionObserver = std::function<void(Section section, const QByteArray& presetId)>;
    void setSectionObserver(SectionObserver observer);
    // The next `count` block reads answer with the next block's id byte in front of the payload
    // asked for.
    void setBlockReadsNameAnotherBlock(int count);
    // The next `count` device status reads are answered first with a late reply to another
    // Device Info read (item 0x03, the main firmware version "2.11"), then their own reply.
    void setOtherInfoBeforeDeviceStatus(int count);
    // What the Ack of a block write carries, which the protocol leaves open: the selector and the
    // block's id byte (the default), the selector and 0x01 (the form of the unlock's Ack, its
    // result), the selector and 0x00, the selector alone, or no data at all.
    enum class BlockAck { SelectorAndId, SelectorAndOne, SelectorAndZero, SelectorOnly, NoData };
    void setBlockAck(BlockAck form);
    // The next `times` writes of the block with that id byte are refused with a Nack, and the
    // block is not stored (-1: every one).
    void setBlockRefused(int blockId, int times = 1);
    // The answer to the next `times` writes of the block with that id byte comes behind a copy
    // of the Ack last sent for a block write (-1: every one): in the same answer, or sent on its
    // own as the block arrives, ahead of the answer (which an answer latency then keeps apart).
    enum class AckCopy { InTheAnswer, OnItsOwn };
    void setAckCopiedAheadOfBlock(int blockId, int times = 1, AckCopy copy = AckCopy::InTheAnswer);

private:
    struct TargetState
    {
        quint8 status = 0;
        QMap<int, QByteArray> blocks;
        EndStatus end;
        QList<quint8> statusWrites;
    };

    // What respond does once the lock is released.
    enum class Action { None, Unplug, Reboot };

    // What respond does, or tells, once the lock is released.
    struct After
    {
        Action action = Action::None;
        // A section whose end status was taken, for the observer.
        bool ended = false;
        Section section = Section::Any;
        QByteArray presetId;
        // An answer sent kLateAnswerMs later.
        QByteArray late;
    };

    // pulls: HidSimulator::cablePulls(), read before the lock where a switch needs it, else -1.
    QList<QByteArray> respondLocked(const HidSimulatorFrame& request, int pulls, After& after);
    QList<QByteArray> firmwareLocked(const HidSimulatorFrame& request, int pulls, After& after);
    // The answer to a status read of the target, or what the switches make of it.
    QList<QByteArray> statusReadLocked(const HidSimulatorFrame& request, const QByteArray& answer,
        TargetState& target, int pulls, After& after);
    // The end status written to the target; its answer (none, or the cable pulled).
    void endStatusLocked(
        const HidSimulatorFrame& request, quint8 status, TargetState& target, After& after);
    // A block write's answer: the Ack in the form set, a Nack, or nothing (an unplug).
    QByteArray blockWriteAnswerLocked(
        const HidSimulatorFrame& request, TargetState& target, After& after);
    TargetState& state(Target target);
    const TargetState& state(Target target) const;
    // The section of the download under way on that target; Any when none runs.
    Section sectionLocked(const TargetState& target) const;
    // Whether a switch set for that section (Any: every one) applies to the target's download.
    bool isInSectionLocked(const TargetState& target, Section section) const;
    void endDownloadsLocked();
    QString deviceStatusLocked() const;
    // The observer and the text to tell it, when the text changed since it was last told.
    std::function<void(const QString&)> deviceStatusToTellLocked(QString& status);

    // A switch that acts once, at a step of a section's download.
    struct SectionSwitch
    {
        bool armed = false;
        Section section = Section::Any;
    };
    void arm(SectionSwitch& which, Section section);
    // True, and disarmed, when it is armed for the target's download.
    bool takeLocked(SectionSwitch& which, const TargetState& target);

    mutable std::mutex m_mutex;
    TargetState m_main;
    TargetState m_dsp;
    Mode m_mode = Mode::Main;
    int m_rebootCount = 0;
    bool m_shortStatusReply = false;
    int m_silentDeviceStatus = 0;
    bool m_bootLockRefused = false;
    BootLockAck m_bootLockAck = BootLockAck::NoData;
    Reboot m_reboot = Reboot::ReturnsAfterDelay;
    int m_rebootDelayMs = kDefaultRebootDelayMs;
    Mode m_modeAfterReboot = Mode::Boot;
    int m_unplugAfterBlock = -1;
    Section m_unplugAfterBlockSection = Section::Any;
    SectionSwitch m_unplugAtEnd;
    SectionSwitch m_unplugAfterEnd;
    SectionSwitch m_unplugAtStatusRead;
    ReadAfterReturn m_readAfterReturn = ReadAfterReturn::Answered;
    // The pulls counted when the switch was set; while Unanswered runs, those at its first read.
    int m_readAfterPulls = 0;
    bool m_unansweredRuns = false;
    // Whether respond reads HidSimulator::cablePulls() for the switch above.
    std::atomic<bool> m_watchPulls {false};
    bool m_rebootEndsDownloads = true;
    int m_corruptBlockReads = 0;
    SectionObserver m_sectionObserver;
    std::function<void(const QString&)> m_deviceStatusObserver;
    // The device status text last told to the observer.
    QString m_toldDeviceStatus;
    int m_blockReadsNamingAnother = 0;
    int m_otherInfoBeforeDeviceStatus = 0;
    BlockAck m_blockAck = BlockAck::SelectorAndId;
    int m_refusedBlock = -1;
    int m_refusedBlockTimes = 0;
    int m_copyAheadOfBlock = -1;
    int m_copyAheadTimes = 0;
    AckCopy m_copyForm = AckCopy::InTheAnswer;
    // A copy to send on its own once the lock is released.
    QByteArray m_copyOnItsOwn;
    QByteArray m_lastBlockAck;
};
