/*
 * Prints the product name and version and exits when any argument is exactly --version; otherwise
 * every argument goes to the application unchanged.
 */
#include "shell/app_paths.h"
#include "shell/application.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", quorvel::kProductName, quorvel::kVersion);
            return 0;
        }
    }
    return quorvel::runApplication(argc, argv);
}
