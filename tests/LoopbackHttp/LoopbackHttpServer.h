#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QUrl>

class QSslCertificate;
class QSslConfiguration;
class QSslKey;
class QTcpServer;
class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 (a free port) for tests, run by the test thread's event loop.
// Requests are answered from a table of routes by method and path (the query is ignored);
// an unknown route answers 404. Every request, its headers and body included, is recorded.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Route
    {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Wait before answering.
        int delayMs = 0;
        // No Content-Length of the server's own (headers may carry their own): the body ends
        // when the server closes the connection.
        bool noLength = false;
        // No Content-Length either: the body goes in chunks, ended by a last chunk of size 0.
        bool chunked = false;
        // Send the head and this many body bytes (with the full length announced, or as chunks
        // without the last one), then...
        int partialBytes = -1;
        // ...close the connection (true) or keep it open without sending more (false) until
        // finishStalledAnswers or closeConnections.
        bool closeAfterPartial = true;
        // A close ends the connection with a reset (RST), not an orderly end (FIN).
        bool resetOnClose = false;
        // Never answer at all; the connection stays open.
        bool neverAnswer = false;
        // In place of body: this many bytes of 'x', made as the client takes them, so that an
        // endless or huge body is never held (a client that stops reading holds the rest back).
        qint64 streamedBytes = -1;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path; // with the query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Serves https from now on, on a new port, with this identity, whose certificate the
    // process's default TLS configuration trusts until this server goes.
    bool useTls(const QSslCertificate& certificate, const QSslKey& key);
    // A self-signed certificate for 127.0.0.1 and its key, made with the openssl command in
    // folder; false when openssl is not installed or fails.
    static bool makeSelfSignedIdentity(
        const QString& folder, QSslCertificate* certificate, QSslKey* key);

    bool isListening() const;
    quint16 port() const;
    // http://127.0.0.1:<port><path>, https once useTls succeeded.
    QUrl url(const QString& path) const;
    // A loopback URL on a port where nothing listens: connections are refused.
    static QUrl refusedUrl(const QString& path);

    void setRoute(const QByteArray& method, const QString& path, const Route& route);
    static Route answer(int status, const QByteArray& body,
        const QList<QPair<QByteArray, QByteArray>>& headers = {});
    // A redirect (301, 302, 307...) to location, with a small page as its body.
    static Route redirect(int status, const QUrl& location);
    // An answer whose body is data repeated count times, gzip-compressed, and says so in its
    // Content-Encoding: many zeros make a small answer of a huge content.
    static Route gzipAnswer(int status, const QByteArray& data, int count = 1);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsFor(const QByteArray& method) const;
    void clearRequests() { m_requests.clear(); }
    // Closes every open connection, stalled ones included; with reset, by a reset (RST) rather
    // than an orderly end.
    void closeConnections(bool reset = false);
    // Sends the rest of every stalled answer (partialBytes kept open) and ends it as its route
    // says.
    void finishStalledAnswers();

signals:
    void requestReceived(const LoopbackHttpServer::Request& request);

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false; // an answer is pending or stalled
        // Bytes of a streamed body still to send, and whether the connection closes after it.
        qint64 streamLeft = 0;
        bool closesAfterStream = false;
        // The answer held after its partial body, and whether the connection closes after it.
        QSharedPointer<Route> stalled;
        bool closesAfterStalled = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void processBuffer(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, const Route& route, bool keepAlive);
    // The body bytes as the route sends them: in chunks when it is chunked.
    static QByteArray bodyBytes(const Route& route, const QByteArray& bytes);
    static QByteArray lastChunk(const Route& route);
    // Writes more of a streamed body while little of it waits to be sent.
    void feedStream(QTcpSocket* socket);
    // The answer is sent: closes the connection, or takes the next request on it.
    void endAnswer(QTcpSocket* socket, bool closes, bool reset = false);
    void resetSocket(QTcpSocket* socket);

    void listen(QTcpServer* server);

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    // The default TLS configuration before this server's certificate was trusted.
    QSharedPointer<QSslConfiguration> m_untrustedConfiguration;
    QHash<QString, Route> m_routes; // "METHOD path"
    QHash<QTcpSocket*, Connection> m_connections;
    QList<Request> m_requests;
};

Q_DECLARE_METATYPE(LoopbackHttpServer::Request)
