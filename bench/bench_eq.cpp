// The EQ curve of a whole channel (every band of the editor, the 200 points it draws on a plot
// 400 units wide) through RVCommon's extended-precision pipeline. curve_ms is the CPU time of one
// curve, which should stay well within one 16 ms frame on one core. Two references, both timed in
// the same run:
// - ratio: ours over the same sums done once in plain double arithmetic, like with like (the
//   coefficients of each band once, the unit circle once per frequency, the sections' magnitudes
//   multiplied): what the extended precision costs;
// - scipy_ratio: one curve over one call of scipy.signal.sosfreqz on the same sections and grid
//   (eq_sosfreqz.py, run by /usr/bin/python3), at most 1. Where scipy is missing the case says so
//   in its label and gives the first ratio only.
// All three are CPU time of their process, so that a machine busy with other work tilts none.

#include "BenchSupport.h"
#include "RVCommonQmlUtils.h"
#include "RVEQBiquadFilter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>

#include <cmath>

using namespace RVEQConstants;

namespace {

constexpr double kSampleRate = 96000;
constexpr int kPoints = 200;
constexpr double kWidth = 400;
constexpr double kFreqMin = 20;
constexpr double kFreqMax = 20000;
constexpr double kGainScaleA = -4;
constexpr double kGainScaleB = 120;
constexpr double kGainBottom = -30;
// The double sums and sosfreqz each agree with the curve to this, in dB.
constexpr double kAgreement = 1e-6;
// Time Python spends on sosfreqz, and at most how long it may take to start and answer.
constexpr double kScipySeconds = 1;
constexpr double kQuickScipySeconds = 0.02;
constexpr int kScipyTimeoutMs = 120000;

class Utils : public RVCommonQmlUtils
{
public:
    using RVCommonQmlUtils::_eqCalculateAndGeneratePoints;
};

// A channel's eight bands, one of each kind the editor offers and a few bells.
const QVector<RVEQBandStruct> kBands {
    {RVEQTypeHighPass, 40, 0, 0.7071},
    {RVEQTypeLowShelf, 120, 4, 0.7},
    {RVEQTypeBell, 350, -3, 1.4},
    {RVEQTypeBell, 1000, 6, 2},
    {RVEQTypeNotch, 2500, 0, 8},
    {RVEQTypeBell, 5000, -9, 0.5},
    {RVEQTypeHighShelf, 9000, -2, 0.7},
    {RVEQTypeLowPass, 18000, 0, 0.7071},
};

struct Axis
{
    double perOctave;
    double freqLeft;
    QList<qreal> frequencies;
    QVector<qreal> parameters;
};

Axis makeAxis()
{
    const QList<qreal> insets = RVEQBiquadFilter::eqNumberOfPointsPerOctaveWithInsets(
        kFreqMin, kFreqMax, kPoints, 20, 20, kWidth);
    Axis axis;
    axis.perOctave = insets[0];
    axis.freqLeft = insets[1];
    axis.frequencies = RVEQBiquadFilter::eqNormalizedFrequenciesLog(
        axis.freqLeft, axis.perOctave, kPoints, kSampleRate);
    const double right = double(
        RVEQBiquadFilter::eqLogarithmicFreq(axis.freqLeft, kPoints - 1, axis.perOctave));
    axis.parameters = {kSampleRate, kGainScaleA, kGainScaleB, kGainBottom,
        kWidth / (kPoints - 1), axis.freqLeft, right, axis.perOctave, kWidth};
    return axis;
}

// The reference: the same prototypes, bilinear transform and responses in double.
struct DoubleCoefs
{
    double b0, b1, b2, a1, a2;
};

DoubleCoefs doubleCoefs(const RVEQBandStruct& band)
{
    const double q = band.q;
    const double a = std::pow(10.0, band.gain / 20);
    double n2 = 0, n1 = 0, n0 = 0, d2 = 1, d1 = 1 / q;
    switch (band.type) {
    case RVEQTypeBell:
        n2 = n0 = 1;
        n1 = band.gain > 0 ? a / q : 1 / q;
        d1 = band.gain > 0 ? 1 / q : 1 / (q * a);
        break;
    case RVEQTypeHighPass:
        n2 = 1;
        break;
    case RVEQTypeLowPass:
        n0 = 1;
        break;
    // A shelf cut is the inverse of the boost of the same size.
    case RVEQTypeHighShelf:
        if (band.gain >= 0) {
            n2 = a;
            n1 = std::sqrt(a) / q;
            n0 = 1;
        } else {
            n2 = n0 = 1;
            n1 = 1 / q;
            d2 = 1 / a;
            d1 = 1 / (q * std::sqrt(a));
        }
        break;
    case RVEQTypeLowShelf:
        if (band.gain >= 0) {
            n2 = 1;
            n1 = std::sqrt(a) / q;
            n0 = a;
        } else {
            n2 = n0 = d2 = a;
            n1 = a / q;
            d1 = std::sqrt(a) / q;
        }
        break;
    case RVEQTypeNotch:
        n2 = n0 = 1;
        break;
    default:
        break;
    }
    const double k = std::tan(M_PI * band.frequency / kSampleRate);
    const double k2 = k * k;
    const double d = k2 + d1 * k + d2;
    return {(n0 * k2 + n1 * k + n2) / d, 2 * (n0 * k2 - n2) / d, (n0 * k2 - n1 * k + n2) / d,
        2 * (k2 - d2) / d, (k2 - d1 * k + d2) / d};
}

// The level in dB at each point.
QVector<double> doubleLevels(const QList<qreal>& frequencies)
{
    QVector<DoubleCoefs> sections;
    for (const RVEQBandStruct& band : kBands)
        sections << doubleCoefs(band);
    QVector<double> levels(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double w = M_PI * frequencies[i];
        const double c1 = std::cos(w), c2 = std::cos(2 * w), s1 = std::sin(w), s2 = std::sin(2 * w);
        double magnitude = 1;
        for (const DoubleCoefs& c : sections) {
            const double nr = c.b0 + c.b1 * c1 + c.b2 * c2, ni = c.b1 * s1 + c.b2 * s2;
            const double dr = 1 + c.a1 * c1 + c.a2 * c2, di = c.a1 * s1 + c.a2 * s2;
            magnitude *= std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
        }
        levels[i] = magnitude > 0 ? 20 * std::log10(magnitude) : -1000;
    }
    return levels;
}

struct Sosfreqz
{
    double secondsPerCall = 0;
    QVector<double> levels;
    QString unavailable; // why there is no figure; empty when there is one
};

// sosfreqz on RVCommon's own sections of the bands, at the curve's grid.
Sosfreqz timeSosfreqz(const QList<qreal>& frequencies)
{
    QJsonArray sos;
    for (const RVEQBandStruct& band : kBands) {
        const RVEQBiquadFilter::RVEQBiquadCoefs c = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(
            band.type, band.frequency / (kSampleRate / 2), band.q, band.gain);
        sos.append(QJsonArray {double(c.b0), double(c.b1), double(c.b2), 1.0, double(c.a1),
            double(c.a2)});
    }
    QJsonArray w;
    for (int i = 0; i < kPoints; ++i)
        w.append(M_PI * frequencies[i]);
    const QJsonObject request {{"sos", sos}, {"w", w},
        {"seconds", BenchSupport::quick() ? kQuickScipySeconds : kScipySeconds}};

    Sosfreqz result;
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVI_EQ_SOSFREQZ_SCRIPT)});
    if (!python.waitForStarted()) {
        result.unavailable = QStringLiteral("/usr/bin/python3 does not start: no sosfreqz figure");
        return result;
    }
    python.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    if (!python.waitForFinished(kScipyTimeoutMs)) {
        python.kill();
        python.waitForFinished();
        result.unavailable = QStringLiteral("eq_sosfreqz.py did not answer");
        return result;
    }
    const QJsonObject answer = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0 || answer.isEmpty()) {
        result.unavailable = QStringLiteral("eq_sosfreqz.py failed (exit code %1)")
                                 .arg(python.exitCode());
        return result;
    }
    result.unavailable = answer.value(QStringLiteral("unavailable")).toString();
    result.secondsPerCall = answer.value(QStringLiteral("seconds_per_call")).toDouble();
    for (const QJsonValue& level : answer.value(QStringLiteral("levels")).toArray())
        result.levels.append(level.toDouble());
    return result;
}

