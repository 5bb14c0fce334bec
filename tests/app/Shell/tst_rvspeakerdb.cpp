/*
 * Builds a speaker database on an XML file, evaluates a query expression against it through a QML
 * engine and compares the resulting JSON text with an expected string. The documents are put
 * together from small nested helpers and written into one temporary folder that the whole run
 * shares, where the log goes as well. Each data row makes its own database, so no row sees what
 * another one loaded. The later tests work without such a file: they ask an empty database for
 * pictures, or take the data that the default constructor loads and check its names, order and
 * totals.
 */
#include "QLoggerManager.h"
#include "RVSpeakerDB.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest>

// The speaker database on small files written here, queried as the views query it: through the
// context property "speakerDb" of a QML engine, results compared as JSON.
class tst_RVSpeakerDB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void queries_data();
    void queries();
    void brokenFiles_data();
    void brokenFiles();
    void unreadableFileLeavesDatabaseEmpty();
    void pictureFallbacks_data();
    void pictureFallbacks();
    void shippedFile_data();
    void shippedFile();
    void shippedFileReadWhole();

private:
    QString writeFile(const QString& name, const QByteArray& content);
    QString query(RVSpeakerDB* db, const QString& expression);

    // Shared by all tests and removed with its content when the test object is destroyed. Rows
    // reuse the file names in it, so a test has to write its file before it reads it.
    QTemporaryDir m_dir;
    // One engine serves all rows. It holds a database pointer only while query() runs, because the
    // databases are locals of the test methods.
    QQmlEngine m_engine;
};

namespace {

// Adds the XML header and the root element around the families. The closing tag is there even when
// the families inside are broken on purpose, so a fault lies where the row put it.
QByteArray document(const QByteArray& families)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<families>\n" + families + "</families>\n";
}

// The texts go in unescaped and unchecked, so a row can pass an empty string, a negative number or
// markup to get a faulty element. For example, var("0", "Low", "-10", "100") gives a variant whose
// minFr is -10.
QByteArray var(
    const QByteArray& id, const QByteArray& name, const QByteArray& minFr, const QByteArray& maxFr)
{
    return "<var><id>" + id + "</id><name>" + name + "</name><minFr>" + minFr + "</minFr><maxFr>"
        + maxFr + "</maxFr></var>";
}

// The vars argument is finished XML. Variants are joined with + before they are passed in, and an
// empty string would give a mode without variants.
QByteArray mode(const QByteArray& id, const QByteArray& name, const QByteArray& vars)
{
    return "<mode><id>" + id + "</id><name>" + name + "</name><vars>" + vars + "</vars></mode>";
}

// The type is free text here. The database accepts "PASS" and "SUB"; other spellings are used by
// the rows that expect the cabinet to be dropped.
QByteArray cab(
    const QByteArray& id, const QByteArray& name, const QByteArray& type, const QByteArray& modes)
{
    return "<cab><id>" + id + "</id><name>" + name + "</name><type>" + type + "</type><modes>"
        + modes + "</modes></cab>";
}

// Like the other helpers it takes its children as ready XML, so a document is written from the
// inside out: var, mode, cab, family, document.
QByteArray family(const QByteArray& id, const QByteArray& name, const QByteArray& cabs)
{
    return "<family><id>" + id + "</id><name>" + name + "</name><cabs>" + cabs
        + "</cabs></family>\n";
}

// The constants from here on build on each other and are initialized in the order they stand in,
// so a constant has to come after those it uses.
const QByteArray kGoodVar = var("0", "No EQ", "0", "20000");
const QByteArray kGoodMode = mode("AA0", "Mode", kGoodVar);
// A complete family that many broken documents also contain. Its cabinet XX and family X in an
// answer show that a fault elsewhere did not cost the intact data.
const QByteArray kFlat
    = family("X", "FLAT", cab("XX", "FLAT", "PASS", mode("XX0", "Flat", kGoodVar)));

