#pragma once

#include <QtGlobal>

// Settings of the device link that the link chooses itself.
namespace ZrqLinkConstants {

// How long the reply of an attempt that timed out is owed, in milliseconds from its time-out,
// when no frame is taken for it and the device answers no later request of its operation. It
// matters only for replies that carry nothing to tell them from another request's (any other
// answers its own request alone, however late). No bound is given on how late the device may
// answer, and it is known to be busy for long stretches: the fixed wait after a main firmware
// upload (up to 42 s for 256 blocks), the device status poll after a DSP or preset upload (about
// a minute). A reply really lost costs at most one retry however long it is owed, so the bound
// stays well above those.
constexpr qint64 kOwedReplyLapseMs = 120000;

// Names of the link's threads as the system shows them (at most 15 characters): the thread
// that runs the request processor, the link monitor's and the HID listener's.
constexpr const char* kProcessorThreadName = "ZrqProcessor";
constexpr const char* kMonitorThreadName = "ZrqMonitor";
constexpr const char* kListenerThreadName = "HidListener";

} // namespace ZrqLinkConstants
