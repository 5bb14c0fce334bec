#include "QuilConstants.h"
#include "QuilSettingsText.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using Line = QuilSettingsText::Line;

// The text is read as Qt's INI reader reads a file once it has read every group of it; texts
// without encoded values are safe for Qt to read, so its own reading is the reference.
class tst_QuilSettingsText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void entriesAreSplitAsQtSplitsThem_data();
    void entriesAreSplitAsQtSplitsThem();
    void linesCoverTheTextWithTheirLineEnds_data();
    void linesCoverTheTextWithTheirLineEnds();
    void checkedTextReadsAsTheOriginal_data();
    void checkedTextReadsAsTheOriginal();
    void refusedLinesAreCutAndTheRestStays();
    void groupWithoutBracketKeepsItsName();
    void refusalsAreCountedPastTheFirstFew();
    void onlyTheLastEntryOfARepeatedKeyIsKept();
    void keyOfOthersKeepsOnlyTheEntryQtReads_data();
    void keyOfOthersKeepsOnlyTheEntryQtReads();
    void linesOfOthersAreKeptWithinTheirBudget();
    void valuesAreFoundAndDecodedAsQtDoes_data();
    void valuesAreFoundAndDecodedAsQtDoes();
    void writtenValuesReadBackAndOtherLinesStay_data();
    void writtenValuesReadBackAndOtherLinesStay();
    void programLinesAreWrittenWhereTheyStood_data();
    void programLinesAreWrittenWhereTheyStood();

private:
    // Qt's reading of the whole text: every key with its value.
    QVariantMap readByQt(const QByteArray& text);
    QString writeFile(const QByteArray& text);

    QTemporaryDir m_dir;
    int m_files = 0;
};

namespace {

const QByteArray kBom("\xef\xbb\xbf");

const QHash<QString, int> kTypes {{QStringLiteral("A/k"), QMetaType::Int}};

// A key of each type the program stores.
const QHash<QString, int> kValueTypes {{QStringLiteral("A/s"), QMetaType::QSize},
    {QStringLiteral("A/p"), QMetaType::QPoint}, {QStringLiteral("A/i"), QMetaType::Int},
    {QStringLiteral("A/b"), QMetaType::Bool}};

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

QByteArray bytesOf(const QByteArray& text, const Line& line)
{
    return text.mid(line.start, line.end - line.start);
}

bool allLineEndsAreCrLf(const QByteArray& text)
{
    return text.count('\n') == text.count("\r\n") && text.count('\r') == text.count("\r\n");
}

// Text that the rows of the written values share: the program's keys of each type and one of a
// new group, and a removed key.
const QMap<QString, QVariant> kWrittenValues {{QStringLiteral("A/b"), false},
    {QStringLiteral("A/i"), -7}, {QStringLiteral("A/p"), QPoint(-1, 2)},
    {QStringLiteral("A/s"), QSize(640, 480)}, {QStringLiteral("New/n"), 5}};
const QStringList kRemoved {QStringLiteral("C/gone")};

QHash<QString, int> writtenTypes()
{
    QHash<QString, int> types = kValueTypes;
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
    // Lines of others fill what is kept of them but 7 bytes (15 of 1024, "[B]" and one of
    // 1014): the comment after the program's entry is not kept, and the line after it stays a
    // line of its own.
    QByteArray full = "[B]\n";
    for (char key = 'a'; key < 'a' + 15; ++key)
        full += key + QByteArray("=") + QByteArray(1022, key) + '\n';
    QTest::newRow("escaped carriage return before a comment not kept")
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
        const QByteArray before = text.left(line.start);
        QCOMPARE(line.number, 1 + before.count('\n') + before.count('\r') - before.count("\r\n"));
        at = line.end;
    }
    QCOMPARE(at, text.size());
}

void tst_QuilSettingsText::checkedTextReadsAsTheOriginal_data()
{
    entriesAreSplitAsQtSplitsThem_data();
}

