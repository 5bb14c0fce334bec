#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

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
        // No Content-Length: the body ends when the server closes the connection.
        bool noLength = false;
        // Send the head and this many body bytes (with the full length announced), then...
        int partialBytes = -1;
        // ...close the connection (true) or keep it open without sending more (false).
        bool closeAfterPartial = true;
        // Never answer at all; the connection stays open.
        bool neverAnswer = false;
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

    bool isListening() const;
    quint16 port() const;
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;
    // A loopback URL on a port where nothing listens: connections are refused.
    static QUrl refusedUrl(const QString& path);

    void setRoute(const QByteArray& method, const QString& path, const Route& route);
    static Route answer(int status, const QByteArray& body,
        const QList<QPair<QByteArray, QByteArray>>& headers = {});

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsFor(const QByteArray& method) const;
    void clearRequests() { m_requests.clear(); }
    // Closes every open connection, stalled ones included.
    void closeConnections();

signals:
    void requestReceived(const LoopbackHttpServer::Request& request);

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false; // an answer is pending or stalled
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void processBuffer(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, const Route& route, bool keepAlive);

    QTcpServer* m_server = nullptr;
    QHash<QString, Route> m_routes; // "METHOD path"
    QHash<QTcpSocket*, Connection> m_connections;
    QList<Request> m_requests;
};

Q_DECLARE_METATYPE(LoopbackHttpServer::Request)
