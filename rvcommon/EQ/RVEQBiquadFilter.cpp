/*
 * Designs second-order filter sections for EQ bands and evaluates their frequency response, next
 * to the frequency-grid and plot-index maths of a logarithmic curve. A band's type, corner, q and
 * gain select an analogue prototype, which generalCoefs turns into digital coefficients; corners
 * at 0 Hz or Nyquist and some bands with a q of 0 get fixed coefficients instead. responseAt
 * evaluates a section at one point of the unit circle, and eqCalculateMagnitudes combines the
 * sections into one linear curve. Frequencies passed to the filter code are normalized so that 1
 * is the Nyquist frequency. Nothing is kept between calls.
 */
#include "RVEQBiquadFilter.h"

#include <cmath>

using RVEQConstants::RVEQBandStruct;
using RVEQConstants::RVEQBandType;

namespace {

using Coefs = RVEQBiquadFilter::RVEQBiquadCoefs;

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoPi = 2 * kPi;
// dB value of a magnitude that is not above 0.
constexpr long double kFloorDB = -1000;
// Weight of the first-order numerator term of the virtual high- and low-pass types.
constexpr long double kVirtualTerm = 0.414L;

// Magnitude 1 and phase -pi x: b1, not b0.
Coefs unityCoefs()
{
    return RVEQBiquadFilter::RVEQBiquadCoefsMake(0, 1, 0, 0, 0);
}

// The numerator is zero, so the magnitude is 0 at each frequency. One such serial band brings the
// whole product in eqCalculateMagnitudes to 0; only parallel bands can add to it afterwards.
Coefs zeroCoefs()
{
    return RVEQBiquadFilter::RVEQBiquadCoefsMake(0, 0, 0, 0, 0);
}

// Analogue prototype (N2 s^2 + N1 s + N0) / (D2 s^2 + D1 s + 1).
struct Prototype
{
    // The corner lies at s = j and D0 is fixed at 1, so a form with another constant term in the
    // denominator must be divided through by it before it is stored here.
    long double n2;
    long double n1;
    long double n0;
    long double d2;
    long double d1;
};

// Returns false for a type without a prototype and then leaves *prototype unwritten, so the result
// must be checked before the struct is read. q is a divisor for the second-order types with a 1/q
// term; the caller handles a q of 0 for bell, notch and band-pass beforehand.
bool prototypeOf(RVEQBandType type, long double q, long double gain, Prototype* prototype)
{
    // Linear gain: +20 dB gives 10, -20 dB gives 0.1. Only the bell and the shelves use it.
    const long double a = powl(10.0L, gain / 20.0L);
    switch (type) {
    case RVEQConstants::RVEQTypeBell:
        // At s = j the squared and constant terms cancel, leaving N1 / D1 = a in both forms. A
        // boost widens the numerator and a cut widens the denominator, so a cut is the exact
        // mirror of the equal boost. At 0 dB both forms are flat, so it doesn't matter which
        // branch takes it.
        if (gain > 0)
            *prototype = {1, a / q, 1, 1, 1 / q};
        else
            *prototype = {1, 1 / q, 1, 1, 1 / (q * a)};
        return true;
    case RVEQConstants::RVEQTypeHighPass:
        *prototype = {1, 0, 0, 1, 1 / q};
        return true;
    case RVEQConstants::RVEQTypeLowPass:
        *prototype = {0, 0, 1, 1, 1 / q};
        return true;
    // A shelf cut is the boost of the same size inverted (numerator and denominator exchanged,
    // scaled back to D0 = 1), as the views draw it: in dB, that boost mirrored about 0 dB. The
    // boost's prototype with a < 1 would keep the poles at the corner and move the zeros
    // instead, which shifts the whole step by a factor of 1 / sqrt(a) in frequency: an 18 dB
    // high-shelf cut at q 1.4 would be half way down at 1.68 times the corner, where the
    // inverted form is at 0.60 times. Both forms rise 2.92 dB above 0 dB there; the choice is
    // where the step lies, not the overshoot.
    case RVEQConstants::RVEQTypeHighShelf:
        if (gain >= 0)
            *prototype = {a, sqrtl(a) / q, 1, 1, 1 / q};
        else
            *prototype = {1, 1 / q, 1, 1 / a, 1 / (q * sqrtl(a))};
        return true;
    case RVEQConstants::RVEQTypeLowShelf:
        // With a = 0.1 the cut has N0 = 0.1 over D0 = 1, which is -20 dB far below the corner, and
        // N2 / D2 = 1 far above it.
        if (gain >= 0)
            *prototype = {1, sqrtl(a) / q, a, 1, 1 / q};
        else
            *prototype = {a, a / q, a, a, sqrtl(a) / q};
        return true;
    case RVEQConstants::RVEQTypeNotch:
        *prototype = {1, 0, 1, 1, 1 / q};
        return true;
    // N1 equals D1, so the peak at the corner is 1 whatever q is; q only sets the width.
    case RVEQConstants::RVEQTypeBandPass:
        *prototype = {0, 1 / q, 0, 1, 1 / q};
        return true;
    // The numerator is the denominator with its odd term negated. Both have the same magnitude
    // along the frequency axis, so only the phase changes.
    case RVEQConstants::RVEQTypeAllPass:
        *prototype = {1, -1 / q, 1, 1, 1 / q};
        return true;
    // The added first-order term dominates far below the corner, so the prototype falls by 6 dB
    // per octave there instead of the 12 dB of the plain high-pass. The virtual low type does the
    // same above its corner.
    case RVEQConstants::RVEQTypeVirtualHigh:
        *prototype = {1, kVirtualTerm / q, 0, 1, 1 / q};
        return true;
    case RVEQConstants::RVEQTypeVirtualLow:
        *prototype = {0, kVirtualTerm / q, 1, 1, 1 / q};
        return true;
    // First-order types have D2 = 0 and don't use q.
    case RVEQConstants::RVEQTypeHighPass1:
        *prototype = {0, 1, 0, 0, 1};
        return true;
    case RVEQConstants::RVEQTypeLowPass1:
        *prototype = {0, 0, 1, 0, 1};
        return true;
    default:
        return false;
    }
}

// Bilinear transform of the prototype with K = tan(pi fn / 2).
Coefs generalCoefs(RVEQBandType type, long double fn, long double q, long double gain)
{
    Prototype p;
    if (!prototypeOf(type, q, gain, &p))
        return unityCoefs();
    // Substituting s = (1 - z^-1) / (K (1 + z^-1)) with this K puts the prototype's corner exactly
    // at fn despite the frequency warping of the transform. At fn = 0.5, K is 1.
    const long double k = tanl(kPi * fn * 0.5L);
    const long double k2 = k * k;
    // Dividing all coefficients by d makes the leading denominator coefficient 1, which responseAt
    // takes for granted. A low-pass with fn = 0.5 and q = 1 has d = 3, b0 = b2 = 1/3, b1 = 2/3, a1
    // = 0 and a2 = 1/3, so its magnitude at 0 Hz is (4/3) / (4/3) = 1.
    const long double d = k2 + p.d1 * k + p.d2;
    Coefs c;
    c.a1 = 2 * (k2 - p.d2) / d;
    c.a2 = (k2 - p.d1 * k + p.d2) / d;
    c.b0 = (p.n0 * k2 + p.n1 * k + p.n2) / d;
    c.b1 = 2 * (p.n0 * k2 - p.n2) / d;
    c.b2 = (p.n0 * k2 - p.n1 * k + p.n2) / d;
    return c;
}

// A corner at 0 Hz.
Coefs coefsAtZero(RVEQBandType type, long double gain)
{
    switch (type) {
    case RVEQConstants::RVEQTypeLowPass:
    case RVEQConstants::RVEQTypeBandPass:
    case RVEQConstants::RVEQTypeVirtualLow:
    case RVEQConstants::RVEQTypeLowPass1:
        return zeroCoefs();
    case RVEQConstants::RVEQTypeHighShelf:
        return RVEQBiquadFilter::eqBiquadCoefsGain(gain);
    default:
        return unityCoefs();
    }
}

// A corner at the Nyquist frequency.
Coefs coefsAtNyquist(RVEQBandType type, long double gain)
{
    switch (type) {
    case RVEQConstants::RVEQTypeHighPass:
    case RVEQConstants::RVEQTypeBandPass:
    case RVEQConstants::RVEQTypeVirtualHigh:
    case RVEQConstants::RVEQTypeHighPass1:
        return zeroCoefs();
    case RVEQConstants::RVEQTypeLowShelf:
        return RVEQBiquadFilter::eqBiquadCoefsGain(gain);
    default:
        return unityCoefs();
    }
}

// The powers of z^-1 on the unit circle at one frequency (w = pi x), which every section
// evaluated there shares: the curve computes them once per frequency, not once per band.
struct UnitCircle
{
    long double cos1;
    long double cos2;
    long double sin1;
    long double sin2;
};

UnitCircle unitCircleAt(long double normalizedFreq)
{
    const long double w = kPi * normalizedFreq;
    return {cosl(w), cosl(2 * w), sinl(w), sinl(2 * w)};
}

// Either output pointer may be null, which skips that result. The sines come from z^-1 = cos w - j
// sin w, so ni and di hold the negated imaginary parts; the squares don't care, but the phase has
// to flip the sign back.
void responseAt(const Coefs& c, const UnitCircle& z, long double* magnitude, long double* phase)
{
    const long double nr = c.b0 + c.b1 * z.cos1 + c.b2 * z.cos2;
    const long double ni = c.b1 * z.sin1 + c.b2 * z.sin2;
    const long double dr = 1 + c.a1 * z.cos1 + c.a2 * z.cos2;
    const long double di = c.a1 * z.sin1 + c.a2 * z.sin2;
    if (magnitude)
        *magnitude = sqrtl((nr * nr + ni * ni) / (dr * dr + di * di));
    if (phase) {
        // The difference of two atan2 results lies within -2 pi to 2 pi, so one correction is
        // enough to bring it into -pi to pi. A difference of 5, for example, becomes 5 - 6.283 =
        // -1.283.
        long double value = atan2l(-ni, nr) - atan2l(-di, dr);
        if (value >= kPi)
            value -= kTwoPi;
        else if (value <= -kPi)
            value += kTwoPi;
        *phase = value;
    }
}

// Multiplies each magnitude by the section's magnitude at the matching frequency.
void multiplyMagnitudes(const Coefs& c, const QVector<UnitCircle>& circle, long double* magnitudes)
{
    long double magnitude = 1;
    for (int i = 0; i < circle.size(); ++i) {
        responseAt(c, circle.at(i), &magnitude, nullptr);
        magnitudes[i] *= magnitude;
    }
}

// Rounds to single precision, as the parallel-band factor is computed.
float toFloat(double value)
{
    return static_cast<float>(value);
}

} // namespace

