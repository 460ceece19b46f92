#include "importer/reading/drill_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "importer/reading/comma_fields.h"

namespace {

constexpr std::int64_t kChunkRecords = 64;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The words of `text`; false when it holds something that is no letter with a number.
bool splitWords(std::string_view text, std::vector<DrillWord>& words) {
    words.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        if (!isLetter(text[at])) return false;
        const char letter = text[at++];
        const std::size_t start = at;
        while (at < text.size() &&
               (isDigit(text[at]) || text[at] == '.' || text[at] == '+' || text[at] == '-'))
            ++at;
        words.push_back({letter, text.substr(start, at - start)});
    }
    return true;
}

// A whole number of digits alone; -1 when it is not one.
long wholeNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 6) return -1;
    long value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A plain decimal number ("0.800", ".864", "1"), as tool sizes are written.
bool decimalNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    return error == std::errc() && end == last && std::isfinite(value);
}

// "00.0000": the digits before and after the point.
bool digitPattern(std::string_view text, int& integer, int& decimal) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || text.empty()) return false;
    for (const char c : text) {
        if (c != '0' && c != '.') return false;
    }
    integer = static_cast<int>(point);
    decimal = static_cast<int>(text.size() - point - 1);
    return integer + decimal > 0 && integer <= 6 && decimal <= 6;
}

}  // namespace

void DrillReader::open(RecordFile file) {
    *this = DrillReader{};
    file_ = std::move(file);
}

bool DrillReader::readLine(const Diagnostics& diagnostics) {
    line_.clear();
    bool any = false;
    for (;;) {
        if (at_ == chunkLength_) {
            if (recordPastEnd(file_, nextRecord_)) break;
            if (chunk_.empty())
                chunk_.resize(static_cast<std::size_t>(kChunkRecords) * kRecordSize);
            const std::int64_t first = nextRecord_;
            readRecords(file_, first, kChunkRecords, chunk_.data());
            nextRecord_ += kChunkRecords;
            const std::int64_t start = (first - 1) * kRecordSize;
            chunkLength_ = static_cast<std::size_t>(
                std::min<std::int64_t>(file_.length - start, kChunkRecords * kRecordSize));
            at_ = 0;
            continue;
        }
        const char c = chunk_[at_++];
        if (c == '\n' && lastWasReturn_) {
            lastWasReturn_ = false;
            continue;
        }
        lastWasReturn_ = c == '\r';
        any = true;
        if (c == '\n' || c == '\r') break;
        if (line_.size() >= kLongestDrillLine) {
            fail(diagnostics, {lineNumber_ + 1, 1}, "",
                 "a line longer than " + std::to_string(kLongestDrillLine) +
                     " characters: a drill file has a command a line");
        }
        line_.push_back(c);
    }
    if (!any) return false;
    ++lineNumber_;
    return true;
}

bool DrillReader::next(DrillCommand& command, Diagnostics& diagnostics) {
    command = DrillCommand{};
    for (;;) {
        if (repeatsLeft_ > 0) {
            --repeatsLeft_;
            position_.x += repeatStep_.x;
            position_.y += repeatStep_.y;
            command.kind = DrillCommandKind::kHole;
            command.to = position_;
            command.place = place();
            return true;
        }
        if (ended_ || !readLine(diagnostics)) return false;
        command.place = place();
        std::string_view text = line_;
        const std::size_t comment = text.find(';');
        if (comment != std::string_view::npos) {
            // Altium and Protel say the number format in a note of the header.
            const std::string_view note = trimmed(text.substr(comment + 1));
            int integer = 0, decimal = 0;
            if (note.starts_with("FILE_FORMAT=") && note.size() == 15 && isDigit(note[12]) &&
                note[13] == ':' && isDigit(note[14])) {
                integer = note[12] - '0';
                decimal = note[14] - '0';
                inchDigits_[0] = metricDigits_[0] = integer;
                inchDigits_[1] = metricDigits_[1] = decimal;
            }
            text = text.substr(0, comment);
        }
        text = trimmed(text);
        if (text.empty()) continue;
        const bool gave = inHeader_ ? headerLine(text, command, diagnostics)
                                    : bodyLine(text, command, diagnostics);
        if (gave) return true;
    }
}

