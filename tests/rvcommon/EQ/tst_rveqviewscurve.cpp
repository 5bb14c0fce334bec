// RVCommon's EQ curve against the one the views draw ("RVEQBiquadFilter.js", run by the QML engine
// from the program's resources): the same bands give the same levels.
#include "RVEQBiquadFilter.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace RVEQConstants;

namespace {

// The views' rate; the grid runs from below the editor's 20 Hz to just under the Nyquist
// frequency (12.15 octaves above 10 Hz at 20 points per octave).
constexpr double kSampleRate = 96000;
constexpr double kNyquist = kSampleRate / 2;
constexpr double kGridMin = 10;
constexpr double kGridPerOctave = 20;
constexpr int kGridPoints = 244;

constexpr double kLevelTolerance = 1e-6; // dB
constexpr long double kInverseTolerance = 1e-9L;

// The types the views draw (their 7 is the band-pass of the parallel bands).
constexpr int kViewTypes = 8;
const double kGains[] = {-18, -6, -0.5, 0, 0.5, 6, 18};
// The ends and the middle of the views' Q list, and 0.7071.
const double kQs[] = {0.1, 0.7071, 1.4, 4, 10};
const double kCorners[] = {20, 250, 1000, 8000, 20000};

// Below this level the views' double sums hold no more digits (a notch at a point of the grid):
// there both curves only need to be down there too.
constexpr double kDepthFloor = -150; // dB

// levels: the bands together; levelsOfEach: each band alone, one after the other, in one call.
// Both hand their doubles back in one buffer (a QByteArray), not as a variant per value.
const char kProbe[]
    = "import QtQml 2.2\n"
      "import \"javascript/RVEQBiquadFilter.js\" as Biquad\n"
      "QtObject {\n"
      "    function levels(bands, frequencies, sampleRate) {\n"
      "        return new Float64Array(\n"
      "            Biquad.responseLevels(bands, frequencies, sampleRate)).buffer\n"
      "    }\n"
      "    function levelsOfEach(bands, frequencies, sampleRate) {\n"
      "        var all = new Float64Array(bands.length * frequencies.length)\n"
      "        for (var b = 0; b < bands.length; ++b)\n"
      "            all.set(Biquad.responseLevels([bands[b]], frequencies, sampleRate),\n"
      "                    b * frequencies.length)\n"
      "        return all.buffer\n"
      "    }\n"
      "}\n";

QList<qreal> grid()
{
    return RVEQBiquadFilter::eqNormalizedFrequenciesLog(
        kGridMin, kGridPerOctave, kGridPoints, kSampleRate);
}

QString describe(const RVEQBandStruct& band)
{
    return QStringLiteral("type %1, %2 Hz, %3 dB, q %4")
        .arg(band.type)
        .arg(band.frequency)
        .arg(band.gain)
        .arg(band.q);
}

QVector<RVEQBandStruct> bandsOfType(int type)
{
    QVector<RVEQBandStruct> bands;
    for (const double gain : kGains) {
        for (const double q : kQs) {
            for (const double corner : kCorners)
                bands.append({static_cast<RVEQBandType>(type), corner, gain, q});
        }
    }
    return bands;
}

QVector<long double> rvMagnitudes(const QVector<RVEQBandStruct>& bands)
{
    const QList<qreal> frequencies = grid();
    return RVEQBiquadFilter::eqCalculateMagnitudes(
        bands, {}, kSampleRate, frequencies.size(), frequencies);
}

// The levels of a probe's buffer, from the one of `index` points on.
QVector<double> levelsIn(const QByteArray& buffer, int index = 0)
{
    QVector<double> levels(kGridPoints);
    const int size = kGridPoints * int(sizeof(double));
    if (buffer.size() < (index + 1) * size)
        return {};
    std::memcpy(levels.data(), buffer.constData() + index * size, size_t(size));
    return levels;
}

// RVCommon's levels of the bands together against the views' ones.
void compareLevels(const QVector<RVEQBandStruct>& bands, const QVector<double>& expected)
{
    QCOMPARE(expected.size(), kGridPoints);
    const QVector<long double> magnitudes = rvMagnitudes(bands);
    QCOMPARE(magnitudes.size(), kGridPoints);
    const QList<qreal> frequencies = grid();
    for (int i = 0; i < kGridPoints; ++i) {
        const double level = double(RVEQBiquadFilter::eqLinearToDB(magnitudes.at(i)));
        const bool bothDeep = level < kDepthFloor && expected.at(i) < kDepthFloor;
        if (!bothDeep && std::abs(level - expected.at(i)) > kLevelTolerance) {
            QStringList names;
            for (const RVEQBandStruct& band : bands)
                names.append(describe(band));
            QFAIL(qPrintable(QStringLiteral("%1 at %2 Hz: %3 dB, the views draw %4 dB")
                                 .arg(names.join(QStringLiteral("; ")))
                                 .arg(frequencies.at(i) * kNyquist)
                                 .arg(level, 0, 'g', 12)
                                 .arg(expected.at(i), 0, 'g', 12)));
        }
    }
}

} // namespace

class TestRVEQViewsCurve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bandAgreesWithTheViews_data();
    void bandAgreesWithTheViews();
    void channelAgreesWithTheViews();
    void shelfCutIsTheInverseOfItsBoost_data();
    void shelfCutIsTheInverseOfItsBoost();

