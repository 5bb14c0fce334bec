// The version check's transport: QDistantVersionDownloader fetches the version description
// from a loopback server that answers with any status, reason, headers and body, also without
// a length, cut short, stalled or not at all. Every fetch ends with exactly one finished
// signal within the transfer time-out; a description larger than the cap is never read as a
// success; what is read goes through the notifier's reading of the results.
// Input: a flags byte (bits 0-1: 0 a full answer, 1 no length (the close ends the body),
// 2 cut short then closed, 3 cut short then stalled; bit 2: no answer at all; bit 3: a
// Content-Length of the input's own; bits 4-7: the body repeated 2^n times, at most 1 MiB),
// two status bytes, a header count byte (0-7) and per header a name and a value (each a
// length byte and bytes), the reason (a length byte and bytes), four bytes of the announced
// length when bit 3 is set, two bytes of the part sent when cut short, then the body.
// Line ends in the head are dropped, and a Location always names the loopback server. A
// compressed answer never reads as a success, nor does an answer of a final status other than
// 200, or one whose Content-Length fields do not all give the same length.
#include "Corvan.h"
#include "CorvanLimits.h"
#include "FuzzSupport.h"
#include "LoopbackHttpServer.h"
#include "QDistantVersionDownloader.h"
#include "RVAppVersion.h"
#include "RVDistantVersionNotifier.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTimer>

#include <algorithm>

namespace {

// Short, so that a stalled answer costs little.
constexpr int kTransferTimeoutMs = 250;
// The time-out and what the loopback round trip may take on a loaded machine.
constexpr int kFinishWithinMs = kTransferTimeoutMs + 1200;
constexpr int kMaxBodyBytes = 1024 * 1024;
const QString kPath = QStringLiteral("/quil/last_version.xml");
const QString kRedirectedPath = QStringLiteral("/moved/last_version.xml");
const QByteArray kDescription = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<LastVersion><Version>2.12</Version>"
                                "<DownloadUrl><mac>m</mac><win>w</win></DownloadUrl>"
                                "</LastVersion>\n";

struct Fixture
{
    Fixture()
    {
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        Corvan::onOpenningModule();
        FUZZ_CHECK(server.isListening());
        server.setRoute("GET", kRedirectedPath, LoopbackHttpServer::answer(200, kDescription));
    }

    ~Fixture() { Corvan::onLeavingModule(); }

    LoopbackHttpServer server;
};

QByteArray headText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    text.replace('\r', "");
    text.replace('\n', "");
    return text;
}

// Whether the Content-Length fields as sent (the server's own last) give anything but one
// length: fields that disagree, or one that is no decimal length. A field may list values.
bool lengthsDisagree(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QList<qint64> lengths;
    for (const auto& header : headers) {
        if (header.first.toLower() != "content-length")
            continue;
        for (const QByteArray& value : header.second.split(',')) {
            const QByteArray digits = value.trimmed();
            bool read = !digits.isEmpty()
                && std::all_of(
                    digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 length = read ? digits.toLongLong(&read) : -1;
            if (!read)
                return true;
            lengths << length;
        }
    }
    return std::any_of(lengths.cbegin(), lengths.cend(),
        [&lengths](qint64 length) { return length != lengths.first(); });
}

quint32 bigEndian(FuzzSupport::InputReader& input, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | input.byte();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    Fixture& fixture = FuzzSupport::fixture<Fixture>();
    FuzzSupport::InputReader input(data, size);

    const quint8 flags = input.byte();
    const int mode = flags & 0x03;
    LoopbackHttpServer::Route route;
    route.status = 100 + int(bigEndian(input, 2) % 500);
    bool redirects = false;
    const int headerCount = input.byte() % 8;
    for (int i = 0; i < headerCount; ++i) {
        const QByteArray name = headText(input.bytes(input.byte()));
        QByteArray value = headText(input.bytes(input.byte()));
        if (name.trimmed().toLower() == "location") {
            value = fixture.server.url(kRedirectedPath).toEncoded();
            redirects = true;
        }
        route.headers.append({name, value});
    }
    // The one compressed encoding the answer names, if it names exactly one.
    QByteArray encoding;
    int encodingHeaders = 0;
    for (const auto& header : route.headers) {
        if (header.first.toLower() == "content-encoding") {
            ++encodingHeaders;
            encoding = header.second.trimmed().toLower();
        }
    }
    const bool compressed = encodingHeaders == 1
        && (encoding == "gzip" || encoding == "deflate" || encoding == "br"
            || encoding == "compress");
    route.reason = headText(input.bytes(input.byte()));
    quint32 announced = 0;
    if (flags & 0x08) {
        announced = bigEndian(input, 4);
        route.headers.append({"Content-Length", QByteArray::number(announced)});
    }
    route.noLength = mode == 1;
    route.neverAnswer = flags & 0x04;
    if (mode >= 2) {
        route.partialBytes = int(bigEndian(input, 2));
        route.closeAfterPartial = mode == 2;
    }
    const QByteArray unit = input.rest();
    const int repeats = 1 << (flags >> 4);
    if (!unit.isEmpty())
        route.body = unit.repeated(qMin(repeats, kMaxBodyBytes / unit.size()));
    fixture.server.setRoute("GET", kPath, route);

    auto* downloader = new QDistantVersionDownloader();
    downloader->setTransferTimeout(kTransferTimeoutMs);
    downloader->setDistantUrl(fixture.server.url(kPath).toString());
    int finishedCount = 0;
    bool hasError = false;
    QEventLoop loop;
    QObject::connect(downloader, &QDistantVersionDownloader::fetchDistantVersionFinished, &loop,
        [&](bool error) {
            ++finishedCount;
            hasError = error;
            loop.quit();
        });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kFinishWithinMs);
    // The fetch itself, without the start's short delay.
    FUZZ_CHECK(QMetaObject::invokeMethod(downloader, "fetchDistantVersion", Qt::QueuedConnection));
    loop.exec();
    FUZZ_CHECK(finishedCount == 1);
    // Nothing is signalled after the end, also once the server lets go of the connection.
    fixture.server.closeConnections();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    FUZZ_CHECK(finishedCount == 1);

    // A description past the cap, sent whole, never reads as a success.
    const bool sentWhole = (mode == 0 || mode == 1) && !route.neverAnswer && !redirects;
    if (sentWhole && route.body.size() > CorvanLimits::kVersionDescriptionMaxBytes)
        FUZZ_CHECK(hasError);
    // Nor does a compressed answer: it is never inflated.
    if (!route.neverAnswer && !redirects && compressed)
        FUZZ_CHECK(hasError);
    // A final status other than 200 is no whole description (a 1xx head may be followed by
    // another that the body holds), and neither is an answer whose length fields do not give
    // one length.
    QList<QPair<QByteArray, QByteArray>> sentHeaders = route.headers;
    if (!route.noLength)
        sentHeaders.append({"Content-Length", QByteArray::number(route.body.size())});
    if (!route.neverAnswer && !redirects && route.status >= 200) {
        if (route.status != 200 || lengthsDisagree(sentHeaders))
            FUZZ_CHECK(hasError);
    }
    if (!hasError) {
        RVAppVersion version;
        RVDistantVersionNotifier::takeDataFromDistantVersionResults(
            downloader->getResults(), version);
    }
    delete downloader;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fixture.server.clearRequests();
    return 0;
}
