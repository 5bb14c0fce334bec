#include "QuilConstants.h"
#include "QuilManager.h"
#include "QuilRendererCheck.h"

#include <QGuiApplication>

#include <csignal>

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // Past a file size limit a write fails (EFBIG), as on a full disk, and the code that wrote
    // says so, instead of the signal ending the program with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Started by the program itself to read the OpenGL renderer: answers and ends.
    if (QuilRendererCheck::isCheckRun())
        QuilRendererCheck::runCheck(argc, argv);
    // Before anything else: the check runs while the program starts.
    QuilRendererCheck::begin(argc, argv);
    QGuiApplication application(argc, argv);
    int result = 0;
    {
        QuilManager manager;
        QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("orvi.example"));
        QCoreApplication::setApplicationVersion(QuilConstants::kVersion);
        QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
        manager.initialize();
        QObject::connect(&manager, &QuilManager::appQuit, &application, &QCoreApplication::quit);
        result = application.exec();
    }
    return result;
}
