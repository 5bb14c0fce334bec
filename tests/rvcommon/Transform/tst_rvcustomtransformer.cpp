/*
 * Checks a transformer that maps device values to display values through a table of x and y
 * points, as a step function without interpolation. A device value is looked up among the x
 * entries and yields the y at the same index; the reverse lookup goes from y to x. Several tests
 * share the points (0, 100), (10, 200) and (20, 300) from xs() and ys(). Others cover lists of
 * unequal length, entries that are not numbers, equality and the text description.
 */
#include "RVCustomTransformer.h"
#include "TransformerTestSupport.h"

#include <QtTest>

using Options = QHash<QString, QVariant>;
using Points = QList<QVariant>;

namespace {

Points xs()
{
    return {0, 10, 20};
}

Points ys()
{
    return {100, 200, 300};
}

} // namespace

class TestRVCustomTransformer : public QObject
{
    Q_OBJECT

private slots:
    // The last point whose x is not above the input wins: 9.99 still gives 100, and 10.0 gives
    // 200. Below the first x, the first y is used.
    void deviceToDisplay_data()
    {
        QTest::addColumn<float>("internal");
        QTest::addColumn<float>("value");
        QTest::newRow("below the first point") << -5.0f << 100.0f;
        QTest::newRow("first point") << 0.0f << 100.0f;
        QTest::newRow("inside the first interval") << 9.99f << 100.0f;
        QTest::newRow("second point") << 10.0f << 200.0f;
        QTest::newRow("last point") << 20.0f << 300.0f;
        QTest::newRow("above the last point") << 25.0f << 300.0f;
    }

    void deviceToDisplay()
    {
        QFETCH(float, internal);
        QFETCH(float, value);
        RVCustomTransformer t(xs(), ys());
        // Limits of 1 and 2 lie far below the y values, so clamping to them would show at once,
        // with either setting of the flag.
        t.setMinimum(1);
        t.setMaximum(2);
        QCOMPARE(t.getFloatFromInternal(internal, false), value);
        QCOMPARE(t.getFloatFromInternal(internal, true), value);
    }

    // The search runs over y with the same step rule: 299 lies between 200 and 300, so it gives
    // 10. A value under the first y ends at the last x, 20, unlike in the other direction.
    void displayToDevice_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("internal");
        QTest::newRow("inside the first interval") << 150.0f << 0.0f;
        QTest::newRow("second point") << 200.0f << 10.0f;
        QTest::newRow("inside the second interval") << 299.0f << 10.0f;
        QTest::newRow("last point") << 300.0f << 20.0f;
        QTest::newRow("above") << 1000.0f << 20.0f;
        // No test below the first point in this direction.
        QTest::newRow("below the first point") << 50.0f << 20.0f;
    }

    void displayToDevice()
    {
        QFETCH(float, value);
        QFETCH(float, internal);
        RVCustomTransformer t(xs(), ys());
        t.setMinimum(1);
        t.setMaximum(2);
        QCOMPARE(t.getInternalFromFloat(value, false), internal);
    }

    void pointCount()
    {
        const RVCustomTransformer shorter(xs(), Points({1.5, 2.5}));
        // The shorter list sets the count, though getX() still returns all three entries. The
        // third x is out of use, so a value above 2.5 gives 10 and not 20.
        QCOMPARE(shorter.getCount(), 2);
        QCOMPARE(shorter.getX().size(), 3);
        QCOMPARE(shorter.getFloatFromInternal(50.0f, false), 2.5f);
        QCOMPARE(shorter.getInternalFromFloat(50.0f, false), 10.0f);

        const RVCustomTransformer noX(Points(), ys());
        QCOMPARE(noX.getCount(), 0);

        const RVCustomTransformer one(Points({7}), Points({3}));
        QCOMPARE(one.getInternalFromFloat(-1.0f, false), 7.0f);
        QCOMPARE(one.getFloatFromInternal(-1.0f, false), 3.0f);

        // These options supply no points, and with an empty table both lookups return 0.
        const RVCustomTransformer fromOptions(Options({{QStringLiteral("x"), 1}}));
        QCOMPARE(fromOptions.getCount(), 0);
        QCOMPARE(fromOptions.getFloatFromInternal(5.0f, false), 0.0f);
        QCOMPARE(fromOptions.getInternalFromFloat(5.0f, false), 0.0f);
    }

    void fromFloatValues()
    {
        const float values[] = {0.5f, 1.5f, 4.0f};
        const RVCustomTransformer t(values, 3);
        QCOMPARE(t.getCount(), 3);
        // The x values are the array indexes, so 2.0, which lies between 1.5 and 4.0, maps back to
        // 1.
        QCOMPARE(t.getX(), Points({0, 1, 2}));
        QCOMPARE(t.getY().at(1).userType(), int(QMetaType::Float));
        QCOMPARE(t.getFloatFromInternal(1.0f, false), 1.5f);
        QCOMPARE(t.getInternalFromFloat(2.0f, false), 1.0f);
        // A null pointer or a negative count gives an empty table.
        QCOMPARE(RVCustomTransformer(nullptr, 3).getCount(), 0);
        QCOMPARE(RVCustomTransformer(values, -1).getCount(), 0);
    }

    void unreadableEntriesCountAsZero()
    {
        const RVCustomTransformer t(Points({QStringLiteral("abc"), QStringLiteral("10")}),
            Points({QStringLiteral("1.5"), 3}));
        // "abc" counts as 0 and "10" as 10, so 5 falls in the first interval and gives 1.5.
        QCOMPARE(t.getFloatFromInternal(5.0f, false), 1.5f);
        QCOMPARE(t.getFloatFromInternal(-1.0f, false), 1.5f);
        QCOMPARE(t.getInternalFromFloat(2.0f, false), 0.0f);
    }

    void equalityComparesThePoints()
    {
        const RVCustomTransformer a(xs(), ys());
        QVERIFY(a == RVCustomTransformer(xs(), ys()));
        QVERIFY(a != RVCustomTransformer(xs(), Points({100, 200, 301})));
        QVERIFY(a != RVCustomTransformer(xs(), Points({100, 200})));
    }

    void valueSemantics()
    {
        checkValueSemantics<RVCustomTransformer>(
            [](QObject* parent) { return new RVCustomTransformer(Points(), Points(), parent); },
            [](RVCustomTransformer& t) {
                configureBaseSettings(t);
                // The points arrive by assignment. The base settings are applied again after it,
                // so the object ends up with both, whatever the assignment does to the settings.
                t = RVCustomTransformer(xs(), ys());
                configureBaseSettings(t);
            });
    }

    void description()
    {
        const RVCustomTransformer t(Points({0, 1}), Points({2.5, 3}));
        const QRegularExpression expected(
            QStringLiteral("^<CustomTransformer %1: x=\\{ 0 1 \\}, y=\\{ 2.5 3 \\}>$")
                .arg(kAddressPattern()));
        QVERIFY2(expected.match(t.getDescription()).hasMatch(), qPrintable(t.getDescription()));
        // The description drops the RV prefix, while the meta object reports the full class name.
        QCOMPARE(t.metaObject()->className(), "RVCustomTransformer");
    }
};

QTEST_GUILESS_MAIN(TestRVCustomTransformer)
#include "tst_rvcustomtransformer.moc"
