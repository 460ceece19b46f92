// plotter-sim: a photoplotter at the end of a pseudo terminal.
//
// It stands in for the plotter in the plotter room: `KPX_COM1=PATH kpx` plots into it.
// It reads the command stream as the plotter does, answers the driver's questions
// (position, status, digitised point), records the raw bytes, and draws the exposed
// film as an SVG picture so that the operator sees a plot before spending film.
// This file reads the command line; pty_session.h serves the line.
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "formats/wheel_file.h"
#include "platform/error_report.h"
#include "tools/plotter_sim/pty_session.h"

namespace {

// Printed to standard output for --help, and to standard error below the message of a usage error.
// The text is not tied to the parser: a new option needs its lines here as well as a branch in
// parseOptions.
constexpr const char* kUsage =
    "usage: plotter-sim LINK_PATH [--capture FILE] [--svg FILE] [--wheel FILE]\n"
    "                   [--point-delay MS] [--baud N] [--once]\n"
    "       plotter-sim --help | --version\n"
    "\n"
    "Creates a pseudo terminal that behaves as the photoplotter and makes LINK_PATH a\n"
    "symbolic link to it (an earlier link there is replaced, any other file is not),\n"
    "so that `KPX_COM1=LINK_PATH kpx` plots into it. Prints\n"
    "\"plotter-sim: listening on LINK_PATH\" when ready. A session ends when the\n"
    "driver closes the link.\n"
    "\n"
    "  --capture FILE     record every byte received, as received\n"
    "  --svg FILE         draw each exposed film into FILE (a plot file that starts\n"
    "                     after another gets FILE-2, FILE-3, ... before its ending):\n"
    "                     plotter units, y up; tracks and arcs 10 units wide per aperture\n"
    "                     class (class 12: 120), flashes as dots of that width, the marks\n"
    "                     of the hole pass as red rings, CI circles, LB labels at the\n"
    "                     size SI gives and in the direction DR gives; its title\n"
    "                     gives the plot time at 2400 baud and at the link's pace\n"
    "                     and the flashes and strokes of each aperture class\n"
    "  --wheel FILE       draw the film with the apertures of the wheel file FILE (as\n"
    "                     kxd reads it: class, round/square/rectangle, size in mils):\n"
    "                     round ones stroke and flash their diameter, square and\n"
    "                     rectangular ones the area their rectangle exposes; 1.016\n"
    "                     plotter units to the mil; classes it does not name as above\n"
    "  --point-delay MS   after DP, the digitised point is ready only MS milliseconds\n"
    "                     later (the operator walking to the plotter); default at once\n"
    "  --baud N           take the bytes at the pace of a line of N baud (10 bits a\n"
    "                     byte, N/10 bytes a second); answers still go out as soon as\n"
    "                     their command is complete; default as fast as they come\n"
    "  --once             end after the first session; otherwise serve again until\n"
    "                     SIGINT or SIGTERM\n"
    "  --help             print this and end\n"
    "  --version          print \"plotter-sim VERSION\" and end\n"
    "\n"
    "Answers: OC and OD give \"X,Y,PEN\" in user units, OS the status: 1 pen down,\n"
    "4 digitised point waiting, 16 ready for data. Each answer ends with CR LF.\n"
    "\n"
    "See plotter-sim(1).\n";

// At namespace scope because a handler is passed nothing but the signal number. volatile
// sig_atomic_t is the type a handler may write while the interrupted code reads it. Nothing here
// sets it back to 0, so one signal is enough to ask for the end.
volatile sig_atomic_t stopSignal = 0;  // reached by the signal handler

// Does no more than set the flag, since few library calls are allowed inside a handler; the ending
// itself is left to the code that was interrupted.
void onStopSignal(int) {
    stopSignal = 1;
}

// A type of its own lets main tell a wrong command line (usage text, exit status 2) from a failure
// while serving (message alone, exit status 1).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Goes through the arguments once, left to right; options and the link path may come in any order.
// An option such as --svg given twice keeps its last value, while a second link path is refused.
plotter_sim::Options parseOptions(int argc, char** argv) {
    plotter_sim::Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        // Moves k on to the value, so the loop does not read it again as an argument. The next
        // argument is taken whatever it looks like: "--svg --once" names a file "--once".
        const auto value = [&]() -> std::string {
            if (k + 1 >= argc) throw UsageError(argument + " needs a value");
            return argv[++k];
        };
        if (argument == "--capture") {
            options.capturePath = value();
        } else if (argument == "--svg") {
            options.svgPath = value();
        } else if (argument == "--wheel") {
            const std::string name = value();
            std::string problem;
            try {
                // A fault in the file's content comes back as text, such as an unknown shape with
                // its line; a file that cannot be read arrives as FatalError. Both end as a
                // UsageError, before any link is made.
                problem = loadWheel(name, options.wheel);
            } catch (const FatalError& error) {
                problem = "cannot read the wheel file " + name + ": " + error.reason;
            }
            if (!problem.empty()) throw UsageError(problem);
        } else if (argument == "--point-delay") {
            const std::string text = value();
            char* end = nullptr;
            const long ms = std::strtol(text.c_str(), &end, 10);
            // The empty text needs its own test: strtol gives 0 for it with *end at '\0', and 0 is
            // a valid delay. A number too big for long comes back as LONG_MAX and fails the upper
            // bound, one hour, which also keeps the cast to int exact.
            if (text.empty() || *end != '\0' || ms < 0 || ms > 3600000) {
                throw UsageError("--point-delay takes milliseconds, not " + text);
            }
            options.pointDelayMs = static_cast<int>(ms);
        } else if (argument == "--baud") {
            const std::string text = value();
            char* end = nullptr;
            const long baud = std::strtol(text.c_str(), &end, 10);
            // "2400x" stops at the x and is refused. 0, which linePace takes as unpaced, cannot be
            // asked for; leaving the option out does that. At the upper bound linePace still gives
            // 1000 ns a byte, so byteTime does not round down to 0.
            if (text.empty() || *end != '\0' || baud < 1 || baud > 10000000) {
                throw UsageError("--baud takes a rate from 1 to 10000000, not " + text);
            }
            options.baud = baud;
        } else if (argument == "--once") {
            options.once = true;
        } else if (!argument.empty() && argument[0] == '-') {
            // Comes after the known options and before the link path, so a mistyped option is not
            // taken for a path. A path that starts with a dash can be given as "./-name".
            throw UsageError("unknown option " + argument);
        } else if (options.linkPath.empty()) {
            options.linkPath = argument;
        } else {
            throw UsageError("one link path only");
        }
    }
    if (options.linkPath.empty()) throw UsageError("no link path");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    plotter_sim::Options options;
    try {
        // Looked for ahead of all parsing, so --help answers even beside a wrong option or with no
        // link path.
        for (int k = 1; k < argc; ++k) {
            if (std::strcmp(argv[k], "--help") == 0) {
                std::fputs(kUsage, stdout);
                return 0;
            }
            if (std::strcmp(argv[k], "--version") == 0) {
                std::printf("plotter-sim %s\n", KPX_VERSION);
                return 0;
            }
        }
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "plotter-sim: %s\n%s", error.what(), kUsage);
        return 2;
    }

    // The empty braces leave sa_flags 0, without SA_RESTART: a blocking read returns with EINTR
    // instead of resuming after the handler. SIGPIPE is ignored so that writing to a closed pipe
    // fails with an error instead of ending the process.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Being stopped by SIGTERM is a normal end with status 0; a refusal to replace a file at the
    // link path ends with 1.
    try {
        plotter_sim::runPlotterSim(options, stopSignal);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plotter-sim: error: %s\n", error.what());
        return 1;
    }
    return 0;
}
