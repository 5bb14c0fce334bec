#pragma once

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

// Started as root, starts the program again through setpriv as the unprivileged user "nobody"
// (and does not return), for checks that root's rights would pass: a read-only file or folder.
// Otherwise returns at once. Called first in main, before anything else runs.
inline void restartUnprivilegedWhenRoot(char* argv[])
{
    if (geteuid() != 0)
        return;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        qFatal("Cannot find the test program to restart it: %s", std::strerror(errno));
    // Root's runtime folder and home are not the unprivileged user's.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", "/tmp");
    qputenv("TMPDIR", "/tmp");
    static char setpriv[] = "setpriv";
    static char user[] = "--reuid=65534";
    static char group[] = "--regid=65534";
    static char groups[] = "--clear-groups";
    static char end[] = "--";
    std::vector<char*> arguments {setpriv, user, group, groups, end, self};
    for (int i = 1; argv[i]; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execvp("setpriv", arguments.data());
    qFatal("Cannot run as an unprivileged user through setpriv: %s", std::strerror(errno));
}

// The main of a test program without a GUI that runs as an unprivileged user.
#define UNPRIVILEGED_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        restartUnprivilegedWhenRoot(argv);                                                         \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