private:
    // A function of the probe with the bands and the grid in Hz; the buffer it returns.
    QByteArray callProbe(const char* function, const QVector<RVEQBandStruct>& bands);

    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QObject> m_probe;
};

void TestRVEQViewsCurve::initTestCase()
{
    m_engine.reset(new QQmlEngine);
    QQmlComponent component(m_engine.data());
    component.setData(kProbe, QUrl(QStringLiteral("qrc:/tst_rveqviewscurve.qml")));
    m_probe.reset(component.create());
    QVERIFY2(m_probe, qPrintable(component.errorString()));
}

void TestRVEQViewsCurve::cleanupTestCase()
{
    m_probe.reset();
    m_engine.reset();
}

QByteArray TestRVEQViewsCurve::callProbe(const char* function, const QVector<RVEQBandStruct>& bands)
{
    QVariantList jsBands;
    for (const RVEQBandStruct& band : bands) {
        jsBands.append(QVariantMap {{"type", int(band.type)}, {"frequency", band.frequency},
            {"gain", band.gain}, {"q", band.q}});
    }
    QVariantList hertz;
    for (const qreal x : grid())
        hertz.append(x * kNyquist);
    QVariant result;
    if (!QMetaObject::invokeMethod(m_probe.data(), function, Q_RETURN_ARG(QVariant, result),
            Q_ARG(QVariant, jsBands), Q_ARG(QVariant, hertz), Q_ARG(QVariant, kSampleRate)))
        return {};
    if (result.userType() == qMetaTypeId<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result.toByteArray();
}

void TestRVEQViewsCurve::bandAgreesWithTheViews_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type < kViewTypes; ++type)
        QTest::newRow(QMetaEnum::fromType<RVEQBandType>().valueToKey(type)) << type;
}

// Every gain, q and corner of the grid, one band at a time.
void TestRVEQViewsCurve::bandAgreesWithTheViews()
{
    QFETCH(int, type);
    const QVector<RVEQBandStruct> bands = bandsOfType(type);
    const QByteArray views = callProbe("levelsOfEach", bands);
    QCOMPARE(views.size(), bands.size() * kGridPoints * int(sizeof(double)));
    for (int i = 0; i < bands.size(); ++i) {
        compareLevels({bands.at(i)}, levelsIn(views, i));
        if (QTest::currentTestFailed())
            return;
    }
}

// An editor's eight bands drawn as one curve, cuts and boosts of each kind.
void TestRVEQViewsCurve::channelAgreesWithTheViews()
{
    const QVector<RVEQBandStruct> bands {
        {RVEQTypeHighPass, 40, 0, 0.7071},
        {RVEQTypeLowShelf, 120, -12, 1.4},
        {RVEQTypeBell, 350, -3, 1.4},
        {RVEQTypeBell, 1000, 6, 2},
        {RVEQTypeNotch, 2500, 0, 8},
        {RVEQTypeBandPass, 5000, 0, 0.5},
        {RVEQTypeHighShelf, 9000, -7.5, 0.7},
        {RVEQTypeLowPass, 18000, 0, 0.7071},
    };
    compareLevels(bands, levelsIn(callProbe("levels", bands)));
}

void TestRVEQViewsCurve::shelfCutIsTheInverseOfItsBoost_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("low shelf") << int(RVEQTypeLowShelf);
    QTest::newRow("high shelf") << int(RVEQTypeHighShelf);
}

// A cut undoes the boost of the same size at every frequency: in series they leave 0 dB.
void TestRVEQViewsCurve::shelfCutIsTheInverseOfItsBoost()
{
    QFETCH(int, type);
    const QList<qreal> frequencies = grid();
    for (const double gain : {0.5, 6.0, 18.0}) {
        for (const double q : kQs) {
            for (const double corner : kCorners) {
                const RVEQBandStruct boost {static_cast<RVEQBandType>(type), corner, gain, q};
                const RVEQBandStruct cut {static_cast<RVEQBandType>(type), corner, -gain, q};
                const QVector<long double> both = rvMagnitudes({boost, cut});
                for (int i = 0; i < both.size(); ++i) {
                    if (std::fabs(both.at(i) - 1) > kInverseTolerance) {
                        QFAIL(qPrintable(QStringLiteral("%1 at %2 Hz: boost times cut %3")
                                             .arg(describe(cut))
                                             .arg(frequencies.at(i) * kNyquist)
                                             .arg(double(both.at(i)), 0, 'g', 17)));
                    }
                }
            }
        }
    }

    // An 18 dB cut at q 1.4 cuts by at least half its size at its own corner (with the boost's
    // prototype it read +2.1 dB there).
    const double corner = 1000;
    const QVector<long double> atCorner = RVEQBiquadFilter::eqCalculateMagnitudes(
        {{static_cast<RVEQBandType>(type), corner, -18, 1.4}}, {}, kSampleRate, 1,
        {corner / kNyquist});
    QVERIFY2(RVEQBiquadFilter::eqLinearToDB(atCorner.at(0)) < -9,
        qPrintable(QString::number(double(RVEQBiquadFilter::eqLinearToDB(atCorner.at(0))))));
}

QTEST_GUILESS_MAIN(TestRVEQViewsCurve)
#include "tst_rveqviewscurve.moc"
