#include "RVCommonQmlUtils.h"
#include "RVEQBiquadFilter.h"

#include <QMetaMethod>
#include <QPointF>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace RVEQConstants;

namespace {

// The plot of the tests: 0 dB at y 100, 2 units per dB, bottom at -30 dB; 10 points per octave
// from 100 Hz, one x unit per point.
constexpr double kGainScaleA = -2;
constexpr double kGainScaleB = 100;
constexpr double kGainBottom = -30;
constexpr double kFrequencyLeft = 100;
constexpr double kPerOctave = 10;
constexpr double kNotchY = (kGainBottom - 10) * kGainScaleA + kGainScaleB;

// Exposes the curve slot, which the class keeps protected.
class Utils : public RVCommonQmlUtils
{
public:
    using RVCommonQmlUtils::_eqCalculateAndGeneratePoints;
};

// The frequency of point index i.
double frequencyOfPoint(double i)
{
    return kFrequencyLeft * std::pow(2.0, i / kPerOctave);
}

QList<QPointF> pointsOf(const QVariant& list)
{
    QList<QPointF> points;
    for (const QVariant& point : list.toList()) {
        if (point.userType() != QMetaType::QPointF)
            qFatal("not a point: %s", point.typeName());
        points << point.toPointF();
    }
    return points;
}

struct Curve
{
    QList<QPointF> line;
    QList<QPointF> fill;
};

// count points over width units, the right end at point index rightIndex.
Curve generate(const QVector<long double>& magnitudes, int count, double width,
    double rightIndex, const QVector<int>& notches = {}, double frequencyScaleA = 1)
{
    QVariantList line, fill;
    RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(magnitudes, line, fill, count, kGainScaleA,
        kGainScaleB, kGainBottom, frequencyScaleA, kFrequencyLeft, frequencyOfPoint(rightIndex),
        kPerOctave, width, notches);
    return {pointsOf(line), pointsOf(fill)};
}

QVector<long double> flat(int count)
{
    return QVector<long double>(count, 1.0L);
}

} // namespace

class TestRVCommonQmlUtils : public QObject
{
    Q_OBJECT

private slots:
    void curveSlotIsTheFirstMethod();

    void notchIndexesOfNotchBandsOnly();
    void notchIndexesRound_data();
    void notchIndexesRound();

    void flatResponseLiesOnTheZeroLine();
    void levelsMapOntoTheGainAxis();
    void nothingIsAppendedWithoutWidthOrPoints_data();
    void nothingIsAppendedWithoutWidthOrPoints();
    void pointsAreAppended();
    void densePointsAreThinnedToOnePerUnit();
    void notchPullsDownTheNextDrawnPoint_data();
    void notchPullsDownTheNextDrawnPoint();
    void rightEdge_data();
    void rightEdge();
    void onlyTheGivenMagnitudesAreDrawn();

    void curveOfSerialAndParallelBands();
    void curveAlwaysHasTwoLists_data();
    void curveAlwaysHasTwoLists();
};

void TestRVCommonQmlUtils::curveSlotIsTheFirstMethod()
{
    const QMetaObject& meta = RVCommonQmlUtils::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("RVCommonQmlUtils"));
    const QMetaMethod first = meta.method(meta.methodOffset());
    QCOMPARE(first.name(), QByteArray("_eqCalculateAndGeneratePoints"));
    QCOMPARE(first.methodType(), QMetaMethod::Slot);
    QCOMPARE(first.access(), QMetaMethod::Protected);
    QCOMPARE(first.returnType(), int(QMetaType::QVariantList));
    QCOMPARE(first.parameterNames(),
        QList<QByteArray>({"p_EQBands", "p_arrayEQBands", "p_freqNumberOfPoints",
            "p_normalizedFrequencies", "p_parameters"}));
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());

    // Callable through the meta-object, as a pool thread would run it.
    Utils utils;
    QVariantList result;
    QVERIFY(QMetaObject::invokeMethod(&utils, "_eqCalculateAndGeneratePoints",
        Qt::DirectConnection, Q_RETURN_ARG(QVariantList, result),
        Q_ARG(QVector<RVEQConstants::RVEQBandStruct>, {}),
        Q_ARG(QVector<RVEQConstants::RVEQBandStruct>, {}), Q_ARG(int, 3),
        Q_ARG(QList<qreal>, QList<qreal>({0.1, 0.2, 0.4})),
        Q_ARG(QVector<qreal>, QVector<qreal>({48000, -2, 100, -30, 1, 100, 400, 1, 2}))));
    QCOMPARE(result.size(), 2);
    QCOMPARE(pointsOf(result[0]).size(), 3);
}

