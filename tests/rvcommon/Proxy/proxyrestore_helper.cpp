// Second process for tst_rvproxyserialization: reads the XML document named by its argument,
// restores it into a fresh device tree and prints the tree's XML, so that two runs under
// different hash seeds can be compared.

#include "QLoggerManager.h"
#include "RVProxy.h"
#include "XmlReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: proxyrestore_helper <document.xml>\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir logFolder;
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    logger->setDefaultFileDestinationFolder(logFolder.path());
    logger->setDefaultMode(QLogger::Off);

    int status = 0;
    {
        XmlReader reader;
        if (reader.readWithFile(QString::fromLocal8Bit(argv[1]))) {
            auto root = std::make_unique<RVProxy>(RVFamilyUtils::RVFamilyZrq,
                RVProxyParamConstants::RVProxyTypeDevice, RVProxyParamConstants::RVPPDevice,
                nullptr, 0, RVCardTypes(QFlag(0xFF)), 0);
            root->setParentProxyAndRootProxy(nullptr, root.get());
            root->fromVariant(reader.getXmlDictionaryRef());
            std::fputs(root->xmlRepresentation().toUtf8().constData(), stdout);
        } else {
            std::fprintf(stderr, "unreadable document: %s\n", qPrintable(reader.errorString()));
            status = 1;
        }
    }
    logger->closeLogger();
    return status;
}
