/*
 * Tests how a transformer turns internal values into floats, display text and protocol counts and
 * back again, on the base class and on derived ones. The tests build their transformers locally,
 * so no state passes between slots. Within one object order matters: limits act on conversions
 * made after they are set, and formatting with a resolution can change the stored precision. The
 * last slots go through the meta-object, where a call is found by name and argument types, and
 * check that it reaches the overriding code and the default arguments.
 */
#include "RVAffineTransformer.h"
#include "RVBinaryTransformer.h"
#include "RVCustomTransformer.h"
#include "RVFeetTransformer.h"
#include "RVLogdBTransformer.h"
#include "RVReverseTransformer.h"
#include "RVTransformer.h"
#include "TransformerTestSupport.h"

#include <QMetaMethod>
#include <QtTest>

#include <climits>
#include <memory>

using namespace RVTransformConstants;

namespace {

// Calls a conversion by name, so the meta-object is tested as well as the method. The two odd
// values tell failures apart: -99999 means the call could not be made, -12345 that it ran but left
// no result. The direct connection runs the method in this thread, so result is filled before the
// return.
float invokeFloat(RVTransformer* t, const char* method, float value, bool ignoreLimits)
{
    float result = -12345.0f;
    const bool invoked = QMetaObject::invokeMethod(t, method, Qt::DirectConnection,
        Q_RETURN_ARG(float, result), Q_ARG(float, value), Q_ARG(bool, ignoreLimits));
    return invoked ? result : -99999.0f;
}

} // namespace

class TestRVTransformer : public QObject
{
    Q_OBJECT

private slots:
    // Sets out the state that later tests build on. The texts must be null, not just empty, and
    // the limits span the whole int range.
    void defaults()
    {
        const RVTransformer t;
        QCOMPARE(t.getName(), RVTransformIdentity);
        QVERIFY(t.getKeyRef().isNull());
        QVERIFY(t.getUnitRef().isNull());
        QCOMPARE(t.getResolution(), -1);
        QCOMPARE(t.getPrecision(), 0);
        QCOMPARE(t.getMinimum(), INT_MIN);
        QCOMPARE(t.getMaximum(), INT_MAX);
        QVERIFY(!t.allowsMilli());
        QVERIFY(!t.allowsKilo());
        QVERIFY(!t.isLinear());
        QCOMPARE(RVTransformer::KiloIndicator, QStringLiteral("k"));
        QCOMPARE(RVTransformer::MilliIndicator, QStringLiteral("m"));
    }

    void limitsLowerToMaximumThenRaiseToMinimum()
    {
        RVTransformer t;
        QCOMPARE(t.getFloatFromInternal(5.0f, false), 5.0f);
        QCOMPARE(t.getInternalFromFloat(-3e9f, false), -2147483648.0f);

        t.setMinimum(0);
        t.setMaximum(10);
        QCOMPARE(t.getFloatFromInternal(12.0f, false), 10.0f);
        QCOMPARE(t.getFloatFromInternal(-1.0f, false), 0.0f);
        QCOMPARE(t.getFloatFromInternal(12.0f, true), 12.0f);
        QCOMPARE(t.getInternalFromFloat(12.0f, false), 10.0f);
        QCOMPARE(t.getInternalFromFloat(-1.0f, true), -1.0f);

        // Crossed limits: the minimum wins in the base.
        t.setMinimum(50);
        // With a maximum of 10 and a minimum of 50, 20 is first lowered to 10 and then raised to
        // 50. Applying the minimum first would end at 10.
        QCOMPARE(t.getFloatFromInternal(20.0f, false), 50.0f);
        QCOMPARE(t.getInternalFromFloat(20.0f, false), 50.0f);
    }

    void negativePrecisionIsZero()
    {
        RVTransformer t;
        t.setPrecision(-3);
        QCOMPARE(t.getPrecision(), 0);
        QCOMPARE(t.getStringFromFloat(2.4f), QStringLiteral("2"));
    }

