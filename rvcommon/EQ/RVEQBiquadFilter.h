#pragma once

#include "RVEQConstants.h"
#include "rvcommon_global.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QVector>

// Biquad sections of the EQ band types and their responses, in extended precision. A normalised
// frequency is a frequency divided by half the sample rate (1 is the Nyquist frequency).
class RVCOMMON_EXPORT RVEQBiquadFilter
{
    Q_GADGET

public:
    // H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
    struct RVEQBiquadCoefs;

    static long double eqNormalizedFrequency(long double p_frequency, long double p_sampleRate);
    static long double eqNumberOfPointsPerOctave(
        long double p_freqMin, long double p_freqMax, int p_count);
    // [points per octave, frequency at the left edge] of a plot whose insets hold no part of
    // [freqMin, freqMax]; [0, 0] for a width of 0.
    static QList<qreal> eqNumberOfPointsPerOctaveWithInsets(long double p_freqMin,
        long double p_freqMax, int p_count, long double p_insetLeft, long double p_insetRight,
        long double p_width);
    // The frequency ratio between neighbouring points.
    static long double eqLogarithmicDeltaFreq(long double p_numberOfPointsPerOctave);
    static long double eqLogarithmicFreq(
        long double p_f0, long double p_numberOfPointsFromF0, long double p_numberOfPointsPerOctave);
    // The fractional point index of a frequency.
    static long double eqLogarithmicFreqIndex(
        long double p_f, long double p_freqLeft, long double p_numberOfPointsPerOctave);
    // The point index scaled by width / count.
    static long double eqLogarithmicFreqX(long double p_f, long double p_freqLeft,
        long double p_numberOfPointsPerOctave, int p_count, long double p_width);
    // -1000 for a value that is not above 0, NaN included.
    static long double eqLinearToDB(long double p_x);

    // count values from freqMin up to freqMax, evenly spaced; freqMin alone for a count of 1.
    static QList<qreal> eqNormalizedFrequenciesLin(
        long double p_freqMin, long double p_freqMax, int p_count, long double p_sampleRate);
    static QList<qreal> eqNormalizedFrequenciesLog(long double p_freqMin,
        long double p_numberOfPointsPerOctave, int p_count, long double p_sampleRate);
    // The first count frequencies (at most all of them), normalised.
    static QList<qreal> eqNormalizedFrequencies(
        const QList<qreal>& p_frequenciesHz, int p_count, long double p_sampleRate);

    static RVEQBiquadCoefs RVEQBiquadCoefsMake(
        long double p_b0, long double p_b1, long double p_b2, long double p_a1, long double p_a2);
    // A constant gain: b0 = 10^(gain / 20).
    static RVEQBiquadCoefs eqBiquadCoefsGain(long double p_gain);
    static RVEQBiquadCoefs eqBiquadCoefsMakeWithType(RVEQConstants::RVEQBandType p_type,
        long double p_normalizedFreq, long double p_q, long double p_gain);

    // Magnitude and phase (radians, wrapped into [-pi, pi]: a raw pi gives -pi and a raw -pi
    // gives pi) of a section; either pointer may be null.
    static void eqBiquadResponse(const RVEQBiquadCoefs& p_coefs, long double p_normalizedFreq,
        long double* p_magnitude, long double* p_phase);
    // Multiplies the magnitudes and adds the phases of the section at the first count
    // frequencies; an empty vector is left out. Never reads or writes past the frequencies or
    // a non-empty vector.
    static void eqAddBiquadResponses(const RVEQBiquadCoefs& p_coefs,
        QVector<long double>& p_magnitudes, QVector<long double>& p_phases,
        const QList<qreal>& p_normalizedFrequencies, int p_count);

    // Linear magnitude of the serial bands times each other, plus for every parallel band its
    // own 0 dB response scaled by 10^(gain / 20) - 1. One value for each of the first count
    // frequencies (at most all of them).
    static QVector<long double> eqCalculateMagnitudes(
        const QVector<RVEQConstants::RVEQBandStruct>& p_EQBands,
        const QVector<RVEQConstants::RVEQBandStruct>& p_arrayEQBands, double p_sampleRate,
        int p_count, const QList<qreal>& p_normalizedFrequencies);
};

// Members in extended precision; the properties read and write them as doubles.
struct RVCOMMON_EXPORT RVEQBiquadFilter::RVEQBiquadCoefs
{
    Q_GADGET
    Q_PROPERTY(double a1 READ getA1 WRITE setA1)
    Q_PROPERTY(double a2 READ getA2 WRITE setA2)
    Q_PROPERTY(double b0 READ getB0 WRITE setB0)
    Q_PROPERTY(double b1 READ getB1 WRITE setB1)
    Q_PROPERTY(double b2 READ getB2 WRITE setB2)

public:
    long double a1 = 0;
    long double a2 = 0;
    long double b0 = 0;
    long double b1 = 0;
    long double b2 = 0;

    double getA1() const { return double(a1); }
    double getA2() const { return double(a2); }
    double getB0() const { return double(b0); }
    double getB1() const { return double(b1); }
    double getB2() const { return double(b2); }
    void setA1(double value) { store(a1, value); }
    void setA2(double value) { store(a2, value); }
    void setB0(double value) { store(b0, value); }
    void setB1(double value) { store(b1, value); }
    void setB2(double value) { store(b2, value); }

private:
    static void store(long double& member, double value)
    {
        if (member != static_cast<long double>(value))
            member = value;
    }
};

Q_DECLARE_METATYPE(RVEQBiquadFilter::RVEQBiquadCoefs)
