/*
 * Checks that an RVAppVersion record behaves as a plain value: its defaults, its reflected
 * properties, copies of it, and its trip between threads. initTestCase registers the type names
 * first, because the connection made by name in the thread test looks them up. In that test a
 * Sender living in a worker thread emits its record, and a Receiver that stays in the test's
 * thread stores what arrives along with the thread it ran in. The other tests use local records,
 * so they share nothing but the type registration.
 */
#include "RVAppVersion.h"

#include <QMetaProperty>
#include <QThread>
#include <QtTest>

namespace {

// Sends one record from a worker thread.
class Sender : public QObject
{
    Q_OBJECT

public:
    // Filled by the test before the object moves to the worker and read there by send(), so it
    // needs no lock as long as nobody writes it after the move.
    RVAppVersion record;

public slots:
    // Runs in whichever thread the object lives in when it is invoked through the event queue,
    // which is the worker once the test has moved it.
    void send() { emit sent(record); }

signals:
    void sent(const RVAppVersion& version);
};

// Stays in the thread that creates it. A queued signal is delivered by that thread's event loop,
// so the slot and the test's checks run in the same thread and the plain fields need no lock.
class Receiver : public QObject
{
    Q_OBJECT

public:
    RVAppVersion received;
    // Null until the first delivery, then the thread in which the slot ran.
    QThread* thread = nullptr;
    int count = 0;

public slots:
    void onSent(const RVAppVersion& version)
    {
        received = version;
        thread = QThread::currentThread();
        ++count;
    }
};

// The name must match a declared property exactly: an unknown one gives index -1 and so an invalid
// property.
QMetaProperty gadgetProperty(const char* name)
{
    const QMetaObject& meta = RVAppVersion::staticMetaObject;
    return meta.property(meta.indexOfProperty(name));
}

} // namespace

