#pragma once

#include "RVEQBiquadFilter.h"
#include "RVEQConstants.h"
#include "RVIDUtils.h"
#include "RVProxyParamPath.h"
#include "RVRawValue.h"
#include "RVTransformConstants.h"
#include "rvcommon_global.h"

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// RVCommon's services for QML, the QML singleton "RVCommonUtils". Everything but
// eqCalculateAndGeneratePoints is static and stateless. The EQ curve points are pure functions of
// plain band records and numbers, so that they can run on a pool thread.
class RVCOMMON_EXPORT RVCommonQmlUtils : public QObject
{
    Q_OBJECT

public:
    explicit RVCommonQmlUtils(QObject* p_parent = nullptr);
    ~RVCommonQmlUtils() override;

    // The process-wide instance, created on first use and destroyed when the process ends.
    static RVCommonQmlUtils* instance();
    // Registers instance() as the singleton "RVCommonUtils" 1.0 of the module; QML engines never
    // own it.
    static void registerAsSingletonQML(const char* p_uri);

    // The meta-object lists the invokables below in this order, one entry per defaulted form.
    Q_INVOKABLE static int doubleClickInterval();

    Q_INVOKABLE static RVProxyParamPath path(const QString& p_keyPath);
    // Names and child ids in pairs, ended by the first -1.
    Q_INVOKABLE static RVProxyParamPath path(int p_p1 = -1, int p_p2 = -1, int p_p3 = -1,
        int p_p4 = -1, int p_p5 = -1, int p_p6 = -1, int p_p7 = -1, int p_p8 = -1, int p_p9 = -1,
        int p_p10 = -1);
    Q_INVOKABLE static RVProxyParamPath pathMask(int p_p1 = -1, int p_p2 = -1, int p_p3 = -1,
        int p_p4 = -1, int p_p5 = -1, int p_p6 = -1, int p_p7 = -1, int p_p8 = -1, int p_p9 = -1,
        int p_p10 = -1);

    Q_INVOKABLE static RVRawValue rawValueFromInt(
        int p_intValue, RVTransformConstants::RVRawType p_type = RVTransformConstants::RVRawTypeInt);
    Q_INVOKABLE static RVRawValue rawValueFromString(const QString& p_stringValue,
        RVTransformConstants::RVRawType p_type = RVTransformConstants::RVRawTypeString);

    Q_INVOKABLE static QString localizedString(const QString& p_str,
        const QString& p_table = kRVNullString, const QString& p_comment = kRVNullString);
    Q_INVOKABLE static QString agreementLocalizedString(const QString& p_key, int p_num);
    Q_INVOKABLE static QString numberedLocalizedString(
        const QString& p_key, int p_num = 0, const QString& p_table = kRVNullString);
    // From RVCommon's table "RVLocalizable".
    Q_INVOKABLE static QString rvLocalizedString(
        const QString& p_str, const QString& p_comment = kRVNullString);
    // The arguments up to the last one that is not null go in as %1, %2 ...; with p_arg1 alone,
    // null or not, only the lowest placeholder is replaced.
    Q_INVOKABLE static QString rvLocalizedStringf(const QString& p_str,
        const QString& p_arg1 = kRVNullString, const QString& p_arg2 = kRVNullString,
        const QString& p_arg3 = kRVNullString, const QString& p_arg4 = kRVNullString,
        const QString& p_arg5 = kRVNullString);
    Q_INVOKABLE static QString rvNumberedLocalizedString(const QString& p_key, int p_num = 0);
    Q_INVOKABLE static QString rvEnumerationString(const QStringList& p_strings);
    Q_INVOKABLE static QString localizedInfoName(const QString& p_str);
    Q_INVOKABLE static QString localizedGPIOName(const QString& p_str);