void DrillReader::passOverLine(Diagnostics& diagnostics, std::string_view kind,
                               const std::string& message) {
    passOver(diagnostics, place(), line_, kind, message);
}

void DrillReader::setMetric(bool metric) {
    metric_ = metric;
}

double DrillReader::toolDiameter(const ToolSize& size) const {
    const bool metric = size.stated ? size.metric : metric_;
    return size.value * (metric ? 10000.0 / 25.4 : 10000.0);
}

bool DrillReader::length(std::string_view number, double& tenths, Diagnostics& diagnostics) {
    double value = 0;
    bool tooLong = false;
    bool hasPoint = false;
    if (!coordinateValue(number, integerDigits(), decimalDigits(), zeros_, value, tooLong,
                         hasPoint) ||
        !std::isfinite(value)) {
        passOverLine(diagnostics, "drill coordinate",
                     "\"" + std::string(number) + "\" is not a coordinate");
        return false;
    }
    if (tooLong) {
        warn(diagnostics, place(), line_, "drill coordinate digits",
             "\"" + std::string(number) + "\" has more digits than the format " +
                 std::to_string(integerDigits()) + "." + std::to_string(decimalDigits()) +
                 " holds: read as the zeros say");
    }
    tenths = value * tenthMilsPerUnit();
    return true;
}

bool DrillReader::unitStatement(std::string_view text, Diagnostics& diagnostics) {
    const std::vector<std::string_view> fields = commaFields(text);
    const bool metric = fields[0] == "METRIC";
    setMetric(metric);
    unitsStated_ = true;
    for (std::size_t n = 1; n < fields.size(); ++n) {
        const std::string_view field = fields[n];
        int integer = 0, decimal = 0;
        if (field == "LZ" || field == "TZ") {
            zerosStated_ = true;
            // LZ keeps the leading zeros, so it is the trailing ones that are left out.
            zeros_ = field == "LZ" ? ZeroOmission::kTrailing : ZeroOmission::kLeading;
        } else if (digitPattern(field, integer, decimal)) {
            integerDigits() = integer;
            decimalDigits() = decimal;
        } else {
            passOverLine(diagnostics, "drill unit statement",
                         "\"" + std::string(field) + "\" is neither LZ, TZ nor digits like " +
                             (metric ? "000.000" : "00.0000"));
        }
    }
    return false;
}

bool DrillReader::toolWord(std::string_view text, DrillCommand& command, Diagnostics& diagnostics,
                           bool select) {
    std::vector<DrillWord>& words = words_;
    long tool = -1;
    if (splitWords(text, words) && !words.empty()) tool = wholeNumber(words[0].number);
    if (tool < 0 || tool > 9999) {
        passOverLine(diagnostics, "drill tool", "a tool is T and its number, up to 9999");
        return false;
    }
    bool sized = false;
    ToolSize size;
    for (std::size_t n = 1; n < words.size(); ++n) {
        const DrillWord& word = words[n];
        if (word.letter == 'C') {
            double value = 0;
            if (!decimalNumber(word.number, value) || value <= 0) {
                passOverLine(diagnostics, "drill tool size",
                             "\"" + std::string(word.number) + "\" is no tool size");
                return false;
            }
            size = {value, unitsStated_, metric_};
            sized = true;
        } else if (std::string_view("FSBHZN").find(word.letter) == std::string_view::npos) {
            passOverLine(diagnostics, "drill tool",
                         std::string("a tool's ") + word.letter +
                             " is not read (C is its size; F, S, B, "
                             "H, Z and N are the machine's)");
            return false;
        }
    }
    if (sized) {
        if (tool == 0) {
            // To the drilling machine T0 unloads the tool; a file that sizes it drills
            // with it (a board's smallest, laser drilled vias).
            warn(diagnostics, place(), line_, "drill tool zero",
                 "T0 is given a size: read as a tool of its own");
        }
        tools_[static_cast<int>(tool)] = size;
    }
    if (!select) return false;
    tool_ = static_cast<int>(tool);
    command.kind = DrillCommandKind::kToolSelection;
    command.tool = tool_;
    const auto found = tools_.find(tool_);
    command.diameter = found == tools_.end() ? 0 : toolDiameter(found->second);
    return true;
}

