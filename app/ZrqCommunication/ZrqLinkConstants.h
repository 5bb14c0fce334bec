#pragma once

// Settings of the device link that the link chooses itself.
namespace ZrqLinkConstants {

// Names of the link's threads as the system shows them (at most 15 characters): the thread
// that runs the request processor, the link monitor's and the HID listener's.
constexpr const char* kProcessorThreadName = "ZrqProcessor";
constexpr const char* kMonitorThreadName = "ZrqMonitor";
constexpr const char* kListenerThreadName = "HidListener";

} // namespace ZrqLinkConstants
