/*
 * Runs an update notifier against a loopback HTTP server and checks what it signals, requests and
 * logs. A Description becomes XML, which serve() puts under the folder that the notifier is
 * pointed at; startProcess() then fetches it, and Outcome notes the signals as text in the order
 * they come. Routes and the Outcome have to be in place before startProcess(), because a check can
 * end inside that call. The two parsing functions are also called directly, with no server
 * traffic, and the last cases delete the notifier while it signals or while it waits.
 */
#include "Corvan.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "LoopbackTestFixture.h"
#include "RVDistantVersionNotifier.h"
#include "XmlReader.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// File names are appended to this as they stand, so the closing slash is needed:
// "last_version.xml" becomes "/software-update/quil/last_version.xml".
const QString kFolder = QStringLiteral("/software-update/quil/");

// Everything but the version has a default, so Description {"2.12"} is a complete, readable
// description. An empty version has a meaning of its own: serve() sets no route for it, and the
// file cannot be fetched.
struct Description
{
    QString version;
    QString date = QStringLiteral("2020-01-31");
    QString time = QStringLiteral("12:00:00.000");
    bool withUrl = true;
};

// The values are inserted without XML escaping, so a row must not use characters such as & or < in
// them. The version is also the last part of both URLs, which lets checks() derive the expected
// URL from the reported version.
QByteArray descriptionXml(const Description& description)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LastVersion>\n");
    xml += QStringLiteral("\t<Date>%1</Date>\n\t<Time>%2</Time>\n\t<Version>%3</Version>\n")
               .arg(description.date, description.time, description.version);
    // Leaving the whole block out gives XML that still parses but that the notifier refuses, which
    // is a different failure from a file that cannot be fetched.
    if (description.withUrl) {
        xml += QStringLiteral("\t<DownloadUrl>\n\t\t<mac>https://mac.example/%1</mac>\n"
                              "\t\t<win>https://win.example/%1</win>\n\t</DownloadUrl>\n")
                   .arg(description.version);
    }
    xml += QStringLiteral("</LastVersion>\n");
    return xml.toUtf8();
}

// XML that does not parse gives an empty hash, the same input as the "empty" row of
// readingDescription_data(), so a typing error in a row's XML shows up as a refused description.
QVariantHash dictionaryOf(const QByteArray& xml)
{
    XmlReader reader;
    return reader.readWithData(xml) ? reader.getXmlDictionaryRef() : QVariantHash();
}

} // namespace

// Needed for the Description columns of checks_data() and their QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Description)

// What a notifier signalled, in order.
class Outcome : public QObject
{
    Q_OBJECT

public:
    // The Outcome is the context object of both connections, so they end with it. Where the
    // notifier is a local variable, the Outcome is declared after it and is therefore destroyed
    // first.
    explicit Outcome(RVDistantVersionNotifier* notifier, bool deleteOnFinish = false)
    {
        connect(notifier, &RVDistantVersionNotifier::hasNewAvailableVersion, this,
            [this](const RVAppVersion& version) {
                // The prefix makes the entry comparable as text: version 2.12 is noted as "new
                // 2.12".
                events << "new " + version.versionString();
                reported << version;
            });
        // Deleting the notifier here is what the application does.
        connect(notifier, &RVDistantVersionNotifier::distantVersionFinished, this,
            [this, notifier, deleteOnFinish](bool hasError) {
                // Noted before the delete below, so the finish is on record by the time a test
                // sees that the notifier is gone.
                events << QString("finished %1").arg(hasError ? "error" : "ok");
                if (deleteOnFinish)
                    delete notifier;
            });
    }

    // The filter matches part of an entry, so "finished ok" and "finished error" both count, while
    // "new 2.12" does not.
    int finishedCount() const { return events.filter("finished").size(); }

    QStringList events;
    // The whole versions, kept beside the text in events so that checks() can also look at the URL
    // that came with the signal.
    QList<RVAppVersion> reported;
};

class TestRVDistantVersionNotifier : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer* m_server = nullptr;

    // A Description without a version leaves the path without a route, and that is how rows ask
    // for an unreachable file.
    void serve(const QString& name, const Description& description)
    {
        if (!description.version.isEmpty())
            m_server->setRoute("GET", kFolder + name,
                LoopbackHttpServer::answer(200, descriptionXml(description)));
    }

    // Ends with a slash, as kFolder does; debugLinesDescribeEachVersion() passes the same folder
    // without one.
    QString baseLocation() const { return m_server->url(kFolder).toString(); }

