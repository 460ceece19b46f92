// The entry of kpx and ktx: the command line, the console, and the one way out.
//
// Whatever ends the run (its normal end, an error report, an exception) passes
// through here: the terminal is restored first, then the run's summary, when it left
// one in console.summary, goes to standard output as one line ("ktx: wrote ..."), an
// error becomes the one report line on standard error (error_report.h) and a non-zero
// exit status, and an ending signal held back during a plot ends the program by that
// signal (ending_signals.h), after the summary the plot left of what went to film.
#pragma once

#include <functional>
#include <string_view>

#include "platform/console.h"

struct ProgramInfo {
    std::string_view name;   // "kpx" or "ktx"
    std::string_view usage;  // what --help prints after the first line
};

// Handles --help and --version (exit status 0) and refuses any other argument (2);
// otherwise starts the console on standard input and output, runs `run` and returns
// its exit status, or 1 after an error report.
int runProgram(const ProgramInfo& info, int argc, char** argv,
               const std::function<int(Console&)>& run);
