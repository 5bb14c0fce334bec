/*
 * Checks the conversion value = a * internal + b, and the feet and delay transformers that build
 * on it. Numbers are driven both ways: from internal steps to a value or its text, and back
 * towards the device, where minimum and maximum apply. The feet tests add text in feet and inches,
 * and the delay tests a choice of unit that replaces the factor. Copy, move and clone go through
 * the shared checkValueSemantics template, while factorOf and offsetOf read a and b back through
 * the conversion itself.
 */
#include "Dedazir2DelayTransformer.h"
#include "RVAffineTransformer.h"
#include "RVFeetTransformer.h"
#include "TarvoDelayTransformer.h"
#include "TransformerTestSupport.h"

#include <QtTest>

#include <memory>

using Options = QHash<QString, QVariant>;

namespace {

// A step of 0.5 starting at -105, so internal 210 stands for 0. The numbers are given as text,
// which setOptions has to parse.
Options gainOptions()
{
    return {{QStringLiteral("a"), QStringLiteral("0.5")},
        {QStringLiteral("b"), QStringLiteral("-105")}};
}

// a and b of an affine transformer, read through its conversion.
float factorOf(const RVAffineTransformer& t)
{
    // (a + b) - b leaves a. For the gain options that is -104.5 - (-105) = 0.5. The limits cannot
    // disturb this, as they do not apply in this direction.
    return t.getFloatFromInternal(1.0f, false) - t.getFloatFromInternal(0.0f, false);
}

float offsetOf(const RVAffineTransformer& t)
{
    return t.getFloatFromInternal(0.0f, false);
}

// Value of one internal step in each unit: 12 steps are 1 ms, 0.34 m or about 1.12 ft. The
// comparisons need these float values, so rounding them further would make the tests fail.
const float kMsFactor = 0.0833333358f;
const float kMetreFactor = 0.0283333343f;
const float kFootFactor = 0.0929571316f;

// Runs the same checks for each delay class. The class name is passed as text and compared with
// the meta-object, which catches a class that lacks its own Q_OBJECT. A failed check returns from
// this helper only, not from the slot that called it.
template<typename Delay>
void checkDelayTransformer(const char* className)
{
    Delay delay {Options()};
    QCOMPARE(delay.metaObject()->className(), className);
    QCOMPARE(delay.getUnits(), QStringList({"ms", "m", "ft"}));
    QCOMPARE(delay.getUnitIndex(), 0);
    QCOMPARE(delay.getUnitRef(), QStringLiteral("ms"));
    QVERIFY(delay.isLinear());
    QCOMPARE(double(factorOf(delay)), double(kMsFactor));
    QCOMPARE(double(offsetOf(delay)), 0.0);

    delay.setPrecision(2);
    QCOMPARE(delay.getStringFromInternal(12.0f, false, true), QStringLiteral("1.00 ms"));
    // Not rounded to a whole step.
    QCOMPARE(delay.getInternalFromFloat(1.0f, false), 12.0f);
    QCOMPARE(delay.getInternalFromFloat(0.1f, false), 1.2f);

    delay.setUnitIndex(1);
    QCOMPARE(delay.getUnitRef(), QStringLiteral("m"));
    QCOMPARE(double(factorOf(delay)), double(kMetreFactor));
    // Metres are written without a space before the unit, while ms and ft have one. 12 * 0.0283333
    // gives 0.34.
    QCOMPARE(delay.getStringFromInternal(12.0f, false, true), QStringLiteral("0.34m"));

    // An index past the end is clamped to the last unit, so 5 becomes 2. A negative index, tried
    // further down, becomes 0.
    delay.setUnitIndex(5);
    QCOMPARE(delay.getUnitIndex(), 2);
    QCOMPARE(delay.getUnitRef(), QStringLiteral("ft"));
    QCOMPARE(double(factorOf(delay)), double(kFootFactor));
    QCOMPARE(delay.getStringFromInternal(12.0f, false, true), QStringLiteral("1.12 ft"));

    delay.setUnitIndex(-3);
    QCOMPARE(delay.getUnitIndex(), 0);
    delay.setUnit(QStringLiteral("m"));
    QCOMPARE(delay.getUnitIndex(), 1);
    // The unit is looked up with regard to case. "FT" is not found, and an unknown unit falls back
    // to the first one and does not keep the current "m".
    delay.setUnit(QStringLiteral("FT"));
    QCOMPARE(delay.getUnitIndex(), 0);
    QCOMPARE(delay.getUnitRef(), QStringLiteral("ms"));

    // Through the property as well.
    QVERIFY(delay.setProperty("unitIndex", 2));
    QCOMPARE(delay.getUnitRef(), QStringLiteral("ft"));
    QCOMPARE(delay.property("unitIndex"), QVariant(2));
    QCOMPARE(delay.property("units").toStringList(), delay.getUnits());
    const QMetaProperty units
        = delay.metaObject()->property(delay.metaObject()->indexOfProperty("units"));
    QVERIFY(units.isConstant());
    QVERIFY(!units.isWritable());

    // setOptions sets the factor without touching the unit until the next choice.
    delay.setOptions({{QStringLiteral("a"), QStringLiteral("2")}});
    QCOMPARE(delay.getUnitRef(), QStringLiteral("ft"));
    QCOMPARE(factorOf(delay), 2.0f);
    // Choosing a unit writes that unit's factor again, so the 2 set through the options is lost
    // here.
    delay.setUnitIndex(0);
    QCOMPARE(double(factorOf(delay)), double(kMsFactor));

    // Without units nothing is chosen.
    delay.getUnitsRef().clear();
    delay.setUnitIndex(1);
    delay.setUnit(QStringLiteral("m"));
    QCOMPARE(delay.getUnitIndex(), 0);
    QCOMPARE(delay.getUnitRef(), QStringLiteral("ms"));

    // Options given at construction are overridden by the first unit.
    const Delay fromGain {gainOptions()};
    QCOMPARE(double(factorOf(fromGain)), double(kMsFactor));
    QCOMPARE(double(offsetOf(fromGain)), 0.0);

    checkValueSemantics<Delay>([](QObject* parent) { return new Delay(Options(), parent); },
        [](Delay& t) {
            configureBaseSettings(t);
            // The list needs its fourth entry before index 3 is chosen, or the index would be
            // clamped to 2.
            t.getUnitsRef() << QStringLiteral("in");
            t.setUnitIndex(3);
        });
}

// Copy assignment of the delays copies whenever the other is another object, even when the two
// compare equal.
template<typename Delay>
void checkDelayCopyAssignment()
{
    Delay target {Options()};
    Delay source {Options()};
    target.setOptions({{QStringLiteral("a"), QStringLiteral("0.1")}});
    source.setOptions({{QStringLiteral("a"), QStringLiteral("0.1000001")}});
    // The two factors differ by about one part in a million, which operator== treats as equal.
    // Only the factor read after the assignment can tell whether a copy took place.
    QVERIFY(target == source);
    target = source;
    QCOMPARE(double(factorOf(target)), double(0.1000001f));

    // The move only exchanges when they differ.
    source.setOptions({{QStringLiteral("a"), QStringLiteral("0.1")}});
    target = std::move(source);
    // 0.1 and 0.1000001 compare equal, so the move is skipped and the target keeps the factor it
    // got from the copy.
    QCOMPARE(double(factorOf(target)), double(0.1000001f));
}

} // namespace