// The result is 1 at half the sample rate: 12000 Hz at 48000 Hz gives 0.5.
long double RVEQBiquadFilter::eqNormalizedFrequency(long double p_frequency, long double p_sampleRate)
{
    return p_frequency / (p_sampleRate * 0.5L);
}

long double RVEQBiquadFilter::eqNumberOfPointsPerOctave(
    long double p_freqMin, long double p_freqMax, int p_count)
{
    // p_count points enclose p_count - 1 steps. 1001 points from 20 Hz to 20480 Hz, ten octaves,
    // give 100 points per octave.
    return (static_cast<long double>(p_count) - 1) / log2l(p_freqMax / p_freqMin);
}

// Returns the points per octave, then the frequency at the left edge of the plot, so that
// p_freqMin and p_freqMax fall on the insets. With 121 points, width 120, insets of 10 and a range
// of 20 to 20480 Hz, 100 steps cover ten octaves: 10 per octave, and the left edge lies 10 steps
// lower, at 10 Hz. A width of 0 gives two zeros instead of a division by zero.
QList<qreal> RVEQBiquadFilter::eqNumberOfPointsPerOctaveWithInsets(long double p_freqMin,
    long double p_freqMax, int p_count, long double p_insetLeft, long double p_insetRight,
    long double p_width)
{
    if (p_width == 0)
        return {0.0, 0.0};
    const long double n = static_cast<long double>(p_count) - 1;
    const long double nLeft = n * p_insetLeft / p_width;
    const long double nRight = n * p_insetRight / p_width;
    const long double perOctave = (n - nLeft - nRight) / log2l(p_freqMax / p_freqMin);
    const long double freqLeft = p_freqMin * powl(2.0L, -nLeft / perOctave);
    return {static_cast<qreal>(perOctave), static_cast<qreal>(freqLeft)};
}

