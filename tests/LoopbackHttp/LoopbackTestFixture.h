#pragma once

#include "Corvan.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QStringList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <algorithm>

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

// A cut inside a chunk's size line races the close of the connection in the network layer: the
// answer ends as cut by the close, or as an answer whose end cannot be told (or, kept in the
// reply, at the stall time-out), and each refuses it. A test of that cut lists the texts it
// accepts, one a line.
inline bool saysOneOf(const QString& text, const QString& texts)
{
    const QStringList accepted = texts.split(QLatin1Char('\n'));
    return std::any_of(accepted.cbegin(), accepted.cend(),
        [&text](const QString& one) { return text.contains(one); });
}

inline void endCase(LoopbackHttpServer*& server)
{
    Corvan::onLeavingModule();
    delete server;
    server = nullptr;
}
} // namespace LoopbackTestFixture
