#include "platform/program_main.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

#include "platform/error_report.h"

namespace {

void report(const ProgramInfo& info, const FatalError& error) {
    std::cerr << errorReportLine(std::string(info.name), error) << std::endl;
}

}  // namespace

int runProgram(const ProgramInfo& info, int argc, char** argv,
               const std::function<int(Console&)>& run) {
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argc == 2 && argument == "--help") {
            std::cout << "Usage: " << info.name << " [--help | --version]\n" << info.usage;
            return 0;
        }
        if (argc == 2 && argument == "--version") {
            std::cout << info.name << " " << KPX_VERSION << "\n";
            return 0;
        }
        std::cerr << info.name << ": takes no arguments (try " << info.name << " --help)\n";
        return 2;
    }

    Console console;
    try {
        startConsole(console, STDIN_FILENO, STDOUT_FILENO);
        const int status = run(console);
        endConsole(console);
        return status;
    } catch (const FatalError& error) {
        endConsole(console);
        report(info, error);
    } catch (const std::exception& failure) {
        endConsole(console);
        report(info, FatalError(ErrorCode::kInternal, "", failure.what(), ""));
    }
    return 1;
}