// Families in the file out of id order; "BA1" is named by a single blank.
const QByteArray kSmallFile = document(kFlat
    + family("B", "Beta",
        cab("BS", "Beta Sub", "SUB",
            mode("BS0", "Deep", var("0", "30-90", "30", "90") + var("1", "35-120", "35", "120")))
            + cab("BA", "Beta One", "PASS",
                mode("BA0", "Near", var("0", "70-20k", "70", "20000"))
                    + mode("BA1", " ", var("0", "80-20k", "80", "20000"))))
    + family("Y", "STD SUB",
        cab("YY", "Standard Sub", "SUB",
            mode("YY0", "Standard Sub", var("0", "40-85", "40", "85")))));

} // namespace

void tst_RVSpeakerDB::initTestCase()
{
    // Every file of the run goes into this folder. When a check in initTestCase fails, Qt Test
    // skips the test methods, so none of them runs without the folder.
    QVERIFY(m_dir.isValid());
    // Set before the first test makes a database, so that log files land in the temporary folder
    // and disappear with it.
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_dir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("shell"));
}

void tst_RVSpeakerDB::cleanupTestCase()
{
    // The logger is closed here, while its folder still exists; m_dir is removed later, with the
    // test object.
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

// Returns the full path of the written file, or a null string when it could not be opened or not
// all bytes were accepted. Callers check for that first, since a missing file would otherwise look
// like an empty database.
QString tst_RVSpeakerDB::writeFile(const QString& name, const QByteArray& content)
{
    QFile file(m_dir.filePath(name));
    // Rows write different content under the same name. Truncating keeps the tail of a longer
    // earlier document from following a shorter one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        return QString();
    // The local QFile closes as the method returns, which flushes the buffered bytes before the
    // caller opens the path.
    return file.fileName();
}

// JSON.stringify turns strings, numbers and lists into text, so one string comparison serves all
// queries: a name comes back in quotes as "FLAT", a number as 85, an empty list as [].
QString tst_RVSpeakerDB::query(RVSpeakerDB* db, const QString& expression)
{
    m_engine.rootContext()->setContextProperty(QStringLiteral("speakerDb"), db);
    QQmlExpression evaluation(
        m_engine.rootContext(), nullptr, QStringLiteral("JSON.stringify(%1)").arg(expression));
    const QVariant result = evaluation.evaluate();
    // The database belongs to the caller and dies soon after this call. The property is cleared
    // before the error check, so both ways out leave no pointer to it in the engine. The result is
    // already plain text and does not depend on the database.
    m_engine.rootContext()->setContextProperty(QStringLiteral("speakerDb"), nullptr);
    // A script error comes back as the result, so the comparison fails and shows the error's text
    // instead of an empty string.
    if (evaluation.hasError())
        return evaluation.error().toString();
    return result.toString();
}

void tst_RVSpeakerDB::queries_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // The expression is both the row's name and the call to make, so a failing row names its
    // query. The same expression must not be used for two rows, or they could not be told apart.
    const auto row = [](const char* expression, const char* expected) {
        QTest::newRow(expression) << QString::fromLatin1("speakerDb.%1").arg(expression)
                                  << QString::fromLatin1(expected);
    };
    // Ids are matched by level: X is a family, XX its cabinet and XX0 a mode. An id from the wrong
    // level gives an empty name; it is not shortened or extended until something fits.
    row("getFamilyName('X')", R"("FLAT")");
    row("getFamilyName('XX')", R"("")");
    // The cabinet's name is asked for with the id of one of its modes, not with the cabinet's own
    // id, as the next row shows.
    row("getCabinetName('XX0')", R"("FLAT")");
    row("getCabinetName('XX')", R"("")");
    row("getCabinetModeName('XX0')", R"("Flat")");
    // A name of one blank is kept as it is and does not count as missing.
    row("getCabinetModeName('BA1')", R"(" ")");
    row("getCabinetModeName('XX0a')", R"("")");
    row("getCabinetVariantName('XX0', 0)", R"("No EQ")");
    // Mode XX0 has variant 0 only. For a variant that does not exist the name is empty and both
    // frequencies are -1, which no stored variant can have because negative values are refused.
    row("getCabinetVariantName('XX0', 1)", R"("")");
    row("getCabinetVariantName('XX0a', 0)", R"("")");
    row("getCabinetVariantName('BS0', 1)", R"("35-120")");
    row("getSpeakerCrossOverMinFrequency('XX0', 0)", "0");
    row("getSpeakerCrossOverMinFrequency('XX0', 1)", "-1");
    // XX0a is not in the file, yet it answers with 0 and 20000 Hz and with a variant list holding
    // "0", while its names are empty. Other unknown ids, such as YY below, give -1.
    row("getSpeakerCrossOverMinFrequency('XX0a', 0)", "0");
    row("getSpeakerCrossOverMaxFrequency('XX0a', 0)", "20000");
    row("getSpeakerCrossOverMaxFrequency('YY0', 0)", "85");
    row("getSpeakerCrossOverMaxFrequency('YY', 0)", "-1");
    row("getSpeakerCrossOverMinFrequency('BS0', 1)", "35");
    row("getCabinetModeVariantList('XX0a')", R"(["0"])");
    row("getCabinetModeVariantList('BS0')", R"(["0","1"])");
    row("getCabinetModeVariantList('BS')", "[]");
    // An empty type means every family. The file holds them in the order X, B, Y; the answer is
    // sorted by id.
    row("getFamiliesList('')", R"(["B","X","Y"])");
    // A family is listed for a type when at least one of its cabinets has it. B has a PASS and a
    // SUB cabinet and so appears here and in the next row.
    row("getFamiliesList('PASS')", R"(["B","X"])");
    row("getFamiliesList('SUB')", R"(["B","Y"])");
    // Types are compared with case, so "sub" matches nothing.
    row("getFamiliesList('sub')", "[]");
    // Without an argument the cabinets of all families are listed. BA comes before BS although the
    // file has BS first.
    row("getCabinetsList()", R"(["BA","BS","XX","YY"])");
    row("getCabinetsList('B')", R"(["BA","BS"])");
    row("getCabinetsList('Q')", "[]");
    row("getCabinetModeList('XX')", R"(["XX0"])");
    row("getCabinetModeList('BA')", R"(["BA0","BA1"])");
    // The list wants a cabinet id. A family id or a mode id gives an empty list, not the modes
    // found below or beside it.
    row("getCabinetModeList('X')", "[]");
    row("getCabinetModeList('XX0')", "[]");
}

