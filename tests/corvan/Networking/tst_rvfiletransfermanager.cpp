/*
 * Exercises RVFileTransferManager against an HTTP server on the loopback interface and compares
 * signals, error texts, log lines, received requests and files on disk with exact expectations. A
 * typical test sets routes on m_server, connects a Recorder to a Manager, appends transfers,
 * starts the run and spins the event loop until the Recorder has seen the finished signal. The
 * Recorder comes before the first append wherever the full event list is compared, because append
 * itself emits the change from Idle to Ready. Expected error texts carry numeric QNetworkReply
 * codes, so a changed wording or code in the manager shows up here.
 */
#include "Corvan.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "LoopbackTestFixture.h"
#include "RVFileTransferManager.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

using Manager = RVFileTransferManager;

namespace {

// Cuts the common prefix off the enum's key, so that enRVFileTransfer_Ready is recorded as "Ready"
// and a change reads "state Idle>Ready". A value the enum does not hold has no key and gives an
// empty text, which leaves a visible gap in the recorded event.
QString stateName(Manager::enRVFileTransferState state)
{
    return QString::fromLatin1(
        QMetaEnum::fromType<Manager::enRVFileTransferState>().valueToKey(state))
        .remove("enRVFileTransfer_");
}

// A file that cannot be opened yields a marker text instead of an empty array. A comparison with
// expected bytes then fails with "<unreadable>" in its message and cannot be mistaken for a file
// that exists but is empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces whatever the file held, since WriteOnly alone truncates. A failing QVERIFY returns from
// this helper only: the calling test goes on, though already counted as failed. The file is
// flushed and closed when the local QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

// Everything a manager signals, in order, as short texts; the replies are kept with the body
// still unread at the time of their signal.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // The recorder is the context object of each connection, so destroying it disconnects the
    // lambdas. Manager and recorder live in one thread, so the lambdas run inside the emit: what
    // they read from a reply is its state at that very moment. Several recorders can listen to one
    // manager, each with its own lists.
    explicit Recorder(Manager& manager)
    {
        connect(&manager, &Manager::stateChanged, this,
            [this](Manager::enRVFileTransferState from, Manager::enRVFileTransferState to) {
                events << QString("state %1>%2").arg(stateName(from), stateName(to));
            });
        connect(&manager, &Manager::finishedTransfer, this, [this](const QUrl& url, bool error) {
            // QUrl::path() is decoded and leaves the query out, so "/files/my%20file.bin" is
            // recorded as "/files/my file.bin". Expected events have to be written in the decoded
            // form.
            events << QString("transfer %1 %2").arg(url.path(), error ? "error" : "ok");
        });
        connect(&manager, &Manager::finishedDownloadTransfer, this, [this](QNetworkReply* reply) {
            // A null reply gets a text of its own, because a transfer that fails before any
            // request goes out still signals its end but has no reply to hand over.
            events << QString(reply ? "download reply" : "download null");
            keep(reply);
            // Bytes not yet read when the signal came: the full body for a download kept in the
            // reply, 0 for one written to a file, -1 for a null reply. Uploads add nothing here,
            // so in a mixed run the indexes of this list do not match those of replies.
            unread << (reply ? reply->bytesAvailable() : -1);
        });
        connect(&manager, &Manager::finishedUploadTransfer, this, [this](QNetworkReply* reply) {
            events << QString(reply ? "upload reply" : "upload null");
            keep(reply);
        });
        connect(&manager, &Manager::finished, this, [this] { events << "finished"; });
        // Stored next to progressBytes without any filtering; the progressBytes test pairs the two
        // lists by index.
        connect(&manager, &Manager::transferProgress, this,
            [this](qint64 done, qint64 total) { progress << qMakePair(done, total); });
        connect(&manager, &Manager::transferProgressBytes, this,
            [this](qint64 bytes) { progressBytes << bytes; });
    }

    // Stays true for good once the signal has been recorded. A further run on the same manager
    // therefore needs a new Recorder or a count of the "finished" entries, otherwise waiting on
    // this ends at once.
    bool finished() const { return events.contains("finished"); }

    // A finished reply is released once the next transfer starts: its outcome is kept here.
    void keep(QNetworkReply* reply)
    {
        // The stored pointer may dangle after the next transfer has started, so later checks of a
        // failure go through codes and errorTexts. A null reply is entered as -1 with an empty
        // text, which keeps the three lists the same length.
        replies << reply;
        codes << (reply ? int(reply->error()) : -1);
        errorTexts << (reply ? reply->errorString() : QString());
    }
    // Total over all transfers of the run. As each report is a delta, the sum comes to the
    // received bytes times the factor, apart from fractions lost in single reports.
    qint64 progressBytesSum() const
    {
        qint64 sum = 0;
        for (qint64 bytes : progressBytes)
            sum += bytes;
        return sum;
    }

    // The order of the entries is part of what is tested: state changes, per-transfer results,
    // replies and the end of the run share this one list so that their interleaving can be
    // compared.
    QStringList events;
    QList<QNetworkReply*> replies;
    QList<int> codes;
    QStringList errorTexts;
    QList<qint64> unread;
    // Pairs of bytes done and total as reported. The first number starts again with each transfer,
    // so a drop from one entry to the next marks the boundary between two transfers.
    QList<QPair<qint64, qint64>> progress;
    QList<qint64> progressBytes;
};

// Qt Test calls each private slot as a test, apart from the fixture slots and those ending in
// _data, which fill the table for the slot of the same name. A helper such as run stays out of the
// slots section so that it is not taken for a test. The test functions share m_server but create
// their own managers and recorders.
class TestRVFileTransferManager : public QObject
{
    Q_OBJECT

private:
    // Set by init before a test function or data row runs and handed back to the fixture in
    // cleanup. It must not be used in a _data slot, which fills its table before init has run for
    // its rows.
    LoopbackHttpServer* m_server = nullptr;

