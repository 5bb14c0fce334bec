/*
 * Checks the equaliser's biquad functions: coefficients, frequency response, axis helpers and the
 * combining of bands. Expected values come from two separate models in the anonymous namespace, an
 * analogue prototype that yields a complex response and a set of cookbook formulas that yield
 * coefficients. The table-driven tests fetch a row, build a record with eqBiquadCoefsMakeWithType
 * and compare it either directly or through eqBiquadResponse. Frequencies passed as fn or x are
 * normalised, with 0 at 0 Hz and 1 at the Nyquist frequency, half the sample rate. The test class
 * holds no data, so its tests do not depend on the order in which they run.
 */
#include "RVEQBiquadFilter.h"

#include <QMetaProperty>
#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>

using namespace RVEQConstants;
using Coefs = RVEQBiquadFilter::RVEQBiquadCoefs;
using Complex = std::complex<long double>;

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTolerance = 1e-12L;

// The fixed records expected for degenerate input: Unity has only b1 set to 1, Zero is the default
// record, and Gain puts the linear gain in b0. Test tables store them as int, so the values are
// cast on the way in and out.
enum class Record { Unity, Zero, Gain };

// The tolerance is absolute up to a size of 1 and relative above it: an expected 0 accepts 1e-12,
// an expected -1000 accepts 1e-9. A NaN on either side makes the comparison false, so it fails the
// test.
bool near(long double actual, long double expected, long double tolerance = kTolerance)
{
    return std::fabs(actual - expected) <= tolerance * std::max(1.0L, std::fabs(expected));
}

QString text(long double value)
{
    // 17 significant digits tell any two doubles apart, but the extra digits of a long double are
    // lost, so two values that fail an exact comparison can still print alike.
    return QString::number(double(value), 'g', 17);
}

QString text(const Coefs& c)
{
    return QStringLiteral("a1 %1 a2 %2 b0 %3 b1 %4 b2 %5")
        .arg(text(c.a1), text(c.a2), text(c.b0), text(c.b1), text(c.b2));
}

bool coefsNear(const Coefs& actual, const Coefs& expected)
{
    return near(actual.a1, expected.a1) && near(actual.a2, expected.a2)
        && near(actual.b0, expected.b0) && near(actual.b1, expected.b1)
        && near(actual.b2, expected.b2);
}

long double magnitudeOf(const Coefs& c, long double x)
{
    // A magnitude cannot be negative, so -1 would show that the function left its output
    // unwritten. The null pointer asks for the magnitude alone.
    long double magnitude = -1;
    RVEQBiquadFilter::eqBiquadResponse(c, x, &magnitude, nullptr);
    return magnitude;
}

long double phaseOf(const Coefs& c, long double x)
{
    // This start value lies far outside -pi to pi, so an output left unwritten cannot pass for a
    // phase.
    long double phase = -100;
    RVEQBiquadFilter::eqBiquadResponse(c, x, nullptr, &phase);
    return phase;
}

