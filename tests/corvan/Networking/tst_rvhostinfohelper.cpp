/*
 * Checks how RVHostInfoHelper decides whether an address belongs to this machine, and how it
 * reports a host lookup. Answers arrive through the event loop, so the cases start a request and
 * then wait up to 10 seconds for the callback or the signal. The whole run depends on
 * initTestCase, which first makes sure that the local host name can be resolved from the hosts
 * file.
 */
#include "RVHostInfoHelper.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The check looks the local host name up; answered from /etc/hosts it stays on this machine.
bool localHostNameInHostsFile()
{
    QFile hosts("/etc/hosts");
    if (!hosts.open(QIODevice::ReadOnly))
        return false;
    const QString name = QHostInfo::localHostName();
    for (const QByteArray& line : hosts.readAll().split('\n')) {
        const QString entry = QString::fromLatin1(line).section('#', 0, 0);
        if (entry.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).mid(1).contains(name))
            return true;
    }
    return false;
}

} // namespace

class TestRVHostInfoHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every case of the class, not just this function.
        if (!localHostNameInHostsFile())
            QSKIP("The local host name is not in /etc/hosts: its lookup would ask a name server.");
    }

    void addressIsLocal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isLocal");
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << true;
        QTest::newRow("IPv6 loopback never counts") << "::1" << false;
        QTest::newRow("another machine") << "192.0.2.1" << false;
    }

    void addressIsLocal()
    {
        QFETCH(QString, address);
        QFETCH(bool, isLocal);
        RVHostInfoHelper helper;
        QSignalSpy finished(&helper, &RVHostInfoHelper::checkHostAddressLocalHostFinished);
        QList<bool> answers;
        // Declared after answers, so it is destroyed first: if a check below returns early, the
        // context is gone before the list the callback writes to.
        QObject context;
        helper.checkHostAddressLocalHost(
            QHostAddress(address), &context, [&answers](bool local) { answers << local; });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
        QCOMPARE(answers.first(), isLocal);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), isLocal);
        // With an empty QHostInfo there are no looked-up addresses to match, so these rows must be
        // decided by the address alone.
        QCOMPARE(RVHostInfoHelper::isLocalAddress(QHostAddress(address), QHostInfo()), isLocal);
    }

    void overlappingChecksAnsweredOnceEach()
    {
        RVHostInfoHelper helper;
        QSignalSpy finished(&helper, &RVHostInfoHelper::checkHostAddressLocalHostFinished);
        QObject context;
        QList<bool> first;
        QList<bool> second;
        helper.checkHostAddressLocalHost(
            QHostAddress("127.0.0.1"), &context, [&first](bool local) { first << local; });
        helper.checkHostAddressLocalHost(
            QHostAddress("192.0.2.1"), &context, [&second](bool local) { second << local; });
        // The sum would also accept two answers to one callback and none to the other; the
        // separate comparisons below rule that out.
        QTRY_VERIFY_WITH_TIMEOUT(first.size() + second.size() == 2 && finished.size() == 2, 10000);
        // Calls that are still queued would come with the next pass of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(first, QList<bool> {true});
        QCOMPARE(second, QList<bool> {false});
    }

    void contextGoneBeforeTheAnswer()
    {
        RVHostInfoHelper helper;
        QSignalSpy finished(&helper, &RVHostInfoHelper::checkHostAddressLocalHostFinished);
        int calls = 0;
        auto* context = new QObject;
        helper.checkHostAddressLocalHost(
            QHostAddress("127.0.0.1"), context, [&calls](bool) { ++calls; });
        delete context;
        // The signal must come even though the context is gone; it marks the point after which a
        // missing callback means something.
        QVERIFY(finished.wait(10000));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void fetchHostInfoHandsTheResultOn()
    {
        RVHostInfoHelper helper;
        QSignalSpy looked(&helper, &RVHostInfoHelper::hostLookedUp);
        helper.fetchHostInfo("127.0.0.1");
        // wait() counts only emissions made after it starts, so this also requires that
        // fetchHostInfo does not emit before returning.
        QVERIFY(looked.wait(10000));
        const QHostInfo info = looked.first().first().value<QHostInfo>();
        QCOMPARE(info.error(), QHostInfo::NoError);
        QVERIFY(info.addresses().contains(QHostAddress("127.0.0.1")));
    }
};

QTEST_GUILESS_MAIN(TestRVHostInfoHelper)
#include "tst_rvhostinfohelper.moc"
