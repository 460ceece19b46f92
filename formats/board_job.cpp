/*
 * Turns a board job's text into a BoardJob and back, and carries file names between the job's
 * folder and the current directory. Reading goes from loadBoardJob, which gathers the file's
 * bytes, to readBoardJob, which splits the lines and keeps the rules that span several of them,
 * and on to readLayerKey, which checks one value. Problems travel up as text, empty for success,
 * until loadBoardJob throws them as a FatalError. Writing goes through boardJobText, and the
 * caller must commit the ReplacementFile that writeBoardJob hands back. Both directions share
 * kToggles, so a word is read and written with the same value.
 */
#include "formats/board_job.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/error_report.h"
#include "platform/record_file.h"

namespace {

constexpr std::string_view kFirstLine = "BOARD JOB 1";
constexpr std::size_t kLargestBoardJob = 1 << 20;

// The result is a view into the caller's text and lives no longer than that text does. Dropping
// '\r' is what lets a job with CR LF line ends read like one with LF.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The whole text must be the number: "1in" stops at the "i", so end is not last and nothing comes
// back. from_chars also takes "inf" and "nan", which the isfinite test turns away.
std::optional<float> numberOf(std::string_view text) {
    float value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string numberText(float value) {
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), result.ptr);
}

// A two-way option and the words kpx's editor shows for its values 0 and 1.
struct Toggle {
    std::string_view key;
    float BoardPlotOptions::*field;
    std::string_view whenZero;
    std::string_view otherwise;
};

// The word for 0 differs from row to row: "yes" is 0 for hole-in-pad and wait but 1 for mirror.
// The order of the rows is the order boardJobText writes them in.
constexpr std::array kToggles{
    Toggle{"mirror", &BoardPlotOptions::mirror, "no", "yes"},
    Toggle{"hole-in-pad", &BoardPlotOptions::holeInPad, "yes", "no"},
    Toggle{"quality", &BoardPlotOptions::quality, "final", "normal"},
    Toggle{"wait", &BoardPlotOptions::waitAtPlotter, "yes", "no"},
};

// The keys of a layer, in the order they are written.
constexpr std::array<std::string_view, 12> kLayerKeys{
    "plot",    "translate", "list", "mirror",     "x-offset",    "y-offset",
    "hole-in-pad", "quality", "wait", "dcode-file", "date-format", "plot-time"};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Reads one key of a layer into it; gives the problem, or an empty text.
std::string readLayerKey(std::string_view key, std::string_view value, BoardLayer& layer) {
    BoardPlotOptions& options = layer.options;
    for (const Toggle& toggle : kToggles) {
        if (key != toggle.key) continue;
        if (value == toggle.whenZero) {
            options.*toggle.field = 0;
        } else if (value == toggle.otherwise) {
            options.*toggle.field = 1;
        } else {
            return quoted(key) + " is " + std::string(toggle.whenZero) + " or " +
                   std::string(toggle.otherwise) + ", not " + quoted(value);
        }
        return "";
    }
    if (key == "plot" || key == "translate") {
        if (value.empty()) return quoted(key) + " names no file";
        (key == "plot" ? layer.plotFile : layer.translateFile) = value;
        return "";
    }
    if (key == "plot-time") {
        layer.plotTime = value;
        return "";
    }
    // Parsed once for the numeric keys below; each of them reports a missing number in its own
    // words.
    const std::optional<float> number = numberOf(value);
    if (key == "x-offset" || key == "y-offset") {
        if (!number) return quoted(key) + " is a number of inches, not " + quoted(value);
        (key == "x-offset" ? options.xOffsetInch : options.yOffsetInch) = *number;
        return "";
    }
    // False also when there is no number, so the range tests below stop at !whole before they read
    // *number. For "1.5" floor gives 1, which differs; "1e1" is 10 and passes.
    const bool whole = number && *number == std::floor(*number);
    if (key == "list") {
        if (!whole || *number < 1 || *number > 16)
            return "\"list\" is a row of the plot-file list, 1 to 16, not " + quoted(value);
        layer.listRow = static_cast<int>(*number);
        return "";
    }
    if (key == "dcode-file") {
        if (!whole || *number < 1 || *number > 16)
            return "\"dcode-file\" is a D-code file's number, 1 to 16, not " + quoted(value);
        options.dcodeFileNumber = *number;
        return "";
    }
    if (key == "date-format") {
        if (!number || (*number != 1 && *number != 10 && *number != 100 && *number != 1000))
            return "\"date-format\" is a divisor, 1, 10, 100 or 1000, not " + quoted(value);
        options.coordinateDivisor = *number;
        return "";
    }
    return "unknown key " + quoted(key);
}

}  // namespace

