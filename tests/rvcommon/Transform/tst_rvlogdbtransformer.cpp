/*
 * Checks the conversion between linear device levels and decibels. Towards the display, the
 * expected numbers follow 20 * log10(internal * initialFactor / maximum), less the floor when
 * reverse is on, times finalFactor; levels of zero or below count as the floor. Towards the device
 * these steps are undone, and the minimum and maximum limits apply in this direction alone.
 * Options choose the full-scale integer, the floor, the factors and the reverse mode, and keys
 * left out fall back to their defaults.
 */
#include "RVLogdBTransformer.h"
#include "TransformerTestSupport.h"

#include <QtTest>

#include <cmath>

using Options = QHash<QString, QVariant>;

namespace {

// With a factor of 1024, full scale is already reached at 8388607 / 1024, about 8192. The floor of
// 0 dB sits at that same level, so the useful range lies above it.
Options gainOptions()
{
    return {{QStringLiteral("initialFactor"), QStringLiteral("1024")},
        {QStringLiteral("bitCount"), QStringLiteral("24")},
        {QStringLiteral("mindBValue"), QStringLiteral("0")}};
}

Options reverseOptions()
{
    return {{QStringLiteral("reverse"), QStringLiteral("1")}};
}

// The bound is absolute and inclusive, so a tolerance of 0.0 demands an exact match. A NaN result
// fails, since comparisons with NaN are false.
bool near(float actual, double expected, double tolerance)
{
    return std::abs(double(actual) - expected) <= tolerance;
}

} // namespace

class TestRVLogdBTransformer : public QObject
{
    Q_OBJECT

private slots:
    void towardsTheDisplay_data()
    {
        // Options is the same type as QVariantHash, which Qt's meta-type system already knows, so
        // it can be a test column without registration.
        QTest::addColumn<Options>("options");
        QTest::addColumn<float>("internal");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");

        QTest::newRow("full scale") << Options() << 32767.0f << 0.0 << 0.0;
        QTest::newRow("half scale") << Options() << 16384.0f << -6.0203 << 1e-4;
        QTest::newRow("zero is the floor") << Options() << 0.0f << -90.0 << 0.0;
        QTest::newRow("negative is the floor") << Options() << -5.0f << -90.0 << 0.0;
        // Reverse subtracts the floor: 0 - (-90) = 90 at full scale, and the floor itself becomes
        // 0.
        QTest::newRow("reverse full scale") << reverseOptions() << 32767.0f << 90.0 << 0.0;
        QTest::newRow("reverse zero") << reverseOptions() << 0.0f << 0.0 << 0.0;
        QTest::newRow("reverse negative") << reverseOptions() << -1.0f << 0.0 << 0.0;
        QTest::newRow("8 bits") << Options({{QStringLiteral("bitCount"), 8}}) << 127.0f << 0.0
                                << 0.0;
        // 12 bits uses the same full scale as 16 bits, 32767, and not 4095.
        QTest::newRow("12 bits") << Options({{QStringLiteral("bitCount"), 12}}) << 32767.0f << 0.0
                                 << 0.0;
        QTest::newRow("24 bits") << Options({{QStringLiteral("bitCount"), 24}}) << 8388607.0f << 0.0
                                 << 0.0;
        // An explicit maxIntValue takes precedence over the maximum implied by bitCount, so 1000
        // is 0 dB here.
        QTest::newRow("maximum given")
            << Options({{QStringLiteral("bitCount"), 24}, {QStringLiteral("maxIntValue"), 1000}})
            << 1000.0f << 0.0 << 0.0;
        QTest::newRow("final factor")
            << Options({{QStringLiteral("finalFactor"), QStringLiteral("2")}}) << 16384.0f
            << -12.0407 << 1e-3;
        // The factor applies to the floor too: -90 * 2 = -180.
        QTest::newRow("final factor at zero")
            << Options({{QStringLiteral("finalFactor"), QStringLiteral("2")}}) << 0.0f << -180.0
            << 0.0;
        QTest::newRow("initial factor") << gainOptions() << 8192.0f << 0.0 << 1e-5;
        // 20 * log10(1e9 / 32767) is about 89.7, so input above full scale goes past 0 dB and is
        // not cut.
        QTest::newRow("no limits") << Options() << 1e9f << 89.7 << 0.1;
    }

