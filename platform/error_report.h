// Fatal errors and the one-line report that ends a program.
//
// Library code never exits: it throws FatalError with what it knows (the error,
// the file or device concerned, the system's reason, the step that was running).
// Only the program's entry (program_main.h) catches it, restores the terminal and
// writes the report line to standard error:
//
//   ktx: error 1: cannot open "ktx.inf": No such file or directory (loading the D-code shapes)
#pragma once

#include <stdexcept>
#include <string>

enum class ErrorCode {
    kCannotOpen,
    kCannotRead,
    kCannotWrite,
    kTooFewItems,
    kNumberTooLarge,
    kDivisionByZero,
    kKeyboardEnded,
    kDeviceNoAnswer,
    kBytesDropped,
    kTerminal,
    kInternal,
    kNoApertureClass,
    kFileChanged,
    kExtendedGerber,
    kDrillFile,
    kNotGerber,
    kBoardJob,
};

// The number and text that the report shows for a code; one table for both programs.
struct ErrorText {
    int number;
    const char* text;
};
ErrorText errorText(ErrorCode code);

struct FatalError : std::runtime_error {
    FatalError(ErrorCode code, std::string subject, std::string reason, std::string step);

    ErrorCode code;
    std::string subject;  // file or device name; empty when none applies
    std::string reason;   // the system's reason or further detail; may be empty
    std::string step;     // what the program was doing; may be empty
};

// A FatalError for a failed system call: the reason is strerror(errnum).
FatalError systemError(ErrorCode code, const std::string& subject, int errnum,
                       const std::string& step);

// The report line without its line end, for example
// `kpx: error 7: keyboard input ended (editing the plot files)`.
std::string errorReportLine(const std::string& program, const FatalError& error);
