/*
 * Converts EQ values between the Tarvo and Dwe scales and names setup modes and delay units. The
 * functions are stateless; each limited frequency conversion applies the same formula as its Free
 * form and then caps the result.
 */
#include "RVFamilyConstants.h"

const QString kZRQDelayUnits[kRVDelayUnitCount] = {
    QStringLiteral("ms"),
    QStringLiteral("m"),
    QStringLiteral("ft"),
};

const QString kTARVODelayUnits[kRVDelayUnitCount] = {
    QStringLiteral("ms"),
    QStringLiteral("m"),
    QStringLiteral("ft"),
};

namespace {

constexpr unsigned kDweFrequencyIndexMax = 255;
constexpr double kTarvoFrequencyIndexMax = 120;
constexpr int kTarvoGainZero = 36;
constexpr float kDweGainStep = 0.02f;

} // namespace

bool RVSetupModeIsHardware(RVSetupMode mode)
{
    return mode != RVSetupModeUser;
}

QString RVSetupModeName(RVSetupMode mode)
{
    switch (mode) {
    case RVSetupModeWB:
        return QStringLiteral("SETUP_WB");
    case RVSetupModeXO:
        return QStringLiteral("SETUP_XO");
    default:
        return QStringLiteral("SETUP_USER");
    }
}

unsigned kRVEQDweFromTarvoFrequencyIndex(unsigned index)
{
    // Index 123 gives 254, while 124 gives 256 and is capped to 255.
    const quint32 dwe = 2u * index + 8u;
    return dwe >= kDweFrequencyIndexMax ? kDweFrequencyIndexMax : dwe;
}

int kRVEQDweFromTarvoFrequencyIndexFree(int index)
{
    // Wraps in 32 bits instead of overflowing.
    return static_cast<int>(2u * static_cast<quint32>(index) + 8u);
}

double kRVEQTarvoFromDweFrequencyIndex(unsigned index)
{
    // Dwe index 248 gives exactly 120, and larger ones stay there; index 0 gives -4, as there is
    // no lower limit.
    return qMin(kRVEQTarvoFromDweFrequencyIndexFree(index), kTarvoFrequencyIndexMax);
}

double kRVEQTarvoFromDweFrequencyIndexFree(unsigned index)
{
    return index * 0.5 - 4;
}

int kRVEQDweFromTarvoGain(unsigned gain)
{
    // Widening to 64 bits before subtracting keeps gains below 36 negative: 30 gives -300, where
    // unsigned arithmetic would wrap.
    return static_cast<int>((static_cast<qint64>(gain) - kTarvoGainZero) * 50);
}

double kRVEQTarvoFromDweGain(int gain)
{
    // The sum is formed in float and only then widened, so results can differ slightly from a
    // double calculation.
    return gain * kDweGainStep + kTarvoGainZero;
}

double kRVEQTarvoGainDB(int gain)
{
    return gain * 0.5 - 18;
}

unsigned kRVEQDweFromTarvoSlope(unsigned slope)
{
    return slope;
}

double kRVEQTarvoFromDweSlope(int slope)
{
    return slope;
}