bool DrillReader::headerLine(std::string_view text, DrillCommand& command,
                             Diagnostics& diagnostics) {
    if (text == "%" || text == "M95") {
        inHeader_ = false;
        return false;
    }
    const std::string_view head = text.substr(0, text.find(','));
    if (head == "INCH" || head == "METRIC") return unitStatement(text, diagnostics);
    if (text == "LZ" || text == "TZ") {
        zerosStated_ = true;
        zeros_ = text == "LZ" ? ZeroOmission::kTrailing : ZeroOmission::kLeading;
        return false;
    }
    if (text == "M71" || text == "M72") {
        setMetric(text == "M71");
        unitsStated_ = true;
        return false;
    }
    if (text == "ICI" || text == "ICI,ON" || text == "ICI,OFF") {
        incremental_ = text != "ICI,OFF";
        return false;
    }
    if (text == "G90" || text == "G91") {
        incremental_ = text == "G91";
        return false;
    }
    if (text == "FMAT,2" || text == "VER,1" || text == "VER,2" || text == "M48") return false;
    if (text == "FMAT,1") {
        warn(diagnostics, place(), line_, "drill format 1",
             "the commands of format 1 are read as those of format 2");
        return false;
    }
    // The machine's own settings, which change no hole: tool detection, automatic tool
    // change, feeds, the operator's stops and the resets of its counters.
    static constexpr std::string_view kMachine[] = {"DETECT", "ATC",  "AFS",   "BLKD", "SBK",
                                                    "SG",     "TCST", "OSTOP", "R"};
    for (const std::string_view setting : kMachine) {
        if (head == setting) return false;
    }
    if (text[0] == 'T' && text.size() > 1 && isDigit(text[1]))
        return toolWord(text, command, diagnostics, false);
    passOverLine(diagnostics, "drill header", "a line of the header that kxd does not read");
    return false;
}

