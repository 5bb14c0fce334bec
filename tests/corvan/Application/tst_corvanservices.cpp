/*
 * Checks three small services: makeError and who owns its record, the joining of two texts into
 * sentences, and the lookup of localized strings by key. The tests run between the module's
 * opening and leaving calls. The last two are table driven, so a new case is one more row in the
 * matching _data function.
 */
#include "Corvan.h"
#include "CorvanConstants.h"
#include "QLocalizable.h"
#include "RVStringUtils.h"

#include <QtTest>

// What the application messages rely on in the utility foundation.
class TestCorvanServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Corvan::onOpenningModule(); }
    void cleanupTestCase() { Corvan::onLeavingModule(); }

    void makeErrorReplacesTheHeldRecord()
    {
        // Must start as null: makeError treats a pointer already held here as a record to delete
        // and replace.
        CorvanConstants::QError* error = nullptr;
        QVERIFY(CorvanConstants::makeError(&error, QStringLiteral("first"), 1, 3));
        QVERIFY(error);
        // The first record is deleted (the sanitizer sees a leak otherwise).
        QVERIFY(CorvanConstants::makeError(&error, QStringLiteral("second"), 2, 3));
        QCOMPARE(error->message, QStringLiteral("second"));
        QCOMPARE(error->code, 2);
        QCOMPARE(error->type, 3);
        // The record held last belongs to the caller.
        delete error;

        // With nowhere to store a record the call reports false. The cast gives the null its
        // pointer type.
        QVERIFY(!CorvanConstants::makeError(
            static_cast<CorvanConstants::QError**>(nullptr), QStringLiteral("x"), 1, 3));
    }

    void sentenceJoin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("expected");
        // Each part gets a full stop and one space separates them.
        QTest::newRow("both") << "Saving failed"
                              << "Disk full"
                              << "Saving failed. Disk full.";
        // A full stop already there is not doubled.
        QTest::newRow("text ends with full stop") << "Saving failed."
                                                  << "Disk full."
                                                  << "Saving failed. Disk full.";
        // An empty part adds neither a space nor a full stop of its own, so two empty parts give
        // an empty result.
        QTest::newRow("empty text") << ""
                                    << "Disk full"
                                    << "Disk full.";
        QTest::newRow("empty sentence") << "Saving failed"
                                        << ""
                                        << "Saving failed.";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
    }

    void sentenceJoin()
    {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        QFETCH(QString, expected);
        QCOMPARE(RVStringUtils::stringByAppendingSentence(text, sentence), expected);
    }

    void localizedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Keys with an entry give their display text, which may differ from the key in more than
        // case, as CONFIRM_TITLE does with its question mark.
        QTest::newRow("OK") << "OK"
                            << "Ok";
        QTest::newRow("CANCEL") << "CANCEL"
                                << "Cancel";
        QTest::newRow("CONTINUE") << "CONTINUE"
                                  << "Continue";
        QTest::newRow("CONFIRM_TITLE") << "CONFIRM_TITLE"
                                       << "Confirm?";
        // The level titles have no entry and read as their keys.
        QTest::newRow("NOTE") << "NOTE"
                              << "NOTE";
        QTest::newRow("INFO") << "INFO"
                              << "INFO";
        QTest::newRow("WARNING") << "WARNING"
                                 << "WARNING";
        QTest::newRow("ERROR") << "ERROR"
                               << "ERROR";
    }

    void localizedKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(CorvanConstants::qLocalizedString(key), expected);
    }
};

// Runs with a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestCorvanServices)
#include "tst_corvanservices.moc"
