// kpx's program-wide tables: the settings read from "kpx.inf" with the aperture
// table, the plot-file list the operator fills and the state of the file being
// plotted. The D-code table of the job in progress is formats/dcode_file.h's.
//
// Every stored number is a float, as the settings and options are numbers of any
// value (an option need not be 0 or 1); counters are whole numbers so they keep
// counting past what a float counts exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gerber/block_meaning.h"
#include "gerber/parsed_block.h"

inline constexpr int kApertureClasses = 19;
inline constexpr int kApertureColumns = 7;
inline constexpr int kPlotFiles = 16;
inline constexpr int kOptions = 8;

// The plotter's whole film in plotter units: the area that a job starts from and that
// each file's end gives back, and the right-hand corner a mirrored film is laid at.
inline constexpr int kFilmWidth = 17272;
inline constexpr int kFilmHeight = 11880;

// Option numbers of a plot file, as the editor and the job screens count them. What
// a value does is what the screens show for it: Mirror 0 "No", anything else mirrors;
// Hole in Pad 0 shows "Yes", anything else "No", and only 1 runs the hole pass; Quality 0 "Final"
// (each flash approached from above and to the right), else "Normal"; Wait at Plotter 0 "Yes" waits
// for the operator's ENTER at the plotter, else "No".
inline constexpr int kMirror = 1;
inline constexpr int kXOffsetInch = 2;
inline constexpr int kYOffsetInch = 3;
inline constexpr int kHoleInPad = 4;
inline constexpr int kQuality = 5;
inline constexpr int kWaitAtPlotter = 6;
inline constexpr int kDcodeFileNumber = 7;
inline constexpr int kCoordinateDivisor = 8;

// Columns of an aperture class's row.
inline constexpr int kOffsetXColumn = 1;  // X offset, plotter units
inline constexpr int kOffsetYColumn = 2;  // Y offset, plotter units
inline constexpr int kSpeedColumn = 3;    // plotting speed
inline constexpr int kFirstExposure = 4;  // flash: column 4 + 1 + column 5 pen-downs
inline constexpr int kSecondExposure = 5;
inline constexpr int kTrimColumn = 7;  // track end pulled back from a pad, mils

// Rows 1..19 by aperture class, columns 1..7; row and column 0 are not used.
using ApertureTable = std::array<std::array<float, kApertureColumns + 1>, kApertureClasses + 1>;

struct Settings {
    float serialPort = 0;  // 1: the first serial port; anything else: the second
    float scaleSpanX = 0;  // mils the plotter scaling gives the plotting window
    float scaleSpanY = 0;
    std::string siteTitle;
    ApertureTable apertureTable{};
};

struct PlotFileEntry {
    std::string gerberPath;  // empty: no file in this entry
    // Options 1..8 by number; element 0 is not used.
    std::array<float, kOptions + 1> options{0, 0, 0, 0, 0, 0, 0, 1, 1};
};

// Entries 1..16; element 0 is not used.
using PlotFileTable = std::array<PlotFileEntry, kPlotFiles + 1>;

struct PlotState {
    ModalState head;         // the point reached, in mils, and the shutter
    float arcDirection = 0;  // 0 clockwise, 1 counter-clockwise
    float quadrantMode = 0;  // 0 single quadrant (G74), 1 multi quadrant (G75)
    float activeApertureClass = 0;
    float stopRequested = 0;  // 1 after ESC until the operator answers
    std::int64_t arcCount = 0;
    std::int64_t flashCount = 0;
    std::int64_t trackCount = 0;
    float selectedPadKind = 0;
    // The last pen command sent was a pen-up: "PU", the flash's "PU;PA" and "PU;", the
    // aperture change's "PU;OC;". The plotter's initialisation leaves the pen up too.
    bool penUp = true;
};

struct PrescanStats {
    std::int64_t arcs = 0;
    std::int64_t flashes = 0;
    std::int64_t tracks = 0;
    float minX = 32767;
    float minY = 32767;
    float maxX = -32767;
    float maxY = -32767;
};