// Distance of two angles on the circle.
long double angleDistance(long double a, long double b)
{
    // The remainder is taken to the nearest multiple of 2 pi, so the result lies between 0 and pi.
    // Angles 3.1 and -3.1 differ by 6.2, which leaves about 0.083; a plain difference would fail
    // for two nearly equal phases on either side of the wrap.
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// The analogue prototype of each type, evaluated on the imaginary axis: the bilinear transform
// maps x to s = j tan(pi x / 2) / tan(pi fn / 2), so the section's response equals it there.
Complex analogueResponse(int type, long double fn, long double q, long double gain, long double x)
{
    // A shelf cut is the inverse of the boost of the same size.
    if ((type == RVEQTypeHighShelf || type == RVEQTypeLowShelf) && gain < 0)
        return 1.0L / analogueResponse(type, fn, q, -gain, x);
    // The linear gain, about 1.995 for +6 dB. The shelf recursion above ends after one step,
    // because the negated gain is positive.
    const long double a = std::pow(10.0L, gain / 20);
    // The defaults give the denominator s^2 + s / q + 1 and an empty numerator, so a case sets
    // only what differs. A type without a case would get a response of 0, so callers must pass
    // only types listed below.
    long double n2 = 0, n1 = 0, n0 = 0, d2 = 1, d1 = 1 / q;
    switch (type) {
    // At the centre s = j, so s^2 + 1 vanishes and only n1 / d1 remains. A boost gives (a / q) /
    // (1 / q) = a, a cut gives (1 / q) / (1 / (q a)) = a. Keeping 1 / q on the other side makes a
    // cut the mirror image of the boost of the same size.
    case RVEQTypeBell:
        n2 = 1;
        n0 = 1;
        n1 = gain > 0 ? a / q : 1 / q;
        d1 = gain > 0 ? 1 / q : 1 / (q * a);
        break;
    case RVEQTypeHighPass:
        n2 = 1;
        break;
    case RVEQTypeLowPass:
        n0 = 1;
        break;
    // For large s the ratio tends to n2 / d2 = a, and at s = 0 it is 1. The low shelf below swaps
    // n2 and n0 and so lifts the other end.
    case RVEQTypeHighShelf:
        n2 = a;
        n1 = std::sqrt(a) / q;
        n0 = 1;
        break;
    case RVEQTypeLowShelf:
        n2 = 1;
        n1 = std::sqrt(a) / q;
        n0 = a;
        break;
    case RVEQTypeNotch:
        n2 = 1;
        n0 = 1;
        break;
    case RVEQTypeBandPass:
        n1 = 1 / q;
        break;
    // On the imaginary axis the negated middle term makes the numerator the complex conjugate of
    // the denominator, so the magnitude is 1 and only the phase changes.
    case RVEQTypeAllPass:
        n2 = 1;
        n1 = -1 / q;
        n0 = 1;
        break;
    case RVEQTypeVirtualHigh:
        n2 = 1;
        n1 = 0.414L / q;
        break;
    case RVEQTypeVirtualLow:
        n1 = 0.414L / q;
        n0 = 1;
        break;
    // Clearing d2 leaves the first-order denominator s + 1, in which q plays no part. At the
    // corner s = j its size is the square root of 2, which gives the half-power point.
    case RVEQTypeHighPass1:
        n1 = 1;
        d2 = 0;
        d1 = 1;
        break;
    case RVEQTypeLowPass1:
        n0 = 1;
        d2 = 0;
        d1 = 1;
        break;
    }
    // At x = fn the two tangents cancel and s is j, the prototype's corner. Towards x = 1 the
    // upper tangent grows without bound, so the frequencies passed in stay below 1.
    const Complex s(0, std::tan(kPi * x / 2) / std::tan(kPi * fn / 2));
    return (n2 * s * s + n1 * s + n0) / (d2 * s * s + d1 * s + 1.0L);
}

// The widely published audio-EQ cookbook biquads, divided by a0; w0 = pi fn.
struct Cookbook
{
    // Takes the b terms first and a0 before a1 and a2, as the formulas are usually written.
    // Dividing by a0 makes the leading denominator coefficient 1, which is why the record has no
    // field for it.
    static Coefs normalised(long double b0, long double b1, long double b2, long double a0,
        long double a1, long double a2)
    {
        return RVEQBiquadFilter::RVEQBiquadCoefsMake(b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
    }

    static Coefs make(int type, long double w0, long double q, long double gain)
    {
        const long double c = std::cos(w0);
        const long double alpha = std::sin(w0) / (2 * q);
        // The square root of the linear gain, unlike the variable of the same name in
        // analogueResponse: +6 dB gives about 1.413 here and 1.995 there. The bell and shelf
        // formulas build the full gain from a times a.
        const long double a = std::pow(10.0L, gain / 40);
        const long double r = 2 * std::sqrt(a) * alpha;
        switch (type) {
        case RVEQTypeLowPass:
            return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
        case RVEQTypeHighPass:
            return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
        case RVEQTypeBandPass:
            return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
        case RVEQTypeNotch:
            return normalised(1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha);
        case RVEQTypeAllPass:
            return normalised(1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha);
        case RVEQTypeBell:
            return normalised(
                1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
        case RVEQTypeLowShelf:
            return normalised(a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c),
                a * ((a + 1) - (a - 1) * c - r), (a + 1) + (a - 1) * c + r,
                -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - r);
        case RVEQTypeHighShelf:
            return normalised(a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c),
                a * ((a + 1) + (a - 1) * c - r), (a + 1) - (a - 1) * c + r,
                2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - r);
        }
        // Types without a formula here end up with a default record, so the table of
        // coefficientsMatchTheCookbook must list only types that have a case above.
        return Coefs();
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot with the suffix _data fills the
// table for the slot of the same name, which then runs once per row. Renaming one of a pair
// without the other breaks that link.
class TestRVEQBiquadFilter : public QObject
{
    Q_OBJECT

private slots:
    void coefsGadgetReadsAndWritesDoubles();

    void specialCasesGiveFixedRecords_data();
    void specialCasesGiveFixedRecords();
    void allPassAtTheCornersUsesTheGeneralFormula();

    void responseOfEveryTypeFollowsItsPrototype_data();
    void responseOfEveryTypeFollowsItsPrototype();
    void coefficientsMatchTheCookbook_data();
    void coefficientsMatchTheCookbook();
    void characteristicMagnitudes_data();
    void characteristicMagnitudes();

    void unityRecordDelaysByOneSample();
    void phaseIsWrappedIntoOneTurn_data();
    void phaseIsWrappedIntoOneTurn();

    void axisHelpers();
    void pointsPerOctaveWithInsets_data();
    void pointsPerOctaveWithInsets();
    void linearToDB_data();
    void linearToDB();
    void normalisedFrequencyLists_data();
    void normalisedFrequencyLists();

    void addResponsesSkipsEmptyVectors();
    void addResponsesStaysInsideItsVectors();
    void serialBandsMultiply();
    void parallelBandsAddTheirWeightedShape();
    void magnitudesCountFollowsTheFrequencies();
};

void TestRVEQBiquadFilter::coefsGadgetReadsAndWritesDoubles()
{
    const QMetaObject& meta = Coefs::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("RVEQBiquadFilter::RVEQBiquadCoefs"));
    // The order of the properties is part of the check, since the test below picks a2 by its index
    // 1.
    QCOMPARE(meta.propertyCount(), 5);
    const char* const names[] = {"a1", "a2", "b0", "b1", "b2"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(QByteArray(meta.property(i).name()), QByteArray(names[i]));
        QCOMPARE(meta.property(i).userType(), int(QMetaType::Double));
    }
    // A class derived from QObject would already report the property objectName, so these zeros
    // also show that the outer class exposes nothing of its own to the meta-object system.
    QCOMPARE(RVEQBiquadFilter::staticMetaObject.propertyCount(), 0);
    QCOMPARE(RVEQBiquadFilter::staticMetaObject.methodCount(), 0);
    QCOMPARE(RVEQBiquadFilter::staticMetaObject.enumeratorCount(), 0);

    // Five different values reveal a mixed-up argument order: b0, b1 and b2 come first, then a1
    // and a2, while the properties list the a terms first.
    Coefs c = RVEQBiquadFilter::RVEQBiquadCoefsMake(1, 2, 3, 4, 5);
    QCOMPARE(c.b0, 1.0L);
    QCOMPARE(c.b2, 3.0L);
    QCOMPARE(c.a1, 4.0L);
    QCOMPARE(c.a2, 5.0L);

    // Members keep extended precision; the properties round to double both ways.
    c.a2 = 1.0L / 3;
    const QMetaProperty a2 = meta.property(1);
    QCOMPARE(a2.readOnGadget(&c).toDouble(), 1.0 / 3);
    // Reading through the property must not round the member itself. One third differs between the
    // two precisions, so this check needs a long double wider than double.
    QVERIFY(c.a2 != static_cast<long double>(1.0 / 3));
    QVERIFY(a2.writeOnGadget(&c, 1.0 / 3));
    QCOMPARE(c.a2, static_cast<long double>(1.0 / 3));
    // 0.25 is exact in binary, so this write must arrive without any rounding.
    QVERIFY(a2.writeOnGadget(&c, 0.25));
    QCOMPARE(c.a2, 0.25L);
}

void TestRVEQBiquadFilter::specialCasesGiveFixedRecords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fn");
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("record");

    const int unity = int(Record::Unity), zero = int(Record::Zero), gain = int(Record::Gain);
    // A corner at 0 Hz.
    const int atZero[] = {unity, unity, unity, zero, gain, unity, unity, zero, -1, unity, zero,
        unity, zero};
    // A corner at the Nyquist frequency.
    const int atNyquist[] = {unity, unity, zero, unity, unity, gain, unity, zero, -1, zero,
        unity, zero, unity};
    // The type's numeric value is the index into both arrays, so each needs one entry for every
    // value below kRVEQBandTypeCount, and the order of the entries must follow the enum.
    for (int type = 0; type < kRVEQBandTypeCount; ++type) {
        const QByteArray name = QMetaEnum::fromType<RVEQBandType>().valueToKey(type);
        // An entry of -1 adds no row. It marks the type without a fixed record at its corners,
        // which allPassAtTheCornersUsesTheGeneralFormula covers instead.
        if (atZero[type] >= 0)
            QTest::newRow(name + ", fn 0") << type << 0.0 << 0.7 << atZero[type];
        if (atNyquist[type] >= 0)
            QTest::newRow(name + ", fn 1") << type << 1.0 << 0.7 << atNyquist[type];
    }
    // The corners come before q.
    QTest::newRow("low pass, fn 0, q 0") << int(RVEQTypeLowPass) << 0.0 << 0.0 << zero;
    QTest::newRow("bell, fn 1, q 0") << int(RVEQTypeBell) << 1.0 << 0.0 << unity;
    // Away from the corners, q = 0 has its own fixed result for some types. For a bell it is plain
    // gain at every frequency.
    QTest::newRow("bell, q 0") << int(RVEQTypeBell) << 0.3 << 0.0 << gain;
    QTest::newRow("notch, q 0") << int(RVEQTypeNotch) << 0.3 << 0.0 << zero;
    QTest::newRow("band pass, q 0") << int(RVEQTypeBandPass) << 0.3 << 0.0 << unity;
    QTest::newRow("thru") << int(RVEQTypeThru) << 0.3 << 0.7 << unity;
    QTest::newRow("thru, q 0") << int(RVEQTypeThru) << 0.3 << 0.0 << unity;
    QTest::newRow("none") << int(RVEQTypeNone) << 0.3 << 0.7 << unity;
    QTest::newRow("none, fn 0") << int(RVEQTypeNone) << 0.0 << 0.7 << unity;
    // Values outside the enum's range must fall back to the unity record, at a corner as well as
    // between the corners.
    QTest::newRow("unknown 13") << 13 << 0.3 << 0.7 << unity;
    QTest::newRow("unknown -1, fn 1") << -1 << 1.0 << 0.7 << unity;
}

void TestRVEQBiquadFilter::specialCasesGiveFixedRecords()
{
    QFETCH(int, type);
    QFETCH(double, fn);
    QFETCH(double, q);
    QFETCH(int, record);

    // Each row runs with a cut, no gain and a boost, because Unity and Zero must not depend on the
    // gain at all, while Gain must follow it: b0 is about 0.355 for -9 dB, 1 for 0 dB and 1.995
    // for +6 dB.
    for (const double gain : {-9.0, 0.0, 6.0}) {
        const Coefs c = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(
            static_cast<RVEQBandType>(type), fn, q, gain);
        Coefs expected;
        switch (Record(record)) {
        case Record::Unity:
            expected.b1 = 1;
            break;
        case Record::Zero:
            break;
        case Record::Gain:
            expected.b0 = std::pow(10.0L, static_cast<long double>(gain) / 20);
            break;
        }
        // The comparison is exact because these records are fixed values. A result that only came
        // close would mean that the general formula had been used.
        QVERIFY2(c.a1 == expected.a1 && c.a2 == expected.a2 && c.b0 == expected.b0
                && c.b1 == expected.b1 && c.b2 == expected.b2,
            qPrintable(QStringLiteral("gain %1: %2").arg(gain).arg(text(c))));
    }
    const Coefs gainRecord = RVEQBiquadFilter::eqBiquadCoefsGain(-6);
    QCOMPARE(gainRecord.b0, std::pow(10.0L, -6.0L / 20));
}

void TestRVEQBiquadFilter::allPassAtTheCornersUsesTheGeneralFormula()
{
    // K = 0: the prototype's s^2 terms cancel into a flat section.
    const Coefs atZero = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(RVEQTypeAllPass, 0, 0.7, 0);
    QVERIFY2(coefsNear(atZero, RVEQBiquadFilter::RVEQBiquadCoefsMake(1, -2, 1, -2, 1)),
        qPrintable(text(atZero)));
    // K = tan(pi / 2) is huge but finite: the record tends to (1 + z^-1)^2 over itself.
    const Coefs atNyquist
        = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(RVEQTypeAllPass, 1, 0.7, 0);
    QVERIFY2(coefsNear(atNyquist, RVEQBiquadFilter::RVEQBiquadCoefsMake(1, 2, 1, 2, 1)),
        qPrintable(text(atNyquist)));
    // With q 0 it goes on to the general formula too: 1 / q is infinite.
    const Coefs qZero = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(RVEQTypeAllPass, 0.3, 0, 0);
    // NaN is unequal even to itself, so coefsNear could not express this expectation. The test
    // records that an all pass has no fixed result for q = 0, unlike the bell, notch and band
    // pass.
    QVERIFY(std::isnan(qZero.a2));
}

void TestRVEQBiquadFilter::responseOfEveryTypeFollowsItsPrototype_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fn");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("gain");

    // The loop relies on the enum values from RVEQTypeBell to RVEQTypeLowPass1 being contiguous,
    // and on analogueResponse having a case for each of them. The gain is also given to types that
    // should ignore it, so a dependence on it would show.
    for (int type = RVEQTypeBell; type <= RVEQTypeLowPass1; ++type) {
        const QByteArray name = QMetaEnum::fromType<RVEQBandType>().valueToKey(type);
        QTest::newRow(name + " +6 dB") << type << 0.3 << 0.7 << 6.0;
        QTest::newRow(name + " -9 dB") << type << 0.07 << 2.5 << -9.0;
    }
    // With a gain of 0 the prototype takes its branch for cuts, where a = 1 makes n1 and d1 equal,
    // so the expected response is 1 at all frequencies.
    QTest::newRow("bell 0 dB") << int(RVEQTypeBell) << 0.3 << 0.7 << 0.0;
}

