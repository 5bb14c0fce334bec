/*
 * Offers QML one shared object with number, path, text and equalizer helpers. Many methods just
 * pass their arguments on, some narrowing the result to double. The main work is the equalizer
 * curve: the calling thread copies the active bands out of the QML objects, a worker thread
 * computes magnitudes, notch positions and two point lists, and a future watcher hands these lists
 * to the curve item. The worker sees only copies, so the steps before and after it are the ones
 * that touch QML objects.
 */
#include "RVCommonQmlUtils.h"

#include "CorvanConstants.h"
#include "RVEQBiquadFilter.h"
#include "RVEQDrawable.h"
#include "RVGPIONames.h"
#include "RVInfoNames.h"

#include <QFutureWatcher>
#include <QPointF>
#include <QQmlEngine>
#include <QtConcurrent>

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

// The worker receives these numbers as one vector, which holds its call to five arguments. A new
// entry goes before ParameterCount and has to be filled in eqCalculateAndGeneratePoints as well,
// since an unfilled one reads as 0.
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

const QString kRVLocalizableTable = QStringLiteral("RVLocalizable");

// Both lists keep only bands that are switched on; a serial band must also report itself as used.
enum BandList { SerialBands, ParallelBands };

// The drawables of a list from QML that take part in the curve, read on the calling thread.
QVector<RVEQBandStruct> bandsOf(const QVariantList& p_bands, BandList p_list)
{
    QVector<RVEQBandStruct> bands;
    bands.reserve(p_bands.size());
    for (const QVariant& entry : p_bands) {
        // The cast gives null for an entry of another type, which is then skipped, so the result
        // can be shorter than the list.
        const RVEQDrawable* drawable = qvariant_cast<RVEQDrawable*>(entry);
        if (!drawable || drawable->on() != CorvanConstants::RVYES)
            continue;
        if (p_list == SerialBands && !drawable->used())
            continue;
        bands.append(drawable->bandStruct());
    }
    return bands;
}

QObject* provideSingleton(QQmlEngine*, QJSEngine*)
{
    RVCommonQmlUtils* utils = RVCommonQmlUtils::instance();
    // Shared by every engine: none may delete it.
    QQmlEngine::setObjectOwnership(utils, QQmlEngine::CppOwnership);
    return utils;
}

} // namespace

RVCommonQmlUtils::RVCommonQmlUtils(QObject* p_parent)
    : QObject(p_parent)
{
}

RVCommonQmlUtils::~RVCommonQmlUtils() = default;

RVCommonQmlUtils* RVCommonQmlUtils::instance()
{
    // Built on the first call and not made with new, so a delete by a QML engine would be an
    // error.
    static RVCommonQmlUtils g_instance;
    return &g_instance;
}

void RVCommonQmlUtils::registerAsSingletonQML(const char* p_uri)
{
    qmlRegisterSingletonType<RVCommonQmlUtils>(p_uri, 1, 0, "RVCommonUtils", &provideSingleton);
}

int RVCommonQmlUtils::doubleClickInterval()
{
    return CorvanConstants::qDoubleClickInterval();
}

RVProxyParamPath RVCommonQmlUtils::path(const QString& p_keyPath)
{
    return RVProxyParamPath::RVPPathFromKeyPath(p_keyPath);
}

RVProxyParamPath RVCommonQmlUtils::path(int p_p1, int p_p2, int p_p3, int p_p4, int p_p5,
    int p_p6, int p_p7, int p_p8, int p_p9, int p_p10)
{
    // The trailing -1 ends the list when all ten are given.
    return RVProxyParamPath::RVPPathCreate(
        p_p1, p_p2, p_p3, p_p4, p_p5, p_p6, p_p7, p_p8, p_p9, p_p10, -1);
}

RVProxyParamPath RVCommonQmlUtils::pathMask(int p_p1, int p_p2, int p_p3, int p_p4, int p_p5,
    int p_p6, int p_p7, int p_p8, int p_p9, int p_p10)
{
    return RVProxyParamPath::RVPPathMaskCreate(
        p_p1, p_p2, p_p3, p_p4, p_p5, p_p6, p_p7, p_p8, p_p9, p_p10, -1);
}