    // Each row holds the settings, the value with its two flags, the text and the precision left
    // behind. A positive resolution picks the decimals by the size of the number: with 3, 1.25
    // gets two, 20 gets one and 125 none. With -1 or 0 the set precision stays as it is.
    void displayText_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("milli");
        QTest::addColumn<bool>("kilo");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("showUnit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("precisionAfter");

        const QString none;
        const QString hz = QStringLiteral("Hz");
        const QString dB = QStringLiteral("dB");
        const QString volt = QStringLiteral("V");
        QTest::newRow("negative rounds")
            << none << -1 << 0 << false << false << -3.6f << true << true << "-4" << 0;
        QTest::newRow("zero with sign")
            << none << -1 << 0 << false << false << 0.0f << true << true << "+0" << 0;
        QTest::newRow("no sign") << none << -1 << 0 << false << false << 7.0f << false << true
                                 << "7" << 0;
        // 1250 is divided by 1000 first, and the decimals are chosen from 1.25, not from 1250.
        QTest::newRow("kilo hertz")
            << hz << 3 << 0 << false << true << 1250.0f << false << true << "1.25 kHz" << 2;
        QTest::newRow("hertz") << hz << 3 << 0 << false << true << 125.0f << false << true
                               << "125 Hz" << 0;
        QTest::newRow("two digits")
            << hz << 3 << 0 << false << true << 20.0f << false << true << "20.0 Hz" << 1;
        QTest::newRow("kilo without unit")
            << hz << 3 << 0 << false << true << 1250.0f << true << false << "+1.25k" << 2;
        // Without kilo, 1500 already has more digits than the resolution of 3, so the set
        // precision of 1 is kept.
        QTest::newRow("thousands keep precision")
            << hz << 3 << 1 << false << false << 1500.0f << false << true << "1500.0 Hz" << 1;
        // A one-letter unit follows the number directly, as in 500mV, while Hz and dB are set off
        // by a space.
        QTest::newRow("milli one-letter unit")
            << volt << -1 << 0 << true << false << 0.5f << false << true << "500mV" << 0;
        QTest::newRow("negative milli")
            << volt << -1 << 0 << true << false << -0.5f << false << true << "-500mV" << 0;
        QTest::newRow("milli without unit")
            << volt << -1 << 0 << true << false << 0.5f << false << false << "500m" << 0;
        QTest::newRow("resolution 2 below 1")
            << dB << 2 << 0 << false << false << 0.25f << false << true << "0.25 dB" << 2;
        QTest::newRow("resolution 2 below 10")
            << dB << 2 << 0 << false << false << 2.5f << false << true << "2.5 dB" << 1;
        QTest::newRow("resolution 2 from 10")
            << dB << 2 << 3 << false << false << 25.0f << false << true << "25 dB" << 0;
        QTest::newRow("resolution 0 keeps precision")
            << dB << 0 << 3 << false << false << 25.0f << false << true << "25.000 dB" << 3;
    }

    void displayText()
    {
        QFETCH(QString, unit);
        QFETCH(int, resolution);
        QFETCH(int, precision);
        QFETCH(bool, milli);
        QFETCH(bool, kilo);
        QFETCH(float, value);
        QFETCH(bool, sign);
        QFETCH(bool, showUnit);
        QFETCH(QString, expected);
        QFETCH(int, precisionAfter);

        RVTransformer t;
        t.setUnit(unit);
        t.setResolution(resolution);
        t.setPrecision(precision);
        t.setAllowsMilli(milli);
        t.setAllowsKilo(kilo);
        QCOMPARE(t.getStringFromFloat(value, sign, showUnit), expected);
        // Formatting writes the precision it worked out back into the transformer: the kilo hertz
        // row starts with 0 and ends with 2. This is why each row needs a new object.
        QCOMPARE(t.getPrecision(), precisionAfter);
        // The base maps internal values to themselves, so the text is the same. This second call
        // also starts from the changed precision and must not drift.
        QCOMPARE(t.getStringFromInternal(value, sign, showUnit), expected);
    }

    void displayTextOfInternalGoesThroughTheLimits()
    {
        RVTransformer t;
        t.setMaximum(10);
        QCOMPARE(t.getStringFromInternal(12.0f, false, false), QStringLiteral("10"));
    }