void TestRVEQBiquadFilter::responseOfEveryTypeFollowsItsPrototype()
{
    QFETCH(int, type);
    QFETCH(double, fn);
    QFETCH(double, q);
    QFETCH(double, gain);

    const Coefs c = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(
        static_cast<RVEQBandType>(type), fn, q, gain);
    // The points lie on both sides of the corners 0.07 and 0.3 but never on them: at its centre
    // the notch's response is 0, and a zero has no phase to compare.
    for (const long double x : {0.001L, 0.05L, 0.2L, 0.45L, 0.9L, 0.999L}) {
        const Complex expected = analogueResponse(type, fn, q, gain, x);
        long double magnitude = 0, phase = 0;
        RVEQBiquadFilter::eqBiquadResponse(c, x, &magnitude, &phase);
        QVERIFY2(near(magnitude, std::abs(expected)),
            qPrintable(QStringLiteral("x %1: magnitude %2, expected %3")
                           .arg(text(x), text(magnitude), text(std::abs(expected)))));
        QVERIFY2(angleDistance(phase, std::arg(expected)) < kTolerance,
            qPrintable(QStringLiteral("x %1: phase %2, expected %3")
                           .arg(text(x), text(phase), text(std::arg(expected)))));
        // angleDistance ignores whole turns, so the range of the phase needs this separate check.
        QVERIFY(std::fabs(phase) <= kPi);
    }
}