void tst_RVSpeakerDB::queries()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);

    const QString path = writeFile(QStringLiteral("small.xml"), kSmallFile);
    QVERIFY(!path.isEmpty());
    RVSpeakerDB db(path);
    QCOMPARE(query(&db, expression), expected);
}

void tst_RVSpeakerDB::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // Asks for all cabinets, the PASS families and the SUB families at once, so a row shows
    // whether the three lists agree. The result [["XX"],["X"],[]] means that kFlat was kept and
    // nothing else.
    const QString cabinetsAndFamilies
        = QStringLiteral("[speakerDb.getCabinetsList(), speakerDb.getFamiliesList('PASS'), "
                         "speakerDb.getFamiliesList('SUB')]");

    // A family that is dropped takes its cabinets along: AA is sound in itself, but must not
    // appear in the cabinet list.
    QTest::newRow("family without id")
        << document(family("", "Alpha", cab("AA", "Alpha", "PASS", kGoodMode)) + kFlat)
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    QTest::newRow("family without name")
        << document(family("A", "", cab("AA", "Alpha", "PASS", kGoodMode)) + kFlat)
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    // The PASS cabinet is the one dropped, so family A has to vanish from the PASS list too and
    // stay in the SUB list through AB.
    QTest::newRow("cabinet without id, another kept")
        << document(family("A", "Alpha",
               cab("", "Alpha", "PASS", kGoodMode) + cab("AB", "Alpha Sub", "SUB", kGoodMode)))
        << cabinetsAndFamilies << R"([["AB"],[],["A"]])";
    // The cabinet is left out of the full list as well, not just out of the lists by type, and its
    // family goes with it because no other cabinet is left.
    QTest::newRow("unknown cabinet type")
        << document(family("A", "Alpha", cab("AA", "Alpha", "MID", kGoodMode)) + kFlat)
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    QTest::newRow("cabinet type in lower case")
        << document(family("A", "Alpha", cab("AA", "Alpha", "sub", kGoodMode)) + kFlat)
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    QTest::newRow("cabinet without modes")
        << document(family("A", "Alpha", cab("AA", "Alpha", "SUB", "")) + kFlat)
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    // Variant 0 is dropped for its -10, and the other one keeps its id "1". Ids are not renumbered
    // to close the gap.
    QTest::newRow("negative frequency") << document(family("A", "Alpha",
        cab("AA", "Alpha", "PASS",
            mode("AA0", "Mode", var("0", "Low", "-10", "100") + var("1", "Mid", "50", "200")))))
                                        << "speakerDb.getCabinetModeVariantList('AA0')"
                                        << R"(["1"])";
    // The only variant of AA0 has no maxFr, so AA0 is left without a usable variant and
    // disappears, while AA1 keeps the cabinet alive.
    QTest::newRow("missing frequency drops the mode, not its cabinet")
        << document(family("A", "Alpha",
               cab("AA", "Alpha", "PASS",
                   mode("AA0", "Mode", "<var><id>0</id><name>Low</name><minFr>10</minFr></var>")
                       + mode("AA1", "Other", kGoodVar))))
        << "speakerDb.getCabinetModeList('AA')"
        << R"(["AA1"])";
    // Text that is no number does not drop the variant, unlike a negative or missing value. The
    // answer 0 shows that it was kept, as a dropped one would give -1.
    QTest::newRow("frequency that is no number counts as 0")
        << document(family("A", "Alpha",
               cab("AA", "Alpha", "PASS", mode("AA0", "Mode", var("0", "Low", "low", "200")))))
        << "speakerDb.getSpeakerCrossOverMinFrequency('AA0', 0)"
        << "0";
    QTest::newRow("variant without name") << document(family("A", "Alpha",
        cab("AA", "Alpha", "PASS",
            mode("AA0", "Mode", var("0", "", "0", "100") + var("1", "Mid", "0", "100")))))
                                          << "speakerDb.getCabinetModeVariantList('AA0')"
                                          << R"(["1"])";

    // A broken document keeps what was read to its end before the fault, and nothing after.
    QTest::newRow("unclosed element") << document(kFlat
        + family("A", "Alpha",
            cab("AA", "Alpha", "PASS",
                mode("AA0", "Mode",
                    "<var><id>0</id><name>Low</name><minFr>10</minFr><maxFr>20</maxFr>")))
        + family("B", "Beta", cab("BB", "Beta", "PASS", mode("BB0", "M", kGoodVar))))
                                      << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    // The document is sound when built; the row below cuts it.
    const QByteArray whole
        = document(kFlat + family("A", "Alpha", cab("AA", "Alpha", "PASS", kGoodMode)));
    // The inner search skips kFlat, which holds the same 20000. The cut then falls behind the 2 of
    // the frequency in family A, leaving "<maxFr>2". That still reads as a number, so the row
    // shows that a value without its end tag is not taken over.
    QTest::newRow("file cut inside a frequency")
        << whole.left(whole.indexOf("0000</maxFr>", whole.indexOf("<id>A</id>")))
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";
    // An id may hold text only. The nested element counts as a fault of the document, so family A
    // is lost and the earlier family X stays.
    QTest::newRow("element inside an id")
        << document(kFlat + family("A<b/>", "Alpha", cab("AA", "Alpha", "PASS", kGoodMode)))
        << cabinetsAndFamilies << R"([["XX"],["X"],[]])";

    // Name and frequency are checked together, so a mixture of both variants, such as "Second"
    // with 100, would be noticed.
    QTest::newRow("duplicate variant ids, the later wins")
        << document(family("A", "Alpha",
               cab("AA", "Alpha", "PASS",
                   mode("AA0", "Mode",
                       var("0", "First", "0", "100") + var("0", "Second", "5", "90")))))
        << "[speakerDb.getCabinetVariantName('AA0', 0), "
           "speakerDb.getSpeakerCrossOverMaxFrequency('AA0', 0)]"
        << R"(["Second",90])";
    // The later family replaces the earlier one whole. Cabinets are not merged, so AA disappears
    // with the first.
    QTest::newRow("duplicate family ids, the later wins")
        << document(family("A", "First", cab("AA", "Alpha", "PASS", kGoodMode))
               + family("A", "Second", cab("AB", "Alpha Sub", "SUB", kGoodMode)))
        << "[speakerDb.getFamilyName('A'), speakerDb.getCabinetsList()]"
        << R"(["Second",["AB"]])";
    // When AA changes from PASS to SUB, the family has to leave the PASS list; an entry left over
    // from the first cabinet would show up there.
    QTest::newRow("cabinet replaced by one of another type")
        << document(family("A", "Alpha",
               cab("AA", "Alpha", "PASS", kGoodMode) + cab("AA", "Alpha Sub", "SUB", kGoodMode)))
        << cabinetsAndFamilies << R"([["AA"],[],["A"]])";
}

