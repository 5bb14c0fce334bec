/*
 * Pins down a transformer whose display value is b / (a * internal) + c and whose device value is
 * b / (a * (display - c)). Options arrive as a hash, while limits go through separate setters and
 * apply on the way to the device unless the bool argument is true. Further tests cover option
 * defaults, fuzzy comparison with assignment, and the meta-object the type reports.
 */
#include "RVReverseTransformer.h"
#include "TransformerTestSupport.h"

#include <QtTest>

#include <cmath>

using Options = QHash<QString, QVariant>;

namespace {

// The options of the attack and release transforms; their limits are applied apart.
Options attackOptions()
{
    // The numbers are given as texts and converted on reading. Here b / a is 8388607 / 48 =
    // 174762.65, the constant behind the expected values below.
    return {{QStringLiteral("a"), QStringLiteral("48")},
        {QStringLiteral("b"), QStringLiteral("8388607")},
        {QStringLiteral("minimum"), QStringLiteral("4")},
        {QStringLiteral("maximum"), QStringLiteral("174762645")}};
}

// The tolerance scales with the expected value, so 1e-6 allows about 0.04 at 43690.66, and an
// expected 0 would demand an exact match.
bool near(float actual, double expected, double relative)
{
    return std::abs(double(actual) - expected) <= std::abs(expected) * relative;
}

} // namespace

class TestRVReverseTransformer : public QObject
{
    Q_OBJECT

private slots:
    void deviceToDisplay_data()
    {
        QTest::addColumn<float>("internal");
        QTest::addColumn<double>("value");
        QTest::newRow("shortest step") << 4.0f << 43690.66;
        QTest::newRow("longest step") << 174762645.0f << 0.001;
        // Zero would divide by zero, so it counts as 1 and gives 174762.65. The minimum of 4 plays
        // no part in this direction.
        QTest::newRow("zero taken as one") << 0.0f << 174762.65;
    }

    void deviceToDisplay()
    {
        QFETCH(float, internal);
        QFETCH(double, value);
        RVReverseTransformer t(attackOptions());
        t.setMinimum(4);
        t.setMaximum(174762645);
        QVERIFY(near(t.getFloatFromInternal(internal, false), value, 1e-6));
        QVERIFY(near(t.getFloatFromInternal(internal, true), value, 1e-6));
    }

    void displayToDeviceWithTheNamedLimits()
    {
        RVReverseTransformer t(attackOptions());
        // The option texts carry limits, which setOptions leaves to the caller.
        QCOMPARE(t.getMinimum(), INT_MIN);
        t.setMinimum(4);
        t.setMaximum(174762645);

        QVERIFY(near(t.getInternalFromFloat(17476.2646f, false), 10.0, 1e-6));
        // 174762.65 / 100000 = 1.7476 is raised to the minimum of 4, unless the limits are
        // ignored.
        QCOMPARE(t.getInternalFromFloat(100000.0f, false), 4.0f);
        QVERIFY(near(t.getInternalFromFloat(100000.0f, true), 1.7476, 1e-4));
        QCOMPARE(t.getInternalFromFloat(1e-5f, false), 174762645.0f);
    }

    void displayValueEqualToC()
    {
        RVReverseTransformer t({{QStringLiteral("b"), 2}, {QStringLiteral("c"), 5}});
        // display - c is 0 here, so the quotient is infinite with the sign of b. Clamping turns
        // that into the maximum for b = 2 and the minimum for b = -2.
        QVERIFY(qIsInf(t.getInternalFromFloat(5.0f, true)));
        t.setMinimum(-20);
        t.setMaximum(30);
        QCOMPARE(t.getInternalFromFloat(5.0f, false), 30.0f);
        RVReverseTransformer negative({{QStringLiteral("b"), -2}, {QStringLiteral("c"), 5}});
        negative.setMinimum(-20);
        negative.setMaximum(30);
        QCOMPARE(negative.getInternalFromFloat(5.0f, false), -20.0f);

        // Crossed limits: the maximum wins.
        t.setMinimum(40);
        // 2 / (6 - 5) = 2 is raised to 40 first and then cut to 30.
        QCOMPARE(t.getInternalFromFloat(6.0f, false), 30.0f);
    }

    void offsetAndFactors()
    {
        const RVReverseTransformer t({{QStringLiteral("a"), 2}, {QStringLiteral("b"), 8},
            {QStringLiteral("c"), QStringLiteral("1.5")}});
        QCOMPARE(t.getFloatFromInternal(2.0f, false), 3.5f);
        QCOMPARE(t.getInternalFromFloat(3.5f, true), 2.0f);
    }

    void optionsResetAbsentKeys()
    {
        RVReverseTransformer t(attackOptions());
        QCOMPARE(t.getA(), 48.0f);
        QCOMPARE(t.getB(), 8388607.0f);
        t.setOptions({{QStringLiteral("c"), 3}});
        QCOMPARE(t.getA(), 1.0f);
        QCOMPARE(t.getB(), 1.0f);
        QCOMPARE(t.getC(), 3.0f);
        t.setOptions(Options());
        QCOMPARE(t.getC(), 0.0f);
        QVERIFY(t == RVReverseTransformer());
    }

    void fuzzyEquality()
    {
        RVReverseTransformer a({{QStringLiteral("a"), 0.1f}});
        RVReverseTransformer b({{QStringLiteral("a"), 0.1000001f}});
        QVERIFY(a == b);
        a = b;
        // Assigning a fuzzily equal object leaves the old value in place. Widening to double
        // matters, as a float QCOMPARE is itself fuzzy and would miss the difference.
        QCOMPARE(double(a.getA()), double(0.1f));
        b.setOptions({{QStringLiteral("a"), 0.1f}, {QStringLiteral("c"), 0.0000001f}});
        // The fuzzy comparison is relative, so next to 0 even 1e-7 counts as different and the
        // assignment copies it.
        QVERIFY(a != b);
        a = b;
        QCOMPARE(double(a.getC()), double(0.0000001f));
    }

    void valueSemantics()
    {
        checkValueSemantics<RVReverseTransformer>(
            [](QObject* parent) { return new RVReverseTransformer(parent); },
            [](RVReverseTransformer& t) {
                configureBaseSettings(t);
                t.setOptions({{QStringLiteral("a"), 48}, {QStringLiteral("b"), 3},
                    {QStringLiteral("c"), 1}});
            });
    }

    void theBaseMetaObject()
    {
        RVReverseTransformer t;
        t.setUnit(QStringLiteral("ms"));
        QCOMPARE(t.metaObject(), &RVTransformer::staticMetaObject);
        QVERIFY(t.getDescription().startsWith(QStringLiteral("<RVTransformer ")));
        float result = 0.0f;
        // The call by name goes through the base meta-object yet reaches the override: 1 / 0.25 =
        // 4 with the default a, b and c.
        QVERIFY(QMetaObject::invokeMethod(&t, "getInternalFromFloat", Qt::DirectConnection,
            Q_RETURN_ARG(float, result), Q_ARG(float, 0.25f)));
        QCOMPARE(result, 4.0f);
    }
};

QTEST_GUILESS_MAIN(TestRVReverseTransformer)
#include "tst_rvreversetransformer.moc"
