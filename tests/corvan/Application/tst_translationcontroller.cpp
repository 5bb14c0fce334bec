/*
 * Checks how TranslationController installs and removes the translators of a language, with real
 * translation files beside the test program. Each file translates one fixture message as its own
 * base name, so the current translation tells which file is on top. A recorder on the application
 * notes that translation after each change, which turns a language switch into a list that can be
 * compared. Since the translators belong to the application, which all cases share, each case has
 * to leave none installed. Cases that name a previous language to selectionLog also expect its
 * debug message.
 */
#include "TranslationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

namespace {

// What the application translates for the fixture message: each fixture file translates it as
// its own base name, and the most recently installed file answers first.
QString topTranslation()
{
    // Without an installed translator the source text comes back unchanged, so "which" as a result
    // means that nothing is installed.
    return QCoreApplication::translate("Fixture", "which");
}

// Every installation or removal of a translator sends the application a LanguageChange event:
// the recorder notes the top translation after each one.
class LanguageChangeRecorder : public QObject
{
public:
    // The recorder sees only changes made after it is built, so cases create it just before the
    // switch they want to watch. The QObject destructor takes the filter off again.
    LanguageChangeRecorder() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object also receives the events of other objects, so the
        // watched object is compared too. Otherwise one change could be noted more than once.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            changes << topTranslation();
        // The event is passed on, so recording does not alter what the application does with it.
        return false;
    }

    QStringList changes;
};

QStringList filesOf(const QString& p_code)
{
    QStringList names;
    // The order is part of the expectation: it is the table's order within one language, and the
    // last name, t1, is the one left on top after an installation.
    for (const char* base : {"qt", "tcommon", "tcore", "tui", "tsharedcontrollers", "t1"})
        names << QStringLiteral("%1_%2").arg(QLatin1String(base), p_code);
    return names;
}

QStringList repeated(int p_count, const QString& p_text)
{
    QStringList list;
    for (int i = 0; i < p_count; ++i)
        list << p_text;
    return list;
}

// The message names the language being left, not the one selected: a switch from French to Italian
// logs AppLanguage_French.
QByteArray selectionLog(const char* p_previous)
{
    return QByteArray("selectLanguage: TranslationController::") + p_previous;
}

} // namespace