class TestRVAffineTransformers : public QObject
{
    Q_OBJECT

private slots:
    void gainConversions_data()
    {
        QTest::addColumn<float>("internal");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("full scale") << 210.0f << 0.0f << "0.0";
        QTest::newRow("lowest") << 0.0f << -105.0f << "-105.0";
        // 211 * 0.5 - 105 = 0.5: one internal step is half a unit of the value.
        QTest::newRow("half step") << 211.0f << 0.5f << "0.5";
        // Beyond the full scale of 210 the line simply goes on: 250 * 0.5 - 105 = 20.
        QTest::newRow("above") << 250.0f << 20.0f << "20.0";
    }

    void gainConversions()
    {
        QFETCH(float, internal);
        QFETCH(float, value);
        QFETCH(QString, text);

        RVAffineTransformer gain(gainOptions());
        gain.setPrecision(1);
        QCOMPARE(double(gain.getFloatFromInternal(internal, false)), double(value));
        // The way back is (value - b) / a, for instance (20 + 105) / 0.5 = 250. No limits are set,
        // so it must return the starting number.
        QCOMPARE(double(gain.getInternalFromFloat(value, false)), double(internal));
        QCOMPARE(gain.getStringFromInternal(internal, false, false), text);
    }

    void limitsApplyOnlyTowardsTheDevice()
    {
        RVAffineTransformer gain(gainOptions());
        QCOMPARE(gain.getInternalFromFloat(-100.0f, false), 10.0f);
        gain.setMinimum(0);
        gain.setMaximum(100);
        // (-110 + 105) / 0.5 = -10, which is raised to the minimum 0. With true as second
        // argument, as in the next line, the limits are skipped and -10 comes through.
        QCOMPARE(gain.getInternalFromFloat(-110.0f, false), 0.0f);
        QCOMPARE(gain.getInternalFromFloat(-110.0f, true), -10.0f);
        // 0 would be internal 210, which is cut to the maximum 100.
        QCOMPARE(gain.getInternalFromFloat(0.0f, false), 100.0f);
        // From the device nothing is cut: 1000 * 0.5 - 105 = 395, although 1000 is far above the
        // maximum.
        QCOMPARE(gain.getFloatFromInternal(1000.0f, false), 395.0f);
        QCOMPARE(gain.getFloatFromInternal(-10.0f, false), -110.0f);

        // Raised first, then lowered: with crossed limits the maximum wins, as opposed to the
        // base.
        gain.setMinimum(50);
        gain.setMaximum(10);
        // -95 is internal 20. The minimum raises it to 50, then the maximum lowers it to 10.
        QCOMPARE(gain.getInternalFromFloat(-95.0f, false), 10.0f);
        RVTransformer identity;
        identity.setMinimum(50);
        identity.setMaximum(10);
        // The base class applies the two in the other order: 20 is lowered to 10 first and then
        // raised to 50, so here the minimum wins.
        QCOMPARE(identity.getInternalFromFloat(20.0f, false), 50.0f);
    }