long double RVEQBiquadFilter::eqLogarithmicDeltaFreq(long double p_numberOfPointsPerOctave)
{
    // The factor between neighbouring points: 2 for one point per octave, about 1.0595 for twelve.
    return powl(2.0L, 1 / p_numberOfPointsPerOctave);
}

long double RVEQBiquadFilter::eqLogarithmicFreq(
    long double p_f0, long double p_numberOfPointsFromF0, long double p_numberOfPointsPerOctave)
{
    return p_f0 * powl(2.0L, p_numberOfPointsFromF0 / p_numberOfPointsPerOctave);
}

// Inverse of eqLogarithmicFreq. The index is fractional and negative to the left of p_freqLeft: 80
// Hz from 20 Hz at 10 points per octave is 20, and 10 Hz is -10.
long double RVEQBiquadFilter::eqLogarithmicFreqIndex(
    long double p_f, long double p_freqLeft, long double p_numberOfPointsPerOctave)
{
    return p_numberOfPointsPerOctave * log2l(p_f / p_freqLeft);
}

long double RVEQBiquadFilter::eqLogarithmicFreqX(long double p_f, long double p_freqLeft,
    long double p_numberOfPointsPerOctave, int p_count, long double p_width)
{
    return p_numberOfPointsPerOctave * log2l(p_f / p_freqLeft) * p_width
        / static_cast<long double>(p_count);
}

