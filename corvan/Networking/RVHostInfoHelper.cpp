/*
 * Passes host-name lookups on as a signal and decides whether an address belongs to this machine,
 * both through QHostInfo's asynchronous lookup. A check looks up the local host name and files its
 * address, context and function under the lookup id. When the result arrives, onLocalHostFetched
 * takes the entry out by that id, so overlapping checks keep their own answers, and posts the
 * verdict to the context.
 */
#include "RVHostInfoHelper.h"

#include "ModuleLog.h"

#include <QNetworkInterface>
#include <QTimer>

namespace {

const ModuleLog kLog(QStringLiteral("RVHostInfoHelper"));

bool containsIPv4(const QList<QHostAddress>& addresses, const QHostAddress& address)
{
    for (const QHostAddress& candidate : addresses) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol && candidate == address)
            return true;
    }
    return false;
}

} // namespace

RVHostInfoHelper::RVHostInfoHelper(QObject* parent) : QObject(parent)
{
    // Lets QHostInfo be queued as a signal argument when a receiver lives in another thread.
    qRegisterMetaType<QHostInfo>();
    kLog.addDestination();
}

RVHostInfoHelper::~RVHostInfoHelper()
{
    MODULE_LOG(kLog, Debug, QStringLiteral("## RVHostInfoHelper invalidation"));
}

void RVHostInfoHelper::setDescription(const QString& description)
{
    m_description = description;
}

void RVHostInfoHelper::fetchHostInfo(const QString& hostName)
{
    QHostInfo::lookupHost(hostName, this, &RVHostInfoHelper::hostLookedUp);
}

void RVHostInfoHelper::fetchLocalHostInfo()
{
    fetchHostInfo(QHostInfo::localHostName());
}

void RVHostInfoHelper::checkHostAddressLocalHost(
    const QHostAddress& address, const QObject* context, std::function<void(bool)> function)
{
    m_address = address;
    const int id = QHostInfo::lookupHost(
        QHostInfo::localHostName(), this, &RVHostInfoHelper::onLocalHostFetched);
    // The result is delivered through the event loop, so it cannot come before this entry.
    m_pendingChecks.insert(id, PendingCheck {address, context, std::move(function)});
}

bool RVHostInfoHelper::isLocalAddress(const QHostAddress& address, const QHostInfo& host)
{
    // An address held by an interface counts even when the host name does not resolve to it.
    return containsIPv4(host.addresses(), address)
        || containsIPv4(QNetworkInterface::allAddresses(), address);
}

void RVHostInfoHelper::onLocalHostFetched(const QHostInfo& host)
{
    // A failed lookup is logged but not dropped: its address list is empty, so the interfaces
    // alone decide and the caller still gets an answer.
    if (host.error() != QHostInfo::NoError) {
        MODULE_LOG(kLog, Warning,
            QStringLiteral("LookUp failed: code [%1] %2")
                .arg(int(host.error()))
                .arg(host.errorString()));
    }
    const auto found = m_pendingChecks.find(host.lookupId());
    if (found == m_pendingChecks.end())
        return;
    // Copied first, because erase invalidates the iterator.
    const PendingCheck check = found.value();
    m_pendingChecks.erase(found);

    const bool isLocal = isLocalAddress(check.address, host);
    if (check.context && check.function) {
        const std::function<void(bool)> function = check.function;
        QTimer::singleShot(0, check.context.data(), [function, isLocal] { function(isLocal); });
    }
    emit checkHostAddressLocalHostFinished(isLocal);
}
