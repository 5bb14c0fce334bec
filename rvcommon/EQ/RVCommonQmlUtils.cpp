#include "RVCommonQmlUtils.h"

#include "RVEQBiquadFilter.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

using RVEQConstants::RVEQBandStruct;

namespace {

// Where a drawn point at a notch sits, below the bottom of the plot.
constexpr double kNotchDepthDB = 10;
// Far enough left that the first point is always drawn.
constexpr double kNoPointX = -255;
// Notch indexes are kept well inside int so that qRound stays defined; anything this far out
// lies off the plot either way.
constexpr double kNotchIndexLimit = 1 << 30;

enum Parameter {
    SampleRate,
    GainScaleA,
    GainScaleB,
    GainBottom,
    FrequencyScaleA,
    FrequencyLeft,
    FrequencyRight,
    FrequencyNumberPerOctave,
    ViewWidth,
    ParameterCount
};

} // namespace

RVCommonQmlUtils::RVCommonQmlUtils(QObject* p_parent)
    : QObject(p_parent)
{
}

RVCommonQmlUtils::~RVCommonQmlUtils() = default;

QVector<int> RVCommonQmlUtils::notchIndexes(const QVector<RVEQBandStruct>& p_bands,
    long double p_frequencyLeft, long double p_numberOfPointsPerOctave)
{
    QVector<int> result;
    for (const RVEQBandStruct& band : p_bands) {
        if (band.type != RVEQConstants::RVEQTypeNotch)
            continue;
        const double index = static_cast<double>(RVEQBiquadFilter::eqLogarithmicFreqIndex(
            band.frequency, p_frequencyLeft, p_numberOfPointsPerOctave));
        if (std::isnan(index))
            continue;
        result.append(qRound(qBound(-kNotchIndexLimit, index, kNotchIndexLimit)));
    }
    std::sort(result.begin(), result.end());
    return result;
}

void RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(QVector<long double> p_magnitudes,
    QVariantList& p_linePoints, QVariantList& p_fillPoints, int p_freqNumberOfPoints,
    double p_gainScaleA, double p_gainScaleB, double p_gainBottom, double p_frequencyScaleA,
    double p_frequencyLeft, double p_frequencyRight, double p_frequencyNumberPerOctave,
    double p_viewWidth, QVector<int> p_notchIndexes)
{
    if (!(p_viewWidth > 0) || p_freqNumberOfPoints < 1)
        return;
    const int count = p_freqNumberOfPoints;
    p_linePoints.reserve(p_linePoints.size() + count + 1);
    p_fillPoints.reserve(p_fillPoints.size() + count + 2);

    const double y0 = 0 * p_gainScaleA + p_gainScaleB;
    const double xLeft = static_cast<double>(p_frequencyScaleA
        * RVEQBiquadFilter::eqLogarithmicFreqIndex(
            p_frequencyLeft, p_frequencyLeft, p_frequencyNumberPerOctave));
    p_fillPoints.append(QPointF(xLeft, y0));

    const double step = p_viewWidth / (count - 1);
    double x = 0;
    double lastX = kNoPointX;
    double lastY = y0;
    int notch = 0;
    // Points past the magnitudes given are not drawn.
    const int drawable = qMin(count, p_magnitudes.size());
    for (int i = 0; i < drawable; ++i) {
        double dB = static_cast<double>(RVEQBiquadFilter::eqLinearToDB(p_magnitudes.at(i)));
        if (std::abs(x - lastX) >= 1) {
            // One notch per drawn point: a notch between two drawn points marks the next one.
            if (notch < p_notchIndexes.size() && p_notchIndexes.at(notch) <= i) {
                dB = p_gainBottom - kNotchDepthDB;
                ++notch;
            }
            const QPointF point(x, dB * p_gainScaleA + p_gainScaleB);
            p_linePoints.append(point);
            p_fillPoints.append(point);
            lastX = x;
            lastY = point.y();
        }
        x += step;
    }

    const double xRight = static_cast<double>(p_frequencyScaleA
        * RVEQBiquadFilter::eqLogarithmicFreqIndex(
            p_frequencyRight, p_frequencyLeft, p_frequencyNumberPerOctave));
    if (xRight != lastX) {
        const QPointF edge(xRight, lastY);
        p_linePoints.append(edge);
        p_fillPoints.append(edge);
    }
    p_fillPoints.append(QPointF(xRight, y0));
}

QVariantList RVCommonQmlUtils::_eqCalculateAndGeneratePoints(QVector<RVEQBandStruct> p_EQBands,
    QVector<RVEQBandStruct> p_arrayEQBands, int p_freqNumberOfPoints,
    QList<qreal> p_normalizedFrequencies, QVector<qreal> p_parameters)
{
    QVariantList linePoints;
    QVariantList fillPoints;
    if (p_parameters.size() >= ParameterCount) {
        const QVector<long double> magnitudes
            = RVEQBiquadFilter::eqCalculateMagnitudes(p_EQBands, p_arrayEQBands,
                p_parameters.at(SampleRate), p_freqNumberOfPoints, p_normalizedFrequencies);
        const QVector<int> notches = notchIndexes(p_EQBands, p_parameters.at(FrequencyLeft),
            p_parameters.at(FrequencyNumberPerOctave));
        eqGeneratePointsFromMagnitudes(magnitudes, linePoints, fillPoints, p_freqNumberOfPoints,
            p_parameters.at(GainScaleA), p_parameters.at(GainScaleB), p_parameters.at(GainBottom),
            p_parameters.at(FrequencyScaleA), p_parameters.at(FrequencyLeft),
            p_parameters.at(FrequencyRight), p_parameters.at(FrequencyNumberPerOctave),
            p_parameters.at(ViewWidth), notches);
    }
    return {QVariant(linePoints), QVariant(fillPoints)};
}