void TestRVEQBiquadFilter::coefficientsMatchTheCookbook_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fn");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("gain");

    // These are the types that Cookbook::make has formulas for. With three corners, three q values
    // and two gains they give 144 rows.
    const int types[] = {RVEQTypeLowPass, RVEQTypeHighPass, RVEQTypeBandPass, RVEQTypeNotch,
        RVEQTypeAllPass, RVEQTypeBell, RVEQTypeHighShelf, RVEQTypeLowShelf};
    for (const int type : types) {
        const QByteArray name = QMetaEnum::fromType<RVEQBandType>().valueToKey(type);
        for (const double fn : {0.04, 0.3, 0.85}) {
            for (const double q : {0.5, 0.7071, 4.0}) {
                for (const double gain : {6.0, -9.0}) {
                    QTest::addRow("%s fn %g q %g gain %g", name.constData(), fn, q, gain)
                        << type << fn << q << gain;
                }
            }
        }
    }
}

void TestRVEQBiquadFilter::coefficientsMatchTheCookbook()
{
    QFETCH(int, type);
    QFETCH(double, fn);
    QFETCH(double, q);
    QFETCH(double, gain);

    long double w0 = kPi * fn;
    long double cookbookQ = q;
    const long double g = gain;
    switch (type) {
    // For a boost, matching the denominators gives 1 / (A Q) = 1 / q with A = 10^(g / 40), so Q =
    // q / A. For a cut, matching the numerators gives Q = q A. The absolute value covers both:
    // with q 4 and +6 dB, Q is about 2.83.
    case RVEQTypeBell:
        // The cookbook's bandwidth belongs to the boost's own curve: Q = q 10^(-|g| / 40).
        cookbookQ = q * std::pow(10.0L, -std::fabs(g) / 40);
        break;
    // At +6 dB the tangent shrinks by the factor 0.841, which moves a corner at 0.3 down to about
    // 0.258.
    case RVEQTypeHighShelf:
        // The same shelf with its corner moved by a quarter of the gain in the prewarped domain;
        // a cut moves it as the boost of the same size does, whose inverse it is.
        w0 = 2 * std::atan(std::tan(kPi * fn / 2) * std::pow(10.0L, -std::fabs(g) / 80));
        break;
    case RVEQTypeLowShelf:
        // The low shelf's corner moves the other way: the factor 1.189 at +6 dB takes a corner at
        // 0.3 up to about 0.347.
        w0 = 2 * std::atan(std::tan(kPi * fn / 2) * std::pow(10.0L, std::fabs(g) / 80));
        break;
    default:
        break;
    }
    const Coefs expected = Cookbook::make(type, w0, cookbookQ, g);
    const Coefs actual
        = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(static_cast<RVEQBandType>(type), fn, q, g);
    QVERIFY2(coefsNear(actual, expected),
        qPrintable(QStringLiteral("\n   actual %1\n expected %2").arg(text(actual), text(expected))));
}

