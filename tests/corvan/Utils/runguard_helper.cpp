// Second instance for tst_runguard: takes the guard of the key given as its argument, prints
// "acquired" or "refused", and when it acquired holds the guard until its standard input closes.

#include "RunGuard.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: runguard_helper <key>\n");
        return 2;
    }

    RunGuard guard(QString::fromLocal8Bit(argv[1]));
    if (!guard.tryToRun()) {
        std::printf("refused\n");
        std::fflush(stdout);
        return 1;
    }
    std::printf("acquired\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}
