// What the writer writes, a reader reads: strings come back exactly (less the characters XML
// 1.0 cannot hold, which are left out with one Warning per key), names XML cannot hold are
// refused with a Warning, and every document passes xmllint where it is installed.
#include "QObjectXML.h"
#include "XmlReader.h"
#include "configuredxml.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Carries one string in four shapes, so a single document tests the attribute, child, list and
// dictionary paths of the writer: title becomes an attribute, and text, lines and table become
// children. The names the key methods return must match the Q_PROPERTY names.
class Sample : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString text MEMBER m_text)
    Q_PROPERTY(QStringList lines MEMBER m_lines)
    Q_PROPERTY(QVariantHash table MEMBER m_table)

public:
    QStringList xmlAttributesKeys() const override { return {"title"}; }
    QStringList xmlChildrenKeys() const override { return {"text", "lines", "table"}; }
    QString xmlNodeNameForChildrenInArrayForKey(const QString& key) const override
    {
        // Entries of lines are written as line elements, which is why the read-back looks under
        // "lines" and then "line". Other keys get a null name; table needs none, since its entries
        // are named by their own keys.
        return key == "lines" ? QStringLiteral("line") : QString();
    }

    QString m_title;
    QString m_text;
    QStringList m_lines;
    QVariantHash m_table;
};

// Properties written under the reader's reserved names.
class ReservedNames : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(QString note MEMBER m_note)

public:
    QStringList xmlAttributesKeys() const override { return {"note"}; }
    QStringList xmlChildrenKeys() const override { return {"text", "name"}; }
    // The writer asks this hook for attribute names as well as child names, so note is written as
    // the attribute "__note" while text and name become the elements "__text" and "__name".
    QString xmlChildNameForKey(const QString& key) const override { return "__" + key; }

    QString m_text;
    QString m_name;
    QString m_note;
};

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry an object to
// write into.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Nothing is passed on to the previous handler, so messages of other types are lost while this
    // one is installed.
    if (type == QtWarningMsg)
        g_warnings << text;
}

// Catches the warnings of its lifetime.
class WarningCollector
{
public:
    WarningCollector()
    {
        // The list is shared, so collectors must not overlap: a second one would wipe what the
        // first has gathered. Clearing comes before installing, so the count starts from zero for
        // each collector.
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    // Runs on early returns too. A failing QCOMPARE or QVERIFY2 leaves the test function at once,
    // and the previous handler still comes back.
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    QStringList warnings() const { return g_warnings; }

private:
    QtMessageHandler m_previous = nullptr;
};

// xmllint's verdict on a document, or a null string when xmllint is not installed.
QString xmllintErrors(const QByteArray& document)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty())
        return QString();
    QProcess process;
    // The "-" makes xmllint read the document from standard input, and --noout stops it printing
    // the parsed tree, so no temporary file is needed.
    process.start(xmllint, {"--noout", "-"});
    if (!process.waitForStarted(10000))
        return QStringLiteral("xmllint did not start");
    process.write(document);
    // Sends end of input. Without it xmllint would go on waiting for more of the document until
    // the 30 second limit below ran out.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    if (process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    // Empty but not null: the document was checked and accepted. Null is kept for a missing
    // xmllint, so callers can tell the two apart with isNull, while isEmpty is true for both.
    return QStringLiteral("");
}

QString withChar(uint code)
{
    // Building from a UCS-4 code lets one helper serve codes above U+FFFF, which become a
    // surrogate pair: 0x1F600 gives four QChars, "a", two surrogates and "b".
    return QStringLiteral("a") + QString::fromUcs4(&code, 1) + QStringLiteral("b");
}

} // namespace