    // The EQ maths in double precision.
    Q_INVOKABLE static double eqNormalizedFrequency(double p_frequencyHz, double p_sampleRate);
    Q_INVOKABLE static QList<qreal> eqNormalizedFrequenciesLin(
        double p_freqMin, double p_freqMax, int p_count, double p_sampleRate);
    Q_INVOKABLE static QList<qreal> eqNormalizedFrequenciesLog(
        double p_freqMin, double p_numberOfPointsPerOctave, int p_count, double p_sampleRate);
    Q_INVOKABLE static QList<qreal> eqNormalizedFrequencies(
        const QList<qreal>& p_frequenciesHz, int p_count, double p_sampleRate);
    Q_INVOKABLE static double eqNumberOfPointsPerOctave(
        double p_freqMin, double p_freqMax, int p_count);
    Q_INVOKABLE static QList<qreal> eqNumberOfPointsPerOctaveWithInsets(double p_freqMin,
        double p_freqMax, int p_count, double p_insetLeft, double p_insetRight, double p_width);
    Q_INVOKABLE static double eqLogarithmicDeltaFreq(double p_numberOfPointsPerOctave);
    Q_INVOKABLE static double eqLogarithmicFreq(
        double p_f0, double p_numberOfPointsFromF0, double p_numberOfPointsPerOctave);
    Q_INVOKABLE static double eqLogarithmicFreqIndex(
        double p_f, double p_freqLeft, double p_numberOfPointsPerOctave);
    Q_INVOKABLE static double eqLogarithmicFreqX(double p_f, double p_freqLeft,
        double p_numberOfPointsPerOctave, int p_count, double p_width);
    Q_INVOKABLE static double eqLinearToDB(double p_x);
    Q_INVOKABLE static RVEQBiquadFilter::RVEQBiquadCoefs eqBiquadCoefsMakeWithType(
        RVEQConstants::RVEQBandType p_type, double p_normalizedFreq, double p_q, double p_gain);
    Q_INVOKABLE static RVEQBiquadFilter::RVEQBiquadCoefs eqBiquadCoefsGain(double p_gain);

    // Linear magnitudes of the drawables in the lists: serial bands that are on and used,
    // parallel bands that are on. Entries that are not drawables are skipped.
    Q_INVOKABLE static QList<qreal> eqCalculateMagnitudes(const QVariantList& p_EQBands,
        const QVariantList& p_arrayEQBands, double p_sampleRate, int p_freqNumberOfPoints,
        const QList<qreal>& p_normalizedFrequencies);

    // Point indexes of the notch bands, ascending, halves rounded up; they may lie left of the
    // plot (negative) or past its last point. A band whose index is undefined has none.
    static QVector<int> notchIndexes(const QVector<RVEQConstants::RVEQBandStruct>& p_bands,
        long double p_frequencyLeft, long double p_numberOfPointsPerOctave);

    // Appends the curve (line points) and its outline down to the 0 dB line (fill points), each a
    // QPointF in plot coordinates: y = dB * gainScaleA + gainScaleB, at most one point per x unit,
    // the first drawn point at or after each notch index pulled down to gainBottom - 10 dB.
    // Nothing is appended for a width that is not above 0 or for fewer than one point.
    Q_INVOKABLE static void eqGeneratePointsFromMagnitudes(QVector<long double> p_magnitudes,
        QVariantList& p_linePoints, QVariantList& p_fillPoints, int p_freqNumberOfPoints,
        double p_gainScaleA, double p_gainScaleB, double p_gainBottom, double p_frequencyScaleA,
        double p_frequencyLeft, double p_frequencyRight, double p_frequencyNumberPerOctave,
        double p_viewWidth, QVector<int> p_notchIndexes);

    // Computes the curve of the drawables on a pool thread and hands it to the item's
    // "onGenerationFinished" (line points, fill points, tag) in the item's thread, unless the item
    // is gone by then. Results come in the order the computations end. Nothing happens for a
    // width of 0 or a null item.
    Q_INVOKABLE void eqCalculateAndGeneratePoints(const QVariantList& p_EQBands,
        const QVariantList& p_arrayEQBands, QQuickItem* p_curve, double p_sampleRate,
        int p_freqNumberOfPoints, const QList<qreal>& p_normalizedFrequencies,
        double p_gainScaleA, double p_gainScaleB, double p_gainBottom, double p_frequencyScaleA,
        double p_frequencyLeft, double p_frequencyRight, double p_frequencyNumberPerOctave,
        double p_viewWidth, int p_tag);

protected slots:
    // [line points, fill points] of the serial and parallel bands. The parameters are, in order:
    // sample rate, gainScaleA, gainScaleB, gainBottom, frequencyScaleA, frequencyLeft,
    // frequencyRight, frequencyNumberPerOctave, viewWidth; with fewer, both lists are empty.
    static QVariantList _eqCalculateAndGeneratePoints(
        QVector<RVEQConstants::RVEQBandStruct> p_EQBands,
        QVector<RVEQConstants::RVEQBandStruct> p_arrayEQBands, int p_freqNumberOfPoints,
        QList<qreal> p_normalizedFrequencies, QVector<qreal> p_parameters);
};
