#include "QuilConstants.h"
#include "QuilSettingsText.h"
#include "SettingsLines.h"

#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using Line = QuilSettingsText::Line;

// The text is read as Qt's INI reader reads a file once it has read every group of it; texts
// without values that Qt decodes unsafely are read by Qt too, as the reference.
class tst_QuilSettingsText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void entriesAreSplitAsQtSplitsThem_data();
    void entriesAreSplitAsQtSplitsThem();
    void linesCoverTheTextWithTheirLineEnds_data();
    void linesCoverTheTextWithTheirLineEnds();
    void valuesAreFoundAndDecodedAsQtDoes_data();
    void valuesAreFoundAndDecodedAsQtDoes();
    void valuesThatMayNotDecodeSafelyAreRefusedUndecoded_data();
    void valuesThatMayNotDecodeSafelyAreRefusedUndecoded();
    void onlyTheLastEntryOfARepeatedKeyIsKept();
    void writtenValuesReadBackAndLinesOfOthersStayByteForByte_data();
    void writtenValuesReadBackAndLinesOfOthersStayByteForByte();
    void programLinesAreWrittenWhereTheyStood_data();
    void programLinesAreWrittenWhereTheyStood();
    void lineOpenToTheEndAfterAByteOrderMarkLeavesNoPlace();

private:
    // Qt's reading of the whole text: every key with its value.
    QVariantMap readByQt(const QByteArray& text);
    QString writeFile(const QByteArray& text);

    QTemporaryDir m_dir;
    int m_files = 0;
};