    void zeroFactorIsBoundedByTheLimits()
    {
        // Text that is not a number makes the factor 0, whereas a missing "a" makes it 1.
        RVAffineTransformer flat({{QStringLiteral("a"), QStringLiteral("x")}});
        QCOMPARE(factorOf(flat), 0.0f);
        flat.setMinimum(-7);
        flat.setMaximum(7);
        // Dividing by the zero factor gives plus or minus infinity, depending on the sign of the
        // value, and the limits turn that into 7 or -7. Without limits the infinity is returned,
        // as the last check shows.
        QCOMPARE(flat.getInternalFromFloat(3.0f, false), 7.0f);
        QCOMPARE(flat.getInternalFromFloat(-3.0f, false), -7.0f);
        QVERIFY(qIsInf(flat.getInternalFromFloat(3.0f, true)));
    }

    void optionsResetAbsentKeys()
    {
        RVAffineTransformer t(gainOptions());
        QVERIFY(t.isLinear());
        t.setLinear(false);
        t.setUnit(QStringLiteral("dB"));
        // Only "b" is given, so "a" goes back to 1 and does not keep the earlier 0.5. Options
        // replace the whole pair; they are not merged into it.
        t.setOptions({{QStringLiteral("b"), QStringLiteral("2")}});
        QCOMPARE(factorOf(t), 1.0f);
        QCOMPARE(offsetOf(t), 2.0f);
        t.setOptions(Options());
        QCOMPARE(factorOf(t), 1.0f);
        QCOMPARE(offsetOf(t), 0.0f);
        // Nothing else changes.
        QVERIFY(!t.isLinear());
        QCOMPARE(t.getUnitRef(), QStringLiteral("dB"));

        const RVAffineTransformer plain(2.0f, 3.0f);
        QVERIFY(plain.isLinear());
        QCOMPARE(factorOf(plain), 2.0f);
    }

    void fuzzyEquality_data()
    {
        QTest::addColumn<float>("first");
        QTest::addColumn<float>("second");
        QTest::addColumn<bool>("equal");
        // The tolerance is relative: a difference of one part in a million still counts as equal,
        // while one part in a thousand, in the next row, does not. Next to zero a relative
        // tolerance shrinks to nothing, so only zero equals zero.
        QTest::newRow("close") << 0.1f << 0.1000001f << true;
        QTest::newRow("apart") << 0.1f << 0.1001f << false;
        QTest::newRow("zero only equals zero") << 0.0f << 0.0000001f << false;
        QTest::newRow("zeros") << 0.0f << 0.0f << true;
    }

    void fuzzyEquality()
    {
        QFETCH(float, first);
        QFETCH(float, second);
        QFETCH(bool, equal);
        // First a alone differs, then b alone, so that a comparison which left out one of them
        // would be noticed.
        QCOMPARE(RVAffineTransformer(first, 0.0f) == RVAffineTransformer(second, 0.0f), equal);
        QCOMPARE(RVAffineTransformer(1.0f, first) == RVAffineTransformer(1.0f, second), equal);
    }