class TestRVAppVersion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test slots. The texts must stay as the types are spelled
    // in signal signatures, since queued connections made by name resolve their arguments through
    // them.
    void initTestCase()
    {
        // As the program and the library's type registration do.
        qRegisterMetaType<RVAppVersion>("RVAppVersion");
        qRegisterMetaType<RVVersion>("RVVersion");
    }

    void defaults()
    {
        const RVAppVersion record;
        QVERIFY(!record.date().isValid());
        QVERIFY(record.versionString().isEmpty());
        QVERIFY(record.version() == RVVersionMake(0, 0, 0, 0, 15));
        // Despite its name, isBeta() yields a character: '~' stands for a release, a letter for a
        // pre-release.
        QCOMPARE(record.isBeta(), QChar(QLatin1Char('~')));
        QCOMPARE(record.isBeta(), RVAppVersion::g_isOfficial);
        QVERIFY(record.urlMac().isEmpty());
        QVERIFY(record.urlWin().isEmpty());
    }

    // Plain character order does the ranking: '~' is 0x7E, above 'z' at 0x7A and 'Z' at 0x5A, so a
    // release sorts after a build marked with an ASCII letter, and 'b' sorts after 'a'.
    void releaseMarkerRanksAbovePreReleaseLetters()
    {
        QVERIFY(RVAppVersion::g_isOfficial > QLatin1Char('b'));
        QVERIFY(RVAppVersion::g_isOfficial > QLatin1Char('z'));
        QVERIFY(RVAppVersion::g_isOfficial > QLatin1Char('Z'));
        QVERIFY(QChar(QLatin1Char('b')) > QLatin1Char('a'));
    }

    void propertiesInDeclarationOrder()
    {
        const QMetaObject& meta = RVAppVersion::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVAppVersion"));
        const QList<QByteArray> names {
            "date", "versionString", "version", "isBeta", "urlMac", "urlWin"};
        // Checked before the loop, so an added property fails here even when the first six names
        // still match.
        QCOMPARE(meta.propertyCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(QByteArray(meta.property(i).name()), names.at(i));
            QVERIFY(meta.property(i).isWritable());
        }
    }

    void propertyWritesThroughTheMetaObject()
    {
        RVAppVersion record;
        const QDateTime date(QDate(2024, 3, 1), QTime(12, 30));
        QVERIFY(gadgetProperty("date").writeOnGadget(&record, date));
        QVERIFY(gadgetProperty("versionString").writeOnGadget(&record, QStringLiteral("2.12b")));
        QVERIFY(gadgetProperty("isBeta").writeOnGadget(&record, QVariant::fromValue(QChar('b'))));
        QVERIFY(gadgetProperty("urlMac").writeOnGadget(&record, QStringLiteral("https://m")));
        QVERIFY(gadgetProperty("urlWin").writeOnGadget(&record, QStringLiteral("https://w")));
        // RVVersion is not a type QVariant knows by itself, so it has to be wrapped with
        // fromValue, unlike the date and the strings.
        QVERIFY(gadgetProperty("version").writeOnGadget(
            &record, QVariant::fromValue(RVVersionMake(2, 12, 1, 0, 15))));

        QCOMPARE(record.date(), date);
        QCOMPARE(record.versionString(), QStringLiteral("2.12b"));
        QCOMPARE(record.isBeta(), QChar('b'));
        QCOMPARE(record.urlMac(), QStringLiteral("https://m"));
        QCOMPARE(record.urlWin(), QStringLiteral("https://w"));
        QVERIFY(record.version() == RVVersionMake(2, 12, 1, 0, 15));

        const QVariant read = gadgetProperty("version").readOnGadget(&record);
        QVERIFY(read.value<RVVersion>() == RVVersionMake(2, 12, 1, 0, 15));
    }

    // The setter must store a version whose parts equal the current ones. One that skipped the
    // write because the parts are the same would leave the mask at 15 instead of 12.
    void versionWithAnotherMaskIsAChange()
    {
        RVAppVersion record;
        // Equal by comparison to the default (no part of it is present but 0s), other mask.
        const RVVersion sameParts = RVVersionMake(0, 0, 0, 0, 12);
        QCOMPARE(RVVersionCompare(sameParts, record.version()), 1);
        record.setVersion(sameParts);
        QCOMPARE(record.version().mask, 12u);

        // The same step in the other direction, back to the default mask.
        record.setVersion(RVVersionMake(0, 0, 0, 0, 15));
        QCOMPARE(record.version().mask, 15u);
    }

    void recordIsCopiedByValue()
    {
        RVAppVersion original;
        original.setVersionString(QStringLiteral("2.11"));
        RVAppVersion copy = original;
        copy.setVersionString(QStringLiteral("2.12"));
        QCOMPARE(original.versionString(), QStringLiteral("2.11"));

        const QVariant variant = QVariant::fromValue(original);
        // The lookup by name must lead to the same type id that the variant carries.
        QCOMPARE(variant.userType(), QMetaType::type("RVAppVersion"));
        QCOMPARE(variant.value<RVAppVersion>().versionString(), QStringLiteral("2.11"));
    }

    void recordCrossesThreadsThroughAQueuedConnection()
    {
        QThread worker;
        auto* sender = new Sender;
        Receiver receiver;
        // Milliseconds and the UTC setting are part of the value, so a delivery that dropped
        // either would show in the date check.
        const QDateTime date(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
        sender->record.setVersionString(QStringLiteral("2.13a"));
        sender->record.setVersion(RVVersionMake(2, 13, 0, 0, 15));
        sender->record.setIsBeta(QLatin1Char('a'));
        sender->record.setDate(date);
        sender->record.setUrlWin(QStringLiteral("https://example.invalid/win"));
        // The sender has no parent, which moveToThread requires. From here on the test reaches it
        // only through queued calls.
        sender->moveToThread(&worker);
        // The sender has no other owner, so it is deleted when the worker finishes.
        connect(&worker, &QThread::finished, sender, &QObject::deleteLater);
        // By name, so the connection depends on the registered type name.
        QVERIFY(connect(sender, SIGNAL(sent(RVAppVersion)), &receiver, SLOT(onSent(RVAppVersion)),
            Qt::QueuedConnection));
        worker.start();
        // Posted to the worker's event queue, so it does not matter whether its loop is already
        // running.
        QMetaObject::invokeMethod(sender, &Sender::send, Qt::QueuedConnection);

        // The queued slot runs only when this thread handles events, and the macro does that while
        // it waits. A plain QCOMPARE here would still see 0.
        QTRY_COMPARE(receiver.count, 1);
        QCOMPARE(receiver.thread, QThread::currentThread());
        QCOMPARE(receiver.received.versionString(), QStringLiteral("2.13a"));
        QVERIFY(receiver.received.version() == RVVersionMake(2, 13, 0, 0, 15));
        QCOMPARE(receiver.received.isBeta(), QChar('a'));
        QCOMPARE(receiver.received.date(), date);
        QCOMPARE(receiver.received.urlWin(), QStringLiteral("https://example.invalid/win"));

        worker.quit();
        // The QThread is a local object and must not be destroyed while it runs, so the test waits
        // up to five seconds for it to end.
        QVERIFY(worker.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestRVAppVersion)
#include "tst_rvappversion.moc"
