// kxd: an extended Gerber file into the plain blocks that kpx and ktx read.
#include <iostream>
#include <string>
#include <vector>

#include "importer/kxd_board.h"
#include "importer/kxd_options.h"
#include "importer/kxd_outputs.h"
#include "importer/kxd_run.h"
#include "platform/ending_signals.h"
#include "platform/memory_failure.h"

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
    const std::string clash = options.board.empty() ? outputClash(options) : std::string();
    if (!clash.empty()) {
        std::cerr << "kxd: " << clash << " (try kxd --help)\n";
        return 2;
    }
    // Every signal that ends a program ends kxd as kpx and ktx: no half-written output
    // is left behind, and a write past the shell's file size limit is the usual report.
    // kxd has no terminal to give back.
    installEndingSignalHandlers(nullptr);
    endOnMemoryFailure("kxd");
    try {
        if (!options.board.empty()) return runBoard(options, std::cout, std::cerr);
        return runKxd(options, std::cout, std::cerr);
    } catch (const EndingSignal& ending) {
        // It came while the outputs were renamed, and waited for them to be in place.
        endBySignal(ending.signalNumber);
    }
}