    void assignmentOnlyWhenDifferent()
    {
        RVAffineTransformer target(0.1f, 0.0f);
        RVAffineTransformer close(0.1000001f, 0.0f);
        target = close;
        // Assignment is skipped when both compare equal, so the target keeps exactly 0.1. The
        // delay classes differ here: their copy assignment takes over the nearly equal factor.
        QCOMPARE(double(factorOf(target)), double(0.1f));
        target = std::move(close);
        QCOMPARE(double(factorOf(target)), double(0.1f));
        // The skipped move leaves its source alone too. It is not reset to a fresh transformer, as
        // it would be after a real exchange.
        QCOMPARE(double(factorOf(close)), double(0.1000001f));

        RVAffineTransformer other(2.0f, 1.0f);
        target = other;
        QCOMPARE(factorOf(target), 2.0f);
    }

    void affineValueSemantics()
    {
        checkValueSemantics<RVAffineTransformer>(
            [](QObject* parent) { return new RVAffineTransformer(1.0f, 0.0f, parent); },
            [](RVAffineTransformer& t) {
                configureBaseSettings(t);
                // The options also accept numbers in place of text.
                t.setOptions({{QStringLiteral("a"), 3}, {QStringLiteral("b"), 4}});
            });

        // The source of a move is left linear with a = 1 and b = 0.
        RVAffineTransformer source(gainOptions());
        // Linear is the default, so it has to be switched off first for the later check to show
        // that the move reset it.
        source.setLinear(false);
        RVAffineTransformer target(std::move(source));
        QVERIFY(source == RVAffineTransformer(1.0f, 0.0f));
        QVERIFY(source.isLinear());
        QCOMPARE(factorOf(target), 0.5f);
    }

    void description()
    {
        const RVAffineTransformer gain(gainOptions());
        // The address changes from run to run and is matched by a pattern. The factors must appear
        // in their short form, 0.5 and -105, without trailing zeros.
        const QRegularExpression expected(
            QStringLiteral("^<AffineTransformer %1: a=0.5, b=-105>$").arg(kAddressPattern()));
        QVERIFY2(
            expected.match(gain.getDescription()).hasMatch(), qPrintable(gain.getDescription()));
        const RVFeetTransformer feet(0.3642f, 0.0f);
        QVERIFY(feet.getDescription().endsWith(QStringLiteral(": a=0.3642, b=0>")));
        // The feet transformer prints the same type name as the affine one, so the text alone does
        // not tell the two classes apart.
        QVERIFY(feet.getDescription().startsWith(QStringLiteral("<AffineTransformer ")));
    }

