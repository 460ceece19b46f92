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
#include <string>
#include <string_view>

#include "platform/console.h"

struct ProgramInfo {
    std::string_view name;   // "kpx" or "ktx"
    std::string_view usage;  // what --help prints after the first line
};

// The one argument both programs take besides --help and --version: a board job, a
// name ending in ".job" (kxd writes "board.job"). Any other name is refused as a
// usage error rather than read, so a PCB or Gerber file given by mistake is never
// taken for the job.
bool namesBoardJob(std::string_view argument);

// Handles --help and --version (exit status 0) and refuses any argument but one board
// job (2); otherwise starts the console on standard input and output, runs `run` with
// the board job's name ("" without one) and returns its exit status, or 1 after an
// error report.
int runProgram(const ProgramInfo& info, int argc, char** argv,
               const std::function<int(Console&, const std::string& boardJob)>& run);
