#pragma once

#include "HidSimulatorFirmwareResponder.h"
#include "hidsimulator_global.h"

#include <QByteArray>
#include <QString>

#include <memory>

class HidSimulatorBackend;
class HidSimulatorDeviceResponder;

// Devices the simulator can start with when it is preloaded under the program: chosen by
// ZRQ_SIM_PROFILE ("unlocked", "locked", "mismatch", "boot", "absent", "hwmode"), with
// ZRQ_SIM_NAME for the device name, ZRQ_SIM_PLUG_MS for the delay before the device is plugged in
// and ZRQ_SIM_UNPLUG_MS for the delay before it is unplugged ("absent" with a plug delay: an
// unlocked device that comes later). A cable pulled during an upload: ZRQ_SIM_UNPLUG_AT_BLOCK names
// the firmware block whose write unplugs it (its id, in whichever section comes first, or a
// section and an id, such as "dsp:30"; see blockAt), ZRQ_SIM_UNPLUG_AT_END the section whose end
// status is lost as it does ("main", "dsp", "main-preset", "sub-preset"), ZRQ_SIM_UNPLUG_AFTER_END
// the section whose end status is taken just before it does, ZRQ_SIM_UNPLUG_AT_STATUS_READ the
// section whose status read after its blocks is lost as it does, ZRQ_SIM_UNPLUG_AT_FRAME the
// number (from 1) of the frame whose write does. Every pull follows one cable plan
// (HidSimulator::setCablePlan): ZRQ_SIM_REPLUG_MS plugs the device in again that long after each
// pull; with one of those switches, ZRQ_SIM_UNPLUG_MS pulls it once more, that long after it came
// back; ZRQ_SIM_POWER_OFF_AT_PULL=n makes the n-th pull (from 1) a power cut as well, so that the
// device comes back switched off and on, its downloads ended. ZRQ_SIM_READ_AFTER_RETURN tells
// what the first firmware status read after a pull's return gets: "lost" (the cable goes with
// it), "nack", "silent" (no answer until the cable goes again), "late" or "twice".
// ZRQ_SIM_TRANSCRIPT names a file that receives every frame the device gets, a line each: its
// elapsedUs, a blank, its bytes in hex. The meters move unless ZRQ_SIM_METERS is "still". The
// speaker-mode switch is in its user position, so that settings can be edited, except with
// "hwmode" (its hardware position). A preset uploaded to the device is the one it reports
// afterwards; a main or DSP firmware section it takes, the version of the program's built-in
// image. With ZRQ_SIM_PROFILE set the simulator keeps no record of frames and reports (see
// HidSimulator). Without it the simulator starts empty, as the tests expect. Tests may set up a
// device of their own as a profile would (profileFor, configureDevice).
namespace HidSimulatorProfiles {

struct Profile
{
    bool present = true;
    QString name = QStringLiteral("ZRQ-T-U-123456");
    // Device status text: "main mode" or "boot mode".
    QString deviceStatus = QStringLiteral("main mode");
    // The versions of the built-in firmware image.
    QString mainVersion = QStringLiteral("2.11");
    QString dspVersion = QStringLiteral("2.11");
    QString presetVersion = QStringLiteral("2.11/2.11");
    bool locked = false;
    // The speaker-mode switch in its hardware position: the device's settings cannot be edited.
    bool hardwareMode = false;
    QString pin = QStringLiteral("1234");
    int plugDelayMs = 0;
};

// The profile of that name with the overrides applied; false for an unknown name.
HIDSIMULATOR_EXPORT bool profileFor(const QString& profileName, const QString& nameOverride,
    const QString& plugDelayMs, Profile* profile);

// Gives the device the profile's settings, and a firmware side (as its fallback) that takes
// uploads, comes back in its main mode after a reboot and hands an uploaded preset to the device;
// that firmware side.
HIDSIMULATOR_EXPORT std::shared_ptr<HidSimulatorFirmwareResponder> configureDevice(
    const std::shared_ptr<HidSimulatorDeviceResponder>& device, const Profile& profile);

using Section = HidSimulatorFirmwareResponder::Section;

// The versions of an image's main and DSP firmware sections, as the program shows them; empty
// where the image has none.
struct ImageVersions
{
    QString main;
    QString dsp;
};
HIDSIMULATOR_EXPORT ImageVersions imageVersions(const QByteArray& image);

// A section by its name: "main", "dsp", "main-preset" or "sub-preset"; false for another.
HIDSIMULATOR_EXPORT bool sectionNamed(const QString& name, Section* section);
// A block as ZRQ_SIM_UNPLUG_AT_BLOCK names it: an id from 0 to 255 (in any section), or a section
// and an id joined by ':' ("main-preset:1"); false for anything else.
HIDSIMULATOR_EXPORT bool blockAt(const QString& text, int* blockId, Section* section);

// Meter bytes at a point in time: they move between 0 and 100 so that a person sees the link work.
QByteArray meterValues(int count, qint64 elapsedMs);

// Installs the device of ZRQ_SIM_PROFILE, when set, in a backend that is being made.
void applyFromEnvironment(HidSimulatorBackend& backend);

} // namespace HidSimulatorProfiles