// What stays reads as it did, and only refused lines go.
void tst_QuilSettingsText::checkedTextReadsAsTheOriginal()
{
    QFETCH(QByteArray, text);

    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    const QVariantMap original = readByQt(text);
    const QVariantMap kept = readByQt(checked.text);
    for (auto value = kept.cbegin(); value != kept.cend(); ++value)
        QCOMPARE(value.value(), original.value(value.key()));
    if (checked.refusedCount == 0)
        QCOMPARE(kept.keys(), original.keys());
}

void tst_QuilSettingsText::refusedLinesAreCutAndTheRestStays()
{
    const QByteArray text = "[A]\nk=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n"
                            "[B]\nl=x@y\nm=\\x40z\n; about n\nn=plain, \\\"quoted\\\"\n"
                            "[A]\nk=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    // The earlier entry of A/k does not count; the one that does is refused, and its group
    // keeps nothing else.
    QCOMPARE(checked.text, QByteArray("[B]\n; about n\nn=plain, \\\"quoted\\\"\n"));
    QVERIFY(!readByQt(checked.text).contains(QStringLiteral("A/k")));
    QCOMPARE(checked.refusedCount, 3);
    QCOMPARE(checked.refused.at(0).what, QStringLiteral("value B/l"));
    QCOMPARE(checked.refused.at(0).line, 4);
    QVERIFY(!checked.refused.at(0).programKey);
    QCOMPARE(checked.refused.at(1).what, QStringLiteral("value B/m"));
    QCOMPARE(checked.refused.at(2).what, QStringLiteral("value A/k"));
    QCOMPARE(checked.refused.at(2).line, 9);
    QVERIFY(checked.refused.at(2).programKey);
    QVERIFY2(checked.refused.at(2).reason.contains(QLatin1String("type QPolygon (71)")),
        qPrintable(checked.refused.at(2).reason));
    QCOMPARE(checked.repeated.size(), 1);
    QCOMPARE(checked.repeated.at(0).key, QStringLiteral("A/k"));
    QCOMPARE(checked.repeated.at(0).count, 2);
}

