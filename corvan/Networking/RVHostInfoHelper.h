#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Host-name lookups through Qt's asynchronous resolver, and the test whether an address belongs
// to this machine. Results arrive in the object's own thread; nothing is locked.
class CORVAN_EXPORT RVHostInfoHelper : public QObject
{
    Q_OBJECT

public:
    explicit RVHostInfoHelper(QObject* parent = nullptr);
    ~RVHostInfoHelper() override;

    void setDescription(const QString& description);

    // The result arrives through hostLookedUp, a failed lookup included.
    void fetchHostInfo(const QString& hostName);
    void fetchLocalHostInfo();

    // Answers whether the address is one of this machine's: the function is called once, with
    // the answer to this check only, through the event loop of the context object's thread (not
    // at all once the context is gone). Checks may overlap.
    void checkHostAddressLocalHost(
        const QHostAddress& address, const QObject* context, std::function<void(bool)> function);

    // IPv4 addresses only: an IPv6 address is never local.
    static bool isLocalAddress(const QHostAddress& address, const QHostInfo& host);

signals:
    void hostLookedUp(const QHostInfo& host);
    // Emitted for every check, whoever started it.
    void checkHostAddressLocalHostFinished(bool isLocalHost);

private slots:
    void onLocalHostFetched(const QHostInfo& host);

private:
    struct PendingCheck
    {
        QHostAddress address;
        QPointer<const QObject> context;
        std::function<void(bool)> function;
    };

    QString m_description;
    // The address of the latest check.
    QHostAddress m_address;
    // By lookup id.
    QHash<int, PendingCheck> m_pendingChecks;
};