    void towardsTheDisplay()
    {
        QFETCH(Options, options);
        QFETCH(float, internal);
        QFETCH(double, expected);
        QFETCH(double, tolerance);

        RVLogdBTransformer t(options);
        // Several results are negative, so limits of 0 and 100 would alter them if they were
        // applied in this direction.
        t.setMinimum(0);
        t.setMaximum(100);
        const float value = t.getFloatFromInternal(internal, false);
        QVERIFY2(near(value, expected, tolerance), qPrintable(QString::number(value, 'g', 9)));
        QCOMPARE(t.getFloatFromInternal(internal, true), value);
    }

    void towardsTheDevice_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<float>("value");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");

        QTest::newRow("floor") << Options() << -90.0f << 0.0 << 0.0;
        QTest::newRow("below the floor") << Options() << -120.0f << 0.0 << 0.0;
        QTest::newRow("full scale") << Options() << 0.0f << 32767.0 << 0.01;
        QTest::newRow("half scale") << Options() << -6.0203f << 16384.0 << 0.2;
        QTest::newRow("reverse floor") << reverseOptions() << -90.0f << 0.0 << 0.0;
        QTest::newRow("reverse below") << reverseOptions() << -95.0f << 0.0 << 0.0;
        // The floor test is made on the given value, before reverse is undone. So -90 gives 0,
        // while 0 becomes -90 dB and then 32767 * 10^(-4.5) = 1.0362.
        QTest::newRow("reverse zero is not zero") << reverseOptions() << 0.0f << 1.0362 << 1e-4;
        QTest::newRow("reverse full scale") << reverseOptions() << 90.0f << 32767.0 << 0.01;
        QTest::newRow("gain floor") << gainOptions() << 0.0f << 0.0 << 0.0;
        // The initial factor is divided out at the end: 8388607 * 10^(0.5 / 20) / 1024 is about
        // 8677.
        QTest::newRow("gain half dB")
            << gainOptions() << 0.5f << 8388607.0 * std::pow(10.0, 0.025) / 1024.0 << 1e-3;
        QTest::newRow("final factor")
            << Options({{QStringLiteral("finalFactor"), QStringLiteral("2")}}) << -12.0407f
            << 16384.0 << 0.2;
    }

    void towardsTheDevice()
    {
        QFETCH(Options, options);
        QFETCH(float, value);
        QFETCH(double, expected);
        QFETCH(double, tolerance);

        const RVLogdBTransformer t(options);
        for (const bool ignoreLimits : {false, true}) {
            const float internal = t.getInternalFromFloat(value, ignoreLimits);
            QVERIFY2(
                near(internal, expected, tolerance), qPrintable(QString::number(internal, 'g', 9)));
        }
    }

    void limitsTowardsTheDevice()
    {
        RVLogdBTransformer t(16);
        // 1.5 lies at about -86.8 dB, just over the -90 floor, so it survives the way back. A
        // level of 1 would be at -90.3 dB and return as 0.
        const float small = t.getFloatFromInternal(1.5f, false);
        const float large = t.getFloatFromInternal(250.0f, false);
        QVERIFY(near(t.getInternalFromFloat(small, false), 1.5, 1e-4));

        t.setMinimum(4);
        t.setMaximum(100);
        // 1.5 is raised to 4 and 250 is lowered to 100; with the flag set to true, the unclamped
        // levels come back.
        QCOMPARE(t.getInternalFromFloat(small, false), 4.0f);
        QCOMPARE(t.getInternalFromFloat(large, false), 100.0f);
        QVERIFY(near(t.getInternalFromFloat(small, true), 1.5, 1e-4));
        QVERIFY(near(t.getInternalFromFloat(large, true), 250.0, 1e-2));
        // The floor gives 0 before any limit.
        QCOMPARE(t.getInternalFromFloat(-90.0f, false), 0.0f);

        // Crossed limits: the maximum wins.
        t.setMinimum(200);
        QCOMPARE(t.getInternalFromFloat(small, false), 100.0f);
    }

    void constructorsAndOptions()
    {
        const RVLogdBTransformer sixteen(16);
        QCOMPARE(sixteen.getMinValue(), -90.0f);
        QVERIFY(!sixteen.isReverze());
        QCOMPARE(sixteen.getInitialFactor(), 1.0f);
        QCOMPARE(sixteen.getFinalFactor(), 1.0f);
        QVERIFY(sixteen == RVLogdBTransformer(Options()));

        const RVLogdBTransformer eight(8);
        QCOMPARE(eight.getFloatFromInternal(127.0f, false), 0.0f);

        RVLogdBTransformer t({{QStringLiteral("bitCount"), QStringLiteral("24")},
            {QStringLiteral("maxIntValue"), QStringLiteral("1000")},
            {QStringLiteral("mindBValue"), QStringLiteral("-120")},
            {QStringLiteral("reverse"), QStringLiteral("1")},
            {QStringLiteral("initialFactor"), QStringLiteral("2")},
            {QStringLiteral("finalFactor"), QStringLiteral("3")}});
        QCOMPARE(t.getMinValue(), -120.0f);
        QVERIFY(t.isReverze());
        QCOMPARE(t.getInitialFactor(), 2.0f);
        QCOMPARE(t.getFinalFactor(), 3.0f);
        // 500 * 2 / 1000 = 1 is 0 dB; subtracting the floor gives 120, and the final factor 3
        // makes it 360. The factor therefore comes after the offset; the other order would give
        // 120.
        QCOMPARE(t.getFloatFromInternal(500.0f, false), 360.0f);

        // Absent keys reset their fields.
        t.setOptions(Options());
        QVERIFY(t == sixteen);
        QCOMPARE(t.getFloatFromInternal(32767.0f, false), 0.0f);

        // The text "0" must read as false: the presence of the key alone does not turn reverse on.
        t.setOptions({{QStringLiteral("reverse"), QStringLiteral("0")}});
        QVERIFY(!t.isReverze());
    }

    void fuzzyEquality()
    {
        RVLogdBTransformer a({{QStringLiteral("mindBValue"), -90.0f}});
        // This differs by about one part in a million, which counts as equal, while -90.1 below
        // does not.
        RVLogdBTransformer b({{QStringLiteral("mindBValue"), -90.0001f}});
        QVERIFY(a == b);
        b.setOptions({{QStringLiteral("mindBValue"), -90.1f}});
        QVERIFY(a != b);
        // Each setOptions() call resets the absent keys, so the floor is back at -90 and the
        // maximum alone differs, by one.
        b.setOptions({{QStringLiteral("maxIntValue"), 32766}});
        QVERIFY(a != b);
        b.setOptions({{QStringLiteral("initialFactor"), 0}});
        QVERIFY(a != b);

        // Equal: no copy, so the stored value stays.
        b.setOptions({{QStringLiteral("mindBValue"), -90.0001f}});
        a = b;
        // Compared as double because QCOMPARE on floats is itself fuzzy and would accept -90.0001.
        QCOMPARE(double(a.getMinValue()), double(-90.0f));
    }

    void valueSemantics()
    {
        checkValueSemantics<RVLogdBTransformer>(
            [](QObject* parent) { return new RVLogdBTransformer(16, parent); },
            [](RVLogdBTransformer& t) {
                configureBaseSettings(t);
                t.setOptions(gainOptions());
            });
        QCOMPARE(RVLogdBTransformer(16).metaObject()->className(), "RVLogdBTransformer");
    }

    void description()
    {
        const RVLogdBTransformer gain(gainOptions());
        const QRegularExpression expected(QStringLiteral(
            "^<LogdBTransformer %1: initFact=1024, finFact=1, mindB=0, maxInt=8388607, rev.=No>$")
                                              .arg(kAddressPattern()));
        QVERIFY2(
            expected.match(gain.getDescription()).hasMatch(), qPrintable(gain.getDescription()));
        const RVLogdBTransformer reverse(reverseOptions());
        QVERIFY(reverse.getDescription().endsWith(
            QStringLiteral("initFact=1, finFact=1, mindB=-90, maxInt=32767, rev.=Yes>")));
    }

    void displayTextIsTheBases()
    {
        RVLogdBTransformer t(16);
        t.setUnit(QStringLiteral("dB"));
        t.setPrecision(1);
        // -6.0203 is rounded to the one decimal set above, and the floor prints like an ordinary
        // value.
        QCOMPARE(t.getStringFromInternal(16384.0f, true, true), QStringLiteral("-6.0 dB"));
        QCOMPARE(t.getStringFromInternal(0.0f, false, true), QStringLiteral("-90.0 dB"));
    }
};

QTEST_GUILESS_MAIN(TestRVLogdBTransformer)
#include "tst_rvlogdbtransformer.moc"
