#include "platform/error_report.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

struct ErrorRow {
    ErrorCode code;
    ErrorText text;
};

constexpr std::array kErrorTable{
    ErrorRow{ErrorCode::kCannotOpen, {1, "cannot open"}},
    ErrorRow{ErrorCode::kCannotRead, {2, "cannot read"}},
    ErrorRow{ErrorCode::kCannotWrite, {3, "cannot write"}},
    ErrorRow{ErrorCode::kTooFewItems, {4, "too few items in"}},
    ErrorRow{ErrorCode::kNumberTooLarge, {5, "number too large in"}},
    ErrorRow{ErrorCode::kDivisionByZero, {6, "division by zero"}},
    ErrorRow{ErrorCode::kKeyboardEnded, {7, "keyboard input ended"}},
    ErrorRow{ErrorCode::kDeviceNoAnswer, {8, "the plotter does not answer on"}},
    ErrorRow{ErrorCode::kBytesDropped, {9, "bytes were dropped on"}},
    ErrorRow{ErrorCode::kTerminal, {10, "terminal failure on"}},
    ErrorRow{ErrorCode::kInternal, {11, "internal failure"}},
    ErrorRow{ErrorCode::kNoApertureClass, {12, "no aperture class for"}},
};

// A name typed by the operator or taken from a file may hold any byte; the report
// goes to a terminal, so control bytes are shown as \xNN instead of acting.
std::string printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const unsigned char c : text) {
        if (c < 32 || c == 127) {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace

ErrorText errorText(ErrorCode code) {
    for (const ErrorRow& row : kErrorTable) {
        if (row.code == code) return row.text;
    }
    return {99, "unknown error"};
}

FatalError::FatalError(ErrorCode code, std::string subject, std::string reason, std::string step)
    : std::runtime_error(errorText(code).text),
      code(code),
      subject(std::move(subject)),
      reason(std::move(reason)),
      step(std::move(step)) {}

FatalError systemError(ErrorCode code, const std::string& subject, int errnum,
                       const std::string& step) {
    return FatalError(code, subject, std::strerror(errnum), step);
}

std::string errorReportLine(const std::string& program, const FatalError& error) {
    const ErrorText text = errorText(error.code);
    std::string line = program + ": error " + std::to_string(text.number) + ": " + text.text;
    if (!error.subject.empty()) line += " \"" + printable(error.subject) + "\"";
    if (!error.reason.empty()) line += ": " + error.reason;
    if (!error.step.empty()) line += " (" + error.step + ")";
    return line;
}
