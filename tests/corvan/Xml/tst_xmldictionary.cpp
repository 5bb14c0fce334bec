/*
 * Checks the dictionary image of an object, the nested QVariantHash that
 * xmlDictionaryRepresentation builds, against expected hashes and against the XML text of the same
 * object. Configured takes its keys, values and naming options from a configuration hash, so each
 * case is data and needs no class of its own. The helper child() builds such a configuration for a
 * single key, and leaves() flattens values so that text and image can be compared despite
 * different types and wrapping. Nested serves as the object held inside another one.
 */
#include "QObjectXML.h"
#include "XMLSupport.h"
#include "XmlReader.h"
#include "configuredxml.h"

#include <QDateTime>
#include <QVector>

#include <QtTest>
#include <algorithm>

namespace {

// A configuration with the one child key "k" holding value.
QVariantHash child(const QVariant& value, const QVariantHash& more = {})
{
    QVariantHash config = more;
    config.insert("children", QStringList {"k"});
    config.insert("values", QVariantHash {{"k", value}});
    return config;
}

} // namespace

// Its one attribute gives it the image {"c": "t"}, which the nested cases look for.
class Nested : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(QString c MEMBER m_c)

public:
    QStringList xmlAttributesKeys() const override { return {"c"}; }

    QString m_c = QStringLiteral("t");
};

class TestXmlDictionary : public QObject
{
    Q_OBJECT