void TestRVEQBiquadFilter::characteristicMagnitudes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fn");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("dB");

    // The rows pair fn with an x where the result is known without a model: the centre or corner
    // itself, or one end of the axis. An expected -1000 stands for silence.
    const int bell = RVEQTypeBell;
    QTest::newRow("bell +6 dB at its centre") << bell << 0.1 << 6.0 << 0.1 << 6.0;
    QTest::newRow("bell -6 dB at its centre") << bell << 0.1 << -6.0 << 0.1 << -6.0;
    QTest::newRow("bell 0 dB is flat") << bell << 0.1 << 0.0 << 0.6 << 0.0;
    QTest::newRow("high shelf at Nyquist") << int(RVEQTypeHighShelf) << 0.2 << -9.0 << 1.0 << -9.0;
    QTest::newRow("high shelf at 0 Hz") << int(RVEQTypeHighShelf) << 0.2 << -9.0 << 0.0 << 0.0;
    QTest::newRow("low shelf at 0 Hz") << int(RVEQTypeLowShelf) << 0.2 << 6.0 << 0.0 << 6.0;
    QTest::newRow("low shelf at Nyquist") << int(RVEQTypeLowShelf) << 0.2 << 6.0 << 1.0 << 0.0;
    QTest::newRow("band pass at its centre") << int(RVEQTypeBandPass) << 0.3 << 0.0 << 0.3 << 0.0;
    QTest::newRow("all pass anywhere") << int(RVEQTypeAllPass) << 0.3 << 0.0 << 0.77 << 0.0;
    QTest::newRow("low pass at 0 Hz") << int(RVEQTypeLowPass) << 0.3 << 0.0 << 0.0 << 0.0;
    // About -3.01 dB, the level of a first-order section at its corner.
    const double halfPower = 20 * std::log10(std::sqrt(0.5));
    QTest::newRow("first-order low pass at its corner")
        << int(RVEQTypeLowPass1) << 0.3 << 0.0 << 0.3 << halfPower;
    QTest::newRow("first-order high pass at its corner")
        << int(RVEQTypeHighPass1) << 0.3 << 0.0 << 0.3 << halfPower;
    QTest::newRow("high pass at 0 Hz") << int(RVEQTypeHighPass) << 0.3 << 0.0 << 0.0 << -1000.0;
    QTest::newRow("notch at its centre") << int(RVEQTypeNotch) << 0.3 << 0.0 << 0.3 << -1000.0;
    QTest::newRow("low pass with its corner at 0 Hz")
        << int(RVEQTypeLowPass) << 0.0 << 0.0 << 0.4 << -1000.0;
}

void TestRVEQBiquadFilter::characteristicMagnitudes()
{
    QFETCH(int, type);
    QFETCH(double, fn);
    QFETCH(double, gain);
    QFETCH(double, x);
    QFETCH(double, dB);

    const Coefs c = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(
        static_cast<RVEQBandType>(type), fn, 0.7, gain);
    const long double level = RVEQBiquadFilter::eqLinearToDB(magnitudeOf(c, x));
    // Here -1000 only selects the branch. A cosine rounded off by a tiny amount leaves a small
    // remainder instead of an exact zero, so the test accepts anything below -300 dB, a magnitude
    // under 1e-15.
    if (dB == -1000) {
        // The zeros of a section are only as exact as cos(pi fn) is.
        QVERIFY2(level < -300, qPrintable(text(level)));
    } else {
        QVERIFY2(std::fabs(level - dB) < 1e-12, qPrintable(text(level)));
    }
}

void TestRVEQBiquadFilter::unityRecordDelaysByOneSample()
{
    // The gain of 6 must have no effect on this type.
    const Coefs unity = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(RVEQTypeThru, 0.3, 0.7, 6);
    // A lone b1 is a delay of one sample, so the phase is -pi x, about -0.785 at x = 0.25. The
    // points stop short of x = 1, where -pi and pi are the same angle and the sign would be
    // arbitrary.
    for (const long double x : {0.0L, 0.25L, 0.7L, 0.99L}) {
        QVERIFY(near(magnitudeOf(unity, x), 1));
        QVERIFY2(near(phaseOf(unity, x), -kPi * x), qPrintable(text(phaseOf(unity, x))));
    }
}

void TestRVEQBiquadFilter::phaseIsWrappedIntoOneTurn_data()
{
    QTest::addColumn<double>("b0");
    QTest::addColumn<double>("b1");
    QTest::addColumn<double>("b2");
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("phase");

    // At x = 0.5 the numerator is b0 - b2 - j b1 and the denominator 1 - a2 - j a1.
    const double c = std::cos(0.9 * M_PI), s = std::sin(0.9 * M_PI);
    // With these values the numerator is c + j s, at angle 0.9 pi, and the denominator is c - j s,
    // at -0.9 pi. Their difference of 1.8 pi lies outside the range and must come back as -0.2 pi.
    QTest::newRow("0.9 pi minus -0.9 pi") << c << -s << 0.0 << s << 1 - c << 0.5 << -0.2 * M_PI;
    QTest::newRow("-0.9 pi minus 0.9 pi") << c << s << 0.0 << -s << 1 - c << 0.5 << 0.2 * M_PI;
    QTest::newRow("inside one turn") << c << -s << 0.0 << 0.0 << 0.0 << 0.5 << 0.9 * M_PI;
    // At x = 0 every sine is 0: the signs of the zeros decide, and the turn's ends swap.
    QTest::newRow("pi becomes -pi") << 1.0 << -1.0 << -1.0 << 0.0 << 0.0 << 0.0 << -M_PI;
    QTest::newRow("-pi becomes pi") << -1.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << M_PI;
}