void TestRVCommonQmlUtils::notchIndexesOfNotchBandsOnly()
{
    const QVector<RVEQBandStruct> bands {
        {RVEQTypeNotch, frequencyOfPoint(60.2), 0, 0},
        {RVEQTypeBell, frequencyOfPoint(10), 6, 1},
        {RVEQTypeNotch, frequencyOfPoint(37.3), -12, 5},
        {RVEQTypeBandPass, frequencyOfPoint(20), 0, 2},
        {RVEQTypeNotch, frequencyOfPoint(-4.2), 0, 1},
        {RVEQTypeNotch, frequencyOfPoint(37.3), 0, 1},
    };
    QCOMPARE(RVCommonQmlUtils::notchIndexes(bands, kFrequencyLeft, kPerOctave),
        QVector<int>({-4, 37, 37, 60}));
    QVERIFY(RVCommonQmlUtils::notchIndexes({}, kFrequencyLeft, kPerOctave).isEmpty());
}

void TestRVCommonQmlUtils::notchIndexesRound_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QVector<int>>("indexes");

    QTest::newRow("36.6 up") << frequencyOfPoint(36.6) << QVector<int> {37};
    QTest::newRow("36.4 down") << frequencyOfPoint(36.4) << QVector<int> {36};
    QTest::newRow("-2.4 towards zero") << frequencyOfPoint(-2.4) << QVector<int> {-2};
    QTest::newRow("-2.6 away from zero") << frequencyOfPoint(-2.6) << QVector<int> {-3};
    // log2(0) is -inf: far left of the plot, so the first point is marked.
    QTest::newRow("0 Hz") << 0.0 << QVector<int> {-(1 << 30)};
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QVector<int> {1 << 30};
    // log2 of a negative ratio is undefined: no index.
    QTest::newRow("negative") << -100.0 << QVector<int> {};
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QVector<int> {};
}

void TestRVCommonQmlUtils::notchIndexesRound()
{
    QFETCH(double, frequency);
    QFETCH(QVector<int>, indexes);
    QCOMPARE(RVCommonQmlUtils::notchIndexes(
                 {{RVEQTypeNotch, frequency, 0, 1}}, kFrequencyLeft, kPerOctave),
        indexes);
}

void TestRVCommonQmlUtils::flatResponseLiesOnTheZeroLine()
{
    const Curve curve = generate(flat(101), 101, 100, 100);
    QCOMPARE(curve.line.size(), 101);
    for (int i = 0; i < curve.line.size(); ++i)
        QCOMPARE(curve.line[i], QPointF(i, kGainScaleB));
    // The outline runs from the left end along the curve and closes on the 0 dB line.
    QCOMPARE(curve.fill.size(), 103);
    QCOMPARE(curve.fill.first(), QPointF(0, kGainScaleB));
    QCOMPARE(curve.fill.mid(1, 101), curve.line);
    QCOMPARE(curve.fill.last(), QPointF(100, kGainScaleB));
}

void TestRVCommonQmlUtils::levelsMapOntoTheGainAxis()
{
    const QVector<long double> magnitudes {10, 0.1L, 0, -1, std::nanl("")};
    const Curve curve = generate(magnitudes, 5, 4, 4);
    QVERIFY(curve.line.size() >= 5);
    QCOMPARE(curve.line[0].y(), 20 * kGainScaleA + kGainScaleB);
    QCOMPARE(curve.line[1].y(), -20 * kGainScaleA + kGainScaleB);
    for (int i = 2; i < 5; ++i)
        QCOMPARE(curve.line[i].y(), -1000 * kGainScaleA + kGainScaleB);
}

void TestRVCommonQmlUtils::nothingIsAppendedWithoutWidthOrPoints_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");

    QTest::newRow("width 0") << 0.0 << 11;
    QTest::newRow("width -5") << -5.0 << 11;
    QTest::newRow("width NaN") << std::numeric_limits<double>::quiet_NaN() << 11;
    QTest::newRow("no points") << 10.0 << 0;
    QTest::newRow("negative count") << 10.0 << -1;
}

void TestRVCommonQmlUtils::nothingIsAppendedWithoutWidthOrPoints()
{
    QFETCH(double, width);
    QFETCH(int, count);

    QVariantList line {QPointF(1, 2)};
    QVariantList fill {QPointF(3, 4)};
    RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(flat(11), line, fill, count, kGainScaleA,
        kGainScaleB, kGainBottom, 1, kFrequencyLeft, frequencyOfPoint(10), kPerOctave, width,
        {0});
    QCOMPARE(line, QVariantList {QPointF(1, 2)});
    QCOMPARE(fill, QVariantList {QPointF(3, 4)});
}