void EqCurve(benchmark::State& state)
{
    const Axis axis = makeAxis();
    const QVector<RVEQBandStruct> none;

    // Both agree away from the notch mark before anything is timed.
    const QVariantList first = Utils::_eqCalculateAndGeneratePoints(
        kBands, none, kPoints, axis.frequencies, axis.parameters);
    const QVector<double> reference = doubleLevels(axis.frequencies);
    const QVariantList line = first.value(0).toList();
    if (line.size() < kPoints / 2) {
        BenchSupport::fail(state, QStringLiteral("only %1 line points").arg(line.size()));
        return;
    }
    for (const QVariant& point : line.mid(0, line.size() - 1)) {
        const QPointF p = point.toPointF();
        const int i = qRound(p.x() / (kWidth / (kPoints - 1)));
        const double y = reference[i] * kGainScaleA + kGainScaleB;
        if (p.y() != (kGainBottom - 10) * kGainScaleA + kGainScaleB
            && std::abs(p.y() - y) > kAgreement * std::abs(kGainScaleA)) {
            BenchSupport::fail(
                state, QStringLiteral("point %1: %2, double gives %3").arg(i).arg(p.y()).arg(y));
            return;
        }
    }

    int sink = 0;
    const double start = BenchSupport::cpuSeconds();
    for (auto _ : state) {
        const QVariantList result = Utils::_eqCalculateAndGeneratePoints(
            kBands, none, kPoints, axis.frequencies, axis.parameters);
        sink += result.value(0).toList().size();
    }
    const double ourSeconds = BenchSupport::cpuSeconds() - start;

    // The double sums as often, right after: both figures come from one run.
    double total = 0;
    const double doubleStart = BenchSupport::cpuSeconds();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        total += doubleLevels(axis.frequencies).at(i % kPoints);
    const double doubleSeconds = BenchSupport::cpuSeconds() - doubleStart;
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(total);

    const double perCurve = ourSeconds / double(state.iterations());
    state.counters["curve_ms"] = perCurve * 1e3;
    if (doubleSeconds > 0)
        state.counters["ratio"] = ourSeconds / doubleSeconds;

    const Sosfreqz scipy = timeSosfreqz(axis.frequencies);
    if (!scipy.unavailable.isEmpty()) {
        state.SetLabel(scipy.unavailable.toStdString());
        return;
    }
    if (scipy.levels.size() != kPoints || !(scipy.secondsPerCall > 0)) {
        BenchSupport::fail(state, QStringLiteral("sosfreqz gave %1 levels in %2 s")
                                      .arg(scipy.levels.size())
                                      .arg(scipy.secondsPerCall));
        return;
    }
    for (int i = 0; i < kPoints; ++i) {
        if (std::abs(scipy.levels[i] - reference[i]) > kAgreement) {
            BenchSupport::fail(state, QStringLiteral("point %1: sosfreqz gives %2 dB, double %3 dB")
                                          .arg(i)
                                          .arg(scipy.levels[i])
                                          .arg(reference[i]));
            return;
        }
    }
    state.counters["scipy_ratio"] = perCurve / scipy.secondsPerCall;
}

} // namespace

BENCHMARK(EqCurve)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