void tst_RVSpeakerDB::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expression);
    QFETCH(QString, expected);

    const QString path = writeFile(QStringLiteral("broken.xml"), content);
    QVERIFY(!path.isEmpty());
    // Loading a faulty document is expected to finish normally. What was kept or dropped is judged
    // by the answer alone.
    RVSpeakerDB db(path);
    QCOMPARE(query(&db, expression), expected);
}

void tst_RVSpeakerDB::unreadableFileLeavesDatabaseEmpty()
{
    // No test writes a file of this name, so opening it fails.
    RVSpeakerDB db(m_dir.filePath(QStringLiteral("missing.xml")));

    QCOMPARE(db.getFamilyName(QStringLiteral("X")), QString());
    QCOMPARE(db.getCabinetModeName(QStringLiteral("XX0")), QString());
    // Every query has to answer without data: names are empty, lists are empty and a frequency is
    // -1.
    QCOMPARE(db.getSpeakerCrossOverMaxFrequency(QStringLiteral("XX0"), 0), -1);
    QCOMPARE(db.getFamiliesList(QString()), QVariantList());
    QCOMPARE(db.getCabinetsList(), QVariantList());
    QCOMPARE(db.getCabinetModeVariantList(QStringLiteral("XX0")), QVariantList());
}

void tst_RVSpeakerDB::pictureFallbacks_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("family icon") << "getFamilyImage('8')"
                                 << "qrc:/images/series/seriesIcon8.svg";
    QTest::newRow("family icon with status") << "getFamilyImage('9', 'hover')"
                                             << "qrc:/images/series/seriesIcon9_hover.svg";
    // The icon of family 8 exists, as the first row shows, but a status without its own file leads
    // to the general icon and not back to the plain icon of the family.
    QTest::newRow("status without its file") << "getFamilyImage('8', 'hover')"
                                             << "qrc:/images/series/seriesIconX.svg";
    QTest::newRow("family without icon") << "getFamilyImage('7')"
                                         << "qrc:/images/series/seriesIconX.svg";
    // Prefixes of the id are tried from the shortest on, so '98x' ends at "9" and longer ones no
    // longer matter.
    QTest::newRow("shortest prefix wins") << "getCabinetImage('98x')"
                                          << "qrc:/images/speakers/cabIcon9.png";
    // The picture is found with the prefix "87", in its @2x file.
    QTest::newRow("double size first") << "getCabinetImage('876')"
                                       << "qrc:/images/speakers/cabIcon87@2x.png";
    // The prefix grows to four characters here, 7654. The next row needs five and gets the unknown
    // picture.
    QTest::newRow("four characters at most") << "getCabinetImage('7654321')"
                                             << "qrc:/images/speakers/cabIcon7654.png";
    QTest::newRow("five characters not tried") << "getCabinetImage('543210')"
                                               << "qrc:/images/speakers/cabIconUnknown.png";
    QTest::newRow("empty preset id") << "getCabinetImage('')"
                                     << "qrc:/images/speakers/cabIconUnknown.png";
}

