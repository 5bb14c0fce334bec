/*
 * Decides whether a frame from the host falls under a fault's filter: a field that is set must
 * agree with the frame, and one left at its default is skipped.
 */
#include "HidSimulatorTypes.h"

namespace {
// Bit 0 of a request's command type: a write.
constexpr quint8 kWriteBit = 0x01;
} // namespace

HidSimulatorFrameFilter HidSimulatorFrameFilter::of(
    Command command, int operationCode, int selector, int item)
{
    HidSimulatorFrameFilter filter;
    filter.command = command;
    filter.operationCode = operationCode;
    filter.selector = selector;
    filter.item = item;
    return filter;
}

bool HidSimulatorFrameFilter::matchesAny() const
{
    return command == AnyCommand && operationCode < 0 && selector < 0 && item < 0;
}

bool HidSimulatorFrameFilter::matches(const HidSimulatorFrame& frame) const
{
    if (command != AnyCommand && ((frame.commandType & kWriteBit) != 0) != (command == Write)) {
        return false;
    }
    if (operationCode >= 0 && frame.operationCode != operationCode) {
        return false;
    }
    // A frame without data has selector -1, so it fails a filter that sets one.
    if (selector >= 0 && frame.selector() != selector) {
        return false;
    }
    // The size check must come first, since at(1) needs two data bytes; the cast makes 0xFF
    // compare as 255, not -1.
    return item < 0 || (frame.data.size() > 1 && quint8(frame.data.at(1)) == item);
}