    void feetNumberText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 3.5f << "3'06";
        QTest::newRow("quarter") << 10.25f << "10'03";
        // Inches are cut and not rounded: 0.999 * 12 = 11.988 gives 11.
        QTest::newRow("just below") << 2.999f << "2'11";
        QTest::newRow("zero") << 0.0f << "0'00";
        // The feet are rounded down and the inches counted upwards from there: -0.5 is -1 foot
        // plus 6 inches. This is the form the parser reads back.
        QTest::newRow("negative") << -0.5f << "-1'06";
        // The fraction rounds to a whole foot: twelve inches carry.
        QTest::newRow("inches carry") << -1e-8f << "0'00";
    }

    void feetNumberText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        RVFeetTransformer feet(1.0f, 0.0f);
        QCOMPARE(feet.getStringFromFloat(value), text);
    }

    void feetDisplayText()
    {
        RVFeetTransformer feet({{QStringLiteral("a"), QStringLiteral("0.5")}});
        feet.setUnit(QStringLiteral("ft"));
        QCOMPARE(feet.getStringFromFloat(3.5f, false, true), QStringLiteral("3'06 ft"));
        // With the further arguments a negative value is written as a sign before its magnitude,
        // so -3.5 reads -3'06. Rounding the feet down as in the shorter call would give -4'06.
        QCOMPARE(feet.getStringFromFloat(-3.5f, false, true), QStringLiteral("-3'06 ft"));
        // Internal 7 times 0.5 is 3.5, and the second argument asks for a plus sign.
        QCOMPARE(feet.getStringFromInternal(7.0f, true, false), QStringLiteral("+3'06"));
    }

    void feetParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("feet and inches") << "3'06" << QVariant(3.5f);
        // Inches above 11 are accepted and carried: 10 + 15 / 12 = 11.25.
        QTest::newRow("inches carry") << "10'15" << QVariant(11.25f);
        QTest::newRow("eighteen inches") << "2'18" << QVariant(3.5f);
        QTest::newRow("feet only") << "3'" << QVariant(3.0f);
        QTest::newRow("no apostrophe") << "4" << QVariant(4.0f);
        // The inches are added even after negative feet: -1 + 6 / 12 = -0.5, which matches the
        // text written for -0.5.
        QTest::newRow("negative feet") << "-1'06" << QVariant(-0.5f);
        // Without an apostrophe the whole text is taken as feet, which must be a whole number.
        // "3.5" is not one and yields 0, but the result is still valid.
        QTest::newRow("decimal feet") << "3.5" << QVariant(0.0f);
        // The trailing mark makes the inches unreadable as a number, so they count as 0 and only
        // the 3 feet remain.
        QTest::newRow("inch mark") << "3'06\"" << QVariant(3.0f);
        // With nothing before the apostrophe there are no feet to read, and the result is an
        // invalid QVariant, as for the empty text.
        QTest::newRow("apostrophe first") << "'06" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
    }

    void feetParsing()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const RVFeetTransformer feet(1.0f, 0.0f);
        const QVariant internal = feet.getInternalFromString(text);
        QCOMPARE(internal.isValid(), expected.isValid());
        if (!expected.isValid())
            return;
        // The variant must hold a float. toFloat alone would also accept a double or a text and
        // hide a change of type.
        QCOMPARE(internal.userType(), int(QMetaType::Float));
        QCOMPARE(double(internal.toFloat()), double(expected.toFloat()));
    }

    void feetParsingGoesThroughTheConversion()
    {
        RVFeetTransformer feet({{QStringLiteral("a"), QStringLiteral("0.5")}});
        // The text gives 3.5, and the conversion with a = 0.5 makes it internal 7. Parsed input
        // also obeys the limits, so a maximum of 5 cuts it below.
        QCOMPARE(feet.getInternalFromString(QStringLiteral("3'06")).toFloat(), 7.0f);
        feet.setMaximum(5);
        QCOMPARE(feet.getInternalFromString(QStringLiteral("3'06")).toFloat(), 5.0f);
        // The base's number parsing stops at the apostrophe.
        QCOMPARE(feet.getFloatFromString(QStringLiteral("3'06"), nullptr), 3.0f);
    }

    void feetValueSemantics()
    {
        checkValueSemantics<RVFeetTransformer>(
            [](QObject* parent) { return new RVFeetTransformer(1.0f, 0.0f, parent); },
            [](RVFeetTransformer& t) {
                configureBaseSettings(t);
                t.setOptions({{QStringLiteral("a"), 0.3642}});
            });
        const RVFeetTransformer feet(Options {});
        QCOMPARE(feet.metaObject()->className(), "RVFeetTransformer");
        QVERIFY(feet.isLinear());
    }

    void tarvoDelay() { checkDelayTransformer<TarvoDelayTransformer>("TarvoDelayTransformer"); }

    void dedazir2Delay()
    {
        checkDelayTransformer<Dedazir2DelayTransformer>("Dedazir2DelayTransformer");
    }

    void delayCopyAssignment()
    {
        checkDelayCopyAssignment<TarvoDelayTransformer>();
        checkDelayCopyAssignment<Dedazir2DelayTransformer>();
    }

    void delayEqualityComparesUnits()
    {
        TarvoDelayTransformer a {Options()};
        TarvoDelayTransformer b {Options()};
        QVERIFY(a == b);
        // Only the text of a unit that is not selected changes, while index and factor stay as
        // they were. The list itself must therefore take part in the comparison.
        b.getUnitsRef()[2] = QStringLiteral("feet");
        QVERIFY(a != b);
    }

    void delayMoveLeavesAFreshDelay()
    {
        Dedazir2DelayTransformer source {Options()};
        source.setUnitIndex(2);
        // The source leaves its defaults in two ways, by index and by a fourth unit, so that a
        // reset of only one of them would show.
        source.getUnitsRef() << QStringLiteral("in");
        const Dedazir2DelayTransformer target(std::move(source));
        QCOMPARE(target.getUnitIndex(), 2);
        QCOMPARE(target.getUnits().size(), 4);
        // The moved-from delay gets its own default list back and not an empty one. Without units,
        // setUnitIndex could no longer choose anything on it.
        QCOMPARE(source.getUnitIndex(), 0);
        QCOMPARE(source.getUnitRef(), QStringLiteral("ms"));
        QCOMPARE(source.getUnits(), QStringList({"ms", "m", "ft"}));
        QCOMPARE(double(factorOf(source)), double(kMsFactor));
        QVERIFY(source.isLinear());
    }
};

QTEST_GUILESS_MAIN(TestRVAffineTransformers)
#include "tst_rvaffinetransformers.moc"