RVRawValue RVCommonQmlUtils::rawValueFromInt(int p_intValue, RVTransformConstants::RVRawType p_type)
{
    RVRawValue value(QVariant(p_intValue), p_type);
    value.validateValue();
    return value;
}

RVRawValue RVCommonQmlUtils::rawValueFromString(
    const QString& p_stringValue, RVTransformConstants::RVRawType p_type)
{
    return RVRawValue(p_type, p_stringValue);
}

QString RVCommonQmlUtils::localizedString(
    const QString& p_str, const QString& p_table, const QString& p_comment)
{
    return CorvanConstants::qLocalizedString(p_str, p_table, p_comment);
}

QString RVCommonQmlUtils::agreementLocalizedString(const QString& p_key, int p_num)
{
    return CorvanConstants::qAgreementLocalizedString(p_key, p_num);
}

QString RVCommonQmlUtils::numberedLocalizedString(
    const QString& p_key, int p_num, const QString& p_table)
{
    return CorvanConstants::qNumberedLocalizedString(p_key, p_num, p_table);
}

QString RVCommonQmlUtils::rvLocalizedString(const QString& p_str, const QString& p_comment)
{
    return CorvanConstants::qLocalizedString(p_str, kRVLocalizableTable, p_comment);
}

// The last argument that is not null decides how many are passed on, and null ones before it go in
// as empty text: with p_arg3 set and p_arg2 null, %2 vanishes. The joint call replaces in one
// pass, so an argument that itself contains "%2" is left as it is.
QString RVCommonQmlUtils::rvLocalizedStringf(const QString& p_str, const QString& p_arg1,
    const QString& p_arg2, const QString& p_arg3, const QString& p_arg4, const QString& p_arg5)
{
    const QString base = rvLocalizedString(p_str);
    // Null, not empty, marks an argument that was left out.
    if (!p_arg5.isNull())
        return base.arg(p_arg1, p_arg2, p_arg3, p_arg4, p_arg5);
    if (!p_arg4.isNull())
        return base.arg(p_arg1, p_arg2, p_arg3, p_arg4);
    if (!p_arg3.isNull())
        return base.arg(p_arg1, p_arg2, p_arg3);
    if (!p_arg2.isNull())
        return base.arg(p_arg1, p_arg2);
    // Also reached with no argument at all, when %1 turns into an empty text.
    return base.arg(p_arg1, 0, QLatin1Char(' '));
}

QString RVCommonQmlUtils::rvNumberedLocalizedString(const QString& p_key, int p_num)
{
    return CorvanConstants::qNumberedLocalizedString(p_key, p_num, kRVLocalizableTable);
}

QString RVCommonQmlUtils::rvEnumerationString(const QStringList& p_strings)
{
    return CorvanConstants::qEnumerationString(p_strings);
}

QString RVCommonQmlUtils::localizedInfoName(const QString& p_str)
{
    return CorvanConstants::qLocalizedStringFromTable(
        p_str, &InfoNames::k_RVInfoNamesHash, nullptr, -1);
}

QString RVCommonQmlUtils::localizedGPIOName(const QString& p_str)
{
    return CorvanConstants::qLocalizedStringFromTable(
        p_str, &GPIONames::k_RVGPIONamesHash, nullptr, -1);
}

double RVCommonQmlUtils::eqNormalizedFrequency(double p_frequencyHz, double p_sampleRate)
{
    return static_cast<double>(RVEQBiquadFilter::eqNormalizedFrequency(p_frequencyHz, p_sampleRate));
}

QList<qreal> RVCommonQmlUtils::eqNormalizedFrequenciesLin(
    double p_freqMin, double p_freqMax, int p_count, double p_sampleRate)
{
    return RVEQBiquadFilter::eqNormalizedFrequenciesLin(p_freqMin, p_freqMax, p_count, p_sampleRate);
}

