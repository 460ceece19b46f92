#include "platform/program_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

#include "platform/ending_signals.h"
#include "platform/error_report.h"

namespace {

// A program started with standard input, output or error closed would hand that
// descriptor to the next file it opens: kpx's plotter link would become its keyboard,
// and a report would go into a file. Each closed one is opened on /dev/null first, so
// the keyboard reads as ended and nothing else lands on 0 to 2.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// A signal held back during a plot that ended another way before it was acted on
// still ends the program as it would have.
void endIfSignalled() {
    if (const int signalNumber = pendingEndingSignal()) endBySignal(signalNumber);
}

void report(const ProgramInfo& info, const FatalError& error) {
    std::cerr << errorReportLine(std::string(info.name), error) << std::endl;
}

// What the run did, once the terminal is the shell's again: on the shell's screen,
// not the alternate one that is gone.
void sayWhatWasDone(const ProgramInfo& info, const Console& console) {
    if (!console.summary.empty()) std::cout << info.name << ": " << console.summary << std::endl;
}

}  // namespace

bool namesBoardJob(std::string_view argument) {
    constexpr std::string_view kEnding = ".job";
    // "-x.job" would be an option to the eye; "./-x.job" names the file.
    return argument.size() > kEnding.size() && argument.front() != '-' &&
           argument.substr(argument.size() - kEnding.size()) == kEnding;
}

int runProgram(const ProgramInfo& info, int argc, char** argv,
               const std::function<int(Console&, const std::string& boardJob)>& run) {
    openClosedStandardDescriptors();
    std::string boardJob;
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argc == 2 && argument == "--help") {
            std::cout << "Usage: " << info.name << " [board.job | --help | --version]\n"
                      << info.usage;
            return 0;
        }
        if (argc == 2 && argument == "--version") {
            std::cout << info.name << " " << KPX_VERSION << "\n";
            return 0;
        }
        if (argc > 2 || !namesBoardJob(argument)) {
            std::cerr << info.name << ": takes one board job (a name ending in \".job\") or "
                      << "nothing (try " << info.name << " --help)\n";
            return 2;
        }
        boardJob = argument;
    }

    Console console;
    try {
        startConsole(console, STDIN_FILENO, STDOUT_FILENO);
        const int status = run(console, boardJob);
        endConsole(console);
        endIfSignalled();
        sayWhatWasDone(info, console);
        return status;
    } catch (const EndingSignal& ending) {
        // The plot has closed the shutter and drained the link on its way out, and left
        // the line of what went to film, the one cut short named so.
        endConsole(console);
        sayWhatWasDone(info, console);
        endBySignal(ending.signalNumber);
    } catch (const FatalError& error) {
        endConsole(console);
        // A run that did its work and found a fault at its end (bytes the link dropped)
        // says both: what it did, then what went wrong.
        sayWhatWasDone(info, console);
        report(info, error);
    } catch (const std::exception& failure) {
        endConsole(console);
        report(info, FatalError(ErrorCode::kInternal, "", failure.what(), ""));
    }
    endIfSignalled();
    return 1;
}
