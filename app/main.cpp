#include "QuilManager.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    int result = 0;
    {
        QuilManager manager;
        QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("orvi.example"));
        QCoreApplication::setApplicationVersion(QuilManager::kVersion);
        QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
        manager.initialize();
        QObject::connect(&manager, &QuilManager::appQuit, &application, &QCoreApplication::quit);
        result = application.exec();
    }
    return result;
}
