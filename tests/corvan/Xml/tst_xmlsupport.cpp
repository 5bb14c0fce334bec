/*
 * Compares the writer's output with literal expected text, tabs and line breaks included, so a
 * change in layout fails as surely as a change in content. Preset is a fixed object with real
 * properties, while Configured takes its answers to the writer's hooks from a hash, which lets
 * writerForms describe each case as one table row. Most cases go through xmlStringIndented at
 * level 0, which leaves out the declaration; others call the functions for single children and
 * lines to show how level and indent act. The last tests cover copying, the defaults of the base
 * class and the helper that wraps lines in an element.
 */
#include "QObjectXML.h"
#include "RVArrayUtils.h"
#include "XMLSupport.h"
#include "configuredxml.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Only xmlRepresentation puts this line in front; xmlStringIndented returns the element alone.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString lines(const QStringList& list)
{
    // Adds no line break at the end, which matches xmlStringIndented. Expected text for
    // xmlRepresentation needs a closing line break of its own.
    return list.join('\n');
}

} // namespace

// The object of the example in the format description.
class Preset : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER m_id)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(double gain MEMBER m_gain)
    Q_PROPERTY(QStringList tags MEMBER m_tags)
    Q_PROPERTY(QVariant empty MEMBER m_empty)

public:
    QStringList xmlAttributesKeys() const override { return {"id"}; }
    QStringList xmlChildrenKeys() const override { return {"name", "gain", "tags", "empty"}; }
    QString xmlNodeNameForChildrenInArrayForKey(const QString& key) const override
    {
        return key == "tags" ? QStringLiteral("tag") : QString();
    }

    int m_id = 7;
    // Holds an ampersand so that the example also shows escaping: the text is written as A&amp;B.
    QString m_name = QStringLiteral("A&B");
    double m_gain = 1.5;
    QStringList m_tags {"x", "y"};
    // Stays an invalid QVariant. Although "empty" is among the child keys, presetExample expects
    // no element for it.
    QVariant m_empty;
};

class TestXMLSupport : public QObject
{
    Q_OBJECT

private slots:
    void presetExample()
    {
        Preset preset;
        const QString expected = kDeclaration
            + "\n<Preset id=\"7\">\n"
              "\t<name>A&amp;B</name>\n"
              "\t<gain>1.5</gain>\n"
              "\t<tags>\n"
              "\t\t<tag>x</tag>\n"
              "\t\t<tag>y</tag>\n"
              "\t</tags>\n"
              "</Preset>\n";
        QCOMPARE(preset.xmlRepresentation(), expected);
        // Level 1 puts one more tab before each line, the outermost element included, and there is
        // neither a declaration nor a final line break.
        QCOMPARE(preset.xmlStringIndented(1),
            lines({"\t<Preset id=\"7\">", "\t\t<name>A&amp;B</name>", "\t\t<gain>1.5</gain>",
                "\t\t<tags>", "\t\t\t<tag>x</tag>", "\t\t\t<tag>y</tag>", "\t\t</tags>",
                "\t</Preset>"}));
    }