// The program's group headers are written as Qt writes them, closed; those of others stay as
// written, and each keeps its name.
void tst_QuilSettingsText::groupWithoutBracketKeepsItsName()
{
    const QByteArray text = "[  A \nk=1\n[B\n[C\nl=2\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    QCOMPARE(checked.text, QByteArray("[A]\nk=1\n[B\n[C\nl=2\n"));
    QCOMPARE(readByQt(checked.text), readByQt(text));
}

void tst_QuilSettingsText::refusalsAreCountedPastTheFirstFew()
{
    QByteArray text = "[A]\n";
    for (int i = 0; i < 50; ++i)
        text += "k" + QByteArray::number(i) + "=\\x40\n";
    text += QByteArray("\x01k=@\n") + QByteArray(5000, 'x') + "=1\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    QCOMPARE(checked.refusedCount, 52);
    QVERIFY(checked.refused.size() < 52);
    // Shown keys are printable and short.
    for (const QuilSettingsText::Refusal& refusal : checked.refused) {
        QVERIFY(refusal.what.size() <= 89);
        for (const QChar c : refusal.what)
            QVERIFY(c.isPrint());
    }
}

// Only the entry of a key that Qt reads last counts: every other one goes, without being
// decoded, and however often the key stands the text keeps one line of it.
void tst_QuilSettingsText::onlyTheLastEntryOfARepeatedKeyIsKept()
{
    const QByteArray unreadable = "k=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
    const QByteArray text
        = "[General]\nA\\k=5\n" + ("[A]\n" + unreadable).repeated(1000) + "[A]\nk=3\n[A\\B]\nx=1\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    QCOMPARE(checked.refusedCount, 0);
    QCOMPARE(checked.repeated.size(), 1);
    QCOMPARE(checked.repeated.at(0).count, 1002);
    QCOMPARE(checked.text, QByteArray("[General]\n[A]\nk=3\n[A\\B]\nx=1\n"));
    QCOMPARE(QuilSettingsText::values(checked.text, kTypes).value(QStringLiteral("A/k")),
        QVariant(QStringLiteral("3")));

    const QuilSettingsText::Checked written
        = QuilSettingsText::withValues(text, kTypes, {{QStringLiteral("A/k"), 4}}, QStringList());
    QCOMPARE(written.text, QByteArray("[General]\n[A]\nk=4\n[A\\B]\nx=1\n"));
}

void tst_QuilSettingsText::keyOfOthersKeepsOnlyTheEntryQtReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("refused");

    QTest::newRow("written twice in a group")
        << QByteArray("[B]\nk=1\nk=2\n") << QByteArray("[B]\nk=2\n") << 1;
    QTest::newRow("the one read refused: left open at the end")
        << QByteArray("[B]\nk=1\n[C]\nm=1\n[B]\nk=\"open") << QByteArray("[B]\n[C]\nm=1\n[B]\n")
        << 2;
    QTest::newRow("in the general group and in its own, the one read refused")
        << QByteArray("[General]\nB\\k=1\n[B]\nk=@x\n") << QByteArray("[General]\n[B]\n") << 2;
    QTest::newRow("in its own group before the general one, the one read refused")
        << QByteArray("[B]\nk=@x\n[General]\nB\\k=1\n") << QByteArray("[B]\n[General]\n") << 2;
    QTest::newRow("in the general group after its own, the one read kept")
        << QByteArray("[B]\nk=1\n[General]\nB\\k=2\n") << QByteArray("[B]\nk=1\n[General]\n") << 1;
}

// Another entry of a key stands in for the one Qt reads when that one goes: so only the one Qt
// reads is kept, each other one said, and the key reads as it did or not at all.
void tst_QuilSettingsText::keyOfOthersKeepsOnlyTheEntryQtReads()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QFETCH(int, refused);

    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    QCOMPARE(checked.text, expected);
    QCOMPARE(checked.refusedCount, refused);
    const QVariantMap original = readByQt(text);
    const QVariantMap kept = readByQt(checked.text);
    for (auto value = kept.cbegin(); value != kept.cend(); ++value)
        QCOMPARE(*value, original.value(value.key()));
}

// Lines of others are kept up to a size each and in all: group headers, comments and blank
// lines count as entries do, so that the file written stays small whatever the file read.
void tst_QuilSettingsText::linesOfOthersAreKeptWithinTheirBudget()
{
    // A group whose name unescapes to more than 2.8 million characters, with an entry.
    const QByteArray longHeader = '[' + QByteArray("%41").repeated(1000000) + "]\nk=1\n";
    // 19 bytes without its line end, which does not count.
    const QByteArray comment = "; comment of others";
    const QByteArray text = "[A]\nk=2\n" + longHeader + "[B]\nl=1\n"
        + (comment + '\n').repeated(1000) + "[C]\nmm=1\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    // "[B]" and "l=1" take 6 bytes; the comments fill the rest exactly.
    const int keptComments = (QuilConstants::kForeignLinesMaxBytes - 6) / comment.size();
    QCOMPARE(6 + keptComments * comment.size(), QuilConstants::kForeignLinesMaxBytes);
    QVERIFY(checked.text.size() <= QuilConstants::kForeignLinesMaxBytes + keptComments + 100);
    QVERIFY(checked.text.startsWith("[A]\nk=2\n[B]\nl=1\n" + comment + '\n'));
    // The long group goes with its line, the comments beyond the budget go, each said, and so
    // does the group after them, with its line.
    QCOMPARE(checked.refused.at(0).what, QStringLiteral("group ") + QString(80, 'A') + "...");
    QVERIFY(checked.refused.at(0).reason.contains(QLatin1String("with its lines")));
    QCOMPARE(checked.refused.at(1).what, QStringLiteral("comment"));
    QVERIFY2(checked.refused.at(1).reason.contains(QLatin1String("beyond the 16384 bytes")),
        qPrintable(checked.refused.at(1).reason));
    QCOMPARE(checked.refusedCount, 1 + (1000 - keptComments) + 1);
    const QVariantMap kept = readByQt(checked.text);
    QCOMPARE(kept.value(QStringLiteral("A/k")), QVariant(QStringLiteral("2")));
    QCOMPARE(kept.value(QStringLiteral("B/l")), QVariant(QStringLiteral("1")));
    QVERIFY(!kept.contains(QStringLiteral("C/mm")));
}

