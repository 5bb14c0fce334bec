/*
 * Pins down what RVEQDrawable and RVEQWorker expose through Qt's meta-object system: names, order,
 * types and flags that are looked up at run time, so a change to them would not stop the build.
 * Some tests inspect the static meta-objects without creating an object. Others read and write
 * properties by name on TestDrawable or SwitchableDrawable, so that the calls pass through the
 * base class's property declarations into the subclass, and count the change signals with spies.
 */
#include "RVEQDrawable.h"
#include "RVEQWorker.h"
#include "TestDrawable.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

using namespace RVEQConstants;
using RVBOOL = CorvanConstants::RVBOOL;

class TestRVEQDrawable : public QObject
{
    Q_OBJECT

private slots:
    void signalsInDeclaredOrder();
    void propertiesOfTheBand_data();
    void propertiesOfTheBand();
    void propertiesReachTheSubclass();
    void onAndUsedKeepTheirDefaultsUnlessOverridden();
    void typeIntIsReadOnly();
    void castsReachTheSerialisableBase_data();
    void castsReachTheSerialisableBase();
    void workerHasAnEmptyMetaObject();
};

void TestRVEQDrawable::signalsInDeclaredOrder()
{
    const QMetaObject& meta = RVEQDrawable::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("RVEQDrawable"));
    // The direct base has to be QObjectXML, not merely some ancestor.
    QCOMPARE(meta.superClass(), &QObjectXML::staticMetaObject);
    QList<QByteArray> names;
    // Starting at methodOffset() leaves out what is inherited. Each method found must be a signal,
    // so adding a slot or an invokable to RVEQDrawable fails here too.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        QCOMPARE(meta.method(i).methodType(), QMetaMethod::Signal);
        QCOMPARE(meta.method(i).parameterCount(), 0);
        names << meta.method(i).name();
    }
    QCOMPARE(names,
        QList<QByteArray>({"typeChanged", "frequencyChanged", "gainChanged", "qChanged",
            "onChanged", "usedChanged"}));
}

void TestRVEQDrawable::propertiesOfTheBand_data()
{
    // Counted from the class's own first property, so new properties in a base class do not shift
    // the rows.
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QByteArray>("notify");
    // The type name is compared as the text stored in the meta-object, so the namespace is spelled
    // out in spite of the using directive above.
    QTest::newRow("type") << 0 << QByteArray("type") << QByteArray("RVEQConstants::RVEQBandType")
                          << true << QByteArray("typeChanged");
    // Derived from type: it has no setter and shares typeChanged, so a binding to the number is
    // refreshed when the type changes.
    QTest::newRow("typeInt") << 1 << QByteArray("typeInt") << QByteArray("int") << false
                             << QByteArray("typeChanged");
    QTest::newRow("frequency") << 2 << QByteArray("frequency") << QByteArray("double") << true
                               << QByteArray("frequencyChanged");
    QTest::newRow("gain") << 3 << QByteArray("gain") << QByteArray("double") << true
                          << QByteArray("gainChanged");
    QTest::newRow("q") << 4 << QByteArray("q") << QByteArray("double") << true
                       << QByteArray("qChanged");
    QTest::newRow("on") << 5 << QByteArray("on") << QByteArray("CorvanConstants::RVBOOL") << true
                        << QByteArray("onChanged");
    QTest::newRow("used") << 6 << QByteArray("used") << QByteArray("bool") << true
                          << QByteArray("usedChanged");
}

void TestRVEQDrawable::propertiesOfTheBand()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, typeName);
    QFETCH(bool, writable);
    QFETCH(QByteArray, notify);
    const QMetaObject& meta = RVEQDrawable::staticMetaObject;
    // Ties the class to the seven rows of the table; a property added without a row makes every
    // row fail.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 7);
    const QMetaProperty property = meta.property(meta.propertyOffset() + index);
    QCOMPARE(QByteArray(property.name()), name);
    QCOMPARE(QByteArray(property.typeName()), typeName);
    QCOMPARE(property.isWritable(), writable);
    QVERIFY(property.hasNotifySignal());
    QCOMPARE(property.notifySignal().name(), notify);
    // These three flags are on unless a declaration turns them off, so this guards against a
    // property being hidden from the designer, from scripts or from storage.
    QVERIFY(property.isDesignable());
    QVERIFY(property.isScriptable());
    QVERIFY(property.isStored());
}

