/*
 * Judges a file by its opening bytes as Gerber, as a drill file or as neither. readFileStart loads
 * the bytes and notes whether they are the whole file; classifyFileStart then asks drillStart, and
 * goes on to firstBlockStart only when no drill sign was found. kGerber doubles as the answer
 * "nothing speaks against it", so an opening that shows neither sign falls to Gerber. Lines are
 * handled as views into the bytes read, while the text in the result is a copy that outlives them.
 */
#include "gerber/file_start.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kShown = 40;

// Zero bytes count as blank, so a file of 100 of them is taken like an empty one and stays Gerber.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string shown(std::string_view text) {
    std::string kept(text.substr(0, kShown));
    if (text.size() > kShown) kept += "...";
    return kept;
}

// "T01", or "T01C0.800" with whatever follows the size (feed and speed).
bool isToolLine(std::string_view line) {
    if (line.size() < 2 || line[0] != 'T' || !isDigit(line[1])) return false;
    std::size_t at = 1;
    while (at < line.size() && isDigit(line[at]))
        ++at;
    if (at == line.size()) return true;
    // "T12C0.8" stops at the C with a digit behind it and passes, as "T1C.8" does; "T1X5" fails.
    return line[at] == 'C' && at + 1 < line.size() && (isDigit(line[at + 1]) || line[at + 1] == '.');
}

// "X1000Y2000", "X1000" or "Y-20.5": a hole's place and nothing else.
bool isHoleLine(std::string_view line) {
    std::size_t at = 0;
    int coordinates = 0;
    // Each letter gets one turn, X before Y: "Y-20.5" skips the X turn, while "Y1X1" leaves "X1"
    // unread and fails the length test at the end.
    for (const char letter : {'X', 'Y'}) {
        if (at >= line.size() || line[at] != letter) continue;
        ++at;
        if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
        const std::size_t digits = at;
        while (at < line.size() && (isDigit(line[at]) || line[at] == '.'))
            ++at;
        if (at == digits) return false;
        ++coordinates;
    }
    return coordinates > 0 && at == line.size();
}

// The digit must follow directly, so the word "DRILL" in a comment is no D-code. The bound is
// written as at + 1 because size() - 1 would wrap around for an empty text.
bool holdsDcode(std::string_view text) {
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == 'D' && isDigit(text[at + 1])) return true;
    }
    return false;
}

// `text` points into the head that was split, so a Line must not outlive those bytes.
struct Line {
    long number;
    std::string_view text;  // trimmed
};

// The lines before the first "*" that hold anything. A line cut off by the end of what
// was read is left out: it may read otherwise in full.
std::vector<Line> linesBeforeFirstStar(std::string_view head, bool wholeFile) {
    const std::size_t star = head.find('*');
    const std::string_view before = head.substr(0, star);
    std::vector<Line> lines;
    long number = 1;
    for (std::size_t at = 0; at < before.size();) {
        const std::size_t end = before.find('\n', at);
        // Only the last piece can be cut off. A star after it, or having the whole file, proves it
        // complete.
        const bool cutOff = end == std::string_view::npos && star == std::string_view::npos &&
                            !wholeFile;
        if (cutOff) break;
        const std::string_view text =
            trimmed(before.substr(at, end == std::string_view::npos ? std::string_view::npos
                                                                    : end - at));
        if (!text.empty()) lines.push_back({number, text});
        if (end == std::string_view::npos) break;
        at = end + 1;
        ++number;
    }
    return lines;
}

FileStart drillStart(std::string_view head, bool wholeFile) {
    // Without this test "X1000Y2000\nD02*" would pass for a drill file, its first line being a
    // hole with another line after it.
    if (holdsDcode(head.substr(0, head.find('*')))) return {};
    const std::vector<Line> lines = linesBeforeFirstStar(head, wholeFile);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        FileStartKind kind = FileStartKind::kGerber;
        if (line.text == "M48") {
            kind = FileStartKind::kDrillHeader;
        } else if (isToolLine(line.text)) {
            kind = FileStartKind::kDrillTool;
        } else if (isHoleLine(line.text) && n + 1 < lines.size()) {
            // A block of plain Gerber may be "X1000Y2000" alone before its "*"; a hole is
            // followed by further lines without one.
            kind = FileStartKind::kDrillHole;
        }
        if (kind != FileStartKind::kGerber) return {kind, line.number, shown(line.text)};
    }
    return {};
}

long lineOf(std::string_view head, std::size_t at) {
    return 1 + static_cast<long>(std::count(head.begin(), head.begin() + static_cast<long>(at), '\n'));
}

FileStart firstBlockStart(std::string_view head, bool wholeFile) {
    std::size_t at = 0;
    // A byte order mark some editors put first reads as nothing.
    if (head.starts_with("\xEF\xBB\xBF")) at = 3;
    while (at < head.size() && (isBlank(head[at]) || head[at] == '*'))
        ++at;
    if (at == head.size()) return {};
    const std::size_t opening = at;
    // Starts from `opening`, since `at` has moved past the letter by the time of the last call.
    const auto notGerber = [&] {
        const std::string_view rest = head.substr(opening);
        const std::string_view text = trimmed(rest.substr(0, rest.find_first_of("*\r\n")));
        return FileStart{FileStartKind::kNotGerber, lineOf(head, opening), shown(text)};
    };
    // Has to precede the word test: "X100Y100\n" opens like a Gerber block but never ends one.
    // When only the start was read, a star may still follow, so its absence proves nothing.
    if (wholeFile && head.find('*') == std::string_view::npos) return notGerber();
    if (head[at] == '%') return {};  // extended Gerber, which the first pass names as such
    constexpr std::string_view kWords = "GDMNXYIJW";
    if (kWords.find(head[at]) == std::string_view::npos) return notGerber();
    ++at;
    while (at < head.size() && isBlank(head[at]))
        ++at;
    // The bytes end after the letter, so whether a number follows cannot be told.
    if (at == head.size()) return {};
    const char c = head[at];
    if (isDigit(c) || c == '+' || c == '-' || c == '.') return {};
    return notGerber();
}

}  // namespace

FileStart classifyFileStart(std::string_view head, bool wholeFile) {
    // The drill test goes first because "M48" also looks like a Gerber word, an M with a number,
    // and firstBlockStart could let it through.
    const FileStart drill = drillStart(head, wholeFile);
    if (drill.kind != FileStartKind::kGerber) return drill;
    return firstBlockStart(head, wholeFile);
}

FileStart readFileStart(RecordFile& file) {
    std::string head(kFileStartBytes, '\0');
    readRecords(file, 1, static_cast<std::int64_t>(kFileStartBytes / kRecordSize), head.data());
    // A negative length would become a huge size_t, hence the clamp to 0.
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(file.length, 0));
    // Records are read whole; this drops what lies past the file's end, so padding is not judged
    // as content.
    head.resize(std::min(length, kFileStartBytes));
    // Compares the uncut length: a file of exactly kFileStartBytes still counts as whole.
    return classifyFileStart(head, length <= kFileStartBytes);
}

std::string drillEvidence(const FileStart& start) {
    const std::string line = "line " + std::to_string(start.line) + " \"" + start.text + "\" ";
    switch (start.kind) {
        case FileStartKind::kDrillHeader:
            return line + "opens a drill file's header";
        case FileStartKind::kDrillTool:
            return line + "is a drill file's tool";
        case FileStartKind::kDrillHole:
            return line + "is a drill file's hole";
        case FileStartKind::kGerber:
        case FileStartKind::kNotGerber:
            break;
    }
    return "";
}
