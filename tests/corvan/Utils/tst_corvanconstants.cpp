/*
 * Checks the static helpers of CorvanConstants: three-state values, rectangle texts, standard
 * folders and, for the larger part, localized look-ups. A look-up reads the named table, then the
 * other tables registered with Corvan, and gives back the key when none has a usable text; a text
 * that is found goes through the application's translators. The tables below carry distinct texts,
 * so a result tells which table answered. Since the registry is static, each test registers the
 * tables it needs and cleanup() empties it again. The folder tests depend on the test mode and
 * application name set in initTestCase().
 */
#include "Corvan.h"
#include "CorvanConstants.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTranslator>
#include <QtTest>

using CC = CorvanConstants;

namespace {

// Tables of a host module. "AppStrings" holds the sentence and counted forms; its CLOSE text is
// the key itself.
const CC::LocalizedTable kAppTable = {
    {"CTXT", "AppStrings"},
    {"AND", "and"},
    {"OTHER_GLUE", "OTHER"},
    {"OTHER_PLUR", "%1 others"},
    {"ITEM_ZERO", "no item"},
    {"ITEM_SING", "one item"},
    {"ITEM_PLUR", "%1 items"},
    {"ITEM", "items"},
    {"MUTE", "muted"},
    {"MUTE_SING", "muted (one)"},
    {"MUTE_OFF", "unmuted"},
    {"MUTE_OFF_SING", "unmuted (one)"},
    {"MUTE_MULT", "partly muted"},
    {"CLOSE", "CLOSE"},
    {"EMPTY", ""},
};

// Two tables holding the same keys, to tell which one a look-up reads.
const CC::LocalizedTable kDefaultStandIn = {
    {"CTXT", "QLocalizable"},
    {"FILE_ZERO", "default: no file"},
    {"FILE_SING", "default: one file"},
    {"FILE_PLUR", "default: %1 files"},
};
const CC::LocalizedTable kNamedTable = {
    {"CTXT", "Named"},
    {"FILE_ZERO", "named: no file"},
    {"FILE_SING", "named: one file"},
    {"FILE_PLUR", "named: %1 files"},
};
// Registered under another name than its translation context.
const CC::LocalizedTable kAliasTable = {
    {"CTXT", "Ghost"},
    {"BOO", "boo!"},
};

// Translates the library's context only, and remembers the disambiguation it was asked with.
class LibraryTranslator : public QTranslator
{
public:
    // A null result means "not translated": QCoreApplication::translate() then asks the next
    // translator and in the end returns the source text. Other contexts leave before the
    // disambiguation is stored, so the stored one belongs to the last question about the library's
    // context.
    QString translate(
        const char* context, const char* sourceText, const char* disambiguation, int) const override
    {
        if (qstrcmp(context, "QLocalizable") != 0)
            return QString();
        // Copied, because the pointer belongs to the caller and need not outlive the call.
        lastDisambiguation = QByteArray(disambiguation);
        if (qstrcmp(sourceText, "Save As") == 0)
            return QStringLiteral("Enregistrer sous");
        if (qstrcmp(sourceText, "Close") == 0)
            return QStringLiteral("Fermer");
        return QString();
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one, so the test that installs it would fail without this override.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const in the base class.
    mutable QByteArray lastDisambiguation;
};

// Removes the folders a test created, leaving what existed before.
class CreatedFolder
{
public:
    // Looks for the topmost missing folder before creating anything. For /data/a/b/c with only
    // /data present, top climbs from /data/a/b/c to /data/a/b and then /data/a, where it stops
    // because /data exists. The search has to come before mkpath(), after which nothing would be
    // missing any more.
    explicit CreatedFolder(const QString& path)
    {
        // Drops a trailing slash, with which QFileInfo::path() would return the folder itself
        // instead of its parent.
        QString top = QDir::cleanPath(path);
        while (!QFileInfo::exists(QFileInfo(top).path()))
            top = QFileInfo(top).path();
        if (!QFileInfo::exists(top))
            m_top = top;
        QDir().mkpath(path);
    }
    // Also runs when a check fails, since the Qt Test macros leave the function with a plain
    // return.
    ~CreatedFolder()
    {
        // The test for empty is essential: QDir("") is the current directory, and
        // removeRecursively() would delete it.
        if (!m_top.isEmpty())
            QDir(m_top).removeRecursively();
    }

private:
    // Topmost folder this object created, or empty when the path already existed and nothing may
    // be removed.
    QString m_top;
};

} // namespace

class TestCorvanConstants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come before any folder is asked for: test mode moves the writable locations away
        // from the user's real data, and the names set below become part of those paths.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("ORVI-tests");
        QCoreApplication::setApplicationName("tst_corvanconstants");
    }

    void cleanup()
    {
        Corvan::onLeavingModule();
        // Confirms that leaving the module forgot every table, since a leftover would take part in
        // the fallback of the next test.
        QCOMPARE(Corvan::g_qLocalizedTables.size(), 0);
    }

    void rvboolIsOfferedToTheMetaObjectSystem()
    {
        const QMetaObject& meta = CC::staticMetaObject;
        QCOMPARE(meta.className(), "CorvanConstants");
        // With exactly one enumeration, index 0 below can only be RVBOOL. keyToValue() gives -1
        // for an unknown key, so each of its checks covers the name as well as the number.
        QCOMPARE(meta.enumeratorCount(), 1);
        const QMetaEnum rvbool = meta.enumerator(0);
        QCOMPARE(rvbool.name(), "RVBOOL");
        QCOMPARE(rvbool.keyToValue("RVNO"), 0);
        QCOMPARE(rvbool.keyToValue("RVYES"), 1);
        QCOMPARE(rvbool.keyToValue("RVWARNING"), 2);
    }

    void triStateConversions()
    {
        QCOMPARE(CC::RVBoolFromBool(true), CC::RVYES);
        QCOMPARE(CC::RVBoolFromBool(false), CC::RVNO);
        // The warning flag wins over the boolean.
        QCOMPARE(CC::RVBoolFromBoolAndWarning(true, true), CC::RVWARNING);
        QCOMPARE(CC::RVBoolFromBoolAndWarning(false, false), CC::RVNO);

        // The second argument is the answer for values that are neither yes nor no. In these first
        // two checks it is the opposite of the expected result, which shows that it is ignored for
        // RVYES and RVNO.
        QCOMPARE(CC::BoolFromRVBool(CC::RVYES, false), true);
        QCOMPARE(CC::BoolFromRVBool(CC::RVNO, true), false);
        QCOMPARE(CC::BoolFromRVBool(CC::RVWARNING, true), true);
        QCOMPARE(CC::BoolFromRVBool(CC::RVWARNING, false), false);
        // A number outside the enumeration also falls back to the second argument.
        QCOMPARE(CC::BoolFromRVBool(CC::RVBOOL(7), true), true);

        QCOMPARE(CC::RVBoolNegate(CC::RVYES), CC::RVNO);
        QCOMPARE(CC::RVBoolNegate(CC::RVNO), CC::RVYES);
        // The mixed state has no opposite and stays as it is, whereas RVNextOnForOn() below turns
        // it off.
        QCOMPARE(CC::RVBoolNegate(CC::RVWARNING), CC::RVWARNING);

        QCOMPARE(CC::RVNextOnForOn(CC::RVNO), CC::RVYES);
        QCOMPARE(CC::RVNextOnForOn(CC::RVYES), CC::RVNO);
        QCOMPARE(CC::RVNextOnForOn(CC::RVWARNING), CC::RVNO);
    }

    void commonValueOverObjects_data()
    {
        // Each object is an int: 1 true, 0 false, -1 ignored.
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<CC::RVBOOL>("expected");
        QTest::newRow("all true") << QVector<int> {1, 1, 1} << CC::RVYES;
        QTest::newRow("all false") << QVector<int> {0, 0} << CC::RVNO;
        QTest::newRow("one false") << QVector<int> {1, 0, 1} << CC::RVWARNING;
        // Only the two zeros count, and they agree. If -1 took part, this row could not tell
        // skipping from reading it as false, but "all ignored" below would then give RVNO.
        QTest::newRow("ignored ones skipped") << QVector<int> {-1, 0, -1, 0} << CC::RVNO;
        // With no object left to decide, neither yes nor no can be claimed; the empty list in the
        // next row behaves the same.
        QTest::newRow("all ignored") << QVector<int> {-1, -1} << CC::RVWARNING;
        QTest::newRow("none") << QVector<int> {} << CC::RVWARNING;
    }

    void commonValueOverObjects()
    {
        QFETCH(QVector<int>, values);
        QFETCH(CC::RVBOOL, expected);
        QVector<void*> objects;
        // By reference, because the address is stored: a copy would make every pointer refer to
        // the same expired loop variable. The vector must not be resized afterwards, or the
        // pointers would dangle.
        for (int& value : values)
            objects << &value;
        int calls = 0;
        // For an ignored object the lambda still returns false, since -1 is not 1, so the helper
        // has to look at the flag before using the result. In the row "one false" the first object
        // gives true and the second false, which settles the answer; the third is never asked, so
        // calls ends at 2.
        const CC::RVBOOL result = CC::RVBoolFromBoolEvaluation(
            objects.data(), objects.size(),
            [&calls](void* object, bool* ignore) {
                ++calls;
                const int value = *static_cast<int*>(object);
                *ignore = value < 0;
                return value == 1;
            },
            CC::RVWARNING);
        QCOMPARE(result, expected);
        // A disagreement ends the walk.
        if (QTest::currentDataTag() == QByteArray("one false"))
            QCOMPARE(calls, 2);
    }

    void sharedConstants()
    {
        QCOMPARE(CC::kXMLDateFormat, QString("yyyy-MM-dd"));
        QCOMPARE(CC::kXMLDateAndTimeFormat, QString("yyyy-MM-dd-HH:mm:ss"));
        QCOMPARE(CC::kXMLDateAndTimeFullFormat, QString("yyyy-MM-dd-HH:mm:ss.zzz"));
        QCOMPARE(CC::kDateFormatSlash, QString("yyyy/MM/dd"));
        QCOMPARE(CC::kDateFormatShort, QString("yyyyMMdd"));
        QCOMPARE(CC::kRVTimeFormatH, QString("HH:mm:ss"));
        // Has no hour field: 01:02:03.004 is written as 02:03.004.
        QCOMPARE(CC::kRVTimeFormatMs, QString("mm:ss.zzz"));
        QCOMPARE(CC::kLocalizedContextString, QString("CTXT"));
        QCOMPARE(CC::kRVMessageHandlerModule, QString("RVMessageHandler"));
        QCOMPARE(CC::RVAllKeys, QString("_RVAllKeys"));
        // Stricter than isEmpty(), which a non-null empty string would pass too.
        QVERIFY(CC::kNullString.isNull());
        QVERIFY(CC::kNullStringList.isEmpty());
        QVERIFY(!CC::kNullVariant.isValid());
        QVERIFY(CC::kNullVariantHash.isEmpty());
        QCOMPARE(CC::kMonthsNumberForBackupFilesSaving, 3);
    }

    void rectanglesRoundTrip()
    {
        const QRect rect(10, 20, 300, 400);
        // The numbers are x, y, width and height, not two corners; the right edge of this
        // rectangle, 309, does not appear.
        QCOMPARE(CC::qStringFromQRect(rect), QString("{10; 20; 300; 400}"));
        QCOMPARE(CC::qRectFromString(CC::qStringFromQRect(rect)), rect);
        const QRect negative(-5, -6, 7, 8);
        QCOMPARE(CC::qRectFromString(CC::qStringFromQRect(negative)), negative);

        // These values fit in the six decimals of the text, so nothing is lost on the way back;
        // 0.1234567 would return as 0.123457.
        const QRectF rectF(1.5, -2.25, 3, 4.125);
        QCOMPARE(CC::qStringFromQRect(rectF), QString("{1.500000; -2.250000; 3.000000; 4.125000}"));
        QCOMPARE(CC::qRectFFromString(CC::qStringFromQRect(rectF)), rectF);
    }

    // One row for no text, one with too few numbers, and one with the right shape of four fields
    // but nothing numeric in them.
    void badRectangleTextGivesNullRectangle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("three numbers") << "{1; 2; 3}";
        QTest::newRow("no number") << "{a; b; c; d}";
    }

    void badRectangleTextGivesNullRectangle()
    {
        QFETCH(QString, text);
        const QRect rect = CC::qRectFromString(text);
        // Unreadable text gives the same result as a written rectangle of zeros, so a caller can't
        // tell the two apart from the return value.
        QCOMPARE(rect, QRect(0, 0, 0, 0));
        QVERIFY(rect.isNull());
        QCOMPARE(CC::qRectFFromString(text), QRectF(0, 0, 0, 0));
    }

    void libraryAndCacheFolders()
    {
        // Starts as null and must still be null at the end, as success leaves the caller's pointer
        // alone.
        CC::QError* error = nullptr;
        const QString library = CC::qLibraryPath(&error);
        QCOMPARE(library, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(library.contains("tst_corvanconstants"));
        QCOMPARE(CC::qCachesPath(&error),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QCOMPARE(CC::qCachesPath(nullptr), CC::qCachesPath(&error));
        QVERIFY(!error);
    }

    // Passes through three states of the folder: missing, empty, and holding a file. Without an
    // error pointer the path is returned unchecked; with one, the folder must hold an entry, or
    // the result is a null string and a QError.
    void backupFolderMustHoldAnEntry()
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/sessions");
        // The test needs a clean start: a folder left over from an earlier run would make the
        // first error case meaningless.
        QVERIFY(!QFileInfo::exists(expected));
        QCOMPARE(CC::qBackupsPath(nullptr), expected);

        CC::QError* error = nullptr;
        QVERIFY(CC::qBackupsPath(&error).isNull());
        QVERIFY(error);
        QCOMPARE(error->message, QString("No backup directory."));
        QCOMPARE(error->code, 3);
        QCOMPARE(error->type, 3);

        // Created by the test and removed on return together with the file added below, so the
        // check at the top holds on the next run as well.
        CreatedFolder folder(expected);
        QVERIFY(CC::qBackupsPath(&error).isNull());
        QCOMPARE(error->message, QString("No backup directory."));
        // The caller owns the error. It is reset to null so that the check after the successful
        // call shows that nothing was reported.
        delete error;
        error = nullptr;

        QFile file(expected + QStringLiteral("/doc.bak"));
        // Opening for writing creates the file; it stays empty, so the presence of an entry is
        // enough.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(CC::qBackupsPath(&error), expected);
        QVERIFY(!error);
        QCOMPARE(CC::qBackupsPath(nullptr), expected);
    }

    void doubleClickIntervalOfThePlatform()
    {
        QVERIFY(CC::qDoubleClickInterval() > 0);
        QCOMPARE(
            CC::qDoubleClickInterval(), QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }

    void userNameFromEnvironment()
    {
        const bool wasSet = qEnvironmentVariableIsSet("USERNAME");
        const QByteArray previous = qgetenv("USERNAME");

        // Byte 0xE9 is é in Latin-1 and is not valid UTF-8 on its own, so the expected name does
        // not come out if the variable is decoded as UTF-8.
        qputenv("USERNAME", QByteArray("Jos\xe9"));
        QCOMPARE(CC::qUserName(), QString::fromUtf8("José"));
        qunsetenv("USERNAME");
        // QString comparison treats null and empty as equal, so either is accepted for an unset
        // variable.
        QCOMPARE(CC::qUserName(), QString(""));

        // Nothing to do otherwise, since the variable was unset a few lines above.
        if (wasSet)
            qputenv("USERNAME", previous);
    }

    // With an empty registry the helpers still give readable output built from keys: a count of 3
    // selects the suffix _PLUR, and the enumeration puts the key AND between its items.
    void everyKeyComesBackBeforeRegistration()
    {
        QVERIFY(!Corvan::qLocalTableForName("QLocalizable"));
        QCOMPARE(CC::qLocalizedString("SAVE_AS"), QString("SAVE_AS"));
        QCOMPARE(CC::qNumberedLocalizedString("ITEM", 3), QString("ITEM_PLUR"));
        QCOMPARE(CC::qEnumerationString({"a", "b"}), QString("a AND b"));
    }

    void lookUpInTheNamedTableThenInTheOthers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("library table") << "SAVE_AS"
                                       << ""
                                       << "Save As";
        QTest::newRow("library table by name") << "SAVE_AS"
                                               << "QLocalizable"
                                               << "Save As";
        QTest::newRow("host table by name") << "AND"
                                            << "AppStrings"
                                            << "and";
        // The library's table lacks AND, so the answer comes from the host's table through the
        // fallback.
        QTest::newRow("host key from library name") << "AND"
                                                    << ""
                                                    << "and";
        QTest::newRow("library key from host name") << "SAVE_AS"
                                                    << "AppStrings"
                                                    << "Save As";
        QTest::newRow("unknown table name") << "SAVE_AS"
                                            << "Nowhere"
                                            << "Save As";
        // In AppStrings the text of CLOSE equals its key, which counts as not found, so the search
        // goes on to the library's "Close".
        QTest::newRow("key itself is not found") << "CLOSE"
                                                 << "AppStrings"
                                                 << "Close";
        // An empty text counts as missing too, so the user sees the key rather than nothing.
        QTest::newRow("empty text") << "EMPTY"
                                    << "AppStrings"
                                    << "EMPTY";
        // Both tables have a CTXT entry, so this row proves that an empty table name means the
        // library's table first.
        QTest::newRow("context text") << "CTXT"
                                      << ""
                                      << "QLocalizable";
        QTest::newRow("other letter case") << "save_as"
                                           << ""
                                           << "save_as";
        QTest::newRow("unknown key") << "NOPE"
                                     << ""
                                     << "NOPE";
    }

    void lookUpInTheNamedTableThenInTheOthers()
    {
        // Repeated for each row, because cleanup() empties the registry between rows.
        Corvan::onOpenningModule();
        Corvan::addQLocalTable("AppStrings", &kAppTable);
        QFETCH(QString, key);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QCOMPARE(CC::qLocalizedString(key, table, QString()), expected);
    }

    // The fallback compares the requested name with each table's CTXT entry, not with its
    // registered name. "Elsewhere" differs from "Ghost", so the table is searched. "Ghost" is no
    // registered name and equals the context, so the table is skipped and the key returns. "Alias"
    // finds the table directly.
    void fallbackSkipsTablesOfTheRequestedContext()
    {
        Corvan::addQLocalTable("Alias", &kAliasTable);
        QCOMPARE(CC::qLocalizedString("BOO", "Elsewhere"), QString("boo!"));
        QCOMPARE(CC::qLocalizedString("BOO", "Ghost"), QString("BOO"));
        QCOMPARE(CC::qLocalizedString("BOO", "Alias"), QString("boo!"));
    }

    void lookUpFromOneTable()
    {
        // Nothing is registered in this test, so the answers come from the pointer alone; a null
        // table gives the key back.
        QCOMPARE(CC::qLocalizedStringFromTable("AND", nullptr, nullptr, -1), QString("AND"));
        QCOMPARE(CC::qLocalizedStringFromTable("AND", &kAppTable, nullptr, -1), QString("and"));
        QCOMPARE(CC::qLocalizedStringFromTable("NOPE", &kAppTable, nullptr, -1), QString("NOPE"));
        QCOMPARE(CC::qLocalizedStringFromTable("EMPTY", &kAppTable, nullptr, -1), QString("EMPTY"));
    }

    void countedFormsReadTheNamedTableExceptThePlural_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0 << "named: no file";
        QTest::newRow("one") << 1 << "named: one file";
        // Any count other than 0 and 1 takes the plural, which is read from the library's name
        // although the named table has a FILE_PLUR of its own: 5 gives "default: %1 files", then
        // "default: 5 files". A count of -1 follows the same path.
        QTest::newRow("five") << 5 << "default: 5 files";
        QTest::newRow("minus one") << -1 << "default: -1 files";
    }

    void countedFormsReadTheNamedTableExceptThePlural()
    {
        // Takes the library's own name in the registry, so that its texts can be told from those
        // of the named table.
        Corvan::addQLocalTable("QLocalizable", &kDefaultStandIn);
        Corvan::addQLocalTable("Named", &kNamedTable);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(CC::qNumberedLocalizedString("FILE", count, "Named"), expected);
    }

    void countedAndStatedForms()
    {
        Corvan::onOpenningModule();
        Corvan::addQLocalTable("AppStrings", &kAppTable);

        QCOMPARE(CC::qNumberedLocalizedString("ITEM", 0), QString("no item"));
        QCOMPARE(CC::qNumberedLocalizedString("ITEM", 1), QString("one item"));
        QCOMPARE(CC::qNumberedLocalizedString("ITEM", 12), QString("12 items"));
        // A missing plural comes back as its key, without a count to fill in.
        QCOMPARE(CC::qNumberedLocalizedString("THING", 12), QString("THING_PLUR"));

        // Picks the form by count just as the numbered variant does, but leaves %1 in the plural
        // for the caller to fill in.
        QCOMPARE(CC::qAgreementLocalizedString("ITEM", 0), QString("no item"));
        QCOMPARE(CC::qAgreementLocalizedString("ITEM", 1), QString("one item"));
        QCOMPARE(CC::qAgreementLocalizedString("ITEM", 4), QString("%1 items"));

        // The state picks the key and a count of 1 adds _SING: RVYES gives MUTE or MUTE_SING, RVNO
        // gives MUTE_OFF or MUTE_OFF_SING. RVWARNING gives MUTE_MULT, here even with a count of 1.
        QCOMPARE(CC::qLocalizedStringWithState("MUTE", CC::RVWARNING, 1), QString("partly muted"));
        QCOMPARE(CC::qLocalizedStringWithState("MUTE", CC::RVYES, 1), QString("muted (one)"));
        QCOMPARE(CC::qLocalizedStringWithState("MUTE", CC::RVYES, 3), QString("muted"));
        QCOMPARE(CC::qLocalizedStringWithState("MUTE", CC::RVNO, 1), QString("unmuted (one)"));
        // Zero takes the plain form; only 1 is singular.
        QCOMPARE(CC::qLocalizedStringWithState("MUTE", CC::RVNO, 0), QString("unmuted"));
        // A state outside the enumeration is handled like RVNO.
        QCOMPARE(CC::qLocalizedStringWithState("MUTE", CC::RVBOOL(9), 2), QString("unmuted"));
    }

    void enumerations()
    {
        Corvan::addQLocalTable("AppStrings", &kAppTable);
        QVERIFY(CC::qEnumerationString({}).isNull());
        QCOMPARE(CC::qEnumerationString({"a"}), QString("a"));
        QCOMPARE(CC::qEnumerationString({"a", "b"}), QString("a and b"));
        QCOMPARE(CC::qEnumerationString({"a", "b", "c"}), QString("a, b and c"));
        // Items that look like placeholders must survive: filling a pattern with one arg() call
        // after another would replace the markers inside the items already inserted.
        QCOMPARE(CC::qEnumerationString({"%1", "%2", "%3"}), QString("%1, %2 and %3"));
    }

    void limitedEnumerations_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("itemKey");
        QTest::addColumn<QString>("expected");
        const QStringList four = {"a", "b", "c", "d"};
        QTest::newRow("none") << QStringList() << 2 << "ITEM" << QString();
        QTest::newRow("one") << QStringList({"a"}) << 2 << "ITEM"
                             << "a";
        // Two of four items are shown and the other two are counted through ITEM_PLUR.
        QTest::newRow("rest counted") << four << 2 << "ITEM"
                                      << "a, b and 2 items";
        // With a limit of 3 a single item would be left over; it is named itself instead of being
        // counted as "one item".
        QTest::newRow("one left over") << four << 3 << "ITEM"
                                       << "a, b, c and d";
        QTest::newRow("limit above count") << four << 9 << "ITEM"
                                           << "a, b, c and d";
        // Without an item key, the text of OTHER_GLUE, "OTHER", serves as the key: three left over
        // select OTHER_PLUR, "%1 others".
        QTest::newRow("glue key") << four << 1 << ""
                                  << "a and 3 others";
    }

    void limitedEnumerations()
    {
        Corvan::addQLocalTable("AppStrings", &kAppTable);
        QFETCH(QStringList, items);
        QFETCH(int, limit);
        QFETCH(QString, itemKey);
        QFETCH(QString, expected);
        const QString result = CC::qLimitedEnumerationString(items, limit, itemKey);
        QCOMPARE(result, expected);
        // Needed besides the comparison above, which takes a null and an empty string as equal;
        // the empty list must give a null one.
        QCOMPARE(result.isNull(), expected.isNull());
    }

    // The reverse look-up matches the whole text with its letter case and gives the text back when
    // no key has it or there is no table.
    void keyOfADefaultText()
    {
        Corvan::onOpenningModule();
        const CC::LocalizedTable* table = Corvan::qLocalTableForName("QLocalizable");
        QCOMPARE(CC::qKeyForLocalizedStringFromTable("Save As", table), QString("SAVE_AS"));
        QCOMPARE(CC::qKeyForLocalizedStringFromTable("save as", table), QString("save as"));
        QCOMPARE(CC::qKeyForLocalizedStringFromTable("Save As", nullptr), QString("Save As"));
    }

    void installedTranslatorTranslatesItsContextOnly()
    {
        Corvan::onOpenningModule();
        Corvan::addQLocalTable("AppStrings", &kAppTable);
        LibraryTranslator translator;
        // Must come before the look-ups, which ask the installed translators at the time of the
        // call.
        QVERIFY(QCoreApplication::installTranslator(&translator));

        QCOMPARE(CC::qLocalizedString("SAVE_AS"), QString("Enregistrer sous"));
        // The library's table is asked with its own name as disambiguation.
        QCOMPARE(translator.lastDisambiguation, QByteArray("QLocalizable"));
        // The translator knows the context but not this text and returns null, so the source text
        // stays.
        QCOMPARE(CC::qLocalizedString("SAVE"), QString("Save"));
        // Found through the fallback: the host table's context is not translated.
        QCOMPARE(CC::qLocalizedString("AND"), QString("and"));
        // The host's CLOSE equals its key, so the library's "Close" is found instead and
        // translated in the library's context.
        QCOMPARE(CC::qLocalizedString("CLOSE", "AppStrings"), QString("Fermer"));

        QVERIFY(QCoreApplication::removeTranslator(&translator));
        // The translation is not kept anywhere: once the translator is gone, the same call gives
        // the default text again.
        QCOMPARE(CC::qLocalizedString("SAVE_AS"), QString("Save As"));
    }
};

// Creates a GUI application object, which the style hints read in
// doubleClickIntervalOfThePlatform() need.
QTEST_MAIN(TestCorvanConstants)
#include "tst_corvanconstants.moc"
