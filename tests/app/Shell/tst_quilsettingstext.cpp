#include "QuilSettingsText.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// The check reads the settings text as Qt's INI reader does; texts without encoded values are
// safe for Qt to read, so its own reading is the reference.
class tst_QuilSettingsText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void entriesAreSplitAsQtSplitsThem_data();
    void entriesAreSplitAsQtSplitsThem();
    void checkedTextReadsAsTheOriginal_data();
    void checkedTextReadsAsTheOriginal();
    void refusedEntriesAndTheirEmptyGroupsAreCut();
    void groupWithoutBracketIsClosed();
    void refusalsAreCountedPastTheFirstFew();
    void valuesAreFoundAndDecodedAsQtDoes_data();
    void valuesAreFoundAndDecodedAsQtDoes();
    void writtenValuesReadBackAndOtherEntriesStay_data();
    void writtenValuesReadBackAndOtherEntriesStay();

private:
    // Qt's reading of the text: every key with its value.
    QVariantMap readByQt(const QByteArray& text);
    // The values Qt gives the keys asked for in this order, as a program asks for them (invalid
    // for a key not found).
    QVariantList askQt(const QByteArray& text, const QStringList& keys);
    QString writeFile(const QByteArray& text);

    QTemporaryDir m_dir;
    int m_files = 0;
};

