/*
 * Checks how error records are made, replaced, copied and carried in a QVariant. makeError is
 * called with a raw pointer, a shared pointer, an existing object or no target; the tests then
 * compare the fields and, for the pointer forms, what became of an earlier record. Each test keeps
 * its records in local variables.
 */
#include "CorvanConstants.h"

#include <QtTest>

class TestQError : public QObject
{
    Q_OBJECT

private slots:
    void nullOutParameterGivesNoRecord()
    {
        // A bare nullptr would fit both pointer overloads, so the cast picks one.
        QVERIFY(!CorvanConstants::makeError(
            static_cast<CorvanConstants::QError**>(nullptr), "x", 1, 3));
        QVERIFY(!CorvanConstants::makeError(
            static_cast<QSharedPointer<CorvanConstants::QError>*>(nullptr), "x", 1, 3));
    }

    void secondErrorReplacesFirst()
    {
        // Under AddressSanitizer a first record that is not deleted shows as a leak.
        CorvanConstants::QError* error = nullptr;
        QVERIFY(CorvanConstants::makeError(&error, "first", 1, 3));
        QVERIFY(CorvanConstants::makeError(&error, "second", 2, 3));
        QCOMPARE(error->message, QString("second"));
        QCOMPARE(error->code, 2);
        QCOMPARE(error->type, 3);
        // The record made through a raw pointer belongs to the caller.
        delete error;
    }

    void sharedPointerReleasesWhatItHeld()
    {
        QSharedPointer<CorvanConstants::QError> error = CorvanConstants::makeError("first", 1, 3);
        // A weak pointer does not keep the record alive, so it turns null once makeError lets go
        // of the first one.
        QWeakPointer<CorvanConstants::QError> first = error;
        QVERIFY(CorvanConstants::makeError(&error, "second", 2, 3));
        QVERIFY(first.isNull());
        QCOMPARE(error->message, QString("second"));
    }

    void inPlaceAndCopies()
    {
        CorvanConstants::QError error;
        QVERIFY(CorvanConstants::makeError(error, "text", 7, 3));
        QCOMPARE(error.code, 7);
        QSharedPointer<CorvanConstants::QError> copy = CorvanConstants::copyError(error);
        QCOMPARE(copy->message, QString("text"));
        QCOMPARE(CorvanConstants::copyErrorNoPointer(&error).code, 7);

        // A null source gives code 0, type 0 and an empty message.
        const CorvanConstants::QError none = CorvanConstants::copyErrorNoPointer(nullptr);
        QCOMPARE(none.code, 0);
        QCOMPARE(none.type, 0);
        QVERIFY(none.message.isEmpty());
    }

    void travelsInVariant()
    {
        const QVariant v = QVariant::fromValue(CorvanConstants::QError("m", 4, 3));
        QCOMPARE(v.value<CorvanConstants::QError>().code, 4);
        QCOMPARE(
            QMetaType::typeName(qMetaTypeId<CorvanConstants::QError>()), "CorvanConstants::QError");
    }
};

QTEST_GUILESS_MAIN(TestQError)
#include "tst_qerror.moc"
