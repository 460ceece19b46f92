/*
 * Turns kxd's command line into a KxdOptions, or into the text of the first usage error found. The
 * arguments are walked once from left to right, and checks that depend on several options wait
 * until the walk is over, so the order of options does not matter to them. Two ways lead on from
 * there: with --board the names are only checked, while a single conversion also gets its input,
 * flat file and aperture list names filled in. No file is touched here; names are handled as text.
 */
#include "importer/kxd_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

std::string withExtension(const std::string& name, const std::string& extension) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot counts only when it lies in the last part of the path and does not begin that part
    // after a slash. For "a.b/top" the dot is at 1 and the slash at 3, so the name stays whole and
    // ".274" gives "a.b/top.274".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? name.substr(0, dot) : name) + extension;
}

namespace {

// A width in mils as the plotter's apertures go: a few mils to a few hundred.
bool readWidth(std::string_view text, double& width) {
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), width, std::chars_format::fixed);
    // The number must use up the whole text, so "10mil" is refused though its start parses.
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(width) &&
           width >= 0.5 && width <= 500;
}

// A board's outputs are named by its layers and land in its folder; the options that
// name one file's outputs, or move one layer against the others, have no place there.
std::string readBoardOptions(KxdOptions& options) {
    if (options.inputs.empty()) return "--board needs the board's files or folders";
    if (!options.flatFile.empty()) return "-o names one file's output; --board names them by layer";
    if (!options.ktxInf.empty())
        return "--ktx-inf with --board: the board writes its own ktx.inf into its folder";
    if (options.segments)
        return "--segments with --board: the board writes each layer for ktx, arcs as segments, "
               "beside the one for kpx";
    if (options.origin)
        return "--origin with --board: each layer would move by its own extent and the films "
               "would no longer lie over each other";
    if (!options.dcodeFile.empty()) {
        if (options.wheel.empty()) return "--dcode-file with --board goes with --wheel";
        const std::string& name = options.dcodeFile;
        // kpx's option names D-code files 01 to 16, and the board job holds that number.
        const bool digits = name.size() == 9 && name.starts_with("D_code.") && name[7] >= '0' &&
                            name[7] <= '9' && name[8] >= '0' && name[8] <= '9';
        // "D_code.07" gives 0 * 10 + 7 = 7. A name of any other form gives 0 and so shares the
        // refusal of "D_code.00" and "D_code.17" below. The length is tested first, which keeps
        // the reads at 7 and 8 inside the name.
        const int number = digits ? (name[7] - '0') * 10 + (name[8] - '0') : 0;
        if (number < 1 || number > 16) {
            return "--dcode-file with --board is the name of the board's D-code file in its "
                   "folder, D_code.01 to D_code.16, not \"" +
                   name + "\"";
        }
    } else if (!options.wheel.empty()) {
        options.dcodeFile = "D_code.01";
    }
    return {};
}

}  // namespace

// On an error the options hold whatever was read before it, so a caller must look at the returned
// text first.
std::string readKxdOptions(const std::vector<std::string>& arguments, KxdOptions& options) {
    bool optionsEnded = false;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        const std::string& argument = arguments[n];
        // An empty name would stand for the default, or for nothing, without a word.
        const auto value = [&](std::string& into) -> std::string {
            if (n + 1 >= arguments.size()) return argument + " needs a file name";
            // Moving n here steps over the value, so the loop does not take it for an argument of
            // its own. Even a value that begins with "-" is taken as the name.
            into = arguments[++n];
            if (into.empty()) return argument + " takes a file name, not an empty one";
            return {};
        };
        std::string problem;
        // A lone "-" counts as an input name here, not as an option.
        if (optionsEnded || argument.empty() || argument == "-" || argument[0] != '-') {
            if (argument.empty()) {
                problem = "an empty input file name";
            } else {
                options.inputs.push_back(argument);
            }
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--board") {
            problem = value(options.board);
        } else if (argument == "-o") {
            problem = value(options.flatFile);
        } else if (argument == "--origin") {
            options.origin = true;
        } else if (argument == "--segments") {
            options.segments = true;
        } else if (argument == "--lenient") {
            options.lenient = true;
        } else if (argument == "--ktx-inf") {
            problem = value(options.ktxInf);
        } else if (argument == "--wheel") {
            problem = value(options.wheel);
        } else if (argument == "--dcode-file") {
            problem = value(options.dcodeFile);
        } else if (argument == "--paint-width") {
            if (n + 1 >= arguments.size()) return argument + " needs a width in mils";
            const std::string& text = arguments[++n];
            double width = 0;
            if (!readWidth(text, width))
                return "--paint-width takes a width in mils from 0.5 to 500, not \"" + text + "\"";
            // 0 keeps its meaning of "not given", since readWidth lets nothing under 0.5 through.
            options.paintWidth = width;
        } else if (argument == "--paint-widths") {
            if (n + 1 >= arguments.size()) return argument + " needs widths in mils";
            const std::string& text = arguments[++n];
            // A repeated option replaces the earlier list instead of adding to it.
            options.paintWidths.clear();
            // The bound includes text.size() so that an empty last piece is still seen: in "10,"
            // the comma at 2 moves from to 3, the size, and the empty piece is refused. "10,40"
            // ends with from at 6, past its size of 5.
            for (std::size_t from = 0; from <= text.size();) {
                std::size_t comma = text.find(',', from);
                if (comma == std::string::npos) comma = text.size();
                double width = 0;
                if (!readWidth(std::string_view(text).substr(from, comma - from), width)) {
                    return "--paint-widths takes widths in mils from 0.5 to 500 separated by "
                           "commas, not \"" +
                           text + "\"";
                }
                options.paintWidths.push_back(width);
                from = comma + 1;
            }
        } else {
            problem = "unknown option " + argument;
        }
        if (!problem.empty()) return problem;
    }
    // Help and version need no input file, but a faulty argument anywhere on the line has already
    // been reported by now.
    if (options.help || options.version) return {};
    if (!options.board.empty()) return readBoardOptions(options);
    if (options.inputs.empty()) return "no input file";
    if (options.inputs.size() > 1) return "one input file only";
    options.input = options.inputs.front();
    if (options.wheel.empty() != options.dcodeFile.empty())
        return "--wheel and --dcode-file go together";
    // The flat file's name must be settled first, because the list's name comes from it: "-o
    // out/layer1.274" puts the list at "out/layer1.apt".
    if (options.flatFile.empty()) options.flatFile = withExtension(options.input, ".274");
    options.apertureList = withExtension(options.flatFile, ".apt");
    return {};
}