QList<qreal> RVCommonQmlUtils::eqNormalizedFrequenciesLog(
    double p_freqMin, double p_numberOfPointsPerOctave, int p_count, double p_sampleRate)
{
    return RVEQBiquadFilter::eqNormalizedFrequenciesLog(
        p_freqMin, p_numberOfPointsPerOctave, p_count, p_sampleRate);
}

QList<qreal> RVCommonQmlUtils::eqNormalizedFrequencies(
    const QList<qreal>& p_frequenciesHz, int p_count, double p_sampleRate)
{
    return RVEQBiquadFilter::eqNormalizedFrequencies(p_frequenciesHz, p_count, p_sampleRate);
}

double RVCommonQmlUtils::eqNumberOfPointsPerOctave(double p_freqMin, double p_freqMax, int p_count)
{
    return static_cast<double>(
        RVEQBiquadFilter::eqNumberOfPointsPerOctave(p_freqMin, p_freqMax, p_count));
}

QList<qreal> RVCommonQmlUtils::eqNumberOfPointsPerOctaveWithInsets(double p_freqMin,
    double p_freqMax, int p_count, double p_insetLeft, double p_insetRight, double p_width)
{
    return RVEQBiquadFilter::eqNumberOfPointsPerOctaveWithInsets(
        p_freqMin, p_freqMax, p_count, p_insetLeft, p_insetRight, p_width);
}

double RVCommonQmlUtils::eqLogarithmicDeltaFreq(double p_numberOfPointsPerOctave)
{
    return static_cast<double>(RVEQBiquadFilter::eqLogarithmicDeltaFreq(p_numberOfPointsPerOctave));
}

double RVCommonQmlUtils::eqLogarithmicFreq(
    double p_f0, double p_numberOfPointsFromF0, double p_numberOfPointsPerOctave)
{
    return static_cast<double>(RVEQBiquadFilter::eqLogarithmicFreq(
        p_f0, p_numberOfPointsFromF0, p_numberOfPointsPerOctave));
}

double RVCommonQmlUtils::eqLogarithmicFreqIndex(
    double p_f, double p_freqLeft, double p_numberOfPointsPerOctave)
{
    return static_cast<double>(
        RVEQBiquadFilter::eqLogarithmicFreqIndex(p_f, p_freqLeft, p_numberOfPointsPerOctave));
}

double RVCommonQmlUtils::eqLogarithmicFreqX(double p_f, double p_freqLeft,
    double p_numberOfPointsPerOctave, int p_count, double p_width)
{
    return static_cast<double>(RVEQBiquadFilter::eqLogarithmicFreqX(
        p_f, p_freqLeft, p_numberOfPointsPerOctave, p_count, p_width));
}

double RVCommonQmlUtils::eqLinearToDB(double p_x)
{
    return static_cast<double>(RVEQBiquadFilter::eqLinearToDB(p_x));
}

RVEQBiquadFilter::RVEQBiquadCoefs RVCommonQmlUtils::eqBiquadCoefsMakeWithType(
    RVEQConstants::RVEQBandType p_type, double p_normalizedFreq, double p_q, double p_gain)
{
    return RVEQBiquadFilter::eqBiquadCoefsMakeWithType(p_type, p_normalizedFreq, p_q, p_gain);
}

RVEQBiquadFilter::RVEQBiquadCoefs RVCommonQmlUtils::eqBiquadCoefsGain(double p_gain)
{
    return RVEQBiquadFilter::eqBiquadCoefsGain(p_gain);
}

QList<qreal> RVCommonQmlUtils::eqCalculateMagnitudes(const QVariantList& p_EQBands,
    const QVariantList& p_arrayEQBands, double p_sampleRate, int p_freqNumberOfPoints,
    const QList<qreal>& p_normalizedFrequencies)
{
    // Computed on the calling thread, which waits for it, unlike in eqCalculateAndGeneratePoints.
    const QVector<long double> magnitudes = RVEQBiquadFilter::eqCalculateMagnitudes(
        bandsOf(p_EQBands, SerialBands), bandsOf(p_arrayEQBands, ParallelBands), p_sampleRate,
        p_freqNumberOfPoints, p_normalizedFrequencies);
    QList<qreal> result;
    result.reserve(magnitudes.size());
    for (long double magnitude : magnitudes)
        result.append(static_cast<qreal>(magnitude));
    return result;
}