class TestXmlRoundTrip : public QObject
{
    Q_OBJECT

private:
    // Strings and what is read back of them.
    static void stringTable()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // The value already looks escaped. The writer has to escape its ampersands again, and the
        // reader has to decode exactly once, or "&amp;" would come back as "&".
        QTest::newRow("entities stay text") << "R&amp;D &lt;b&gt;"
                                            << "R&amp;D &lt;b&gt;";
        QTest::newRow("markup characters") << "a<b>&\"'c"
                                           << "a<b>&\"'c";
        QTest::newRow("escaped-looking text") << "&amp;lt;"
                                              << "&amp;lt;";
        QTest::newRow("blanks around") << " a "
                                       << " a ";
        // Gives 31 rows, U+0001 to U+001F. TAB, LF and CR are the three control characters XML 1.0
        // allows and must survive; the other 28 vanish, so "a", U+0001, "b" reads back as "ab".
        // U+0000 has its own row below.
        for (uint c = 1; c < 0x20; ++c) {
            const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D;
            QTest::addRow("U+%04X", c) << withChar(c) << (allowed ? withChar(c) : "ab");
        }
        // XML parsers fold a literal CR LF into LF and turn literal tabs and line ends in
        // attributes into blanks. This row and the next expect neither to happen, in the title
        // attribute as well as in the text child.
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a\r\nb";
        QTest::newRow("TAB LF CR") << "a\t\n\rb"
                                   << "a\t\n\rb";
        // Put together from a QChar because a C string literal that starts with a zero character
        // would convert to an empty QString.
        QTest::newRow("leading U+0000") << QString(QChar(0)) + "ab"
                                        << "ab";
        // U+FFFE and U+FFFF lie just outside the range XML 1.0 allows, which ends at U+FFFD in the
        // basic plane, so these three rows test both sides of that boundary.
        QTest::newRow("U+FFFE") << withChar(0xFFFE) << "ab";
        QTest::newRow("U+FFFF") << withChar(0xFFFF) << "ab";
        QTest::newRow("U+FFFD kept") << withChar(0xFFFD) << withChar(0xFFFD);
        QTest::newRow("non-BMP") << withChar(0x1F600) << withChar(0x1F600);
        // Appended as a bare QChar so that it stays unpaired. Half a pair is no character and is
        // dropped, while the full pair in the non-BMP row is kept.
        QTest::newRow("lone high surrogate") << QString("a") + QChar(0xD800) + "b"
                                             << "ab";
        QTest::newRow("lone low surrogate") << QString("a") + QChar(0xDC00) + "b"
                                            << "ab";
        // Here the string ends where the low half would have to follow, so a check for the partner
        // must also cope with the end of the text.
        QTest::newRow("trailing lone high surrogate") << QString("ab") + QChar(0xD800) << "ab";
        QTest::newRow("trailing U+0001 after markup") << QString("a<b") + QChar(1) << "a<b";
        QTest::newRow("U+007F and U+0085 kept") << "a\u007F\u0085b"
                                                << "a\u007F\u0085b";
    }

    static Sample* sampleOf(const QString& value)
    {
        // The caller owns the result; both tests hold it in a QScopedPointer. QObjects cannot be
        // copied, hence the heap object.
        auto* sample = new Sample;
        sample->m_title = value;
        sample->m_text = value;
        // The second entry shows that dropping characters from the first leaves its neighbour and
        // the order of the list alone.
        sample->m_lines = QStringList {value, "x"};
        sample->m_table = QVariantHash {{"cell", value}};
        return sample;
    }

