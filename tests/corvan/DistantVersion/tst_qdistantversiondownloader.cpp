/*
 * Drives QDistantVersionDownloader against HTTP servers on the loopback interface, through its
 * three operations: fetching an XML version description, checking a firmware catalogue, and
 * downloading the firmware that the check found. Each case sets routes on the server, points the
 * downloader at one and waits for the operation's finished signal, whose argument is true on
 * failure. The error text, results, log lines, received requests and files on disk are then
 * compared. A download needs a successful check first, which is what the check() helper provides.
 * The firmware folder is shared by the cases and removed after each.
 */
#include "Corvan.h"
#include "CorvanLimits.h"
#include "FileSizeLimit.h"
#include "HeapPeak.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "LoopbackTestFixture.h"
#include "QDistantVersionDownloader.h"
#include "XmlReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Well formed and far below the size cap, so that a case refusing it, or a changed copy of it, has
// one reason to do so. The nested DownloadUrl element must come back as a hash inside the results.
const QByteArray kDescription = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<LastVersion>\n"
                                "\t<Date>2020-01-31</Date>\n"
                                "\t<Time>12:00:00.000</Time>\n"
                                "\t<Version>2.12</Version>\n"
                                "\t<DownloadUrl>\n"
                                "\t\t<mac>m</mac>\n"
                                "\t\t<win>w</win>\n"
                                "\t</DownloadUrl>\n"
                                "</LastVersion>\n";

// An unreadable file gives a marker and not an empty array, so it cannot pass for an empty file in
// a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Worked out at each call, because initTestCase turns on the test mode of QStandardPaths, which
// changes the location. A value stored before that would name the user's real folder.
QString firmwareFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/firmwares";
}

} // namespace

class TestQDistantVersionDownloader : public QObject
{
    Q_OBJECT

private:
    // Set by init() for each case and handed back to the fixture in cleanup(), so a pointer kept
    // from one case must not be used in the next.
    LoopbackHttpServer* m_server = nullptr;

    // Serves the catalogue under /fw/ and runs one check to its end.
    bool check(QDistantVersionDownloader& downloader, const QByteArray& catalogue)
    {
        m_server->setRoute("GET", "/fw/catalogue.txt", LoopbackHttpServer::answer(200, catalogue));
        downloader.setDistantUrl(m_server->url("/fw/catalogue.txt").toString());
        // The spy exists before the start, and wait() sees only signals emitted while it runs. The
        // helper therefore relies on the check ending from the event loop and not inside the start
        // call.
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::checkFirmwareVersionFinished);
        downloader.startToFetchDistantContentDescription();
        // False on a time-out, and also when the signal came more than once. The check's own
        // outcome is not looked at, so a caller that depends on a firmware being found tests for
        // it, or goes on to the download.
        return finished.wait(10000) && finished.size() == 1;
    }