void TestRVEQDrawable::propertiesReachTheSubclass()
{
    // The numbers all differ, so getters mixed up between properties would be noticed.
    TestDrawable band(RVEQTypeNotch, 250, -3, 4.5, CorvanConstants::RVNO);
    QObject* object = &band;
    QCOMPARE(object->property("type").value<RVEQBandType>(), RVEQTypeNotch);
    // RVEQTypeNotch is 6 in the enum; after the change to RVEQTypeLowShelf below, the same
    // property reads 5.
    QCOMPARE(object->property("typeInt").toInt(), 6);
    QCOMPARE(object->property("frequency").toDouble(), 250.0);
    QCOMPARE(object->property("gain").toDouble(), -3.0);
    QCOMPARE(object->property("q").toDouble(), 4.5);
    QCOMPARE(object->property("on").value<RVBOOL>(), CorvanConstants::RVNO);

    QSignalSpy typeSpy(&band, &RVEQDrawable::typeChanged);
    QSignalSpy gainSpy(&band, &RVEQDrawable::gainChanged);
    // A true result only says that the property exists, is writable and took the type. Whether the
    // value was kept is checked afterwards through the getters and the record.
    QVERIFY(object->setProperty("type", QVariant::fromValue(RVEQTypeLowShelf)));
    QVERIFY(object->setProperty("gain", 2.5));
    QVERIFY(object->setProperty("frequency", 80.0));
    QVERIFY(object->setProperty("q", 0.7));
    QCOMPARE(band.type(), RVEQTypeLowShelf);
    QCOMPARE(object->property("typeInt").toInt(), 5);
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(gainSpy.count(), 1);
    // The record handed to the curve computation must show the values written through the
    // properties, not those from construction.
    const RVEQBandStruct record = band.bandStruct();
    QCOMPARE(record.type, RVEQTypeLowShelf);
    QCOMPARE(record.frequency, 80.0);
    QCOMPARE(record.gain, 2.5);
    QCOMPARE(record.q, 0.7);
}

void TestRVEQDrawable::onAndUsedKeepTheirDefaultsUnlessOverridden()
{
    // This subclass leaves the setters of on and used as the base class has them.
    TestDrawable plain;
    QSignalSpy plainOn(&plain, &RVEQDrawable::onChanged);
    QSignalSpy plainUsed(&plain, &RVEQDrawable::usedChanged);
    QCOMPARE(plain.property("used").toBool(), true);
    // The base class's setters accept the write and keep nothing.
    QVERIFY(plain.setProperty("used", false));
    QVERIFY(plain.setProperty("on", QVariant::fromValue(CorvanConstants::RVNO)));
    QCOMPARE(plain.property("used").toBool(), true);
    QCOMPARE(plain.on(), CorvanConstants::RVYES);
    // Nothing changed, so nothing may be announced: a signal here would make listeners read the
    // same value again.
    QCOMPARE(plainOn.count(), 0);
    QCOMPARE(plainUsed.count(), 0);

    // The counterpart: this subclass stores both values, so the same writes now take effect and
    // used is announced once.
    SwitchableDrawable switchable;
    QSignalSpy usedSpy(&switchable, &RVEQDrawable::usedChanged);
    QVERIFY(switchable.setProperty("used", false));
    // RVBOOL has more than two states. RVWARNING would be lost if the value passed through a plain
    // bool on the way.
    QVERIFY(switchable.setProperty("on", QVariant::fromValue(CorvanConstants::RVWARNING)));
    QCOMPARE(switchable.property("used").toBool(), false);
    QCOMPARE(switchable.property("on").value<RVBOOL>(), CorvanConstants::RVWARNING);
    QCOMPARE(usedSpy.count(), 1);
}

void TestRVEQDrawable::typeIntIsReadOnly()
{
    TestDrawable band(RVEQTypeHighPass);
    // setProperty() also returns false for a name that is not declared, but then adds a dynamic
    // property. Here the name is declared without a setter, so the value is dropped and the type
    // stays.
    QVERIFY(!band.setProperty("typeInt", 3));
    QCOMPARE(band.type(), RVEQTypeHighPass);
}

void TestRVEQDrawable::castsReachTheSerialisableBase_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("RVEQDrawable") << QByteArray("RVEQDrawable") << true;
    QTest::newRow("QObjectXML") << QByteArray("QObjectXML") << true;
    QTest::newRow("XMLSupport") << QByteArray("XMLSupport") << true;
    QTest::newRow("QObject") << QByteArray("QObject") << true;
    // The counterexample: without it, a cast that succeeds for every name would pass.
    QTest::newRow("RVEQWorker") << QByteArray("RVEQWorker") << false;
}

void TestRVEQDrawable::castsReachTheSerialisableBase()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, found);
    TestDrawable band;
    // The lookup goes by class name and returns an untyped pointer, or null when the name is not
    // among the bases.
    QCOMPARE(band.qt_metacast(name.constData()) != nullptr, found);
    // Finding the base is not enough: the cast must give the same address as the compiler's own
    // conversion.
    QCOMPARE(qobject_cast<QObjectXML*>(&band), static_cast<QObjectXML*>(&band));
    // Serialised through the base class from the properties.
    QCOMPARE(band.xmlValueForKey(QStringLiteral("frequency")).toDouble(), 1000.0);
}

void TestRVEQDrawable::workerHasAnEmptyMetaObject()
{
    const QMetaObject& meta = RVEQWorker::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("RVEQWorker"));
    QCOMPARE(meta.superClass(), &QObject::staticMetaObject);
    // A count equal to the offset means that the class adds nothing of its own to what it
    // inherits.
    QCOMPARE(meta.methodCount(), meta.methodOffset());
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QObject parent;
    // The parent owns the worker, but deleting it first is allowed: it removes itself from the
    // parent's children, so it is not deleted twice. The QPointer turns null at that moment.
    QPointer<RVEQWorker> worker = new RVEQWorker(&parent);
    QCOMPARE(worker->parent(), &parent);
    delete worker.data();
    QVERIFY(parent.children().isEmpty());
}

// A core application is enough, as no test here creates a window or an item.
QTEST_GUILESS_MAIN(TestRVEQDrawable)
#include "tst_rveqdrawable.moc"
