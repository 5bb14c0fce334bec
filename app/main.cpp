#include "QuilConstants.h"
#include "QuilManager.h"
#include "QuilRendererCheck.h"

#include <QGuiApplication>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace {

#ifdef Q_OS_UNIX
void doNothing(int) { }
#endif

// Past a file size limit a write fails (EFBIG), as on a full disk, and the code that wrote says
// so, instead of the signal ending the program with the file half written. A write to a pipe
// whose reader has gone (standard error or output piped into a tool that has ended) fails
// (EPIPE) and its line is lost, instead of the signal ending the program. Caught rather than
// ignored, so that a program started from this one gets SIGXFSZ at its default. Qt sets SIGPIPE
// for itself: its first socket write (the version check's) makes it ignored for the whole
// process, which keeps a failed write failing, and a program it starts detached (the opener of
// a link or a folder, through QDesktopServices) starts with SIGPIPE ignored whatever is set here.
void surviveFailedWrites()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = doNothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
    sigaction(SIGXFSZ, &action, nullptr);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    surviveFailedWrites();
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