private slots:
    void initTestCase()
    {
        LoopbackTestFixture::initTestCase();
        // Has to come before any use of the firmware folder: the cases delete that folder and
        // cleanupTestCase deletes its parent, and the test mode keeps both apart from the user's
        // data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty());
        // Registers the pointer type so that signal arguments of that type can be stored in a
        // QVariant or queued.
        qRegisterMetaType<QNetworkReply*>();
    }

    void cleanupTestCase()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        LoopbackTestFixture::cleanupTestCase();
    }

    void init()
    {
        m_server = LoopbackTestFixture::startCase(this);
        QVERIFY(m_server->isListening());
    }

    void cleanup()
    {
        // The server is ended before the firmware folder is removed.
        LoopbackTestFixture::endCase(m_server);
        QDir(firmwareFolder()).removeRecursively();
    }

    void descriptionRequestLeavesAfter200Ms()
    {
        m_server->setRoute(
            "GET", "/quil/last_version.xml", LoopbackHttpServer::answer(200, kDescription));
        QDistantVersionDownloader downloader;
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        QElapsedTimer clock;
        // Stays at -1 if no request comes, which the lower bound below then rejects.
        qint64 arrival = -1;
        connect(m_server, &LoopbackHttpServer::requestReceived, this,
            [&] { arrival = clock.elapsed(); });
        downloader.setDistantUrl(m_server->url("/quil/last_version.xml").toString());
        clock.start();
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));

        // A coarse timer may fire up to 5% early.
        QVERIFY2(arrival >= 190 && arrival < 5000, qPrintable(QString::number(arrival)));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        // The error string is part of the outcome: a successful fetch leaves it empty.
        QVERIFY(downloader.getErrorString().isEmpty());
        const QVariantHash results = downloader.getResults();
        QCOMPARE(results.value("__name").toString(), QString("LastVersion"));
        QCOMPARE(results.value("Version").toString(), QString("2.12"));
        QCOMPARE(results.value("Time").toString(), QString("12:00:00.000"));
        QCOMPARE(results.value("DownloadUrl").toHash().value("win").toString(), QString("w"));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void fetchOutcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logLine");

        // The Version element is not closed. The expected text is taken from XmlReader reading the
        // same bytes, so the row follows the parser's wording and does not repeat it.
        const QByteArray malformed = "<LastVersion><Version>2.12</LastVersion>";
        XmlReader reader;
        QVERIFY(!reader.readWithData(malformed));
        const QString parseError
            = QString("Error while parsing downloaded XML: %1.").arg(reader.errorString());

        // The type is recognised whatever its case, while the "Json" row below shows that the
        // message keeps the extension as it was written.
        QTest::newRow("xml in capitals")
            << "/d/LAST_VERSION.XML" << 200 << kDescription << false << ""
            << "";
        QTest::newRow("no extension")
            << "/d/last_version" << 200 << kDescription << true
            << "Downloaded file error: no type Unknown error"
            << "Error on verifying reply url: Downloaded file error: no type Unknown error";
        QTest::newRow("json") << "/d/last_version.json" << 200 << QByteArray("{}") << true
                              << "Unsupported downloaded file type: json."
                              << "Unsupported downloaded file type: json.";
        QTest::newRow("txt reported like any other type")
            << "/d/last_version.txt" << 200 << QByteArray("2.12") << true
            << "Unsupported downloaded file type: txt."
            << "Unsupported downloaded file type: txt.";
        QTest::newRow("extension as written") << "/d/last_version.Json" << 200 << QByteArray("{}")
                                              << true << "Unsupported downloaded file type: Json."
                                              << "Unsupported downloaded file type: Json.";
        QTest::newRow("not found")
            << "/d/last_version.xml" << 404 << QByteArray("missing") << true
            << "Access to the remote content denied, not found or unkown (203)"
            << "Error on check version: Download error: ";
        QTest::newRow("malformed xml")
            << "/d/last_version.xml" << 200 << malformed << true << parseError << parseError;
        // The two texts end in a colon and a space, which the case takes as a sign to compare only
        // the beginning.
        QTest::newRow("empty body") << "/d/last_version.xml" << 200 << QByteArray() << true
                                    << "Error while parsing downloaded XML: "
                                    << "Error while parsing downloaded XML: ";
    }

    void fetchOutcomes()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasError);
        QFETCH(QString, error);
        QFETCH(QString, logLine);

        m_server->setRoute("GET", path, LoopbackHttpServer::answer(status, body));
        // The cases that count log lines build the downloader with true; those that do not read
        // the log mostly use the default.
        QDistantVersionDownloader downloader(true);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url(path).toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), hasError);
        // A text ending in ": " is a prefix whose remainder is left open. The malformed row ends
        // in a full stop and is compared whole.
        if (error.endsWith(": "))
            QVERIFY2(downloader.getErrorString().startsWith(error),
                qPrintable(downloader.getErrorString()));
        else
            QCOMPARE(downloader.getErrorString(), error);
        if (hasError)
            QVERIFY(downloader.getResults().isEmpty());
        else
            QCOMPARE(downloader.getResults().value("Version").toString(), QString("2.12"));

        // The log is synchronised before it is counted, since a line still on its way would make
        // the count too low.
        QVERIFY(LogCapture::sync());
        if (!logLine.isEmpty())
            QCOMPARE(LogCapture::count(logLine, "[Error]"), 1);
        QCOMPARE(LogCapture::count("Checking distant version", "[Trace]"), 1);
        // Compared again after the log was synchronised: a second finished signal for the same
        // fetch would show here.
        QCOMPARE(finished.size(), 1);
    }

    // What the check never takes: a description past 64 KiB (its transfer is aborted), one that
    // declares a document type (entities could multiply it), one with an element of too many
    // attributes, an answer that is not the file.
    void descriptionsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("level");

        QTest::addColumn<QString>("logLine");

        // 65536 bytes is the 64 KiB cap. The body of about 70 KiB is refused with a length and
        // without one, so the cap has to hold for the bytes received as well as for an announced
        // total.
        const QString tooLarge = "Downloaded version description larger than 65536 bytes.";
        QTest::newRow("70 KiB") << "large" << tooLarge << "[Warning]" << tooLarge;
        QTest::newRow("70 KiB without a length")
            << "largeNoLength" << tooLarge << "[Warning]" << tooLarge;
        const QString dtd = "Document type declarations are not accepted";
        QTest::newRow("quadratic entities") << "entities" << dtd << "[Error]" << dtd;
        // Read unscanned, the stream reader would compare each attribute with every other.
        const QString attributes = "An element on line 2 has more than 256 attributes";
        QTest::newRow("64 KiB of 7,000 attributes")
            << "attributes" << attributes << "[Error]" << attributes;
        QTest::newRow("compressed")
            << "gzip"
            << "Protocol failure error (399)"
            << "[Error]"
            << "Error on check version: Download error: Answer in an encoding not asked for: "
               "gzip, code [399]";
        QTest::newRow("multiple choices page")
            << "choices"
            << "Access to the remote content denied, not found or unkown (299)"
            << "[Error]"
            << "Error on check version: Download error: HTTP status 300, code [299]";
    }

    void descriptionsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(QString, level);
        QFETCH(QString, logLine);

        const QByteArray padding = "\t<Note>" + QByteArray(70 * 1024, 'p') + "</Note>\n";
        // The padding goes in before the closing tag, so the document stays well formed and its
        // size is the only reason to refuse it.
        QByteArray large = kDescription;
        large.insert(large.indexOf("</LastVersion>"), padding);
        // One 4000-character entity, referenced often: small as text, huge once expanded.
        QByteArray entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE LastVersion [<!ENTITY e \""
            + QByteArray(4000, 'e') + "\">]>\n<LastVersion><Version>";
        // Ten thousand references of three bytes are 30,000 bytes, and with the 4,000 of the
        // entity the text stays below the cap. Expanded, it would be 40,000,000 characters.
        for (int i = 0; i < 10000; ++i)
            entities += "&e;";
        entities += "</Version></LastVersion>\n";
        QVERIFY(entities.size() < 64 * 1024);
        QByteArray attributes = "<?xml version=\"1.0\"?>\n<LastVersion";
        // Each name is different, so the document has no duplicate attribute to be refused for.
        // The numbers take 26,890 digits and the rest of each attribute five bytes, which makes
        // 61,890 bytes, or 61,963 with the text around them: inside the cap, as the check below
        // demands.
        for (int i = 0; i < 7000; ++i)
            attributes += " a" + QByteArray::number(i) + "=''";
        attributes += "><Version>2.12</Version></LastVersion>\n";
        QVERIFY(attributes.size() > 60 * 1024 && attributes.size() <= 64 * 1024);

        LoopbackHttpServer::Route route = LoopbackHttpServer::answer(200, kDescription);
        if (kind == "large" || kind == "largeNoLength") {
            route = LoopbackHttpServer::answer(200, large);
            route.noLength = kind == "largeNoLength";
        } else if (kind == "entities") {
            route = LoopbackHttpServer::answer(200, entities);
        } else if (kind == "attributes") {
            route = LoopbackHttpServer::answer(200, attributes);
        } else if (kind == "gzip") {
            route = LoopbackHttpServer::gzipAnswer(200, kDescription);
        } else {
            // The body is a valid description, so only the status 300 can cause the refusal.
            route = LoopbackHttpServer::answer(300, kDescription);
        }
        m_server->setRoute("GET", "/d/last_version.xml", route);

        QDistantVersionDownloader downloader(true);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url("/d/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // Only a part is compared, because the parser's messages come wrapped in the downloader's
        // own text.
        QVERIFY2(
            downloader.getErrorString().contains(error), qPrintable(downloader.getErrorString()));
        QVERIFY(downloader.getResults().isEmpty());
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(logLine, level), 1);
    }

    // A compressed answer is taken as it is sent, never inflated: 128 MiB of zeros sent as
    // about 130 KB of gzip are refused at the cap, holding a few times the cap at most.
    void compressedAnswerHoldsNoMoreThanTheCap()
    {
        const LoopbackHttpServer::Route bomb
            = LoopbackHttpServer::gzipAnswer(200, QByteArray(1024 * 1024, '\0'), 128);
        // Guards the case itself: a compressed body below the cap would be refused for its
        // encoding, as the "compressed" row above is, and the cap would not be tested.
        QVERIFY(bomb.body.size() > CorvanLimits::kVersionDescriptionMaxBytes);
        m_server->setRoute("GET", "/z/last_version.xml", bomb);

        QDistantVersionDownloader downloader;
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url("/z/last_version.xml").toString());
        // Measured from just before the request until the finished signal, so the route built
        // above, which is held in this same process, is there before the measurement starts.
        HeapPeak::start();
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        const std::ptrdiff_t peak = HeapPeak::peak();

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(downloader.getErrorString(),
            QString("Downloaded version description larger than 65536 bytes."));
        QCOMPARE(m_server->requests().size(), 1);
        // The request asks for an unencoded answer, so a gzip body is something that the server
        // sent unasked.
        QCOMPARE(m_server->requests().first().header("Accept-Encoding"), QByteArray("identity"));
        // Sixteen times 65536 is 1 MiB. Inflating the answer would need up to 128 times that, so
        // the bound separates the two clearly without fixing an exact figure.
        QVERIFY2(peak < 16 * CorvanLimits::kVersionDescriptionMaxBytes,
            qPrintable(QString("peak of %1 bytes").arg(peak)));
    }

    // A server that stops after the headers ends the check at the time-out, with an error.
    void stalledAnswerEndsAtTheTimeOut()
    {
        LoopbackHttpServer::Route stalled = LoopbackHttpServer::answer(200, kDescription);
        // No byte of the body is sent and the connection stays open, so neither data nor a close
        // can end the transfer: only the time-out is left.
        stalled.partialBytes = 0;
        stalled.closeAfterPartial = false;
        m_server->setRoute("GET", "/d/last_version.xml", stalled);

        QDistantVersionDownloader downloader;
        downloader.setTransferTimeout(300);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url("/d/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        // The code in brackets is the same as for a cancelled firmware download, so the text shown
        // does not tell a time-out from a cancellation. The log line checked in the redirect case
        // below does.
        QCOMPARE(downloader.getErrorString(),
            QString(
                "No internet access, remote server error or unknown network-related error (5)"));
        QCOMPARE(m_server->requests().size(), 1);
    }

    // A version description redirected (301, 302, 307) to a server that takes the request and
    // never answers ends at the time-out with an error, as the same server asked directly does:
    // the check used to wait for ever.
    void redirectToASilentServerEndsAtTheTimeOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("asked directly") << 0;
        QTest::newRow("301") << 301;
        QTest::newRow("302") << 302;
        QTest::newRow("307") << 307;
    }

    void redirectToASilentServerEndsAtTheTimeOut()
    {
        QFETCH(int, status);
        LoopbackHttpServer::Route silent;
        silent.neverAnswer = true;
        m_server->setRoute("GET", "/silent/last_version.xml", silent);
        // Set for the direct row too, with status 0, but not asked for there: the address chosen
        // below goes straight to the silent route.
        m_server->setRoute("GET", "/moved/last_version.xml",
            LoopbackHttpServer::redirect(status, m_server->url("/silent/last_version.xml")));

        QDistantVersionDownloader downloader(true);
        downloader.setTransferTimeout(1000);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(
            m_server->url(status == 0 ? "/silent/last_version.xml" : "/moved/last_version.xml")
                .toString());
        QElapsedTimer clock;
        clock.start();
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(30000));
        // The request leaves about 200 ms later.
        const qint64 took = clock.elapsed();
        // The lower bound is the 1000 ms time-out plus the 200 ms before the request, less 50 ms
        // for coarse timers. The upper one leaves room for a slow machine but stays well below the
        // 30 s wait.
        QVERIFY2(took >= 1150 && took < 6000, qPrintable(QString("%1 ms").arg(took)));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(downloader.getErrorString(),
            QString(
                "No internet access, remote server error or unknown network-related error (5)"));
        QVERIFY(downloader.getResults().isEmpty());
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("Error on check version: Download error: Nothing received for 1 "
                                   "s before the end of the answer (0 bytes received)",
                     "[Error]"),
            1);
        // Shows that the redirect was followed before the silence began. Two requests for a
        // redirected row and one for the direct row also rule out a retry after the time-out.
        QCOMPARE(m_server->requests().last().path, QByteArray("/silent/last_version.xml"));
        QCOMPARE(m_server->requests().size(), status == 0 ? 1 : 2);
    }

    void redirectToTheDescriptionIsFollowed()
    {
        m_server->setRoute("GET", "/old/last_version.xml",
            LoopbackHttpServer::redirect(301, m_server->url("/new/last_version.xml")));
        m_server->setRoute(
            "GET", "/new/last_version.xml", LoopbackHttpServer::answer(200, kDescription));
        QDistantVersionDownloader downloader;
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url("/old/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(downloader.getResults().value("Version").toString(), QString("2.12"));
        QStringList paths;
        for (const LoopbackHttpServer::Request& request : m_server->requests())
            paths << request.path;
        QVERIFY2(paths.contains("/old/last_version.xml") && paths.contains("/new/last_version.xml"),
            qPrintable(paths.join(", ")));
    }

    // https never hands over to http: the check fails and the http server hears nothing.
    void redirectFromHttpsToHttpIsRefused()
    {
        // Holds the generated certificate and key, and is removed with its content at the end of
        // the case.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSslCertificate certificate;
        QSslKey key;
        // Without TLS or a usable openssl command the case is skipped and not failed, as the
        // downloader is not to blame.
        if (!QSslSocket::supportsSsl()
            || !LoopbackHttpServer::makeSelfSignedIdentity(dir.path(), &certificate, &key))
            QSKIP("needs TLS support and the openssl command");
        LoopbackHttpServer secure;
        QVERIFY(secure.useTls(certificate, key));

        // The target exists and would answer correctly. If the redirect were followed, the fetch
        // would succeed and the request would be seen, so the failure below cannot come from a
        // missing page.
        m_server->setRoute(
            "GET", "/plain/last_version.xml", LoopbackHttpServer::answer(200, kDescription));
        secure.setRoute(
            "GET", "/ok/last_version.xml", LoopbackHttpServer::answer(200, kDescription));
        secure.setRoute("GET", "/down/last_version.xml",
            LoopbackHttpServer::redirect(301, m_server->url("/plain/last_version.xml")));

        QDistantVersionDownloader downloader;
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        // The secure server itself is trusted.
        downloader.setDistantUrl(secure.url("/ok/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        // Taking the entry out leaves the spy empty, so the next outcome is again the first one.
        QVERIFY2(!finished.takeFirst().first().toBool(), qPrintable(downloader.getErrorString()));

        downloader.setDistantUrl(secure.url("/down/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        // The exact error matters: a failed connection or handshake would give another code, and
        // the case would then prove nothing about the redirect.
        QCOMPARE(downloader.getErrorString(),
            QString("Server side error (%1)").arg(int(QNetworkReply::InsecureRedirectError)));
        QVERIFY(downloader.getResults().isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    void unreachableServerAndEmptyUrl()
    {
        QDistantVersionDownloader downloader(true);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        // No address has been set. The failure must still arrive through the finished signal and
        // after the start call has returned, because wait() sees only later emissions.
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QCOMPARE(downloader.getErrorString(), QString("Undefined Url."));
        QVERIFY(LogCapture::sync());
        QCOMPARE(
            LogCapture::count("Error on start fetching distant version: Undefined Url.", "[Error]"),
            1);

        // The same downloader is used again after the failure, and its error string has to change
        // from the missing address to the refused connection.
        downloader.setDistantUrl(LoopbackHttpServer::refusedUrl("/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QCOMPARE(downloader.getErrorString(),
            QString(
                "No internet access, remote server error or unknown network-related error (1)"));
        QVERIFY(m_server->requests().isEmpty());
    }

    // The notifier reuses one downloader for its second description.
    void nextFetchClearsThePreviousOutcome()
    {
        // Only the second address has a route, so the first fetch fails and leaves an error string
        // behind for the second one to clear.
        m_server->setRoute(
            "GET", "/ok/last_version-beta.xml", LoopbackHttpServer::answer(200, kDescription));
        QDistantVersionDownloader downloader;
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url("/ok/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QVERIFY(!downloader.getErrorString().isEmpty());

        downloader.setDistantUrl(m_server->url("/ok/last_version-beta.xml").toString());
        downloader.startToFetchDistantVersion();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.at(1).first().toBool(), false);
        QVERIFY(downloader.getErrorString().isEmpty());
        QCOMPARE(downloader.getResults().value("Version").toString(), QString("2.12"));
    }

    void startAbandonsTheOperationUnderWay_data()
    {
        QTest::addColumn<bool>("requestSent");
        QTest::newRow("fetch waiting for its timer") << false;
        QTest::newRow("fetch request under way") << true;
    }

    void startAbandonsTheOperationUnderWay()
    {
        QFETCH(bool, requestSent);
        LoopbackHttpServer::Route slow = LoopbackHttpServer::answer(200, kDescription);
        // Long enough for the catalogue check to start while this answer is still held back.
        slow.delayMs = 300;
        m_server->setRoute("GET", "/slow/last_version.xml", slow);
        QDistantVersionDownloader downloader;
        QSignalSpy fetched(&downloader, &QDistantVersionDownloader::fetchDistantVersionFinished);
        downloader.setDistantUrl(m_server->url("/slow/last_version.xml").toString());
        downloader.startToFetchDistantVersion();
        // With the row's flag set, the case goes on once the server has the request, so there is a
        // reply to abandon. Without it the check starts at once, before the fetch's 200 ms timer
        // has fired.
        if (requestSent)
            QTRY_COMPARE(m_server->requests().size(), 1);

        QVERIFY(check(downloader, "3.5\tmain\n"));
        QCOMPARE(downloader.getOnlineFirmwareVersion(), QString("LOAD3_05"));
        // Past the abandoned fetch's timer and its delayed answer.
        QTest::qWait(500);
        QCOMPARE(fetched.size(), 0);
        // A fetch abandoned at its timer sends nothing, which leaves the catalogue request alone.
        // One abandoned later had sent its own request already, which makes two.
        QCOMPARE(m_server->requests().size(), requestSent ? 2 : 1);
    }

    // Each catalogue line holds a version of the form major.minor and a description, separated by
    // tabs. The greatest version as text wins and becomes LOAD, the major number, an underscore
    // and the minor number with at least two digits. Lines that do not fit are logged and passed
    // over, and comment lines are passed over without a log line.
    void catalogue_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("errors");
        // The check's own error text; empty when it found a firmware.
        QTest::addColumn<QString>("error");

        const QString none = "No firmware in the downloaded catalogue.";
        // As text "2.9" is above "2.10", because "9" is compared with "1" after the point, so the
        // result is LOAD2_09. The line "3" has no minor number and "no tab" has no second field:
        // both are logged, and the check still succeeds.
        QTest::newRow("text order, invalid lines logged")
            << "" << QByteArray("// versions\n2.9\tfirst\n2.10\tsecond\n3\tthird\nno tab\n")
            << "LOAD2_09"
            << QStringList {"Invalid version number: 3\tthird", "Invalid entry: no tab"} << "";
        // The first characters decide, "9" against "1", so the numerically smaller version is
        // taken.
        QTest::newRow("9.1 above 10.1")
            << "" << QByteArray("10.1\ta\n9.1\tb\n") << "LOAD9_01" << QStringList() << "";
        // The empty first line is skipped without an error, a run of three tabs counts as one
        // separator, and a minor number of three digits is kept whole.
        QTest::newRow("long minor, tab runs, CRLF")
            << "" << QByteArray("\r\n12.123\t\t\tx\r\n") << "LOAD12_123" << QStringList() << "";
        // Letters on both sides of the point are accepted and read as 0, which gives LOAD0_00 and
        // no error.
        QTest::newRow("not a number reads 0")
            << "" << QByteArray("a.b\tx\n") << "LOAD0_00" << QStringList() << "";
        // The firmware address is built from the catalogue's folder, so "?lang=en" must not
        // reappear in it.
        QTest::newRow("query of the catalogue not kept")
            << "?lang=en" << QByteArray("3.5\tx\n") << "LOAD3_05" << QStringList() << "";
        QTest::newRow("only comments")
            << "" << QByteArray("// a\n// b\n") << ""
            << QStringList {"Error on reading available firmware"} << none;
        // Two separate tabs make three fields, which is not a valid entry, unlike a run of tabs.
        // With the only line gone, the check ends like an empty catalogue.
        QTest::newRow("three fields")
            << "" << QByteArray("3.5\tx\ty\n") << ""
            << QStringList {"Invalid entry: 3.5\tx\ty", "Error on reading available firmware"}
            << none;
        // This line passes as an entry and fails only when its version is turned into a name, so
        // the error text is different from that of an empty catalogue and names the version.
        QTest::newRow("three numbers")
            << "" << QByteArray("3.5.1\tx\n") << ""
            << QStringList {"Invalid number of digits: 3.5.1"}
            << "Newest firmware version of the catalogue not of the form major.minor: 3.5.1.";
    }

    void catalogue()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, catalogue);
        QFETCH(QString, version);
        QFETCH(QStringList, errors);
        QFETCH(QString, error);

        m_server->setRoute("GET", "/fw/catalogue.txt", LoopbackHttpServer::answer(200, catalogue));
        QDistantVersionDownloader downloader(true);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::checkFirmwareVersionFinished);
        QSignalSpy changed(&downloader, &QDistantVersionDownloader::onlineFirmwareVersionChanged);
        downloader.setDistantUrl(m_server->url("/fw/catalogue.txt").toString() + query);
        downloader.startToFetchDistantContentDescription();
        QVERIFY(finished.wait(10000));

        // The row's error text decides the expected flag too: logged lines alone do not make a
        // check fail.
        QCOMPARE(finished.first().first().toBool(), !error.isEmpty());
        QCOMPARE(downloader.getErrorString(), error);
        QCOMPARE(downloader.getOnlineFirmwareVersion(), version);
        QCOMPARE(changed.size(), version.isEmpty() ? 0 : 1);
        // The firmware is expected beside the catalogue: /fw/catalogue.txt with version 3.5 gives
        // /fw/LOAD3_05.dld. Without a version the address stays empty.
        const QString url
            = version.isEmpty() ? QString() : m_server->url("/fw/" + version + ".dld").toString();
        QCOMPARE(downloader.getOnlineFirmwareUrl(), url);
        QVERIFY(LogCapture::sync());
        for (const QString& error : errors)
            QCOMPARE(LogCapture::count(error, "[Error]"), 1);
        if (!version.isEmpty()) {
            // The two spaces after "from" surround the previous version, which is empty on a new
            // downloader.
            QCOMPARE(
                LogCapture::count(QString("Online firmware version changed from  to %1, Url [%2]")
                                      .arg(version, url),
                    "[Info]"),
                1);
        }
        QCOMPARE(finished.size(), 1);
    }

    // A check that could not read the catalogue ends with an error that names the failure, and
    // announces no firmware.
    void catalogueFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The end of the logged line, with the network error's code.
        QTest::addColumn<QString>("logCode");
        QTest::newRow("not found")
            << "missing"
            << "Access to the remote content denied, not found or unkown (203)"
            << "code: 203";
        QTest::newRow("redirect loop") << "loop"
                                       << "Server side error (10)"
                                       << "code: 10";
        QTest::newRow("no url") << ""
                                << "Undefined Url."
                                << "";
    }

    void catalogueFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(QString, logCode);
        // The route leads back to itself, so following it cannot end by itself. The "missing"
        // address has no route at all.
        m_server->setRoute("GET", "/fw/loop.txt",
            LoopbackHttpServer::redirect(302, m_server->url("/fw/loop.txt")));
        QDistantVersionDownloader downloader(true);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::checkFirmwareVersionFinished);
        QSignalSpy changed(&downloader, &QDistantVersionDownloader::onlineFirmwareVersionChanged);
        // The row without a kind leaves the address unset, which must be reported through the same
        // finished signal as a network failure.
        if (!kind.isEmpty())
            downloader.setDistantUrl(m_server->url("/fw/" + kind + ".txt").toString());
        downloader.startToFetchDistantContentDescription();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(downloader.getErrorString(), error);
        QCOMPARE(changed.size(), 0);
        QVERIFY(downloader.getOnlineFirmwareUrl().isEmpty());
        QVERIFY(LogCapture::sync());
        // The second text looked for is the network error's code here, not the log level as
        // elsewhere. The row without an address makes no request and so has no code to find.
        if (!logCode.isEmpty())
            QCOMPARE(LogCapture::count("Error on check firmware version request: ", logCode), 1);
    }

    // A catalogue past its own cap, or compressed, is not read: no firmware is announced.
    void catalogueRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("larger than its cap")
            << "large"
            << "Downloaded firmware catalogue larger than 1048576 bytes."
            << "Error on check firmware version: catalogue larger than 1048576 bytes.";
        // The refusal's own code, 399, is inside the message, while the code at the end of the
        // line is 0.
        QTest::newRow("compressed")
            << "gzip"
            << "Protocol failure error (399)"
            << "Error on check firmware version request: Download error: Answer in an encoding "
               "not asked for: gzip, code [399] code: 0";
    }

    void catalogueRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(QString, logLine);
        // A valid entry, so that neither the large nor the compressed catalogue can be refused for
        // what it says.
        const QByteArray line = "3.5\tx\n";
        // The line is 6 bytes long. 1048576 / 6 gives 174762 whole lines, and one more makes
        // 1048578 bytes: two past the cap, without cutting a line.
        const QByteArray large
            = line.repeated(int(CorvanLimits::kFirmwareCatalogueMaxBytes / line.size()) + 1);
        m_server->setRoute("GET", "/fw/catalogue.txt",
            kind == "large" ? LoopbackHttpServer::answer(200, large)
                            : LoopbackHttpServer::gzipAnswer(200, line));

        QDistantVersionDownloader downloader(true);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::checkFirmwareVersionFinished);
        QSignalSpy changed(&downloader, &QDistantVersionDownloader::onlineFirmwareVersionChanged);
        downloader.setDistantUrl(m_server->url("/fw/catalogue.txt").toString());
        downloader.startToFetchDistantContentDescription();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(downloader.getErrorString(), error);
        QCOMPARE(changed.size(), 0);
        QVERIFY(downloader.getOnlineFirmwareVersion().isEmpty());
        QVERIFY(downloader.getOnlineFirmwareUrl().isEmpty());
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(logLine, "[Error]"), 1);
    }

    // The change signal follows the stored version and not the number of checks: the second "3.5"
    // finds the same LOAD3_05 and stays silent, and "3.6" makes the second change.
    void equalChecksChangeTheVersionOnce()
    {
        QDistantVersionDownloader downloader;
        QSignalSpy changed(&downloader, &QDistantVersionDownloader::onlineFirmwareVersionChanged);
        QVERIFY(check(downloader, "3.5\ta\n"));
        QVERIFY(check(downloader, "3.5\ta\n"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(check(downloader, "3.6\ta\n"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(downloader.getOnlineFirmwareVersion(), QString("LOAD3_06"));
    }

    // A firmware file replaces the one of that name once it has come whole. An answer without a
    // length, which only the closed connection ended, may be cut: it is refused and the older
    // file stays. It used to replace the file and count as a success.
    void firmwareDownload_data()
    {
        QTest::addColumn<bool>("noLength");
        QTest::addColumn<int>("size");
        // The bool is the route's noLength, and it decides the outcome: with a length the file is
        // replaced, without one the older file stays.
        QTest::newRow("length sent") << false << 20000;
        QTest::newRow("no length") << true << 20000;
        // The limit itself is still accepted. The row "4 MiB and a byte" in the failures below
        // covers the first size refused.
        QTest::newRow("the largest file the loader takes")
            << false << int(CorvanLimits::kFirmwareFileMaxBytes);
    }

    void firmwareDownload()
    {
        QFETCH(bool, noLength);
        QFETCH(int, size);
        const QByteArray firmware(size, 'f');
        LoopbackHttpServer::Route route = LoopbackHttpServer::answer(200, firmware);
        if (noLength) {
            // Part of the body, then nothing until the server closes: the end of the body. The
            // pause lets the reply report progress before the end.
            route.noLength = true;
            route.delayMs = 150;
            route.partialBytes = 500;
            route.closeAfterPartial = false;
        }
        m_server->setRoute("GET", "/fw/LOAD3_05.dld", route);
        // An older file of the same name is replaced.
        QVERIFY(QDir().mkpath(firmwareFolder()));
        // Longer than the 20000 bytes sent in the first two rows, so that writing over the old
        // file in place would leave a tail of it and fail the comparison.
        const QByteArray older(30000, 'o');
        QFile old(firmwareFolder() + "/LOAD3_05.dld");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(older);
        old.close();

        QDistantVersionDownloader downloader(true);
        // The check comes first because it tells the downloader which firmware to fetch. The spies
        // are made after it, so they hold nothing but the download's signals.
        QVERIFY(check(downloader, "3.5\tmain\n"));
        QSignalSpy states(&downloader, &QDistantVersionDownloader::stateChanged);
        QSignalSpy progress(&downloader, &QDistantVersionDownloader::downloadProgress);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::downloadFirmwareFinished);
        downloader.startDownloadDistantContent();
        if (noLength) {
            // The connection is closed only after progress has been reported, so part of the body
            // has certainly come and the close is what ends the answer.
            QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 10000);
            m_server->closeConnections();
        }
        QVERIFY(finished.wait(10000));

        const QString path = firmwareFolder() + "/LOAD3_05.dld";
        // Hidden and system entries are listed too, so that a partial file left behind would show
        // beside the firmware.
        QCOMPARE(QDir(firmwareFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"LOAD3_05.dld"});
        QCOMPARE(states.size(), 2);
        // The download enters state 2 when it starts, whatever follows. It then ends in state 5 if
        // the file was replaced and in state 6 if it failed.
        QCOMPARE(states.at(0).first().toInt(), 2);
        if (noLength) {
            QCOMPARE(finished.first().first().toBool(), true);
            QCOMPARE(states.at(1).first().toInt(), 6);
            QCOMPARE(downloader.getErrorString(),
                QString("Download error: Answer without a length, ended only by the closed "
                        "connection (500 bytes received): it may be cut, code [399]"));
            QVERIFY(downloader.getLocalFirmwareUrl().isEmpty());
            QCOMPARE(readFile(path), older);
            // No total while the body came; nothing once it was refused.
            QVERIFY(progress.size() >= 2);
            // Without an announced length there is no total to divide by, which is reported as -1.
            // The refusal then sets the progress back to 0.
            QCOMPARE(progress.first().first().toFloat(), -1.0f);
            QCOMPARE(progress.last().first().toFloat(), 0.0f);
            return;
        }
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(downloader.getErrorString().isEmpty());
        QCOMPARE(states.at(1).first().toInt(), 5);
        // The local path is filled in only after success: the refused download above leaves it
        // empty although an older file of that name exists.
        QCOMPARE(downloader.getLocalFirmwareUrl(), path);
        QCOMPARE(readFile(path), firmware);
        // The reply reports the received total once the body has ended.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first().toFloat(), 1.0f);
        // The last value was compared above. The earlier ones must be fractions, since a length
        // was sent: none may be the -1 of an unknown total.
        for (int i = 0; i < progress.size() - 1; ++i) {
            const float value = progress.at(i).first().toFloat();
            QVERIFY(value >= 0.0f && value <= 1.0f);
        }
    }

    // Whatever the answer, a download that fails says why and leaves the firmware the user had
    // byte for byte. An answer past the most the firmware loader takes (4 MiB) is stopped there,
    // never held whole: 1 GiB streamed by the server costs no more memory than twice that limit.
    void firmwareDownloadFailures_data()
    {
        // The name selects the route, and the reason is a text to look for in the error string.
        // Where a reason holds two lines, either of them may be the answer, since the end of the
        // connection can be noticed in two ways.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no check before") << "unchecked"
                                         << "No firmware to download";
        QTest::newRow("file not found") << "missing"
                                        << "code [203]";
        QTest::newRow("cancelled") << "cancel"
                                   << "code [5]";
        QTest::newRow("answer that is not the file") << "choices"
                                                     << "HTTP status 300";
        QTest::newRow("cut body") << "cut"
                                  << "Download error: ";
        QTest::newRow("empty answer") << "empty"
                                      << "Empty answer";
        QTest::newRow("empty answer without a length") << "emptyNoLength"
                                                       << "Empty answer";
        QTest::newRow("compressed answer") << "gzip"
                                           << "Answer in an encoding not asked for: gzip";
        // One byte above the limit accepted by the firmwareDownload case, so the two rows together
        // fix the boundary at 4194304.
        QTest::newRow("4 MiB and a byte") << "overLimit"
                                          << "Answer larger than 4194304 bytes";
        QTest::newRow("1 GiB") << "huge"
                               << "Answer larger than 4194304 bytes";
        QTest::newRow("1 GiB without a length") << "hugeNoLength"
                                                << "Answer larger than 4194304 bytes";
        // An answer known whole only by a length: without one, cut or not, it is refused.
        QTest::newRow("no length, ended by an orderly close")
            << "noLength"
            << "Answer without a length, ended only by the closed connection (5000 bytes "
               "received): it may be cut, code [399]";
        QTest::newRow("no length, ended by a reset")
            << "noLengthReset"
            << "Answer without a length, ended only by the closed connection (100 bytes "
               "received): it may be cut, code [399]";
        QTest::newRow("chunks, cut in a size line")
            << "chunkedCut"
            << "Answer in chunks without a length (8192 bytes received): its end cannot be told "
               "from a closed connection, so it may be cut, code [399]\n"
               "The server closed the connection before the end of its answer (8192 bytes "
               "received): the answer was cut, code [2]";
        QTest::newRow("chunks cut between two")
            << "chunkedCutBetween"
            << "The server closed the connection before the end of its answer (4096 bytes "
               "received): the answer was cut, code [2]";
        // The network layer frames the body by the first field; the file used to be replaced
        // by the body's first 1000 bytes.
        QTest::newRow("two lengths that disagree")
            << "lengths"
            << "Content-Length fields that disagree (1000, 1048576): the answer's length is "
               "unknown, code [399]";
        // The firmware file cannot grow past 2000 bytes: a full disk.
        QTest::newRow("file-size limit")
            << "sizeLimit"
            << "Problem writing local file '" + firmwareFolder() + "/LOAD3_05.dld': File too large";
    }

    void firmwareDownloadFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        LoopbackHttpServer::Route slow = LoopbackHttpServer::answer(200, QByteArray(1000, 'f'));
        // A minute, as long as the wait for the end below, so the cancelled download has to end by
        // the cancel and not by an answer.
        slow.delayMs = 60000;
        if (how == "cancel")
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", slow);
        if (how == "choices")
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", LoopbackHttpServer::answer(300, "pick"));
        LoopbackHttpServer::Route cut = LoopbackHttpServer::answer(200, QByteArray(5000, 'f'));
        // 100 of the 5000 bytes are sent. The length was announced, so the shortfall can be told
        // from it.
        cut.partialBytes = 100;
        if (how == "cut")
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", cut);
        LoopbackHttpServer::Route empty = LoopbackHttpServer::answer(200, QByteArray());
        empty.noLength = how == "emptyNoLength";
        if (how.startsWith("empty"))
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", empty);
        if (how == "gzip") {
            m_server->setRoute("GET", "/fw/LOAD3_05.dld",
                LoopbackHttpServer::gzipAnswer(200, QByteArray(1000, 'f')));
        }
        LoopbackHttpServer::Route streamed = LoopbackHttpServer::answer(200, QByteArray());
        // Either 4194305 bytes or 1 GiB. The server generates them while sending, so the body does
        // not lie in this process's memory and disturb the measured peak.
        streamed.streamedBytes
            = how == "overLimit" ? CorvanLimits::kFirmwareFileMaxBytes + 1 : qint64(1) << 30;
        streamed.noLength = how == "hugeNoLength";
        if (how == "overLimit" || how.startsWith("huge"))
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", streamed);
        LoopbackHttpServer::Route lengthless
            = LoopbackHttpServer::answer(200, QByteArray(5000, 'f'));
        lengthless.noLength = true;
        if (how == "noLengthReset") {
            // Held after part of the body, until the test resets the connection.
            lengthless.partialBytes = 100;
            lengthless.closeAfterPartial = false;
        }
        // Serves both ways of ending an answer without a length: whole at 5000 bytes with an
        // orderly close, or held at 100 bytes until the reset.
        if (how.startsWith("noLength") || how == "sizeLimit")
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", lengthless);
        // Set after the route without a length, so that this one stands. With its length sent, the
        // answer is acceptable, and the file-size limit is the only thing left to fail.
        if (how == "sizeLimit") {
            m_server->setRoute(
                "GET", "/fw/LOAD3_05.dld", LoopbackHttpServer::answer(200, QByteArray(5000, 'f')));
        }
        if (how == "lengths") {
            // Both fields are given by hand, 1000 and the true size of 1048576, and noLength is
            // set beside them. Which of the two is right cannot be told from the answer, so it
            // must be refused and not cut to the first.
            LoopbackHttpServer::Route lengths
                = LoopbackHttpServer::answer(200, QByteArray(1024 * 1024, 'f'),
                    {{"Content-Length", "1000"}, {"Content-Length", "1048576"}});
            lengths.noLength = true;
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", lengths);
        }
        if (how == "chunkedCut") {
            // Two chunks of 4 KiB, the start of a size line and the end of the connection.
            const QByteArray chunk = "1000\r\n" + QByteArray(4096, 'f') + "\r\n";
            LoopbackHttpServer::Route chunks = LoopbackHttpServer::answer(
                200, chunk + chunk + "10", {{"Transfer-Encoding", "chunked"}});
            chunks.noLength = true;
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", chunks);
        }
        if (how == "chunkedCutBetween") {
            LoopbackHttpServer::Route chunks
                = LoopbackHttpServer::answer(200, QByteArray(9000, 'f'));
            chunks.chunked = true;
            // The cut falls after 4096 of the 9000 bytes, and the final chunk that would mark the
            // end of the body is not sent.
            chunks.partialBytes = 4096;
            m_server->setRoute("GET", "/fw/LOAD3_05.dld", chunks);
        }
        // The firmware the user already had stays as it was.
        const QByteArray previous = "older firmware";
        QVERIFY(QDir().mkpath(firmwareFolder()));
        const QString path = firmwareFolder() + "/LOAD3_05.dld";
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(previous);
        old.close();
        QDistantVersionDownloader downloader(true);
        // The "unchecked" row leaves the check out, so the downloader knows of no firmware and has
        // nothing to request.
        if (how != "unchecked")
            QVERIFY(check(downloader, "3.5\tmain\n"));
        // Drops the catalogue request, so that the counts below concern the download alone.
        m_server->clearRequests();
        QSignalSpy states(&downloader, &QDistantVersionDownloader::stateChanged);
        QSignalSpy progress(&downloader, &QDistantVersionDownloader::downloadProgress);
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::downloadFirmwareFinished);
        // Nothing under way: nothing to cancel.
        downloader.cancelDownloadFirmware();
        HeapPeak::start();
        std::ptrdiff_t peak = 0;
        {
            // The block confines the limit to the download, so that the log and the comparisons
            // after it work without one. In the size-limit row a file of 5000 bytes meets a limit
            // of 2000; the other rows pass -1.
            const FileSizeLimit limit(how == "sizeLimit" ? 2000 : -1);
            downloader.startDownloadDistantContent();
            if (how == "cancel") {
                // The cancel waits until the server has the request, so that there is a transfer
                // to abort and not merely a planned one.
                QTRY_COMPARE(m_server->requests().size(), 1);
                // The abort ends the transfer at once.
                downloader.cancelDownloadFirmware();
            }
            if (how == "noLengthReset") {
                // The reset waits until 100 bytes are in the partial file. A reset sooner could
                // discard data not yet read, and the error would then name another number of
                // bytes.
                QTRY_COMPARE_WITH_TIMEOUT(
                    LoopbackTestFixture::partFileSize(firmwareFolder(), "LOAD3_05.dld"),
                    qint64(100), 10000);
                m_server->closeConnections(true);
            }
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
            peak = HeapPeak::peak();
        }

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY2(LoopbackTestFixture::saysOneOf(downloader.getErrorString(), reason),
            qPrintable(downloader.getErrorString()));
        // The limit is 4194304 bytes, so the peak must stay below 8388608. This holds for all
        // rows, and the two of 1 GiB are the ones that would break it if the body were gathered in
        // memory.
        QVERIFY2(peak < 2 * CorvanLimits::kFirmwareFileMaxBytes,
            qPrintable(QString("peak of %1 bytes").arg(peak)));
        QList<int> stateValues;
        for (const QList<QVariant>& state : states)
            stateValues << state.first().toInt();
        // With nothing to download, the state goes straight to failure, without the starting state
        // 2, and neither progress nor a request is seen.
        if (how == "unchecked") {
            QCOMPARE(stateValues, QList<int> {6});
            QVERIFY(progress.isEmpty());
            QVERIFY(m_server->requests().isEmpty());
        } else {
            QCOMPARE(stateValues, (QList<int> {2, 6}));
            // Whatever had been reported before, a failed download ends with its progress set back
            // to 0.
            QCOMPARE(progress.last().first().toFloat(), 0.0f);
            QVERIFY(downloader.getLocalFirmwareUrl().isEmpty());
        }
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("Cancel current firmware download", "[Warning]"),
            how == "cancel" ? 1 : 0);
        // The unchecked row gives its reason in the error string, and this log line is not asked
        // of it. The other rows must log the failure exactly once.
        if (how != "unchecked")
            QCOMPARE(LogCapture::count("Error on download firmware version: ", "[Error]"), 1);
        // Content and folder are compared together: the older firmware is unchanged, and no
        // partial file lies beside it.
        QCOMPARE(readFile(path), previous);
        QCOMPARE(QDir(firmwareFolder()).entryList(QDir::Files | QDir::Hidden),
            QStringList {"LOAD3_05.dld"});
    }

    // The firmware's name in the firmware folder taken by something of the user's, there before
    // the download or put there while it runs: the download fails with the reason, and neither
    // what stands there nor what it leads to changes. The same for a link in the folder's place,
    // there before the download, or put there while it runs (the folder moved away): that one
    // used to end in success, the reported path naming the user's file of the firmware's name.
    void firmwareDestinationThatIsNotAFileOfItsOwn_data()
    {
        // The flag sets the moment. With false the obstacle is there before the download starts,
        // with true it appears when 500 bytes have been written. The reasons differ only for the
        // folder, which is then reported as moved or replaced.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("duringDownload");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a file of the user's") << "link" << false << "is a link";
        QTest::newRow("dangling link") << "dangling" << false << "is a link";
        QTest::newRow("hard link to a file of the user's")
            << "hard" << false << "has 2 names (hard links)";
        QTest::newRow("named pipe") << "pipe" << false << "is not a regular file";
        QTest::newRow("firmware folder a link to the user's")
            << "folder" << false << "firmwares is a link";
        QTest::newRow("link put there during the download") << "link" << true << "is a link";
        QTest::newRow("hard link put there during the download")
            << "hard" << true << "has 2 names (hard links)";
        QTest::newRow("firmware folder swapped for a link to the user's during the download")
            << "folder" << true << "firmwares was moved or replaced during the download";
    }

    void firmwareDestinationThatIsNotAFileOfItsOwn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, duringDownload);
        QFETCH(QString, reason);
        QTemporaryDir theirs;
        QVERIFY(theirs.isValid());
        const QByteArray usersBytes = "the user's own file\n";
        const QString usersFile = theirs.filePath("users-file.txt");
        QFile users(usersFile);
        // The count written is compared too, as a short write would make the later comparison with
        // these bytes fail for the wrong reason.
        QVERIFY(users.open(QIODevice::WriteOnly) && users.write(usersBytes) == usersBytes.size());
        users.close();
        // The user's folder holds a file of the firmware's name too.
        const QString usersFirmware = theirs.filePath("LOAD3_05.dld");
        QFile usersNamesake(usersFirmware);
        QVERIFY(
            usersNamesake.open(QIODevice::WriteOnly) && usersNamesake.write("11 bytes...") == 11);
        usersNamesake.close();
        const QString path = firmwareFolder() + "/LOAD3_05.dld";
        const QString moved = firmwareFolder() + ".moved";
        const QString missing = theirs.filePath("nothing-yet.dld");
        // Puts the obstacle in place and returns whether that worked, so that a failed preparation
        // is not taken for a result of the downloader.
        const auto plant = [&]() {
            if (kind == "link")
                return QFile::link(usersFile, path);
            if (kind == "dangling")
                return QFile::link(missing, path);
            // A hard link cannot cross file systems, so the temporary folder and the firmware
            // folder have to lie on the same one for this row.
            if (kind == "hard")
                return ::link(QFile::encodeName(usersFile).constData(),
                           QFile::encodeName(path).constData())
                    == 0;
            if (kind == "pipe")
                return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
            // Before the download the folder is empty and can be removed. During it the partial
            // file is inside and rmdir would fail, so the folder is renamed, which also leaves the
            // download with its file open in the moved folder.
            if (duringDownload ? !QDir().rename(firmwareFolder(), moved)
                               : !QDir().rmdir(firmwareFolder()))
                return false;
            return QFile::link(theirs.path(), firmwareFolder());
        };
        QVERIFY(QDir().mkpath(firmwareFolder()));
        if (!duringDownload)
            QVERIFY(plant());
        // Taken before the download in both kinds of row. None of the obstacles adds an entry to
        // this folder, so the listing must be the same at the end.
        const QStringList theirsBefore
            = QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden);

        // During the download: once part of the body has come, the rest held back until then.
        LoopbackHttpServer::Route route = LoopbackHttpServer::answer(200, QByteArray(20000, 'f'));
        // With 500 the server holds back the other 19500 bytes until it is told to go on. With -1
        // nothing is held back.
        route.partialBytes = duringDownload ? 500 : -1;
        route.closeAfterPartial = false;
        m_server->setRoute("GET", "/fw/LOAD3_05.dld", route);
        QDistantVersionDownloader downloader(true);
        // The check succeeds with the obstacle already in place: it names the firmware without
        // writing to the folder.
        QVERIFY(check(downloader, "3.5\tmain\n"));
        m_server->clearRequests();
        QSignalSpy finished(&downloader, &QDistantVersionDownloader::downloadFirmwareFinished);
        downloader.startDownloadDistantContent();
        if (duringDownload) {
            // The size of the partial file shows that the destination was opened and accepted, so
            // the obstacle planted next has to be found by a later look at it.
            QTRY_COMPARE_WITH_TIMEOUT(
                LoopbackTestFixture::partFileSize(firmwareFolder(), "LOAD3_05.dld"), qint64(500),
                10000);
            QVERIFY(plant());
            // The rest of the body is released, so the answer arrives whole and the failure can
            // come only from the destination.
            m_server->finishStalledAnswers();
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);

        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY2(LoopbackTestFixture::saysOneOf(downloader.getErrorString(), reason),
            qPrintable(downloader.getErrorString()));
        QVERIFY(downloader.getLocalFirmwareUrl().isEmpty());
        // An obstacle that is there beforehand is noticed before anything is requested. One put
        // there later is found after the single request has been sent.
        QCOMPARE(m_server->requests().size(), duringDownload ? 1 : 0);
        QCOMPARE(readFile(usersFile), usersBytes);
        QCOMPARE(readFile(usersFirmware), QByteArray("11 bytes..."));
        // A download writing through the dangling link would have created this file.
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden), theirsBefore);
        // The link is still a link and has the same target, so it was neither replaced by the
        // firmware nor removed.
        if (kind == "link" || kind == "dangling")
            QCOMPARE(QFileInfo(path).symLinkTarget(), kind == "link" ? usersFile : missing);
        if (kind == "folder") {
            QCOMPARE(QFileInfo(firmwareFolder()).symLinkTarget(), theirs.path());
            // Removes the link and not the folder it leads to. It goes before cleanup() deletes
            // the firmware folder recursively, which must not reach the other folder's files.
            QVERIFY(QFile::remove(firmwareFolder()));
            if (duringDownload) {
                // The folder moved away keeps nothing of the download.
                QVERIFY(QDir(moved)
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                | QDir::NoDotAndDotDot)
                            .isEmpty());
                // rmdir succeeds on an empty folder only. The renamed one lies outside the folder
                // that cleanup() removes, so it has to go here.
                QVERIFY(QDir().rmdir(moved));
            }
        } else {
            // Nothing of the download is left beside it.
            QCOMPARE(QDir(firmwareFolder())
                         .entryList(
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList {"LOAD3_05.dld"});
        }
    }
};

QTEST_GUILESS_MAIN(TestQDistantVersionDownloader)
#include "tst_qdistantversiondownloader.moc"