    void writerForms_data()
    {
        // The hash sets up one Configured object: "values" holds what each key returns,
        // "attributes" and "children" say which keys are written and in which order, and the other
        // entries steer names and skipping. Entries left out keep their defaults, which include
        // the name Item and skipping of empty values.
        QTest::addColumn<QVariantHash>("config");
        QTest::addColumn<QString>("expected");

        const QVariantHash noDict;
        // A fixed moment, so the scalars row does not depend on when the test runs.
        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));

        // This row and the next separate no content from empty content: without an own value the
        // element closes itself, while an empty string that is not null gives a start and an end
        // tag.
        QTest::newRow("no keys, no content") << QVariantHash() << "<Item/>";
        QTest::newRow("own empty string") << QVariantHash {{"own", QString("")}} << "<Item></Item>";
        // The element's own string goes in exactly as given, unlike child values, which the
        // escaping row shows being escaped.
        QTest::newRow("own string unescaped")
            << QVariantHash {{"own", "a<b&c"}} << "<Item>a<b&c</Item>";
        // Entries stand two tabs deeper than the element, not one as children do. The number 1 and
        // the string "b" are both written as text.
        QTest::newRow("own list two levels deeper") << QVariantHash {{"own", QVariantList {1, "b"}},
            {"arrayName", "v"}} << lines({"<Item>", "\t\t<v>1</v>", "\t\t<v>b</v>", "</Item>"});
        // Without an entry name the entry is dropped, but the start and end tags still stand on
        // separate lines.
        QTest::newRow("own list without entry name")
            << QVariantHash {{"own", QVariantList {1}}} << lines({"<Item>", "</Item>"});
        QTest::newRow("attributes") << QVariantHash {{"attributes", QStringList {"a", "b"}},
            {"values", QVariantHash {{"a", 7}, {"b", "x&\"y"}}}}
                                    << "<Item a=\"7\" b=\"x&amp;&quot;y\"/>";
        QTest::newRow("attribute renamed") << QVariantHash {{"attributes", QStringList {"a"}},
            {"childNames", QVariantHash {{"a", "A"}}}, {"values", QVariantHash {{"a", 1}}}}
                                           << "<Item A=\"1\"/>";
        // An empty name removes the attribute together with its blank, so exactly one blank stands
        // before b.
        QTest::newRow("attribute with an empty name")
            << QVariantHash {{"attributes", QStringList {"a", "b"}},
                   {"childNames", QVariantHash {{"a", ""}}},
                   {"values", QVariantHash {{"a", 1}, {"b", 2}}}}
            << "<Item b=\"2\"/>";
        // Key n has no value and e is empty, so neither is written, yet the blank that opens the
        // attribute list remains because attribute keys were declared.
        QTest::newRow("attributes dropped keep the blank") << QVariantHash {
            {"attributes", QStringList {"n", "e"}},
            {"values", QVariantHash {{"e", QString("")}}}} << "<Item />";
        // Turning skipping off brings back the empty e but not n, which has no value at all.
        QTest::newRow("empty attribute kept without skipping") << QVariantHash {
            {"attributes", QStringList {"n", "e"}}, {"skip", false},
            {"values", QVariantHash {{"e", QString("")}}}} << "<Item e=\"\"/>";
        // Covers the five characters with a special meaning in XML. The apostrophe becomes a
        // numeric reference, and the ampersands of the new entities are not escaped a second time.
        QTest::newRow("escaping") << QVariantHash {{"children", QStringList {"s"}},
            {"values", QVariantHash {{"s", "&\"'><"}}}}
                                  << lines({"<Item>", "\t<s>&amp;&quot;&#x27;&gt;&lt;</s>",
                                         "</Item>"});
        // Four values the writer treats as empty: an invalid QVariant, a null string, an empty
        // string and, less obviously, "ab" followed by U+0000 and "c". The next two rows use them
        // with skipping on and off.
        const QVariantHash emptyValues {{"n", QVariant()}, {"ns", QString()}, {"e", QString("")},
            {"z", QString("ab") + QChar(0) + "c"}};
        QTest::newRow("empty children skipped") << QVariantHash {
            {"children", QStringList {"n", "ns", "e", "z"}},
            {"values", emptyValues}} << lines({"<Item>", "</Item>"});
        QTest::newRow("empty children written")
            << QVariantHash {{"children", QStringList {"n", "ns", "e", "z"}},
                   {"values", emptyValues}, {"skip", false}}
            << lines({"<Item>", "\t<n/>", "\t<ns/>", "\t<e/>", "\t<z/>", "</Item>"});
        // Counterpart to z above: with U+0000 in first place the value is not taken as empty, so
        // the element is written with just the remaining "a".
        QTest::newRow("leading U+0000 is not empty, and left out")
            << QVariantHash {{"children", QStringList {"z"}},
                   {"values", QVariantHash {{"z", QString(QChar(0)) + "a"}}}}
            << lines({"<Item>", "\t<z>a</z>", "</Item>"});
        QTest::newRow("empty child name") << QVariantHash {{"children", QStringList {"s"}},
            {"childNames", QVariantHash {{"s", ""}}}, {"values", QVariantHash {{"s", "x"}}}}
                                          << lines({"<Item>", "</Item>"});
        // One value per type: the bool becomes a word, and the byte array is treated as text and
        // escaped. The expected date comes from QVariant's own conversion, so the row asks for the
        // same text as Qt gives and not for a particular date format.
        QTest::newRow("scalars") << QVariantHash {{"children",
                                                      QStringList {"b", "i", "d", "t", "bytes"}},
            {"values",
                QVariantHash {
                    {"b", true}, {"i", 7}, {"d", 1.5}, {"t", stamp}, {"bytes", QByteArray("<x>")}}}}
                                 << lines({"<Item>", "\t<b>true</b>", "\t<i>7</i>", "\t<d>1.5</d>",
                                        "\t<t>" + QVariant(stamp).toString() + "</t>",
                                        "\t<bytes>&lt;x&gt;</bytes>", "</Item>"});
        QTest::newRow("string list")
            << QVariantHash {{"children", QStringList {"l"}}, {"arrayName", "e"},
                   {"values", QVariantHash {{"l", QStringList {"a<", "b"}}}}}
            << lines({"<Item>", "\t<l>", "\t\t<e>a&lt;</e>", "\t\t<e>b</e>", "\t</l>", "</Item>"});
        // The entries have no name to be written under, so they are dropped, but the child itself
        // stays as a self-closing element.
        QTest::newRow("string list without entry name")
            << QVariantHash {{"children", QStringList {"l"}},
                   {"values", QVariantHash {{"l", QStringList {"a"}}}}}
            << lines({"<Item>", "\t<l/>", "</Item>"});
        // Skipping applies to empty strings and missing values, not to containers: an empty list
        // still leaves its element, and the empty hash below does the same.
        QTest::newRow("empty string list") << QVariantHash {{"children", QStringList {"l"}},
            {"values", QVariantHash {{"l", QStringList()}}}}
                                           << lines({"<Item>", "\t<l/>", "</Item>"});
        QTest::newRow("list of values")
            << QVariantHash {{"children", QStringList {"l"}}, {"arrayName", "v"},
                   {"values", QVariantHash {{"l", QVariantList {false, 2.5, "x"}}}}}
            << lines({"<Item>", "\t<l>", "\t\t<v>false</v>", "\t\t<v>2.5</v>", "\t\t<v>x</v>",
                   "\t</l>", "</Item>"});
        // A dictionary inside a list yields only an empty pair of entry tags; its key "a" and
        // value 1 do not appear.
        QTest::newRow("list of dictionaries")
            << QVariantHash {{"children", QStringList {"l"}}, {"arrayName", "v"},
                   {"values", QVariantHash {{"l", QVariantList {QVariantHash {{"a", 1}}}}}}}
            << lines({"<Item>", "\t<l>", "\t\t<v></v>", "\t</l>", "</Item>"});
        QTest::newRow("empty hash") << QVariantHash {{"children", QStringList {"d"}},
            {"values", QVariantHash {{"d", QVariantHash()}}}}
                                    << lines({"<Item>", "\t<d/>", "</Item>"});
        // The null entry is left out, after which the hash is written just like an empty one.
        QTest::newRow("hash of null entries") << QVariantHash {{"children", QStringList {"d"}},
            {"values", QVariantHash {{"d", QVariantHash {{"a", QVariant()}}}}}}
                                              << lines({"<Item>", "\t<d/>", "</Item>"});
        // Only QVariantHash is written entry by entry. A QVariantMap with the same content gives
        // an empty element, so property values must use the hash type.
        QTest::newRow("map counts as empty") << QVariantHash {{"children", QStringList {"d"}},
            {"values", QVariantHash {{"d", QVariantMap {{"a", 1}}}}}}
                                             << lines({"<Item>", "\t<d/>", "</Item>"});
        QTest::newRow("hash entries named by key")
            << QVariantHash {{"children", QStringList {"d"}},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", "1&"}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<a>1&amp;</a>", "\t</d>", "</Item>"});
        // The common name replaces the key, so "a" no longer appears in the text. The next row
        // shows how an identity attribute keeps it.
        QTest::newRow("hash with common name")
            << QVariantHash {{"children", QStringList {"d"}}, {"dictName", "entry"},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", 1}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<entry>1</entry>", "\t</d>", "</Item>"});
        // The attribute's name and value come from the object's hooks; here the key "a" becomes
        // id="k-a".
        QTest::newRow("hash with identity attribute")
            << QVariantHash {{"children", QStringList {"d"}}, {"dictName", "entry"},
                   {"dictAttribute", true},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", 1}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<entry id=\"k-a\">1</entry>", "\t</d>", "</Item>"});
        QTest::newRow("identity attribute without common name")
            << QVariantHash {{"children", QStringList {"d"}}, {"dictAttribute", true},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", 1}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<a id=\"k-a\">1</a>", "\t</d>", "</Item>"});
        // Naming works on two levels: dictName and the identity attribute belong to the hash
        // entry, while arrayName names the list items one tab further in.
        QTest::newRow("hash entry holding a list")
            << QVariantHash {{"children", QStringList {"d"}}, {"arrayName", "v"},
                   {"dictAttribute", true}, {"dictName", "entry"},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", QVariantList {1, 2}}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<entry id=\"k-a\">", "\t\t\t<v>1</v>",
                   "\t\t\t<v>2</v>", "\t\t</entry>", "\t</d>", "</Item>"});
        // In a hash within a hash the inner entries take the array name, so the value 3 is written
        // as v and its key "x" is lost.
        QTest::newRow("hash entry holding a hash")
            << QVariantHash {{"children", QStringList {"d"}}, {"arrayName", "v"},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", QVariantHash {{"x", 3}}}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<a>", "\t\t\t<v>3</v>", "\t\t</a>", "\t</d>",
                   "</Item>"});
        QTest::newRow("hash entry holding an empty list")
            << QVariantHash {{"children", QStringList {"d"}},
                   {"values", QVariantHash {{"d", QVariantHash {{"a", QVariantList()}}}}}}
            << lines({"<Item>", "\t<d>", "\t\t<a/>", "\t</d>", "</Item>"});
    }

    void writerForms()
    {
        QFETCH(QVariantHash, config);
        QFETCH(QString, expected);
        Configured object(config);
        QCOMPARE(object.xmlStringIndented(0), expected);
    }

    void hashEntriesFollowIterationOrder()
    {
        // QHash promises no order, so the expected lines are built by walking the same hash. The
        // copy inside the config shares its data and therefore iterates alike.
        const QVariantHash entries {{"a", 1}, {"b", 2}, {"c", 3}};
        Configured object(
            {{"children", QStringList {"d"}}, {"values", QVariantHash {{"d", entries}}}});
        QStringList expected {"<Item>", "\t<d>"};
        // The first argument fills both places marked %1, giving the start and the end tag the
        // same key.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            expected << QString("\t\t<%1>%2</%1>").arg(it.key(), it.value().toString());
        expected << "\t</d>"
                 << "</Item>";
        QCOMPARE(object.xmlStringIndented(0), lines(expected));
    }

    // Extra attributes go on the element and on list-valued children only.
    void extraAttributes()
    {
        Configured object({{"attributes", QStringList {"a"}},
            {"children", QStringList {"s", "l", "sl", "d", "n"}}, {"arrayName", "v"},
            {"values",
                QVariantHash {{"a", 1}, {"s", "x"}, {"l", QVariantList {1}}, {"sl", QStringList()},
                    {"d", QVariantHash {{"k", 2}}}, {"n", 3}}}});
        const QHash<QString, QVariant> extra {{"x", "<1>"}};
        // Level 1 and the name "Named" replace the defaults. Both lists carry x, even the empty
        // one, while the string, the hash and the number do not; the added value is escaped like
        // any other attribute.
        QCOMPARE(lines(object.xmlLinesIndented(1, "Named", extra)),
            lines({"\t<Named a=\"1\" x=\"&lt;1&gt;\">", "\t\t<s>x</s>", "\t\t<l x=\"&lt;1&gt;\">",
                "\t\t\t<v>1</v>", "\t\t</l>", "\t\t<sl x=\"&lt;1&gt;\"/>", "\t\t<d>",
                "\t\t\t<k>2</k>", "\t\t</d>", "\t\t<n>3</n>", "\t</Named>"}));

        // Every declared attribute dropped: one blank, then the blank before the extras.
        Configured dropped({{"attributes", QStringList {"a"}}});
        QCOMPARE(lines(dropped.xmlLinesIndented(0, QString(), extra)), "<Item  x=\"&lt;1&gt;\"/>");
        Configured plain;
        // Without declared attributes there is no leftover blank, so one blank stands before x and
        // not two. The null name passed here falls back to the object's own, Item.
        QCOMPARE(lines(plain.xmlLinesIndented(0, QString(), extra)), "<Item x=\"&lt;1&gt;\"/>");
    }

    // The string and dictionary forms start at the indent argument; lists and plain values
    // are placed from the level.
    void childLinesTakeTheirPlaceFromLevelOrIndent()
    {
        // Skipping is off so that the empty string "e" gives a line whose position can be checked.
        Configured object({{"arrayName", "v"},
            {"values",
                QVariantHash {{"s", "x"}, {"l", QVariantList {1}}, {"d", QVariantHash {{"k", 2}}},
                    {"n", 3}, {"e", QString("")}}},
            {"skip", false}});
        auto child = [&object](const QString& key) {
            QStringList out;
            // Level 2 with an empty indent string tells the two apart: tabs in the result can only
            // come from the level.
            object.xmlAppendChildLinesIndented(key, 2, "", {}, out);
            return lines(out);
        };
        QCOMPARE(child("s"), "<s>x</s>");
        QCOMPARE(child("e"), "<e/>");
        // The hash mixes both: its own tags start at the empty indent, but its entry has four
        // tabs, the level plus two. In the list below the tags take three tabs, the level plus
        // one, and the entry four.
        QCOMPARE(child("d"), lines({"<d>", "\t\t\t\t<k>2</k>", "</d>"}));
        QCOMPARE(child("l"), lines({"\t\t\t<l>", "\t\t\t\t<v>1</v>", "\t\t\t</l>"}));
        QCOMPARE(child("n"), "\t\t\t<n>3</n>");

        // Asked for level 1, a string child starts with one tab but a list child with two, so the
        // forms do not line up when fetched one at a time.
        QCOMPARE(object.xmlChildStringIndented("s", 1), "\t<s>x</s>");
        QCOMPARE(object.xmlChildStringIndented("l", 1),
            lines({"\t\t<l>", "\t\t\t<v>1</v>", "\t\t</l>"}));
    }

    void nestedObjects()
    {
        Configured inner({{"name", "Inner"}, {"attributes", QStringList {"a"}},
            {"children", QStringList {"c"}}, {"values", QVariantHash {{"a", 1}, {"c", "t"}}}});
        Preset preset;
        // With no tags left, the nested preset shows an empty list as a self-closing element.
        preset.m_tags.clear();
        XMLSupport::pointerTypeId();
        QObjectXML::pointerTypeId();
        // The variants hold plain pointers and own nothing, so inner and preset must outlive the
        // objects that write them.
        const QVariant asXml = QVariant::fromValue<XMLSupport*>(&inner);
        const QVariant asObject = QVariant::fromValue<QObjectXML*>(&preset);
        // Points to the same preset, but as QObjectExtended*. The output below holds just an empty
        // pair of tags for it: the pointer type stored in the variant decides, not the class of
        // the object.
        const QVariant asOtherPointer = QVariant::fromValue<QObjectExtended*>(&preset);

        Configured outer(
            {{"children", QStringList {"x", "o", "other", "l", "u"}}, {"arrayName", "e"},
                {"values",
                    QVariantHash {{"x", asXml}, {"o", asObject}, {"other", asOtherPointer},
                        {"l", QVariantList {asXml, 2}}, {"u", QVariantHash {{"k", asXml}}}}}});
        // A nested object takes the name of its place, not its own: Inner appears as x, as the
        // list entry e and as the hash entry k, with its attributes and children intact each time.
        QCOMPARE(outer.xmlStringIndented(0),
            lines({"<Item>", "\t<x a=\"1\">", "\t\t<c>t</c>", "\t</x>", "\t<o id=\"7\">",
                "\t\t<name>A&amp;B</name>", "\t\t<gain>1.5</gain>", "\t\t<tags/>", "\t</o>",
                "\t<other></other>", "\t<l>", "\t\t<e a=\"1\">", "\t\t\t<c>t</c>", "\t\t</e>",
                "\t\t<e>2</e>", "\t</l>", "\t<u>", "\t\t<k a=\"1\">", "\t\t\t<c>t</c>", "\t\t</k>",
                "\t</u>", "</Item>"}));

        // Without an entry name each object is written under its own element name.
        Configured unnamed({{"children", QStringList {"l"}},
            {"values", QVariantHash {{"l", QVariantList {asXml, asObject, 5}}}}});
        // The plain value 5 has no name of its own to fall back on, so it is missing from the
        // list.
        QCOMPARE(unnamed.xmlStringIndented(0),
            lines({"<Item>", "\t<l>", "\t\t<Inner a=\"1\">", "\t\t\t<c>t</c>", "\t\t</Inner>",
                "\t\t<Preset id=\"7\">", "\t\t\t<name>A&amp;B</name>", "\t\t\t<gain>1.5</gain>",
                "\t\t\t<tags/>", "\t\t</Preset>", "\t</l>", "</Item>"}));
    }

    void copiedValueClassWritesTheSameText()
    {
        Configured original({{"name", "V"}, {"attributes", QStringList {"a"}},
            {"children", QStringList {"l"}}, {"arrayName", "e"},
            {"values", QVariantHash {{"a", "1"}, {"l", QStringList {"p", "q"}}}}});
        // Copy construction and assignment are separate paths and are checked separately against
        // the text of the original.
        const Configured copy(original);
        Configured assigned;
        assigned = original;
        const QString text = original.xmlRepresentation();
        QCOMPARE(text,
            kDeclaration + "\n<V a=\"1\">\n\t<l>\n\t\t<e>p</e>\n\t\t<e>q</e>\n\t</l>\n</V>\n");
        QCOMPARE(Configured(copy).xmlRepresentation(), text);
        QCOMPARE(assigned.xmlRepresentation(), text);
        // Through the base class: the copy keeps the derived hooks.
        XMLSupport& base = assigned;
        // Called through a reference, so the object is not sliced and its overridden hooks still
        // supply the name, keys and values.
        QCOMPARE(base.xmlRepresentation(), text);
    }

    void baseHooks()
    {
        XMLSupport base;
        // A class name with its length in front is the form typeid names have with GCC and Clang.
        // The leading digit is what rules it out as an XML name.
        QCOMPARE(base.xmlNodeName(), QString("10XMLSupport"));
        // The base's name cannot be an XML name: nothing is written, not even the declaration.
        QTest::ignoreMessage(QtWarningMsg,
            "10XMLSupport: '10XMLSupport' of its own element cannot be an XML name and was "
            "left out");
        // The message announced above must arrive during this call; QtTest fails the test if an
        // announced message never comes.
        QVERIFY(base.xmlRepresentation().isNull());
        // By default a key's value is the key itself, so a subclass has to override this to supply
        // real data.
        QCOMPARE(base.xmlValueForKey("k"), QVariant("k"));
        QCOMPARE(base.xmlValueForKeyUsingDateFormat("k", "yyyy"), QVariant("k"));
        // Texts come from the reader already decoded: restoring decodes nothing more.
        QCOMPARE(base.valueFromXMLStringForKey("a&amp;b&lt;", "k"), QVariant("a&amp;b&lt;"));
        // The hook can hand back an identity attribute through this argument. The default must
        // leave it alone, which a preset text shows better than an empty string would.
        QString attribute = "unchanged";
        QVERIFY(base.xmlNodeNameForChildrenInDictionaryForKey("k", attribute).isNull());
        QCOMPARE(attribute, QString("unchanged"));
        QCOMPARE(base.xmlNodeNameForChildAtKeyInDict("e", "k"), QString("e"));
        QVERIFY(base.xmlAttributeValueForChildWithKeyInDict("e", "k").isNull());
        QCOMPARE(base.xmlValueForObjectAtKeyInDict(3, "e", "k"), QVariant(3));
        // Restoring in the base stores nothing and reports false, even though the dictionary does
        // contain the key.
        QVERIFY(!base.xmlRestoreValueForKey("k", {{"k", "v"}}));
        QVERIFY(!base.xmlRestoreValueForKeys({"k"}, {{"k", "v"}}));

        QTest::ignoreMessage(QtWarningMsg,
            "10XMLSupport, xmlArrayOfDictionaries: unable to get array from: 10XMLSupport");
        QVERIFY(base.xmlArrayOfDictionaries().isEmpty());
    }

    void embedInNode()
    {
        // The helper changes the list in place: it takes the content lines and leaves the finished
        // element in the same list.
        QStringList none;
        RVArrayUtils::xmlEmbedInNodeWithName(none, "n", "\t", {{"a", "&"}});
        QCOMPARE(none, QStringList {"\t<n a=\"&amp;\"/>"});
        QStringList some {"x"};
        RVArrayUtils::xmlEmbedInNodeWithName(some, "n", "", {});
        // The tags go before and after the existing lines, and "x" is not indented any further, so
        // callers must pass content that already has its tabs.
        QCOMPARE(some, (QStringList {"<n>", "x", "</n>"}));
        QStringList unnamed {"x"};
        // An empty name means no element: the lines stay as they are, and both the indent and the
        // attributes are ignored.
        RVArrayUtils::xmlEmbedInNodeWithName(unnamed, "", "\t", {{"a", 1}});
        QCOMPARE(unnamed, QStringList {"x"});
    }
};

// Defines main for this test, so it has to be built as a program separate from the round-trip
// test, which defines its own.
QTEST_GUILESS_MAIN(TestXMLSupport)
#include "tst_xmlsupport.moc"
