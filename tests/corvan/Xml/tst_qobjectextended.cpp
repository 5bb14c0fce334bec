/*
 * Tests how QObjectExtended turns an object into a QVariantHash of its serialisable properties,
 * and how QObjectXML and XMLSupport fit into Qt's type system. An object names its keys through
 * getKeysForSerialization, toVariant converts the property behind each key, and nested objects,
 * lists and hashes are converted recursively. Values that cannot be converted are dropped, and a
 * result with nothing left becomes an invalid variant rather than an empty container. Later tests
 * cover property access, text output, meta type names, casts between the base classes and the
 * RVVariantUtils functions that extract object pointers from variants.
 */
#include "CorvanConstants.h"
#include "QObjectExtended.h"
#include "QObjectXML.h"
#include "RVVariantUtils.h"
#include "XMLSupport.h"

#include <QBitArray>
#include <QDateTime>
#include <QMetaProperty>
#include <QPoint>
#include <QVector>
#include <QtTest>

#include <stdexcept>

namespace {

// Packs an object as a const QObjectExtended*, the one pointer type that the conversion follows.
// The variant holds a bare pointer and does not own the object, so the object must outlive it.
QVariant wrap(const QObjectExtended* object)
{
    // The returned id is not used; asking for it makes sure the type is registered before the
    // variant is built.
    QObjectExtended::constPointerTypeId();
    return QVariant::fromValue<const QObjectExtended*>(object);
}

} // namespace

// One property of any type, serialised under the key "value".
class Holder : public QObjectExtended
{
    Q_OBJECT
    Q_PROPERTY(QVariant value MEMBER m_value)

public:
    // Takes the value as a QVariant, so a test can put any kind of value behind a property whose
    // declared type stays the same.
    explicit Holder(const QVariant& value = QVariant(), QObject* parent = nullptr)
        : QObjectExtended(parent), m_value(value)
    {
    }

    // Returns a reference to a function-level static, which stays valid after the call and is
    // shared by all Holder objects.
    const QStringList& getKeysForSerialization() const override
    {
        static const QStringList keys {"value"};
        return keys;
    }

    QVariant m_value;
};

// Typed properties as a model class declares them.
class Kinds : public QObjectExtended
{
    Q_OBJECT
    Q_PROPERTY(bool flag MEMBER m_flag)
    Q_PROPERTY(int count MEMBER m_count)
    Q_PROPERTY(double ratio MEMBER m_ratio)
    Q_PROPERTY(float level MEMBER m_level)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QDateTime stamp MEMBER m_stamp)
    Q_PROPERTY(QStringList names MEMBER m_names)
    Q_PROPERTY(QVariantMap map MEMBER m_map)
    Q_PROPERTY(QVariantHash hash MEMBER m_hash)

public:
    // Lists the declared property names. The strings must match the Q_PROPERTY names exactly,
    // since a key that names no property adds nothing to the result.
    const QStringList& getKeysForSerialization() const override
    {
        static const QStringList keys {
            "flag", "count", "ratio", "level", "title", "stamp", "names", "map", "hash"};
        return keys;
    }

    // The members mix kinds that are kept with kinds that are dropped. Of these values, the bool,
    // float, string list and map do not reach the serialised hash.
    bool m_flag = true;
    int m_count = 3;
    double m_ratio = 0.25;
    float m_level = 2.5f;
    QString m_title = QStringLiteral("t");
    QDateTime m_stamp = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    QStringList m_names {"a"};
    QVariantMap m_map {{"m", 1}};
    // The "f" entry checks that filtering also works inside a hash that is itself kept: only "h"
    // survives.
    QVariantHash m_hash {{"h", 2}, {"f", false}};
};

// No keys at all.
class Empty : public QObjectExtended
{
    Q_OBJECT
};

// Its own conversion fails.
class Thrower : public QObjectExtended
{
    Q_OBJECT

public:
    // Throws from inside a nested conversion, so a test can see how the outer object deals with
    // it.
    QVariant toVariant() const override { throw std::runtime_error("boom"); }
};

class Described : public QObjectExtended
{
    Q_OBJECT

public:
    // The quotation marks in the text reveal whether debug output escapes or quotes it.
    QString getDescription() const override { return QStringLiteral("described \"d\""); }
};

