#!/usr/bin/env bash
# Test support: builds the program as run.sh does and starts it against the simulated device,
# for a look at the program without hardware. ZRQ_SIM_PROFILE chooses the device (unlocked,
# locked, mismatch, boot, hwmode, absent; unlocked when not given), ZRQ_SIM_NAME its name,
# ZRQ_SIM_PLUG_MS the delay before it is plugged in, ZRQ_SIM_UNPLUG_MS the delay before it is
# unplugged, ZRQ_SIM_REPLUG_MS the delay before it comes back after each unplug,
# ZRQ_SIM_UNPLUG_AT_BLOCK the firmware block at which it is unplugged (an id, or a section and an
# id such as dsp:30), ZRQ_SIM_UNPLUG_AT_END the section whose end status is lost as it is,
# ZRQ_SIM_UNPLUG_AFTER_END the section whose end status it takes just before,
# ZRQ_SIM_UNPLUG_AT_STATUS_READ the section whose status read after its blocks is lost as it is,
# ZRQ_SIM_UNPLUG_AT_FRAME the frame at which it is (with one of these, ZRQ_SIM_UNPLUG_MS unplugs
# it once more after its return), ZRQ_SIM_POWER_OFF_AT_PULL the unplug (from 1) that also switches
# it off and on, ZRQ_SIM_READ_AFTER_RETURN what the first firmware status read after a return gets
# (lost, nack, silent, late, twice), and ZRQ_SIM_TRANSCRIPT a file that receives every frame the
# device gets (the README has the details).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
install_missing_packages

# The plain build: the sanitizer build's libraries need their runtime loaded first.
build="$root/build"
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target orvi-quil HidSimulator

export ZRQ_SIM_PROFILE="${ZRQ_SIM_PROFILE:-unlocked}"
export LD_PRELOAD="$build/lib/libHidSimulator.so${LD_PRELOAD:+:$LD_PRELOAD}"
exec "$build/bin/orvi-quil" "$@"
