#pragma once

#include "Corvan.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"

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

inline void endCase(LoopbackHttpServer*& server)
{
    Corvan::onLeavingModule();
    delete server;
    server = nullptr;
}
} // namespace LoopbackTestFixture