// A QObject outside the QObjectExtended hierarchy, for the cases where a cast must fail.
class Plain : public QObject
{
    Q_OBJECT
};

// Overrides nothing, so it shows the defaults of XMLSupport.
class PlainXml : public XMLSupport
{
};

class TestQObjectExtended : public QObject
{
    Q_OBJECT

private:
    // These objects are members because the data rows store pointers to them. The rows are used
    // after the data function has returned, when local objects would already be gone.
    Holder m_nested {7};
    Empty m_empty;
    Plain m_plain;
    QObjectXML m_xml;
    PlainXml m_plainXml;

private slots:
    // The object name is not among the keys, so it must not appear in the expected hashes below.
    void initTestCase() { m_nested.setObjectName("nested"); }

    // One row per line of the conversion rule, for a property of type QVariant.
    void propertyValueConverts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");

        const QVariant invalid;
        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));
        QBitArray bits(3, true);
        QTest::newRow("invalid") << invalid << invalid;
        // A null string counts as no value and is dropped, while the empty but non-null string two
        // rows further down is kept.
        QTest::newRow("null string") << QVariant(QString()) << invalid;
        QTest::newRow("string") << QVariant("abc") << QVariant("abc");
        QTest::newRow("empty string") << QVariant(QString("")) << QVariant(QString(""));
        QTest::newRow("int") << QVariant(7) << QVariant(7);
        QTest::newRow("uint") << QVariant(7u) << QVariant(7u);
        QTest::newRow("qlonglong") << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
        QTest::newRow("qulonglong") << QVariant(qulonglong(9)) << QVariant(qulonglong(9));
        QTest::newRow("double") << QVariant(1.5) << QVariant(1.5);
        QTest::newRow("bytes") << QVariant(QByteArray("ab")) << QVariant(QByteArray("ab"));
        QTest::newRow("bits") << QVariant(bits) << QVariant(bits);
        QTest::newRow("date-time") << QVariant(stamp) << QVariant(stamp);
        QTest::newRow("date") << QVariant(stamp.date()) << QVariant(stamp.date());
        QTest::newRow("time") << QVariant(stamp.time()) << QVariant(stamp.time());
        QTest::newRow("list") << QVariant(QVariantList {1, "a"}) << QVariant(QVariantList {1, "a"});
        // The bool, the invalid variant and the point vanish, and the remaining elements close up,
        // so positions in the result can differ from those in the source.
        QTest::newRow("list drops elements")
            << QVariant(QVariantList {true, QVariant(), 2, QPoint(1, 1)})
            << QVariant(QVariantList {2});
        // When no element survives, the list itself becomes invalid, just like a list that was
        // empty from the start.
        QTest::newRow("list of dropped elements") << QVariant(QVariantList {true, 1.5f}) << invalid;
        QTest::newRow("empty list") << QVariant(QVariantList()) << invalid;
        // Neither a QStringList nor a typed vector is converted, even though their elements would
        // be kept inside a QVariantList.
        QTest::newRow("string list") << QVariant(QStringList {"x"}) << invalid;
        QTest::newRow("vector") << QVariant::fromValue(QVector<int> {1}) << invalid;
        QTest::newRow("hash") << QVariant(QVariantHash {{"a", 1}, {"b", 2.5}})
                              << QVariant(QVariantHash {{"a", 1}, {"b", 2.5}});
        QTest::newRow("hash drops entries")
            << QVariant(QVariantHash {{"a", 1}, {"b", false}}) << QVariant(QVariantHash {{"a", 1}});
        QTest::newRow("empty hash") << QVariant(QVariantHash()) << invalid;
        // A QVariantMap is dropped although a QVariantHash with the same entry is kept.
        QTest::newRow("map") << QVariant(QVariantMap {{"a", 1}}) << invalid;
        // The rule applies at each level: the inner empty list becomes invalid and is then dropped
        // from the outer one.
        QTest::newRow("nested lists") << QVariant(QVariantList {QVariantList {1}, QVariantList {}})
                                      << QVariant(QVariantList {QVariantList {1}});
        QTest::newRow("bool") << QVariant(true) << invalid;
        QTest::newRow("float") << QVariant(1.5f) << invalid;
        QTest::newRow("point") << QVariant(QPoint(1, 2)) << invalid;
        // An object is replaced by the hash of its own keys, here {"value": 7}.
        QTest::newRow("object") << wrap(&m_nested) << QVariant(QVariantHash {{"value", 7}});
        // An object without keys converts to an invalid variant, so the property that points to it
        // disappears as well.
        QTest::newRow("object without keys") << wrap(&m_empty) << invalid;
        QTest::newRow("null object") << wrap(nullptr) << invalid;
        // Only "const QObjectExtended*" is followed; QVariant converts no other pointer to it.
        QTest::newRow("object as QObject pointer")
            << QVariant::fromValue<QObjectExtended*>(&m_nested) << invalid;
        QTest::newRow("list of objects")
            << QVariant(QVariantList {wrap(&m_nested), wrap(&m_empty), wrap(&m_nested)})
            << QVariant(QVariantList {QVariantHash {{"value", 7}}, QVariantHash {{"value", 7}}});
        QTest::newRow("list of empty objects")
            << QVariant(QVariantList {wrap(&m_empty)}) << invalid;
        QTest::newRow("hash of objects")
            << QVariant(QVariantHash {{"o", wrap(&m_nested)}})
            << QVariant(QVariantHash {{"o", QVariantHash {{"value", 7}}}});
    }

    void propertyValueConverts()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);

        Holder holder(value);
        const QVariant result = holder.toVariant();
        // Holder has a single key, so if its value is dropped nothing remains and the whole result
        // is invalid.
        if (!expected.isValid()) {
            QVERIFY2(!result.isValid(), qPrintable(result.typeName()));
            return;
        }
        QCOMPARE(result.userType(), int(QMetaType::QVariantHash));
        const QVariantHash hash = result.toHash();
        QCOMPARE(hash.keys(), QStringList {"value"});
        // QVariant equality converts between types, so 7 and 7u would compare equal. Comparing the
        // type first catches a value that changed type on the way.
        QCOMPARE(hash.value("value").userType(), expected.userType());
        QCOMPARE(hash.value("value"), expected);
        // The same conversion with the value itself and an empty key.
        QCOMPARE(QObjectExtended::variantValueForKeyInObj(value, QString()), expected);
    }

    void typedPropertiesKeepOnlySerialisableKinds()
    {
        Kinds kinds;
        // Five of the nine keys remain: flag, level, names and map are of kinds that the
        // conversion drops.
        const QVariantHash expected {{"count", 3}, {"ratio", 0.25}, {"title", "t"},
            {"stamp", kinds.m_stamp}, {"hash", QVariantHash {{"h", 2}}}};
        const QVariant result = kinds.toVariant();
        QCOMPARE(result.toHash(), expected);
        // The date-time stays a QDateTime and is not turned into text.
        QCOMPARE(result.toHash().value("stamp").userType(), int(QMetaType::QDateTime));
        // The same conversion can be read as a property named toVariant, so code that knows just a
        // QObject can reach it.
        QCOMPARE(kinds.property("toVariant"), result);
    }

    void objectWithoutKeysGivesInvalid()
    {
        Empty empty;
        QVERIFY(!empty.toVariant().isValid());
        QVERIFY(!empty.property("toVariant").isValid());
        QVERIFY(!empty.toVariantForKeys({}).isValid());
        // A key that names nothing leaves nothing either.
        QVERIFY(!empty.toVariantForKeys({"missing"}).isValid());
    }

    void nestedObjectsAreSerialisedThroughTheirOwnKeys()
    {
        Holder inner(QVariantList {1, 2});
        Holder middle(wrap(&inner));
        // Traced from the inside: inner gives {"value": [1, 2]}, middle wraps that under its own
        // "value", and outer stores the result under "m". The entry "e" points to an object
        // without keys and is dropped.
        Holder outer(QVariantHash {{"m", wrap(&middle)}, {"e", wrap(&m_empty)}});
        const QVariantHash expected {{"value",
            QVariantHash {
                {"m", QVariantHash {{"value", QVariantHash {{"value", QVariantList {1, 2}}}}}}}}};
        QCOMPARE(outer.toVariant().toHash(), expected);
    }

    void allKeysMarkerCountsOnlyAlone()
    {
        Kinds kinds;
        // As the sole key, the marker stands for the object's full key list.
        QCOMPARE(kinds.toVariantForKeys({CorvanConstants::RVAllKeys}), kinds.toVariant());
        // With another key the marker is a property name like any other.
        QCOMPARE(kinds.toVariantForKeys({CorvanConstants::RVAllKeys, "count"}).toHash(),
            (QVariantHash {{"count", 3}}));
        // The marker's text is "_RVAllKeys". Once a dynamic property of that name exists, asking
        // for the marker together with another key returns that property's value.
        kinds.setProperty("_RVAllKeys", 5);
        QCOMPARE(kinds.toVariantForKeys({CorvanConstants::RVAllKeys, "count"}).toHash(),
            (QVariantHash {{"_RVAllKeys", 5}, {"count", 3}}));
        // A repeated key is harmless, since both results land on the same hash entry.
        QCOMPARE(
            kinds.toVariantForKeys({"count", "count"}).toHash(), (QVariantHash {{"count", 3}}));
    }

    // An exception in a nested conversion does not reach the caller. It is logged as a warning,
    // and false takes the place of the value that failed.
    void exceptionInAConversionGivesFalse()
    {
        Thrower thrower;
        const QString warning
            = "variantValueForKeyInObj: A standard exception was caught, with message: 'boom'\n";
        // Must come before the conversion. Qt Test fails the test if the announced message does
        // not arrive, so this also checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        Holder single(wrap(&thrower));
        QCOMPARE(single.toVariant().toHash(), (QVariantHash {{"value", false}}));

        // One announcement covers one message, so the second conversion needs its own.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        Holder list(QVariantList {1, wrap(&thrower)});
        // The false stays in the list although a bool stored there directly would be dropped: it
        // is the result of a conversion and is not filtered again. The element before it is
        // unaffected.
        QCOMPARE(list.toVariant().toHash(), (QVariantHash {{"value", QVariantList {1, false}}}));
    }

    void propertyAccessByKey()
    {
        Kinds kinds;
        QCOMPARE(kinds.getValueForKey("count"), QVariant(3));
        QVERIFY(!kinds.getValueForKey("missing").isValid());
        QVERIFY(kinds.hasQPropertyForKey("count"));
        QVERIFY(!kinds.hasQPropertyForKey("missing"));
        QVERIFY(QObjectExtended::hasQProperty(&kinds, "title"));
        // A null object is allowed and simply has no properties.
        QVERIFY(!QObjectExtended::hasQProperty(nullptr, "title"));

        // The text is converted to the property's type, so "0.5" is stored as the double 0.5.
        QVERIFY(kinds.setValueForKey("ratio", "0.5"));
        QCOMPARE(kinds.m_ratio, 0.5);
        // If the text cannot be converted, the call returns false and the old value stays.
        QVERIFY(!kinds.setValueForKey("ratio", "abc"));
        QCOMPARE(kinds.m_ratio, 0.5);
        // An undeclared name becomes a dynamic property, reported as false.
        QVERIFY(!kinds.setValueForKey("extra", 1));
        QVERIFY(kinds.dynamicPropertyNames().contains("extra"));
        QVERIFY(kinds.hasQPropertyForKey("extra"));
    }

    void copyKeepsOnlyThePlacement()
    {
        // Both parents are declared before their children because locals are destroyed in reverse
        // order. Each child then leaves its parent before the parent goes; otherwise the parent
        // would try to delete objects that live on the stack.
        QObject parent;
        QObject other;
        Holder source(1, &parent);
        // The copy takes over the source's parent when none is given; an explicit parent, as in
        // toOther, replaces it.
        QObjectExtended toParent(source);
        QCOMPARE(toParent.parent(), &parent);
        QObjectExtended toOther(source, &other);
        QCOMPARE(toOther.parent(), &other);
    }

    void descriptionInTextAndDebugOutput()
    {
        Described described;
        QString text = "x: ";
        // Streaming into a QString appends the description to the text already there.
        text << described;
        QCOMPARE(text, QString("x: described \"d\""));
        QCOMPARE(QObjectExtended().getDescription(), QString());

        QString out;
        // The description is printed without added quotes or escapes, and the usual spacing of
        // QDebug follows it, which explains the space at the end.
        QDebug(&out) << 1 << described << 2;
        QCOMPARE(out, QString("1 described \"d\" 2 "));
    }

    void variantValueToString_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // Invalid variants and null strings give the same text.
        QTest::newRow("null") << QVariant() << "Variant: null\n";
        QTest::newRow("null string") << QVariant(QString()) << "Variant: null\n";
        QTest::newRow("string") << QVariant("a") << "Variant: a\n";
        QTest::newRow("number") << QVariant(2.5) << "Variant: 2.5\n";
        // Lists and hashes print one "Variant: " line per element; a hash leaves out its keys.
        QTest::newRow("list") << QVariant(QVariantList {1, "b"}) << "Variant: 1\nVariant: b\n";
        // String lists and maps give an empty string, matching the kinds that the conversion above
        // drops.
        QTest::newRow("string list") << QVariant(QStringList {"a"}) << "";
        QTest::newRow("hash") << QVariant(QVariantHash {{"k", 3}}) << "Variant: 3\n";
        QTest::newRow("map") << QVariant(QVariantMap {{"k", 3}}) << "";
        // A bool is printed without the prefix and without a line break.
        QTest::newRow("bool") << QVariant(true) << "true";
    }

    void variantValueToString()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(QObjectExtended::variantValueToString(value), expected);
    }

    void metaTypeNames()
    {
        QCOMPARE(QMetaType::typeName(QObjectExtended::pointerTypeId()), "QObjectExtended*");
        QCOMPARE(
            QMetaType::typeName(QObjectExtended::constPointerTypeId()), "const QObjectExtended*");
        QCOMPARE(QMetaType::typeName(QObjectExtended::valueTypeId()), "QObjectExtended");
        QCOMPARE(QMetaType::typeName(QObjectXML::pointerTypeId()), "QObjectXML*");
        QCOMPARE(QMetaType::typeName(QObjectXML::valueTypeId()), "QObjectXML");
        QCOMPARE(QMetaType::typeName(XMLSupport::pointerTypeId()), "XMLSupport*");
        QCOMPARE(QMetaType::typeName(XMLSupport::valueTypeId()), "XMLSupport");

        // This flag lets QVariant hand the pointer out as a QObject*. The const pointer and
        // XMLSupport* lack it, as checked below, so they need handling by their own type.
        QVERIFY(
            QMetaType::typeFlags(QObjectExtended::pointerTypeId()) & QMetaType::PointerToQObject);
        QCOMPARE(QMetaType::metaObjectForType(QObjectExtended::pointerTypeId()),
            &QObjectExtended::staticMetaObject);
        QVERIFY(QMetaType::typeFlags(QObjectXML::pointerTypeId()) & QMetaType::PointerToQObject);
        QCOMPARE(QMetaType::metaObjectForType(QObjectXML::pointerTypeId()),
            &QObjectXML::staticMetaObject);
        QVERIFY(!(QMetaType::typeFlags(QObjectExtended::constPointerTypeId())
            & QMetaType::PointerToQObject));
        QVERIFY(!(QMetaType::typeFlags(XMLSupport::pointerTypeId()) & QMetaType::PointerToQObject));

        QObjectXML xml;
        // By default, xmlValue gives a variant holding a pointer, typed by the class that supplies
        // it: QObjectXML* here and XMLSupport* for the plain object.
        QCOMPARE(xml.xmlValue().typeName(), "QObjectXML*");
        PlainXml plain;
        QCOMPARE(plain.xmlValue().typeName(), "XMLSupport*");
        // The default name has the form of a mangled type name, with the length 10 before the ten
        // letters of XMLSupport. It names the base class, not PlainXml.
        QCOMPARE(plain.xmlNodeName(), QString("10XMLSupport"));
    }

    void metaObjectsAndCasts()
    {
        const QMetaObject& extended = QObjectExtended::staticMetaObject;
        QCOMPARE(extended.className(), "QObjectExtended");
        QCOMPARE(extended.superClass(), &QObject::staticMetaObject);
        // The class adds exactly one property of its own. Subtracting the offset leaves out those
        // inherited from QObject.
        QCOMPARE(extended.propertyCount() - extended.propertyOffset(), 1);
        const QMetaProperty property = extended.property(extended.propertyOffset());
        QCOMPARE(property.name(), "toVariant");
        QCOMPARE(property.userType(), int(QMetaType::QVariant));
        QVERIFY(property.isReadable() && property.isConstant() && property.isStored());
        QVERIFY(!property.isWritable() && !property.hasNotifySignal());
        // Equal count and offset mean that the class declares no signals, slots or invokable
        // methods of its own.
        QCOMPARE(extended.methodCount(), extended.methodOffset());

        const QMetaObject& xmlMeta = QObjectXML::staticMetaObject;
        QCOMPARE(xmlMeta.className(), "QObjectXML");
        QCOMPARE(xmlMeta.superClass(), &extended);
        QCOMPARE(xmlMeta.propertyCount(), xmlMeta.propertyOffset());
        QCOMPARE(xmlMeta.methodCount(), xmlMeta.methodOffset());

        Holder holder;
        QCOMPARE(holder.qt_metacast("QObjectExtended"), static_cast<void*>(&holder));
        // The cast by name must return the address of the Serializable part, which can differ from
        // the start of the object, so the expected pointer goes through static_cast first.
        QCOMPARE(holder.qt_metacast("Serializable"),
            static_cast<void*>(static_cast<Serializable*>(&holder)));
        QCOMPARE(qobject_cast<Serializable*>(&holder), static_cast<Serializable*>(&holder));
        QCOMPARE(holder.qt_metacast("QObject"), static_cast<void*>(&holder));
        QVERIFY(!holder.qt_metacast("XMLSupport"));
        QVERIFY(!holder.qt_metacast("Other"));

        QObjectXML xml;
        QObject* object = &xml;
        QCOMPARE(xml.qt_metacast("QObjectXML"), static_cast<void*>(&xml));
        QCOMPARE(xml.qt_metacast("XMLSupport"), static_cast<void*>(static_cast<XMLSupport*>(&xml)));
        // The XMLSupport part does not start at the object's own address. A void* to the whole
        // object therefore must not be reinterpreted as an XMLSupport*; the cast has to adjust it.
        QVERIFY(static_cast<void*>(static_cast<XMLSupport*>(&xml)) != static_cast<void*>(&xml));
        QCOMPARE(qobject_cast<XMLSupport*>(object), static_cast<XMLSupport*>(&xml));
        QCOMPARE(qobject_cast<Serializable*>(object), static_cast<Serializable*>(&xml));
        QCOMPARE(qobject_cast<QObjectExtended*>(object), static_cast<QObjectExtended*>(&xml));
        // An unrelated QObject must give null instead of a wrongly adjusted pointer.
        QVERIFY(!qobject_cast<XMLSupport*>(&m_plain));
    }

    // Columns: what each RVVariantUtils conversion gives for one variant.
    void variantConversions_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<QObject*>("extended");
        QTest::addColumn<bool>("constExtended");
        QTest::addColumn<bool>("xmlPointer");
        QTest::addColumn<bool>("xmlValue");
        QTest::addColumn<void*>("xmlSupport");

        // As in wrap, these calls are made so that the types are registered before variants of
        // them are built.
        QObjectExtended::pointerTypeId();
        QObjectXML::pointerTypeId();
        XMLSupport::pointerTypeId();
        // The static type of each pointer decides the variant's type, so the same m_xml object is
        // held once as QObjectXML* and once as its XMLSupport part. The second is the address
        // expected back from the conversion.
        QObjectExtended* nested = &m_nested;
        QObjectXML* xml = &m_xml;
        XMLSupport* xmlPart = &m_xml;
        XMLSupport* plainXml = &m_plainXml;

        QTest::newRow("QObjectExtended*")
            << QVariant::fromValue(nested) << static_cast<QObject*>(nested) << false << false
            << false << static_cast<void*>(nullptr);
        // The non-const conversion refuses a const pointer, so constness is not lost on the way
        // through a variant.
        QTest::newRow("const QObjectExtended*")
            << wrap(nested) << static_cast<QObject*>(nullptr) << true << false << false
            << static_cast<void*>(nullptr);
        QTest::newRow("QObjectXML*") << QVariant::fromValue(xml) << static_cast<QObject*>(xml)
                                     << false << true << false << static_cast<void*>(xmlPart);
        // Stored as a plain QObject*, the object is still recognised by its real class. The
        // "another QObject" row shows that the conversion checks this instead of casting blindly.
        QTest::newRow("QObject* of an extended object")
            << QVariant::fromValue<QObject*>(nested) << static_cast<QObject*>(nested) << false
            << false << false << static_cast<void*>(nullptr);
        QTest::newRow("another QObject")
            << QVariant::fromValue<QObject*>(&m_plain) << static_cast<QObject*>(nullptr) << false
            << false << false << static_cast<void*>(nullptr);
        QTest::newRow("XMLSupport*")
            << QVariant::fromValue(plainXml) << static_cast<QObject*>(nullptr) << false << true
            << false << static_cast<void*>(plainXml);
        QTest::newRow("null QObjectExtended*")
            << QVariant::fromValue<QObjectExtended*>(nullptr) << static_cast<QObject*>(nullptr)
            << false << false << false << static_cast<void*>(nullptr);
        // The pointer test goes by type, so it holds for a null pointer too. A true result
        // therefore does not promise a usable object.
        QTest::newRow("null QObjectXML*")
            << QVariant::fromValue<QObjectXML*>(nullptr) << static_cast<QObject*>(nullptr) << false
            << true << false << static_cast<void*>(nullptr);
        // This constructor copies the object into the variant. A stored value passes hasXMLSupport
        // but not the pointer test, and no XMLSupport pointer is obtained from it.
        QTest::newRow("XMLSupport value")
            << QVariant(XMLSupport::valueTypeId(), &m_plainXml) << static_cast<QObject*>(nullptr)
            << false << false << true << static_cast<void*>(nullptr);
        QTest::newRow("QObjectXML value")
            << QVariant(QObjectXML::valueTypeId(), &m_xml) << static_cast<QObject*>(nullptr)
            << false << false << true << static_cast<void*>(nullptr);
        QTest::newRow("plain value") << QVariant(5) << static_cast<QObject*>(nullptr) << false
                                     << false << false << static_cast<void*>(nullptr);
        QTest::newRow("invalid") << QVariant() << static_cast<QObject*>(nullptr) << false << false
                                 << false << static_cast<void*>(nullptr);
    }

    void variantConversions()
    {
        QFETCH(QVariant, variant);
        QFETCH(QObject*, extended);
        QFETCH(bool, constExtended);
        QFETCH(bool, xmlPointer);
        QFETCH(bool, xmlValue);
        QFETCH(void*, xmlSupport);

        // Both sides are compared as QObject*, the type in which the data column stores the
        // pointer.
        QCOMPARE(static_cast<QObject*>(RVVariantUtils::qObjectExtendedValueFromVariant(variant)),
            extended);
        const QObjectExtended* constValue
            = RVVariantUtils::qObjectExtendedCValueFromVariant(variant);
        QCOMPARE(constValue != nullptr, constExtended);
        if (constExtended)
            QCOMPARE(constValue, static_cast<const QObjectExtended*>(&m_nested));
        QCOMPARE(RVVariantUtils::hasXMLSupportPointer(variant), xmlPointer);
        QCOMPARE(RVVariantUtils::hasXMLSupport(variant), xmlValue);

        // The sentinel is just a recognisable address and is never dereferenced. It shows whether
        // the function wrote to its output argument.
        XMLSupport* sentinel = reinterpret_cast<XMLSupport*>(&m_plain);
        XMLSupport* out = sentinel;
        QCOMPARE(RVVariantUtils::xmlSupportValueFromVariant(variant, &out), xmlPointer);
        // On failure the output argument must keep its previous value. On success it is
        // overwritten, even if the stored pointer is null.
        QCOMPARE(static_cast<void*>(out), xmlPointer ? xmlSupport : static_cast<void*>(sentinel));
        // The overload without an output argument returns the pointer itself, so a null result can
        // mean either a wrong type or a stored null.
        QCOMPARE(
            static_cast<void*>(RVVariantUtils::xmlSupportValueFromVariant(variant)), xmlSupport);
        // A null output argument is allowed; the call then just reports whether the type matches.
        QCOMPARE(RVVariantUtils::xmlSupportValueFromVariant(variant, nullptr), xmlPointer);
    }
};

// The console variant of the main macro is enough because nothing here opens a window. The moc
// output has to follow the classes, since they are declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestQObjectExtended)
#include "tst_qobjectextended.moc"
