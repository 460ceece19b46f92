/*
 * Holds the parts of a pass that lie outside its block loop: the progress figure, the test for a
 * parameter block, and the stops that end a pass with a FatalError naming the file and the step.
 * stopUnlessGerber returns when the file opens as Gerber; the other stops always throw.
 */
#include "gerber/gerber_pass.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "gerber/file_start.h"
#include "platform/error_report.h"

// Record 3 of a file of length 4095 gives 2 * 102400 / 4096 = 50. The + 1 keeps an empty file from
// dividing by zero.
double passProgress(std::int64_t readerRecord, std::int64_t fileLength) {
    return std::floor(static_cast<double>(readerRecord - 1) * 102400.0 /
                      static_cast<double>(fileLength + 1));
}

double passProgress(const GerberReader& reader) {
    return passProgress(reader.readerRecord, reader.file != nullptr ? reader.file->length : 0);
}

// The first byte that is not blank decides: "\r\n%MOIN*" is a parameter block, "X1%" is not, and
// neither is an empty or blank text.
bool isParameterBlock(const BlockText& text) {
    for (std::size_t n = 0; n < text.size; ++n) {
        const char c = text.data[n];
        if (c == '%') return true;
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') return false;
    }
    return false;
}

namespace {

// `name` as a shell takes it: as it is when it holds only what needs no quoting.
std::string shellWord(const std::string& name) {
    // An empty name is quoted too, or it would vanish from the command line. Bytes outside ASCII
    // fall in none of the ranges and lead to quotes.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '/' || c == '+';
    });
    if (plain) return name;
    std::string quoted = "'";
    for (const char c : name)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

void stopExtendedGerber(const RecordFile& file, const BlockText& text, const std::string& step) {
    // Shown as the parameter it opens: the "%" that closed the parameter before it, and
    // the line ends between, would only hide which one it is.
    std::string_view block = text.view();
    // For a text of nothing but these characters the search gives npos; the min turns that into
    // the full size, as remove_prefix must not go past the end.
    block.remove_prefix(std::min(block.find_first_not_of("%\r\n \t"), block.size()));
    constexpr std::size_t kShown = 40;
    std::string shown(block.substr(0, kShown));
    if (block.size() > kShown) shown += "...";
    throw FatalError(ErrorCode::kExtendedGerber, file.name,
                     "the block \"%" + shown +
                         "\" is a parameter of extended Gerber (RS-274X), not plain RS-274; "
                         "convert the file with kxd first: kxd " +
                         shellWord(file.name),
                     step);
}

void stopUnlessGerber(RecordFile& file, const std::string& step) {
    const FileStart start = readFileStart(file);
    if (start.kind == FileStartKind::kGerber) return;
    if (start.kind == FileStartKind::kNotGerber) {
        throw FatalError(ErrorCode::kNotGerber, file.name,
                         "line " + std::to_string(start.line) + " \"" + start.text +
                             "\" begins no Gerber block",
                         step);
    }
    // Only the three drill kinds get this far, and drillEvidence has a text for each of them.
    throw FatalError(ErrorCode::kDrillFile, file.name,
                     drillEvidence(start) +
                         "; drill files go to the drilling machine, not to film",
                     step);
}

// Must leave by the throw, as it is declared [[noreturn]]: callers have no path for a return.
void stopFileChanged(const RecordFile& file, const std::string& step) {
    throw FatalError(ErrorCode::kFileChanged, file.name, "", step);
}

void stopNumberTooLarge(const RecordFile& file, const std::string& step) {
    throw FatalError(ErrorCode::kNumberTooLarge, file.name, "", step);
}