bool DrillReader::bodyLine(std::string_view text, DrillCommand& command, Diagnostics& diagnostics) {
    if (text == "%") return false;  // the rewind stop after the header
    if (text[0] == 'T' && text.size() > 1 && isDigit(text[1]))
        return toolWord(text, command, diagnostics, true);
    if (text[0] == 'M') {
        std::size_t end = 1;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        const long code = wholeNumber(text.substr(1, end - 1));
        switch (code) {
            case 48:
                inHeader_ = true;
                return false;
            case 0:
            case 30:
                ended_ = true;
                command.kind = DrillCommandKind::kEnd;
                return true;
            case 71:
            case 72:
                setMetric(code == 71);
                return false;
            case 15:
                toolDown_ = true;
                return false;
            case 16:
            case 17:
                toolDown_ = false;
                return false;
            case 45:  // messages for the operator
            case 47:
            case 95:  // an end of header without one
                return false;
            default:
                passOverLine(diagnostics, "drill M code",
                             "M" + std::string(text.substr(1, end - 1)) + " is not read");
                return false;
        }
    }
    std::vector<DrillWord>& words = words_;
    if (!splitWords(text, words)) {
        passOverLine(diagnostics, "drill line", "a line that kxd does not read");
        return false;
    }
    if (words[0].letter == 'R') {
        const long count = wholeNumber(words[0].number);
        if (count < 1 || count > kMostRepeats || routing_) {
            passOverLine(
                diagnostics, "drill repeat",
                routing_ ? "a repeat of holes while routing"
                         : "a repeat is R and a count from 1 to " + std::to_string(kMostRepeats));
            return false;
        }
        if (repeatsMade_ + count > kMostRepeats) {
            passOverLine(diagnostics, "drill repeat",
                         "the repeats would make more than " + std::to_string(kMostRepeats) +
                             " holes in all");
            return false;
        }
        DrillPoint step;
        for (std::size_t n = 1; n < words.size(); ++n) {
            const DrillWord& word = words[n];
            double value = 0;
            if (word.letter != 'X' && word.letter != 'Y') {
                passOverLine(diagnostics, "drill repeat", "a repeat's steps are X and Y");
                return false;
            }
            if (!length(word.number, value, diagnostics)) return false;
            (word.letter == 'X' ? step.x : step.y) = value;
        }
        repeatsLeft_ = count;
        repeatsMade_ += count;
        repeatStep_ = step;
        return false;
    }
    // The coordinates before G85 and after it, each axis that is given.
    struct Given {
        bool x = false, y = false;
        double xValue = 0, yValue = 0;
    };
    Given given[2];
    int set = 0;
    bool slot = false;
    bool zeroSet = false;
    for (const DrillWord& word : words) {
        if (word.letter == 'X' || word.letter == 'Y') {
            double value = 0;
            if (!length(word.number, value, diagnostics)) return false;
            Given& g = given[set];
            if (word.letter == 'X') {
                g.x = true;
                g.xValue = value;
            } else {
                g.y = true;
                g.yValue = value;
            }
            continue;
        }
        const long code = word.letter == 'G' ? wholeNumber(word.number) : -1;
        switch (code) {
            case 0:  // to the start of a routed path, the tool up
                routing_ = true;
                toolDown_ = false;
                break;
            case 1:  // a straight move of the path
                routing_ = true;
                break;
            case 5:  // drilling again
            case 81:
                routing_ = false;
                toolDown_ = false;
                break;
            case 40:  // the cutter's offset from the path: the path is plotted as written
            case 41:
            case 42:
                break;
            case 85:
                if (set == 1) {
                    passOverLine(diagnostics, "drill slot", "two G85 in one slot");
                    return false;
                }
                slot = true;
                set = 1;
                break;
            case 90:
            case 91:
                incremental_ = code == 91;
                break;
            case 93:
                zeroSet = true;
                break;
            default:
                passOverLine(diagnostics, "drill code",
                             std::string(1, word.letter) + std::string(word.number) +
                                 " is not read" +
                                 (code == 2 || code == 3 ? " (arcs of a routed path)" : ""));
                return false;
        }
    }
    const auto reached = [&](const Given& g, DrillPoint from) {
        DrillPoint point = from;
        if (incremental_) {
            point.x += g.xValue;
            point.y += g.yValue;
        } else {
            if (g.x) point.x = g.xValue + zero_.x;
            if (g.y) point.y = g.yValue + zero_.y;
        }
        return point;
    };
    if (zeroSet) {
        // The zero set: later coordinates are measured from here.
        zero_ = {given[0].xValue, given[0].yValue};
        return false;
    }
    const bool moves = given[0].x || given[0].y;
    if (slot) {
        const DrillPoint from = reached(given[0], position_);
        const DrillPoint to = reached(given[1], from);
        position_ = to;
        command.kind = DrillCommandKind::kSlot;
        command.from = from;
        command.to = to;
        return true;
    }
    if (!moves) return false;
    const DrillPoint from = position_;
    position_ = reached(given[0], position_);
    if (!routing_) {
        command.kind = DrillCommandKind::kHole;
        command.to = position_;
        return true;
    }
    if (!toolDown_) return false;
    command.kind = DrillCommandKind::kSlot;
    command.from = from;
    command.to = position_;
    return true;
}

std::string DrillReader::unitsText() const {
    return metric_ ? "millimetre" : "inch";
}

std::string DrillReader::formatText() const {
    std::string text = std::to_string(integerDigits()) + "." + std::to_string(decimalDigits());
    if (!zerosStated_) return text + ", zeros not stated: leading ones taken as left out";
    return text + (zeros_ == ZeroOmission::kTrailing ? ", leading zeros kept (LZ)"
                                                     : ", trailing zeros kept (TZ)");
}
