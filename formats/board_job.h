// The board job, "board.job": one board's layers as kxd found them, the flat files it
// wrote for each, and the options kpx plots each with. kxd --board writes it; kpx fills
// its plot-file list from it and writes the list back when the plot starts; ktx fills
// its layer form from it. A plain text file, one key and its value a line:
//
//   BOARD JOB 1
//   board demo
//
//   layer top copper
//   plot top.274
//   translate top.ktx.274
//   list 1
//   mirror no
//   x-offset 0
//   y-offset 0
//   hole-in-pad yes
//   quality final
//   wait yes
//   dcode-file 1
//   date-format 10
//   plot-time 12 min 3 s
//
// "layer" begins a layer and names its function (the words below); the keys after it
// up to the next "layer" are that layer's. Blank lines and lines beginning with "#" are
// passed over. The names of files are relative to the job's own folder. "list" is the
// row of kpx's plot-file list (1 to 16) the layer fills; a layer without one is not
// listed. The options are written as kpx's editor shows them ("hole-in-pad yes" is the
// option's value 0, as on the screen), "date-format" is the divisor (10 is "xxxxx.").
// Every key but "layer" and "plot" may be left out; the option then has kpx's start
// value. "plot-time" is what kxd estimated, for the operator; nothing reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/replacement_file.h"

inline const std::string kBoardJobName = "board.job";

// The functions of a layer, in the order of a board from top to bottom. An inner
// layer is "inner copper" and its number from the top, "inner copper 2".
inline constexpr std::string_view kTopCopper = "top copper";
inline constexpr std::string_view kInnerCopper = "inner copper";
inline constexpr std::string_view kBottomCopper = "bottom copper";
inline constexpr std::string_view kTopOverlay = "top overlay";
inline constexpr std::string_view kBottomOverlay = "bottom overlay";
inline constexpr std::string_view kTopMask = "top mask";
inline constexpr std::string_view kBottomMask = "bottom mask";
inline constexpr std::string_view kTopPaste = "top paste";
inline constexpr std::string_view kBottomPaste = "bottom paste";
inline constexpr std::string_view kOutline = "outline";
inline constexpr std::string_view kDrill = "drill";
inline constexpr std::string_view kDrillNonPlated = "drill non-plated";
inline constexpr std::string_view kLayerUnknown = "layer unknown";

// kpx's eight options of a plot file, by the names and with the values of its
// plot-file table (start values as there).
struct BoardPlotOptions {
    float mirror = 0;
    float xOffsetInch = 0;
    float yOffsetInch = 0;
    float holeInPad = 0;
    float quality = 0;
    float waitAtPlotter = 0;
    float dcodeFileNumber = 1;
    float coordinateDivisor = 1;
};

struct BoardLayer {
    std::string function;       // one of the words above, or any other text kpx was given
    std::string plotFile;       // the flat file kpx plots, relative to the job's folder
    std::string translateFile;  // the one ktx reads (arcs as segments); empty: none
    int listRow = 0;            // row 1..16 of kpx's plot-file list; 0: not listed
    BoardPlotOptions options;
    std::string plotTime;  // "12 min 3 s"; empty: not known
};

struct BoardJob {
    std::string name;  // the board's name: the PCB name ktx starts with
    std::vector<BoardLayer> layers;
};

// Reads the job's text; `name` is used in the problem. Gives an empty text, or the
// problem with its line: "board.job:7: "wait" is yes or no, not "maybe"". Two layers on
// one row of the list are a problem too.
std::string readBoardJob(std::string_view text, const std::string& name, BoardJob& job);

// The same from a file, which must be a regular file. Throws FatalError when it cannot
// be opened or read (a folder, a pipe), and (kBoardJob, naming the file) when its text
// is not a board job.
BoardJob loadBoardJob(const std::string& name);

// The job's text, LF line ends, which readBoardJob reads back as the same job.
std::string boardJobText(const BoardJob& job);

// Begins replacing `name` with that text; the earlier job stays whole until the caller
// commits the replacement.
ReplacementFile writeBoardJob(const std::string& name, const BoardJob& job);

// The folder the names of the job `jobFile` are relative to: its own ("." for a bare
// name).
std::string boardJobFolder(const std::string& jobFile);

// A name of the job as the current directory sees it, and back: a name in the job's
// folder or below becomes relative to it again; any other a name from the root.
std::string fromBoardJob(const std::string& jobFile, const std::string& name);
std::string intoBoardJob(const std::string& jobFile, const std::string& name);