namespace {

const QHash<QString, int> kTypes {{QStringLiteral("A/k"), QMetaType::Int}};

// A key of each type the program stores, asked for in this order.
const QHash<QString, int> kValueTypes {{QStringLiteral("A/s"), QMetaType::QSize},
    {QStringLiteral("A/p"), QMetaType::QPoint}, {QStringLiteral("A/i"), QMetaType::Int},
    {QStringLiteral("A/b"), QMetaType::Bool}};
const QStringList kValueKeys {
    QStringLiteral("A/s"), QStringLiteral("A/p"), QStringLiteral("A/i"), QStringLiteral("A/b")};

QStringList keysOf(const QVector<QuilSettingsText::Entry>& entries)
{
    QStringList keys;
    for (const QuilSettingsText::Entry& entry : entries) {
        if (!keys.contains(entry.key))
            keys.append(entry.key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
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

QVariantList tst_QuilSettingsText::askQt(const QByteArray& text, const QStringList& keys)
{
    const QSettings settings(writeFile(text), QSettings::IniFormat);
    QVariantList values;
    for (const QString& key : keys)
        values.append(settings.value(key));
    return values;
}

QVariantMap tst_QuilSettingsText::readByQt(const QByteArray& text)
{
    const QSettings settings(writeFile(text), QSettings::IniFormat);
    QVariantMap values;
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
    QTest::newRow("semicolon ends an unquoted line") << QByteArray("[A]\nk=1;l=2\nm=\"3;n=4\"\n");
    QTest::newRow("quoted line break") << QByteArray("[A]\nk=\"a\nl=2\"\nm=3\n");
    QTest::newRow("escaped line break") << QByteArray("[A]\nk=a\\\nl=2\nm=3\\\r\nn=4\n");
    QTest::newRow("quoted equals sign in a key") << QByteArray("[A]\n\"k=x\"=1\nl=a=b\n");
    QTest::newRow("general group") << QByteArray("k=0\n[General]\nl=1\n[%General]\nm=2\n");
    QTest::newRow("escaped keys") << QByteArray(
        "[A%20B]\nk%2Fl=1\nm\\n=2\n%U0041=3\n%4=4\n%zz=5\n");
    QTest::newRow("escaped group") << QByteArray("[A\\B]\nk=1\n[%55%U0056]\nl=2\n");
    QTest::newRow("repeated group") << QByteArray("[A]\nk=1\n[B]\nl=2\n[A]\nm=3\n");
    QTest::newRow("group without bracket") << QByteArray("[A\nk=1\n[B]\nl=2\n");
    QTest::newRow("bracket on a later line") << QByteArray("[A\nk=1]\nl=2\n");
    QTest::newRow("text after the bracket") << QByteArray("[A] x=1\nk=2\n");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfk=1\n[A]\nl=2\n");
    QTest::newRow("byte order mark, blanks") << QByteArray("\xef\xbb\xbf  k=1\n");
    QTest::newRow("leading blanks") << QByteArray("  [A]\n\t k \t= 1\n");
    QTest::newRow("no line break at the end") << QByteArray("[A]\nk=1");
    QTest::newRow("lines without a value") << QByteArray("[A]\ngarbage\nk=1\n[\n]\nl=2\n");
    QTest::newRow("unterminated quote") << QByteArray("[A]\nk=\"abc\nl=1\n");
    QTest::newRow("backslash at the end") << QByteArray("[A]\nk=1\\");
    QTest::newRow("lists and quotes") << QByteArray("[A]\nk=a, \"b,c\" , d\nl=\"\"\n");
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
    QCOMPARE(keysOf(QuilSettingsText::entries(text)), qtKeys);
}

void tst_QuilSettingsText::checkedTextReadsAsTheOriginal_data()
{
    entriesAreSplitAsQtSplitsThem_data();
}

// Comments, empty groups and lines without values go; what stays reads as it did.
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

void tst_QuilSettingsText::refusedEntriesAndTheirEmptyGroupsAreCut()
{
    const QByteArray text = "[A]\nk=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n"
                            "[B]\nl=x@y\nm=\\x40z\nn=plain, \\\"quoted\\\"\n"
                            "[A]\nk=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    QCOMPARE(checked.text,
        QByteArray("[B]\nn=plain, \\\"quoted\\\"\n[A]\nk=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)"));
    QCOMPARE(readByQt(checked.text).value(QStringLiteral("A/k")), QVariant(1));
    QCOMPARE(checked.refusedCount, 3);
    QCOMPARE(checked.refused.at(0).key, QStringLiteral("A/k"));
    QVERIFY(checked.refused.at(0).programKey);
    QVERIFY2(checked.refused.at(0).reason.contains(QLatin1String("type QPolygon (71)")),
        qPrintable(checked.refused.at(0).reason));
    QCOMPARE(checked.refused.at(1).key, QStringLiteral("B/l"));
    QVERIFY(!checked.refused.at(1).programKey);
    QCOMPARE(checked.refused.at(2).key, QStringLiteral("B/m"));
}

// Qt looks for the ']' of such a group through the rest of the text: a text of many of them
// would take it quadratic time.
void tst_QuilSettingsText::groupWithoutBracketIsClosed()
{
    const QuilSettingsText::Checked checked
        = QuilSettingsText::check("[  A \nk=1\n[B\n[C\nl=2\n", kTypes);
    QCOMPARE(checked.text, QByteArray("[  A ]\nk=1\n[C]\nl=2"));
    QCOMPARE(readByQt(checked.text),
        QVariantMap({{QStringLiteral("A/k"), QStringLiteral("1")},
            {QStringLiteral("C/l"), QStringLiteral("2")}}));
}

void tst_QuilSettingsText::refusalsAreCountedPastTheFirstFew()
{
    const QByteArray text = QByteArray("[A]\nk=\\x40\n").repeated(50) + QByteArray("\x01k=@\n")
        + QByteArray(5000, 'x') + "=1\n";
    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, kTypes);
    QCOMPARE(checked.refusedCount, 52);
    QVERIFY(checked.refused.size() < 52);
    // Shown keys are printable and short.
    for (const QuilSettingsText::Refusal& refusal : checked.refused) {
        QVERIFY(refusal.key.size() <= 83);
        for (const QChar c : refusal.key)
            QVERIFY(c.isPrint());
    }
}

void tst_QuilSettingsText::valuesAreFoundAndDecodedAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("text");

    const QByteArray bom("\xef\xbb\xbf");
    QTest::newRow("plain") << QByteArray("[A]\ni=4\nb=true\n");
    QTest::newRow("blanks and quotes") << QByteArray("[A]\ni = \" 4 \" \nb=\t0 \n");
    QTest::newRow("lists") << QByteArray("[A]\ni=1, 2\nb=\"a,b\" c , d\n");
    QTest::newRow("quote left open") << QByteArray("[A]\nb=x\ni=\"4\n");
    QTest::newRow("sizes and points") << QByteArray("[A]\ns=@Size(640 480)\np=@Point(-50 30)\n");
    QTest::newRow("sizes Qt does not take in two")
        << QByteArray("[A]\ns=@Size(1  2)\np=@Point(1\t2)\n");
    QTest::newRow("beyond int") << QByteArray("[A]\ns=@Size(-5 99999999999)\ni=3000000000\n");
    QTest::newRow("encoded") << QByteArray(
        "[A]\ni=@Variant(\\0\\0\\0\\x2\\xff\\xff\\xff\\xfe)\nb=@Variant(\\0\\0\\0\\x1\\x1)\n"
        "s=@Variant(\\0\\0\\0\\x15\\0\\0\\x2\\x80\\0\\0\\x1\\xe0)\n"
        "p=@Variant(\\0\\0\\0\\x19\\xff\\xff\\xff\\xce\\0\\0\\0\\x1e)\n");
    QTest::newRow("a key written twice") << QByteArray("[A]\ni=1\n[B]\nx=0\n[A]\ni=2\ni=3\n");
    QTest::newRow("a group that hides its parent") << QByteArray("[A]\ni=1\n[A\\B]\nx=2\n");
    QTest::newRow("a group after its parent") << QByteArray("[A]\ni=1\n[A\\z]\nx=2\n");
    QTest::newRow("keys of the general group") << QByteArray("[General]\nA\\i=3\n[A]\nb=1\n");
    QTest::newRow("a key through another group") << QByteArray("[C]\nx=1\n[A]\nb=0\n");
    QTest::newRow("UTF-8 after a byte order mark") << bom + "[A]\ni=" + bom
            + "4\nb=caf\xc3\xa9\ns=@Size(\xc2\xa0"
              "5 6)\n";
    QTest::newRow("Latin-1") << QByteArray("[A]\nb=\xe9\ns=@Size(\xa0"
                                           "5 6)\n");
    QTest::newRow("escaped group") << QByteArray("[%41]\ni=5\n");
    QTest::newRow("carriage returns") << QByteArray("[A]\r\ni=6\r\nb=\r\n");
    QTest::newRow("refused forms") << QByteArray("[A]\ni=@Variant(\\0\\0\\0\\x1\\x1)\n"
                                                 "s=@Point(1 2)\nb=\\x31\np=@Size(1 2)\n");
}

// Every value that the check lets through for a key of the program's types reads as Qt reads
// it, and Qt finds the same keys.
void tst_QuilSettingsText::valuesAreFoundAndDecodedAsQtDoes()
{
    QFETCH(QByteArray, text);

    const QByteArray checked = QuilSettingsText::check(text, kValueTypes).text;
    const QHash<QString, QVariant> ours = QuilSettingsText::values(checked, kValueKeys);
    const QVariantList qt = askQt(checked, kValueKeys);
    for (int i = 0; i < kValueKeys.size(); ++i) {
        const QString& key = kValueKeys.at(i);
        QCOMPARE(ours.value(key), qt.at(i));
        QCOMPARE(ours.contains(key), qt.at(i).isValid());
    }
}

void tst_QuilSettingsText::writtenValuesReadBackAndOtherEntriesStay_data()
{
    QTest::addColumn<QByteArray>("text");

    const QByteArray bom("\xef\xbb\xbf");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("values only") << QByteArray("[A]\nb=false\ni=1\np=@Point(1 2)\ns=@Size(3 4)\n");
    QTest::newRow("other entries in the group and after it")
        << QByteArray("[A]\nx=caf\xc3\xa9\ni=1\n\n[C]\ny = \"q, r\" \ngone=1\n");
    QTest::newRow("byte order mark") << bom + "k=1\n[A]\ni=2\n[C]\ny=cr\xc3\xa8me\n";
    QTest::newRow("byte order mark alone") << bom;
    QTest::newRow("group written twice") << QByteArray("[A]\ni=1\n[B]\nz=2\n[A]\nw=3\n");
    QTest::newRow("a value left open at the end") << QByteArray("[C]\ny=1\n[A]\nx=\"open\n");
    QTest::newRow("an escape at the end") << QByteArray("[C]\ny=1\n[D]\nx=a\\");
    QTest::newRow("no line break at the end") << QByteArray("[C]\ny=1");
    QTest::newRow("key of the general group") << QByteArray("g=1\n[C]\ny=2\n");
}

// A save: the program's values are written as Qt writes them and read back as they were set,
// other entries keep their bytes, a removed key goes, and saving again changes nothing.
void tst_QuilSettingsText::writtenValuesReadBackAndOtherEntriesStay()
{
    QFETCH(QByteArray, text);

    const QMap<QString, QVariant> values {{QStringLiteral("A/b"), false},
        {QStringLiteral("A/i"), -7}, {QStringLiteral("A/p"), QPoint(-1, 2)},
        {QStringLiteral("A/s"), QSize(640, 480)}, {QStringLiteral("New/n"), 5}};
    const QStringList removed {QStringLiteral("C/gone")};
    QHash<QString, int> types = kValueTypes;
    types.insert(QStringLiteral("New/n"), QMetaType::Int);
    QStringList keys = kValueKeys;
    keys.append(QStringLiteral("New/n"));

    const QuilSettingsText::Checked checked = QuilSettingsText::check(text, types);
    const QByteArray written = QuilSettingsText::withValues(checked.text, values, removed);

    QCOMPARE(written.startsWith("\xef\xbb\xbf"), text.startsWith("\xef\xbb\xbf"));
    const QHash<QString, QVariant> ours = QuilSettingsText::values(written, keys);
    const QVariantList qt = askQt(written, keys);
    for (int i = 0; i < keys.size(); ++i) {
        QVariant expected = values.value(keys.at(i));
        QVariant read = qt.at(i);
        QVERIFY(read.convert(expected.userType()));
        QCOMPARE(read, expected);
        QCOMPARE(ours.value(keys.at(i)), qt.at(i));
    }
    const QVariantMap all = readByQt(written);
    QVERIFY(!all.contains(QStringLiteral("C/gone")));
    for (const QuilSettingsText::Entry& entry : QuilSettingsText::entries(checked.text)) {
        if (types.contains(entry.key) || removed.contains(entry.key))
            continue;
        const int start = std::max(entry.start, text.startsWith("\xef\xbb\xbf") ? 3 : 0);
        const QByteArray bytes = checked.text.mid(start, entry.end - start);
        QVERIFY2(written.contains(bytes), written.constData());
        QCOMPARE(all.value(entry.key), readByQt(checked.text).value(entry.key));
    }
    QCOMPARE(
        QuilSettingsText::withValues(QuilSettingsText::check(written, types).text, values, removed),
        written);
}

QTEST_GUILESS_MAIN(tst_QuilSettingsText)
#include "tst_quilsettingstext.moc"