private slots:
    // QtTest finds this by the _data suffix and runs the test once per row. Both string tests
    // share one table, so a new row is checked by the reader and by xmllint.
    void stringsReadBackExactly_data() { stringTable(); }

    void stringsReadBackExactly()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);

        QScopedPointer<Sample> sample(sampleOf(value));
        QString document;
        {
            // Only the writing happens inside this block. The reader runs after the collector has
            // gone, so its messages cannot change the count.
            WarningCollector collector;
            document = sample->xmlRepresentation();
            // One Warning per key that lost characters: the attribute and three children.
            QCOMPARE(collector.warnings().size(), value == expected ? 0 : 4);
            for (const QString& warning : collector.warnings()) {
                QVERIFY2(warning.contains("characters XML cannot hold were left out of key"),
                    qPrintable(warning));
            }
        }

        XmlReader reader;
        QVERIFY2(reader.readWithData(document.toUtf8()), qPrintable(reader.errorString()));
        const QVariantHash node = reader.getXmlDictionaryRef();
        Sample restored;
        QVERIFY(restored.xmlRestoreValueForKey("title", node));
        QVERIFY(restored.xmlRestoreValueForKey("text", node));
        QCOMPARE(restored.m_title, expected);
        QCOMPARE(restored.m_text, expected);
        // Lists and dictionaries are compared in the reader's nested hashes rather than restored:
        // "lines" holds a hash whose "line" entry is the list of both texts.
        QCOMPARE(
            node.value("lines").toHash().value("line").toList(), (QVariantList {expected, "x"}));
        QCOMPARE(node.value("table").toHash().value("cell").toString(), expected);
    }

    void writtenDocumentsPassXmllint_data() { stringTable(); }

    void writtenDocumentsPassXmllint()
    {
        QFETCH(QString, value);
        // Checked before writing, because xmllintErrors returns null for a missing tool and the
        // isEmpty test below would then count as a pass instead of a skip.
        if (QStandardPaths::findExecutable("xmllint").isEmpty())
            QSKIP("xmllint (libxml2-utils) is not installed");

        QScopedPointer<Sample> sample(sampleOf(value));
        // Keeps the warnings expected for rows with dropped characters out of the test log; their
        // number is checked in stringsReadBackExactly.
        WarningCollector quiet;
        const QString errors = xmllintErrors(sample->xmlRepresentation().toUtf8());
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    // A key that cannot be an element or attribute name is left out with a Warning naming it;
    // the rest of the document stays readable.
    void namesXmlCannotHoldAreRefused_data()
    {
        QTest::addColumn<QVariantHash>("config");
        QTest::addColumn<QString>("refused");
        // The complete dictionary the reader must return. An empty hash means that no document may
        // be written at all.
        QTest::addColumn<QVariantHash>("read");

        QTest::newRow("dictionary key with a blank")
            << QVariantHash {{"children", QStringList {"d"}},
                   {"values", QVariantHash {{"d", QVariantHash {{"speaker A", "1"}, {"ok", "2"}}}}}}
            << "'speaker A' of key 'd'"
            << QVariantHash {{"__name", "Item"}, {"d", QVariantHash {{"ok", "2"}}}};
        // The refused entry is the only one, so "d" itself is missing from what is read, unlike
        // the row above, where "ok" keeps it there.
        QTest::newRow("dictionary key starting with a digit")
            << QVariantHash {{"children", QStringList {"d"}},
                   {"values", QVariantHash {{"d", QVariantHash {{"3d", "1"}}}}}}
            << "'3d' of key 'd'" << QVariantHash {{"__name", "Item"}};
        // XML 1.0 itself allows a colon in a name, but namespaces give it a meaning, so it is
        // refused here like a blank.
        QTest::newRow("dictionary key with a colon")
            << QVariantHash {{"children", QStringList {"d"}},
                   {"values", QVariantHash {{"d", QVariantHash {{"a:b", "1"}, {"c", "2"}}}}}}
            << "'a:b' of key 'd'"
            << QVariantHash {{"__name", "Item"}, {"d", QVariantHash {{"c", "2"}}}};
        QTest::newRow("child name")
            << QVariantHash {{"children", QStringList {"s", "t"}},
                   {"childNames", QVariantHash {{"s", "a b"}}},
                   {"values", QVariantHash {{"s", "x"}, {"t", "y"}}}}
            << "'a b' of key 's'" << QVariantHash {{"__name", "Item"}, {"t", "y"}};
        QTest::newRow("attribute name")
            << QVariantHash {{"attributes", QStringList {"a", "b"}},
                   {"childNames", QVariantHash {{"a", "x<y"}}},
                   {"values", QVariantHash {{"a", "1"}, {"b", "2"}}}}
            << "'x<y' of key 'a'" << QVariantHash {{"__name", "Item"}, {"b", "2"}};
        // Both entries of "l" would carry the refused name, yet one Warning is expected for the
        // key, not one per entry, and "l" is absent from the result while its neighbour "t" stays.
        QTest::newRow("list entry name")
            << QVariantHash {{"children", QStringList {"l", "t"}}, {"arrayName", "an entry"},
                   {"values", QVariantHash {{"l", QStringList {"1", "2"}}, {"t", "y"}}}}
            << "'an entry' of key 'l'" << QVariantHash {{"__name", "Item"}, {"t", "y"}};
        // A name character of the rule that the reader does not take.
        QTest::newRow("dictionary key with a replacement character")
            << QVariantHash {{"children", QStringList {"d"}},
                   {"values",
                       QVariantHash {{"d",
                           QVariantHash {{QStringLiteral("e\uFFFD"), "1"}, {"ok", "2"}}}}}}
            << QStringLiteral("'e\uFFFD' of key 'd'")
            << QVariantHash {{"__name", "Item"}, {"d", QVariantHash {{"ok", "2"}}}};
        // Without its own element there is no document: nothing is written (an empty result).
        QTest::newRow("own name empty")
            << QVariantHash {{"name", ""}, {"children", QStringList {"t"}},
                   {"values", QVariantHash {{"t", "y"}}}}
            << "'' of its own element" << QVariantHash();
        QTest::newRow("own name with a blank")
            << QVariantHash {{"name", "an item"}, {"children", QStringList {"t"}},
                   {"values", QVariantHash {{"t", "y"}}}}
            << "'an item' of its own element" << QVariantHash();
    }

    void namesXmlCannotHoldAreRefused()
    {
        QFETCH(QVariantHash, config);
        QFETCH(QString, refused);
        QFETCH(QVariantHash, read);

        Configured object(config);
        QString document;
        {
            WarningCollector collector;
            document = object.xmlRepresentation();
            QCOMPARE(collector.warnings().size(), 1);
            QVERIFY2(collector.warnings().first().contains(refused + " cannot be an XML name"),
                qPrintable(collector.warnings().first()));
        }
        if (read.isEmpty()) {
            // Null rather than merely empty: a refused element name must not leave even the XML
            // declaration behind.
            QVERIFY2(document.isNull(), qPrintable(document));
            return;
        }
        XmlReader reader;
        QVERIFY2(reader.readWithData(document.toUtf8()), qPrintable(reader.errorString()));
        // Compares the whole dictionary, so a refused name that slipped through under another key
        // would fail here too.
        QCOMPARE(reader.getXmlDictionaryRef(), read);
        const QString errors = xmllintErrors(document.toUtf8());
        QVERIFY2(errors.isNull() || errors.isEmpty(), qPrintable(errors));
    }

    // Children and attributes named "__text" or "__name" are not taken for the element's own
    // text or name: they read back as written, and restore.
    void reservedNamesReadBackAsWritten()
    {
        ReservedNames written;
        written.m_text = "the text child";
        written.m_name = "the name child";
        written.m_note = "the note";
        const QString document = written.xmlRepresentation();
        QVERIFY(document.contains("<__text>the text child</__text>"));

        XmlReader reader;
        QVERIFY2(reader.readWithString(document), qPrintable(reader.errorString()));
        const QVariantHash node = reader.getXmlDictionaryRef();
        // Shows where the reader puts such names: children go into a nested "__children" hash and
        // attributes into "__attributes", so the top-level "__name" can still hold the element's
        // own name.
        QCOMPARE(node,
            (QVariantHash {{"__name", "ReservedNames"},
                {"__children",
                    QVariantHash {{"__text", "the text child"}, {"__name", "the name child"}}},
                {"__attributes", QVariantHash {{"__note", "the note"}}}}));
        // A child called "__text" has content, but the element has no text of its own, and
        // getTextForNode must not confuse the two.
        QVERIFY(reader.getTextForNode(node).isEmpty());

        ReservedNames restored;
        // Keys are given unprefixed, so restoring has to map "text" to "__text" and then find it
        // in the nested hash. The key doubles as the failure message.
        for (const char* key : {"text", "name", "note"})
            QVERIFY2(restored.xmlRestoreValueForKey(key, node), key);
        QCOMPARE(restored.m_text, written.m_text);
        QCOMPARE(restored.m_name, written.m_name);
        QCOMPARE(restored.m_note, written.m_note);
        // The element's own name and text are no reserved child.
        QVERIFY(!restored.xmlRestoreValueForKey("name", {{"__name", "ReservedNames"}}));
        QVERIFY(!restored.xmlRestoreValueForKey("text", {{"__text", "own text"}}));
    }

    // Non-ASCII names are XML names: they are kept.
    void nonAsciiNamesAreKept()
    {
        Configured object({{"children", QStringList {"d"}},
            {"values", QVariantHash {{"d", QVariantHash {{QStringLiteral("h\u00F6he"), "1"}}}}}});
        // Lives to the end of the test, so warnings from the writer and from the reader would both
        // be caught.
        WarningCollector collector;
        XmlReader reader;
        QVERIFY(reader.readWithData(object.xmlRepresentation().toUtf8()));
        QVERIFY(collector.warnings().isEmpty());
        QCOMPARE(reader.getXmlDictionaryRef().value("d").toHash(),
            (QVariantHash {{QStringLiteral("h\u00F6he"), "1"}}));
    }
};

// Needs no display, as only a core application is created. The moc include after it must stay,
// because the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestXmlRoundTrip)
#include "tst_xmlroundtrip.moc"