std::string readBoardJob(std::string_view text, const std::string& name, BoardJob& job) {
    // Filled here and moved into job only at the very end, so a problem on any line leaves the
    // caller's job as it was.
    BoardJob read;
    std::set<std::string_view> keysOfLayer;
    std::array<int, 17> layerOnRow{};  // the line that listed a layer there; by row
    bool started = false;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a closing line feed the rest of the text is the last line, and removing all of
        // it ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        // Tested before blank and "#" lines are passed over, so the heading must be the very first
        // line.
        if (!started) {
            if (line != kFirstLine) return where + "it does not begin \"BOARD JOB 1\"";
            started = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : trimmed(line.substr(space));
        if (key == "layer") {
            // The keys of a layer may come in any order, so a missing "plot" shows only when the
            // next layer begins. The last layer gets the same check after the loop.
            if (!read.layers.empty() && read.layers.back().plotFile.empty())
                return where + "the layer before names no \"plot\" file";
            if (value.empty()) return where + "\"layer\" names no function";
            read.layers.emplace_back().function = value;
            keysOfLayer.clear();
            continue;
        }
        if (key == "board") {
            if (!read.layers.empty()) return where + "\"board\" comes before the first layer";
            read.name = value;
            continue;
        }
        if (read.layers.empty()) return where + quoted(key) + " before the first \"layer\"";
        // Only known keys go into the set; an unknown one passes on to readLayerKey, which reports
        // it.
        const auto known = std::find(kLayerKeys.begin(), kLayerKeys.end(), key);
        if (known != kLayerKeys.end() && !keysOfLayer.insert(*known).second)
            return where + quoted(key) + " is given twice in one layer";
        BoardLayer& layer = read.layers.back();
        const std::string problem = readLayerKey(key, value, layer);
        if (!problem.empty()) return where + problem;
        if (key == "list") {
            // listRow is 1 to 16 by now, so it indexes the 17 entries directly and entry 0 stays
            // unused. Lines count from 1, so a 0 here means the row is still free. Unlike
            // keysOfLayer, this array is not cleared at a new layer, because a row belongs to one
            // layer of the whole job.
            int& earlier = layerOnRow[static_cast<std::size_t>(layer.listRow)];
            if (earlier != 0) {
                return where + "row " + std::to_string(layer.listRow) +
                       " of the list is given to two layers (the other on line " +
                       std::to_string(earlier) + ")";
            }
            earlier = number;
        }
    }
    // Reached only with an empty text: any first line has either started the job or returned a
    // problem.
    if (!started) return name + ": empty; a board job begins \"BOARD JOB 1\"";
    if (!read.layers.empty() && read.layers.back().plotFile.empty())
        return name + ": the last layer names no \"plot\" file";
    job = std::move(read);
    return "";
}

