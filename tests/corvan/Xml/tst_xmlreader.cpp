#include "CorvanLimits.h"
#include "ModuleLog.h"
#include "QObjectXML.h"
#include "XmlReader.h"

#include "HeapPeak.h"
#include "LogCapture.h"
#include "RecordDocument.h"

#include <QBuffer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

constexpr int kLimit = CorvanLimits::kXmlMaxAttributes;

// "<tag a0="v" a1="v" .../>"
QString elementWithAttributes(int count, const QString& tag = QStringLiteral("r"))
{
    QString xml = QLatin1Char('<') + tag;
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral(" a%1=\"v\"").arg(i);
    return xml + QStringLiteral("/>");
}

// The root's dictionary of an element read with count attributes.
QVariantHash readAttributes(int count)
{
    QVariantHash node {{"__name", "r"}};
    for (int i = 0; i < count; ++i)
        node.insert(QStringLiteral("a%1").arg(i), QStringLiteral("v"));
    return node;
}

// Set in a child of this test to the document it reads, as the version check reads one.
const char kChildDocumentVariable[] = "TST_XMLREADER_CHILD_DOCUMENT";

// "<!ATTLIST element a<first> CDATA 'v' ...": count attributes declared, with the default given
// ("#IMPLIED" for none).
QString attributeList(
    const QString& element, int first, int count, const QString& preset = QStringLiteral("'v'"))
{
    QString list = QStringLiteral("<!ATTLIST ") + element;
    for (int i = first; i < first + count; ++i)
        list += QStringLiteral(" a%1 CDATA %2").arg(i).arg(preset);
    return list + QLatin1Char('>');
}

// A document of these lines (each ends with a line feed), its declaration on line 1.
QString documentOfLines(const QStringList& lines)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n") + lines.join(QLatin1Char('\n'))
        + QLatin1Char('\n');
}

// Each code unit of text in two bytes (or four), the low one first or last.
QByteArray encodedWide(const QString& text, int width, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        QByteArray unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = char(c.unicode() & 0xFF);
        unit[bigEndian ? width - 2 : 1] = char(c.unicode() >> 8);
        bytes += unit;
    }
    return bytes;
}

// Reads the document from data, a string and a file: each refused, at once and before the stream
// reader reads an element, for a reason that holds refusal, or, when refusal is empty, read as
// the stream reader alone reads it.
void readsAsAloneOrRefuses(const QString& xml, const QString& refusal)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("document.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    file.close();
    QByteArray bytes = xml.toUtf8();

    for (const QString source : {"data", "string", "file"}) {
        XmlReader reader;
        QSignalSpy completed(&reader, &XmlReader::readCompleted);
        const bool read = source == "data" ? reader.readWithData(bytes)
            : source == "string"           ? reader.readWithString(xml)
                                           : reader.readWithFile(path);
        QCOMPARE(completed.count(), 1);
        if (refusal.isEmpty()) {
            QVERIFY2(read, qPrintable(source + ": " + reader.errorString()));
            // What the stream reader reads by itself, unscanned.
            XmlReader alone;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QXmlStreamReader stream;
            stream.addData(xml);
            QVERIFY(
                source == "string" ? alone.readWithReader(&stream) : alone.readWithDevice(&buffer));
            QCOMPARE(reader.getXmlDictionaryRef(), alone.getXmlDictionaryRef());
        } else {
            QVERIFY2(!read, qPrintable(source));
            QCOMPARE(completed.first().first().toBool(), true);
            QCOMPARE(reader.errorTypeString(), QString("Custom error"));
            QVERIFY2(reader.errorString().contains(refusal),
                qPrintable(source + ": " + reader.errorString()));
            // Refused before the stream reader read an element.
            QVERIFY(reader.getXmlDictionaryRef().isEmpty());
        }
    }
}

} // namespace

// The writer's example object, read back below.
class Preset : public QObjectXML
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER m_id)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(double gain MEMBER m_gain)
    Q_PROPERTY(QStringList tags MEMBER m_tags)

public:
    QStringList xmlAttributesKeys() const override { return {"id"}; }
    QStringList xmlChildrenKeys() const override { return {"name", "gain", "tags"}; }
    QString xmlNodeNameForChildrenInArrayForKey(const QString& key) const override
    {
        return key == "tags" ? QStringLiteral("tag") : QString();
    }

    int m_id = 7;
    QString m_name = QStringLiteral("A&B <x>");
    double m_gain = 1.5;
    QStringList m_tags {"x", "y"};
};

class TestXmlReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariantHash>("expected");

        QTest::newRow("empty root") << "<r/>" << true << QVariantHash {{"__name", "r"}};
        QTest::newRow("declaration and comments")
            << "<?xml version=\"1.0\"?>\n<!-- c --><r><!-- d --></r>" << true
            << QVariantHash {{"__name", "r"}};
        QTest::newRow("repeated text children and attribute child")
            << "<r><a>1</a><a>2</a><b x=\"5\"/></r>" << true
            << QVariantHash {{"__name", "r"}, {"a", QVariantList {"1", "2"}},
                   {"b", QVariantHash {{"x", "5"}}}};
        QTest::newRow("empty and blank children dropped")
            << "<r><a></a><b/><c> \n\t</c></r>" << true << QVariantHash {{"__name", "r"}};
        QTest::newRow("root text untrimmed")
            << "<r> hi </r>" << true << QVariantHash {{"__name", "r"}, {"__text", " hi "}};
        QTest::newRow("CDATA splits a run") << "<r><a>x<![CDATA[y]]></a></r>" << true
                                            << QVariantHash {{"__name", "r"}, {"a", "x\ny"}};
        QTest::newRow("comment splits a run") << "<r><a>x<!-- c -->y</a></r>" << true
                                              << QVariantHash {{"__name", "r"}, {"a", "x\ny"}};
        QTest::newRow("CDATA with markup") << "<r><a><![CDATA[<b>&]]></a></r>" << true
                                           << QVariantHash {{"__name", "r"}, {"a", "<b>&"}};
        QTest::newRow("entities") << "<r a=\"&lt;&amp;\"><b>&gt;&quot;</b></r>" << true
                                  << QVariantHash {{"__name", "r"}, {"a", "<&"}, {"b", ">\""}};
        QTest::newRow("mixed content")
            << "<r>ab<b>1</b>cd</r>" << true
            << QVariantHash {{"__name", "r"}, {"__text", QVariantList {"ab", "cd"}}, {"b", "1"}};
        QTest::newRow("repeated child with a dictionary first")
            << "<r><a><c>1</c></a><a>2</a></r>" << true
            << QVariantHash {{"__name", "r"}, {"a", QVariantList {QVariantHash {{"c", "1"}}, "2"}}};
        QTest::newRow("repeated children empty, text and attribute")
            << "<r><a/><a>1</a><a x=\"2\"/><a> </a></r>" << true
            << QVariantHash {{"__name", "r"}, {"a", QVariantList {"1", QVariantHash {{"x", "2"}}}}};
        QTest::newRow("dropped repeat leaves a list of one")
            << "<r><a>1</a><a/></r>" << true
            << QVariantHash {{"__name", "r"}, {"a", QVariantList {"1"}}};
        QTest::newRow("underscore attribute keeps a dictionary")
            << "<r><a _x=\"1\">t</a></r>" << true
            << QVariantHash {{"__name", "r"}, {"a", QVariantHash {{"_x", "1"}, {"__text", "t"}}}};
        QTest::newRow("attribute with text")
            << "<r><a x=\"1\">t</a></r>" << true
            << QVariantHash {{"__name", "r"}, {"a", QVariantHash {{"x", "1"}, {"__text", "t"}}}};
        QTest::newRow("attribute and child of one name")
            << "<r x=\"1\"><x>2</x></r>" << true
            << QVariantHash {{"__name", "r"}, {"x", QVariantList {"1", "2"}}};
        QTest::newRow("deep nesting")
            << "<r><a><b><c>x</c></b></a></r>" << true
            << QVariantHash {
                   {"__name", "r"}, {"a", QVariantHash {{"b", QVariantHash {{"c", "x"}}}}}};
        QTest::newRow("namespace prefixes dropped")
            << "<p:r xmlns:p=\"urn:p\" p:a=\"1\"><p:b>2</p:b></p:r>" << true
            << QVariantHash {{"__name", "r"}, {"a", "1"}, {"b", "2"}};
        // Attributes in the reserved prefix never overwrite the reader's own entries.
        QTest::newRow("child carrying a __name attribute")
            << "<r><a __name=\"n\">t</a></r>" << true
            << QVariantHash {{"__name", "r"},
                   {"a",
                       QVariantHash {
                           {"__attributes", QVariantHash {{"__name", "n"}}}, {"__text", "t"}}}};
        QTest::newRow("reserved attribute naming a sibling")
            << "<r><b>keep me</b><a __name=\"b\"/></r>" << true
            << QVariantHash {{"__name", "r"}, {"b", "keep me"},
                   {"a", QVariantHash {{"__attributes", QVariantHash {{"__name", "b"}}}}}};
        QTest::newRow("reserved attributes on the root")
            << "<r __name=\"x\" __text=\"y\" __comments=\"z\">t</r>" << true
            << QVariantHash {{"__name", "r"}, {"__text", "t"},
                   {"__attributes",
                       QVariantHash {{"__name", "x"}, {"__text", "y"}, {"__comments", "z"}}}};
        // So do child elements in the reserved prefix: they follow the rules of any child.
        QTest::newRow("reserved child names")
            << "<r>t<__text>x</__text><__text>y</__text><__name/><a><__name>n</__name></a></r>"
            << true
            << QVariantHash {{"__name", "r"}, {"__text", "t"},
                   {"__children", QVariantHash {{"__text", QVariantList {"x", "y"}}}},
                   {"a", QVariantHash {{"__children", QVariantHash {{"__name", "n"}}}}}};
        QTest::newRow("reserved child holding attributes and children")
            << "<r><__attributes k=\"v\"><__comments>c</__comments></__attributes></r>" << true
            << QVariantHash {{"__name", "r"},
                   {"__children",
                       QVariantHash {{"__attributes",
                           QVariantHash {{"k", "v"},
                               {"__children", QVariantHash {{"__comments", "c"}}}}}}}};
        QTest::newRow("premature end keeps open nodes")
            << "<r><a x=\"1\"><b>2</b>" << false
            << QVariantHash {{"__name", "r"}, {"a", QVariantHash {{"x", "1"}, {"b", "2"}}}};
        QTest::newRow("not well formed")
            << "<r><a></b></r>" << false << QVariantHash {{"__name", "r"}, {"a", QVariantHash()}};
        QTest::newRow("no document") << "" << false << QVariantHash();
    }

    void reads()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(QVariantHash, expected);

        XmlReader reader;
        QSignalSpy completed(&reader, &XmlReader::readCompleted);
        QCOMPARE(reader.readWithString(xml), ok);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toBool(), !ok);
        QCOMPARE(reader.getXmlDictionaryRef(), expected);

        // The same through the byte and device entries.
        XmlReader fromData;
        QCOMPARE(fromData.readWithData(xml.toUtf8()), ok);
        QCOMPARE(fromData.getXmlDictionaryRef(), expected);
        QBuffer buffer;
        buffer.setData(xml.toUtf8());
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        XmlReader fromDevice;
        QCOMPARE(fromDevice.readWithDevice(&buffer), ok);
        QCOMPARE(fromDevice.getXmlDictionaryRef(), expected);
    }

    void eachReadStartsAfresh()
    {
        XmlReader reader;
        QVERIFY(reader.readWithString("<r><a>1</a></r>"));
        QVERIFY(reader.readWithString("<s/>"));
        QCOMPARE(reader.getXmlDictionaryRef(), (QVariantHash {{"__name", "s"}}));
        reader.clear();
        QVERIFY(reader.getXmlDictionaryRef().isEmpty());
        QCOMPARE(reader.errorTypeString(), QString("No error"));
    }

    void errorTexts()
    {
        XmlReader reader;
        QVERIFY(reader.errorString().isEmpty());
        QVERIFY(reader.errorTypeString().isEmpty());

        QVERIFY(reader.readWithString("<r/>"));
        QCOMPARE(reader.errorTypeString(), QString("No error"));

        QVERIFY(!reader.readWithString("<r>\n<a>"));
        QCOMPARE(reader.errorTypeString(), QString("Premature end of document error"));
        QXmlStreamReader reference("<r>\n<a>");
        while (!reference.atEnd())
            reference.readNext();
        QCOMPARE(reader.errorString(),
            QString("Row %1, Col %2: %3 (Premature end of document error)")
                .arg(reference.lineNumber())
                .arg(reference.columnNumber())
                .arg(reference.errorString()));
        QVERIFY(reader.errorString().startsWith("Row 2, Col "));

        QVERIFY(!reader.readWithString("<r></s>"));
        QCOMPARE(reader.errorTypeString(), QString("Not well formed error"));
        QVERIFY(reader.errorString().endsWith("(Not well formed error)"));
    }

    // A caller's stream reader is read, but the error texts describe the reader's own one.
    void readsACallersStreamReader()
    {
        XmlReader reader;
        QXmlStreamReader stream("<r><a>1</a></r>");
        QVERIFY(reader.readWithReader(&stream));
        QCOMPARE(reader.getXmlDictionaryRef(), (QVariantHash {{"__name", "r"}, {"a", "1"}}));
        QXmlStreamReader broken("<r>");
        QVERIFY(!reader.readWithReader(&broken));
        QVERIFY(reader.errorString().isEmpty());
    }

    // The end of an element that finds no parent is told at the debug level in the reader's own
    // log, never on Qt's debug output, which a program shows on its standard error.
    void endElementDebugTexts()
    {
        LogCapture::install();
        ModuleLog(QStringLiteral("XmlReader")).addDestination(QLogger::Debug);
        const QString rootEnd = QStringLiteral("processEndElement: empty stack..");
        const QString orphanEnd = QStringLiteral("processEndElement: empty stack.");
        XmlReader reader;
        // What earlier reads left waiting for the destination comes first.
        QVERIFY(reader.readWithString("<r/>"));
        QVERIFY(LogCapture::sync());
        LogCapture::clear();

        QVERIFY(reader.readWithString("<r/>"));
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(rootEnd, "[Debug]"), 1);
        QCOMPARE(LogCapture::count(rootEnd, "[XmlReader]"), 1);

        // A stream reader already past the root's start: its end finds the stack empty.
        LogCapture::clear();
        QXmlStreamReader stream("<r><a>1</a></r>");
        stream.readNext();
        stream.readNext();
        QCOMPARE(stream.name(), QStringLiteral("r"));
        QVERIFY(reader.readWithReader(&stream));
        QCOMPARE(reader.getXmlDictionaryRef(), (QVariantHash {{"__name", "a"}, {"__text", "1"}}));
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(rootEnd, "[Debug]"), 1);
        QCOMPARE(LogCapture::count(orphanEnd, "[Debug]"), 2);
        LogCapture::uninstall();
    }

    // A description whose root holds only text, read as the version check reads one, writes
    // nothing on standard error or output.
    void textOnlyRootSaysNothing()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildDocumentVariable),
            QStringLiteral("<?xml version=\"1.0\"?><Version>2.12</Version>"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(child.readAllStandardError()), QString());
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QString());
        QCOMPARE(child.exitCode(), 0);
    }

    void readsFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("a.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<r>\r\n<a>1</a>\r\n</r>\r\n");
        file.close();

        XmlReader reader;
        QSignalSpy completed(&reader, &XmlReader::readCompleted);
        QVERIFY(reader.readWithFile(path));
        QCOMPARE(completed.count(), 1);
        const QVariantHash read {{"__name", "r"}, {"a", "1"}};
        QCOMPARE(reader.getXmlDictionaryRef(), read);

        // A missing file: a custom error, no signal, the result left alone.
        QVERIFY(!reader.readWithFile(dir.filePath("missing.xml")));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(reader.getXmlDictionaryRef(), read);
        QCOMPARE(reader.errorTypeString(), QString("Custom error"));
        QVERIFY(reader.errorString().contains("missing.xml"));
        QVERIFY(reader.errorString().endsWith("(Custom error)"));

        // An empty file fails the same way, also on a reader without a stream reader yet.
        const QString emptyPath = dir.filePath("empty.xml");
        QFile empty(emptyPath);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        XmlReader fresh;
        QSignalSpy freshCompleted(&fresh, &XmlReader::readCompleted);
        QVERIFY(!fresh.readWithFile(emptyPath));
        QCOMPARE(freshCompleted.count(), 0);
        QCOMPARE(fresh.errorTypeString(), QString("Custom error"));
        QVERIFY(fresh.errorString().contains("empty.xml"));
    }

    // Files are read as bytes: carriage returns, alone or inside a UTF-16 code unit, reach the
    // stream reader, which handles line ends itself.
    void filesReadAsTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // U+010D and U+0D0A hold a 0x0D byte in UTF-16.
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n"
                                           "<r a=\"\u010D\">\r\n<b>one\r\ntwo \u0D0A\u010D</b>\r\n"
                                           "<c>\r</c></r>\r\n");
        QTest::newRow("UTF-8") << xml.arg("UTF-8").toUtf8();
        for (const bool bigEndian : {false, true}) {
            const QString text = QChar(QChar::ByteOrderMark) + xml.arg("UTF-16");
            QByteArray bytes;
            for (const QChar c : text) {
                const char high = char(c.unicode() >> 8);
                const char low = char(c.unicode() & 0xFF);
                bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
            }
            QVERIFY(bytes.contains('\r'));
            QTest::newRow(bigEndian ? "UTF-16BE" : "UTF-16LE") << bytes;
        }
    }

    void filesReadAsTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("crlf.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();

        XmlReader fromData;
        QVERIFY(fromData.readWithData(bytes));
        const QVariantHash expected {{"__name", "r"}, {"a", QStringLiteral("\u010D")},
            {"b", QStringLiteral("one\ntwo \u0D0A\u010D")}};
        QCOMPARE(fromData.getXmlDictionaryRef(), expected);
        XmlReader fromFile;
        QVERIFY2(fromFile.readWithFile(path), qPrintable(fromFile.errorString()));
        QCOMPARE(fromFile.getXmlDictionaryRef(), expected);
    }

    void documentTypeRefusedOnRequest()
    {
        const QString xml = "<!DOCTYPE r [<!ENTITY e \"x\">]><r><a>&e;</a></r>";
        XmlReader reader;
        QVERIFY(reader.readWithString(xml));
        QCOMPARE(reader.getXmlDictionaryRef(), (QVariantHash {{"__name", "r"}, {"a", "x"}}));

        reader.setRefusesDocumentType(true);
        QSignalSpy completed(&reader, &XmlReader::readCompleted);
        QVERIFY(!reader.readWithString(xml));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toBool(), true);
        QVERIFY(reader.errorString().contains("Document type declarations are not accepted"));
        QVERIFY(reader.getXmlDictionaryRef().isEmpty());
        QVERIFY(reader.readWithString("<r><a>&amp;</a></r>"));
    }

    // Many references to a long entity are refused at the declaration, from data and from a
    // string, in whatever encoding the document declares; a few of them, or many short ones,
    // still read.
    void entityExpansionsBounded_data()
    {
        QTest::addColumn<int>("entityLength");
        QTest::addColumn<int>("references");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("reads");

        QTest::newRow("long entity, many references") << 4000 << 100000 << QByteArray() << false;
        QTest::newRow("long entity, a few references") << 4000 << 50 << QByteArray() << true;
        QTest::newRow("short entity, many references") << 4 << 100000 << QByteArray() << true;
        // A '&' is written "+ACY-" there: no byte of the document is '&'.
        QTest::newRow("UTF-7, long entity, many references")
            << 4000 << 10000 << QByteArray("UTF-7") << false;
        QTest::newRow("UTF-7, long entity, a few references")
            << 4000 << 50 << QByteArray("UTF-7") << true;
        // The declaration in ASCII, the rest in EBCDIC, where '&' is the byte 0x50.
        QTest::newRow("EBCDIC, long entity, many references")
            << 4000 << 10000 << QByteArray("IBM037") << false;
        QTest::newRow("UTF-16, long entity, many references")
            << 4000 << 10000 << QByteArray("UTF-16") << false;
    }

    void entityExpansionsBounded()
    {
        QFETCH(int, entityLength);
        QFETCH(int, references);
        QFETCH(QByteArray, encoding);
        QFETCH(bool, reads);
        QString xml = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"%1\"><!ENTITY f \"&e;\">]><r><a>")
                          .arg(QString(entityLength, QLatin1Char('x')));
        for (int i = 0; i < references; ++i)
            xml += i % 2 ? QStringLiteral("&e;") : QStringLiteral("&f;");
        xml += QStringLiteral("</a></r>");

        QByteArray data = xml.toUtf8();
        if (!encoding.isEmpty()) {
            QTextCodec* codec = QTextCodec::codecForName(encoding);
            QVERIFY(codec);
            const QString declaration
                = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QString::fromLatin1(encoding));
            if (encoding == "UTF-7") // the encoder would write '&' as it is
                data = (declaration + xml).toLatin1().replace("&", "+ACY-");
            else if (encoding == "IBM037")
                data = declaration.toLatin1() + codec->fromUnicode(xml);
            else
                data = codec->fromUnicode(declaration + xml);
            QCOMPARE(data.contains('&'), encoding == "UTF-16");
        } else {
            XmlReader fromString;
            QCOMPARE(fromString.readWithString(xml), reads);
        }
        XmlReader fromData;
        QCOMPARE(fromData.readWithData(data), reads);
        if (reads) {
            QCOMPARE(fromData.getXmlDictionaryRef().value("a").toString().size(),
                entityLength * references);
        } else {
            QVERIFY2(fromData.errorString().contains("Entity references could expand past"),
                qPrintable(fromData.errorString()));
            QVERIFY(fromData.getXmlDictionaryRef().value("a").isNull());
        }
    }

    // The work of a read grows with the document, not with its square: doubling the document
    // at most multiplies by 2.5 the bytes the read allocates (a step that copied what the
    // result already holds would multiply them by 4), and every element arrives in the result.
    // Its time is measured in bench/ (XmlReadGrowth).
    void readingWorkGrowsLinearly_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("size");

        QTest::newRow("repeated leaves") << "leaves" << 10000;
        QTest::newRow("records") << "records" << 1024 * 1024;
    }

    void readingWorkGrowsLinearly()
    {
        QFETCH(QString, shape);
        QFETCH(int, size);

        qint64 previous = 0;
        for (int factor : {1, 2, 4}) {
            const QByteArray xml
                = shape == "leaves" ? repeatedLeaves(size * factor) : recordDocument(size * factor);
            const QString key = shape == "leaves" ? "a" : "Record";
            const int elements = xml.count(shape == "leaves" ? "<a>" : "<Record ");
            XmlReader reader;
            HeapPeak::start();
            QVERIFY(reader.readWithData(xml));
            const qint64 allocated = HeapPeak::allocated();
            QCOMPARE(reader.getXmlDictionaryRef().value(key).toList().size(), elements);
            QVERIFY2(previous == 0 || allocated * 2 <= 5 * previous,
                qPrintable(QString("%1 bytes then %2 bytes").arg(previous).arg(allocated)));
            previous = allocated;
        }
    }

    // The result is built directly: the peak heap of reading a 10 MB file, the file's bytes
    // included, stays under ten times its size.
    void peakMemoryUnderTenTimesTheDocument()
    {
        const QByteArray xml = recordDocument(10 * 1024 * 1024);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("records.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(xml), qint64(xml.size()));
        file.close();

        XmlReader reader;
        HeapPeak::start();
        QVERIFY(reader.readWithFile(path));
        const double ratio = double(HeapPeak::peak()) / double(xml.size());
        QVERIFY(reader.getXmlDictionaryRef().value("Record").toList().size() > 1000);
        QVERIFY2(ratio < 10.0, qPrintable(QString("peak %1 times the file").arg(ratio)));
    }

    // Qt's stream reader compares each attribute of a start tag with every other: an element of
    // 300,000 attributes would hold it for hours. Each read of a whole document refuses it before
    // the stream reader reads it (in ctest's time), with its reason and line.
    void tooManyAttributesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("data") << "data";
        QTest::newRow("string") << "string";
        QTest::newRow("file") << "file";
    }

    void tooManyAttributesRefusedAtOnce()
    {
        QFETCH(QString, source);
        const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!-- many -->\n<d>\n")
            + elementWithAttributes(300000) + QStringLiteral("</d>");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("many.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();

        XmlReader reader;
        QSignalSpy completed(&reader, &XmlReader::readCompleted);
        const bool read = source == "data" ? reader.readWithData(xml.toUtf8())
            : source == "string"           ? reader.readWithString(xml)
                                           : reader.readWithFile(path);
        QVERIFY(!read);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toBool(), true);
        QCOMPARE(reader.errorTypeString(), QString("Custom error"));
        QVERIFY2(reader.errorString().contains(
                     QStringLiteral("An element on line 4 has more than %1 attributes").arg(kLimit)),
            qPrintable(reader.errorString()));
        // Refused before the stream reader read the root.
        QVERIFY(reader.getXmlDictionaryRef().isEmpty());
    }

    // The limit counts the attributes of each start tag as the stream reader reads the text
    // (decoded as it decodes it; an entity's text where it is referred to), and those the document
    // type declares: at the limit a document reads as the stream reader alone reads it, past it
    // the read is refused. What is no attribute of a start tag is not counted.
    void attributesCountedAsTheStreamReaderReadsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        // The stream reader alone reads it whole.
        QTest::addColumn<bool>("wellFormed");

        const QString atLimit = elementWithAttributes(kLimit);
        const QString pastLimit = elementWithAttributes(kLimit + 1);
        const QString tooMany = QStringLiteral("has more than %1 attributes").arg(kLimit);
        QTest::newRow("at the limit") << atLimit.toUtf8() << QString() << true;
        QTest::newRow("past the limit") << pastLimit.toUtf8() << tooMany << true;
        QTest::newRow("past the limit, a child")
            << ("<d><e/>\n" + elementWithAttributes(kLimit + 1, "e") + "</d>").toUtf8()
            << "An element on line 2 " + tooMany << true;
        QTest::newRow("past the limit, blanks around '=' and single quotes")
            << QString(pastLimit).replace("=", " \r\n= ").replace("\"", "'").toUtf8() << tooMany << true;

        // Attributes where the stream reader reads none, beside a root at the limit.
        const QString many = elementWithAttributes(kLimit + 1, "x");
        const QString root = atLimit.chopped(2) + ">";
        // As a value holds it: no '<', and its own quote as a reference.
        const QString inValue = QString(many).replace("<", "&lt;").replace("\"", "'");
        QTest::newRow("in comments")
            << ("<!-- " + many + " -->" + root + "<!--" + many + " - -> --></r>").toUtf8()
            << QString() << true;
        QTest::newRow("in a CDATA section")
            << (root + "<![CDATA[" + many + "]] >]]]></r>").toUtf8() << QString() << true;
        QTest::newRow("in processing instructions")
            << ("<?p " + many + " ?>" + root + "<?q > " + many + "? >?></r>").toUtf8()
            << QString() << true;
        QTest::newRow("in quoted values, with '>' and the other quote")
            << (elementWithAttributes(kLimit - 2).chopped(2) + " z=\"> " + inValue + " >\" y='\""
                   + QString(inValue).replace("'", "\"") + "\"'/>")
                   .toUtf8()
            << QString() << true;
        QTest::newRow("in the document type declaration")
            << ("<!DOCTYPE r SYSTEM \"> " + QString(many).mid(1).replace("\"", "'")
                   + "\" [<!ENTITY e \"" + inValue
                   + "\"><!-- ' ]> --><?p ]> ' ?><!ELEMENT r ANY>]>" + atLimit)
                   .toUtf8()
            << QString() << true;
        QTest::newRow("in text") << (root + inValue + " x=\"1\" a = 'b' >= </r>").toUtf8()
                                 << QString() << true;
        // A comment left open takes the rest in; the stream reader fails at its end.
        QTest::newRow("in a comment left open")
            << ("<d><!-- " + many + "</d>").toUtf8() << QString() << false;

        // An entity's elements are read where it is referred to.
        const QString entityTooMany = QStringLiteral("An element in entity e ") + tooMany;
        QTest::newRow("past the limit in an entity")
            << ("<!DOCTYPE d [<!ENTITY e \"" + QString(many).replace("\"", "'")
                   + "\">]><d>&e;</d>")
                   .toUtf8()
            << entityTooMany << true;
        QTest::newRow("past the limit in an entity, its '<' a reference")
            << ("<!DOCTYPE d [<!ENTITY e \"&#60;" + QString(many).replace("\"", "'").mid(1)
                   + "\">]><d>&e;</d>")
                   .toUtf8()
            << entityTooMany << true;
        QTest::newRow("at the limit in an entity")
            << ("<!DOCTYPE d [<!ENTITY e \"" + QString(atLimit).replace("\"", "'")
                   + "\">]><d>&e;</d>")
                   .toUtf8()
            << QString() << true;

        // Attributes the document type declares: compared with each other as they are read, and
        // given to their element as defaults.
        const int declarationLimit = CorvanLimits::kXmlMaxAttributeDeclarations;
        const auto declared = [](int count, int first) {
            QString list;
            for (int i = 0; i < count; ++i) {
                list += QStringLiteral("<!ATTLIST e%1 a CDATA %2>")
                            .arg(i)
                            .arg(QStringList {"#IMPLIED", "#REQUIRED", "'>'", "#FIXED \"#I\""}
                                     .at((first + i) % 4));
            }
            return list;
        };
        QTest::newRow("attributes declared at the limit")
            << ("<!DOCTYPE r [" + declared(declarationLimit, 0) + "]><r/>").toUtf8() << QString() << true;
        QTest::newRow("attributes declared past the limit")
            << ("<!DOCTYPE r [" + declared(declarationLimit + 1, 1) + "]><r/>").toUtf8()
            << QStringLiteral("The document type declares more than %1 attributes")
                   .arg(declarationLimit) << true;

        // Encodings without a declaration, in which a byte scan would find no '<' or '='.
        for (const bool bigEndian : {false, true}) {
            for (const int width : {2, 4}) {
                const QString name
                    = QStringLiteral("UTF-%1%2").arg(width * 8).arg(bigEndian ? "BE" : "LE");
                QTest::newRow(qPrintable(name + ", at the limit"))
                    << encodedWide(atLimit, width, bigEndian) << QString() << true;
                QTest::newRow(qPrintable(name + ", past the limit"))
                    << encodedWide(pastLimit, width, bigEndian) << tooMany << true;
            }
        }
        QTest::newRow("UTF-16 with a byte order mark, past the limit")
            << encodedWide(QChar(QChar::ByteOrderMark) + pastLimit, 2, true) << tooMany << true;
        // An '=' is written "+AD0-" there: no byte of the document is '='.
        const QByteArray utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
        QTest::newRow("UTF-7, at the limit")
            << utf7 + atLimit.toLatin1().replace("=", "+AD0-") << QString() << true;
        QTest::newRow("UTF-7, past the limit")
            << utf7 + pastLimit.toLatin1().replace("=", "+AD0-") << tooMany << true;
    }

    void attributesCountedAsTheStreamReaderReadsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(bool, wellFormed);

        // What the stream reader reads by itself, as a device is read: unscanned.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        XmlReader alone;
        QCOMPARE(alone.readWithDevice(&buffer), wellFormed);

        XmlReader reader;
        const bool read = reader.readWithData(bytes);
        if (refusal.isEmpty()) {
            QCOMPARE(read, wellFormed);
            QCOMPARE(reader.getXmlDictionaryRef(), alone.getXmlDictionaryRef());
            QCOMPARE(reader.errorString(), alone.errorString());
        } else {
            QVERIFY(!read);
            QVERIFY2(reader.errorString().contains(refusal), qPrintable(reader.errorString()));
            QVERIFY(reader.getXmlDictionaryRef().isEmpty());
        }
    }

    // A string whose first characters hold a NUL beside the '<' is read by the stream reader as
    // UTF-16 (its UTF-8 bytes look like it): the scan reads it so too.
    void stringReadAsUtf16IsScannedSo()
    {
        const QByteArray wide = encodedWide(elementWithAttributes(kLimit + 1), 2, false);
        QString text;
        for (const char byte : wide)
            text += QChar(uchar(byte));
        XmlReader reader;
        QVERIFY(!reader.readWithString(text));
        QVERIFY2(reader.errorString().contains(QStringLiteral("attributes")),
            qPrintable(reader.errorString()));

        const QByteArray atLimit = encodedWide(elementWithAttributes(kLimit), 2, false);
        text.clear();
        for (const char byte : atLimit)
            text += QChar(uchar(byte));
        QVERIFY2(reader.readWithString(text), qPrintable(reader.errorString()));
        QCOMPARE(reader.getXmlDictionaryRef(), readAttributes(kLimit));
    }

    // The attributes a document type declares through a parameter entity count where the entity
    // is referred to, as the stream reader reads them there (each reference anew, character
    // references in the entity's text decoded); the defaults the declarations give an element
    // count toward its attributes, each name once, those it writes too. Past a limit each read of
    // a whole document refuses it before the stream reader reads an element, with the line of
    // the reference or of the element; under them it reads as the stream reader alone reads it.
    void declaredAttributesCountedWhereTheStreamReaderReadsThem_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("refusal");

        const QString tooMany = QStringLiteral("has more than %1 attributes").arg(kLimit);
        const int declarationLimit = CorvanLimits::kXmlMaxAttributeDeclarations;
        const auto declaresTooMany = [declarationLimit](int line) {
            return QStringLiteral("The document type declares more than %1 attributes (line %2)")
                .arg(declarationLimit)
                .arg(line);
        };
        // Line 1 holds the XML declaration, line 2 the document type's start.
        const auto withSubset = [](const QStringList& subset, const QString& root) {
            return documentOfLines(
                QStringList {"<!DOCTYPE r ["} + subset + QStringList {"]>", root});
        };
        const auto entity = [](const QString& name, const QString& text) {
            return QStringLiteral("<!ENTITY % %1 \"%2\">").arg(name, text);
        };

        // 20 entities of 140 defaults of the root each: the eighth reference passes 1,024.
        QStringList subset;
        for (int i = 0; i < 20; ++i)
            subset << entity(QStringLiteral("p%1").arg(i), attributeList("r", 140 * i, 140));
        for (int i = 0; i < 20; ++i)
            subset << QStringLiteral("%p%1;").arg(i);
        QTest::newRow("parameter entities, many defaults of one element")
            << withSubset(subset, "<r/>") << declaresTooMany(2 + 20 + 8);

        // 1,100 entities each declaring one attribute of an element of its own, referred to on
        // one line.
        subset.clear();
        QString references;
        for (int i = 0; i < 1100; ++i) {
            subset << entity(QStringLiteral("e%1").arg(i),
                attributeList(QStringLiteral("e%1").arg(i), 0, 1, "#IMPLIED"));
            references += QStringLiteral("%e%1;").arg(i);
        }
        subset << references;
        QTest::newRow("parameter entities, one declaration each")
            << withSubset(subset, "<r/>") << declaresTooMany(2 + 1100 + 1);

        // Six entities of 100 declarations each (each within the stream reader's own expansion
        // limit), referred to once on a line: read twice, they pass 1,024.
        subset.clear();
        references.clear();
        for (int i = 0; i < 6; ++i) {
            subset << entity(
                QStringLiteral("p%1").arg(i), attributeList("r", 100 * i, 100, "#IMPLIED"));
            references += QStringLiteral("%p%1;").arg(i);
        }
        QTest::newRow("references made once")
            << withSubset(subset + QStringList {references}, "<r/>") << "";
        QTest::newRow("references made twice")
            << withSubset(subset + QStringList {references, references}, "<r/>")
            << declaresTooMany(2 + 6 + 2);

        // The declarations' '<' a character reference: two entities of 150 defaults of the root.
        QTest::newRow("'&#60;!ATTLIST' in an entity's text") << withSubset(
            {entity("p", "&#60;" + attributeList("r", 0, 150).mid(1)),
                entity("q", "&#60;" + attributeList("r", 150, 150).mid(1)), "%p;%q;"},
            "<r/>") << "An element on line 7 " + tooMany;
        QTest::newRow("one parameter entity of three attributes") << withSubset(
            {entity("p", "<!ATTLIST r a CDATA 'x' b CDATA #IMPLIED c CDATA #FIXED 'z'>"), "%p;"},
            "<r/>") << "";
        // The entity's text ends the document type and holds the root's start tag.
        const QString rootStart = "&#60;"
            + QString(elementWithAttributes(300)).replace("\"", "'").mid(1).chopped(2) + ">";
        QTest::newRow("an entity that ends the document type")
            << documentOfLines({"<!DOCTYPE r [", entity("p", "]>" + rootStart), "%p;</r>"})
            << "An element on line 4 " + tooMany;
        // A literal the entity's text leaves open goes on in the document.
        QTest::newRow("a literal that goes on past the entity's end")
            << withSubset({entity("p", "<!ATTLIST r x CDATA &#34;1"), "%p;2\">"}, "<r/>") << "";

        // Defaults declared straight.
        QTest::newRow("300 defaults of one element") << withSubset(
            {attributeList("r", 0, 300)}, "<r/>") << "An element on line 5 " + tooMany;
        QTest::newRow("200 defaults declared twice each")
            << withSubset({attributeList("r", 0, 200), attributeList("r", 0, 200, "'w'")}, "<r/>")
            << "";
        QTest::newRow("200 defaults the element writes too")
            << withSubset({attributeList("r", 0, 200)}, elementWithAttributes(200)) << "";
        QTest::newRow("200 written and 56 defaults more")
            << withSubset({attributeList("r", 100, 156)}, elementWithAttributes(200)) << "";
        QTest::newRow("200 written and 57 defaults more")
            << withSubset({attributeList("r", 100, 157)}, elementWithAttributes(200))
            << "An element on line 5 " + tooMany;
        QTest::newRow("300 defaults of another element")
            << withSubset({attributeList("e", 0, 300)}, "<r/>") << "";
        QTest::newRow("300 attributes without a default") << withSubset(
            {attributeList("r", 0, 150, "#IMPLIED"), attributeList("r", 150, 150, "#REQUIRED")},
            "<r/>") << "";
        QTest::newRow("300 empty defaults")
            << withSubset({attributeList("r", 0, 300, "''")}, "<r/>") << "";
        // Namespace declarations, never attributes.
        QString namespaces = QStringLiteral("<!ATTLIST r");
        for (int i = 0; i < 300; ++i)
            namespaces += QStringLiteral(" xmlns:n%1 CDATA 'urn:%1'").arg(i);
        QTest::newRow("300 namespace declarations by default")
            << withSubset({namespaces + ">"}, "<r/>") << "";
        // An entity's element gets the defaults of its name where the entity is referred to.
        QTest::newRow("an entity's element with 300 defaults")
            << withSubset({attributeList("x", 0, 300), "<!ENTITY g \"<x/>\">"}, "<r>&g;</r>")
            << "An element in entity g " + tooMany;
    }

    void declaredAttributesCountedWhereTheStreamReaderReadsThem()
    {
        QFETCH(QString, xml);
        QFETCH(QString, refusal);
        readsAsAloneOrRefuses(xml, refusal);
        if (QTest::currentTestFailed())
            return;
        if (QTest::currentDataTag() == QLatin1String("one parameter entity of three attributes")) {
            XmlReader reader;
            QVERIFY(reader.readWithData(xml.toUtf8()));
            QCOMPARE(reader.getXmlDictionaryRef(),
                (QVariantHash {{"__name", "r"}, {"a", "x"}, {"c", "z"}}));
        }
    }

    // The stream reader reads a parameter entity's whole text at each reference to it: as many
    // references to a long entity as to a long general entity are refused, with the line of the
    // reference; each reads as the stream reader alone reads it under the budget, an entity whose
    // text leaves a literal open for the document to close included.
    void parameterEntityReferencesBounded_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("refusal");

        const QString comment = QStringLiteral("<!-- %1 -->").arg(QString(4000, 'x'));
        const QString literal = QStringLiteral("<!ENTITY e &#34;%1").arg(QString(4000, 'x'));
        const auto withReferences = [](const QString& text, const QString& reference, int count) {
            return documentOfLines(
                {QStringLiteral("<!DOCTYPE r ["), QStringLiteral("<!ENTITY % p \"%1\">").arg(text),
                    reference.repeated(count), QStringLiteral("]>"), QStringLiteral("<r/>")});
        };
        const QString expandPast = QStringLiteral("Entity references could expand past ");
        QTest::newRow("a long entity, many references")
            << withReferences(comment, "%p;", 2000) << expandPast;
        QTest::newRow("a long entity, a few references")
            << withReferences(comment, "%p;", 100) << "";
        QTest::newRow("a long entity leaving a literal open, many references")
            << withReferences(literal, "%p;\">", 2000) << expandPast;
        QTest::newRow("a long entity leaving a literal open, a few references")
            << withReferences(literal, "%p;\">", 100) << "";
        // The attribute the literal ends is declared by each reference, the first one counts.
        QTest::newRow("a literal left open, closed otherwise each time") << documentOfLines(
            {"<!DOCTYPE r [", "<!ENTITY % p \"<!ATTLIST r x CDATA &#34;1\">", "%p;2\">%p;3\">",
                "]>", "<r/>"}) << "";
    }

    void parameterEntityReferencesBounded()
    {
        QFETCH(QString, xml);
        QFETCH(QString, refusal);
        readsAsAloneOrRefuses(xml, refusal);
        if (QTest::currentTestFailed())
            return;
        if (refusal.isEmpty()) {
            XmlReader reader;
            QVERIFY(reader.readWithData(xml.toUtf8()));
            if (QTest::currentDataTag()
                == QLatin1String("a literal left open, closed otherwise each time"))
                QCOMPARE(
                    reader.getXmlDictionaryRef(), (QVariantHash {{"__name", "r"}, {"x", "12"}}));
        } else {
            XmlReader reader;
            QVERIFY(!reader.readWithData(xml.toUtf8()));
            QVERIFY2(reader.errorString().contains("(line 4)"), qPrintable(reader.errorString()));
        }
    }

    // After a reference to an external parameter entity, which the stream reader does not read,
    // it skips every later declaration of a document not declared standalone: those declarations
    // count toward no limit, and such a document reads as the stream reader alone reads it. In a
    // document declared standalone, or before such a reference, or where the entity is only
    // declared or the external subset only named, the declarations count.
    void declarationsAfterAnExternalEntityCountedAsTheStreamReaderTakesThem_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("refusal");

        // Line 1 holds the XML declaration, line 2 the document type's start.
        const auto document = [](const QString& standalone, const QStringList& subset,
                                  const QString& documentType = QStringLiteral("<!DOCTYPE r [")) {
            const QString declaration = standalone.isEmpty()
                ? QStringLiteral("<?xml version=\"1.0\"?>")
                : QStringLiteral("<?xml version=\"1.0\" standalone=\"%1\"?>").arg(standalone);
            return declaration + QLatin1Char('\n')
                + (QStringList {documentType} + subset + QStringList {"]>", "<r/>"})
                      .join(QLatin1Char('\n'))
                + QLatin1Char('\n');
        };
        const auto entity = [](const QString& name, const QString& text) {
            return QStringLiteral("<!ENTITY % %1 \"%2\">").arg(name, text);
        };
        const auto oneALine = [](int count, const QString& preset) {
            QStringList lines;
            for (int i = 0; i < count; ++i)
                lines << attributeList("r", i, 1, preset);
            return lines;
        };
        const QString tooMany = QStringLiteral("has more than %1 attributes").arg(kLimit);
        const QString declaresTooMany
            = QStringLiteral("The document type declares more than %1 attributes")
                  .arg(CorvanLimits::kXmlMaxAttributeDeclarations);

        // What follows the reference (line 4), and the refusal where the declarations count.
        struct After
        {
            const char* name;
            QStringList lines;
            QString refusal;
        };
        const After afterReference[] = {
            {"300 defaults", oneALine(300, "'v'"), "An element on line 306 " + tooMany},
            // The 1,025th on line 4 + 1,025.
            {"1,100 declarations", oneALine(1100, "#IMPLIED"), declaresTooMany + " (line 1029)"},
            {"parameter entities declared after it",
                {entity("p", attributeList("r", 0, 150)), entity("q", attributeList("r", 150, 150)),
                    "%p;%q;"},
                "An element on line 9 " + tooMany},
        };
        const QStringList identifiers {"SYSTEM \"ext.dtd\"", "PUBLIC \"-//Ext//EN\" \"ext.dtd\""};
        for (const After& after : afterReference) {
            for (const QString& identifier : identifiers) {
                const QStringList subset
                    = QStringList {"<!ENTITY % ext " + identifier + ">", "%ext;"} + after.lines;
                const QString name = identifier.section(' ', 0, 0) + ", " + after.name;
                QTest::newRow(qPrintable(name + ", standalone not declared"))
                    << document("", subset) << "";
                QTest::newRow(qPrintable(name + ", standalone \"no\""))
                    << document("no", subset) << "";
                QTest::newRow(qPrintable(name + ", standalone \"yes\""))
                    << document("yes", subset) << after.refusal;
            }
        }

        const QString external = "<!ENTITY % ext SYSTEM \"ext.dtd\">";
        const QString tooManyAtLine306 = "An element on line 306 " + tooMany;
        QTest::newRow("the entity declared, not referred to")
            << document("", QStringList {external, "<!-- -->"} + oneALine(300, "'v'"))
            << tooManyAtLine306;
        const QStringList withoutReference {"<!-- -->", "<!-- -->"};
        const QString externalSubset = "<!DOCTYPE r SYSTEM \"ext.dtd\" [";
        QTest::newRow("the external subset named on the document type") << document(
            "", withoutReference + oneALine(300, "'v'"), externalSubset) << tooManyAtLine306;
        QTest::newRow("300 defaults before the reference")
            << document("", QStringList {external} + oneALine(300, "'v'") + QStringList {"%ext;"})
            << tooManyAtLine306;
        // Entities declared before it are still read where they are referred to after it.
        const QStringList before {external, entity("p", attributeList("r", 0, 150)),
            entity("q", attributeList("r", 150, 150)), "%ext;", "%p;%q;"};
        QTest::newRow("entities declared before, referred to after it")
            << document("", before) << "";
        QTest::newRow("entities declared before, referred to after it, standalone \"yes\"")
            << document("yes", before) << "An element on line 9 " + tooMany;
        const QString longEntity
            = entity("p", QStringLiteral("<!-- %1 -->").arg(QString(4000, 'x')));
        const QString expandPast = QStringLiteral("Entity references could expand past ");
        const QString references = QStringLiteral("%p;").repeated(2000);
        QTest::newRow("a long entity declared before, referred to often after it")
            << document("", {external, longEntity, "%ext;", references}) << expandPast;
        // One declared after it is not declared: the references read nothing.
        const QStringList longAfter {external, "%ext;", longEntity, references};
        QTest::newRow("a long entity declared after it, referred to often")
            << document("", longAfter) << "";
        QTest::newRow("a long entity declared after it, referred to often, standalone \"yes\"")
            << document("yes", longAfter) << expandPast;
        const QStringList throughEntity {external, entity("w", "&#37;ext;"), "%w;"};
        QTest::newRow("the reference read from an entity's text")
            << document("", throughEntity + oneALine(300, "'v'")) << "";
    }

    void declarationsAfterAnExternalEntityCountedAsTheStreamReaderTakesThem()
    {
        QFETCH(QString, xml);
        QFETCH(QString, refusal);
        readsAsAloneOrRefuses(xml, refusal);
    }

    // A namespace declaration written in a start tag gives the element no attribute: beside 256
    // attributes it reads as the stream reader alone reads it. The declarations of one tag have a
    // limit of their own (the stream reader looks every name up through them); an attribute of
    // another prefix named xmlns is an attribute.
    void namespaceDeclarationsCountedApart_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("refusal");

        const int namespaceLimit = CorvanLimits::kXmlMaxNamespaceDeclarations;
        const auto declarations = [](int count) {
            QString written;
            for (int i = 0; i < count; ++i)
                written += QStringLiteral(" xmlns:n%1=\"urn:%1\"").arg(i);
            return written;
        };
        // " a0="v" ... a255="v"/>"
        const QString attributes = elementWithAttributes(kLimit).mid(2);
        const QString declaresTooMany
            = QStringLiteral("declares more than %1 namespaces").arg(namespaceLimit);

        QTest::newRow("256 attributes and the default namespace")
            << "<r xmlns=\"urn:r\"" + attributes << "";
        QTest::newRow("256 attributes and a prefix, blanks around '='")
            << "<r xmlns:p \r\n= 'urn:p'" + attributes << "";
        QTest::newRow("256 attributes and 256 namespace declarations")
            << "<r" + declarations(namespaceLimit) + attributes << "";
        QTest::newRow("256 attributes and 257 namespace declarations")
            << "<r" + declarations(namespaceLimit + 1) + attributes
            << "An element on line 1 " + declaresTooMany;
        QTest::newRow("256 attributes and one of a prefix named xmlns")
            << "<r xmlns:a=\"urn:a\" a:xmlns=\"w\"" + attributes
            << QStringLiteral("An element on line 1 has more than %1 attributes").arg(kLimit);
        QTest::newRow("257 namespace declarations in an entity")
            << "<!DOCTYPE d [<!ENTITY e \"<x"
                + QString(declarations(namespaceLimit + 1)).replace('"', '\'') + "/>\">]><d>&e;</d>"
            << "An element in entity e " + declaresTooMany;
    }

    void namespaceDeclarationsCountedApart()
    {
        QFETCH(QString, xml);
        QFETCH(QString, refusal);
        readsAsAloneOrRefuses(xml, refusal);
    }

    // A document whose bytes do not match the encoding it declares is read as the stream reader
    // alone reads it, or refused for that encoding; never taken for another document, whose
    // attributes would be counted in its place. The first attribute's value, U+2200, holds the
    // byte of '"' in UTF-16 and UTF-32.
    void mismatchedEncodingsNeverReadPastTheBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("declared");
        // The stream reader reads it whole: in the end the encodings agree.
        QTest::addColumn<bool>("whole");

        const auto declaration = [](const QString& encoding) {
            return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding);
        };
        QString element = QStringLiteral("<r a=\"\u2200\"");
        for (int i = 0; i < 200; ++i)
            element += QStringLiteral(" b%1=\"==\"").arg(i);
        element += QStringLiteral("/>");

        struct Row
        {
            const char* name;
            const char* declared;
            int width;
            bool bigEndian;
            bool mark;
            bool whole;
        };
        const Row rows[] = {
            {"UTF-16LE declaring UTF-8", "UTF-8", 2, false, false, false},
            {"UTF-16BE declaring UTF-8", "UTF-8", 2, true, false, false},
            {"UTF-16LE with a mark declaring UTF-8", "UTF-8", 2, false, true, false},
            {"UTF-32LE declaring ISO-8859-1", "ISO-8859-1", 4, false, false, false},
            {"UTF-32BE declaring ISO-8859-1", "ISO-8859-1", 4, true, false, false},
            // Without a mark, UTF-16 is read in the machine's order.
            {"UTF-16BE declaring UTF-16", "UTF-16", 2, true, false, false},
            {"UTF-16LE declaring UTF-32LE", "UTF-32LE", 2, false, false, false},
            {"UTF-32LE declaring UTF-16", "UTF-16", 4, false, false, false},
            {"UTF-16LE declaring UTF-16", "UTF-16", 2, false, false, true},
            {"UTF-16BE with a mark declaring UTF-16BE", "UTF-16BE", 2, true, true, true},
            {"UTF-32LE declaring UTF-32", "UTF-32", 4, false, false, true},
        };
        for (const Row& row : rows) {
            const QString text = (row.mark ? QString(QChar(QChar::ByteOrderMark)) : QString())
                + declaration(QLatin1String(row.declared)) + element;
            QTest::newRow(row.name) << encodedWide(text, row.width, row.bigEndian)
                                    << QString::fromLatin1(row.declared) << row.whole;
        }
        QTest::newRow("UTF-8 declaring UTF-16")
            << (declaration("UTF-16") + element).toUtf8() << "UTF-16" << false;
        QTest::newRow("UTF-8 declaring ISO-8859-1")
            << (declaration("ISO-8859-1") + element).toUtf8() << "ISO-8859-1" << true;
        // The stream reader decodes again from the first byte in the declared encoding and reads
        // on after as many characters as the declaration took: here the rest of the declaration's
        // length in filler, then the element in UTF-16.
        const QByteArray ascii = declaration("UTF-16LE").toLatin1();
        QTest::newRow("ASCII declaring UTF-16LE, read on in it")
            << ascii + QByteArray(ascii.size(), 'Z') + encodedWide(element, 2, false) << "UTF-16LE"
            << true;
    }

    void mismatchedEncodingsNeverReadPastTheBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, declared);
        QFETCH(bool, whole);

        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        XmlReader alone;
        const bool aloneRead = alone.readWithDevice(&buffer);

        XmlReader reader;
        const bool read = reader.readWithData(bytes);
        QVERIFY2(!reader.errorString().contains("attributes"), qPrintable(reader.errorString()));
        if (reader.errorTypeString() == QLatin1String("Custom error")) {
            QVERIFY(!read);
            QVERIFY(!aloneRead);
            QVERIFY2(reader.errorString().contains(
                         "The document's bytes do not match the encoding it declares, " + declared),
                qPrintable(reader.errorString()));
            QVERIFY(reader.getXmlDictionaryRef().isEmpty());
        } else {
            QCOMPARE(read, aloneRead);
            QCOMPARE(reader.errorString(), alone.errorString());
            QCOMPARE(reader.getXmlDictionaryRef(), alone.getXmlDictionaryRef());
        }
        QCOMPARE(read, whole);
        if (whole)
            QCOMPARE(reader.getXmlDictionaryRef().size(), 202);
    }

    // A long text and a long value, full of what looks like attributes, read as before.
    void longTextAndValueRead()
    {
        const QString pairs = QString(QStringLiteral("x='1' y=\"2\" > = ")).repeated(100000);
        QString escaped = pairs;
        escaped.replace("\"", "&quot;");
        const QString xml = QStringLiteral("<r v=\"%1\">%2<a>%2</a></r>").arg(escaped, pairs);
        XmlReader reader;
        QVERIFY2(reader.readWithString(xml), qPrintable(reader.errorString()));
        const QVariantHash expected {{"__name", "r"}, {"v", pairs}, {"__text", pairs}, {"a", pairs}};
        QCOMPARE(reader.getXmlDictionaryRef(), expected);
        QVERIFY(reader.readWithData(xml.toUtf8()));
        QCOMPARE(reader.getXmlDictionaryRef(), expected);
    }

    void writerTextReadsBack()
    {
        Preset preset;
        XmlReader reader;
        QVERIFY(reader.readWithString(preset.xmlRepresentation()));
        const QVariantHash node = reader.getXmlDictionaryRef();
        QCOMPARE(node,
            (QVariantHash {{"__name", "Preset"}, {"id", "7"}, {"name", "A&B <x>"}, {"gain", "1.5"},
                {"tags", QVariantHash {{"tag", QVariantList {"x", "y"}}}}}));

        // The reader's texts are entity-free, as restoring expects.
        Preset restored;
        restored.m_id = 0;
        restored.m_name.clear();
        restored.m_gain = 0;
        for (const char* key : {"id", "name", "gain"})
            QVERIFY(restored.xmlRestoreValueForKey(key, node));
        QCOMPARE(restored.m_id, 7);
        QCOMPARE(restored.m_name, QString("A&B <x>"));
        QCOMPARE(restored.m_gain, 1.5);
    }

    void nodeAccessors()
    {
        XmlReader reader;
        QCOMPARE(reader.getTextForNode({{"__text", "t"}}), QString("t"));
        QCOMPARE(reader.getTextForNode({{"__text", QVariantList {"a", "b"}}}), QString("a\nb"));
        QCOMPARE(reader.getTextForNode({{"__text", 3}}), QString());
        QCOMPARE(reader.getTextForNode({}), QString());

        QCOMPARE(reader.getCommentsForNode({{"__comments", QStringList {"c"}}}), QStringList {"c"});
        QCOMPARE(reader.getCommentsForNode({{"__comments", "c"}}), QStringList());

        const QVariantHash node {{"__name", "n"}, {"__text", "t"}, {"__comments", QStringList()},
            {"__attributes", QVariantHash()}, {"_x", 1}, {"a", 2}, {"b", QVariantHash {{"c", 3}}}};
        QCOMPARE(reader.getChildNodesForNode(node),
            (QVariantHash {{"a", 2}, {"b", QVariantHash {{"c", 3}}}}));
        // An empty "__attributes" dictionary is passed over and then counts as an entry itself.
        QCOMPARE(reader.getAttributesForNode(node),
            (QVariantHash {{"x", 1}, {"_attributes", QVariantHash()}}));
        QCOMPARE(
            reader.getAttributesForNode({{"__attributes", QVariantHash {{"k", "v"}}}, {"_x", 1}}),
            (QVariantHash {{"k", "v"}}));
        QVERIFY(reader.getAttributesForNode({{"a", "1"}, {"__text", "t"}}).isEmpty());
        // Reserved-prefix children are neither attributes nor plain children.
        const QVariantHash reservedChild {{"__children", QVariantHash {{"__text", "x"}}}};
        QVERIFY(reader.getAttributesForNode(reservedChild).isEmpty());
        QVERIFY(reader.getChildNodesForNode(reservedChild).isEmpty());
    }

    void nameOfANodeIsFoundByValue()
    {
        XmlReader reader;
        const QVariantHash node {{"c", "1"}};
        QCOMPARE(reader.getNameForNode(node, {{"a", "1"}, {"b", QVariantHash {{"c", "1"}}}}),
            QString("b"));
        QCOMPARE(
            reader.getNameForNode(node, {{"l", QVariantList {"x", QVariantHash {{"c", "1"}}}}}),
            QString("l"));
        QCOMPARE(reader.getNameForNode(node, {{"b", QVariantHash {{"c", "2"}}}}), QString());
        QCOMPARE(reader.getNameForNode({{"__name", "r"}, {"c", "1"}}, {{"b", node}}), QString("r"));
        QCOMPARE(reader.getNameForNode({{"__name", 5}}, {{"b", node}}), QString());
    }

    void reservedKeys()
    {
        QCOMPARE(XmlReader::g_XMLDictionaryNodeNameKey, QString("__name"));
        QCOMPARE(XmlReader::g_XMLDictionaryTextKey, QString("__text"));
        QCOMPARE(XmlReader::g_XMLDictionaryCommentsKey, QString("__comments"));
        QCOMPARE(XmlReader::g_XMLDictionaryAttributesKey, QString("__attributes"));
        QCOMPARE(XmlReader::g_XMLDictionaryReservedChildrenKey, QString("__children"));
        QCOMPARE(XmlReader::g_XMLDictionaryReservedPrefix, QString("__"));
        QCOMPARE(XmlReader::g_XMLDictionaryAttributePrefix, QString("_"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // A child of textOnlyRootSaysNothing: reads the document it is given, says nothing.
    if (qEnvironmentVariableIsSet(kChildDocumentVariable)) {
        XmlReader reader;
        const bool read = reader.readWithData(qgetenv(kChildDocumentVariable));
        return read
                && reader.getXmlDictionaryRef()
                    == QVariantHash {{"__name", "Version"}, {"__text", "2.12"}}
            ? 0
            : 1;
    }
    TestXmlReader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_xmlreader.moc"