namespace {

const QByteArray kBom("\xef\xbb\xbf");

// A key of each type the program reads.
const QHash<QString, int> kValueTypes {{QStringLiteral("A/s"), QMetaType::QSize},
    {QStringLiteral("A/p"), QMetaType::QPoint}, {QStringLiteral("A/i"), QMetaType::Int},
    {QStringLiteral("A/b"), QMetaType::Bool}, {QStringLiteral("A/t"), QMetaType::QString}};

QVector<Line> linesOf(const QByteArray& text)
{
    QVector<Line> lines;
    QuilSettingsText::Reader reader(text);
    Line line;
    while (reader.next(&line))
        lines.append(line);
    return lines;
}

QStringList keysOf(const QByteArray& text)
{
    QStringList keys;
    for (const Line& line : linesOf(text)) {
        if (line.kind == Line::Kind::Entry && !keys.contains(line.key))
            keys.append(line.key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool allLineEndsAreCrLf(const QByteArray& text)
{
    return text.count('\n') == text.count("\r\n") && text.count('\r') == text.count("\r\n");
}

// The values a save writes: the program's keys of each type it writes and one of a new group,
// and a removed key. A/t is read only.
const QMap<QString, QVariant> kWrittenValues {{QStringLiteral("A/b"), false},
    {QStringLiteral("A/i"), -7}, {QStringLiteral("A/p"), QPoint(-1, 2)},
    {QStringLiteral("A/s"), QSize(640, 480)}, {QStringLiteral("New/n"), 5}};
const QStringList kRemoved {QStringLiteral("C/gone")};

QHash<QString, int> writtenTypes()
{
    QHash<QString, int> types = kValueTypes;
    types.remove(QStringLiteral("A/t"));
    types.insert(QStringLiteral("New/n"), QMetaType::Int);
    return types;
}

} // namespace

void tst_QuilSettingsText::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_QuilSettingsText::writeFile(const QByteArray& text)
{
    // A new name each time: Qt keeps what it read of a file by its name.
    const QString path = m_dir.filePath(QStringLiteral("%1.conf").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

QVariantMap tst_QuilSettingsText::readByQt(const QByteArray& text)
{
    const QSettings settings(writeFile(text), QSettings::IniFormat);
    QVariantMap values;
    // Asking for every key has Qt read every group first.
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

void tst_QuilSettingsText::entriesAreSplitAsQtSplitsThem_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("plain") << QByteArray("[A]\nk=1\nl = 2\n");
    QTest::newRow("carriage returns") << QByteArray("[A]\r\nk=1\r\nl=2\r\n\r[B]\rm=3");
    QTest::newRow("comment lines") << QByteArray("; c=1\n[A]\n;k=1\n  ; l=2\nm=3\n");
    QTest::newRow("number signs") << QByteArray("# a comment\n#k=1\n[A]\n# l\nm=3\n");
    QTest::newRow("semicolon ends an unquoted line") << QByteArray("[A]\nk=1;l=2\nm=\"3;n=4\"\n");
    QTest::newRow("quoted line break") << QByteArray("[A]\nk=\"a\nl=2\"\nm=3\n");
    QTest::newRow("escaped line break") << QByteArray("[A]\nk=a\\\nl=2\nm=3\\\r\nn=4\n");
    QTest::newRow("escaped carriage return before a comment")
        << QByteArray("[A]\nk=a\\\r;c\nl=1\nm=b\\\r\rn=2\n");
    QTest::newRow("quoted equals sign in a key") << QByteArray("[A]\n\"k=x\"=1\nl=a=b\n");
    QTest::newRow("general group") << QByteArray("k=0\n[General]\nl=1\n[%General]\nm=2\n");
    QTest::newRow("escaped keys") << QByteArray(
        "[A%20B]\nk%2Fl=1\nm\\n=2\n%U0041=3\n%4=4\n%zz=5\n");
    QTest::newRow("escaped keys with blanks, signs and prefixes")
        << QByteArray("[A]\n% 41=1\n%+4=2\n%U0x41=3\n%-1=4\n%U 4 1=5\n");
    QTest::newRow("escaped group") << QByteArray("[A\\B]\nk=1\n[%55%U0056]\nl=2\n");
    QTest::newRow("repeated group") << QByteArray("[A]\nk=1\n[B]\nl=2\n[A]\nm=3\n");
    QTest::newRow("sub-groups") << QByteArray("[A]\nk=1\n[A\\B]\nl=2\n[A\\z]\nm=3\n");
    QTest::newRow("group without bracket") << QByteArray("[A\nk=1\n[B]\nl=2\n");
    QTest::newRow("bracket on a later line") << QByteArray("[A\nk=1]\nl=2\n");
    QTest::newRow("text after the bracket") << QByteArray("[A] x=1\nk=2\n");
    QTest::newRow("byte order mark") << kBom + "k=1\n[A]\nl=2\n";
    QTest::newRow("byte order mark, blanks") << kBom + "  k=1\n";
    QTest::newRow("byte order mark, comment") << kBom + "; c\nk=1\n";
    QTest::newRow("byte order mark, comment, open quote")
        << kBom + "; c\nWindowSettings\\WindowSize=\"700 500";
    QTest::newRow("leading blanks") << QByteArray("  [A]\n\t k \t= 1\n");
    QTest::newRow("no line break at the end") << QByteArray("[A]\nk=1");
    QTest::newRow("lines without a value") << QByteArray("[A]\ngarbage\nk=1\n[\n]\nl=2\n");
    QTest::newRow("unterminated quote") << QByteArray("[A]\nk=\"abc\nl=1\n");
    QTest::newRow("backslash at the end") << QByteArray("[A]\nk=1\\");
    QTest::newRow("lists and quotes") << QByteArray("[A]\nk=a, \"b,c\" , d\nl=\"\"\n");
    // Lines of 1 KiB, then an entry whose escaped carriage return goes on into a comment.
    QByteArray full = "[B]\n";
    for (char key = 'a'; key < 'a' + 15; ++key)
        full += key + QByteArray("=") + QByteArray(1022, key) + '\n';
    QTest::newRow("long lines, then an escaped carriage return before a comment")
        << full + "z=" + QByteArray(1012, 'z') + "\n[A]\nk=4\\\r; a comment\nl=1\n";
    // Another encoding: bytes Qt reads as Latin-1, with zeros between them.
    const QString utf16 = QStringLiteral("\ufeff[A]\nk=1\nl=@Variant(x)\n");
    QTest::newRow("UTF-16") << QByteArray(
        reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
}

void tst_QuilSettingsText::entriesAreSplitAsQtSplitsThem()
{
    QFETCH(QByteArray, text);

    QStringList qtKeys = readByQt(text).keys();
    std::sort(qtKeys.begin(), qtKeys.end());
    QCOMPARE(keysOf(text), qtKeys);
}

void tst_QuilSettingsText::linesCoverTheTextWithTheirLineEnds_data()
{
    entriesAreSplitAsQtSplitsThem_data();
}

// A writer keeps a line whole by copying its bytes: the lines follow each other from the byte
// order mark to the end, and only the last may lack a line end.
void tst_QuilSettingsText::linesCoverTheTextWithTheirLineEnds()
{
    QFETCH(QByteArray, text);

    const QVector<Line> lines = linesOf(text);
    int at = QuilSettingsText::Reader(text).bomSize();
    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines.at(i);
        QCOMPARE(line.start, at);
        QVERIFY(line.start <= line.textStart && line.textStart <= line.textEnd
            && line.textEnd <= line.commentEnd && line.commentEnd <= line.end);
        QVERIFY(line.hasLineEnd() || i == lines.size() - 1);
        QVERIFY(!line.open || i == lines.size() - 1);
        const QByteArray before = text.left(line.start);
        QCOMPARE(line.number, 1 + before.count('\n') + before.count('\r') - before.count("\r\n"));
        at = line.end;
    }
    QCOMPARE(at, text.size());
}

void tst_QuilSettingsText::valuesAreFoundAndDecodedAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("plain") << QByteArray("[A]\ni=4\nb=true\nt=key\n");
    QTest::newRow("blanks and quotes") << QByteArray("[A]\ni = \" 4 \" \nb=\t0 \nt=\" k y \"\n");
    QTest::newRow("lists") << QByteArray("[A]\ni=1, 2\nb=\"a,b\" c , d\np=@@x, y\nt=a,b\n");
    QTest::newRow("quote left open") << QByteArray("[A]\nb=x\ni=\"4\n");
    QTest::newRow("sizes and points") << QByteArray("[A]\ns=@Size(640 480)\np=@Point(-50 30)\n");
    QTest::newRow("sizes Qt does not take in two")
        << QByteArray("[A]\ns=@Size(1  2)\np=@Point(1\t2)\n");
    QTest::newRow("a bracket inside a size") << QByteArray("[A]\ns=@Size(1)2)\n");
    QTest::newRow("beyond int") << QByteArray("[A]\ns=@Size(-5 99999999999)\ni=3000000000\n");
    QTest::newRow("escapes") << QByteArray(
        "[A]\ni=\\x34\\0062\nb=a\\tb\\qc\\\"\np=@Point(\\x31 2)\ns=\\x\nt=cl\\xe9\\x20\\\"\n");
    QTest::newRow("encoded") << QByteArray(
        "[A]\ni=@Variant(\\0\\0\\0\\x2\\xff\\xff\\xff\\xfe)\nb=@Variant(\\0\\0\\0\\x1\\x1)\n"
        "s=@Variant(\\0\\0\\0\\x15\\0\\0\\x2\\x80\\0\\0\\x1\\xe0)\n"
        "p=@Variant(\\0\\0\\0\\x19\\xff\\xff\\xff\\xce\\0\\0\\0\\x1e)\n");
    QTest::newRow("a text Qt writes with an '@'") << QByteArray("[A]\nt=@@key\n");
    QTest::newRow("a text Qt writes as bytes") << QByteArray("[A]\nt=@ByteArray(k\\xe9y)\n");
    QTest::newRow("text of the largest size")
        << "[A]\nt=" + QByteArray(QuilConstants::kSettingsTextMaxBytes, 'k') + '\n';
    QTest::newRow("a key written twice") << QByteArray("[A]\ni=1\n[B]\nx=0\n[A]\ni=2\ni=3\n");
    // Qt's lazy reading of a group would miss the group in each of these.
    QTest::newRow("a group that hides its parent") << QByteArray("[A]\ni=1\n[A\\B]\nx=2\n");
    QTest::newRow("a group after its parent") << QByteArray("[A]\ni=1\n[A\\z]\nx=2\n");
    QTest::newRow("a group between the key and its parent")
        << QByteArray("[A\\a]\nx=2\n[A]\nb=1\ns=@Size(3 4)\n[A\\q]\ny=1\n");
    QTest::newRow("keys of the general group") << QByteArray("[General]\nA\\i=3\n[A]\nb=1\n");
    QTest::newRow("a key in the general group and in its own")
        << QByteArray("[A]\ni=1\n[General]\nA\\i=3\n");
    QTest::newRow("a key in a group and in its parent")
        << QByteArray("[A\\B]\nk=1\n[A]\nB\\k=2\ni=5\n");
    QTest::newRow("a key through another group") << QByteArray("[C]\nx=1\n[A]\nb=0\n");
    QTest::newRow("UTF-8 after a byte order mark") << kBom + "[A]\ni=" + kBom
            + "4\nb=caf\xc3\xa9\ns=@Size(\xc2\xa0"
              "5 6)\nt=cl\xc3\xa9\n";
    QTest::newRow("Latin-1") << QByteArray("[A]\nb=\xe9\ns=@Size(\xa0"
                                           "5 6)\nt=cl\xe9\n");
    QTest::newRow("escaped group") << QByteArray("[%41]\ni=5\n");
    QTest::newRow("carriage returns") << QByteArray("[A]\r\ni=6\r\nb=\r\n");
    QTest::newRow("comments") << QByteArray("; c\n[A] ; d\ni=6 ; e\n;b=1\n");
    // Qt decodes these safely, and the program refuses them: they are not values of the keys'
    // types in a form Qt writes them.
    QTest::newRow("refused forms") << QByteArray("[A]\ni=@Variant(\\0\\0\\0\\x1\\x1)\n"
                                                 "s=@Point(1 2)\nb=\\x40x\np=@Size(1 2)\n"
                                                 "t=@Rect(1 2 3 4)\n");
}

// Every value the program takes for a key of its types reads as Qt reads it once it has read
// every group, and Qt finds the same keys; a value refused is one Qt finds.
void tst_QuilSettingsText::valuesAreFoundAndDecodedAsQtDoes()
{
    QFETCH(QByteArray, text);

    const QuilSettingsText::Values ours = QuilSettingsText::read(text, kValueTypes);
    const QVariantMap qt = readByQt(text);
    QStringList refused;
    for (const QuilSettingsText::Refusal& refusal : ours.refused)
        refused.append(refusal.key);
    for (auto type = kValueTypes.cbegin(); type != kValueTypes.cend(); ++type) {
        const QString& key = type.key();
        QCOMPARE(ours.values.contains(key) || refused.contains(key), qt.contains(key));
        if (ours.values.contains(key))
            QCOMPARE(ours.values.value(key), qt.value(key));
    }
    QCOMPARE(refused.isEmpty(), QTest::currentDataTag() != QLatin1String("refused forms"));
}

void tst_QuilSettingsText::valuesThatMayNotDecodeSafelyAreRefusedUndecoded_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");

    const QString size = QStringLiteral("A/s");
    const QString text = QStringLiteral("A/t");
    QTest::newRow("a polygon claiming 2^31 - 1 points for a size")
        << QByteArray("@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)") << size << "type QPolygon (71)";
    QTest::newRow("a list claiming 2^31 - 1 items for a text")
        << QByteArray("\"@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\"") << text
        << "type QStringList (11) where QString (10) is stored";
    QTest::newRow("a text claiming 2^31 - 1 bytes")
        << QByteArray("@Variant(\\0\\0\\0\\n\\x7f\\xff\\xff\\xff)") << text << "an encoded QString";
    QTest::newRow("'@' escaped") << QByteArray("\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)")
                                 << text << "type QVariantList (9)";
    QTest::newRow("an encoded item of a list")
        << QByteArray("a, @Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)") << text
        << "an encoded item of a list";
    QTest::newRow("a text longer than a key is written")
        << QByteArray(QuilConstants::kSettingsTextMaxBytes + 1, 'k') << text << "1025 bytes";
    QTest::newRow("commas longer than a size is written")
        << QByteArray(100, ',') << size << "100 bytes, more than a value of type QSize";
    QTest::newRow("a date for a size")
        << QByteArray("@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)") << size
        << "a value in a form that this key does not take";
}

// Nothing of the value is decoded: the reason names what its first bytes claim.
void tst_QuilSettingsText::valuesThatMayNotDecodeSafelyAreRefusedUndecoded()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, key);
    QFETCH(QString, reason);

    const QByteArray text = "[A]\ni=4\n\n[A]\n" + key.mid(2).toLatin1() + '=' + value + '\n';
    const QuilSettingsText::Values read = QuilSettingsText::read(text, kValueTypes);
    QCOMPARE(read.values.keys(), QStringList(QStringLiteral("A/i")));
    QCOMPARE(read.refused.size(), 1);
    QCOMPARE(read.refused.at(0).key, key);
    QCOMPARE(read.refused.at(0).line, 5);
    QVERIFY2(read.refused.at(0).reason.contains(reason), qPrintable(read.refused.at(0).reason));
}

// Only the entry of a key that Qt reads last counts: every other one goes without being decoded,
// and however often the key stands a save keeps one line of it. The lines around them stay.
void tst_QuilSettingsText::onlyTheLastEntryOfARepeatedKeyIsKept()
{
    const QByteArray unreadable = "i=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
    const QByteArray text
        = "[General]\nA\\i=5\n" + ("[A]\n" + unreadable).repeated(1000) + "[A]\ni=3\n[A\\B]\nx=1\n";
    const QuilSettingsText::Values read = QuilSettingsText::read(text, kValueTypes);
    QVERIFY(read.refused.isEmpty());
    QCOMPARE(read.repeated.size(), 1);
    QCOMPARE(read.repeated.at(0).key, QStringLiteral("A/i"));
    QCOMPARE(read.repeated.at(0).count, 1002);
    QCOMPARE(read.values.value(QStringLiteral("A/i")), QVariant(QStringLiteral("3")));

    const QuilSettingsText::Written written
        = QuilSettingsText::withValues(text, {{QStringLiteral("A/i"), 4}}, QStringList());
    QCOMPARE(written.text,
        "[General]\n" + QByteArray("[A]\n").repeated(1000) + "[A]\ni=4\n[A\\B]\nx=1\n");
    QCOMPARE(written.repeated.size(), 1);
    QCOMPARE(written.repeated.at(0).count, 1002);
}

void tst_QuilSettingsText::writtenValuesReadBackAndLinesOfOthersStayByteForByte_data()
{
    QTest::addColumn<QByteArray>("text");
    // Qt's reader may read the text: its values decode safely.
    QTest::addColumn<bool>("qtReads");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("values only") << QByteArray("[A]\nb=false\ni=1\np=@Point(1 2)\ns=@Size(3 4)\n")
                                 << true;
    QTest::newRow("other entries in the group and after it")
        << QByteArray("[A]\nx=caf\xc3\xa9\ni=1\n\n[C]\ny = \"q, r\" \ngone=1\n") << true;
    // As Qt writes a window's geometry, a rectangle, a non-ASCII text and a text beginning with
    // '@'.
    QTest::newRow("forms Qt writes")
        << QByteArray("[OtherTool]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3)\n"
                      "name=caf\\xe9\nhome=@@home\nrect=@Rect(0 0 10 10)\nplain=ok\n[A]\ni=1\n")
        << true;
    QTest::newRow("forms Qt writes, in a group of the program")
        << QByteArray("[A]\ni=1\ngeometry=@ByteArray(\\x1\\xd9)\nname=caf\\xe9\n") << true;
    QTest::newRow("a line of 100 KB") << "[Other]\nrecent=" + QByteArray(100000, 'r') + "\n[A]\n"
                                      << true;
    QByteArray keys = "[Z]\n";
    for (int i = 0; i < 65536; ++i)
        keys += 'a' + QByteArray::number(i).rightJustified(5, '0') + "=@x\n";
    QTest::newRow("a key written twice past 65 536 other keys") << keys + "[Y]\nX=old\nX=@new\n"
                                                                << true;
    QTest::newRow("a key of others written twice in a group")
        << QByteArray("[Y]\nX=old\nX=@new\n[A]\ni=1\n") << true;
    QTest::newRow("a key of others in the general group and in its own")
        << QByteArray("[General]\nB\\k=1\n[B]\nk=@x\n") << true;
    QTest::newRow("a key of others in its own group and in the general one")
        << QByteArray("[B]\nk=1\n[General]\nB\\k=2\n") << true;
    QTest::newRow("escaped '@' values and a key of 5000 bytes") << "[B]\n"
            + QByteArray("k=\\x40\n").repeated(50) + "\x01k=@\n" + QByteArray(5000, 'x')
            + "=1\n" << true;
    QTest::newRow("a group of 2.8 million characters and a thousand comments")
        << "[A]\ni=2\n[" + QByteArray("%41").repeated(1000000) + "]\nk=1\n[B]\nl=1\n"
            + QByteArray("; comment of others\n").repeated(1000) + "[C]\nmm=1\n"
        << true;
    QTest::newRow("lists nested 200 000 deep under another key") << "[Other]\nKey=@Variant("
            + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(200000)
            + "\\0\\0\\0\\x2\\0\\0\\0\\x1)\n" << false;
    QTest::newRow("octal escapes Qt reads as a polygon of 2^31 - 1 points")
        << QByteArray("[Other]\nKey=\\100Variant(\\0\\0\\0\\107\\177\\377\\377\\377)\n") << false;
    QTest::newRow("byte order mark") << kBom + "k=1\n[A]\ni=2\n[C]\ny=cr\xc3\xa8me\n" << true;
    QTest::newRow("byte order mark alone") << kBom << true;
    QTest::newRow("byte order mark, an encoded value first") << kBom + "x=@y\nk=2\n" << true;
    QTest::newRow("group written twice") << QByteArray("[A]\ni=1\n[B]\nz=2\n[A]\nw=3\n") << true;
    QTest::newRow("a key written twice") << QByteArray("[A]\ni=1\n\n[A]\ni=2\nz=1\n") << true;
    // Open lines: whatever followed them would join them.
    QTest::newRow("a quote left open at the end")
        << QByteArray("[A]\ni=1\n[Other]\nk=\"abc") << true;
    QTest::newRow("a quote left open over the last line end")
        << QByteArray("[C]\ny=1\n[Other]\nk=\"abc\n") << true;
    QTest::newRow("a quote left open in a group of the program")
        << QByteArray("[A]\nb=true\nx=\"open\n") << true;
    QTest::newRow("a backslash at the end of the general group")
        << QByteArray("Other=abc\\") << true;
    QTest::newRow("an escaped line end at the end") << QByteArray("[C]\ny=1\n[D]\nx=a\\\n") << true;
    QTest::newRow("a quote left open after a byte order mark and a comment")
        << kBom + "; c\r\n[Other]\r\nk=\"abc" << true;
    QTest::newRow("a backslash at the end of the general group after a byte order mark")
        << kBom + "; c\r\nOther=abc\\" << true;
    QTest::newRow("the program's key left open after a byte order mark and a comment")
        << kBom + "; c\nA\\s=\"700 500" << true;
    QTest::newRow("no line break at the end") << QByteArray("[C]\ny=1") << true;
    QTest::newRow("a comment at the end") << QByteArray("[D]\ny=1\n; the end") << true;
    QTest::newRow("a header of 100 KB at the end, without a line end")
        << "[C]\ny=1\n[" + QByteArray(100000, 'H') + ']' << true;
    QTest::newRow("key of the general group") << QByteArray("g=1\n[C]\ny=2\n") << true;
    QTest::newRow("comments and carriage returns")
        << QByteArray("; shared with another tool\r\n# a comment\r\n\r\n[A]\r\n; inside\r\n"
                      "i=1 ; one\r\nx=caf\xc3\xa9\r\n\r\n[D]\r\ny=2\r\n")
        << true;
    QTest::newRow("lone carriage returns") << QByteArray("[Other]\rk=1\r\r[A]\ri=1\r; c\r") << true;
    QTest::newRow("a group below a key of its parent")
        << QByteArray("[A]\nb=true\n[A\\B]\nz=1\n") << true;
    QTest::newRow("a group above the keys of its parent")
        << QByteArray("[A]\nb=true\n[A\\z]\nz=1\n") << true;
    QTest::newRow("the program's keys in another group's place")
        << QByteArray("[General]\nA\\i=3\n[A\\B]\nz=1\n[A]\nb=true\n") << true;
    QTest::newRow("escaped carriage return before a comment")
        << QByteArray("[D]\ny=a\\\r;c\n[D\\E]\nz=b\\\r; d") << true;
    QTest::newRow("a removed key between blank lines")
        << QByteArray("[C]\ny=1\n\n\ngone=1\n\n\nz=2\n") << true;
    QTest::newRow("escaped carriage return and line feed before a comment")
        << QByteArray("[A]\nz=a\\\r\n;c\ni=1\n") << true;
    // The key in the general group goes: the line after it must not begin the text, where its
    // bytes would read as a byte order mark and every value as UTF-8.
    QTest::newRow("a line beginning with a byte order mark after a key of the general group")
        << "C\\gone=3\n" + kBom + "x\n[D]\ny=caf\xe9\n"
        << true;
}

// A save: the program's values are written as Qt writes them and read back as they were set, by
// Qt and by the program; every other line stays byte for byte in its place, whatever it holds,
// and Qt reads every key of others as it did; a removed key goes, and saving again changes
// nothing.
void tst_QuilSettingsText::writtenValuesReadBackAndLinesOfOthersStayByteForByte()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, qtReads);

    const QuilSettingsText::Written written
        = QuilSettingsText::withValues(text, kWrittenValues, kRemoved);
    QCOMPARE(written.failure, QString());
    QCOMPARE(written.text.startsWith(kBom), text.startsWith(kBom));
    if (allLineEndsAreCrLf(text) && text.contains('\n'))
        QVERIFY2(allLineEndsAreCrLf(written.text), written.text.left(3000).constData());
    const QString notKept
        = SettingsLines::notKept(text, written.text, kWrittenValues.keys(), kRemoved);
    QVERIFY2(notKept.isEmpty(), qPrintable(notKept));

    const QHash<QString, int> types = writtenTypes();
    const QuilSettingsText::Values ours = QuilSettingsText::read(written.text, types);
    QVERIFY(ours.refused.isEmpty() && ours.repeated.isEmpty());
    for (auto value = kWrittenValues.cbegin(); value != kWrittenValues.cend(); ++value) {
        QVariant read = ours.values.value(value.key());
        QVERIFY(read.convert(value->userType()));
        QCOMPARE(read, *value);
    }
    if (qtReads) {
        QVariantMap qt = readByQt(written.text);
        for (auto value = kWrittenValues.cbegin(); value != kWrittenValues.cend(); ++value) {
            QCOMPARE(qt.value(value.key()), ours.values.value(value.key()));
            qt.remove(value.key());
        }
        QVariantMap original = readByQt(text);
        for (const QString& key : types.keys() + kRemoved)
            original.remove(key);
        QCOMPARE(qt, original);
    }

    const QuilSettingsText::Written again
        = QuilSettingsText::withValues(written.text, kWrittenValues, kRemoved);
    QCOMPARE(again.text, written.text);
}