// Gives the point index of each notch band on the logarithmic scale, in rising order because the
// drawing loop walks them with a single cursor. Equal indexes stay, and each then takes a drawn
// point of its own.
QVector<int> RVCommonQmlUtils::notchIndexes(const QVector<RVEQBandStruct>& p_bands,
    long double p_frequencyLeft, long double p_numberOfPointsPerOctave)
{
    QVector<int> result;
    for (const RVEQBandStruct& band : p_bands) {
        if (band.type != RVEQConstants::RVEQTypeNotch)
            continue;
        const double index = static_cast<double>(RVEQBiquadFilter::eqLogarithmicFreqIndex(
            band.frequency, p_frequencyLeft, p_numberOfPointsPerOctave));
        // NaN has no place in the order and no int to round to, so such a band is left out.
        if (std::isnan(index))
            continue;
        // Index 41.6 becomes 42, and an infinite index becomes 1073741824 or its negative.
        result.append(qRound(qBound(-kNotchIndexLimit, index, kNotchIndexLimit)));
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Walks the magnitudes from left to right and appends to both lists: the line gets the curve, the
// fill gets the same points between two points on the 0 dB line, which close its area. The notch
// indexes must be sorted.
void RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(QVector<long double> p_magnitudes,
    QVariantList& p_linePoints, QVariantList& p_fillPoints, int p_freqNumberOfPoints,
    double p_gainScaleA, double p_gainScaleB, double p_gainBottom, double p_frequencyScaleA,
    double p_frequencyLeft, double p_frequencyRight, double p_frequencyNumberPerOctave,
    double p_viewWidth, QVector<int> p_notchIndexes)
{
    // The negated test also refuses a NaN width.
    if (!(p_viewWidth > 0) || p_freqNumberOfPoints < 1)
        return;
    const int count = p_freqNumberOfPoints;
    p_linePoints.reserve(p_linePoints.size() + count + 1);
    p_fillPoints.reserve(p_fillPoints.size() + count + 2);

    // Heights are dB times scale A plus scale B: with A = -5 and B = 100, 0 dB lies at 100 and 6
    // dB at 70.
    const double y0 = 0 * p_gainScaleA + p_gainScaleB;
    const double xLeft = static_cast<double>(p_frequencyScaleA
        * RVEQBiquadFilter::eqLogarithmicFreqIndex(
            p_frequencyLeft, p_frequencyLeft, p_frequencyNumberPerOctave));
    p_fillPoints.append(QPointF(xLeft, y0));

    // With 601 points on a width of 300 the step is 0.5. A count of 1 makes it infinite, but x
    // takes that value only after the single point is handled.
    const double step = p_viewWidth / (count - 1);
    double x = 0;
    double lastX = kNoPointX;
    // Without any magnitude, the right edge is drawn at this height.
    double lastY = y0;
    int notch = 0;
    // Points past the magnitudes given are not drawn.
    const int drawable = qMin(count, p_magnitudes.size());
    for (int i = 0; i < drawable; ++i) {
        double dB = static_cast<double>(RVEQBiquadFilter::eqLinearToDB(p_magnitudes.at(i)));
        // Points closer than one unit to the last drawn one are skipped: at a step of 0.5, points
        // 0, 2, 4 and so on are drawn. lastX moves only with a drawn point, so small steps add up.
        if (std::abs(x - lastX) >= 1) {
            // One notch per drawn point: a notch between two drawn points marks the next one.
            if (notch < p_notchIndexes.size() && p_notchIndexes.at(notch) <= i) {
                // Samples can step over a narrow notch, so the dip is forced: a bottom of -20 dB
                // puts the point at -30. A notch at index 7, with points 6 and 8 drawn, shows at
                // 8.
                dB = p_gainBottom - kNotchDepthDB;
                ++notch;
            }
            const QPointF point(x, dB * p_gainScaleA + p_gainScaleB);
            p_linePoints.append(point);
            p_fillPoints.append(point);
            lastX = x;
            lastY = point.y();
        }
        // Advances for skipped points too, which keeps x at i times the step.
        x += step;
    }

    const double xRight = static_cast<double>(p_frequencyScaleA
        * RVEQBiquadFilter::eqLogarithmicFreqIndex(
            p_frequencyRight, p_frequencyLeft, p_frequencyNumberPerOctave));
    // Skipped points can leave the curve short of the right edge, so it is carried there at its
    // last height. The test avoids a double point when the last one already sits on the edge.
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
    // A vector that is too short gives two empty lists, so the caller still finds the two results
    // it looks for.
    if (p_parameters.size() >= ParameterCount) {
        const QVector<long double> magnitudes
            = RVEQBiquadFilter::eqCalculateMagnitudes(p_EQBands, p_arrayEQBands,
                p_parameters.at(SampleRate), p_freqNumberOfPoints, p_normalizedFrequencies);
        // Only the serial bands are searched for notches; a notch in the parallel list gets no
        // forced dip.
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

void RVCommonQmlUtils::eqCalculateAndGeneratePoints(const QVariantList& p_EQBands,
    const QVariantList& p_arrayEQBands, QQuickItem* p_curve, double p_sampleRate,
    int p_freqNumberOfPoints, const QList<qreal>& p_normalizedFrequencies, double p_gainScaleA,
    double p_gainScaleB, double p_gainBottom, double p_frequencyScaleA, double p_frequencyLeft,
    double p_frequencyRight, double p_frequencyNumberPerOctave, double p_viewWidth, int p_tag)
{
    // Without an item no connection could ever release the watcher.
    if (p_viewWidth == 0 || !p_curve)
        return;
    // Read here, before the worker starts, because the drawables belong to QML and may change or
    // go away while it runs.
    const QVector<RVEQBandStruct> serial = bandsOf(p_EQBands, SerialBands);
    const QVector<RVEQBandStruct> parallel = bandsOf(p_arrayEQBands, ParallelBands);

    // Owned by this object as a last resort; in the normal course one of the two connections below
    // deletes it.
    auto* watcher = new QFutureWatcher<QVariantList>(this);
    // The item is the context: the result is delivered in its thread, and never once it is gone.
    connect(watcher, &QFutureWatcherBase::finished, p_curve, [p_curve, watcher, p_tag]() {
        const QVariantList result = watcher->result();
        if (result.size() > 1) {
            // The item must offer onGenerationFinished with three QVariant arguments, which is how
            // a QML function appears to C++. Requests can overlap and finish in another order, and
            // the tag comes back unchanged to tell them apart.
            QMetaObject::invokeMethod(p_curve, "onGenerationFinished", Qt::AutoConnection,
                Q_ARG(QVariant, result.at(0)), Q_ARG(QVariant, result.at(1)),
                Q_ARG(QVariant, QVariant(p_tag)));
        }
        // Deferred because this runs inside the watcher's own signal.
        watcher->deleteLater();
    });
    // The watcher is the context here, so once it is deleted this connection goes with it and
    // cannot delete it twice. Deleting it does not stop a running computation, whose result is
    // then dropped.
    connect(p_curve, &QObject::destroyed, watcher, [watcher]() { delete watcher; });

    QVector<qreal> parameters(ParameterCount);
    parameters[SampleRate] = p_sampleRate;
    parameters[GainScaleA] = p_gainScaleA;
    parameters[GainScaleB] = p_gainScaleB;
    parameters[GainBottom] = p_gainBottom;
    parameters[FrequencyScaleA] = p_frequencyScaleA;
    parameters[FrequencyLeft] = p_frequencyLeft;
    parameters[FrequencyRight] = p_frequencyRight;
    parameters[FrequencyNumberPerOctave] = p_frequencyNumberPerOctave;
    parameters[ViewWidth] = p_viewWidth;
    // Set after the connections, so that a computation that ends at once is still reported. The
    // arguments are copied for the worker.
    watcher->setFuture(QtConcurrent::run(&RVCommonQmlUtils::_eqCalculateAndGeneratePoints, serial,
        parallel, p_freqNumberOfPoints, p_normalizedFrequencies, parameters));
}