long double RVEQBiquadFilter::eqLinearToDB(long double p_x)
{
    // NaN fails the comparison as well and so also yields the floor value.
    return p_x > 0 ? 20 * log10l(p_x) : kFloorDB;
}

QList<qreal> RVEQBiquadFilter::eqNormalizedFrequenciesLin(
    long double p_freqMin, long double p_freqMax, int p_count, long double p_sampleRate)
{
    QList<qreal> result;
    if (p_count <= 0)
        return result;
    const long double half = p_sampleRate * 0.5L;
    // A single point has no step; the division by p_count - 1 below would be by zero.
    if (p_count == 1) {
        result.append(static_cast<qreal>(p_freqMin / half));
        return result;
    }
    result.reserve(p_count);
    const long double delta = (p_freqMax - p_freqMin) / (p_count - 1);
    for (int i = 0; i < p_count; ++i)
        result.append(static_cast<qreal>((p_freqMin + i * delta) / half));
    return result;
}

QList<qreal> RVEQBiquadFilter::eqNormalizedFrequenciesLog(long double p_freqMin,
    long double p_numberOfPointsPerOctave, int p_count, long double p_sampleRate)
{
    QList<qreal> result;
    if (p_count <= 0)
        return result;
    result.reserve(p_count);
    const long double half = p_sampleRate * 0.5L;
    const long double ratio = eqLogarithmicDeltaFreq(p_numberOfPointsPerOctave);
    // Each point is the previous one times the ratio, kept in long double and narrowed only when
    // stored. There is no upper limit, so a long enough grid runs past 1, the Nyquist frequency.
    long double frequency = p_freqMin;
    for (int i = 0; i < p_count; ++i) {
        result.append(static_cast<qreal>(frequency / half));
        frequency *= ratio;
    }
    return result;
}

QList<qreal> RVEQBiquadFilter::eqNormalizedFrequencies(
    const QList<qreal>& p_frequenciesHz, int p_count, long double p_sampleRate)
{
    QList<qreal> result;
    // The result can be shorter than p_count when fewer frequencies are given.
    const int count = qMin(p_count, p_frequenciesHz.size());
    if (count <= 0)
        return result;
    result.reserve(count);
    const long double half = p_sampleRate * 0.5L;
    for (int i = 0; i < count; ++i)
        result.append(static_cast<qreal>(p_frequenciesHz.at(i) / half));
    return result;
}

RVEQBiquadFilter::RVEQBiquadCoefs RVEQBiquadFilter::RVEQBiquadCoefsMake(
    long double p_b0, long double p_b1, long double p_b2, long double p_a1, long double p_a2)
{
    // Set by name because the parameters take the b terms first, so the order of the struct's
    // fields doesn't matter.
    RVEQBiquadCoefs c;
    c.a1 = p_a1;
    c.a2 = p_a2;
    c.b0 = p_b0;
    c.b1 = p_b1;
    c.b2 = p_b2;
    return c;
}

RVEQBiquadFilter::RVEQBiquadCoefs RVEQBiquadFilter::eqBiquadCoefsGain(long double p_gain)
{
    return RVEQBiquadCoefsMake(powl(10.0L, p_gain / 20.0L), 0, 0, 0, 0);
}

RVEQBiquadFilter::RVEQBiquadCoefs RVEQBiquadFilter::eqBiquadCoefsMakeWithType(
    RVEQBandType p_type, long double p_normalizedFreq, long double p_q, long double p_gain)
{
    // Exact comparisons: only the corners themselves and a q of exactly 0 are special.
    if (p_type != RVEQConstants::RVEQTypeAllPass) {
        // The corner checks come before the q check, so a bell at 0 Hz with q = 0 is unity and not
        // a flat gain. The all-pass skips them and uses the general form even there.
        if (p_normalizedFreq == 0)
            return coefsAtZero(p_type, p_gain);
        if (p_normalizedFreq == 1)
            return coefsAtNyquist(p_type, p_gain);
    }
    // As q approaches 0 the 1/q terms outweigh the others, and these are the resulting limits: a
    // bell becomes its gain at all frequencies, a notch removes everything and a band-pass lets
    // everything through. Computed directly, they would divide by zero.
    if (p_q == 0) {
        switch (p_type) {
        case RVEQConstants::RVEQTypeBell:
            return eqBiquadCoefsGain(p_gain);
        case RVEQConstants::RVEQTypeNotch:
            return zeroCoefs();
        case RVEQConstants::RVEQTypeBandPass:
            return unityCoefs();
        default:
            break;
        }
    }
    return generalCoefs(p_type, p_normalizedFreq, p_q, p_gain);
}

