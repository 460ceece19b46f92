// The flat file: the image as plain RS-274 blocks that kpx and ktx read as they are.
//
// Every coordinate is a whole number of tenths of a mil, absolute, and each block that
// moves says both X and Y, within the six characters the programs' word parser reads
// after a letter (-99999 to 999999). D-codes are numbered 10 to 99 in order of first use,
// as the parser reads two characters after "D"; with a shape table of ktx at hand, a
// D-code whose entry there is another aperture's (another board's) is left to it, and one
// whose entry is this very aperture is taken again, so that layers converted one by one
// share one table. Arcs are multi-quadrant (G75) with
// signed I and J, full circles as two halves; with `segments` they are straight moves
// within a tenth of a mil of the arc, since ktx turns every move into one straight
// track. The header is comments whose text holds no letter that either program would
// read as a D-code or an end of program in any block.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "importer/image/aperture_shape.h"
#include "importer/image/image_extent.h"
#include "importer/image/image_object.h"
#include "importer/image/image_record.h"
#include "importer/painting/ktx_shapes.h"
#include "importer/writing/plot_estimate.h"
#include "platform/replacement_file.h"

inline constexpr int kFirstFlatCode = 10;
inline constexpr int kLastFlatCode = 99;
inline constexpr long long kLowestCoordinate = -99999;
inline constexpr long long kHighestCoordinate = 999999;

// What the writer knows of a shape: enough to write and count the objects that use it.
struct WriterShape {
    Box extent;
    DcodeShape ktx;  // its entry in ktx's shape table
};

struct ShapeUse {
    int code = 0;  // the flat file's D-code, 0 while unused
    long flashes = 0;
    long strokes = 0;
};

struct FlatWriter {
    Diagnostics* diagnostics = nullptr;
    // The interpreter's, for the lists once the file is written; while it is written, the
    // writer reads only what it was told (known, the source's units and format), so that
    // it may run on a thread of its own beside the interpreter.
    const ShapeTable* shapes = nullptr;
    const SourceFacts* facts = nullptr;
    std::vector<WriterShape> known;  // by shape
    bool sourceKnown = false;
    std::string sourceUnits, sourceFormat;  // for the header, as the first object found them
    ReplacementFile* file = nullptr;        // null: the text stays in `text` (tests)
    std::string sourceName;
    bool segments = false;
    long long shiftX = 0, shiftY = 0;        // --origin, tenths of a mil
    const DcodeShapes* ktxShapes = nullptr;  // --ktx-inf: the table as it was

    std::string text;  // written and not yet handed to the file (all of it, without a file)
    // Blocks are put together here first and join the text by the buffer full.
    static constexpr std::size_t kBufferSize = 64 * 1024;
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
    std::size_t buffered = 0;
    bool headerWritten = false;
    std::vector<ShapeUse> uses;   // by shape
    std::vector<int> codeShapes;  // the shapes with a D-code, in order of first use
    bool codeTaken[kLastFlatCode + 1] = {};
    long long x = 0, y = 0;  // the programs' current point: both start at 0,0
    // Where the last object ended, before rounding; NaN before any.
    double endX = std::numeric_limits<double>::quiet_NaN();
    double endY = std::numeric_limits<double>::quiet_NaN();
    int code = 0;                // the D-code selected last
    int mode = 0;                // 0 none written, 1 G01, 2 G02, 3 G03
    bool multiQuadrant = false;  // G75 written
    long long blocks = 0;
    // The points of the objects by shape, the first for those without one (regions);
    // finishFlatFile adds each shape's extent to them once.
    std::vector<ImageExtent> points = std::vector<ImageExtent>(1);
    ImageExtent extent;  // of the whole image, before the shift, once the file is finished
    // kpx's plot of the blocks, counted as they are written; null: not counted here.
    StreamedPlotPointer plot;
};

// What the writer is to know of a shape, from the interpreter's table.
WriterShape writerShapeOf(const ShapeTable& table, int shape);

// Tells the writer of the next shape, before the first object that uses it.
void learnShape(FlatWriter& writer, const WriterShape& shape);

// Gives the learned `shape` its D-code now rather than at its first use, so that the
// D-codes follow the order of these calls (a drill file's: its sizes, smallest first).
// Throws ImportError, naming `place`, as writeObject does when no D-code is left.
void numberShape(FlatWriter& writer, int shape, SourcePlace place);

// Hands the object to the flat file; its shape was learned. Throws ImportError for a coordinate
// that does not fit, a 91st distinct aperture, or no D-code left free in the shape table.
void writeObject(FlatWriter& writer, const ImageObject& object);

// The header when nothing was written yet, then M02; the image's extent.
void finishFlatFile(FlatWriter& writer);

// The comment text as the flat file writes it: the letters D, M, X, Y, I, J and W in
// lower case, "*" and "%" and any byte outside printable ASCII as "_".
std::string safeCommentText(std::string_view text);
