#pragma once

#include <QByteArray>
#include <QString>

class HidSimulatorBackend;
class HidSimulatorDeviceResponder;

// Devices the simulator can start with when it is preloaded under the program: chosen by
// ZRQ_SIM_PROFILE ("unlocked", "locked", "mismatch", "boot", "absent"), with ZRQ_SIM_NAME for
// the device name, ZRQ_SIM_PLUG_MS for the delay before the device is plugged in and
// ZRQ_SIM_UNPLUG_MS for the delay before it is unplugged ("absent" with a plug delay: an unlocked
// device that comes later), ZRQ_SIM_UNPLUG_AT_BLOCK for the id of the firmware block whose write
// unplugs it for good (a cable pulled during an upload). ZRQ_SIM_TRANSCRIPT names a file that
// receives every frame the device gets, a line each: its elapsedUs, a blank, its bytes in hex.
// The meters move unless ZRQ_SIM_METERS is "still".
// Without ZRQ_SIM_PROFILE the simulator starts empty, as the tests expect. Internal to the
// library.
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
    QString pin = QStringLiteral("1234");
    int plugDelayMs = 0;
};

// The profile of that name with the overrides applied; false for an unknown name.
bool profileFor(const QString& profileName, const QString& nameOverride, const QString& plugDelayMs,
    Profile* profile);

// Meter bytes at a point in time: they move between 0 and 100 so that a person sees the link work.
QByteArray meterValues(int count, qint64 elapsedMs);

// Installs the device of ZRQ_SIM_PROFILE, when set, in a backend that is being made.
void applyFromEnvironment(HidSimulatorBackend& backend);

} // namespace HidSimulatorProfiles