void RVEQBiquadFilter::eqBiquadResponse(const RVEQBiquadCoefs& p_coefs,
    long double p_normalizedFreq, long double* p_magnitude, long double* p_phase)
{
    responseAt(p_coefs, unitCircleAt(p_normalizedFreq), p_magnitude, p_phase);
}

// Accumulates into the vectors, so they must be seeded before the first section, with 1 for
// magnitudes and 0 for phases. An empty vector means that result isn't wanted, and the shortest
// input limits the number of points. The summed phase isn't wrapped again and can exceed pi.
void RVEQBiquadFilter::eqAddBiquadResponses(const RVEQBiquadCoefs& p_coefs,
    QVector<long double>& p_magnitudes, QVector<long double>& p_phases,
    const QList<qreal>& p_normalizedFrequencies, int p_count)
{
    const bool withMagnitude = !p_magnitudes.isEmpty();
    const bool withPhase = !p_phases.isEmpty();
    int count = qMin(p_count, p_normalizedFrequencies.size());
    if (withMagnitude)
        count = qMin(count, p_magnitudes.size());
    if (withPhase)
        count = qMin(count, p_phases.size());
    if (count <= 0 || (!withMagnitude && !withPhase))
        return;
    long double* magnitudes = withMagnitude ? p_magnitudes.data() : nullptr;
    long double* phases = withPhase ? p_phases.data() : nullptr;
    long double magnitude = 1;
    long double phase = 0;
    for (int i = 0; i < count; ++i) {
        eqBiquadResponse(p_coefs, p_normalizedFrequencies.at(i), magnitudes ? &magnitude : nullptr,
            phases ? &phase : nullptr);
        if (magnitudes)
            magnitudes[i] *= magnitude;
        if (phases)
            phases[i] += phase;
    }
}

// The serial product must be complete before the parallel branches are added, since they sit
// beside the whole chain. Only magnitudes are combined, without phase. With no bands the curve is
// 1 throughout, which is 0 dB.
QVector<long double> RVEQBiquadFilter::eqCalculateMagnitudes(
    const QVector<RVEQBandStruct>& p_EQBands, const QVector<RVEQBandStruct>& p_arrayEQBands,
    double p_sampleRate, int p_count, const QList<qreal>& p_normalizedFrequencies)
{
    const long double half = static_cast<long double>(p_sampleRate) * 0.5L;
    // A negative p_count is raised to 0, as it can't size a vector.
    const int count = qMax(0, qMin(p_count, p_normalizedFrequencies.size()));
    QVector<long double> result(count, 1.0L);
    if (count == 0)
        return result;
    QVector<UnitCircle> circle;
    circle.reserve(count);
    for (int i = 0; i < count; ++i)
        circle.append(unitCircleAt(p_normalizedFrequencies.at(i)));

    for (const RVEQBandStruct& band : p_EQBands) {
        const RVEQBiquadCoefs coefs = eqBiquadCoefsMakeWithType(
            band.type, static_cast<long double>(band.frequency) / half, band.q, band.gain);
        multiplyMagnitudes(coefs, circle, result.data());
    }

    // A parallel band is a branch beside the serial chain: its shape at 0 dB, weighted by its
    // gain. The weight is rounded to single precision twice (the exponent and the power).
    QVector<long double> branch;
    for (const RVEQBandStruct& band : p_arrayEQBands) {
        const RVEQBiquadCoefs coefs = eqBiquadCoefsMakeWithType(
            band.type, static_cast<long double>(band.frequency) / half, band.q, 0);
        branch.fill(1.0L, count);
        multiplyMagnitudes(coefs, circle, branch.data());
        const float exponent = toFloat(band.gain / 20);
        // Subtracting 1 makes a 0 dB branch add nothing. A +20 dB low-pass weighs 10 - 1 = 9, so
        // where its shape is 1 a flat curve rises to 1 + 9 = 10, which is +20 dB. Cuts have
        // negative weights, and several together can take the sum below 0; eqLinearToDB maps such
        // values to its floor.
        const long double factor
            = static_cast<long double>(toFloat(std::pow(10.0, double(exponent)))) - 1;
        for (int i = 0; i < count; ++i)
            result[i] += branch.at(i) * factor;
    }
    return result;
}