void TestRVEQBiquadFilter::phaseIsWrappedIntoOneTurn()
{
    QFETCH(double, b0);
    QFETCH(double, b1);
    QFETCH(double, b2);
    QFETCH(double, a1);
    QFETCH(double, a2);
    QFETCH(double, x);
    QFETCH(double, phase);

    const long double actual
        = phaseOf(RVEQBiquadFilter::RVEQBiquadCoefsMake(b0, b1, b2, a1, a2), x);
    QVERIFY2(std::fabs(actual - phase) < 1e-9, qPrintable(text(actual)));
    // For the two ends of the turn the result must be exactly kPi with the expected sign. The
    // table holds M_PI, which is rounded to double, so only its sign is used.
    if (std::fabs(phase) == M_PI)
        QCOMPARE(actual, std::copysign(kPi, phase));
}

void TestRVEQBiquadFilter::axisHelpers()
{
    // 12000 Hz is half of the Nyquist frequency of a 48000 Hz signal.
    QCOMPARE(RVEQBiquadFilter::eqNormalizedFrequency(12000, 48000), 0.5L);
    // 20480 / 20 is 2^10, so the axis spans ten octaves, and 101 points have 100 intervals between
    // them: 10 per octave.
    QVERIFY(near(RVEQBiquadFilter::eqNumberOfPointsPerOctave(20, 20480, 101), 10));
    QVERIFY(near(RVEQBiquadFilter::eqLogarithmicDeltaFreq(12), std::pow(2.0L, 1.0L / 12)));
    QVERIFY(near(RVEQBiquadFilter::eqLogarithmicFreq(1000, 10, 10), 2000));
    QVERIFY(near(RVEQBiquadFilter::eqLogarithmicFreq(1000, -5, 10), 1000 / std::sqrt(2.0L)));
    // The index is the inverse of eqLogarithmicFreq: ten steps of a tenth of an octave from 1000
    // reach 2000, and a frequency below the start gives a negative index.
    QVERIFY(near(RVEQBiquadFilter::eqLogarithmicFreqIndex(2000, 1000, 10), 10));
    QVERIFY(near(RVEQBiquadFilter::eqLogarithmicFreqIndex(500, 1000, 7), -7));
    QCOMPARE(RVEQBiquadFilter::eqLogarithmicFreqX(20, 20, 10, 200, 400), 0.0L);
    // One octave lies p * width / count to the right: divided by the count, not the intervals.
    QVERIFY(near(RVEQBiquadFilter::eqLogarithmicFreqX(40, 20, 10, 200, 400), 20));
    QVERIFY(!std::isfinite(RVEQBiquadFilter::eqLogarithmicFreqX(40, 20, 10, 0, 400)));
}

void TestRVEQBiquadFilter::pointsPerOctaveWithInsets_data()
{
    QTest::addColumn<double>("insetLeft");
    QTest::addColumn<double>("insetRight");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("perOctave");
    QTest::addColumn<double>("freqLeft");

    QTest::newRow("no insets") << 0.0 << 0.0 << 400.0 << 10.0 << 20.0;
    // The insets leave 280 of 400 units, so the density falls from 10 to 10 * 280 / 400 = 7 points
    // per octave. The left inset is a tenth of the width, 10 of the 100 intervals, which puts the
    // left edge 10 / 7 octaves below 20, at about 7.43.
    QTest::newRow("insets") << 40.0 << 80.0 << 400.0 << 7.0 << 20 * std::pow(2.0, -10.0 / 7);
    // Without a width there is no scale, and both results are expected to be 0 instead of an
    // infinity or NaN.
    QTest::newRow("width 0") << 40.0 << 80.0 << 0.0 << 0.0 << 0.0;
}

void TestRVEQBiquadFilter::pointsPerOctaveWithInsets()
{
    QFETCH(double, insetLeft);
    QFETCH(double, insetRight);
    QFETCH(double, width);
    QFETCH(double, perOctave);
    QFETCH(double, freqLeft);

    const QList<qreal> result = RVEQBiquadFilter::eqNumberOfPointsPerOctaveWithInsets(
        20, 20480, 101, insetLeft, insetRight, width);
    QCOMPARE(result.size(), 2);
    QVERIFY2(near(result[0], perOctave) && near(result[1], freqLeft),
        qPrintable(QStringLiteral("%1 %2").arg(result[0]).arg(result[1])));
}

void TestRVEQBiquadFilter::linearToDB_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("dB");

    QTest::newRow("1") << 1.0 << 0.0;
    QTest::newRow("10") << 10.0 << 20.0;
    QTest::newRow("0.001") << 0.001 << -60.0;
    QTest::newRow("0") << 0.0 << -1000.0;
    QTest::newRow("-0") << -0.0 << -1000.0;
    QTest::newRow("-1") << -1.0 << -1000.0;
    // NaN compares false with everything, so a plain test for x <= 0 would let it through. It must
    // reach the same floor of -1000 as zero and negative input.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << -1000.0;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << -1000.0;
}

void TestRVEQBiquadFilter::linearToDB()
{
    QFETCH(double, x);
    QFETCH(double, dB);
    QVERIFY(near(RVEQBiquadFilter::eqLinearToDB(x), dB));
}