void tst_QuilSettingsText::valuesAreFoundAndDecodedAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("plain") << QByteArray("[A]\ni=4\nb=true\n");
    QTest::newRow("blanks and quotes") << QByteArray("[A]\ni = \" 4 \" \nb=\t0 \n");
    QTest::newRow("lists") << QByteArray("[A]\ni=1, 2\nb=\"a,b\" c , d\np=@@x, y\n");
    QTest::newRow("quote left open") << QByteArray("[A]\nb=x\ni=\"4\n");
    QTest::newRow("sizes and points") << QByteArray("[A]\ns=@Size(640 480)\np=@Point(-50 30)\n");
    QTest::newRow("sizes Qt does not take in two")
        << QByteArray("[A]\ns=@Size(1  2)\np=@Point(1\t2)\n");
    QTest::newRow("a bracket inside a size") << QByteArray("[A]\ns=@Size(1)2)\n");
    QTest::newRow("beyond int") << QByteArray("[A]\ns=@Size(-5 99999999999)\ni=3000000000\n");
    QTest::newRow("escapes") << QByteArray(
        "[A]\ni=\\x34\\0062\nb=a\\tb\\qc\\\"\np=@Point(\\x31 2)\ns=\\x\n");
    QTest::newRow("encoded") << QByteArray(
        "[A]\ni=@Variant(\\0\\0\\0\\x2\\xff\\xff\\xff\\xfe)\nb=@Variant(\\0\\0\\0\\x1\\x1)\n"
        "s=@Variant(\\0\\0\\0\\x15\\0\\0\\x2\\x80\\0\\0\\x1\\xe0)\n"
        "p=@Variant(\\0\\0\\0\\x19\\xff\\xff\\xff\\xce\\0\\0\\0\\x1e)\n");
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
              "5 6)\n";
    QTest::newRow("Latin-1") << QByteArray("[A]\nb=\xe9\ns=@Size(\xa0"
                                           "5 6)\n");
    QTest::newRow("escaped group") << QByteArray("[%41]\ni=5\n");
    QTest::newRow("carriage returns") << QByteArray("[A]\r\ni=6\r\nb=\r\n");
    QTest::newRow("comments") << QByteArray("; c\n[A] ; d\ni=6 ; e\n;b=1\n");
    QTest::newRow("refused forms") << QByteArray("[A]\ni=@Variant(\\0\\0\\0\\x1\\x1)\n"
                                                 "s=@Point(1 2)\nb=\\x40x\np=@Size(1 2)\n");
}

// Every value that the check lets through for a key of the program's types reads as Qt reads it
// once it has read every group, and Qt finds the same keys.
void tst_QuilSettingsText::valuesAreFoundAndDecodedAsQtDoes()
{
    QFETCH(QByteArray, text);

    const QByteArray checked = QuilSettingsText::check(text, kValueTypes).text;
    const QHash<QString, QVariant> ours = QuilSettingsText::values(checked, kValueTypes);
    const QVariantMap qt = readByQt(checked);
    for (auto type = kValueTypes.cbegin(); type != kValueTypes.cend(); ++type) {
        const QString& key = type.key();
        QCOMPARE(ours.value(key), qt.value(key));
        QCOMPARE(ours.contains(key), qt.contains(key));
    }
}