private slots:
    void initTestCase() { LoopbackTestFixture::initTestCase(); }

    void cleanupTestCase() { LoopbackTestFixture::cleanupTestCase(); }

    // Qt Test calls this before each data row, not just once per function. The exact request
    // counts in the tests rely on a server that has not yet been asked for anything.
    void init()
    {
        m_server = LoopbackTestFixture::startCase(this);
        // A failure here keeps the test function from running, so no row waits for a server that
        // does not listen.
        QVERIFY(m_server->isListening());
    }

    void cleanup() { LoopbackTestFixture::endCase(m_server); }

    // Each row gives a text, the four-part number read from it and the letter found in it. The
    // marker is '~' when the text holds no letter, as for "2.11" and for the empty text.
    void versionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QChar>("marker");
        QTest::newRow("empty") << ""
                               << "0.00.0.0" << QChar('~');
        QTest::newRow("release") << "2.11"
                                 << "2.11.0.0" << QChar('~');
        QTest::newRow("pre-release") << "2.12b"
                                     << "2.12.0.0" << QChar('b');
        // Taking the B out of "2.12B1" leaves "2.121", so the digit behind the letter becomes part
        // of the second number.
        QTest::newRow("letter joins the digits") << "2.12B1"
                                                 << "2.121.0.0" << QChar('B');
        // Only the B is taken out. The b is still in the text when the numbers are read, and the
        // third part comes out as 1.
        QTest::newRow("only the same case removed") << "2.12Bb"
                                                    << "2.12.1.0" << QChar('B');
    }

    void versionText()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QFETCH(QChar, marker);
        RVVersion parsed;
        QChar found;
        RVDistantVersionNotifier::versionFromVersionString(text, parsed, found);
        QCOMPARE(RVVersionString(parsed), version);
        // The mask is the same in each row, even for the empty text, so it does not tell how many
        // parts the text had.
        QCOMPARE(parsed.mask, 15u);
        QCOMPARE(found, marker);
    }

    // Rows with ok set to false expect an empty version, date and URL, even where the XML held a
    // readable version.
    void readingDescription_data()
    {
        QTest::addColumn<QVariantHash>("results");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("versionString");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("urlWin");

        // The 250 milliseconds differ from zero so that the "full" row fails if the fraction of
        // the time is dropped.
        const QDateTime date(QDate(2020, 1, 31), QTime(12, 0, 0, 250));
        Description full {"2.13a"};
        full.time = "12:00:00.250";
        QTest::newRow("full") << dictionaryOf(descriptionXml(full)) << true << "2.13a" << date
                              << "https://win.example/2.13a";
        // A time without its fraction costs only the date, which comes back null; the description
        // itself is accepted.
        Description noMilliseconds {"2.12"};
        noMilliseconds.time = "12:00:00";
        QTest::newRow("time without milliseconds")
            << dictionaryOf(descriptionXml(noMilliseconds)) << true << "2.12" << QDateTime()
            << "https://win.example/2.12";
        Description noUrl {"2.12"};
        noUrl.withUrl = false;
        QTest::newRow("no DownloadUrl")
            << dictionaryOf(descriptionXml(noUrl)) << false << "" << QDateTime() << "";
        // The element exists but has no mac or win child, so the description is accepted with
        // empty URLs. This XML has no date either, hence the null date.
        QTest::newRow("DownloadUrl as text")
            << dictionaryOf("<v><Version>2.12</Version><DownloadUrl>x</DownloadUrl></v>") << true
            << "2.12" << QDateTime() << "";
        QTest::newRow("empty") << QVariantHash() << false << "" << QDateTime() << "";
        // 99999999999 is above 4294967295, the greatest 32-bit number, and the description is
        // refused instead of giving a wrapped number.
        QTest::newRow("version part beyond 32 bits")
            << dictionaryOf(descriptionXml(Description {"99999999999"})) << false << ""
            << QDateTime() << "";
    }

    void readingDescription()
    {
        QFETCH(QVariantHash, results);
        QFETCH(bool, ok);
        QFETCH(QString, versionString);
        QFETCH(QDateTime, date);
        QFETCH(QString, urlWin);

        RVAppVersion version;
        // The version starts with old content, so a refused description passes only if the
        // function clears what it was given.
        version.setVersionString("left over");
        QCOMPARE(RVDistantVersionNotifier::takeDataFromDistantVersionResults(results, version), ok);
        QCOMPARE(version.versionString(), versionString);
        QCOMPARE(version.date(), date);
        QCOMPARE(version.urlWin(), urlWin);
        // The mac URL is not compared itself, but it must be present or missing together with the
        // Windows one.
        QCOMPARE(version.urlMac().isEmpty(), urlWin.isEmpty());
    }

    // The requests column shows which files were asked for: one without beta, two with it, even
    // when the release file could not be had. With beta, hasError is expected only if neither
    // description could be used.
    void checks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<Description>("release");
        QTest::addColumn<Description>("preRelease");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<int>("requests");

        const Description none;
        // "2.11.0" gives the same numbers as the running "2.11" but is another text, so the date
        // decides: 2099 is reported, the default of 2020 is not.
        Description later {"2.11.0"};
        later.date = "2099-01-01";
        Description earlier {"2.11.0"};
        Description noMilliseconds {"2.12"};
        noMilliseconds.time = "12:00:00";
        Description noUrl {"2.12"};
        noUrl.withUrl = false;

        QTest::newRow("newer release")
            << "2.11" << false << Description {"2.12"} << none << "2.12" << false << 1;
        QTest::newRow("older release")
            << "2.11" << false << Description {"2.10"} << none << "" << false << 1;
        // "2.12b" and "2.12" have equal numbers, yet the release is reported, because a release
        // ranks above its own pre-release.
        QTest::newRow("release of the running pre-release")
            << "2.12b" << false << Description {"2.12"} << none << "2.12" << false << 1;
        QTest::newRow("same version, same text")
            << "2.11" << false << Description {"2.11"} << none << "" << false << 1;
        QTest::newRow("same version, other text, dated later")
            << "2.11" << false << later << none << "2.11.0" << false << 1;
        QTest::newRow("same version, other text, dated earlier")
            << "2.11" << false << earlier << none << "" << false << 1;
        // The date of this description cannot be read and stays null, which must not stop 2.12
        // from being reported over 2.11.
        QTest::newRow("time without milliseconds still counts")
            << "2.11" << false << noMilliseconds << none << "2.12" << false << 1;
        // The beta file is there and holds a greater version, but the single request shows that it
        // was not even fetched.
        QTest::newRow("beta ignored in release mode")
            << "2.11" << false << Description {"2.10"} << Description {"2.13a"} << "" << false << 1;
        QTest::newRow("greater pre-release") << "2.11" << true << Description {"2.12"}
                                             << Description {"2.13a"} << "2.13a" << false << 2;
        QTest::newRow("release above its pre-release")
            << "2.11" << true << Description {"2.13"} << Description {"2.13a"} << "2.13" << false
            << 2;
        QTest::newRow("release unreachable") << "2.11" << false << none << none << "" << true << 1;
        // The failed release request must neither end the check nor turn its result into an error
        // once the beta file has been read.
        QTest::newRow("release unreachable, pre-release reachable")
            << "2.11" << true << none << Description {"2.12a"} << "2.12a" << false << 2;
        QTest::newRow("both unreachable") << "2.11" << true << none << none << "" << true << 2;
        QTest::newRow("description without DownloadUrl")
            << "2.11" << false << noUrl << none << "" << true << 1;
    }

    // Plays one whole check per row, then compares the signals first, the requests next and the
    // log last.
    void checks()
    {
        QFETCH(QString, current);
        QFETCH(bool, beta);
        QFETCH(Description, release);
        QFETCH(Description, preRelease);
        QFETCH(QString, reported);
        QFETCH(bool, hasError);
        QFETCH(int, requests);

        serve("last_version.xml", release);
        serve("last_version-beta.xml", preRelease);
        RVDistantVersionNotifier notifier(beta);
        Outcome outcome(&notifier);
        notifier.setLastVersionXmlPath(baseLocation());
        notifier.setCurrentVersionInfo(current);
        notifier.startProcess();
        // The wait is on the finish signal because the answers arrive through the event loop. It
        // ends as soon as the count is 1 and gives up after ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finishedCount(), 1, 10000);

        // At most one version is announced, and before the finish: a row that reports 2.12 expects
        // "new 2.12" and then "finished ok".
        QStringList expected;
        if (!reported.isEmpty())
            expected << "new " + reported;
        expected << QString("finished %1").arg(hasError ? "error" : "ok");
        QCOMPARE(outcome.events, expected);
        if (!reported.isEmpty()) {
            QCOMPARE(outcome.reported.first().urlWin(), "https://win.example/" + reported);
        }
        QCOMPARE(m_server->requests().size(), requests);
        // The release file is asked for first, whatever the mode; the beta file can only be the
        // second request.
        QCOMPARE(m_server->requests().first().path, (kFolder + "last_version.xml").toLatin1());
        if (requests == 2)
            QCOMPARE(
                m_server->requests().at(1).path, (kFolder + "last_version-beta.xml").toLatin1());

        QVERIFY(LogCapture::sync());
        // Expected only when the release had no route. In the row without DownloadUrl the file
        // does arrive and its content is refused, so this line must not appear although the check
        // ends with an error.
        QCOMPARE(LogCapture::count("An error happened while getting distant version: Access to "
                                   "the remote content denied, not found or unkown (203)",
                     "[Error]"),
            release.version.isEmpty() ? 1 : 0);
        // Without beta the file is not requested, so a missing pre-release must leave no trace in
        // the log.
        QCOMPARE(
            LogCapture::count("An error happened while getting distant beta version: ", "[Error]"),
            beta && preRelease.version.isEmpty() ? 1 : 0);
        // The bracket marks the end of the version, so that 2.11 is not taken for the start of
        // 2.11.0.
        if (!reported.isEmpty())
            QCOMPARE(LogCapture::count("Notify version: " + reported + " [", "[Info]"), 1);
    }

    // A release description that cannot be had: the check ends with an error, and its log line
    // names the failure.
    void failuresAreNamed_data()
    {
        // The kind picks the server's behaviour in failuresAreNamed(). "missing" has no branch
        // there: no route is set, and the request fails because of that.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("redirect loop") << "loop"
                                       << "Server side error (10)";
        QTest::newRow("not found") << "missing"
                                   << "Access to the remote content denied, not found or unkown "
                                      "(203)";
        QTest::newRow("oversize") << "large"
                                  << "Downloaded version description larger than 65536 bytes.";
        QTest::newRow("compressed") << "gzip"
                                    << "Protocol failure error (399)";
    }

    void failuresAreNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QString path = kFolder + "last_version.xml";
        // The same valid description for 2.12 is used for the large and the compressed answer, so
        // the way it is delivered is the only reason left for refusing it.
        const QByteArray description = descriptionXml(Description {"2.12"});
        // The redirect points back to its own path and never ends. The large answer adds 71680
        // line feeds, which puts it above the limit of 65536 bytes while the XML stays well
        // formed.
        if (kind == "loop")
            m_server->setRoute("GET", path, LoopbackHttpServer::redirect(302, m_server->url(path)));
        else if (kind == "large")
            m_server->setRoute("GET", path,
                LoopbackHttpServer::answer(200, description + QByteArray(70 * 1024, '\n')));
        else if (kind == "gzip")
            m_server->setRoute("GET", path, LoopbackHttpServer::gzipAnswer(200, description));

        RVDistantVersionNotifier notifier;
        Outcome outcome(&notifier);
        notifier.setLastVersionXmlPath(baseLocation());
        notifier.setCurrentVersionInfo("2.11");
        notifier.startProcess();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finishedCount(), 1, 10000);
        QCOMPARE(outcome.events, QStringList {"finished error"});
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(
                     "An error happened while getting distant version: " + error, "[Error]"),
            1);
    }

    void debugLinesDescribeEachVersion()
    {
        serve("last_version.xml", Description {"2.12"});
        RVDistantVersionNotifier notifier;
        Outcome outcome(&notifier);
        // Given without the closing slash here; the file served under the folder must still be
        // found.
        notifier.setLastVersionXmlPath(m_server->url("/software-update/quil").toString());
        notifier.setCurrentVersionInfo("2.11");
        notifier.startProcess();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finishedCount(), 1, 10000);
        QVERIFY(LogCapture::sync());
        // Formatted with the same Qt call as the expected log text needs, so the wording of day
        // and month is not fixed in this test.
        const QString date = QDateTime(QDate(2020, 1, 31), QTime(12, 0)).toString(Qt::TextDate);
        // The brackets hold, in turn, the date, the numbers read from the text, the letter marker
        // ('~' for a release), the mac URL and the Windows URL.
        QCOMPARE(LogCapture::count(QString("Distant version found: 2.12 [%1][2.12.0.0][~]"
                                           "[https://mac.example/2.12][https://win.example/2.12]")
                                       .arg(date),
                     "[Debug]"),
            1);
        QCOMPARE(
            LogCapture::count(QString("Latest distant version: 2.12 [%1]").arg(date), "[Debug]"),
            1);
    }

    void noBaseLocation()
    {
        RVDistantVersionNotifier notifier;
        Outcome outcome(&notifier);
        notifier.setCurrentVersionInfo("2.11");
        notifier.startProcess();
        // Compared without any wait: with no location the check finishes inside startProcess()
        // itself, so a listener connected after that call would miss the signal.
        QCOMPARE(outcome.events, QStringList {"finished error"});
        QVERIFY(m_server->requests().isEmpty());
    }

    void startWhileCheckingIsIgnored()
    {
        serve("last_version.xml", Description {"2.12"});
        RVDistantVersionNotifier notifier;
        Outcome outcome(&notifier);
        notifier.setLastVersionXmlPath(baseLocation());
        notifier.setCurrentVersionInfo("2.11");
        notifier.startProcess();
        // The first check cannot have ended yet, as no event loop has run in between. The second
        // call must add no request and no second finish, only a warning.
        notifier.startProcess();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finishedCount(), 1, 10000);
        QCOMPARE(outcome.events, (QStringList {"new 2.12", "finished ok"}));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("start ignored", "[Warning]"), 1);

        // Once finished, a new check runs.
        notifier.startProcess();
        // The Outcome goes on counting over both checks, so the second one is done when the count
        // reaches 2, with one more request on the server.
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finishedCount(), 2, 10000);
        QCOMPARE(m_server->requests().size(), 2);
    }

    // The rows cover the ways a check can end, with and without the beta request, since the
    // notifier is deleted from within the signal in each of them.
    void deletedFromItsFinishedSlot_data()
    {
        QTest::addColumn<bool>("beta");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("release found") << false << true;
        QTest::newRow("release unreachable") << false << false;
        QTest::newRow("beta found") << true << true;
        QTest::newRow("beta unreachable") << true << false;
    }

    void deletedFromItsFinishedSlot()
    {
        QFETCH(bool, beta);
        QFETCH(bool, reachable);
        if (reachable) {
            serve("last_version.xml", Description {"2.12"});
            serve("last_version-beta.xml", Description {"2.13a"});
        }
        // The pointer turns null when the notifier is deleted, which gives the test something to
        // wait for without touching the dead object.
        QPointer<RVDistantVersionNotifier> notifier = new RVDistantVersionNotifier(beta);
        Outcome outcome(notifier, true);
        notifier->setLastVersionXmlPath(baseLocation());
        notifier->setCurrentVersionInfo("2.11");
        notifier->startProcess();
        QTRY_VERIFY_WITH_TIMEOUT(notifier.isNull(), 10000);
        QCOMPARE(outcome.finishedCount(), 1);
        // Only the last entry is compared, since a found version puts its "new" entry before the
        // finish.
        QCOMPARE(outcome.events.last(), QString(reachable ? "finished ok" : "finished error"));
        // The released downloader goes with the next pass of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A notifier destroyed during its check takes its downloader along.
    void deletedDuringTheCheck()
    {
        LoopbackHttpServer::Route slow = LoopbackHttpServer::answer(200, "<v/>");
        // The connection stays open without an answer, so the check cannot finish before the
        // notifier is deleted.
        slow.neverAnswer = true;
        m_server->setRoute("GET", kFolder + "last_version.xml", slow);
        auto* notifier = new RVDistantVersionNotifier;
        Outcome outcome(notifier);
        notifier->setLastVersionXmlPath(baseLocation());
        notifier->setCurrentVersionInfo("2.11");
        notifier->startProcess();
        // Waiting until the request has reached the server makes sure that the delete falls in the
        // middle of a transfer.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 10000);
        delete notifier;
        // Carries out pending deleteLater() calls now, so that the downloader is gone before the
        // case ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Being destroyed must not look like a finished check: neither signal may be sent.
        QVERIFY(outcome.events.isEmpty());
    }
};

// Runs with a QCoreApplication, so the test needs an event loop but no display.
QTEST_GUILESS_MAIN(TestRVDistantVersionNotifier)
#include "tst_rvdistantversionnotifier.moc"