void TestRVEQBiquadFilter::normalisedFrequencyLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qreal>>("expected");

    // The range from 100 to 1000 Hz in three steps of 300, divided by the Nyquist frequency of
    // 1000.
    QTest::newRow("lin, 4") << "lin" << 4 << QList<qreal> {0.1, 0.4, 0.7, 1.0};
    // A single point has no interval to divide the range by, so the result is the start frequency
    // alone.
    QTest::newRow("lin, 1") << "lin" << 1 << QList<qreal> {0.1};
    QTest::newRow("lin, 0") << "lin" << 0 << QList<qreal> {};
    QTest::newRow("lin, -3") << "lin" << -3 << QList<qreal> {};
    // One point per octave doubles the frequency each time: 100, 200, 400 and 800 Hz over 1000.
    QTest::newRow("log, 4") << "log" << 4 << QList<qreal> {0.1, 0.2, 0.4, 0.8};
    QTest::newRow("log, 0") << "log" << 0 << QList<qreal> {};
    QTest::newRow("list, 2") << "list" << 2 << QList<qreal> {0.05, 0.5};
    QTest::newRow("list, all") << "list" << 3 << QList<qreal> {0.05, 0.5, 0.75};
    QTest::newRow("list, more than it holds") << "list" << 9 << QList<qreal> {0.05, 0.5, 0.75};
    QTest::newRow("list, 0") << "list" << 0 << QList<qreal> {};
}

void TestRVEQBiquadFilter::normalisedFrequencyLists()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(QList<qreal>, expected);

    QList<qreal> actual;
    if (kind == "lin")
        actual = RVEQBiquadFilter::eqNormalizedFrequenciesLin(100, 1000, count, 2000);
    else if (kind == "log")
        actual = RVEQBiquadFilter::eqNormalizedFrequenciesLog(100, 1, count, 2000);
    else
        actual = RVEQBiquadFilter::eqNormalizedFrequencies({50, 500, 750}, count, 2000);
    // QCOMPARE leaves the function when it fails, so the loop below can index both lists safely up
    // to the same size.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QVERIFY2(near(actual[i], expected[i]), qPrintable(QString::number(actual[i])));
}

