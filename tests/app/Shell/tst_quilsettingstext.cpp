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

private:
    // Qt's reading of the text: every key with its value.
    QVariantMap readByQt(const QByteArray& text);

    QTemporaryDir m_dir;
    int m_files = 0;
};

namespace {

const QHash<QString, int> kTypes {{QStringLiteral("A/k"), QMetaType::Int}};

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

QVariantMap tst_QuilSettingsText::readByQt(const QByteArray& text)
{
    // A new name each time: Qt keeps what it read of a file by its name.
    const QString path = m_dir.filePath(QStringLiteral("%1.conf").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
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

QTEST_GUILESS_MAIN(tst_QuilSettingsText)
#include "tst_quilsettingstext.moc"