void tst_QuilSettingsText::writtenValuesReadBackAndOtherLinesStay_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("values only") << QByteArray("[A]\nb=false\ni=1\np=@Point(1 2)\ns=@Size(3 4)\n");
    QTest::newRow("other entries in the group and after it")
        << QByteArray("[A]\nx=caf\xc3\xa9\ni=1\n\n[C]\ny = \"q, r\" \ngone=1\n");
    QTest::newRow("byte order mark") << kBom + "k=1\n[A]\ni=2\n[C]\ny=cr\xc3\xa8me\n";
    QTest::newRow("byte order mark alone") << kBom;
    QTest::newRow("byte order mark before a refused line") << kBom + "x=@y\nk=2\n";
    QTest::newRow("group written twice") << QByteArray("[A]\ni=1\n[B]\nz=2\n[A]\nw=3\n");
    QTest::newRow("a key written twice") << QByteArray("[A]\ni=1\n\n[A]\ni=2\nz=1\n");
    QTest::newRow("a value left open at the end") << QByteArray("[C]\ny=1\n[A]\nx=\"open\n");
    QTest::newRow("an escape at the end") << QByteArray("[C]\ny=1\n[D]\nx=a\\");
    QTest::newRow("no line break at the end") << QByteArray("[C]\ny=1");
    QTest::newRow("a comment at the end") << QByteArray("[D]\ny=1\n; the end");
    QTest::newRow("key of the general group") << QByteArray("g=1\n[C]\ny=2\n");
    QTest::newRow("comments and carriage returns")
        << QByteArray("; shared with another tool\r\n# a comment\r\n\r\n[A]\r\n; inside\r\n"
                      "i=1 ; one\r\nx=caf\xc3\xa9\r\n\r\n[D]\r\ny=2\r\n");
    QTest::newRow("a group below a key of its parent") << QByteArray("[A]\nb=true\n[A\\B]\nz=1\n");
    QTest::newRow("a group above the keys of its parent")
        << QByteArray("[A]\nb=true\n[A\\z]\nz=1\n");
    QTest::newRow("the program's keys in another group's place")
        << QByteArray("[General]\nA\\i=3\n[A\\B]\nz=1\n[A]\nb=true\n");
    // Written after the lines below, the program's groups would join them as Qt reads them.
    QTest::newRow("byte order mark, comment, open quote") << kBom + "; c\nA\\s=\"700 500";
    QTest::newRow("escaped carriage return before a comment")
        << QByteArray("[D]\ny=a\\\r;c\n[D\\E]\nz=b\\\r; d");
    // A save adds a line end to the last line, and takes out the line between two runs of
    // blank lines: saving again keeps and refuses the same lines.
    QTest::newRow("a line of others of the largest size at the end, without a line end")
        << "[C]\ny=1\n[" + QByteArray(QuilConstants::kForeignLineMaxBytes - 2, 'H') + ']';
    QTest::newRow("a removed key between blank lines")
        << QByteArray("[C]\ny=1\n\n\ngone=1\n\n\nz=2\n");
    QTest::newRow("escaped carriage return and line feed before a comment")
        << QByteArray("[A]\nz=a\\\r\n;c\ni=1\n");
    // The key in the general group goes: the line after it must not begin the text, where its
    // bytes would read as a byte order mark and every value as UTF-8.
    QTest::newRow("a line beginning with a byte order mark after a key of the general group")
        << "A\\i=3\n" + kBom + "x\n[D]\ny=caf\xe9\n";
}

