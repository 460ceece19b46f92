// kxd: an extended Gerber file into the plain blocks that kpx and ktx read.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "importer/kxd_options.h"
#include "importer/kxd_run.h"
#include "platform/temporary_files.h"

namespace {

// Ctrl-C, SIGTERM, SIGHUP: no half-written output is left behind, then the end the
// signal means.
void removeAndEnd(int signalNumber) {
    removeTemporaries();
    struct sigaction ending {};
    ending.sa_handler = SIG_DFL;
    sigemptyset(&ending.sa_mask);
    ::sigaction(signalNumber, &ending, nullptr);
    ::raise(signalNumber);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    KxdOptions options;
    const std::string problem = readKxdOptions(arguments, options);
    if (!problem.empty()) {
        std::cerr << "kxd: " << problem << " (try kxd --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << kKxdUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "kxd " << KPX_VERSION << "\n";
        return 0;
    }
    struct sigaction ending {};
    ending.sa_handler = removeAndEnd;
    sigemptyset(&ending.sa_mask);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signalNumber, &ending, nullptr);
    return runKxd(options, std::cout, std::cerr);
}