void tst_QuilSettingsText::programLinesAreWrittenWhereTheyStood_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("as Qt writes a file")
        << QByteArray("[A]\nb=true\ni=1\np=@Point(1 2)\ns=@Size(3 4)\n")
        << QByteArray("[A]\nb=false\ni=-7\np=@Point(-1 2)\ns=@Size(640 480)\n\n[New]\nn=5\n");
    QTest::newRow("a key missing, comments and blank lines after the group")
        << QByteArray("[A]\r\ni=1 ; one\r\n; about B\r\n\r\n[B]\r\nz=1\r\n")
        << QByteArray("[A]\r\ni=-7 ; one\r\nb=false\r\np=@Point(-1 2)\r\ns=@Size(640 480)\r\n"
                      "; about B\r\n\r\n[B]\r\nz=1\r\n\r\n[New]\r\nn=5\r\n");
    QTest::newRow("blanks, quotes and escaped keys")
        << QByteArray("[A]\n  i = \"1\" \n%62=\\x74rue\n")
        << QByteArray(
               "[A]\n  i = -7 \n%62=false\np=@Point(-1 2)\ns=@Size(640 480)\n\n[New]\nn=5\n");
    QTest::newRow("a group written in two parts, and a sub-group")
        << QByteArray("[ A ]\ni=1\n[A\\B]\nz=1\n[A]\nb=true\n")
        << QByteArray("[ A ]\ni=-7\n[A\\B]\nz=1\n[A]\nb=false\np=@Point(-1 2)\n"
                      "s=@Size(640 480)\n\n[New]\nn=5\n");
    QTest::newRow("a group without its bracket, and others after it")
        << QByteArray("[  A \ni=1\n[B\n[C\nl=2\n")
        << QByteArray("[  A \ni=-7\nb=false\np=@Point(-1 2)\ns=@Size(640 480)\n[B\n[C\nl=2\n\n"
                      "[New]\nn=5\n");
    // The keys the general group holds are written there, and the group's missing one after
    // them; a key that stands twice is written over where Qt reads it.
    QTest::newRow("keys as paths in the general group")
        << QByteArray("[General]\nA\\b=true\nA\\s=@Size(820 610)\n[Other]\nk=1\n")
        << QByteArray("[General]\nA\\b=false\nA\\s=@Size(640 480)\nA\\i=-7\n"
                      "A\\p=@Point(-1 2)\n[Other]\nk=1\n\n[New]\nn=5\n");
    QTest::newRow("keys as paths in the general group, one also in its own group")
        << QByteArray("[General]\nA\\b=true\nA\\s=@Size(820 610)\nA\\i=1\n[A]\ni=2\n[Other]\nk=1\n")
        << QByteArray("[General]\nA\\b=false\nA\\s=@Size(640 480)\n[A]\ni=-7\n"
                      "p=@Point(-1 2)\n[Other]\nk=1\n\n[New]\nn=5\n");
    QTest::newRow("keys in the general group with comments, one that goes")
        << QByteArray("A\\i=1 ; one\nC\\gone=1 ; gone\n[B]\nz=1")
        << QByteArray("A\\i=-7 ; one\nA\\b=false\nA\\p=@Point(-1 2)\nA\\s=@Size(640 480)\n"
                      "; gone\n[B]\nz=1\n\n[New]\nn=5\n");
    QTest::newRow("a group without entries")
        << QByteArray("[A]\n\n[New]\n; none yet\n")
        << QByteArray("[A]\nb=false\ni=-7\np=@Point(-1 2)\ns=@Size(640 480)\n\n[New]\n"
                      "n=5\n; none yet\n");
    QTest::newRow("a group's header last, without a line end")
        << QByteArray("[B]\nz=1\n[New]")
        << QByteArray("[B]\nz=1\n[New]\nn=5\n\n[A]\nb=false\ni=-7\np=@Point(-1 2)\n"
                      "s=@Size(640 480)\n");
    // Groups added before the part that a line left open at the end stands in: after it they
    // would join its value.
    QTest::newRow("a quote left open at the end")
        << QByteArray("[A]\ni=1\n[Other]\nk=\"abc")
        << QByteArray("[A]\ni=-7\nb=false\np=@Point(-1 2)\ns=@Size(640 480)\n\n[New]\nn=5\n"
                      "[Other]\nk=\"abc");
    QTest::newRow("a backslash at the end of the general group")
        << QByteArray("; c\r\nOther=abc\\")
        << QByteArray("; c\r\n\r\n[A]\r\nb=false\r\ni=-7\r\np=@Point(-1 2)\r\ns=@Size(640 480)"
                      "\r\n\r\n[New]\r\nn=5\r\n\r\n[General]\r\nOther=abc\\");
    QTest::newRow("a quote left open in a group of the program")
        << QByteArray("[B]\nz=1\n[A]\nb=true\nx=\"open")
        << QByteArray("[B]\nz=1\n\n[New]\nn=5\n[A]\nb=false\ni=-7\np=@Point(-1 2)\n"
                      "s=@Size(640 480)\nx=\"open");
    QTest::newRow("the program's key left open at the end")
        << QByteArray("[A]\ni=\"1")
        << QByteArray("[A]\ni=-7\nb=false\np=@Point(-1 2)\ns=@Size(640 480)\n\n[New]\nn=5\n");
    // An entry of the program that takes in lines after it stays as it stands with them: its
    // group's keys go after the header, and groups added go before the part it stands in when it
    // is left open at the end.
    QTest::newRow("the program's key left open over lines of others")
        << QByteArray("[A]\ni=\"1\n[Other]\nk=2\n")
        << QByteArray("[New]\nn=5\n[A]\nb=false\np=@Point(-1 2)\ns=@Size(640 480)\ni=\"1\n"
                      "[Other]\nk=2\n");
    QTest::newRow("the program's key with a line-end backslash before a header of others")
        << QByteArray("[A]\nb=true\\\n[Other]\nx=1\n")
        << QByteArray("[A]\ni=-7\np=@Point(-1 2)\ns=@Size(640 480)\nb=true\\\n[Other]\nx=1\n"
                      "\n[New]\nn=5\n");
    QTest::newRow("a removed key left open at the end")
        << QByteArray("[A]\ni=1\n[C]\ngone=\"1")
        << QByteArray("[A]\ni=-7\nb=false\np=@Point(-1 2)\ns=@Size(640 480)\n[C]\n\n[New]\n"
                      "n=5\n");
    QTest::newRow("lone carriage returns")
        << QByteArray("[Other]\rk=1\r[A]\ri=1")
        << QByteArray("[Other]\rk=1\r[A]\ri=-7\rb=false\rp=@Point(-1 2)\rs=@Size(640 480)\r\r"
                      "[New]\rn=5\r");
}