    // The texts a value holds: lists in order, dictionaries by key (their element names do not
    // count), numbers as text.
    static QStringList leaves(const QVariant& value)
    {
        if (value.userType() == QMetaType::QVariantList) {
            QStringList all;
            for (const QVariant& element : value.toList())
                all << leaves(element);
            return all;
        }
        if (value.userType() == QMetaType::QVariantHash) {
            const QVariantHash hash = value.toHash();
            QStringList keys = hash.keys();
            // QHash has no fixed order, so without sorting two equal hashes could give their
            // leaves in different orders.
            std::sort(keys.begin(), keys.end());
            QStringList all;
            for (const QString& key : qAsConst(keys))
                all << leaves(hash.value(key));
            return all;
        }
        // Other kinds go through toString, so the number 7 and the text "7" compare equal. A list
        // has to arrive as a QVariantList to be taken apart; a QStringList would end up here.
        return {value.toString()};
    }

private slots:
    void childForms_data()
    {
        QTest::addColumn<QVariantHash>("config");
        QTest::addColumn<QVariantHash>("expected");

        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));
        const QVariantHash none;
        // A null value leaves no entry by default. With "skip" set to false it becomes an empty
        // string, the same image as a value that is empty from the start.
        QTest::newRow("null skipped") << child(QVariant()) << none;
        QTest::newRow("null kept")
            << child(QVariant(), {{"skip", false}}) << QVariantHash {{"k", QString("")}};
        QTest::newRow("empty string") << child(QString("")) << QVariantHash {{"k", QString("")}};
        // The image holds raw characters; escaping is a matter for the XML text.
        QTest::newRow("string unescaped") << child("a&<b") << QVariantHash {{"k", "a&<b"}};
        QTest::newRow("renamed") << child(1, {{"childNames", QVariantHash {{"k", "K"}}}})
                                 << QVariantHash {{"K", 1}};
        // An empty child name suppresses the entry, although the value is present.
        QTest::newRow("empty child name")
            << child(1, {{"childNames", QVariantHash {{"k", ""}}}}) << none;
        QTest::newRow("number") << child(2.5) << QVariantHash {{"k", 2.5}};
        QTest::newRow("bool") << child(false) << QVariantHash {{"k", false}};
        QTest::newRow("date-time") << child(stamp) << QVariantHash {{"k", stamp}};
        QTest::newRow("string list")
            << child(QStringList {"a", "b"}) << QVariantHash {{"k", QVariantList {"a", "b"}}};
        // Elements keep their own types and order, and null ones are dropped without leaving a
        // gap.
        QTest::newRow("list") << child(QVariantList {1, "x", true, QVariant()})
                              << QVariantHash {{"k", QVariantList {1, "x", true}}};
        // An empty list still gets an entry, whereas the empty hash further down gets none.
        QTest::newRow("empty list")
            << child(QVariantList()) << QVariantHash {{"k", QVariantList()}};
        // A QVector<int> is seen as a list, but its elements do not reach the image.
        QTest::newRow("other list kind")
            << child(QVariant::fromValue(QVector<int> {1})) << QVariantHash {{"k", QVariantList()}};
        QTest::newRow("empty hash") << child(QVariantHash()) << none;
        QTest::newRow("map counts as empty") << child(QVariantMap {{"a", 1}}) << none;
        QTest::newRow("hash of plain values")
            << child(QVariantHash {{"a", 1}, {"b", "x"}, {"n", QVariant()}})
            << QVariantHash {{"k", QVariantHash {{"a", 1}, {"b", "x"}}}};
        // A hash with only null entries is not empty itself, so its key stays and holds an empty
        // hash.
        QTest::newRow("hash of null entries")
            << child(QVariantHash {{"a", QVariant()}}) << QVariantHash {{"k", QVariantHash()}};
        // Without the identity attribute, the common name does not show in the image and the entry
        // keeps its key "a".
        QTest::newRow("hash with common name") << child(QVariantHash {{"a", 1}},
            {{"dictName", "entry"}}) << QVariantHash {{"k", QVariantHash {{"a", 1}}}};
        // With the identity attribute, entries are gathered in a list under the common name. A
        // number is stored bare, so its identity is not in the image.
        QTest::newRow("identity attribute, number")
            << child(QVariantHash {{"a", 1}}, {{"dictName", "entry"}, {"dictAttribute", true}})
            << QVariantHash {{"k", QVariantHash {{"entry", QVariantList {1}}}}};
        // A string entry becomes a hash, which has room for the identity: "k" and the entry key
        // "a" joined as "k-a". Its text goes under the common name unless "arrayName" supplies
        // another, as in the next row.
        QTest::newRow("identity attribute, string")
            << child(QVariantHash {{"a", "s"}}, {{"dictName", "entry"}, {"dictAttribute", true}})
            << QVariantHash {{"k",
                   QVariantHash {
                       {"entry", QVariantList {QVariantHash {{"id", "k-a"}, {"entry", "s"}}}}}}};
        QTest::newRow("identity attribute, string with entry name")
            << child(QVariantHash {{"a", "s"}},
                   {{"dictName", "entry"}, {"dictAttribute", true}, {"arrayName", "v"}})
            << QVariantHash {{"k",
                   QVariantHash {
                       {"entry", QVariantList {QVariantHash {{"id", "k-a"}, {"v", "s"}}}}}}};
        // Gathering needs the common name as its key; without one the entry is lost and an empty
        // hash remains.
        QTest::newRow("identity attribute without common name") << child(QVariantHash {{"a", 1}},
            {{"dictAttribute", true}}) << QVariantHash {{"k", QVariantHash()}};
        // A list inside a hash is wrapped in one more hash, keyed by the element name. "8QVariant"
        // is the key used when no "arrayName" is given.
        QTest::newRow("entry list without element name")
            << child(QVariantHash {{"a", QVariantList {1, QVariant(), 2}}})
            << QVariantHash {
                   {"k", QVariantHash {{"a", QVariantHash {{"8QVariant", QVariantList {1, 2}}}}}}};
        QTest::newRow("entry list with element name")
            << child(QVariantHash {{"a", QVariantList {1}}}, {{"arrayName", "v"}})
            << QVariantHash {{"k", QVariantHash {{"a", QVariantHash {{"v", QVariantList {1}}}}}}};
        // Here the wrapping hash also carries the identity, side by side with the list.
        QTest::newRow("entry list with identity attribute")
            << child(QVariantHash {{"a", QVariantList {1}}},
                   {{"dictName", "e"}, {"dictAttribute", true}})
            << QVariantHash {{"k",
                   QVariantHash {{"e",
                       QVariantList {
                           QVariantHash {{"id", "k-a"}, {"8QVariant", QVariantList {1}}}}}}}};
        QTest::newRow("empty entry list")
            << child(QVariantHash {{"a", QVariantList()}})
            << QVariantHash {{"k", QVariantHash {{"a", QVariantHash()}}}};
        // The inner key "x" is lost: only the value 3 is kept, in the same form as a list entry.
        QTest::newRow("entry hash gathers its values")
            << child(QVariantHash {{"a", QVariantHash {{"x", 3}}}})
            << QVariantHash {
                   {"k", QVariantHash {{"a", QVariantHash {{"8QVariant", QVariantList {3}}}}}}};
        // The entry without attribute renames the running name, whatever the order.
        QTest::newRow("entries with and without attribute")
            << child(QVariantHash {{"a", 1}, {"b", 2}},
                   {{"dictName", "entry"}, {"dictAttribute", true},
                       {"attributeEntries", QStringList {"a"}}})
            << QVariantHash {{"k", QVariantHash {{"b", QVariantList {1}}}}};
    }

    void childForms()
    {
        QFETCH(QVariantHash, config);
        QFETCH(QVariantHash, expected);
        Configured object(config);
        const QVariantHash image = object.xmlDictionaryRepresentation({});
        QCOMPARE(image, expected);
        // "k" is the only child and there are no attributes, so the image of this child alone must
        // equal the image of the whole object.
        QCOMPARE(object.xmlChildDictionaryRepresentation("k"), expected);
        // An empty QString is stored as such, never as a null one.
        for (const QVariant& value : image)
            QVERIFY(!value.isNull());
    }

    void identityAttributesGroupInIterationOrder()
    {
        const QVariantHash entries {{"a", 1}, {"b", "s"}, {"c", 2}};
        Configured object(child(entries, {{"dictName", "entry"}, {"dictAttribute", true}}));
        QVariantList grouped;
        // The expected list is built by walking the same hash, since its order is not fixed and
        // must not be written down as a, b, c. Strings carry their identity and numbers stand
        // bare, as in the single-entry rows.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.value().userType() == QMetaType::QString)
                grouped << QVariantHash {{"id", "k-" + it.key()}, {"entry", it.value()}};
            else
                grouped << it.value();
        }
        QCOMPARE(object.xmlChildDictionaryRepresentation("k"),
            (QVariantHash {{"k", QVariantHash {{"entry", grouped}}}}));
    }

    void attributesChildrenAndBase()
    {
        Configured object({{"attributes", QStringList {"a"}}, {"children", QStringList {"c"}},
            {"values", QVariantHash {{"a", 1}, {"c", "x"}}}});
        // The given base is kept and extended: "base" survives, while the object's own value wins
        // over the earlier "a".
        QCOMPARE(object.xmlDictionaryRepresentation({{"base", 0}, {"a", "replaced"}}),
            (QVariantHash {{"base", 0}, {"a", 1}, {"c", "x"}}));
        // Appending writes into the caller's hash and overwrites what the key held before.
        QHash<QString, QVariant> target {{"c", "old"}};
        object.xmlAppendChildDictionaryRepresentation("c", target);
        QCOMPARE(target, (QHash<QString, QVariant> {{"c", "x"}}));
    }

    // One object, written both ways: the XML read back and the image hold the same leaves for
    // every key, except where the image keeps what the text leaves out as empty.
    void textAndImageHoldTheSame()
    {
        Nested nested;
        QObjectXML::pointerTypeId();
        // The outer "values" is the configuration entry; the inner one is an ordinary child key
        // that happens to have the same name.
        Configured object({{"attributes", QStringList {"id"}},
            {"children",
                QStringList {"name", "gain", "tags", "values", "table", "nested", "empty", "nul"}},
            {"arrayName", "v"},
            {"values",
                QVariantHash {{"id", 7}, {"name", "A&B <x>"}, {"gain", 1.5},
                    {"tags", QStringList {"x", "y"}}, {"values", QVariantList {1, "two", 3.5}},
                    {"table", QVariantHash {{"a", "1"}, {"b", 2}}},
                    {"nested", QVariant::fromValue<QObjectXML*>(&nested)}, {"empty", QString("")},
                    {"nul", QString("ab") + QChar(0) + "c"}}}});

        XmlReader reader;
        QVERIFY(reader.readWithData(object.xmlRepresentation().toUtf8()));
        QVariantHash text = reader.getXmlDictionaryRef();
        // The reader's entry for the node name has no counterpart in the image and would make the
        // key lists differ.
        text.remove(XmlReader::g_XMLDictionaryNodeNameKey);
        const QVariantHash image = object.xmlDictionaryRepresentation({});

        const QStringList textOnlyLeavesOut {"empty", "nul"};
        QCOMPARE(image.value("empty"), QVariant(QString("")));
        // The character with code 0 stays in the image, so all four characters must come back.
        QCOMPARE(image.value("nul"), QVariant(QString("ab") + QChar(0) + "c"));
        QStringList imageKeys = image.keys();
        for (const QString& key : textOnlyLeavesOut)
            imageKeys.removeOne(key);
        QStringList textKeys = text.keys();
        std::sort(imageKeys.begin(), imageKeys.end());
        std::sort(textKeys.begin(), textKeys.end());
        // As both names were removed from the image side only, equality also proves that the text
        // has neither of them.
        QCOMPARE(textKeys, imageKeys);
        // Leaves are compared, not the values themselves: the text yields strings where the image
        // has numbers, and the element names around list items may differ.
        for (const QString& key : qAsConst(textKeys))
            QCOMPARE(leaves(text.value(key)), leaves(image.value(key)));
    }

    void nestedObjects()
    {
        // The variants below hold only pointers, so these objects must outlive each image built
        // from them.
        Nested nested;
        QObjectXML::pointerTypeId();
        XMLSupport::pointerTypeId();
        Configured plain({{"children", QStringList {"p"}}, {"values", QVariantHash {{"p", 5}}}});
        const QVariant asObject = QVariant::fromValue<QObjectXML*>(&nested);
        const QVariant asXml = QVariant::fromValue<XMLSupport*>(&plain);

        Configured object(child(asObject));
        QCOMPARE(object.xmlDictionaryRepresentation({}),
            (QVariantHash {{"k", QVariantHash {{"c", "t"}}}}));

        // Both pointer types are expanded into images within one list, and the order of the
        // elements is kept.
        Configured list(child(QVariantList {asObject, asXml}));
        QCOMPARE(list.xmlDictionaryRepresentation({}),
            (QVariantHash {
                {"k", QVariantList {QVariantHash {{"c", "t"}}, QVariantHash {{"p", 5}}}}}));

        // A gathered object starts from a copy of the entry's base.
        Configured gathered(child(QVariantHash {{"a", QVariantList {asObject}}},
            {{"dictName", "e"}, {"dictAttribute", true}}));
        // The identity "k-a" therefore appears twice: in the entry's hash, and again in the
        // gathered object beside its own "c".
        const QVariantHash image {{"id", "k-a"}, {"c", "t"}};
        QCOMPARE(gathered.xmlDictionaryRepresentation({}),
            (QVariantHash {{"k",
                QVariantHash {{"e",
                    QVariantList {
                        QVariantHash {{"id", "k-a"}, {"8QVariant", QVariantList {image}}}}}}}}));

        // An object held under another pointer type stays that value.
        const QVariant other = QVariant::fromValue<QObject*>(&nested);
        // QObject* is not looked into, even though it points to an object that could give an
        // image.
        Configured opaque(child(other));
        QCOMPARE(opaque.xmlDictionaryRepresentation({}).value("k"), other);
    }
};

QTEST_GUILESS_MAIN(TestXmlDictionary)
#include "tst_xmldictionary.moc"
