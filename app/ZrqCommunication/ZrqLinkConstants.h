#pragma once

// Settings of the device link that the link chooses itself.
namespace ZrqLinkConstants {

// How long the reply of a request that timed out is still awaited, in reply time-outs after its
// own: a frame of its kind that comes meanwhile is taken for it rather than for the answer of a
// later request. A reply later than that is taken for lost. The longer, the more requests of its
// kind that follow a lost reply cost a retry.
constexpr int kLateReplyWindowTimeouts = 1;

// Names of the link's threads as the system shows them (at most 15 characters): the thread
// that runs the request processor, the link monitor's and the HID listener's.
constexpr const char* kProcessorThreadName = "ZrqProcessor";
constexpr const char* kMonitorThreadName = "ZrqMonitor";
constexpr const char* kListenerThreadName = "HidListener";

} // namespace ZrqLinkConstants
