/*
 * Checks a value type that holds two texts with a level and a "multiple" flag for each, plus a
 * descriptor, an error flag and a bridged state. It covers the defaults, the tooltip and
 * description texts built from the fields, and equality. It also reaches the type through Qt's
 * meta-object system, where properties and methods are found by name at run time. Those names and
 * signatures are therefore part of what must stay stable.
 */
#include "RVMultiPartName.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QtTest>

namespace {

// Sets just the two texts and leaves the other fields at their defaults, so a test changes no more
// than it is about.
RVMultiPartName makeName(const QString& first, const QString& second)
{
    RVMultiPartName name;
    name.setFirstText(first);
    name.setSecondText(second);
    return name;
}

// Looks the property up by name. An unknown name gives index -1 and so an invalid property rather
// than a compile error.
QMetaProperty gadgetProperty(const char* name)
{
    const QMetaObject& meta = RVMultiPartName::staticMetaObject;
    return meta.property(meta.indexOfProperty(name));
}

} // namespace

class TestRVMultiPartName : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        const RVMultiPartName name;
        // isEmpty() holds for null and for empty strings alike, so the choice between them is left
        // open.
        QVERIFY(name.firstText().isEmpty());
        QVERIFY(name.secondText().isEmpty());
        QVERIFY(name.descriptor().isEmpty());
        QCOMPARE(name.firstMultiple(), false);
        QCOMPARE(name.secondMultiple(), false);
        QCOMPARE(name.firstLevel(), 0);
        // The two levels start out different: 0 for the first, 1 for the second.
        QCOMPARE(name.secondLevel(), 1);
        QCOMPARE(name.error(), false);
        QCOMPARE(name.bridged(), CorvanConstants::RVNO);
    }

    void tooltipText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("tooltipWithSlash");

        // The separator appears just between two non-empty texts; with one text missing, the other
        // stands alone.
        QTest::newRow("both") << "A"
                              << "B"
                              << "A\nB"
                              << "A / B";
        QTest::newRow("no first") << ""
                                  << "B"
                                  << "B"
                                  << "B";
        QTest::newRow("no second") << "A"
                                   << ""
                                   << "A"
                                   << "A";
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << "";
    }

    void tooltipText()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, tooltip);
        QFETCH(QString, tooltipWithSlash);

        const RVMultiPartName name = makeName(first, second);
        // Without an argument the separator is a line break.
        QCOMPARE(name.getTooltipText(), tooltip);
        QCOMPARE(name.getTooltipText(QStringLiteral(" / ")), tooltipWithSlash);
    }

    void tooltipIsInvokableWithAndWithoutSeparator()
    {
        const RVMultiPartName name = makeName(QStringLiteral("A"), QStringLiteral("B"));
        const QMetaObject& meta = RVMultiPartName::staticMetaObject;

        // The default argument makes moc register a second method without parameters, so both
        // signatures can be looked up. The string must match the normalised signature exactly.
        const QMetaMethod plain = meta.method(meta.indexOfMethod("getTooltipText()"));
        QVERIFY(plain.isValid());
        QString text;
        // invokeOnGadget takes a non-const pointer, so the const of the local object has to be
        // cast away even to call a getter.
        QVERIFY(
            plain.invokeOnGadget(const_cast<RVMultiPartName*>(&name), Q_RETURN_ARG(QString, text)));
        QCOMPARE(text, QStringLiteral("A\nB"));

        // Normalised signatures drop const and the reference, hence plain QString as the parameter
        // type.
        const QMetaMethod separated = meta.method(meta.indexOfMethod("getTooltipText(QString)"));
        QVERIFY(separated.isValid());
        QVERIFY(separated.invokeOnGadget(const_cast<RVMultiPartName*>(&name),
            Q_RETURN_ARG(QString, text), Q_ARG(QString, QStringLiteral("|"))));
        QCOMPARE(text, QStringLiteral("A|B"));
    }

    void description_data()
    {
        QTest::addColumn<bool>("firstMultiple");
        QTest::addColumn<bool>("secondMultiple");
        QTest::addColumn<QString>("description");

        // Each flag marks its own text: "(mult.)" follows A for the first and B for the second.
        QTest::newRow("first multiple") << true << false << "P: A (mult.) / B";
        QTest::newRow("second multiple") << false << true << "P: A / B (mult.)";
        QTest::newRow("single") << false << false << "P: A / B";
    }

    void description()
    {
        QFETCH(bool, firstMultiple);
        QFETCH(bool, secondMultiple);
        QFETCH(QString, description);

        RVMultiPartName name = makeName(QStringLiteral("A"), QStringLiteral("B"));
        name.setDescriptor(QStringLiteral("P"));
        name.setFirstMultiple(firstMultiple);
        name.setSecondMultiple(secondMultiple);
        QCOMPARE(name.getDescription(), description);
    }

    void descriptionKeepsPercentSigns()
    {
        // The texts look like QString::arg placeholders on purpose. If the description were built
        // with chained arg() calls, an inserted "%2" could be replaced by the next value; here
        // they must come out unchanged.
        RVMultiPartName name = makeName(QStringLiteral("%2"), QStringLiteral("%1"));
        name.setDescriptor(QStringLiteral("50%"));
        QCOMPARE(name.getDescription(), QStringLiteral("50%: %2 / %1"));
    }

    void equalityIgnoresLevelsAndBridged()
    {
        const RVMultiPartName a = makeName(QStringLiteral("A"), QStringLiteral("B"));
        RVMultiPartName b = a;
        // Levels and bridged are moved off their defaults together, and the objects must still
        // compare equal.
        b.setFirstLevel(4);
        b.setSecondLevel(7);
        b.setBridged(CorvanConstants::RVWARNING);
        QVERIFY(a == b);

        // From here on each copy of a differs in one field, so a failing line names the field that
        // equality missed.
        RVMultiPartName c = a;
        c.setError(true);
        QVERIFY(!(a == c));
        RVMultiPartName d = a;
        d.setSecondMultiple(true);
        QVERIFY(!(a == d));
        RVMultiPartName e = a;
        e.setDescriptor(QStringLiteral("P"));
        QVERIFY(!(a == e));
    }

    void propertiesThroughTheMetaObject()
    {
        const QMetaObject& meta = RVMultiPartName::staticMetaObject;
        // The list follows the order in which the properties are declared, since moc numbers them
        // that way. Adding, removing or reordering a property means changing this list too.
        const QList<QByteArray> names {"firstText", "secondText", "descriptor", "firstMultiple",
            "secondMultiple", "firstLevel", "secondLevel", "error", "bridged"};
        QCOMPARE(meta.propertyCount(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(QByteArray(meta.property(i).name()), names.at(i));

        RVMultiPartName name;
        QVERIFY(gadgetProperty("secondLevel").writeOnGadget(&name, 3));
        // The enum is wrapped with fromValue so that the variant carries the enum type itself.
        QVERIFY(gadgetProperty("bridged").writeOnGadget(
            &name, QVariant::fromValue(CorvanConstants::RVYES)));
        QVERIFY(gadgetProperty("firstText").writeOnGadget(&name, QStringLiteral("Out")));
        // Values written through the meta-object are read with the normal getters, which shows
        // that both ways reach the same fields.
        QCOMPARE(name.secondLevel(), 3);
        QCOMPARE(name.bridged(), CorvanConstants::RVYES);
        QCOMPARE(gadgetProperty("firstText").readOnGadget(&name).toString(), QStringLiteral("Out"));
    }
};

QTEST_GUILESS_MAIN(TestRVMultiPartName)
#include "tst_rvmultipartname.moc"