BoardJob loadBoardJob(const std::string& name) {
    const std::string step = "reading the board job";
    RecordFile file = openRecordFile(name, step);
    // Checked before the loop, so an oversized file is not gathered in memory first. A length of
    // exactly 1048576 bytes still passes.
    if (file.length > static_cast<std::int64_t>(kLargestBoardJob))
        throw FatalError(ErrorCode::kBoardJob, name, "larger than 1 MB", step);
    std::string text;
    char record[kRecordSize];
    for (std::int64_t number = 1; !recordPastEnd(file, number); ++number) {
        readRecord(file, number, record);
        // The last record may belong to the file only in part: with a length of one record and 5
        // bytes, the second turn finds left = 5 and appends just those.
        const std::int64_t left = file.length - (number - 1) * kRecordSize;
        text.append(record, static_cast<std::size_t>(std::min<std::int64_t>(left, kRecordSize)));
    }
    BoardJob job;
    const std::string problem = readBoardJob(text, name, job);
    if (!problem.empty()) throw FatalError(ErrorCode::kBoardJob, name, problem, step);
    return job;
}

std::string boardJobText(const BoardJob& job) {
    std::string text = std::string(kFirstLine) + "\n";
    if (!job.name.empty()) text += "board " + job.name + "\n";
    for (const BoardLayer& layer : job.layers) {
        const BoardPlotOptions& options = layer.options;
        text += "\nlayer " + layer.function + "\n";
        text += "plot " + layer.plotFile + "\n";
        // An empty name and row 0 are left out because readLayerKey refuses "translate" without a
        // value and "list 0". A missing key reads back as that same empty name or 0.
        if (!layer.translateFile.empty()) text += "translate " + layer.translateFile + "\n";
        if (layer.listRow != 0) text += "list " + std::to_string(layer.listRow) + "\n";
        for (const Toggle& toggle : kToggles) {
            // Puts the offsets between "mirror" and "hole-in-pad", as kLayerKeys orders them.
            // Reading does not depend on this order.
            if (toggle.key == "hole-in-pad") {
                text += "x-offset " + numberText(options.xOffsetInch) + "\n";
                text += "y-offset " + numberText(options.yOffsetInch) + "\n";
            }
            text += std::string(toggle.key) + " " +
                    std::string(options.*toggle.field == 0 ? toggle.whenZero : toggle.otherwise) +
                    "\n";
        }
        text += "dcode-file " + numberText(options.dcodeFileNumber) + "\n";
        text += "date-format " + numberText(options.coordinateDivisor) + "\n";
        if (!layer.plotTime.empty()) text += "plot-time " + layer.plotTime + "\n";
    }
    return text;
}

ReplacementFile writeBoardJob(const std::string& name, const BoardJob& job) {
    ReplacementFile file = beginReplacement(name, "writing the board job");
    writeLines(file, boardJobText(job));
    return file;
}

std::string boardJobFolder(const std::string& jobFile) {
    const std::filesystem::path folder = std::filesystem::path(jobFile).parent_path();
    return folder.empty() ? "." : folder.string();
}

std::string fromBoardJob(const std::string& jobFile, const std::string& name) {
    const std::filesystem::path path(name);
    if (path.is_absolute()) return name;
    const std::string folder = boardJobFolder(jobFile);
    if (folder == ".") return name;
    // "./out/board.job" and "top.274" join to "./out/top.274", which normalizes to "out/top.274".
    return (std::filesystem::path(folder) / path).lexically_normal().string();
}

std::string intoBoardJob(const std::string& jobFile, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Works on the names alone, so the file need not exist. Both sides are made absolute and
    // normalized in the same way, or lexically_relative could not compare them.
    const fs::path file = fs::absolute(fs::path(name), error).lexically_normal();
    const fs::path folder = fs::absolute(fs::path(boardJobFolder(jobFile)), error).lexically_normal();
    if (error) return name;
    const fs::path relative = file.lexically_relative(folder);
    // Compares the whole first part of the path, so a file named "..x" still counts as inside.
    // From folder /w/out, /w/other/top.274 is "../other/top.274" and is therefore given as
    // /w/other/top.274.
    if (relative.empty() || *relative.begin() == "..") return file.string();
    return relative.string();
}