void tst_RVSpeakerDB::pictureFallbacks()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);

    // The database is left empty on purpose: pictures depend on the id and the image files, not on
    // the loaded families.
    RVSpeakerDB db(m_dir.filePath(QStringLiteral("missing.xml")));
    // The expected text gets quotes because query() returns the string in its JSON form.
    QCOMPARE(query(&db, QStringLiteral("speakerDb.") + expression),
        QStringLiteral("\"%1\"").arg(expected));
}

void tst_RVSpeakerDB::shippedFile_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* expression, const char* expected) {
        QTest::newRow(expression) << QString::fromLatin1("speakerDb.%1").arg(expression)
                                  << QString::fromLatin1(expected);
    };
    row("getFamiliesList('').length", "11");
    // indexOf tests for one family and leaves the rest of the list open, so other families of that
    // type do not matter to this row.
    row("getFamiliesList('SUB').indexOf('Y') >= 0", "true");
    row("getFamiliesList('SUB').indexOf('X')", "-1");
    row("getFamiliesList('PASS').indexOf('X') >= 0", "true");
    row("getFamiliesList('PASS').indexOf('Y')", "-1");
    row("getFamiliesList('sub')", "[]");
    row("getFamilyName('X')", R"("FLAT")");
    row("getFamilyName('Y')", R"("STD SUB")");
    row("getCabinetName('YY0')", R"("Standard Sub")");
    row("getCabinetModeName('XX0')", R"("Flat")");
    row("getCabinetVariantName('XX0', 0)", R"("No EQ")");
    row("getSpeakerCrossOverMinFrequency('XX0', 0)", "0");
    row("getSpeakerCrossOverMaxFrequency('YY0', 0)", "85");
    row("getCabinetModeName('XX0a')", R"("")");
    row("getCabinetVariantName('XX0a', 0)", R"("")");
    row("getSpeakerCrossOverMinFrequency('XX0a', 0)", "0");
    row("getSpeakerCrossOverMaxFrequency('XX0a', 0)", "20000");
    row("getCabinetModeVariantList('XX0a')", R"(["0"])");
    row("getCabinetVariantName('XX0', 1)", R"("")");
    row("getSpeakerCrossOverMinFrequency('XX0', 1)", "-1");
    row("getCabinetName('XX')", R"("")");
    row("getCabinetModeList('XX')", R"(["XX0"])");
    row("getFamilyImage('X')", R"("qrc:/images/series/seriesIconX.svg")");
    row("getFamilyImage('Z')", R"("qrc:/images/series/seriesIconX.svg")");
    row("getCabinetImage('')", R"("qrc:/images/speakers/cabIconUnknown.png")");
    // The id of a mode is passed, and its first character already finds the picture of the generic
    // cabinet.
    row("getCabinetImage('XX0')", R"("qrc:/images/speakers/cabIconX.png")");
    row("getCabinetImage('YY0')", R"("qrc:/images/speakers/cabIconY.png")");
}