void TestRVEQBiquadFilter::addResponsesSkipsEmptyVectors()
{
    const Coefs bell = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(RVEQTypeBell, 0.2, 1, 6);
    const QList<qreal> frequencies {0.1, 0.2, 0.4};

    // An empty vector tells the function that this half of the response is not wanted. It must
    // stay empty and not be grown to the count.
    QVector<long double> none;
    // Starting from 1 instead of 0 shows that phases are added to what is already there, with no
    // wrap of the sum.
    QVector<long double> phases(3, 1.0L);
    RVEQBiquadFilter::eqAddBiquadResponses(bell, none, phases, frequencies, 3);
    QVERIFY(none.isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(near(phases[i], 1 + phaseOf(bell, frequencies[i])));

    QVector<long double> magnitudes(3, 2.0L);
    // This copy shares its data with magnitudes. The function writes in place, so it must detach
    // first, and the copy has to keep its 2.0 entries.
    const QVector<long double> shared = magnitudes;
    RVEQBiquadFilter::eqAddBiquadResponses(bell, magnitudes, none, frequencies, 3);
    QVERIFY(none.isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(near(magnitudes[i], 2 * magnitudeOf(bell, frequencies[i])));
    QCOMPARE(shared, QVector<long double>(3, 2.0L));
    // The second frequency is the bell's centre, so the start value 2 is multiplied by the full +6
    // dB, about 1.995.
    QVERIFY(near(magnitudes[1], 2 * std::pow(10.0L, 6.0L / 20)));
}

void TestRVEQBiquadFilter::addResponsesStaysInsideItsVectors()
{
    const Coefs lowPass = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(RVEQTypeLowPass, 0.2, 0.7, 0);
    const QList<qreal> frequencies {0.1, 0.2, 0.4, 0.8};

    // Only the first count entries change.
    QVector<long double> magnitudes(4, 1.0L);
    QVector<long double> phases(4, 0.0L);
    RVEQBiquadFilter::eqAddBiquadResponses(lowPass, magnitudes, phases, frequencies, 2);
    QVERIFY(magnitudes[0] != 1 && magnitudes[1] != 1);
    QCOMPARE(magnitudes[2], 1.0L);
    QCOMPARE(phases[3], 0.0L);

    // A count past the frequencies or a vector stops at the shortest of them.
    QVector<long double> shortMagnitudes(2, 1.0L);
    QVector<long double> longPhases(6, 0.0L);
    // The limits are a count of 6, four frequencies, two magnitudes and six phases, so only two
    // entries may change. The phase at index 2 stays 0 although there is a frequency for it.
    RVEQBiquadFilter::eqAddBiquadResponses(lowPass, shortMagnitudes, longPhases, frequencies, 6);
    QCOMPARE(shortMagnitudes.size(), 2);
    QCOMPARE(longPhases.size(), 6);
    QVERIFY(near(shortMagnitudes[1], magnitudeOf(lowPass, 0.2)));
    QVERIFY(longPhases[1] != 0);
    QCOMPARE(longPhases[2], 0.0L);
    QVector<long double> noPhases;
    // With no frequencies nothing may be touched. Had the section been applied again, the entry
    // would now hold the square of the response.
    RVEQBiquadFilter::eqAddBiquadResponses(lowPass, shortMagnitudes, noPhases, {}, 2);
    QVERIFY(near(shortMagnitudes[1], magnitudeOf(lowPass, 0.2)));
}

void TestRVEQBiquadFilter::serialBandsMultiply()
{
    // The fields are type, frequency in Hz, gain and q, whereas eqBiquadCoefsMakeWithType takes q
    // before the gain. Swapping the two still compiles, so take care when moving values between
    // them.
    const QVector<RVEQBandStruct> bands {
        {RVEQTypeBell, 1000, 6, 1.4},
        {RVEQTypeHighPass, 80, 0, 0.7071},
        {RVEQTypeLowShelf, 300, -4, 0.7},
    };
    const double sampleRate = 48000;
    // Ten points per octave from 20 Hz put the last of 101 points at 20 * 2^10 = 20480 Hz, still
    // below the Nyquist frequency of 24000.
    const QList<qreal> frequencies
        = RVEQBiquadFilter::eqNormalizedFrequenciesLog(20, 10, 101, sampleRate);
    const QVector<long double> magnitudes
        = RVEQBiquadFilter::eqCalculateMagnitudes(bands, {}, sampleRate, 101, frequencies);
    QCOMPARE(magnitudes.size(), 101);
    // Bands in series multiply their magnitudes, so the expected value is rebuilt from one section
    // per band.
    for (int i = 0; i < 101; ++i) {
        long double product = 1;
        for (const RVEQBandStruct& band : bands)
            product *= magnitudeOf(RVEQBiquadFilter::eqBiquadCoefsMakeWithType(band.type,
                                       band.frequency / (sampleRate / 2), band.q, band.gain),
                frequencies[i]);
        QVERIFY(near(magnitudes[i], product));
    }
    // The band's frequency in Hz is normalised with the sample rate.
    const QVector<long double> atCentre = RVEQBiquadFilter::eqCalculateMagnitudes(
        {bands[0]}, {}, sampleRate, 1, {1000 / (sampleRate / 2)});
    QVERIFY(near(atCentre[0], std::pow(10.0L, 6.0L / 20)));
    // No bands: every magnitude is 1.
    for (const long double m :
        RVEQBiquadFilter::eqCalculateMagnitudes({}, {}, sampleRate, 101, frequencies))
        QCOMPARE(m, 1.0L);
}

void TestRVEQBiquadFilter::parallelBandsAddTheirWeightedShape()
{
    const double sampleRate = 48000;
    const QList<qreal> frequencies
        = RVEQBiquadFilter::eqNormalizedFrequenciesLog(20, 10, 101, sampleRate);
    const QVector<RVEQBandStruct> serial {{RVEQTypeLowPass, 8000, 3, 0.7071}};
    const QVector<long double> serialOnly
        = RVEQBiquadFilter::eqCalculateMagnitudes(serial, {}, sampleRate, 101, frequencies);

    // A 0 dB branch adds nothing.
    const QVector<RVEQBandStruct> flatBranch {{RVEQTypeBandPass, 2000, 0, 2}};
    // The weight of a branch is its linear gain minus 1, which is 0 at 0 dB, so the results must
    // match exactly and not just within a tolerance.
    QCOMPARE(RVEQBiquadFilter::eqCalculateMagnitudes(
                 serial, flatBranch, sampleRate, 101, frequencies),
        serialOnly);

    // A branch's shape is taken at 0 dB: a +6 dB bell branch is flat and adds its weight.
    const QVector<RVEQBandStruct> branches {
        {RVEQTypeBandPass, 2000, 6, 2},
        {RVEQTypeBell, 500, 6, 1},
    };
    // These conversions must stay in this order: the exponent goes to float, the power is taken in
    // double, and its result goes to float again before 1 is subtracted. Tidying them up would
    // change the weight by more than the final comparison allows.
    const float exponent = float(6.0 / 20);
    const long double weight = static_cast<long double>(float(std::pow(10.0, double(exponent)))) - 1;
    QVERIFY(std::fabs(weight - 0.995L) < 0.001L);
    // The weight is rounded through single precision, not exact.
    QVERIFY(std::fabs(weight - (std::pow(10.0L, 0.3L) - 1)) > 1e-9L);

    const QVector<long double> magnitudes
        = RVEQBiquadFilter::eqCalculateMagnitudes(serial, branches, sampleRate, 101, frequencies);
    // The branch has a gain of 6, but its section is built with 0; the gain enters only through
    // the weight.
    const Coefs bandPass = RVEQBiquadFilter::eqBiquadCoefsMakeWithType(
        RVEQTypeBandPass, 2000 / (sampleRate / 2), 2, 0);
    for (int i = 0; i < 101; ++i) {
        // The magnitudes of the branches are added to the serial result without regard to phase.
        // The last term is the bell branch, whose shape at 0 dB is 1 everywhere.
        const long double expected
            = serialOnly[i] + magnitudeOf(bandPass, frequencies[i]) * weight + 1 * weight;
        // The tolerance is a thousand times tighter than the default, far below the rounding error
        // of the weight, so a weight computed in full precision would fail here.
        QVERIFY2(near(magnitudes[i], expected, 1e-15L), qPrintable(text(magnitudes[i])));
    }
}

void TestRVEQBiquadFilter::magnitudesCountFollowsTheFrequencies()
{
    const QVector<RVEQBandStruct> bands {{RVEQTypeBell, 1000, 6, 1.4}};
    const QVector<RVEQBandStruct> branches {{RVEQTypeBandPass, 2000, 6, 2}};
    const QList<qreal> frequencies {0.01, 0.02, 0.04};
    // A count of zero or less gives an empty result and not an error, even when bands and
    // frequencies are present.
    QVERIFY(RVEQBiquadFilter::eqCalculateMagnitudes(bands, branches, 48000, 0, frequencies)
                .isEmpty());
    QVERIFY(RVEQBiquadFilter::eqCalculateMagnitudes(bands, branches, 48000, -1, frequencies)
                .isEmpty());
    QCOMPARE(
        RVEQBiquadFilter::eqCalculateMagnitudes(bands, branches, 48000, 2, frequencies).size(), 2);
    // Never more values than frequencies to compute them at.
    QCOMPARE(
        RVEQBiquadFilter::eqCalculateMagnitudes(bands, branches, 48000, 50, frequencies).size(),
        3);
}

// Runs the tests without creating an application object, which the static functions tested here do
// not need. The include after it brings in the moc output, which has to follow the class because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestRVEQBiquadFilter)
#include "tst_rveqbiquadfilter.moc"