    // Appends, starts and waits for the end of the run.
    static bool run(Manager& manager, Recorder& recorder)
    {
        // The recorder must already be connected to this manager. startTransfer only sets things
        // going; qWaitFor then processes events, without which no transfer would advance, and
        // gives false after 10 s. With a recorder that has already seen "finished" it returns
        // immediately.
        manager.startTransfer();
        return QTest::qWaitFor([&recorder] { return recorder.finished(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        LoopbackTestFixture::initTestCase();
        // Registration lets a QNetworkReply pointer travel as an argument of a queued signal or be
        // stored by a signal spy.
        qRegisterMetaType<QNetworkReply*>();
    }

    void cleanupTestCase() { LoopbackTestFixture::cleanupTestCase(); }

    // Runs before each test function and, for tests with a table, before each row. If the check
    // fails, Qt Test skips the test function, so no test runs against a server that does not
    // listen.
    void init()
    {
        m_server = LoopbackTestFixture::startCase(this);
        QVERIFY(m_server->isListening());
    }

    void cleanup() { LoopbackTestFixture::endCase(m_server); }

    // Pins the complete life of one download kept in memory. The state changes first, then the
    // per-transfer result is signalled, then the reply, and only after that does the run go to
    // Finished. Receivers that query the manager inside a signal depend on this order.
    void oneDownloadSignalSequence()
    {
        m_server->setRoute("GET", "/v.xml", LoopbackHttpServer::answer(200, "<v/>"));
        Manager manager;
        Recorder recorder(manager);
        // A reset of a manager that is still Idle emits no state change; the recorded list below
        // begins with the change that append makes.
        manager.resetAll();
        manager.append(m_server->url("/v.xml"), Manager::enTransferMode_Download);
        QCOMPARE(manager.getState(), Manager::enRVFileTransfer_Ready);

        manager.startTransfer();
        // Every step goes through the event loop.
        QCOMPARE(recorder.events, QStringList {"state Idle>Ready"});
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 10000));

        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>Downloading",
                "state Downloading>TransferSuccess", "transfer /v.xml ok", "download reply",
                "state TransferSuccess>Finished", "finished"}));
        // The four bytes of "<v/>" are all still unread at the signal, and readAll below gets them
        // after the run has ended: a download that is not saved is left for the receiver to
        // consume.
        QCOMPARE(recorder.unread, QList<qint64> {4});
        QCOMPARE(manager.getCurrentReply(), recorder.replies.first());
        QCOMPARE(manager.getCurrentReply()->readAll(), QByteArray("<v/>"));
        QCOMPARE(manager.getState(), Manager::enRVFileTransfer_Finished);
        QVERIFY(manager.getErrorString().isEmpty());
        // Without the SaveToFile option no path is ever worked out. isNull is the stricter check,
        // as an empty but non-null string would fail it.
        QVERIFY(manager.getOutputFilePath().isNull());
        QCOMPARE(recorder.progress.last(), qMakePair(qint64(4), qint64(4)));
        // The factor starts at 0.
        QCOMPARE(recorder.progressBytesSum(), qint64(0));

        // One request in total, so neither a probe nor a second attempt goes out for a plain
        // download.
        const QList<LoopbackHttpServer::Request> requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().path, QByteArray("/v.xml"));
        // Always loaded from the network.
        QCOMPARE(requests.first().header("Cache-Control"), QByteArray("no-cache"));

        // The reply stays readable until a reset releases it.
        QPointer<QNetworkReply> reply = manager.getCurrentReply();
        // The manager lets go of its pointer at once, which is checked directly, while the object
        // itself may be destroyed only when events are processed. The QPointer turns null at that
        // point, hence the waiting form of the second check.
        manager.resetStatus();
        QVERIFY(!manager.getCurrentReply());
        QTRY_VERIFY(reply.isNull());
        manager.resetAll();
        QCOMPARE(manager.getState(), Manager::enRVFileTransfer_Idle);
    }

    // Rows for the name a saved file gets. The last part of the URL's path gives the name; if that
    // is taken and overwriting is off, a number starting at 2 is added and raised until a free
    // name is found. With overwriting on, the plain name is used even if it is taken.
    void saveToFileNames_data()
    {
        QTest::addColumn<QString>("urlPath");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << "/a.txt" << QStringList() << false << "out"
                               << "a.txt";
        // A path that ends in a slash has no last part, so a fixed name stands in for it.
        QTest::newRow("no file name") << "/dir/" << QStringList() << false << "out"
                                      << "Downloaded";
        QTest::newRow("duplicate") << "/a.txt" << QStringList {"a.txt"} << false << "out"
                                   << "a 2.txt";
        // Both a.txt and "a 2.txt" are taken, so the search goes on to 3. The number replaces the
        // earlier one and is not added behind it, which would give "a 2 2.txt".
        QTest::newRow("second duplicate")
            << "/a.txt" << QStringList {"a.txt", "a 2.txt"} << false << "out"
            << "a 3.txt";
        QTest::newRow("overwrite") << "/a.txt" << QStringList {"a.txt", "a 2.txt"} << true << "out"
                                   << "a.txt";
        // The number goes in front of the last dot only: a.tar.gz becomes "a.tar 2.gz", not "a
        // 2.tar.gz".
        QTest::newRow("base to the first dot, duplicate at the last")
            << "/a.tar.gz" << QStringList {"a.tar.gz"} << false << "out"
            << "a.tar 2.gz";
        QTest::newRow("no extension") << "/data" << QStringList {"data"} << false << "out"
                                      << "data 2";
        QTest::newRow("folder with a blank, created")
            << "/a.txt" << QStringList() << false << "my folder/sub dir"
            << "a.txt";
        QTest::newRow("duplicate in a folder with a blank")
            << "/a.txt" << QStringList {"a.txt"} << false << "my folder"
            << "a 2.txt";
        // The query must not reach the file name. The test registers its route without the query
        // too, so the row also shows that such a request is still answered and its body saved.
        QTest::newRow("query left out of the name")
            << "/LOAD3_05.dld?sig=abc&x=1" << QStringList() << true << "out"
            << "LOAD3_05.dld";
        // "%41" would decode to "A". The output folder is a local path and not a URL, so it has to
        // be created under exactly the characters given.
        QTest::newRow("encoded text in the folder kept as written")
            << "/a.txt" << QStringList() << false << "%41 dir"
            << "a.txt";
        // Decoded, the path's end reads "../../a.txt". Only the part behind the last slash may
        // become the name, so the file lands in the output folder and not two levels above it.
        QTest::newRow("encoded slashes stay in the folder")
            << "/..%2F..%2Fa.txt" << QStringList() << true << "out"
            << "a.txt";
        QTest::newRow("backslash is no separator")
            << "/..%5C..%5Ca.txt" << QStringList() << true << "out"
            << "Downloaded.._.._a.txt";
    }

    void saveToFileNames()
    {
        QFETCH(QString, urlPath);
        QFETCH(QStringList, existing);
        QFETCH(bool, overwrite);
        QFETCH(QString, folder);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString outputFolder = dir.filePath(folder);
        // The folder is made here only when it has to hold files beforehand. In the other rows the
        // manager has to create it, both levels of "my folder/sub dir" included.
        if (!existing.isEmpty())
            QVERIFY(QDir().mkpath(outputFolder));
        // Longer than the 7 bytes of "payload", so an overwrite that failed to shorten the file
        // would leave a tail behind and fail the comparison.
        const QByteArray old = "an older and longer content";
        for (const QString& name : existing)
            writeFile(outputFolder + "/" + name, old);

        // Takes what stands before the first question mark, since routes are set by path:
        // "/LOAD3_05.dld?sig=abc&x=1" is answered by the route "/LOAD3_05.dld".
        m_server->setRoute(
            "GET", urlPath.section('?', 0, 0), LoopbackHttpServer::answer(200, "payload"));
        Manager manager;
        Recorder recorder(manager);
        manager.resetAll();
        manager.setTransferOption(Manager::enTransferOption_SaveToFile);
        if (overwrite)
            manager.setTransferOption(Manager::enTransferOption_OverwriteFile);
        manager.setOutputFileFolder(outputFolder);
        manager.append(m_server->url(urlPath), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        QVERIFY2(recorder.events.contains("transfer " + m_server->url(urlPath).path() + " ok"),
            qPrintable(recorder.events.join(", ")));
        const QString path = outputFolder + "/" + expected;
        QCOMPARE(manager.getOutputFilePath(), path);
        QCOMPARE(readFile(path), QByteArray("payload"));
        // The body went to the file, not to the receivers.
        QCOMPARE(recorder.unread, QList<qint64> {0});
        // Files under other names must keep their old bytes. In the "overwrite" row that is "a
        // 2.txt", which stays although a.txt is replaced.
        for (const QString& name : existing) {
            if (name != expected)
                QCOMPARE(readFile(outputFolder + "/" + name), old);
        }
        // One more file than before, unless the expected name was among the existing ones. "second
        // duplicate" gives 2 + 1 = 3 and "overwrite" 2 + 0 = 2; anything left over from the
        // download would raise the count.
        QCOMPARE(QDir(outputFolder).entryList(QDir::Files).size(),
            existing.size() + (existing.contains(expected) ? 0 : 1));
    }

    // A download that fails for any reason leaves the file the user had byte for byte, and no
    // temporary file beside it, and says what happened; a good one replaces it. An answer is
    // whole only with its length: one that a closed connection ended (orderly or by a reset)
    // may be cut, and so may one in chunks, whose cut inside a chunk's size line the network
    // layer takes for its end. Such answers used to replace the file and count as successes.
    void failedDownloadKeepsThePreviousFile_data()
    {
        // The kind is more than a label: the test function picks the server's behaviour from it,
        // and for some rows also the file size limit, the time-out or what is done in the middle
        // of the download. A new row needs a matching branch there, otherwise it runs as an
        // ordinary good answer.
        QTest::addColumn<QString>("kind");
        // The network code the error text ends with, -1 for a local file's failure, which has
        // none, or -2 where each text the reason accepts ends with its own.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");

        // The code for an answer whose end cannot be known. It is shared by the rows without a
        // length and those in chunks, because in both the manager itself refuses an answer the
        // network layer may have accepted.
        const int lengthless = int(QNetworkReply::ProtocolFailure);
        const QString cut = "closed the connection before the end of its answer";
        QTest::newRow("404") << "404" << int(QNetworkReply::ContentNotFoundError)
                             << "server replied: Not Found";
        QTest::newRow("500") << "500" << int(QNetworkReply::InternalServerError)
                             << "server replied: Error";
        QTest::newRow("cut body")
            << "cut" << int(QNetworkReply::RemoteHostClosedError)
            << "closed the connection before the end of its answer (1000 bytes received): the "
               "answer was cut";
        QTest::newRow("refused connection")
            << "refused" << int(QNetworkReply::ConnectionRefusedError) << "Connection refused";
        QTest::newRow("redirect not followed")
            << "300" << int(QNetworkReply::UnknownContentError) << "HTTP status 300";
        QTest::newRow("compressed answer")
            << "gzip" << int(QNetworkReply::ProtocolFailure) << "encoding not asked for: gzip";
        // The "0.5 s" in the text comes from the time-out of 500 ms that the test sets for this
        // kind alone; the two have to change together.
        QTest::newRow("stalled") << "stalled" << int(QNetworkReply::OperationCanceledError)
                                 << "Nothing received for 0.5 s before the end of the answer";
        // The server sends the whole body here, 512 * 1024 = 524288 bytes, and it is still
        // refused: an orderly close looks the same after a complete body as after a cut one.
        QTest::newRow("no length, ended by an orderly close")
            << "no length" << lengthless
            << "Answer without a length, ended only by the closed connection (524288 bytes "
               "received): it may be cut";
        QTest::newRow("no length, ended by a reset")
            << "no length reset" << lengthless
            << "Answer without a length, ended only by the closed connection (1000 bytes "
               "received): it may be cut";
        QTest::newRow("chunks, cut between two")
            << "chunked cut" << int(QNetworkReply::RemoteHostClosedError) << cut;
        // Two outcomes are accepted, one per line of the reason, because either the network layer
        // takes the close for the end of the chunks or it reports the close as an error. The 12288
        // bytes are the three full chunks of 4096. As each line ends with its own code, the column
        // holds -2 and the separate check of the code is passed over.
        QTest::newRow("chunks, cut in a size line")
            << "chunked size line" << -2
            << QString("Answer in chunks without a length (12288 bytes received): its end cannot "
                       "be told from a closed connection, so it may be cut, code [%1]\n")
                       .arg(lengthless)
                + cut + QString(" (12288 bytes received): the answer was cut, code [%1]")
                            .arg(int(QNetworkReply::RemoteHostClosedError));
        // A complete chunked answer is refused as well when it is to be saved, since it cannot be
        // told from one cut in a size line.
        QTest::newRow("chunks, whole")
            << "chunked" << lengthless << "Answer in chunks without a length";
        // The limit in this row is 64 KiB against a body of 512 KiB; in the next it is 100 bytes
        // against 1000. Both must end as a local write failure, so the text carries no network
        // code.
        QTest::newRow("full target") << "full" << -1 << "File too large";
        QTest::newRow("full target, a small body") << "full small" << -1 << "File too large";
        QTest::newRow("output folder moved during the download")
            << "moved" << -1 << "was moved or replaced during the download";
        // The counterpart to the failures: it shows that the same setup does replace the file when
        // the answer is complete and has a length.
        QTest::newRow("good transfer") << "good" << int(QNetworkReply::NoError) << "";
    }

    void failedDownloadKeepsThePreviousFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, reason);

        // Each kind answers under its own folder, always for the same file name.
        const QByteArray body(kind == "full small" ? 1000 : 512 * 1024, 'n');
        LoopbackHttpServer::Route route = LoopbackHttpServer::answer(200, body);
        // Held after part of the body until the test has done what it does mid-download.
        const bool held = kind == "no length reset" || kind == "moved";
        // The kind doubles as the status number. The error page must not end up in the file,
        // although it is a complete body with a length.
        if (kind == "404" || kind == "500") {
            route = LoopbackHttpServer::answer(kind.toInt(), "an error page");
        } else if (kind == "300") {
            // Multiple choices without a Location: nothing to follow, and the page is no file.
            route = LoopbackHttpServer::answer(300, "choose");
        } else if (kind == "gzip") {
            route = LoopbackHttpServer::gzipAnswer(200, body);
        } else if (kind == "cut") {
            // Announces 512 KiB, sends 1000 bytes and closes. The received count in the expected
            // text is this number.
            route.partialBytes = 1000;
        } else if (kind == "stalled") {
            // No byte of the body is sent and the connection is left open, so nothing but the
            // manager's time-out can end the transfer.
            route.partialBytes = 0;
            route.closeAfterPartial = false;
        } else if (kind.startsWith("no length")) {
            // Covers both kinds whose names begin this way. What sets them apart is held, under
            // which the second one is stopped part way and then reset.
            route.noLength = true;
        } else if (kind == "chunked" || kind == "chunked cut") {
            // With -1 the whole body goes out in chunks; with 50000 the connection ends after part
            // of it.
            route.chunked = true;
            route.partialBytes = kind == "chunked cut" ? 50000 : -1;
        } else if (kind == "chunked size line") {
            // Three chunks of 4 KiB, then the start of a size line and the end of the
            // connection.
            QByteArray chunks;
            // Chunk sizes are hexadecimal, so "1000" announces 4096 bytes and the loop builds 3 *
            // 4096 = 12288 bytes of body.
            for (int i = 0; i < 3; ++i)
                chunks += "1000\r\n" + QByteArray(4096, 'n') + "\r\n";
            // The trailing "10" has no line end, so it is a size line that never finishes. The
            // framing is written by hand here, and noLength keeps a Content-Length from standing
            // beside it.
            route = LoopbackHttpServer::answer(
                200, chunks + "10", {{"Transfer-Encoding", "chunked"}});
            route.noLength = true;
        }
        // 1000 bytes are sent and the connection stays open until the test lets it go on. This
        // gives a fixed moment at which the download is certainly under way.
        if (held) {
            route.partialBytes = 1000;
            route.closeAfterPartial = false;
        }
        // Blanks in the kind become hyphens to keep the URL simple: "no length reset" is served at
        // "/no-length-reset/firmware.dld". The file name is the same for every kind, so it always
        // meets the file already in place.
        const QString folder = QString(kind).replace(' ', '-');
        m_server->setRoute("GET", "/" + folder + "/firmware.dld", route);
        const QUrl url = kind == "refused" ? LoopbackHttpServer::refusedUrl("/refused/firmware.dld")
                                           : m_server->url("/" + folder + "/firmware.dld");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString output = dir.filePath("firmwares");
        QVERIFY(QDir().mkpath(output));
        const QString target = output + "/firmware.dld";
        const QByteArray previous = "the firmware the user already had";
        writeFile(target, previous);
        // A folder of the user's holding a file of the target's name.
        const QString theirs = dir.filePath("theirs");
        QVERIFY(QDir().mkpath(theirs));
        const QByteArray theirBytes = "the user's own";
        writeFile(theirs + "/firmware.dld", theirBytes);

        Manager manager(true);
        Recorder recorder(manager);
        // Short for the stalled answer alone: on a busy machine an answer that flows may also
        // wait half a second for its first bytes.
        if (kind == "stalled")
            manager.setTransferTimeout(500);
        manager.setTransferOptions(
            Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
        manager.setOutputFileFolder(output);
        manager.append(url, Manager::enTransferMode_Download);
        {
            // The limit applies inside this block only, so that it covers the transfer but not the
            // reading and checking afterwards. Kinds other than the two "full" ones pass -1.
            FileSizeLimit limit(kind == "full" ? 64 * 1024 : kind == "full small" ? 100 : -1);
            manager.startTransfer();
            if (held) {
                // The held bytes have reached the part file.
                QTRY_VERIFY_WITH_TIMEOUT(
                    LoopbackTestFixture::partFileSize(output, "firmware.dld") == 1000, 10000);
                if (kind == "moved") {
                    // The folder is renamed while the part file in it is open, and a link to
                    // another folder takes its old name. A manager that went by the path alone
                    // when finishing would now replace a file in the folder called theirs; both
                    // folders are checked for that below.
                    QVERIFY(QDir().rename(output, output + ".moved"));
                    QVERIFY(QFile::link(theirs, output));
                    // Lets the rest of the body arrive, so that the transfer completes on the
                    // network side and the failure can come only from the changed folder.
                    m_server->finishStalledAnswers();
                } else {
                    m_server->closeConnections(true);
                }
            }
            QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 10000));
        }

        // The path is reported after a failure too, and it names the file that was meant to be
        // written, not the temporary one.
        QCOMPARE(manager.getOutputFilePath(), target);
        // Nothing of the download is left beside the file, wherever its folder went.
        const QString kept = kind == "moved" ? output + ".moved" : output;
        // Hidden and system entries are listed as well, so a part file would be found even under a
        // name starting with a dot.
        QCOMPARE(QDir(kept).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"firmware.dld"});
        QCOMPARE(readFile(theirs + "/firmware.dld"), theirBytes);
        QCOMPARE(QDir(theirs).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"firmware.dld"});
        // Every download asks for the body as it is.
        for (const LoopbackHttpServer::Request& request : m_server->requests())
            QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
        if (kind == "good") {
            QVERIFY(recorder.events.contains("transfer " + url.path() + " ok"));
            QVERIFY(readFile(target) == body);
            QVERIFY(manager.getErrorString().isEmpty());
            return;
        }
        QVERIFY2(recorder.events.contains("transfer " + url.path() + " error"),
            qPrintable(recorder.events.join(", ")));
        // In the "moved" row the old file went along with its renamed folder, which is why the
        // check goes through kept and not through target.
        QVERIFY(readFile(kept + "/firmware.dld") == previous);
        const QString error = manager.getErrorString();
        QVERIFY2(LoopbackTestFixture::saysOneOf(error, reason), qPrintable(error));
        // Three cases follow from the column: 0 or more must be the code at the end of the text,
        // -1 demands the local file's text without a code, and -2 falls through both branches
        // because the reason already contained the codes.
        if (code >= 0) {
            QVERIFY2(error.endsWith(QString(", code [%1]").arg(code)), qPrintable(error));
        } else if (code == -1) {
            // A local file's failure: its own text, no network code.
            QVERIFY2(
                error.startsWith("Download error: Problem writing local file '" + target + "': "),
                qPrintable(error));
            QVERIFY2(!error.contains("code ["), qPrintable(error));
            QCOMPARE(manager.getLocalizedErrorString(), QString("Download failed"));
        }
    }

    // An answer is taken only when it is known to be the whole file: status 200, one length
    // that its body met, and no range short of that body. Length fields that disagree (the
    // network layer frames the body by the first), a length that is no length, a part (206,
    // whatever its range, or a 200 naming less than the whole) and any other status are refused
    // with the reason, kept in the reply or saved; the file already there stays byte for byte
    // and no part file is left. Two fields of 1000 and 1 MiB used to replace the file with the
    // body's first 1000 bytes, a 206 with its part, and a length of -1 was refused as "500000
    // of -1 bytes received".
    void onlyAnAnswerKnownWholeIsTaken_data()
    {
        // The answer's head is given field by field, so rows can send length and range fields that
        // an ordinary server would not. bodyBytes is what the server sends; takenBytes is what has
        // to arrive when the answer is accepted.
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("status");
        // Fields of the head; Content-Length fields stand in place of the server's own, and the
        // close then ends the body.
        QTest::addColumn<QByteArrayList>("fields");
        QTest::addColumn<int>("bodyBytes");
        // Empty when the answer is taken.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("takenBytes");

        const QByteArray length1000 = "Content-Length: 1000";
        const QByteArray lengthMib = "Content-Length: 1048576";
        const QString disagree
            = "Content-Length fields that disagree (%1): the answer's length is unknown";
        const QString noLength
            = "Content-Length \"%1\" is no length: the answer does not give its length";
        const QString part = "Answer of a part, not the whole file: Content-Range \"%1\" (1000 "
                             "bytes received)";
        // Each case runs twice, saved to a file and kept in the reply, because the same rule has
        // to hold for both ways. The prefix keeps the row names apart.
        for (const bool toFile : {true, false}) {
            const QString where = toFile ? "saved, " : "in the reply, ";
            const auto row = [&where](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(where + name));
            };
            // By the first field the answer would look complete after 1000 bytes of a body of
            // 1048576. The disagreement alone has to be enough to refuse it, and the next row
            // shows the same with the order reversed.
            row("two lengths that disagree")
                << toFile << 200 << QByteArrayList {length1000, lengthMib} << 1048576
                << disagree.arg("1000, 1048576") << 0;
            row("two lengths that disagree, the longer first")
                << toFile << 200 << QByteArrayList {lengthMib, length1000} << 1000
                << disagree.arg("1048576, 1000") << 0;
            // One valid field does not save the answer. The text lists all values in the order
            // sent, joined by a comma, here "1000, x".
            row("a length and one that is no length")
                << toFile << 200 << QByteArrayList {length1000, "Content-Length: x"} << 1000
                << noLength.arg("1000, x") << 0;
            // Repeated fields with the same value count as one length and the answer is taken.
            row("two lengths that agree")
                << toFile << 200 << QByteArrayList {length1000, length1000} << 1000 << QString()
                << 1000;
            // Agreeing lengths are still only a promise: 1000 announced and 500 received is a cut
            // answer, reported as for a single length.
            row("two lengths that agree, a shorter body")
                << toFile << 200 << QByteArrayList {length1000, length1000} << 500
                << "closed the connection before the end of its answer (500 bytes received)" << 0;
            // The length frames the answer: what follows it on the connection is not part of it.
            row("two lengths that agree, a longer body")
                << toFile << 200 << QByteArrayList {length1000, length1000} << 2000 << QString()
                << 1000;
            row("length -1") << toFile << 200 << QByteArrayList {"Content-Length: -1"} << 500000
                             << noLength.arg("-1") << 0;
            row("length with junk") << toFile << 200 << QByteArrayList {"Content-Length: 1000x"}
                                    << 1000 << noLength.arg("1000x") << 0;
            // The value is empty after trimming, so the quotes in the expected text enclose
            // nothing.
            row("empty length") << toFile << 200 << QByteArrayList {"Content-Length:"} << 1000
                                << noLength.arg("") << 0;
            // About 1e20, while the largest 64-bit numbers lie near 9.2e18 signed and 1.8e19
            // unsigned. A conversion that wrapped or was cut off would turn it into some other,
            // seemingly valid length.
            row("length past 64 bits")
                << toFile << 200 << QByteArrayList {"Content-Length: 99999999999999999999"} << 1000
                << noLength.arg("99999999999999999999") << 0;
            row("206 with a part's range")
                << toFile << 206 << QByteArrayList {"Content-Range: bytes 0-999/1048576"} << 1000
                << "HTTP status 206 (Content-Range \"bytes 0-999/1048576\")" << 0;
            // The range covers all 1000 bytes and the answer is refused all the same, with the
            // status as the reason: a 206 is turned down whatever its range says.
            row("206 with the whole's range")
                << toFile << 206 << QByteArrayList {"Content-Range: bytes 0-999/1000"} << 1000
                << "HTTP status 206 (Content-Range \"bytes 0-999/1000\")" << 0;
            row("204, no content")
                << toFile << 204 << QByteArrayList() << 0 << "HTTP status 204" << 0;
            row("200 with a part's range")
                << toFile << 200 << QByteArrayList {"Content-Range: bytes 0-999/1048576"} << 1000
                << part.arg("bytes 0-999/1048576") << 0;
            row("200 with a range from the middle")
                << toFile << 200 << QByteArrayList {"Content-Range: bytes 1000-1999/2000"} << 1000
                << part.arg("bytes 1000-1999/2000") << 0;
            // With "*" the server does not say how large the whole is, so the 1000 bytes cannot be
            // shown to be all of it.
            row("200 with a range of unknown total")
                << toFile << 200 << QByteArrayList {"Content-Range: bytes 0-999/*"} << 1000
                << part.arg("bytes 0-999/*") << 0;
            // The one accepted range: it starts at 0, ends at 999 and names a total of 1000, which
            // is exactly the body received.
            row("200 with the whole's range")
                << toFile << 200 << QByteArrayList {"Content-Range: bytes 0-999/1000"} << 1000
                << QString() << 1000;
        }
    }

    void onlyAnAnswerKnownWholeIsTaken()
    {
        QFETCH(bool, toFile);
        QFETCH(int, status);
        QFETCH(QByteArrayList, fields);
        QFETCH(int, bodyBytes);
        QFETCH(QString, reason);
        QFETCH(int, takenBytes);

        LoopbackHttpServer::Route route
            = LoopbackHttpServer::answer(status, QByteArray(bodyBytes, 'w'));
        // Splits each field at its first colon, so "Content-Length: 1000" becomes a name and the
        // value "1000". Once any length field is given, noLength stays set for the rest of the
        // loop and the server adds none of its own; the values of the row are then the only ones
        // in the head.
        for (const QByteArray& field : fields) {
            const int colon = field.indexOf(':');
            route.headers.append({field.left(colon), field.mid(colon + 1).trimmed()});
            route.noLength = route.noLength || field.startsWith("Content-Length:");
        }
        m_server->setRoute("GET", "/w/firmware.dld", route);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("firmware.dld");
        const QByteArray previous = "the firmware the user already had";
        writeFile(target, previous);

        Manager manager(true);
        Recorder recorder(manager);
        if (toFile) {
            manager.setTransferOptions(
                Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
            manager.setOutputFileFolder(dir.path());
        }
        manager.append(m_server->url("/w/firmware.dld"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"firmware.dld"});
        const QString error = manager.getErrorString();
        if (reason.isEmpty()) {
            QVERIFY2(recorder.events.contains("transfer /w/firmware.dld ok"), qPrintable(error));
            const QByteArray expected(takenBytes, 'w');
            // takenBytes is compared rather than bodyBytes: in the row with a longer body the
            // server sends 2000 bytes, but the length of 1000 ends the answer and the rest must
            // not appear in the file or the reply.
            QVERIFY((toFile ? readFile(target) : manager.getCurrentReply()->readAll()) == expected);
            return;
        }
        QVERIFY2(recorder.events.contains("transfer /w/firmware.dld error"),
            qPrintable(recorder.events.join(", ")));
        // Checked in the rows kept in the reply as well, where the file must not be touched at
        // all.
        QVERIFY(readFile(target) == previous);
        QVERIFY2(error.startsWith("Download error: ") && error.contains(reason), qPrintable(error));
    }

    // A moved file still arrives; the content, not the redirect page, is saved.
    void redirectToTheFileIsFollowed()
    {
        const QByteArray content = "the file itself";
        m_server->setRoute("GET", "/moved/a.bin",
            LoopbackHttpServer::redirect(301, m_server->url("/files/a.bin")));
        m_server->setRoute("GET", "/files/a.bin", LoopbackHttpServer::answer(200, content));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Manager manager;
        Recorder recorder(manager);
        manager.setTransferOption(Manager::enTransferOption_SaveToFile);
        manager.setOutputFileFolder(dir.path());
        manager.append(m_server->url("/moved/a.bin"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        // The result is signalled with the URL reached at the end and not with the one appended.
        // Both end in a.bin, so the saved name is the same whichever of them supplies it.
        QVERIFY2(recorder.events.contains("transfer /files/a.bin ok"),
            qPrintable(recorder.events.join(", ")));
        QCOMPARE(readFile(dir.filePath("a.bin")), content);
        QStringList paths;
        for (const LoopbackHttpServer::Request& request : m_server->requests())
            paths << request.path;
        QVERIFY2(paths.contains("/moved/a.bin") && paths.contains("/files/a.bin"),
            qPrintable(paths.join(", ")));
    }

    // A redirect to a server that takes the request and never answers ends at the time-out with
    // the stall's reason, as the same server asked directly does: the time-out holds over the
    // whole download, every hop included. The network layer's own time-out went to the first
    // request alone, and such a download used to wait for ever, its part file beside the file.
    // The file the user had stays byte for byte and no part file is left.
    void redirectToASilentServerEndsAtTheTimeOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toFile");
        // Status 0: the silent server asked directly, the case the redirects must match.
        for (const int status : {0, 301, 302, 307}) {
            for (const bool toFile : {true, false}) {
                const QString how = status == 0 ? QString("asked directly")
                                                : QString("redirected by %1").arg(status);
                QTest::newRow(qPrintable(how + (toFile ? ", saved" : ", in the reply")))
                    << status << toFile;
            }
        }
    }

    void redirectToASilentServerEndsAtTheTimeOut()
    {
        QFETCH(int, status);
        QFETCH(bool, toFile);
        LoopbackHttpServer::Route silent;
        silent.neverAnswer = true;
        m_server->setRoute("GET", "/silent/firmware.dld", silent);
        // In the rows with status 0 this route is set too but never asked for, because url then
        // points straight at the silent one.
        m_server->setRoute("GET", "/moved/firmware.dld",
            LoopbackHttpServer::redirect(status, m_server->url("/silent/firmware.dld")));
        const QUrl url
            = m_server->url(status == 0 ? "/silent/firmware.dld" : "/moved/firmware.dld");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("firmware.dld");
        const QByteArray previous = "the firmware the user already had";
        writeFile(target, previous);

        Manager manager(true);
        Recorder recorder(manager);
        manager.setTransferTimeout(1000);
        if (toFile) {
            manager.setTransferOptions(
                Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
            manager.setOutputFileFolder(dir.path());
        }
        manager.append(url, Manager::enTransferMode_Download);
        // Started before the transfer, so the measured time cannot come out shorter than the
        // time-out itself.
        QElapsedTimer clock;
        clock.start();
        manager.startTransfer();
        // The server has read the request it never answers: the hops before it were taken.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty()
                && m_server->requests().last().path == "/silent/firmware.dld",
            10000);
        // The file the user had and the part file. Seeing both here gives the later check for a
        // single file its meaning: a part file did exist and was removed.
        if (toFile)
            QCOMPARE(
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 30000));
        const qint64 took = clock.elapsed();
        // The lower bound shows that the time-out was not cut short. The upper one leaves room for
        // a busy machine, yet stays far below the 30 s after which the wait itself would give up.
        QVERIFY2(took >= 1000 && took < 6000, qPrintable(QString("%1 ms").arg(took)));

        // One result for the whole chain of hops, under the URL of the server that stayed silent.
        // A redirect on the way is not signalled as a transfer of its own.
        QCOMPARE(recorder.events.filter("transfer "),
            QStringList {"transfer /silent/firmware.dld error"});
        QCOMPARE(recorder.codes, QList<int> {int(QNetworkReply::OperationCanceledError)});
        const QString error
            = QString("Download error: Nothing received for 1 s before the end of the answer (0 "
                      "bytes received): the answer stopped or was cut, code [%1]")
                  .arg(int(QNetworkReply::OperationCanceledError));
        QCOMPARE(manager.getErrorString(), error);
        QCOMPARE(manager.getLocalizedErrorString(),
            QString(
                "No internet access, remote server error or unknown network-related error (5)"));
        // Log lines have to be synchronised before they are counted. Exactly one error line is
        // expected per failed transfer.
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(error, "[Error]"), 1);
        QVERIFY(readFile(target) == previous);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"firmware.dld"});
        QStringList paths;
        for (const LoopbackHttpServer::Request& request : m_server->requests())
            paths << request.path;
        const QStringList expected = status == 0
            ? QStringList {"/silent/firmware.dld"}
            : QStringList {"/moved/firmware.dld", "/silent/firmware.dld"};
        // Each hop is asked once and in this order, so a time-out does not lead to a second
        // attempt.
        QCOMPARE(paths, expected);
    }

    // The time-out is a stall's, not a bound on the whole download: hops that each answer within
    // it arrive, however long they take together.
    void slowHopsWithinTheTimeOutArrive()
    {
        const QByteArray content = "the file itself";
        LoopbackHttpServer::Route moved
            = LoopbackHttpServer::redirect(307, m_server->url("/files/a.bin"));
        // Each of the two hops takes 2000 ms, 4000 ms together, while the time-out is 3000 ms. The
        // download can succeed only if waiting time is counted anew for each hop and not from the
        // start of the transfer.
        moved.delayMs = 2000;
        m_server->setRoute("GET", "/moved/a.bin", moved);
        LoopbackHttpServer::Route file = LoopbackHttpServer::answer(200, content);
        file.delayMs = 2000;
        m_server->setRoute("GET", "/files/a.bin", file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Manager manager(true);
        Recorder recorder(manager);
        manager.setTransferTimeout(3000);
        manager.setTransferOption(Manager::enTransferOption_SaveToFile);
        manager.setOutputFileFolder(dir.path());
        manager.append(m_server->url("/moved/a.bin"), Manager::enTransferMode_Download);
        manager.startTransfer();
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 30000));

        QVERIFY2(recorder.events.contains("transfer /files/a.bin ok"),
            qPrintable(recorder.events.join(", ") + " | " + manager.getErrorString()));
        QCOMPARE(readFile(dir.filePath("a.bin")), content);
    }

    // A redirect from https to http is refused, under a short time-out too: the http server
    // hears nothing, and the file the user had stays byte for byte.
    void redirectFromHttpsToHttpIsRefused_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("saved") << true;
        QTest::newRow("in the reply") << false;
    }

    void redirectFromHttpsToHttpIsRefused()
    {
        QFETCH(bool, toFile);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSslCertificate certificate;
        QSslKey key;
        // The identity is generated on the spot, so a machine without TLS support or the command
        // skips the test instead of failing it. makeSelfSignedIdentity fills certificate and key
        // only when it is reached, which is after the check for TLS.
        if (!QSslSocket::supportsSsl()
            || !LoopbackHttpServer::makeSelfSignedIdentity(dir.path(), &certificate, &key))
            QSKIP("needs TLS support and the openssl command");
        LoopbackHttpServer secure;
        QVERIFY(secure.useTls(certificate, key));

        const QByteArray content = "the file over http";
        // The plain server really has the file, so a redirect that was followed by mistake would
        // succeed and be seen, both in the requests and in the saved bytes.
        m_server->setRoute("GET", "/plain/firmware.dld", LoopbackHttpServer::answer(200, content));
        secure.setRoute("GET", "/down/firmware.dld",
            LoopbackHttpServer::redirect(301, m_server->url("/plain/firmware.dld")));
        secure.setRoute("GET", "/ok/firmware.dld", LoopbackHttpServer::answer(200, content));

        const QString output = dir.filePath("firmwares");
        QVERIFY(QDir().mkpath(output));
        const QString target = output + "/firmware.dld";
        const QByteArray previous = "the firmware the user already had";
        writeFile(target, previous);

        Manager manager(true);
        Recorder recorder(manager);
        manager.setTransferTimeout(1000);
        if (toFile) {
            manager.setTransferOptions(
                Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
            manager.setOutputFileFolder(output);
        }
        // The secure server itself is trusted.
        manager.append(secure.url("/down/firmware.dld"), Manager::enTransferMode_Download);
        // The second transfer goes to the same secure server and succeeds. This rules out the
        // certificate as the cause of the first failure and leaves the redirect.
        manager.append(secure.url("/ok/firmware.dld"), Manager::enTransferMode_Download);
        manager.startTransfer();
        QVERIFY2(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 30000),
            qPrintable(recorder.events.join(", ") + " | " + manager.getErrorString()));

        // The refused transfer is reported under the http address it was sent to, although no
        // request ever went there.
        QCOMPARE(recorder.events.filter("transfer "),
            (QStringList {"transfer /plain/firmware.dld error", "transfer /ok/firmware.dld ok"}));
        QCOMPARE(recorder.codes.first(), int(QNetworkReply::InsecureRedirectError));
        // Read after the second transfer has succeeded: a later success does not clear the error
        // of an earlier failure in the same run.
        QCOMPARE(manager.getErrorString(),
            QString("Download error: %1, code [%2]")
                .arg(recorder.errorTexts.first())
                .arg(int(QNetworkReply::InsecureRedirectError)));
        QCOMPARE(manager.getLocalizedErrorString(),
            QString("Server side error (%1)").arg(int(QNetworkReply::InsecureRedirectError)));
        QVERIFY(m_server->requests().isEmpty());
        // When saving, the second, accepted transfer has replaced the file by now, so its content
        // is expected. Kept in the reply, neither transfer writes and the old bytes remain.
        QVERIFY(readFile(target) == (toFile ? content : previous));
        QCOMPARE(QDir(output).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {"firmware.dld"});
    }

    // A body shorter than its announced length never counts, kept in the reply or not.
    void shortBodyInTheReplyFails()
    {
        // The length announces 4000 bytes and the connection closes after 100. No output option is
        // set, so this is the case of a body held in the reply.
        LoopbackHttpServer::Route cut = LoopbackHttpServer::answer(200, QByteArray(4000, 'c'));
        cut.partialBytes = 100;
        m_server->setRoute("GET", "/cut.xml", cut);
        Manager manager;
        Recorder recorder(manager);
        manager.append(m_server->url("/cut.xml"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));
        QVERIFY(recorder.events.contains("transfer /cut.xml error"));
        QVERIFY(!manager.getErrorString().isEmpty());
    }

    // Without a length a closed connection ends the body: what it holds is handed over in the
    // reply, whose reader judges it, but never put in a file's place.
    void bodyWithoutLengthIsKeptOnlyInTheReply_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("kept in the reply") << false;
        QTest::newRow("saved to a file") << true;
    }

    void bodyWithoutLengthIsKeptOnlyInTheReply()
    {
        QFETCH(bool, toFile);
        QTemporaryDir dir;
        // All 5000 bytes are sent. What differs between the two rows is only what the manager does
        // with an end it cannot verify.
        LoopbackHttpServer::Route route = LoopbackHttpServer::answer(200, QByteArray(5000, 'z'));
        route.noLength = true;
        m_server->setRoute("GET", "/open.bin", route);
        Manager manager;
        Recorder recorder(manager);
        if (toFile) {
            manager.setTransferOption(Manager::enTransferOption_SaveToFile);
            manager.setOutputFileFolder(dir.path());
        }
        manager.append(m_server->url("/open.bin"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));
        if (!toFile) {
            QVERIFY(recorder.events.contains("transfer /open.bin ok"));
            QCOMPARE(manager.getCurrentReply()->readAll(), QByteArray(5000, 'z'));
            return;
        }
        QVERIFY(recorder.events.contains("transfer /open.bin error"));
        // Any kind of entry counts, folders and hidden ones included: neither the target nor a
        // part file may be left behind in a folder that was empty before.
        QVERIFY(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
        QCOMPARE(manager.getErrorString(),
            QString("Download error: Answer without a length, ended only by the closed connection "
                    "(5000 bytes received): it may be cut, code [399]"));
        QCOMPARE(manager.getLocalizedErrorString(), QString("Protocol failure error (399)"));
    }

    // The bounds of the body, counted as sent: a body past the maximum is aborted as soon as
    // it is (or as soon as its length announces it), one short of the minimum fails at its end;
    // kept in the reply or saved, the file already there staying as it was.
    void bodyBounds_data()
    {
        // A minimum of 0 and a maximum of -1 each stand for no bound on that side. Both limits are
        // inclusive: 1000 bytes pass with a maximum of 1000 and 10 bytes pass with a minimum of
        // 10.
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        // The body's size, and how it is sent: with its length, without one, or streamed
        // without one (made as it is taken, never held whole).
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sending");
        QTest::addColumn<QString>("reason"); // empty for a success

        const QString past = "Answer larger than 1000 bytes";
        for (const bool toFile : {false, true}) {
            const QString where = toFile ? "saved, " : "in the reply, ";
            QTest::newRow(qPrintable(where + "at the maximum"))
                << toFile << qint64(0) << qint64(1000) << qint64(1000) << "length"
                << "";
            QTest::newRow(qPrintable(where + "a byte past the maximum"))
                << toFile << qint64(0) << qint64(1000) << qint64(1001) << "length" << past;
            // Without a length the excess shows only in the bytes received. The reason must still
            // be the size and not the absent length, which on its own would also refuse a saved
            // file.
            QTest::newRow(qPrintable(where + "a byte past the maximum, without a length"))
                << toFile << qint64(0) << qint64(1000) << qint64(1001) << "no length" << past;
            // 1 shifted by 30 is 1073741824 bytes, announced in the head. The transfer can be
            // refused before any of the body is taken.
            QTest::newRow(qPrintable(where + "far past the maximum, with its length"))
                << toFile << qint64(0) << qint64(1000) << (qint64(1) << 30) << "streamed length"
                << past;
            QTest::newRow(qPrintable(where + "far past the maximum, without a length"))
                << toFile << qint64(0) << qint64(1000) << (qint64(1) << 30) << "streamed" << past;
            QTest::newRow(qPrintable(where + "at the minimum"))
                << toFile << qint64(10) << qint64(-1) << qint64(10) << "length"
                << "";
            QTest::newRow(qPrintable(where + "below the minimum"))
                << toFile << qint64(10) << qint64(-1) << qint64(9) << "length"
                << "Answer of 9 bytes, fewer than the 10 expected";
            // An empty body has a text of its own instead of "Answer of 0 bytes". It is refused
            // here only because the minimum is 1.
            QTest::newRow(qPrintable(where + "empty"))
                << toFile << qint64(1) << qint64(-1) << qint64(0) << "length"
                << "Empty answer";
            QTest::newRow(qPrintable(where + "no maximum"))
                << toFile << qint64(0) << qint64(-1) << qint64(300000) << "length"
                << "";
        }
    }

    void bodyBounds()
    {
        QFETCH(bool, toFile);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(qint64, size);
        QFETCH(QString, sending);
        QFETCH(QString, reason);

        // In the streamed rows the body stays empty and the server makes the bytes as it sends
        // them, so the test never holds a gibibyte in memory. "streamed length" still announces
        // its size; plain "streamed" does not.
        LoopbackHttpServer::Route route = LoopbackHttpServer::answer(
            200, sending.startsWith("streamed") ? QByteArray() : QByteArray(int(size), 'b'));
        route.noLength = sending == "no length" || sending == "streamed";
        if (sending.startsWith("streamed"))
            route.streamedBytes = size;
        m_server->setRoute("GET", "/b/body.bin", route);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray previous = "the file already there";
        writeFile(dir.filePath("body.bin"), previous);

        Manager manager(true);
        Recorder recorder(manager);
        if (toFile) {
            manager.setTransferOptions(
                Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
            manager.setOutputFileFolder(dir.path());
        }
        // Set before the append and the start, so the bounds are in force when the first bytes
        // arrive.
        manager.setBodySizeBounds(minimum, maximum);
        manager.append(m_server->url("/b/body.bin"), Manager::enTransferMode_Download);
        // A body far past the maximum that were taken whole would take minutes, not seconds.
        QVERIFY(run(manager, recorder));

        const QStringList files
            = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(files, QStringList {"body.bin"});
        if (reason.isEmpty()) {
            QVERIFY2(recorder.events.contains("transfer /b/body.bin ok"),
                qPrintable(manager.getErrorString()));
            // The flag tells a body of the wrong size from other failures. It has to be false
            // after a success, including one that lies exactly on a bound.
            QVERIFY(!manager.isBodyOutOfBounds());
            const QByteArray expected(int(size), 'b');
            if (toFile)
                QCOMPARE(readFile(dir.filePath("body.bin")), expected);
            else
                QCOMPARE(manager.getCurrentReply()->readAll(), expected);
            return;
        }
        QVERIFY(recorder.events.contains("transfer /b/body.bin error"));
        QVERIFY(manager.isBodyOutOfBounds());
        QVERIFY2(manager.getErrorString().contains(reason), qPrintable(manager.getErrorString()));
        // 399 is the network layer's protocol failure code, used here although the server's answer
        // was valid HTTP.
        QVERIFY2(manager.getErrorString().endsWith(", code [399]"),
            qPrintable(manager.getErrorString()));
        QCOMPARE(readFile(dir.filePath("body.bin")), previous);
        // Aborted when the bound was passed: no more than a read's worth past it was held.
        QVERIFY(recorder.unread.first() <= maximum + 512 * 1024);

        // resetAll takes the bounds away.
        manager.resetAll();
        // Given again after the reset, so that the second run saves to the same folder in the same
        // way as the first.
        if (toFile) {
            manager.setTransferOptions(
                Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
            manager.setOutputFileFolder(dir.path());
        }
        // With the bounds gone, nothing would stop the streamed body, and the second run would
        // take the whole gibibyte.
        if (sending.startsWith("streamed"))
            return;
        // A saved answer needs a length, so the rows that went without one get it for the second
        // run. Otherwise they would fail for that reason and say nothing about the bounds.
        route.noLength = false;
        m_server->setRoute("GET", "/b/body.bin", route);
        // The first recorder has already seen "finished", so waiting on it would return before the
        // second run had done anything.
        Recorder again(manager);
        manager.append(m_server->url("/b/body.bin"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, again));
        QVERIFY2(
            again.events.contains("transfer /b/body.bin ok"), qPrintable(manager.getErrorString()));
        QVERIFY(!manager.isBodyOutOfBounds());
    }

    // The output is opened before any request is sent. When that fails, the state goes from Ready
    // straight to TransferError without passing through Downloading, the reply is null and the
    // server hears nothing. The run still ends with Finished.
    void outputFileThatCannotBeOpened()
    {
        QTemporaryDir dir;
        // The target name is taken by a folder.
        QVERIFY(QDir().mkpath(dir.filePath("a.txt")));
        Manager manager(true);
        Recorder recorder(manager);
        manager.setTransferOptions(
            Manager::enTransferOption_SaveToFile | Manager::enTransferOption_OverwriteFile);
        manager.setOutputFileFolder(dir.path());
        manager.append(m_server->url("/a.txt"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>TransferError", "transfer /a.txt error",
                "download null", "state TransferError>Finished", "finished"}));
        QCOMPARE(manager.getLocalizedErrorString(), QString("Download failed"));
        QVERIFY(manager.getErrorString().contains(dir.filePath("a.txt")));
        QVERIFY(m_server->requests().isEmpty());
    }

    void downloadErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("localized");
        // The text of the error, when it is not the reply's own.
        QTest::addColumn<QString>("text");

        // The localized text names a group of causes followed by the network code in brackets.
        // Refused, closed and timed-out connections share this text and differ only in the number:
        // 1, 2 and 5.
        const QString network
            = "No internet access, remote server error or unknown network-related error";
        QTest::newRow("404") << "404" << int(QNetworkReply::ContentNotFoundError)
                             << "Access to the remote content denied, not found or unkown (203)"
                             << "";
        QTest::newRow("refused") << "refused" << int(QNetworkReply::ConnectionRefusedError)
                                 << network + " (1)"
                                 << "";
        // A connection closed mid-body says the answer was cut, and how much had come.
        QTest::newRow("closed mid-body")
            << "closed" << int(QNetworkReply::RemoteHostClosedError) << network + " (2)"
            << "The server closed the connection before the end of its answer (10 bytes "
               "received): the answer was cut";
        // The network layer waits for the rest of a chunk's size line after the connection
        // closed: the time-out ends it, which used to say "Operation canceled". Where the close
        // reaches it first, the answer ends as cut by it, as the row above.
        QTest::newRow("chunks cut in a size line")
            << "chunks" << int(QNetworkReply::OperationCanceledError) << network + " (5)"
            << "Nothing received for 0.5 s before the end of the answer (4096 bytes received): "
               "the answer stopped or was cut";
        // An empty last column means that the reply's own error text is expected, taken from what
        // the recorder kept.
        QTest::newRow("server error")
            << "500" << int(QNetworkReply::InternalServerError) << "Server side error (401)"
            << "";
        // The route redirects to itself, so it is the network layer's limit on redirects that ends
        // the transfer.
        QTest::newRow("redirect loop")
            << "loop" << int(QNetworkReply::TooManyRedirectsError) << "Server side error (10)"
            << "";
    }

    void downloadErrors()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, localized);
        QFETCH(QString, text);

        // 1000 bytes are announced and 10 sent, which is where the "10 bytes received" of the
        // expected text comes from.
        LoopbackHttpServer::Route closed = LoopbackHttpServer::answer(200, QByteArray(1000, 'x'));
        closed.partialBytes = 10;
        m_server->setRoute("GET", "/closed", closed);
        // One full chunk (hexadecimal 1000 is 4096 bytes) and then a size line without its end.
        // The size line is not body, so the expected count stays at 4096.
        LoopbackHttpServer::Route chunks = LoopbackHttpServer::answer(
            200, "1000\r\n" + QByteArray(4096, 'x') + "\r\n10", {{"Transfer-Encoding", "chunked"}});
        chunks.noLength = true;
        m_server->setRoute("GET", "/chunks", chunks);
        m_server->setRoute("GET", "/500", LoopbackHttpServer::answer(500, "failed"));
        m_server->setRoute(
            "GET", "/loop", LoopbackHttpServer::redirect(302, m_server->url("/loop")));
        const QUrl url = kind == "refused" ? LoopbackHttpServer::refusedUrl("/f.bin")
                                           : m_server->url("/" + kind);
        // The second transfer of each row. It shows that the queue goes on after a failure and
        // that the error of the first is still there at the end.
        m_server->setRoute("GET", "/ok", LoopbackHttpServer::answer(200, "fine"));

        Manager manager(true);
        Recorder recorder(manager);
        manager.setTransferTimeout(500);
        manager.append(url, Manager::enTransferMode_Download);
        manager.append(m_server->url("/ok"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));
        // Which of the two ends this row gets depends on whether the close or the time-out is
        // noticed first, and both are right. The expectations are therefore switched as a set: the
        // code, the number in the localized text and the detailed text.
        if (kind == "chunks" && !recorder.codes.isEmpty()
            && recorder.codes.first() == int(QNetworkReply::RemoteHostClosedError)) {
            code = int(QNetworkReply::RemoteHostClosedError);
            localized.replace("(5)", "(2)");
            text = "The server closed the connection before the end of its answer (4096 bytes "
                   "received): the answer was cut";
        }

        // After the failure the state goes directly from TransferError to Downloading, without
        // passing through Ready or Finished. "finished" comes once for the run and not once per
        // transfer.
        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>Downloading",
                "state Downloading>TransferError", "transfer " + url.path() + " error",
                "download reply", "state TransferError>Downloading",
                "state Downloading>TransferSuccess", "transfer /ok ok", "download reply",
                "state TransferSuccess>Finished", "finished"}));
        QCOMPARE(recorder.codes.first(), code);
        // The failure's texts outlive the later success.
        QCOMPARE(manager.getLocalizedErrorString(), localized);
        const QString error = QString("Download error: %1, code [%2]")
                                  .arg(text.isEmpty() ? recorder.errorTexts.first() : text)
                                  .arg(code);
        QCOMPARE(manager.getErrorString(), error);

        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count(error, "[Error]"), 1);
        // Counts successes against everything appended, so the failed first transfer is in the
        // total but not in the first number.
        QCOMPARE(LogCapture::count("1/2 file(s) transfered successfully", "[Info]"), 1);

        // A new start clears both texts right away, before any event is processed, even though the
        // manager was not reset.
        manager.startTransfer();
        QVERIFY(manager.getErrorString().isEmpty());
        QVERIFY(manager.getLocalizedErrorString().isEmpty());
    }

    // The texts come from the library's table, which exists once the module has been opened.
    void keysComeBackWithoutTheTable()
    {
        // Takes the table of texts away for this test, so lookups give back the key itself, with
        // the network code still added where there is one.
        Corvan::onLeavingModule();
        m_server->setRoute("GET", "/x", LoopbackHttpServer::answer(404, "no"));
        Manager manager;
        Recorder recorder(manager);
        manager.append(m_server->url("/x"), Manager::enTransferMode_Download);
        manager.append(m_server->url("/up"), Manager::enTransferMode_Upload);
        QVERIFY(run(manager, recorder));
        // The first transfer fails with a 404 and the second for want of data. The text is that of
        // the second, so the latest failure replaces an earlier one.
        QCOMPARE(manager.getLocalizedErrorString(), QString("ERR_UPLOAD"));

        Manager second;
        Recorder secondRecorder(second);
        second.append(m_server->url("/x"), Manager::enTransferMode_Download);
        QVERIFY(run(second, secondRecorder));
        QCOMPARE(second.getLocalizedErrorString(), QString("ERR_SERVER_CONTENT (203)"));
    }

    // A buffered upload belongs to its record: setBufferedData fills data.buffer, append queues
    // the record and the run sends the bytes by PUT. Filling the same record twice must send the
    // second content only and release the first buffer.
    void uploadFromBuffer()
    {
        m_server->setRoute("PUT", "/up/a.bin", LoopbackHttpServer::answer(201, ""));
        Manager manager(true);
        Recorder recorder(manager);
        Manager::RVFileTransferData data;
        data.mode = Manager::enTransferMode_Upload;
        data.urls << m_server->url("/up/a.bin");
        manager.setBufferedData(data, "first");
        // Watches the buffer of the first call. The second call replaces it, and the pointer turns
        // null once the old object is destroyed, which may need the event loop.
        QPointer<QBuffer> firstBuffer = data.buffer;
        manager.setBufferedData(data, "hello");
        QTRY_VERIFY(firstBuffer.isNull());
        manager.append(data);
        // Appending does not count the bytes yet. After the upload the total is 5, the length of
        // "hello"; the replaced text "first" has the same length, so the body comparison is what
        // tells the two apart.
        QCOMPARE(manager.getTotalBufferedBytes(), qint64(0));
        QVERIFY(run(manager, recorder));

        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>Uploading",
                "state Uploading>TransferSuccess", "transfer /up/a.bin ok", "upload reply",
                "state TransferSuccess>Finished", "finished"}));
        QCOMPARE(manager.getTotalBufferedBytes(), qint64(5));
        const QList<LoopbackHttpServer::Request> puts = m_server->requestsFor("PUT");
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().body, QByteArray("hello"));
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("Succeed.", "[Info]"), 1);
        QCOMPARE(LogCapture::count("Buffer size: 5", "[Debug]"), 1);
        QCOMPARE(LogCapture::count("Uploading to 127.0.0.1...", "[Debug]"), 1);
    }

    // An upload to a server that takes it and never answers ends at the time-out, as a download
    // does.
    void uploadToASilentServerEndsAtTheTimeOut()
    {
        LoopbackHttpServer::Route silent;
        // The server reads the request and stays silent, so all the data has been sent and only
        // the answer is outstanding when the time-out applies.
        silent.neverAnswer = true;
        m_server->setRoute("PUT", "/up/a.bin", silent);
        Manager manager(true);
        Recorder recorder(manager);
        manager.setTransferTimeout(1000);
        Manager::RVFileTransferData data;
        data.mode = Manager::enTransferMode_Upload;
        data.urls << m_server->url("/up/a.bin");
        manager.setBufferedData(data, "hello");
        manager.append(data);
        QElapsedTimer clock;
        clock.start();
        manager.startTransfer();
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 30000));
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= 1000 && took < 6000, qPrintable(QString("%1 ms").arg(took)));
        QVERIFY(recorder.events.contains("transfer /up/a.bin error"));
        QCOMPARE(recorder.codes, QList<int> {int(QNetworkReply::OperationCanceledError)});
        // The data is sent once. A time-out must not repeat the upload, since the server may
        // already have acted on it.
        QCOMPARE(m_server->requestsFor("PUT").size(), 1);
    }

    void uploadsFromInputFiles()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("one.txt"), "first file");
        writeFile(dir.filePath("two.txt"), "second file");
        m_server->setRoute("PUT", "/one", LoopbackHttpServer::answer(200, ""));
        m_server->setRoute("PUT", "/two", LoopbackHttpServer::answer(200, ""));

        Manager manager(true);
        Recorder recorder(manager);
        // With this option the body comes from the record's localFilePath and not from a buffer.
        manager.setTransferOption(Manager::enTransferOption_FromInputFile);
        // missing.txt is never written. It comes last, so the two good uploads show that files are
        // opened one by one and a bad one does not stop those before it.
        for (const QString& name : {QString("one"), QString("two"), QString("missing")}) {
            Manager::RVFileTransferData data;
            data.mode = Manager::enTransferMode_Upload;
            data.urls << m_server->url("/" + name);
            data.localFilePath = dir.filePath(name + ".txt");
            manager.append(data);
        }
        QVERIFY(run(manager, recorder));

        const QList<LoopbackHttpServer::Request> puts = m_server->requestsFor("PUT");
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts.at(0).body, QByteArray("first file"));
        QCOMPARE(puts.at(1).body, QByteArray("second file"));
        // Only the tail is compared: the last six entries begin with the reply of the second
        // upload. The absent file takes the state from TransferSuccess directly to TransferError,
        // as no request is made, and its reply is null.
        QCOMPARE(recorder.events.mid(recorder.events.size() - 6),
            (QStringList {"upload reply", "state TransferSuccess>TransferError",
                "transfer /missing error", "upload null", "state TransferError>Finished",
                "finished"}));
        QCOMPARE(manager.getLocalizedErrorString(), QString("Upload failed"));
        QCOMPARE(manager.getErrorString(),
            QString("Upload error: Problem opening local file '%1' for upload 'missing': No such "
                    "file or directory")
                .arg(dir.filePath("missing.txt")));
    }

    // An upload with neither a buffer nor an input file fails on its own, without a request, and
    // the queue moves on to the next transfer. The final error is still that of the upload.
    void uploadWithoutData()
    {
        m_server->setRoute("GET", "/next", LoopbackHttpServer::answer(200, "n"));
        Manager manager(true);
        Recorder recorder(manager);
        // Uses the overload that takes a string. The escaped blank has to come out as a real one
        // in the signalled path and in the file name of the error text.
        manager.append(QString("http://127.0.0.1:%1/files/my%20file.bin").arg(m_server->port()),
            Manager::enTransferMode_Upload);
        manager.append(m_server->url("/next"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>TransferError",
                "transfer /files/my file.bin error", "upload null",
                "state TransferError>Downloading", "state Downloading>TransferSuccess",
                "transfer /next ok", "download reply", "state TransferSuccess>Finished",
                "finished"}));
        QCOMPARE(
            manager.getErrorString(), QString("Upload error: No data to upload (my file.bin)"));
        QCOMPARE(manager.getLocalizedErrorString(), QString("Upload failed"));
        QCOMPARE(m_server->requestsFor("PUT").size(), 0);
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("Upload error: No data to upload (my file.bin)", "[Error]"), 1);
    }

    void alternativeUploadUrl_data()
    {
        QTest::addColumn<bool>("secondSucceeds");
        QTest::newRow("second target accepts") << true;
        QTest::newRow("every target fails") << false;
    }

    // The URLs of one record are alternatives for the same data, tried in order until one accepts.
    // To the outside it is one transfer: a single change out of Uploading, one result and one
    // reply, all of them for the last URL tried.
    void alternativeUploadUrl()
    {
        QFETCH(bool, secondSucceeds);
        m_server->setRoute("PUT", "/fail", LoopbackHttpServer::answer(500, "no"));
        m_server->setRoute(
            "PUT", "/ok", LoopbackHttpServer::answer(secondSucceeds ? 201 : 500, ""));
        Manager manager(true);
        Recorder recorder(manager);
        Manager::RVFileTransferData data;
        data.mode = Manager::enTransferMode_Upload;
        data.urls << m_server->url("/fail") << m_server->url("/ok");
        manager.setBufferedData(data, "body");
        manager.append(data);
        QVERIFY(run(manager, recorder));

        const QList<LoopbackHttpServer::Request> puts = m_server->requestsFor("PUT");
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts.at(0).path, QByteArray("/fail"));
        QCOMPARE(puts.at(1).path, QByteArray("/ok"));
        // The second attempt must carry the full body again. A buffer left at the end position of
        // the first attempt would send nothing.
        QCOMPARE(puts.at(1).body, QByteArray("body"));
        // The first failure is neither signalled nor logged.
        const QString end = secondSucceeds ? "TransferSuccess" : "TransferError";
        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>Uploading", "state Uploading>" + end,
                QString("transfer /ok ") + (secondSucceeds ? "ok" : "error"), "upload reply",
                "state " + end + ">Finished", "finished"}));
        QVERIFY(LogCapture::sync());
        if (secondSucceeds) {
            // When the second target accepts, no trace of the first failure remains, neither in
            // the error texts nor in the log.
            QVERIFY(manager.getErrorString().isEmpty());
            QCOMPARE(LogCapture::count("Upload error"), 0);
        } else {
            QCOMPARE(manager.getLocalizedErrorString(), QString("Server side error (401)"));
            QVERIFY(manager.getErrorString().startsWith("Upload error: "));
            QVERIFY(manager.getErrorString().endsWith(", code [401]"));
            QCOMPARE(LogCapture::count("Upload error", "[Error]"), 1);
        }
    }

    // Equal URLs in a record are separate attempts and are not merged, so a target can be listed
    // twice to have it tried again. Both failures still give one result.
    void targetListedTwiceIsTriedTwice()
    {
        m_server->setRoute("PUT", "/fail", LoopbackHttpServer::answer(500, "no"));
        Manager manager;
        Recorder recorder(manager);
        Manager::RVFileTransferData data;
        data.mode = Manager::enTransferMode_Upload;
        data.urls << m_server->url("/fail") << m_server->url("/fail");
        manager.setBufferedData(data, "body");
        manager.append(data);
        QVERIFY(run(manager, recorder));
        QCOMPARE(m_server->requestsFor("PUT").size(), 2);
        // The filter is case-sensitive, so it picks the results but not state entries such as
        // "state Uploading>TransferError", where the word has a capital.
        QCOMPARE(recorder.events.filter("transfer"), QStringList {"transfer /fail error"});
    }

    void recordOfUnknownModeIsDropped()
    {
        m_server->setRoute("GET", "/a", LoopbackHttpServer::answer(200, "a"));
        Manager manager(true);
        Recorder recorder(manager);
        Manager::RVFileTransferData odd;
        // A value outside the modes the manager handles. Such a record, like the
        // default-constructed one appended next, is passed over without a signal, a request or a
        // failure.
        odd.mode = Manager::enTransferMode(5);
        odd.urls << m_server->url("/odd");
        manager.append(odd);
        manager.append(Manager::RVFileTransferData());
        manager.append(m_server->url("/a"), Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>Downloading",
                "state Downloading>TransferSuccess", "transfer /a ok", "download reply",
                "state TransferSuccess>Finished", "finished"}));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(LogCapture::sync());
        // Passed-over records still count as appended, so one success out of three records is
        // logged as 1/3.
        QCOMPARE(LogCapture::count("1/3 file(s) transfered successfully"), 1);
    }

    void progressBytes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::newRow("factor 0") << 0.0f;
        QTest::newRow("factor 2") << 2.0f;
        QTest::newRow("factor 0.5") << 0.5f;
    }

    void progressBytes()
    {
        QFETCH(float, factor);
        // The two sizes are far apart, so the first report of the second transfer is sure to be
        // lower than the last one of the first. The loop below relies on that drop to find where
        // the second transfer begins.
        const QByteArray big(300000, 'b');
        const QByteArray small(1001, 's');
        m_server->setRoute("GET", "/big", LoopbackHttpServer::answer(200, big));
        m_server->setRoute("GET", "/small", LoopbackHttpServer::answer(200, small));
        Manager manager;
        Recorder recorder(manager);
        manager.setProgressBytesFactor(factor);
        manager.append(QList<QUrl> {m_server->url("/big"), m_server->url("/small")},
            Manager::enTransferMode_Download);
        QVERIFY(run(manager, recorder));

        // Each progress report has exactly one report in bytes, which is what allows the two lists
        // to be walked together.
        QCOMPARE(recorder.progressBytes.size(), recorder.progress.size());
        QVERIFY(recorder.progress.size() >= 2);
        // Each report is the delta since the previous one of the same transfer, times the factor.
        qint64 expected = 0;
        qint64 last = 0;
        for (int i = 0; i < recorder.progress.size(); ++i) {
            // Restarts the delta at a transfer boundary. Going from 300000 to at most 1001 would
            // otherwise give a negative difference.
            const qint64 done = recorder.progress.at(i).first;
            if (done < last)
                last = 0;
            // The product is cut to a whole number in each report: a delta of 1001 with factor 0.5
            // gives 500, not 500.5.
            QCOMPARE(recorder.progressBytes.at(i), qint64(double(done - last) * double(factor)));
            expected += recorder.progressBytes.at(i);
            last = done;
        }
        QCOMPARE(recorder.progressBytesSum(), expected);
        // Only a whole factor gives an exact total, here 2 * (300000 + 1001) = 602002. With 0.5
        // each report can lose a fraction, so the total depends on how the data was split up.
        if (factor == 2.0f)
            QCOMPARE(recorder.progressBytesSum(), qint64(2 * (big.size() + small.size())));
        if (factor == 0.0f)
            QCOMPARE(recorder.progressBytesSum(), qint64(0));
    }

    void cancelDuringDownload_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stalled mid-body") << "stalled";
        QTest::newRow("never answered") << "never";
        QTest::newRow("answer delayed") << "delayed";
    }

    void cancelDuringDownload()
    {
        QFETCH(QString, how);
        // Each variant holds the answer back in a different phase: after 1000 of 100000 bytes, for
        // good, or for 60 s, which is longer than any wait in this test. The transfer is thus
        // still open when the cancel comes.
        LoopbackHttpServer::Route slow = LoopbackHttpServer::answer(200, QByteArray(100000, 'x'));
        if (how == "stalled") {
            slow.partialBytes = 1000;
            slow.closeAfterPartial = false;
        } else if (how == "never") {
            slow.neverAnswer = true;
        } else {
            slow.delayMs = 60000;
        }
        m_server->setRoute("GET", "/slow.bin", slow);
        m_server->setRoute("GET", "/next", LoopbackHttpServer::answer(200, "n"));

        Manager manager(true);
        Recorder recorder(manager);
        manager.append(m_server->url("/slow.bin"), Manager::enTransferMode_Download);
        manager.append(m_server->url("/next"), Manager::enTransferMode_Download);
        manager.startTransfer();
        // Waits until the server has read the request. Before that the transfer might not have
        // been sent, and the cancel would test something else.
        QTRY_COMPARE(m_server->requests().size(), 1);
        if (how == "stalled") {
            // Progress reports are choked at first; the reply's buffer shows the bytes.
            QTRY_VERIFY(
                manager.getCurrentReply() && manager.getCurrentReply()->bytesAvailable() == 1000);
        }

        // Ends the current transfer only. The next one in the queue still runs and succeeds, so a
        // caller who wants to stop everything cannot rely on a single call.
        manager.cancelTransfer();
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 10000));
        // Skips the first two entries, the changes to Ready and to Downloading. A cancelled
        // transfer then looks like a failed one: same state, an error result and a non-null reply.
        QCOMPARE(recorder.events.mid(2, 3),
            (QStringList {
                "state Downloading>TransferError", "transfer /slow.bin error", "download reply"}));
        QVERIFY(recorder.events.contains("transfer /next ok"));
        QCOMPARE(recorder.codes.first(), int(QNetworkReply::OperationCanceledError));
        QCOMPARE(manager.getLocalizedErrorString(),
            QString(
                "No internet access, remote server error or unknown network-related error (5)"));
        QVERIFY(manager.getErrorString().startsWith("Download error: "));
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("Aborting current transfer: slow.bin...", "[Warning]"), 1);

        // Nothing under way any more: a cancel changes nothing.
        const QString error = manager.getErrorString();
        // The counts and texts are taken after the run has ended, so the second cancel is compared
        // with a settled state. It must neither emit anything nor touch the error of the earlier
        // cancel.
        const int events = recorder.events.size();
        manager.cancelTransfer();
        QCOMPARE(manager.getErrorString(), error);
        QCOMPARE(recorder.events.size(), events);
    }

    // On a manager that was never started, a cancel leaves no error behind and does not move the
    // state out of Idle.
    void cancelWithNothingUnderWay()
    {
        Manager manager(true);
        Recorder recorder(manager);
        manager.cancelTransfer();
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(manager.getErrorString().isEmpty());
        QVERIFY(manager.getLocalizedErrorString().isEmpty());
        QCOMPARE(manager.getState(), Manager::enRVFileTransfer_Idle);
    }

    // A run with nothing to transfer still ends properly: it goes from Ready to Finished through
    // the event loop and emits finished, so a caller waiting for that signal is not left hanging.
    void emptyQueue()
    {
        Manager manager(true);
        Recorder recorder(manager);
        Manager::RVFileTransferData odd;
        odd.mode = Manager::enTransferMode(3);
        manager.append(odd);
        manager.startTransfer();
        QVERIFY(recorder.events == QStringList {"state Idle>Ready"});
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 10000));
        QCOMPARE(recorder.events,
            (QStringList {"state Idle>Ready", "state Ready>Finished", "finished"}));

        // Started again after Finished: the appended count stays until resetAll.
        manager.startTransfer();
        // The number of entries is awaited here because finished() has been true since the first
        // run.
        QTRY_COMPARE(recorder.events.count("finished"), 2);
        // The second run adds a single entry, "finished". The state is Finished already, so there
        // is no change to signal.
        QCOMPARE(recorder.events.size(), 4);
        manager.resetAll();
        manager.startTransfer();
        QTRY_COMPARE(recorder.events.count("finished"), 3);
        QVERIFY(LogCapture::sync());
        // The first two runs both log 0/1, as the passed-over record stays in the total. Only the
        // run after resetAll logs 0/0.
        QCOMPARE(LogCapture::count("0/1 file(s) transfered successfully", "[Info]"), 2);
        QCOMPARE(LogCapture::count("0/0 file(s) transfered successfully", "[Info]"), 1);
    }

    void appendForms()
    {
        Manager manager;
        // The spy is attached before the append and the recorder after it. Appending two addresses
        // in one call makes one state change, and the recorder no longer sees it.
        QSignalSpy states(&manager, &Manager::stateChanged);
        const QString base = LoopbackHttpServer::refusedUrl(QString()).toString();
        // One address has its blank escaped and the other has it written out. Both come out with a
        // plain blank in the path, so the list of strings accepts either form.
        manager.append(
            QStringList {base + "/a%20b.txt", base + "/c d.txt"}, Manager::enTransferMode_Download);
        QCOMPARE(states.count(), 1);
        Recorder recorder(manager);
        manager.startTransfer();
        QVERIFY(QTest::qWaitFor([&recorder] { return recorder.finished(); }, 10000));
        QCOMPARE(recorder.events.filter("transfer"),
            (QStringList {"transfer /a b.txt error", "transfer /c d.txt error"}));
    }

    void verboseOnlyLogs()
    {
        m_server->setRoute("GET", "/q", LoopbackHttpServer::answer(404, "no"));
        {
            // The transfer fails on purpose, as failures are logged when logging is on. With false
            // not even the error may appear in the log.
            Manager manager(false);
            Recorder recorder(manager);
            manager.append(m_server->url("/q"), Manager::enTransferMode_Download);
            QVERIFY(run(manager, recorder));
        }
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("[RVFileTransferManager]"), 0);
        {
            // The manager is destroyed at the end of this block. Its last log line comes from
            // that, so the block has to be closed before the log is synchronised and counted.
            Manager manager(true);
        }
        QVERIFY(LogCapture::sync());
        QCOMPARE(LogCapture::count("## RVFileTransferManager invalidation", "[Debug]"), 1);
    }
};

// Provides an application object without a GUI, which is enough for the event loop the network
// classes need. The moc output has to be included below because the classes with Q_OBJECT are
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRVFileTransferManager)
#include "tst_rvfiletransfermanager.moc"
