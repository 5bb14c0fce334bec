/*
 * Exercises the table registry of Corvan, its on-demand singleton, its slots and type names, and
 * the default texts of the library's own table. Registry and singleton are static, so the test
 * functions share them; cleanup() empties both, which is why a function can begin by asserting
 * that nothing is registered. The log destination is set up once in initTestCase() and collects a
 * record for each destroyed singleton. Qt Test runs the functions in declaration order, so the one
 * that closes the logger and reads its file comes after the others.
 */
#include "Corvan.h"
#include "CorvanConstants.h"
#include "QLocalizable.h"
#include "QLoggerManager.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

class TestCorvan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When a check fails in initTestCase(), Qt Test runs none of the test functions, so none
        // of them works without a log folder.
        QVERIFY(m_logDir.isValid());
        // Collects the records of every Corvan destroyed by the tests below.
        QVERIFY(QLogger::QLoggerManager::getInstance()->addDestination("corvan.log", "Corvan",
            QLogger::Debug, m_logDir.path(), QLogger::FileOnly, QLogger::LogFileDisplay(-1),
            QLogger::LogMessageDisplays()));
    }

    // Runs after each test function and after each data row, also when a check failed halfway, so
    // a table or singleton left behind does not reach the next one.
    void cleanup() { Corvan::onLeavingModule(); }

    // Goes through opening, leaving and opening again. Leaving has to bring the static state back
    // to what it was before the first opening, or the second one would start from leftovers.
    void registryFollowsTheModule()
    {
        QVERIFY(!Corvan::qLocalTableForName("QLocalizable"));
        Corvan::onOpenningModule();
        // The pointers are compared, so the registry must hand out the static table itself and not
        // a copy with the same texts.
        QCOMPARE(
            Corvan::qLocalTableForName("QLocalizable"), &QLocalizable::k_CorvanLocalizableHash);
        // Opening twice registers the same name again: the size stays 1 instead of growing to 2.
        Corvan::onOpenningModule();
        QCOMPARE(Corvan::g_qLocalizedTables.size(), 1);

        // With a second name in the registry, the empty registry below proves that leaving drops
        // the host's tables too, not just the library's own.
        Corvan::addQLocalTable("Other", &QLocalizable::k_CorvanLocalizableHash);
        // A QPointer turns null when its object is destroyed, so the deletion can be seen without
        // touching a dangling pointer. INSTANCE is checked separately, since the deletion alone
        // does not prove that the static member was reset.
        QPointer<Corvan> singleton = Corvan::instance();
        Corvan::onLeavingModule();
        QVERIFY(Corvan::g_qLocalizedTables.isEmpty());
        QVERIFY(!Corvan::qLocalTableForName("QLocalizable"));
        QVERIFY(singleton.isNull());
        QVERIFY(!Corvan::INSTANCE);

        Corvan::onOpenningModule();
        QCOMPARE(
            Corvan::qLocalTableForName("QLocalizable"), &QLocalizable::k_CorvanLocalizableHash);
    }

    void singletonIsCreatedOnDemand()
    {
        // Reads INSTANCE directly, because instance() would create the very object whose absence
        // is checked.
        QVERIFY(!Corvan::INSTANCE);
        // Closing without a singleton must do nothing, and in particular must not create one.
        Corvan::closeInstance();
        QVERIFY(!Corvan::INSTANCE);

        QPointer<Corvan> first = Corvan::instance();
        QVERIFY(first);
        QCOMPARE(Corvan::INSTANCE, first.data());
        QCOMPARE(Corvan::instance(), first.data());
        // Without a parent, no QObject tree deletes the singleton; it lives until closeInstance()
        // or onLeavingModule().
        QVERIFY(!first->parent());

        Corvan::closeInstance();
        QVERIFY(first.isNull());
        QVERIFY(!Corvan::INSTANCE);
        // A closed singleton can be created anew. This one is left for cleanup() to destroy.
        QVERIFY(Corvan::instance());
    }

    void laterTableReplacesEarlierOfTheSameName()
    {
        // The registry keeps the addresses of these locals, so they must outlive every look-up.
        // They are gone when cleanup() runs, so onLeavingModule() has to drop the pointers without
        // reading through them.
        const CorvanConstants::LocalizedTable one = {{"K", "one"}};
        const CorvanConstants::LocalizedTable two = {{"K", "two"}};
        Corvan::addQLocalTable("T", &one);
        Corvan::addQLocalTable("T", &two);
        QCOMPARE(Corvan::g_qLocalizedTables.size(), 1);
        QCOMPARE(Corvan::qLocalTableForName("T"), &two);
        QCOMPARE(CorvanConstants::qLocalizedString("K", "T"), QString("two"));
        // Table names are case-sensitive: "t" does not find the table registered as "T".
        QVERIFY(!Corvan::qLocalTableForName("t"));
    }

    // Pins the exact spelling of the slots, since invokeMethod() finds them by text at run time
    // and the compiler would not notice a renamed one.
    void slotsCanBeInvokedByName()
    {
        const QMetaObject& meta = Corvan::staticMetaObject;
        QCOMPARE(meta.className(), "Corvan");
        QCOMPARE(meta.superClass(), &QObject::staticMetaObject);
        // indexOfSlot() counts the methods inherited from QObject as well; subtracting
        // methodOffset() leaves the position among Corvan's own methods. moc numbers signals
        // before slots, so 0 here also means that Corvan declares no signal ahead of it.
        QCOMPARE(meta.indexOfSlot("onOpenningModule()") - meta.methodOffset(), 0);
        QCOMPARE(meta.indexOfSlot("onLeavingModule()") - meta.methodOffset(), 1);

        // The singleton lives in the calling thread, so the call is direct and its effect can be
        // checked at once.
        QVERIFY(QMetaObject::invokeMethod(Corvan::instance(), "onOpenningModule"));
        QCOMPARE(
            Corvan::qLocalTableForName("QLocalizable"), &QLocalizable::k_CorvanLocalizableHash);
        // The slot destroys the object it is invoked on. It is static, as the plain call in
        // cleanup() shows, so it needs no object while it runs.
        QVERIFY(QMetaObject::invokeMethod(Corvan::instance(), "onLeavingModule"));
        QVERIFY(!Corvan::qLocalTableForName("QLocalizable"));
        QVERIFY(!Corvan::INSTANCE);
    }

    void typesAreRegisteredByName()
    {
        Corvan::initializeTypes();
        QVERIFY(QMetaType::type("QRawData") != QMetaType::UnknownType);
        // Comparing the ids shows that the short name "QError" leads to the same type as the
        // qualified CorvanConstants::QError, not to a second registration.
        QCOMPARE(QMetaType::type("QError"), qMetaTypeId<CorvanConstants::QError>());
    }

    // Holds 54 rows, one for each text of the library's table. Placeholders such as %1 stay
    // unfilled, as the table stores them. A new text in the table needs a row here and a higher
    // size in libraryTableFormAndContext().
    void libraryTableHoldsTheDefaultTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << "OK"
                            << "Ok";
        QTest::newRow("YES") << "YES"
                             << "Yes";
        QTest::newRow("NO") << "NO"
                            << "No";
        QTest::newRow("CANCEL") << "CANCEL"
                                << "Cancel";
        QTest::newRow("CONTINUE") << "CONTINUE"
                                  << "Continue";
        QTest::newRow("UNTITLED") << "UNTITLED"
                                  << "Untitled";
        QTest::newRow("CLOSE") << "CLOSE"
                               << "Close";
        QTest::newRow("CONFIRM_TITLE") << "CONFIRM_TITLE"
                                       << "Confirm?";
        QTest::newRow("CONFIRM_FORMAT") << "CONFIRM_FORMAT"
                                        << "Confirm %1?";
        QTest::newRow("CONFIRM_MESSAGE")
            << "CONFIRM_MESSAGE"
            << "This alert appears because the security mode is active. You can configure the "
               "security mode by going to the Preference menu.";
        QTest::newRow("CONFIRM_BUTTON") << "CONFIRM_BUTTON"
                                        << "Confirm";
        QTest::newRow("INVALID_PATH") << "INVALID_PATH"
                                      << "The file path is not valid.";
        QTest::newRow("NO_FILE_EXTENSION") << "NO_FILE_EXTENSION"
                                           << "The file has no extension.";
        QTest::newRow("FILE_NOT_ALLOWED") << "FILE_NOT_ALLOWED"
                                          << "The file type %1 is not allowed.";
        QTest::newRow("NO_FILE") << "NO_FILE"
                                 << "The file does not exist.";
        QTest::newRow("UNSUPPORTED_TYPE") << "UNSUPPORTED_TYPE"
                                          << "The file type %1 is not supported.";
        QTest::newRow("ORVI_TYPE") << "ORVI_TYPE"
                                   << "ORVI files (*.orvi)";
        QTest::newRow("SAVE") << "SAVE"
                              << "Save";
        QTest::newRow("SAVE_AS") << "SAVE_AS"
                                 << "Save As";
        QTest::newRow("EXPORT_AS") << "EXPORT_AS"
                                   << "Export As";
        QTest::newRow("AUTOSAVE_ELSEWHERE") << "AUTOSAVE_ELSEWHERE"
                                            << "Autosave";
        QTest::newRow("AUTOSAVE_IN_PLACE") << "AUTOSAVE_IN_PLACE"
                                           << "Autosave in place";
        QTest::newRow("AUTOSAVE_AS") << "AUTOSAVE_AS"
                                     << "Autosave As";
        QTest::newRow("AUTOSAVED") << "AUTOSAVED"
                                   << "Autosaved";
        QTest::newRow("LAST_OPENED") << "LAST_OPENED"
                                     << "Last Opened";
        QTest::newRow("LAST_SAVED") << "LAST_SAVED"
                                    << "Last Saved";
        QTest::newRow("LAST_SAVED_FORMAT") << "LAST_SAVED_FORMAT"
                                           << "Last saved %1";
        QTest::newRow("NOT_SAVED") << "NOT_SAVED"
                                   << "Not saved";
        QTest::newRow("DOC_CHANGES") << "DOC_CHANGES"
                                     << "Document Changes";
        QTest::newRow("DOC_OUTSIDE_CHANGES")
            << "DOC_OUTSIDE_CHANGES"
            << "Outside changes have been detected on the document's file. \nDo you want to update "
               "the document and discard all your current changes or continue ?";
        QTest::newRow("DOC_RELOAD") << "DOC_RELOAD"
                                    << "Reload Document";
        QTest::newRow("NO_DOC_FILE")
            << "NO_DOC_FILE"
            << "The document's file does not exist or it has been renamed.";
        QTest::newRow("DOC_RESTORATION") << "DOC_RESTORATION"
                                         << "Document Restoration";
        QTest::newRow("DOC_RESTORATION_ERR") << "DOC_RESTORATION_ERR"
                                             << "Document Restoration Issue";
        QTest::newRow("DOC_RENAME_ERR") << "DOC_RENAME_ERR"
                                        << "Renaming Issue";
        QTest::newRow("DOC_SAVING_ERR") << "DOC_SAVING_ERR"
                                        << "Saving Issue";
        QTest::newRow("DOC_READ_ERR") << "DOC_READ_ERR"
                                      << "Error while reading document's on-disk file.";
        QTest::newRow("DOC_WRITE_ERR") << "DOC_WRITE_ERR"
                                       << "Error writing to the document's on-disk file.";
        QTest::newRow("DOC_SAVE_ERR") << "DOC_SAVE_ERR"
                                      << "An error occured during a %1 operation.";
        QTest::newRow("DOC_RECOVERY") << "DOC_RECOVERY"
                                      << "Document Recovery";
        QTest::newRow("DOC_RECOVERY_ERR") << "DOC_RECOVERY_ERR"
                                          << "Error restoring document to %1.";
        QTest::newRow("DOC_RECOVERY_MSG") << "DOC_RECOVERY_MSG"
                                          << "An autosaved document from session %1 has been "
                                             "found. \nDo you want to restore the document ?";
        QTest::newRow("UNTITLED_DOC_RECOVERY_MSG")
            << "UNTITLED_DOC_RECOVERY_MSG"
            << "An autosaved document from untitled session has been found: %1. \nDo you want to "
               "restore the document ?";
        QTest::newRow("DOC_REVERT") << "DOC_REVERT"
                                    << "Are you sure you want to revert document to %1 ?";
        QTest::newRow("CLOSE_CONFIRM") << "CLOSE_CONFIRM"
                                       << "Close Confirmation";
        QTest::newRow("CLOSE_SAVE_CHANGES") << "CLOSE_SAVE_CHANGES"
                                            << "Do you want to save your changes to %1";
        QTest::newRow("WIN_OPENING_ERR_FORMAT")
            << "WIN_OPENING_ERR_FORMAT"
            << "Error on loading window: %1. \nPlease verify that the application has been "
               "correctly installed.";
        QTest::newRow("ERR_NO_INTERNET_OR_SERVER")
            << "ERR_NO_INTERNET_OR_SERVER"
            << "No internet access, remote server error or unknown network-related error";
        QTest::newRow("ERR_PROXY") << "ERR_PROXY"
                                   << "Access to the proxy server denied, not found or unkown";
        QTest::newRow("ERR_SERVER_CONTENT")
            << "ERR_SERVER_CONTENT"
            << "Access to the remote content denied, not found or unkown";
        QTest::newRow("ERR_PROTOCOL") << "ERR_PROTOCOL"
                                      << "Protocol failure error";
        QTest::newRow("ERR_SERVER") << "ERR_SERVER"
                                    << "Server side error";
        QTest::newRow("ERR_UPLOAD") << "ERR_UPLOAD"
                                    << "Upload failed";
        QTest::newRow("ERR_DOWNLOAD") << "ERR_DOWNLOAD"
                                      << "Download failed";
    }

    void libraryTableHoldsTheDefaultTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        const CorvanConstants::LocalizedTable& table = QLocalizable::k_CorvanLocalizableHash;
        // Checked first because value() gives a default value for a missing key, which would make
        // the comparison below fail with a less telling message.
        QVERIFY(table.contains(key));
        QCOMPARE(QString::fromLatin1(table.value(key)), text);
        // Before the module is opened no table is registered and the key comes back; afterwards
        // the same call gives the text. No row has a text equal to its key, "OK" and "Ok"
        // differing in case, so the two results can't be confused.
        QCOMPARE(CorvanConstants::qLocalizedString(key), key);
        Corvan::onOpenningModule();
        QCOMPARE(CorvanConstants::qLocalizedString(key), text);
    }

    void libraryTableFormAndContext()
    {
        const CorvanConstants::LocalizedTable& table = QLocalizable::k_CorvanLocalizableHash;
        // The 54 texts listed above plus the context entry. This catches an entry added to the
        // table without a row in the data function.
        QCOMPARE(table.size(), 55);
        // The context entry must match the class name below, because translations are looked up
        // under that context.
        QCOMPARE(QString::fromLatin1(table.value(CorvanConstants::kLocalizedContextString)),
            QString("QLocalizable"));
        QCOMPARE(QLocalizable::staticMetaObject.className(), "QLocalizable");
        // Source texts of the translation system: plain ASCII.
        for (const char* text : table) {
            // The cast matters where char is signed: a byte 0xE9 would read as -23 and pass the
            // comparison with 0x80.
            for (const char* c = text; *c; ++c)
                QVERIFY2(uchar(*c) < 0x80, text);
        }
        // These joining words are left to the host's tables; without one, look-ups of them return
        // the key.
        QVERIFY(!table.contains("AND"));
        QVERIFY(!table.contains("OTHER_GLUE"));
    }

    void destroyedSingletonLeavesALogLine()
    {
        // Creates and destroys one singleton here, so there is a record even when this function is
        // run alone.
        Corvan::instance();
        Corvan::closeInstance();
        QVERIFY(QLogger::QLoggerManager::getInstance()->closeLogger());

        // The logger puts its file in a "logs" folder below the path given to addDestination().
        QFile file(m_logDir.filePath("logs/corvan.log"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // The text after the last newline is empty and would fail the checks below, so empty parts
        // are skipped. Opening with QIODevice::Text turns "\r\n" into "\n", which keeps endsWith()
        // working on Windows.
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // Covers the records of all tests run so far, so any other message sent to this log fails
        // here. The trailing space belongs to the expected text.
        for (const QString& line : lines) {
            QVERIFY2(line.contains("[Debug]") && line.contains("[Corvan]")
                    && line.endsWith(" # Corvan invalidation "),
                qPrintable(line));
        }
    }

private:
    // Removed together with the test object, hence only after the last test has closed the logger
    // and read its file.
    QTemporaryDir m_logDir;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCorvan)
#include "tst_corvan.moc"
