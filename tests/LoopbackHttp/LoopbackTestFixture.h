#pragma once

#include "Corvan.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

// What every network test does around its cases: no request goes through a proxy (all stay on
// the loopback interface), the log is captured, and each case gets a fresh server with Corvan's
// localised texts registered.
namespace LoopbackTestFixture {
inline void initTestCase()
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    LogCapture::install();
}

inline void cleanupTestCase()
{
    LogCapture::uninstall();
}

inline LoopbackHttpServer* startCase(QObject* parent)
{
    auto* server = new LoopbackHttpServer(parent);
    Corvan::onOpenningModule();
    LogCapture::clear();
    return server;
}

// The size of the part file a download writes beside name in folder, or -1 while there is not
// exactly one.
inline qint64 partFileSize(const QString& folder, const QString& name)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList({name + ".*"}, QDir::Files | QDir::Hidden | QDir::System);
    return entries.size() == 1 ? entries.first().size() : -1;
}

inline void endCase(LoopbackHttpServer*& server)
{
    Corvan::onLeavingModule();
    delete server;
    server = nullptr;
}
} // namespace LoopbackTestFixture