void TestRVCommonQmlUtils::pointsAreAppended()
{
    QVariantList line {QPointF(-1, -1)};
    QVariantList fill {QPointF(-2, -2)};
    RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(flat(3), line, fill, 3, kGainScaleA,
        kGainScaleB, kGainBottom, 1, kFrequencyLeft, frequencyOfPoint(2), kPerOctave, 2, {});
    QVERIFY(line.size() >= 4);
    QCOMPARE(fill.size(), line.size() + 2);
    QCOMPARE(line[0].toPointF(), QPointF(-1, -1));
    QCOMPARE(line[1].toPointF(), QPointF(0, kGainScaleB));
    QCOMPARE(fill[0].toPointF(), QPointF(-2, -2));
    QCOMPARE(fill[1].toPointF(), QPointF(0, kGainScaleB));
}

void TestRVCommonQmlUtils::densePointsAreThinnedToOnePerUnit()
{
    // 1001 points over 100 units: about every tenth is drawn.
    QVector<long double> magnitudes;
    for (int i = 0; i < 1001; ++i)
        magnitudes << 1 + i / 1000.0L;
    const Curve curve = generate(magnitudes, 1001, 100, 1000, {}, 0.1);
    QVERIFY2(curve.line.size() >= 85 && curve.line.size() <= 102,
        qPrintable(QString::number(curve.line.size())));
    QCOMPARE(curve.line.first().x(), 0.0);
    // Drawn points, the right-edge point aside.
    for (int i = 1; i < curve.line.size() - 1; ++i) {
        const double gap = curve.line[i].x() - curve.line[i - 1].x();
        QVERIFY2(gap >= 1 && gap < 1.2, qPrintable(QString::number(gap)));
    }
    // Each drawn point carries the level of its own magnitude.
    for (const QPointF& point : curve.line.mid(0, curve.line.size() - 1)) {
        const int i = qRound(point.x() * 10);
        QVERIFY(qAbs(point.y() - (20 * std::log10(1 + i / 1000.0) * kGainScaleA + kGainScaleB))
            < 1e-9);
    }
}

void TestRVCommonQmlUtils::notchPullsDownTheNextDrawnPoint_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QVector<int>>("notches");
    QTest::addColumn<QVector<int>>("pulledDown");

    // Width 100: every point is drawn; width 50: every other point (x = index / 2).
    QTest::newRow("on a drawn point") << 100.0 << QVector<int> {37} << QVector<int> {37};
    QTest::newRow("between drawn points") << 50.0 << QVector<int> {37} << QVector<int> {38};
    QTest::newRow("left of the plot") << 100.0 << QVector<int> {-6} << QVector<int> {0};
    QTest::newRow("past the last point") << 100.0 << QVector<int> {101} << QVector<int> {};
    QTest::newRow("two before one drawn point")
        << 50.0 << QVector<int> {35, 35} << QVector<int> {36, 38};
    QTest::newRow("three, one per drawn point")
        << 50.0 << QVector<int> {-1, 7, 7} << QVector<int> {0, 8, 10};
}

void TestRVCommonQmlUtils::notchPullsDownTheNextDrawnPoint()
{
    QFETCH(double, width);
    QFETCH(QVector<int>, notches);
    QFETCH(QVector<int>, pulledDown);

    const double scale = width / 100;
    const Curve curve = generate(flat(101), 101, width, 100, notches, scale);
    const int stride = width == 100 ? 1 : 2;
    QCOMPARE(curve.line.size(), 100 / stride + 1);
    for (int drawn = 0; drawn < curve.line.size(); ++drawn) {
        const int index = drawn * stride;
        const double expected = pulledDown.contains(index) ? kNotchY : kGainScaleB;
        QVERIFY2(curve.line[drawn].y() == expected,
            qPrintable(QStringLiteral("point %1 at %2").arg(index).arg(curve.line[drawn].y())));
    }
}

void TestRVCommonQmlUtils::rightEdge_data()
{
    QTest::addColumn<double>("rightIndex");
    QTest::addColumn<bool>("extraPoint");

    QTest::newRow("last point at the right end") << 100.0 << false;
    QTest::newRow("right end beyond the last point") << 104.0 << true;
    QTest::newRow("right end before the last point") << 97.5 << true;
}

void TestRVCommonQmlUtils::rightEdge()
{
    QFETCH(double, rightIndex);
    QFETCH(bool, extraPoint);

    QVector<long double> magnitudes = flat(101);
    magnitudes.last() = 10; // 20 dB
    const Curve curve = generate(magnitudes, 101, 100, rightIndex);
    const double lastY = 20 * kGainScaleA + kGainScaleB;
    const double xRight = static_cast<double>(rightIndex);
    QCOMPARE(curve.line.size(), 101 + (extraPoint ? 1 : 0));
    QCOMPARE(curve.fill.size(), 1 + curve.line.size() + 1);
    QCOMPARE(curve.line[100], QPointF(100, lastY));
    if (extraPoint) {
        QVERIFY(qAbs(curve.line.last().x() - xRight) < 1e-9);
        QCOMPARE(curve.line.last().y(), lastY);
    }
    QCOMPARE(curve.fill.mid(1, curve.line.size()), curve.line);
    QVERIFY(qAbs(curve.fill.last().x() - xRight) < 1e-9);
    QCOMPARE(curve.fill.last().y(), kGainScaleB);
}

