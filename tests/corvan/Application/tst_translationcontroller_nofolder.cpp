/*
 * Checks TranslationController when its translation files cannot be used: first with no folder at
 * all, then with a folder holding one file that loads but has no messages. Both cases announce the
 * expected warnings to QTest before the call that causes them. They share the folder's path, and
 * the second case creates the folder and removes it again, so that the program can be run
 * repeatedly.
 */
#include "TranslationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

// This program runs from a folder of its own, without translations beside it.
class TestTranslationControllerNoFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
        // Left by an interrupted run of the last case.
        QDir(m_folder).removeRecursively();
    }

    void missingFolderWarnsForEveryFileAndStillSwitches()
    {
        TranslationController controller;
        QCOMPARE(controller.translationsPath(), m_folder);
        QSignalSpy languageChanged(&controller, &TranslationController::languageChanged);

        // QTest fails a case whose announced message does not arrive, so this loop requires a
        // warning for each of the six files.
        for (const char* base : {"qt", "tcommon", "tcore", "tui", "tsharedcontrollers", "t1"}) {
            QTest::ignoreMessage(QtWarningMsg,
                qPrintable(QStringLiteral("An error occurred on loading translation file: "
                                          "\"%1_it\" in \"%2\"")
                               .arg(QLatin1String(base), m_folder)));
        }
        QTest::ignoreMessage(
            QtDebugMsg, "selectLanguage: TranslationController::AppLanguage_English");
        controller.selectLanguage(TranslationController::AppLanguage_Italian);
        QCOMPARE(controller.getCurrentLanguage(), TranslationController::AppLanguage_Italian);
        QCOMPARE(controller.currentLocaleLanguage(), QLocale::Italian);
        // The failed loads do not stop the switch: the language changes and is announced once,
        // while the text stays untranslated.
        QCOMPARE(languageChanged.count(), 1);
        QCOMPARE(controller.emptyStr(), QStringLiteral(""));
        QCOMPARE(QCoreApplication::translate("Fixture", "which"), QStringLiteral("which"));
    }

    // A file without messages loads, but the application refuses to install it.
    void fileWithoutMessagesWarnsOnInstalling()
    {
        QVERIFY(QDir().mkpath(m_folder));
        // QVERIFY and QCOMPARE leave the function on failure, so the removal hangs on the scope,
        // not on the last line.
        const auto removeFolder = qScopeGuard([this] { QDir(m_folder).removeRecursively(); });
        QVERIFY(QFile::copy(QStringLiteral(EMPTY_TRANSLATION_PATH), m_folder + "/tui_es.qm"));

        TranslationController controller;
        // "tui" is absent from this list because its file does load; it gets the installation
        // warning instead.
        for (const char* base : {"qt", "tcommon", "tcore", "tsharedcontrollers", "t1"}) {
            QTest::ignoreMessage(QtWarningMsg,
                qPrintable(QStringLiteral("An error occurred on loading translation file: "
                                          "\"%1_es\" in \"%2\"")
                               .arg(QLatin1String(base), m_folder)));
        }
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral(
                "An error occurred on installing translation file: \"tui_es\" from \"%1\"")
                           .arg(m_folder)));
        // Five files that do not load and one that is refused make the step report failure.
        QVERIFY(!controller.addTranslatorsFor(QLatin1String("es")));
    }

private:
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestTranslationControllerNoFolder)
#include "tst_translationcontroller_nofolder.moc"
