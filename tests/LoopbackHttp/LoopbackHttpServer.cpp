#include "LoopbackHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <algorithm>

#include <sys/socket.h>

namespace {

// Accepts connections as TLS sockets that begin their handshake at once.
class TlsServer : public QTcpServer
{
public:
    TlsServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
        : QTcpServer(parent), m_certificate(certificate), m_key(key)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The certificate and key must be in place before the handshake starts, because the server
        // presents them during it.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
        // Queues the socket for nextPendingConnection while the handshake may still be running.
        addPendingConnection(socket);
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Requests larger than this are refused: tests send small bodies only.
constexpr int kMaxRequestBytes = 64 * 1024 * 1024;
// A streamed body is written in pieces of this size, at most two of them waiting to be sent.
constexpr qint64 kStreamChunkBytes = 64 * 1024;

// Builds the lookup key, for example "GET /a". setRoute and respond must both use it, and the
// match is case-sensitive.
QString routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

} // namespace

// The first header with a matching name wins. An absent header and an empty one both give an empty
// result.
QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent)
{
    // Lets Request be carried in a QVariant or through a queued signal connection.
    qRegisterMetaType<LoopbackHttpServer::Request>();
    listen(new QTcpServer(this));
}

void LoopbackHttpServer::listen(QTcpServer* server)
{
    // The accepted sockets are children of the old server and die with it, so their entries must
    // leave m_connections before the delete.
    closeConnections();
    delete m_server;
    m_server = server;
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, so URLs built before a change of server no longer
    // reach this one.
    m_server->listen(QHostAddress::LocalHost, 0);
}

// On unusable TLS or a null certificate or key it returns false and leaves the current server
// running. Otherwise it also changes the default TLS configuration of the whole process, so that
// clients relying on that default accept the certificate.
bool LoopbackHttpServer::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    if (!QSslSocket::supportsSsl() || certificate.isNull() || key.isNull())
        return false;
    listen(new TlsServer(certificate, key, this));
    m_tls = true;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Saved on the first call only; a second call would otherwise store a configuration that
    // already contains the first certificate, and the destructor would restore that.
    if (!m_untrustedConfiguration)
        m_untrustedConfiguration.reset(new QSslConfiguration(configuration));
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return m_server->isListening();
}

bool LoopbackHttpServer::makeSelfSignedIdentity(
    const QString& folder, QSslCertificate* certificate, QSslKey* key)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return false;
    const QString keyPath = folder + QStringLiteral("/key.pem");
    const QString certificatePath = folder + QStringLiteral("/certificate.pem");
    QProcess process;
    process.start(openssl,
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyPath, "-out", certificatePath});
    // Also fails when the program could not be started or runs for more than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return false;
    *key = QSslKey(&keyFile, QSsl::Rsa);
    *certificate = QSslCertificate(&certificateFile);
    return !key->isNull() && !certificate->isNull();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    closeConnections();
    if (m_untrustedConfiguration)
        QSslConfiguration::setDefaultConfiguration(*m_untrustedConfiguration);
}

bool LoopbackHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    // The path goes in last, so percent escapes in it, such as %20, are not taken for
    // placeholders. It needs its leading slash, since it directly follows the port.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(path));
}

// Takes a free port and releases it again, so a connection there is refused as long as no other
// program claims the port.
QUrl LoopbackHttpServer::refusedUrl(const QString& path)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// The path must be given without a query, because respond strips the query before the lookup.
void LoopbackHttpServer::setRoute(const QByteArray& method, const QString& path, const Route& route)
{
    m_routes.insert(routeKey(method, path), route);
}

LoopbackHttpServer::Route LoopbackHttpServer::answer(
    int status, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    Route route;
    route.status = status;
    route.reason = status < 300 ? "OK" : status == 404 ? "Not Found" : "Error";
    route.body = body;
    route.headers = headers;
    return route;
}

// Compresses count copies of data as one gzip stream without holding the expanded text: 1 MiB with
// a count of 100 inflates to 100 MiB at the client. A count of 0 gives an empty body.
LoopbackHttpServer::Route LoopbackHttpServer::gzipAnswer(
    int status, const QByteArray& data, int count)
{
    z_stream stream {};
    // 15 window bits, plus 16 for the gzip wrapper.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return answer(500, "deflateInit2 failed");
    QByteArray body;
    char out[64 * 1024];
    for (int i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        // A full output buffer may mean that zlib holds more, so the loop goes on until a call
        // leaves space. The last copy uses Z_FINISH, which also writes the gzip trailer.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof(out);
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            body.append(out, int(sizeof(out) - stream.avail_out));
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    }
    deflateEnd(&stream);
    return answer(status, body, {{"Content-Encoding", "gzip"}});
}

