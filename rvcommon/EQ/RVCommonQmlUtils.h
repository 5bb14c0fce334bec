#pragma once

#include "RVEQConstants.h"
#include "rvcommon_global.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVector>

// RVCommon's services for QML. The EQ curve points are pure functions of plain band records and
// numbers, so that they can run on a pool thread.
class RVCOMMON_EXPORT RVCommonQmlUtils : public QObject
{
    Q_OBJECT

public:
    explicit RVCommonQmlUtils(QObject* p_parent = nullptr);
    ~RVCommonQmlUtils() override;

    // Point indexes of the notch bands, ascending, halves rounded up; they may lie left of the
    // plot (negative) or past its last point. A band whose index is undefined has none.
    static QVector<int> notchIndexes(const QVector<RVEQConstants::RVEQBandStruct>& p_bands,
        long double p_frequencyLeft, long double p_numberOfPointsPerOctave);

    // Appends the curve (line points) and its outline down to the 0 dB line (fill points), each a
    // QPointF in plot coordinates: y = dB * gainScaleA + gainScaleB, at most one point per x unit,
    // the first drawn point at or after each notch index pulled down to gainBottom - 10 dB.
    // Nothing is appended for a width that is not above 0 or for fewer than one point.
    static void eqGeneratePointsFromMagnitudes(QVector<long double> p_magnitudes,
        QVariantList& p_linePoints, QVariantList& p_fillPoints, int p_freqNumberOfPoints,
        double p_gainScaleA, double p_gainScaleB, double p_gainBottom, double p_frequencyScaleA,
        double p_frequencyLeft, double p_frequencyRight, double p_frequencyNumberPerOctave,
        double p_viewWidth, QVector<int> p_notchIndexes);

protected slots:
    // [line points, fill points] of the serial and parallel bands. The parameters are, in order:
    // sample rate, gainScaleA, gainScaleB, gainBottom, frequencyScaleA, frequencyLeft,
    // frequencyRight, frequencyNumberPerOctave, viewWidth; with fewer, both lists are empty.
    static QVariantList _eqCalculateAndGeneratePoints(
        QVector<RVEQConstants::RVEQBandStruct> p_EQBands,
        QVector<RVEQConstants::RVEQBandStruct> p_arrayEQBands, int p_freqNumberOfPoints,
        QList<qreal> p_normalizedFrequencies, QVector<qreal> p_parameters);
};