// The program's keys stand where the file held them, each as Qt writes its value; keys missing
// go after the last of their group's entries, groups missing at the end; nothing else changes.
void tst_QuilSettingsText::programLinesAreWrittenWhereTheyStood()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    const QuilSettingsText::Written written
        = QuilSettingsText::withValues(text, kWrittenValues, kRemoved);
    QCOMPARE(written.text, expected);
    QCOMPARE(written.failure, QString());
}

// The first line after a byte order mark takes the mark into its key: when it is an entry left
// open to the end, nothing may stand after it or before it, and the save says so.
void tst_QuilSettingsText::lineOpenToTheEndAfterAByteOrderMarkLeavesNoPlace()
{
    const QByteArray text = kBom + "x=\"abc";
    const QuilSettingsText::Written written
        = QuilSettingsText::withValues(text, kWrittenValues, kRemoved);
    QVERIFY(written.text.isEmpty());
    QVERIFY2(written.failure.contains(QLatin1String("left open")), qPrintable(written.failure));
    QCOMPARE(readByQt(text).keys(), QStringList(QString::fromLatin1(kBom + "x")));

    // With nothing to add, nothing needs a place.
    QCOMPARE(QuilSettingsText::withValues(text, {}, kRemoved).text, text);
}

QTEST_GUILESS_MAIN(tst_QuilSettingsText)
#include "tst_quilsettingstext.moc"