LoopbackHttpServer::Route LoopbackHttpServer::redirect(int status, const QUrl& location)
{
    Route route = answer(status, "<html><body>Moved</body></html>",
        {qMakePair(QByteArray("Location"), location.toEncoded())});
    // answer would label a 3xx status "Error".
    route.reason = "Moved";
    return route;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsFor(const QByteArray& method) const
{
    QList<Request> found;
    for (const Request& request : m_requests) {
        if (request.method == method)
            found << request;
    }
    return found;
}

void LoopbackHttpServer::closeConnections(bool reset)
{
    const QList<QTcpSocket*> sockets = m_connections.keys();
    // Emptied before the sockets are touched, so slots that run during a flush or abort find no
    // entry and return.
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        if (reset) {
            resetSocket(socket);
            continue;
        }
        // abort emits disconnected, whose handler would otherwise repeat the cleanup done here.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// Callers remove the connection's entry first: the flush can emit bytesWritten, and feedStream
// would then queue more data.
void LoopbackHttpServer::resetSocket(QTcpSocket* socket)
{
    // What the system has taken is sent first; a zero linger then makes the close a reset
    // (what it has not taken yet is dropped).
    socket->flush();
    const linger zero {1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero, sizeof(zero));
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LoopbackHttpServer::onNewConnection()
{
    // One newConnection signal can stand for several waiting connections.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        Connection connection;
        connection.socket = socket;
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedStream(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            // Deferred because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    if (it->buffer.size() > kMaxRequestBytes) {
        // The abort runs the disconnected handler, which removes the entry, so the iterator must
        // not be used afterwards.
        socket->abort();
        return;
    }
    processBuffer(socket);
}

void LoopbackHttpServer::processBuffer(QTcpSocket* socket)
{
    // One request at a time per connection; a pipelined one waits for the answer. The entry is
    // looked up afresh each time: answering may close the connection and drop it.
    for (;;) {
        auto it = m_connections.find(socket);
        if (it == m_connections.end() || it->busy)
            return;
        QByteArray& buffer = it->buffer;
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed removes.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines.at(i).left(colon).trimmed();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers << qMakePair(name, value);
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toInt();
        }
        // The 4 is the blank line's "\r\n\r\n". With headEnd at 100 and a length of 20, the
        // request is complete at 124 bytes; until then it waits for the next readyRead.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        // The request is taken out and the connection marked busy before the signal and the
        // answer, since either may close connections and invalidate the iterator and the buffer
        // reference.
        it->busy = true;
        m_requests << request;
        emit requestReceived(request);
        respond(socket, request);
    }
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const Request& request)
{
    QString path = QString::fromLatin1(request.path);
    const int query = path.indexOf(QLatin1Char('?'));
    if (query >= 0)
        path.truncate(query);
    const auto found = m_routes.constFind(routeKey(request.method, path));
    // Works on a copy, so a later setRoute does not alter an answer that is still delayed.
    const Route route = found != m_routes.cend() ? *found : answer(404, "not found");
    // The connection stays busy, so further requests on it only pile up in the buffer.
    if (route.neverAnswer)
        return;
    const bool keepAlive = request.header("Connection").compare("close", Qt::CaseInsensitive) != 0;
    // The socket may be deleted before the delay ends; the guard then turns null and nothing is
    // sent.
    QPointer<QTcpSocket> guard(socket);
    if (route.delayMs > 0) {
        QTimer::singleShot(route.delayMs, this, [this, guard, route, keepAlive] {
            if (guard)
                send(guard, route, keepAlive);
        });
    } else {
        send(socket, route, keepAlive);
    }
}

void LoopbackHttpServer::send(QTcpSocket* socket, const Route& route, bool keepAlive)
{
    // Without a stated length the client can recognise the end of the body only by the close.
    const bool closes = route.noLength || (route.partialBytes >= 0 && route.closeAfterPartial);
    const qint64 length = route.streamedBytes >= 0 ? route.streamedBytes : route.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
    for (const auto& pair : route.headers)
        head += pair.first + ": " + pair.second + "\r\n";
    if (route.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!route.noLength)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += (closes || !keepAlive) ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    socket->write(head);

    // The head still states the full length. For a 10-byte body with partialBytes 4,
    // Content-Length is 10, four bytes go out, and the other six are either cut off by the close
    // or left for finishStalledAnswers.
    if (route.partialBytes >= 0) {
        socket->write(bodyBytes(route, route.body.left(route.partialBytes)));
        socket->flush();
        if (route.closeAfterPartial) {
            endAnswer(socket, true, route.resetOnClose);
            return;
        }
        // A stalled connection stays busy until closed or finished.
        auto it = m_connections.find(socket);
        if (it != m_connections.end()) {
            it->stalled = QSharedPointer<Route>::create(route);
            it->closesAfterStalled = closes || !keepAlive;
        }
        return;
    }
    if (route.streamedBytes >= 0) {
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->streamLeft = route.streamedBytes;
        it->closesAfterStream = closes || !keepAlive;
        feedStream(socket);
        return;
    }
    socket->write(bodyBytes(route, route.body) + lastChunk(route));
    endAnswer(socket, closes || !keepAlive, route.resetOnClose);
}

QByteArray LoopbackHttpServer::bodyBytes(const Route& route, const QByteArray& bytes)
{
    // An empty piece must not become a chunk, because a chunk of size zero ends the body.
    if (!route.chunked || bytes.isEmpty())
        return bytes;
    // Chunks of up to 4 KiB, each with its size in hex.
    QByteArray encoded;
    // For example, 5000 bytes become chunks of 4096 and 904 bytes, with the sizes written as 1000
    // and 388.
    for (int offset = 0; offset < bytes.size(); offset += 4096) {
        const QByteArray chunk = bytes.mid(offset, 4096);
        encoded += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return encoded;
}

// Kept apart from bodyBytes so that a partial answer goes out without the end marker.
QByteArray LoopbackHttpServer::lastChunk(const Route& route)
{
    return route.chunked ? QByteArray("0\r\n\r\n") : QByteArray();
}

void LoopbackHttpServer::finishStalledAnswers()
{
    // Iterates over a copy of the keys because endAnswer may remove entries.
    const QList<QTcpSocket*> sockets = m_connections.keys();
    for (QTcpSocket* socket : sockets) {
        auto it = m_connections.find(socket);
        if (it == m_connections.end() || !it->stalled)
            continue;
        const QSharedPointer<Route> route = it->stalled;
        const bool closes = it->closesAfterStalled;
        // Cleared first so the answer cannot be finished twice; the local pointer keeps the route
        // alive.
        it->stalled.reset();
        socket->write(bodyBytes(*route, route->body.mid(route->partialBytes)) + lastChunk(*route));
        endAnswer(socket, closes, route->resetOnClose);
    }
}

void LoopbackHttpServer::feedStream(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    // bytesWritten fires for ordinary answers too; those have nothing left to stream and stop
    // here.
    if (it == m_connections.end() || it->streamLeft <= 0)
        return;
    static const QByteArray chunk(int(kStreamChunkBytes), 'x');
    // A 200 KiB body goes out as three pieces of 64 KiB and one of 8. The first call queues two,
    // and later bytesWritten signals bring the rest, so memory use stays small for huge bodies.
    while (it->streamLeft > 0 && socket->bytesToWrite() < 2 * kStreamChunkBytes) {
        const qint64 size = std::min(it->streamLeft, kStreamChunkBytes);
        socket->write(chunk.constData(), size);
        it->streamLeft -= size;
    }
    if (it->streamLeft == 0)
        endAnswer(socket, it->closesAfterStream);
}

// The reset flag counts only together with closes.
void LoopbackHttpServer::endAnswer(QTcpSocket* socket, bool closes, bool reset)
{
    if (closes && reset) {
        m_connections.remove(socket);
        resetSocket(socket);
        return;
    }
    if (closes) {
        // Sends what is still queued before closing. The entry stays busy until the disconnected
        // handler removes it, so no further request is answered.
        socket->disconnectFromHost();
        return;
    }
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->busy = false;
    // Requests that arrived while this answer was pending.
    if (!it->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, guard = QPointer<QTcpSocket>(socket)] {
            if (guard)
                processBuffer(guard);
        });
}