// A save: the program's values are written as Qt writes them and read back as they were set, by
// Qt and by the program, every line of others stays byte for byte in its place, a removed key
// goes, and saving again changes nothing.
void tst_QuilSettingsText::writtenValuesReadBackAndOtherLinesStay()
{
    QFETCH(QByteArray, text);

    const QHash<QString, int> types = writtenTypes();
    const QuilSettingsText::Checked written
        = QuilSettingsText::withValues(text, types, kWrittenValues, kRemoved);
    QCOMPARE(written.text.startsWith(kBom), text.startsWith(kBom));
    if (allLineEndsAreCrLf(text) && text.contains('\n'))
        QVERIFY2(allLineEndsAreCrLf(written.text), written.text.constData());

    const QHash<QString, QVariant> ours = QuilSettingsText::values(written.text, types);
    const QVariantMap qt = readByQt(written.text);
    for (auto value = kWrittenValues.cbegin(); value != kWrittenValues.cend(); ++value) {
        QVariant read = qt.value(value.key());
        QVERIFY(read.convert(value->userType()));
        QCOMPARE(read, *value);
        QCOMPARE(ours.value(value.key()), qt.value(value.key()));
    }
    QVERIFY(!qt.contains(QStringLiteral("C/gone")));

    // Lines of others, in their order: every one not refused stays as written, blank lines after
    // another line of others that stays; Qt reads their entries as it reads them in the checked
    // text.
    QVector<int> refusedLines;
    for (const QuilSettingsText::Refusal& refusal : written.refused)
        refusedLines.append(refusal.line);
    QCOMPARE(written.refusedCount, refusedLines.size());
    int at = 0;
    bool otherStays = true;
    for (const Line& line : linesOf(text)) {
        const bool programs = (line.kind == Line::Kind::Entry
                                  && (types.contains(line.key) || kRemoved.contains(line.key)))
            || (line.kind == Line::Kind::Header
                && QStringList({"A/", "C/", "New/"}).contains(line.group));
        const bool blankAfterAnother = line.kind == Line::Kind::Blank && !otherStays;
        otherStays = !programs && !refusedLines.contains(line.number);
        if (!otherStays || blankAfterAnother)
            continue;
        const int found = written.text.indexOf(bytesOf(text, line), at);
        QVERIFY2(found >= 0,
            qPrintable(QStringLiteral("line %1 of %2")
                           .arg(line.number)
                           .arg(QString::fromLatin1(written.text.toPercentEncoding()))));
        at = found + line.end - line.start;
    }
    const QVariantMap checked = readByQt(QuilSettingsText::check(text, types).text);
    for (auto value = checked.cbegin(); value != checked.cend(); ++value) {
        if (!types.contains(value.key()) && !kRemoved.contains(value.key()))
            QCOMPARE(qt.value(value.key()), *value);
    }

    const QuilSettingsText::Checked again
        = QuilSettingsText::withValues(written.text, types, kWrittenValues, kRemoved);
    QCOMPARE(again.text, written.text);
    QCOMPARE(again.refusedCount, 0);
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
    QTest::newRow("a group written in two parts, and a sub-group")
        << QByteArray("[ A ]\ni=1\n[A\\B]\nz=1\n[A]\nb=true\n")
        << QByteArray("[A]\ni=-7\n[A\\B]\nz=1\n[A]\nb=false\np=@Point(-1 2)\n"
                      "s=@Size(640 480)\n\n[New]\nn=5\n");
    QTest::newRow("keys in the general group")
        << QByteArray("A\\i=1 ; general\n[B]\nz=1")
        << QByteArray(" ; general\n[B]\nz=1\n\n[A]\nb=false\ni=-7\np=@Point(-1 2)\n"
                      "s=@Size(640 480)\n\n[New]\nn=5\n");
    QTest::newRow("a group without entries")
        << QByteArray("[A]\n\n[New]\n; none yet\n")
        << QByteArray("[A]\nb=false\ni=-7\np=@Point(-1 2)\ns=@Size(640 480)\n\n[New]\n"
                      "n=5\n; none yet\n");
}

// The program's keys stand where the file held them, each on one line as Qt writes it; keys
// missing go after the last of their group's entries, groups missing at the end.
void tst_QuilSettingsText::programLinesAreWrittenWhereTheyStood()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    QCOMPARE(QuilSettingsText::withValues(text, writtenTypes(), kWrittenValues, kRemoved).text,
        expected);
}

QTEST_GUILESS_MAIN(tst_QuilSettingsText)
#include "tst_quilsettingstext.moc"
