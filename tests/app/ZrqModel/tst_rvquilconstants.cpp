/*
 * Pins the texts that the model's lookup functions give for numeric codes, first through direct
 * C++ calls and then through the QML registration of the same enumerators. Each table-driven test
 * takes its rows from the slot of the same name ending in _data. initTestCase() runs once before
 * them and prepares the paths, the logs and the QML types, and the QML test relies on that
 * registration. Otherwise the tests share no state, so they can run in any order or one at a time.
 */
#include "ModelTestSupport.h"
#include "QuilTypes.h"
#include "RVQuilConstants.h"
#include "ZrqChannelKindNames.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The device model's fixed texts: input kind names, link and range names, shipped documents.
class tst_RVQuilConstants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void inputKindNamesAndSides_data();
    void inputKindNamesAndSides();
    void linkAndRangeNames();
    void documentNames_data();
    void documentNames();
    void enumeratorsReadFromQmlAndCreationRefused();

private:
    // Receives the log files of the run. As a member it outlives every test function, and it
    // removes its directory when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_RVQuilConstants::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Test mode moves the standard locations away from the user's own, so it has to be set before
    // other code asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    // The import of RVQuil.constants in the QML test resolves through this registration, so it
    // must happen before an engine loads that text.
    QuilTypes::registerTypes();
}

// Kinds come in left and right pairs: the even codes 0 to 8 have side 0 and the odd codes 1 to 9
// have side 1. Kind 7, for example, reads "Dante R", "DT R" and side 1.
void tst_RVQuilConstants::inputKindNamesAndSides_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<int>("side");

    QTest::newRow("0") << 0 << "Analog L"
                       << "Ana L" << 0;
    QTest::newRow("1") << 1 << "Analog R"
                       << "Ana R" << 1;
    QTest::newRow("2") << 2 << "AES/EBU L"
                       << "AES L" << 0;
    QTest::newRow("3") << 3 << "AES/EBU R"
                       << "AES R" << 1;
    QTest::newRow("4") << 4 << "Digital L"
                       << "DGT L" << 0;
    QTest::newRow("5") << 5 << "Digital R"
                       << "DGT R" << 1;
    QTest::newRow("6") << 6 << "Dante L"
                       << "DT L" << 0;
    QTest::newRow("7") << 7 << "Dante R"
                       << "DT R" << 1;
    QTest::newRow("8") << 8 << "USB L"
                       << "USB L" << 0;
    QTest::newRow("9") << 9 << "USB R"
                       << "USB R" << 1;
    // The first code past the known kinds. Codes out of range on either end share the text
    // "Unknown" in both lengths and the side -1, which cannot be mistaken for left or right.
    QTest::newRow("10") << 10 << "Unknown"
                        << "Unknown" << -1;
    QTest::newRow("255") << 255 << "Unknown"
                         << "Unknown" << -1;
    QTest::newRow("-1") << -1 << "Unknown"
                        << "Unknown" << -1;
}

void tst_RVQuilConstants::inputKindNamesAndSides()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(int, side);

    QCOMPARE(inputTypeName(kind), name);
    QCOMPARE(inputTypeShortName(kind), shortName);
    QCOMPARE(inputTypeSide(kind), side);
}

void tst_RVQuilConstants::linkAndRangeNames()
{
    QCOMPARE(digitalLinkName(0), QStringLiteral("Dante"));
    QCOMPARE(digitalLinkName(1), QStringLiteral("USB"));
    // One step past each end of the valid codes 0 and 1, where the lookup must fall back to a text
    // instead of reading outside its range.
    QCOMPARE(digitalLinkName(2), QStringLiteral("Unknown"));
    QCOMPARE(digitalLinkName(-1), QStringLiteral("Unknown"));
    // The link's short form is "DNT", while the input kinds shorten the same word to "DT". The two
    // tables are separate and must not be merged.
    QCOMPARE(digitalLinkShortName(0), QStringLiteral("DNT"));
    QCOMPARE(digitalLinkShortName(1), QStringLiteral("USB"));
    QCOMPARE(digitalLinkShortName(2), QStringLiteral("Unknown"));
    QCOMPARE(frequencyRangeName(true), QStringLiteral("40-85"));
    QCOMPARE(frequencyRangeName(false), QStringLiteral("95-20k"));
}

void tst_RVQuilConstants::documentNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << int(RVQuilConstants::RVQuilConstant_EmptyString) << "";
    QTest::newRow("EULA") << int(RVQuilConstants::RVQuilConstant_EULAFile) << "Orvi Quil-EULA.txt";
    QTest::newRow("licence") << int(RVQuilConstants::RVQuilConstant_LicenseFile) << "LICENSE.txt";
    QTest::newRow("guide en") << int(RVQuilConstants::RVQuilConstant_UserGuide_En)
                              << "Orvi Quil-User Guide-v2.11-en.pdf";
    QTest::newRow("guide fr") << int(RVQuilConstants::RVQuilConstant_UserGuide_Fr)
                              << "Orvi Quil-Guide d'utilisation-v2.11-fr.pdf";
    // Written as a number to fix the code itself, not just the enumerator. The QML test reads
    // RVQuilConstant_UserGuide_Jp as the same 5.
    QTest::newRow("guide jp") << 5 << "Orvi Quil-User Guide-v2.11-jp.pdf";
    // Codes without a document give the same empty text as RVQuilConstant_EmptyString, so a caller
    // cannot tell the two cases apart from the result.
    QTest::newRow("6") << 6 << "";
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("minimum int") << std::numeric_limits<int>::min() << "";
}

void tst_RVQuilConstants::documentNames()
{
    QFETCH(int, value);
    QFETCH(QString, text);

    QCOMPARE(RVQuilConstants::getString(value), text);
}

void tst_RVQuilConstants::enumeratorsReadFromQmlAndCreationRefused()
{
    QQmlEngine engine;
    QQmlComponent reader(&engine);
    // Binding enumerators to int properties proves that QML sees them by name. A misspelt or
    // unregistered enumerator would leave the property at a wrong value or stop the component from
    // loading.
    reader.setData("import QtQml 2.0\n"
                   "import RVQuil.constants 1.0\n"
                   "QtObject {\n"
                   "    property int empty: RVQuilConstants.RVQuilConstant_EmptyString\n"
                   "    property int eula: RVQuilConstants.RVQuilConstant_EULAFile\n"
                   "    property int japanese: RVQuilConstants.RVQuilConstant_UserGuide_Jp\n"
                   "}\n",
        QUrl());
    // The caller owns what create() returns. Declared after the engine, the pointer is destroyed
    // before it.
    QScopedPointer<QObject> values(reader.create());
    QVERIFY2(values, qPrintable(reader.errorString()));
    QCOMPARE(values->property("empty").toInt(), 0);
    QCOMPARE(values->property("eula").toInt(), 1);
    QCOMPARE(values->property("japanese").toInt(), 5);

    QQmlComponent creator(&engine);
    creator.setData("import RVQuil.constants 1.0\nRVQuilConstants {}\n", QUrl());
    // Has to be set up before create(), and the text must match exactly. The test also fails if
    // the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
    QScopedPointer<QObject> created(creator.create());
    QVERIFY(!created);
    QVERIFY(creator.isError());
    // The wanted reason must appear in the error, since a failed import would also leave the
    // component in error.
    QVERIFY2(creator.errorString().contains(QStringLiteral("Access to enums and flags only")),
        qPrintable(creator.errorString()));
}

QTEST_MAIN(tst_RVQuilConstants)
#include "tst_rvquilconstants.moc"