class TestTranslationController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(QCoreApplication::applicationDirPath() + "/translations").exists());
    }

    // Runs after the case's local controller is destroyed, so it also checks that the destructor
    // took its translators away. One left behind would answer first in a later case.
    void cleanup() { QCOMPARE(topTranslation(), QStringLiteral("which")); }

    void startsInEnglishWithNothingInstalled()
    {
        TranslationController controller;
        QCOMPARE(controller.getCurrentLanguage(), TranslationController::AppLanguage_English);
        QCOMPARE(controller.property("currentLanguage").toInt(), 0);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::English);
        QCOMPARE(controller.getCurrentLanguageStr(), QStringLiteral("English"));
        QCOMPARE(controller.translationsPath(),
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
        // Three languages of six files each make 18 translators, which exist as children before
        // any language is selected.
        QCOMPARE(controller.findChildren<QTranslator*>().size(), 18);
        const QString empty = controller.property("emptyStr").toString();
        QVERIFY(empty.isEmpty());
        // The property has to be an empty string that is not null; the two are different states of
        // a QString.
        QVERIFY(!empty.isNull());
        QCOMPARE(topTranslation(), QStringLiteral("which"));
    }

    void tableListsEveryFileByLanguage()
    {
        QStringList table;
        for (const QLatin1String& name : TranslationController::kTrFiles)
            table << QString(name);
        QCOMPARE(table, filesOf("fr") + filesOf("it") + filesOf("es"));
    }

    void selectingALanguageInstallsItsFilesInTableOrder_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("localeLanguage");
        QTest::addColumn<QString>("name");
        QTest::newRow("French") << 1 << "fr" << int(QLocale::French) << "French";
        QTest::newRow("Italian") << 2 << "it" << int(QLocale::Italian) << "Italian";
        QTest::newRow("Spanish") << 3 << "es" << int(QLocale::Spanish) << "Spanish";
    }

    void selectingALanguageInstallsItsFilesInTableOrder()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        QFETCH(int, localeLanguage);
        QFETCH(QString, name);
        TranslationController controller;
        QSignalSpy languageChanged(&controller, &TranslationController::languageChanged);
        LanguageChangeRecorder recorder;

        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_English"));
        // Through the meta-object, as QML calls it.
        const auto value = TranslationController::enAppLanguage(language);
        // The type name is matched as text against the method's signature, and the argument
        // carries only a pointer to value, which must therefore outlive the call. The call is
        // direct, both sides being in one thread.
        QVERIFY(QMetaObject::invokeMethod(
            &controller, "selectLanguage", QGenericArgument("enAppLanguage", &value)));
        // Each newly installed file becomes the top one, so the recorded names are the six files
        // in installation order.
        QCOMPARE(recorder.changes, filesOf(code));
        QCOMPARE(languageChanged.count(), 1);
        QCOMPARE(int(controller.getCurrentLanguage()), language);
        QCOMPARE(int(controller.currentLocaleLanguage()), localeLanguage);
        QCOMPARE(controller.getCurrentLanguageStr(), name);
        QVERIFY(controller.emptyStr().isEmpty());

        // Back to English: every file goes, in table order.
        recorder.changes.clear();
        QTest::ignoreMessage(QtDebugMsg, selectionLog(qPrintable("AppLanguage_" + name)));
        controller.selectLanguage(TranslationController::AppLanguage_English);
        // Removal starts with the file installed first, so t1, installed last, keeps answering.
        // For French that gives "t1_fr" after each of the first five removals and "which" after
        // the sixth.
        QStringList removals = repeated(5, QStringLiteral("t1_") + code);
        removals << QStringLiteral("which");
        QCOMPARE(recorder.changes, removals);
        QCOMPARE(languageChanged.count(), 2);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::English);
        QCOMPARE(controller.getCurrentLanguageStr(), QStringLiteral("English"));
    }

    void switchingRemovesTheOtherLanguageFirst()
    {
        TranslationController controller;
        QSignalSpy languageChanged(&controller, &TranslationController::languageChanged);
        LanguageChangeRecorder recorder;
        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_English"));
        controller.selectLanguage(TranslationController::AppLanguage_French);
        recorder.changes.clear();

        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_French"));
        controller.selectLanguage(TranslationController::AppLanguage_Italian);
        // Twelve changes are expected: six removals, the last leaving "which", and then six
        // installations. Were the Italian files installed before the French ones went, "which"
        // would not appear in between.
        QStringList expected = repeated(5, QStringLiteral("t1_fr"));
        expected << QStringLiteral("which") << filesOf("it");
        QCOMPARE(recorder.changes, expected);
        QCOMPARE(topTranslation(), QStringLiteral("t1_it"));

        // And back again: the French translators load and install anew.
        recorder.changes.clear();
        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_Italian"));
        controller.selectLanguage(TranslationController::AppLanguage_French);
        expected = repeated(5, QStringLiteral("t1_it"));
        expected << QStringLiteral("which") << filesOf("fr");
        QCOMPARE(recorder.changes, expected);
        QCOMPARE(languageChanged.count(), 3);

        // The language in force: nothing happens.
        recorder.changes.clear();
        controller.selectLanguage(TranslationController::AppLanguage_French);
        // The locale overload must also see French as the language in force, so the enumeration
        // overload has to keep the locale language up to date.
        controller.selectLanguage(QLocale::French);
        QVERIFY(recorder.changes.isEmpty());
        QCOMPARE(languageChanged.count(), 3);

        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_French"));
        controller.selectLanguage(TranslationController::AppLanguage_English);
    }

    void localeOverloadComparesWithTheLocaleLanguage()
    {
        TranslationController controller;
        QSignalSpy languageChanged(&controller, &TranslationController::languageChanged);
        LanguageChangeRecorder recorder;

        controller.selectLanguage(QLocale::Italian);
        QCOMPARE(controller.getCurrentLanguage(), TranslationController::AppLanguage_Italian);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::Italian);
        QCOMPARE(recorder.changes, filesOf("it"));
        QCOMPARE(languageChanged.count(), 1);
        controller.selectLanguage(TranslationController::AppLanguage_Italian);
        QCOMPARE(languageChanged.count(), 1);

        // Any other language removes every translator and keeps the locale language.
        recorder.changes.clear();
        controller.selectLanguage(QLocale::German);
        // Six, not eighteen: a translator that is not installed sends no event when its removal
        // fails.
        QCOMPARE(recorder.changes.size(), 6);
        QCOMPARE(recorder.changes.last(), QStringLiteral("which"));
        QCOMPARE(controller.getCurrentLanguage(), TranslationController::AppLanguage_English);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::German);
        QCOMPARE(controller.getCurrentLanguageStr(), QStringLiteral("German"));
        QCOMPARE(languageChanged.count(), 2);

        // The enumeration overload compares with the current language, English already.
        controller.selectLanguage(TranslationController::AppLanguage_English);
        // German is now the locale language, so this overload has nothing to do either. The two
        // overloads thus compare with different values, English and German, and both calls leave
        // the count at 2.
        controller.selectLanguage(QLocale::German);
        QCOMPARE(languageChanged.count(), 2);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::German);

        // The current language is English already, yet this call counts as a change, because the
        // locale overload compares with German. It is the way back to a locale language of English
        // from here.
        controller.selectLanguage(QLocale::English);
        QCOMPARE(languageChanged.count(), 3);
        QCOMPARE(controller.getCurrentLanguageStr(), QStringLiteral("English"));
    }

    void languageNames_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << 0 << "English";
        QTest::newRow("French") << 1 << "French";
        QTest::newRow("Italian") << 2 << "Italian";
        QTest::newRow("Spanish") << 3 << "Spanish";
        // Values that match no enumerator, above or below the range, get the same name as Spanish.
        QTest::newRow("outside the enumeration") << 7 << "Spanish";
        QTest::newRow("negative") << -1 << "Spanish";
    }

    void languageNames()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        TranslationController controller;
        QCOMPARE(
            controller.AppLanguageString(TranslationController::enAppLanguage(language)), name);
    }

    void valueOutsideTheEnumerationSelectsEnglishTranslations()
    {
        TranslationController controller;
        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_English"));
        controller.selectLanguage(TranslationController::AppLanguage_Spanish);
        QSignalSpy languageChanged(&controller, &TranslationController::languageChanged);

        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_Spanish"));
        // The value 7 is stored as it is, while the translators and the locale language fall back
        // to English. The six Spanish files go, and the change is still announced once.
        controller.selectLanguage(TranslationController::enAppLanguage(7));
        QCOMPARE(int(controller.getCurrentLanguage()), 7);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::English);
        QCOMPARE(languageChanged.count(), 1);
        QCOMPARE(topTranslation(), QStringLiteral("which"));
    }

    void stepsReportMissingInstallations()
    {
        TranslationController controller;
        // Nothing installed: removing what is not there fails.
        QVERIFY(!controller.removeTranslatorsExcept(QLatin1String("fr")));
        // The same step succeeds here because all six French files load and install. Its result
        // covers the whole language, not one file.
        QVERIFY(controller.addTranslatorsFor(QLatin1String("fr")));
        QCOMPARE(topTranslation(), QStringLiteral("t1_fr"));
        // No file of that language: nothing to do.
        QVERIFY(controller.addTranslatorsFor(QLatin1String("de")));
        // The French ones go; the Italian and Spanish ones were never installed.
        QVERIFY(!controller.removeTranslatorsExcept(QLatin1String("en")));
        QCOMPARE(topTranslation(), QStringLiteral("which"));
    }

    void destroyingTheControllerRemovesItsTranslators()
    {
        auto* controller = new TranslationController;
        QTest::ignoreMessage(QtDebugMsg, selectionLog("AppLanguage_English"));
        controller->selectLanguage(TranslationController::AppLanguage_Spanish);
        QCOMPARE(topTranslation(), QStringLiteral("t1_es"));
        // Built after the selection, so the six changes counted below come from the destructor
        // alone.
        LanguageChangeRecorder recorder;
        delete controller;
        QCOMPARE(recorder.changes.size(), 6);
        QCOMPARE(topTranslation(), QStringLiteral("which"));
    }
};

QTEST_GUILESS_MAIN(TestTranslationController)
#include "tst_translationcontroller.moc"
