/*
 * Maps GPIO polarities to SCP codes and back, and options to their texts. Each mapping has a
 * fallback for unlisted input, so no call reports an error.
 */
#include "RVGPIOConstants.h"

#include "RVIDUtils.h"

namespace RVGPIOConstants {

const QString kRVGPIOOptionStrings[kRVGPIOOptionCount] = {
    QStringLiteral("none"),
    QStringLiteral("channel"),
    QStringLiteral("scene"),
};

namespace {

constexpr int kSCPLow = 1;
constexpr int kSCPHigh = 2;
constexpr int kSCPImpulse = 3;

} // namespace

bool RVGPIOPolarityIsAllowed(RVGPIOPolarity polarity, unsigned allowedMask)
{
    // The modulo keeps the shift defined for odd values; mask 0x5 allows low (bit 0) and impulse
    // (bit 2).
    return (allowedMask & (1u << (static_cast<quint32>(polarity) % 32u))) != 0;
}

int RVGPIOPolarityToSCP(RVGPIOPolarity polarity)
{
    switch (polarity) {
    case RVGPIOPolarityLow:
        return kSCPLow;
    case RVGPIOPolarityHigh:
        return kSCPHigh;
    // Covers Multiple too, so that polarity does not survive a round trip: it is sent as 3 and
    // reads back as Impulse.
    default:
        return kSCPImpulse;
    }
}

RVGPIOPolarity RVGPIOPolarityFromSCP(int code)
{
    switch (code) {
    case kSCPLow:
        return RVGPIOPolarityLow;
    case kSCPImpulse:
        return RVGPIOPolarityImpulse;
    default:
        return RVGPIOPolarityHigh;
    }
}

QString RVGPIOOptionString(RVGPIOOption option)
{
    return RVStringAtIndex(option, kRVGPIOOptionStrings, kRVGPIOOptionCount, 0);
}

RVGPIOOption RVGPIOOptionFromString(const QString& text)
{
    if (text.isEmpty())
        return RVGPIOOptionNone;
    // With base 0 the table position is the enumerator value, so the table order must match the
    // enum.
    const int position = RVIndexOfString(text, kRVGPIOOptionStrings, kRVGPIOOptionCount, 0);
    return position < 0 ? RVGPIOOptionNone : static_cast<RVGPIOOption>(position);
}

} // namespace RVGPIOConstants