void TestRVCommonQmlUtils::onlyTheGivenMagnitudesAreDrawn()
{
    // Fewer magnitudes than points: the axis keeps its spacing, the rest is not drawn.
    const Curve curve = generate(flat(4), 11, 10, 10);
    QCOMPARE(curve.line.size(), 5);
    QCOMPARE(curve.line[3], QPointF(3, kGainScaleB));
    QCOMPARE(curve.line[4], QPointF(10, kGainScaleB));
    // No magnitude at all: the edge sits on the 0 dB line.
    const Curve empty = generate({}, 11, 10, 10);
    QCOMPARE(empty.line, QList<QPointF>({QPointF(10, kGainScaleB)}));
    QCOMPARE(empty.fill.size(), 3);
}

void TestRVCommonQmlUtils::curveOfSerialAndParallelBands()
{
    const double sampleRate = 48000;
    const int count = 101;
    const QList<qreal> frequencies
        = RVEQBiquadFilter::eqNormalizedFrequenciesLog(kFrequencyLeft, kPerOctave, count, sampleRate);
    const QVector<RVEQBandStruct> serial {
        {RVEQTypeBell, 1000, 6, 1.4},
        {RVEQTypeNotch, frequencyOfPoint(50.3), 0, 8},
    };
    // A parallel notch draws no notch mark.
    const QVector<RVEQBandStruct> parallel {
        {RVEQTypeBandPass, 3000, 6, 2},
        {RVEQTypeNotch, frequencyOfPoint(20), 0, 8},
    };
    const QVector<qreal> parameters {sampleRate, kGainScaleA, kGainScaleB, kGainBottom, 1,
        kFrequencyLeft, frequencyOfPoint(count - 1), kPerOctave, count - 1};
    const QVariantList result
        = Utils::_eqCalculateAndGeneratePoints(serial, parallel, count, frequencies, parameters);
    QCOMPARE(result.size(), 2);
    const QList<QPointF> line = pointsOf(result[0]);
    const QList<QPointF> fill = pointsOf(result[1]);

    const QVector<long double> magnitudes = RVEQBiquadFilter::eqCalculateMagnitudes(
        serial, parallel, sampleRate, count, frequencies);
    QCOMPARE(line.size(), count);
    QCOMPARE(fill.size(), count + 2);
    for (int i = 0; i < count; ++i) {
        const double y = i == 50 ? kNotchY
                                 : double(RVEQBiquadFilter::eqLinearToDB(magnitudes[i]))
                * kGainScaleA
                + kGainScaleB;
        QVERIFY2(qAbs(line[i].y() - y) < 1e-9,
            qPrintable(QStringLiteral("point %1: %2, expected %3").arg(i).arg(line[i].y()).arg(y)));
    }
    // The sampled notch itself is shallow at point 50, the mark is not.
    QVERIFY(RVEQBiquadFilter::eqLinearToDB(magnitudes[50]) > kGainBottom);
}

void TestRVCommonQmlUtils::curveAlwaysHasTwoLists_data()
{
    QTest::addColumn<QVector<qreal>>("parameters");

    QTest::newRow("width 0") << QVector<qreal> {48000, -2, 100, -30, 1, 100, 400, 1, 0};
    QTest::newRow("width -1") << QVector<qreal> {48000, -2, 100, -30, 1, 100, 400, 1, -1};
    QTest::newRow("eight parameters") << QVector<qreal> {48000, -2, 100, -30, 1, 100, 400, 1};
    QTest::newRow("no parameters") << QVector<qreal> {};
}

void TestRVCommonQmlUtils::curveAlwaysHasTwoLists()
{
    QFETCH(QVector<qreal>, parameters);
    const QVariantList result = Utils::_eqCalculateAndGeneratePoints(
        {{RVEQTypeBell, 1000, 6, 1}}, {}, 3, {0.1, 0.2, 0.4}, parameters);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result[0].userType(), int(QMetaType::QVariantList));
    QCOMPARE(result[1].userType(), int(QMetaType::QVariantList));
    QVERIFY(result[0].toList().isEmpty());
    QVERIFY(result[1].toList().isEmpty());
}

QTEST_GUILESS_MAIN(TestRVCommonQmlUtils)
#include "tst_rvcommonqmlutils.moc"