void tst_RVSpeakerDB::shippedFile()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);

    // The default constructor takes no path and loads the file built into the program.
    RVSpeakerDB db;
    QCOMPARE(query(&db, expression), expected);
}

// Every cabinet, mode and variant of the built-in file is read, in id order, and each cabinet
// other than the generic ones has its own picture.
void tst_RVSpeakerDB::shippedFileReadWhole()
{
    RVSpeakerDB db;
    QStringList cabinets;
    for (const QVariant& id : db.getCabinetsList())
        cabinets.append(id.toString());
    // This total and the two at the end are fixed numbers, so they have to be changed together
    // with the built-in file.
    QCOMPARE(cabinets.size(), 51);
    QStringList sorted = cabinets;
    sorted.sort();
    sorted.removeDuplicates();
    // The copy is sorted and freed of duplicates, so one comparison covers both the order and the
    // uniqueness of the ids.
    QCOMPARE(cabinets, sorted);

    int modes = 0;
    int variants = 0;
    for (const QString& cabinet : qAsConst(cabinets)) {
        const QVariantList modeIds = db.getCabinetModeList(cabinet);
        // A cabinet without modes would make first() below invalid. The message names the cabinet.
        QVERIFY2(!modeIds.isEmpty(), qPrintable(cabinet));
        modes += modeIds.size();
        for (const QVariant& mode : modeIds)
            variants += db.getCabinetModeVariantList(mode.toString()).size();

        const QString family = cabinet.left(1);
        // Cabinets of X and Y share the picture of their family, so XX expects cabIconX. Any other
        // cabinet expects a picture under its full id.
        const QString picture
            = family == QLatin1String("X") || family == QLatin1String("Y") ? family : cabinet;
        QCOMPARE(db.getCabinetImage(modeIds.first().toString()),
            QStringLiteral("qrc:/images/speakers/cabIcon%1.png").arg(picture));
    }
    QCOMPARE(modes, 93);
    QCOMPARE(variants, 283);
}

QTEST_MAIN(tst_RVSpeakerDB)
#include "tst_rvspeakerdb.moc"