    // The number is scaled by a prefix behind it if that prefix is allowed. The unit takes part so
    // that its own letters are not read as a prefix: 5 ms with unit ms stays 5, while 5 mms has
    // one m more and gives 0.005.
    void floatFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("milli");
        QTest::addColumn<bool>("kilo");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<float>("expected");
        QTest::addColumn<bool>("ok");

        const QString hz = QStringLiteral("Hz");
        const QString ms = QStringLiteral("ms");
        QTest::newRow("kilo") << "1.5k" << false << true << hz << 1500.0f << true;
        QTest::newRow("kilo not allowed") << "1.5k" << false << false << hz << 1.5f << true;
        QTest::newRow("letters only") << "abc" << true << true << hz << 0.0f << false;
        QTest::newRow("empty") << "" << true << true << hz << 0.0f << false;
        QTest::newRow("comma separator") << "-2,5" << false << false << hz << -2.5f << true;
        QTest::newRow("unit is not a prefix") << "5 ms" << true << true << ms << 5.0f << true;
        QTest::newRow("prefix before unit") << "5 mms" << true << true << ms << 0.005f << true;
        QTest::newRow("milli volt") << "500mV" << true << false << "V" << 0.5f << true;
        QTest::newRow("milli not allowed") << "500mV" << false << true << "V" << 500.0f << true;
        // Both letters follow the number and both prefixes are allowed; kilo wins, giving 2000
        // instead of 0.002.
        QTest::newRow("kilo before milli") << "2km" << true << true << "" << 2000.0f << true;
        // A prefix does not count at the start of the text, so the leading k leaves 5 unscaled.
        QTest::newRow("indicator first") << "k5" << false << true << "" << 5.0f << true;
        QTest::newRow("text before number")
            << "gain +3.5 dB" << false << false << "dB" << 3.5f << true;
    }

    void floatFromString()
    {
        QFETCH(QString, text);
        QFETCH(bool, milli);
        QFETCH(bool, kilo);
        QFETCH(QString, unit);
        QFETCH(float, expected);
        QFETCH(bool, ok);

        // The flag starts as the opposite of the expected answer, so the check fails if the parser
        // leaves it untouched.
        bool parsed = !ok;
        QCOMPARE(RVTransformer::floatFromString(text, &parsed, milli, kilo, unit), expected);
        QCOMPARE(parsed, ok);
        QCOMPARE(RVTransformer::floatFromString(text, nullptr, milli, kilo, unit), expected);

        // The member function takes milli, kilo and unit from the object's settings and must agree
        // with the static one given the same values.
        RVTransformer t;
        t.setAllowsMilli(milli);
        t.setAllowsKilo(kilo);
        t.setUnit(unit);
        parsed = !ok;
        QCOMPARE(t.getFloatFromString(text, &parsed), expected);
        QCOMPARE(parsed, ok);
    }

    // Asks whether a prefix is left once the unit is accounted for. In 5m with unit m the single m
    // is the unit, so the answer is false; 5mm has one m more and gives true.
    void containsFactorIndicator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("expected");

        QTest::newRow("after a digit") << "1.5k"
                                       << "k"
                                       << "Hz" << true;
        QTest::newRow("missing") << "1.5"
                                 << "k"
                                 << "Hz" << false;
        QTest::newRow("case-sensitive") << "1.5K"
                                        << "k"
                                        << "Hz" << false;
        QTest::newRow("at the start") << "k1"
                                      << "k"
                                      << "Hz" << false;
        QTest::newRow("unit only") << "5 ms"
                                   << "m"
                                   << "ms" << false;
        QTest::newRow("prefix and unit") << "5 mms"
                                         << "m"
                                         << "ms" << true;
        QTest::newRow("one-letter unit") << "5m"
                                         << "m"
                                         << "m" << false;
        QTest::newRow("prefix of a one-letter unit") << "5mm"
                                                     << "m"
                                                     << "m" << true;
    }

    void containsFactorIndicator()
    {
        QFETCH(QString, text);
        QFETCH(QString, indicator);
        QFETCH(QString, unit);
        QFETCH(bool, expected);
        QCOMPARE(RVTransformer::containsFactorIndicator(text, indicator, unit), expected);
    }

    // The first character decides: a decimal digit, a sign, a point or a comma passes. True is
    // therefore no proof of a number, as a lone + shows, and a leading blank fails even before a
    // digit.
    void validateFloatString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter") << "x1" << false;
        QTest::newRow("apostrophe") << "'06" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("digit") << "3'06" << true;
        QTest::newRow("plus") << "+" << true;
        QTest::newRow("comma") << ",5" << true;
        QTest::newRow("minus") << "-" << true;
        QTest::newRow("point") << ".5" << true;
        // U+0663 is the Arabic-Indic digit three, so the digit test follows Unicode and is not
        // limited to 0 to 9.
        QTest::newRow("other decimal digit") << QString(QChar(0x0663)) << true;
    }

    void validateFloatString()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(RVTransformer::validateFloatString(text), expected);
    }

    // The prefixes +=, ++, -= and -- mark a relative change, and the minus forms negate the parsed
    // number: --1 gives -1 and -=-3 gives 3. An i marks the number as internal steps, but only in
    // relative text and behind the number, so 5i and +=i4 leave isInternal false.
    void relativeAndInternalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("isInternal");
        QTest::addColumn<bool>("isRelative");

        QTest::newRow("minus equals") << "-=2" << -2.0f << true << false << true;
        QTest::newRow("plus equals steps") << "+=4i" << 4.0f << true << true << true;
        QTest::newRow("minus minus") << "--1" << -1.0f << true << false << true;
        QTest::newRow("plus plus") << "++3" << 3.0f << true << false << true;
        QTest::newRow("minus equals negative") << "-=-3" << 3.0f << true << false << true;
        QTest::newRow("absolute") << "12" << 12.0f << true << false << false;
        QTest::newRow("mark in absolute text") << "5i" << 5.0f << true << false << false;
        // The default transformer does not allow milli, so the m is passed over and the value
        // stays 2, while the i behind it still counts.
        QTest::newRow("steps after prefix") << "++2mi" << 2.0f << true << true << true;
        QTest::newRow("mark before number") << "+=i4" << 4.0f << true << false << true;
        // A relative text needs more than two characters; a bare += is neither relative nor a
        // number. With +=x the relative flag is set even though parsing fails.
        QTest::newRow("two characters") << "+=" << 0.0f << false << false << false;
        QTest::newRow("relative without number") << "+=x" << 0.0f << false << false << true;
        QTest::newRow("no number") << "abc" << 0.0f << false << false << false;
    }

    void relativeAndInternalTexts()
    {
        QFETCH(QString, text);
        QFETCH(float, value);
        QFETCH(bool, ok);
        QFETCH(bool, isInternal);
        QFETCH(bool, isRelative);

        const RVTransformer t;
        bool parsed = !ok;
        bool internal = !isInternal;
        bool relative = !isRelative;
        QCOMPARE(t.getFloatOrInternalFromString(text, &parsed, &internal, &relative), value);
        QCOMPARE(parsed, ok);
        QCOMPARE(internal, isInternal);
        QCOMPARE(relative, isRelative);
        // Results are written only through the pointers given.
        QCOMPARE(t.getFloatOrInternalFromString(text, nullptr, nullptr, nullptr), value);

        // This form returns value, isInternal and isRelative in one list instead of through
        // pointers. A failed parse gives an empty list, so the relative flag that +=x sets is not
        // available here.
        const QVariantList qml = t.getFloatOrInternalFromStringQml(text);
        if (!ok) {
            QVERIFY(qml.isEmpty());
            return;
        }
        QCOMPARE(qml.size(), 3);
        QCOMPARE(qml.at(0).userType(), int(QMetaType::Float));
        QCOMPARE(qml.at(0).toFloat(), value);
        QCOMPARE(qml.at(1), QVariant(isInternal));
        QCOMPARE(qml.at(2), QVariant(isRelative));
    }

    void internalFromText()
    {
        RVTransformer t;
        t.setMinimum(0);
        t.setMaximum(10);
        const QVariant limited = t.getInternalFromString(QStringLiteral("12"));
        QCOMPARE(limited.userType(), int(QMetaType::Float));
        QCOMPARE(limited.toFloat(), 10.0f);
        // Text without a number gives an invalid QVariant, which a caller can tell from a real 0.
        QVERIFY(!t.getInternalFromString(QStringLiteral("none")).isValid());

        // This transformer computes 0.5 * internal - 105, so -100 dB turns back into (-100 + 105)
        // / 0.5 = 10.
        const RVAffineTransformer gain(0.5f, -105.0f);
        QCOMPARE(gain.getInternalFromString(QStringLiteral("-100 dB")).toFloat(), 10.0f);
    }

    // Each row must hold in both directions. Internal 211 is 0.5 * 211 - 105 = 0.5 dB, which makes
    // 50 hundredths; internal 212 is 1.0 and stays 1 for the unscaled int type. The raw type skips
    // the conversion, else 7 would come out as -101.5.
    void protocolIntegersThroughAnAffineTransformer_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<float>("internal");
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("count");

        QTest::newRow("0 dB") << INT_MIN << 210.0f << int(RVRawTypeDB) << 0.0f;
        QTest::newRow("half dB") << INT_MIN << 211.0f << int(RVRawTypeDB) << 50.0f;
        QTest::newRow("lowest step") << INT_MIN << 0.0f << int(RVRawTypeDB) << -10500.0f;
        QTest::newRow("plain type") << INT_MIN << 212.0f << int(RVRawTypeInt) << 1.0f;
        QTest::newRow("raw passes") << INT_MIN << 7.0f << int(RVRawTypeRaw) << 7.0f;
    }

    void protocolIntegersThroughAnAffineTransformer()
    {
        QFETCH(int, minimum);
        QFETCH(float, internal);
        QFETCH(int, type);
        QFETCH(float, count);

        RVAffineTransformer gain(0.5f, -105.0f);
        gain.setMinimum(minimum);
        const auto rawType = static_cast<RVRawType>(type);
        QCOMPARE(gain.getSCPFromInternal(internal, rawType), count);
        QCOMPARE(gain.getInternalFromSCP(count, rawType), internal);
    }

    void protocolIntegersTruncateAndLimit()
    {
        RVAffineTransformer gain(0.5f, -105.0f);
        QCOMPARE(gain.getInternalFromSCP(-10000.0f, RVRawTypeDB), 10.0f);
        // The count is truncated to an integer first.
        QCOMPARE(gain.getInternalFromSCP(50.9f, RVRawTypeDB), 211.0f);
        // Raw values skip the truncation too, so the fraction of 3.7 survives.
        QCOMPARE(gain.getInternalFromSCP(3.7f, RVRawTypeRaw), 3.7f);
        QCOMPARE(gain.getSCPFromInternal(213.0f, RVRawTypeInt), 1.0f);
        // The dB floor lies below the lowest step: the limits bring it back.
        gain.setMinimum(0);
        QCOMPARE(gain.getInternalFromSCP(-13801.0f, RVRawTypeDB), 0.0f);
        // The way out to a count does not apply the limits: -200 gives -205 dB, which the dB floor
        // raises to -13801. Limited to 0 first, it would have given -10500.
        QCOMPARE(gain.getSCPFromInternal(-200.0f, RVRawTypeDB), -13801.0f);
    }

    void equalityComparesEverySetting()
    {
        RVTransformer a;
        RVTransformer b;
        QVERIFY(a == b);
        // The unit is compared by exact case, so DB and dB make the two objects differ.
        b.setUnit(QStringLiteral("DB"));
        a.setUnit(QStringLiteral("dB"));
        QVERIFY(a != b);
        b.setUnit(QStringLiteral("dB"));
        QVERIFY(a == b);
        b.setLinear(true);
        QVERIFY(a != b);
    }

    void valueSemantics()
    {
        checkValueSemantics<RVTransformer>(
            [](QObject* parent) { return new RVTransformer(parent); }, configureBaseSettings);
    }

    void description()
    {
        RVTransformer t;
        t.setUnit(QStringLiteral("%"));
        t.setMinimum(0);
        t.setMaximum(100);
        t.setPrecision(1);
        // Only %1 is a place marker here, so the % of the unit stays as text. Both markers take
        // the same address pattern, as addresses vary from run to run.
        const QRegularExpression expected(
            QStringLiteral("^<RVTransformer %1: unit=%, min=0, max=100, precision=1, d_ptr=%1>$")
                .arg(kAddressPattern()));
        const QString text = t.getDescription();
        QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
        QVERIFY(text.contains(QString::asprintf("%p", static_cast<void*>(&t))));
    }

    // The meta-object lists methods in declaration order and adds, right after a method, one
    // shorter entry for each default argument. The list thus pins order and defaults:
    // floatFromString has five entries, so four arguments are optional. getStringFromInternal has
    // one, so callers must pass its flags.
    void invokablesInOrder()
    {
        const QMetaObject& meta = RVTransformer::staticMetaObject;
        const QStringList expected = {
            QStringLiteral("getFloatFromInternal(float,bool)"),
            QStringLiteral("getFloatFromInternal(float)"),
            QStringLiteral("getInternalFromFloat(float,bool)"),
            QStringLiteral("getInternalFromFloat(float)"),
            QStringLiteral("getStringFromFloat(float)"),
            QStringLiteral("getStringFromFloat(float,bool,bool)"),
            QStringLiteral("getStringFromInternal(float,bool,bool)"),
            QStringLiteral("getFloatFromString(QString,bool*)"),
            QStringLiteral("getFloatFromString(QString)"),
            QStringLiteral("floatFromString(QString,bool*,bool,bool,QString)"),
            QStringLiteral("floatFromString(QString,bool*,bool,bool)"),
            QStringLiteral("floatFromString(QString,bool*,bool)"),
            QStringLiteral("floatFromString(QString,bool*)"),
            QStringLiteral("floatFromString(QString)"),
            QStringLiteral("getFloatOrInternalFromStringQml(QString)"),
            QStringLiteral("getInternalFromString(QString)"),
        };
        QStringList actual;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            actual << QString::fromLatin1(meta.method(i).methodSignature());
        QCOMPARE(actual, expected);

        const int full = meta.indexOfMethod("floatFromString(QString,bool*,bool,bool,QString)");
        QCOMPARE(meta.method(full).parameterNames(),
            QList<QByteArray>(
                {"p_stringValue", "p_ok", "p_allowsMilli", "p_allowsKilo", "p_unit"}));
        const int fromInternal = meta.indexOfMethod("getFloatFromInternal(float,bool)");
        QCOMPARE(meta.method(fromInternal).parameterNames(),
            QList<QByteArray>({"p_intValue", "p_ignoreLimits"}));
        QCOMPARE(meta.className(), "RVTransformer");
        QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    }

    // Calls go by name through a base pointer, so these results appear only if the overriding
    // conversion runs: the base would return 210 and not 0 for the first one.
    void invokablesReachTheOverrides()
    {
        RVAffineTransformer affine(0.5f, -105.0f);
        RVLogdBTransformer logdB(16);
        RVReverseTransformer reverse;
        RVCustomTransformer custom({0, 10}, {100, 200});
        RVTransformer* base = &affine;
        QCOMPARE(invokeFloat(base, "getFloatFromInternal", 210.0f, false), 0.0f);
        QCOMPARE(invokeFloat(base, "getInternalFromFloat", -100.0f, true), 10.0f);
        base = &logdB;
        QCOMPARE(invokeFloat(base, "getFloatFromInternal", 0.0f, false), -90.0f);
        base = &reverse;
        QCOMPARE(invokeFloat(base, "getFloatFromInternal", 4.0f, false), 0.25f);
        base = &custom;
        // 250 lies past the last table point of 200, and the result stays at that point's internal
        // value of 10; carrying the line on would give 15.
        QCOMPARE(invokeFloat(base, "getInternalFromFloat", 250.0f, false), 10.0f);

        // The one-argument forms take the default flag.
        float result = 0.0f;
        // Without limits, -100 would give 10. The result of 5 shows that the default flag leaves
        // them in force.
        affine.setMaximum(5);
        QVERIFY(QMetaObject::invokeMethod(&affine, "getInternalFromFloat", Qt::DirectConnection,
            Q_RETURN_ARG(float, result), Q_ARG(float, -100.0f)));
        QCOMPARE(result, 5.0f);

        // The feet text splits 3.5 into 3 feet and 0.5 * 12 = 6 inches, padded to two digits. The
        // one-argument form omits the unit, and the three-argument form shows it if asked.
        RVFeetTransformer feet(1.0f, 0.0f);
        feet.setUnit(QStringLiteral("ft"));
        base = &feet;
        QString text;
        QVERIFY(QMetaObject::invokeMethod(base, "getStringFromFloat", Qt::DirectConnection,
            Q_RETURN_ARG(QString, text), Q_ARG(float, 3.5f)));
        QCOMPARE(text, QStringLiteral("3'06"));
        QVERIFY(QMetaObject::invokeMethod(base, "getStringFromFloat", Qt::DirectConnection,
            Q_RETURN_ARG(QString, text), Q_ARG(float, 3.5f), Q_ARG(bool, false),
            Q_ARG(bool, true)));
        QCOMPARE(text, QStringLiteral("3'06 ft"));
        QVariant internal;
        QVERIFY(QMetaObject::invokeMethod(base, "getInternalFromString", Qt::DirectConnection,
            Q_RETURN_ARG(QVariant, internal), Q_ARG(QString, QStringLiteral("3'06"))));
        QCOMPARE(internal.toFloat(), 3.5f);

        // Formatting fills with zeros on the left up to 8 digits, but parsing fills on the right:
        // 101 is read as 10100000, which is 128 + 32 = 160.
        RVBinaryTransformer binary(8);
        base = &binary;
        QVERIFY(QMetaObject::invokeMethod(base, "getStringFromInternal", Qt::DirectConnection,
            Q_RETURN_ARG(QString, text), Q_ARG(float, 5.0f), Q_ARG(bool, true), Q_ARG(bool, true)));
        QCOMPARE(text, QStringLiteral("00000101"));
        QVERIFY(QMetaObject::invokeMethod(base, "getInternalFromString", Qt::DirectConnection,
            Q_RETURN_ARG(QVariant, internal), Q_ARG(QString, QStringLiteral("101"))));
        QCOMPARE(internal, QVariant(QStringLiteral("160")));
    }

    void textInvokables()
    {
        RVTransformer t;
        t.setAllowsKilo(true);
        float value = 0.0f;
        bool ok = false;
        QVERIFY(QMetaObject::invokeMethod(&t, "getFloatFromString", Qt::DirectConnection,
            Q_RETURN_ARG(float, value), Q_ARG(QString, QStringLiteral("2k")), Q_ARG(bool*, &ok)));
        QCOMPARE(value, 2000.0f);
        QVERIFY(ok);
        // The one-argument static form allows milli by default, so 3m gives 0.003 although this
        // object has only kilo enabled.
        QVERIFY(QMetaObject::invokeMethod(&t, "floatFromString", Qt::DirectConnection,
            Q_RETURN_ARG(float, value), Q_ARG(QString, QStringLiteral("3m"))));
        QCOMPARE(value, 0.003f);

        QVariantList list;
        QVERIFY(
            QMetaObject::invokeMethod(&t, "getFloatOrInternalFromStringQml", Qt::DirectConnection,
                Q_RETURN_ARG(QVariantList, list), Q_ARG(QString, QStringLiteral("--2k"))));
        QCOMPARE(list, QVariantList({QVariant(-2000.0f), QVariant(false), QVariant(true)}));
        QVERIFY(
            QMetaObject::invokeMethod(&t, "getFloatOrInternalFromStringQml", Qt::DirectConnection,
                Q_RETURN_ARG(QVariantList, list), Q_ARG(QString, QStringLiteral("+="))));
        QVERIFY(list.isEmpty());
    }
};

// Creates a QCoreApplication but no GUI application for the run.
QTEST_GUILESS_MAIN(TestRVTransformer)
#include "tst_rvtransformer.moc"
