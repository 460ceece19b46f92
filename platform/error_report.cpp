/*
 * Turns an error code and its circumstances into an exception, and later into one line of text for
 * the operator. The constructor and the report line both look the code up in one constant table,
 * so the exception's what() and the printed text agree. Subject and reason are stored raw and are
 * escaped only when the line is built.
 */
#include "platform/error_report.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/utf8.h"

namespace {

struct ErrorRow {
    ErrorCode code;
    ErrorText text;
};

// The numbers shown to the operator are written out here and do not follow from the enum's values:
// kCannotOpen is 0 in the enum but is reported as 1. Each code needs a row with a number of its
// own, other than the fallback 99.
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
    ErrorRow{ErrorCode::kFileChanged, {13, "changed while it was read:"}},
    ErrorRow{ErrorCode::kExtendedGerber, {14, "extended Gerber in"}},
    ErrorRow{ErrorCode::kDrillFile, {15, "an Excellon drill file, not Gerber:"}},
    ErrorRow{ErrorCode::kNotGerber, {16, "no Gerber in"}},
    ErrorRow{ErrorCode::kBoardJob, {17, "bad board job:"}},
};

// A name typed by the operator or taken from a file may hold any byte; the report
// goes to a terminal, so nothing of it may act there: control bytes (C0, DEL and the
// C1 controls U+0080..U+009F, which some terminals take as escapes) and bytes that are
// not well-formed UTF-8 are shown as \xNN. Well-formed text stays as it is.
std::string printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    const auto escape = [&](unsigned char c) {
        shown += "\\x";
        // The unsigned parameter keeps both indexes within 0 to 15; 0x1B gives "1" and "B".
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c < 32 || c == 127) {
                escape(c);
            } else {
                shown += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        const std::size_t length = utf8Length(text, at);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, so C2 9B is escaped while C2 A0, the
        // no-break space, passes. Testing the length first ensures that a second byte exists.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || c1) {
            // After a malformed byte only that byte is skipped, so C3 followed by "(" gives \xC3
            // and then a plain "(".
            const std::size_t bad = length == 0 ? 1 : length;
            for (std::size_t n = 0; n < bad; ++n)
                escape(static_cast<unsigned char>(text[at + n]));
            at += bad;
        } else {
            shown.append(text, at, length);
            at += length;
        }
    }
    return shown;
}

}  // namespace

ErrorText errorText(ErrorCode code) {
    for (const ErrorRow& row : kErrorTable) {
        if (row.code == code) return row.text;
    }
    // Reached only when no row matches.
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
    // An empty part is left out together with its quotes, colon or brackets.
    if (!error.subject.empty()) line += " \"" + printable(error.subject) + "\"";
    if (!error.reason.empty()) line += ": " + printable(error.reason);
    if (!error.step.empty()) line += " (" + error.step + ")";
    return line;
}
