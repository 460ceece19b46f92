// The reports kxd makes about an extended Gerber file: errors that stop the
// conversion and warnings about what it passed over, each naming the file, the line
// and column where the command begins, and the command itself:
//
//   kxd: top.gbr:12:1: error: unknown aperture template "Q" in %ADD10Q,1*%
//
// A warning of one kind is shown at its first place; the later ones are counted and
// their number is given once the file is read, so a file with a fault on every block
// still gives a short report.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

struct SourcePlace {
    long line = 1;
    long column = 1;
};

// An input fault: kxd stops, writes nothing, and exits with status 1.
struct ImportError : std::runtime_error {
    explicit ImportError(const std::string& report) : std::runtime_error(report) {}
};

struct Diagnostics {
    std::string fileName;         // as given on the command line
    bool lenient = false;         // --lenient: faults that can be passed over warn instead
    bool quiet = false;           // set while a step and repeat block is read again
    std::ostream* out = nullptr;  // where warnings go (standard error in kxd)
    struct Repeats {
        long count = 0;
        SourcePlace first;
    };
    std::map<std::string, Repeats, std::less<>> warned;  // by kind
    long warnings = 0;                                   // all of them, repeats included
};

// Text from a file as kxd shows it, on a terminal or in its lists: control characters
// and bytes outside printable ASCII as \xNN, so that none of it acts on the operator's
// terminal (escape sequences, the C1 codes) or breaks a line.
std::string shownText(std::string_view text);

// The command as a report shows it: at most 60 characters, escaped as shownText.
std::string shownCommand(std::string_view command);

// Throws ImportError with the report line for `place` and `command` (which may be
// empty when the fault is not one command's). The message may quote the file: it is
// shown as shownText, as the command is.
[[noreturn]] void fail(const Diagnostics& diagnostics, SourcePlace place, std::string_view command,
                       const std::string& message);

// Reports a warning of `kind` at its first place; later ones of the kind are counted.
void warn(Diagnostics& diagnostics, SourcePlace place, std::string_view command,
          std::string_view kind, const std::string& message);

// A fault that kxd can pass over (an unknown command, a malformed one that changes no
// image): an error, or a warning under --lenient.
void passOver(Diagnostics& diagnostics, SourcePlace place, std::string_view command,
              std::string_view kind, const std::string& message);

// Reports how many more warnings of each kind came after the first.
void reportRepeatedWarnings(Diagnostics& diagnostics);
