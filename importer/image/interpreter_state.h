// The state of the interpreter of an extended Gerber file (interpreter.h): the
// graphics state that the commands set, the apertures, macros and aperture blocks they
// define, and the steps that the commands of both kinds share. Only aperture blocks are
// held (they are definitions, flashed later); a step and repeat block is read again from
// the file for each further copy, so the memory stays the same whatever the file's size.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "importer/image/aperture_macro.h"
#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"
#include "importer/image/image_record.h"
#include "importer/image/image_transform.h"
#include "importer/reading/command_reader.h"
#include "importer/reading/coordinate_format.h"
#include "importer/reading/import_diagnostics.h"

enum class Interpolation : unsigned char { kLinear, kClockwise, kCounterClockwise };
enum class Operation : unsigned char { kNone, kDraw, kMove, kFlash };

// What the commands set and the objects depend on; saved at the start of a step and
// repeat block and put back for each copy.
struct GraphicsState {
    Units units = Units::kInch;
    bool unitsSet = false;
    CoordinateFormat format;
    bool incremental = false;
    // Tenths of a mil per unit of the last digit of X and of Y, as format and units give,
    // and the most digits the format gives each.
    double xStep = 0, yStep = 0;
    int xWidth = 0, yWidth = 0;
    Point point;    // the current point, in the file's plane, tenths of a mil
    int dcode = 0;  // the current aperture; 0 before any
    Interpolation interpolation = Interpolation::kLinear;
    bool multiQuadrant = false;  // G75; the format's old default is single quadrant (G74)
    Operation lastOperation = Operation::kNone;
    bool dark = true;          // LP
    bool mirrorX = false;      // LM
    double mirrorTurn = 0;     // LM: 180 for Y and XY
    double rotation = 0;       // LR, degrees
    double scale = 1;          // LS
    Orientation apertureTurn;  // all three together
    bool inRegion = false;
    bool contourOpen = false;
};

struct StepRepeat {
    bool open = false;
    bool copying = false;  // the further copies are being made
    int xCopies = 1, yCopies = 1;
    double xStep = 0, yStep = 0;  // tenths of a mil
    SourceMark start;             // the first command of the block
    GraphicsState state;          // as the block begins
};

// Bounds that keep a hostile file from taking the machine: the copies of a step and
// repeat block, the objects all aperture blocks hold together, and the strokes of all
// painting together (a hundred million take days at the plotter).
struct ConversionLimits {
    long copies = 100000;
    std::size_t blockObjects = 10000000;
    double paintStrokes = 1e8;
};

// Held by the one Interpreter that owns it (interpreter.h), where no other stage can
// reach it; the steps of the commands work on it.
struct InterpreterState {
    InterpreterState(ImageRecord& record, Diagnostics& reports, const ConversionLimits& bounds)
        : diagnostics(reports), shapes(record.shapes), facts(record.facts), limits(bounds) {}

    Diagnostics& diagnostics;
    ShapeTable& shapes;  // the record's
    SourceFacts& facts;  // the record's
    CommandReader* reader = nullptr;
    const Command* command = nullptr;  // the one being carried out, for reports

    MacroTable macros;
    std::unordered_map<int, int> dcodes;  // D-code -> index of its definition
    std::vector<std::vector<ImageObject>> blocks;
    std::vector<int> openBlocks;  // blocks being defined, innermost last

    GraphicsState state;
    ImageTransform image;
    bool imageTransformed = false;  // the image transformation is not the identity
    StepRepeat stepRepeat;
    Point stepOffset;  // of the copy being made
    bool formatWarned = false;
    bool parameterBlockRead = false;  // a file without one is plain RS-274D
    bool ended = false;  // M02 (or M00) was read

    // The shape of the current aperture under the current turn, while neither changes.
    int currentShape = -1;
    // The shapes of the definitions used under the current turn, by definition.
    std::unordered_map<int, int> shapeCache;
    // The same by D-code for the D-codes below 1000, -1 not known: a large file changes
    // the aperture every few blocks.
    std::vector<int> shapeByDcode;

    ConversionLimits limits;
    std::size_t blockObjects = 0;  // held by all aperture blocks together
};

// Sets xStep and yStep after a change of format or units.
void updateSteps(GraphicsState& state);

// Reports on the command being carried out.
[[noreturn]] void failHere(const InterpreterState& in, const std::string& message);
void warnHere(InterpreterState& in, std::string_view kind, const std::string& message);
void passOverHere(InterpreterState& in, std::string_view kind, const std::string& message);

// Takes an object made by the current command on its way: into the aperture block being
// defined (false: it goes no further now), or moved to the copy being made and through
// the image transformations (true: it goes to the next stage). The object is changed on
// the way.
bool prepareObject(InterpreterState& in, ImageObject& object);

// Hands an object made by the current command to the next stage, by way of
// prepareObject. The common case of millions inline: a dark stroke or flash outside any
// block, copy or transformation goes straight on, the next stages' own common case
// inline in it, so that a pad costs no call on its way to the writer's batch.
template <class Next>
[[gnu::always_inline]] inline void emitObject(InterpreterState& in, Next& next,
                                              ImageObject& object) {
    if (object.kind <= ObjectKind::kArc && object.dark && in.openBlocks.empty() &&
        !in.stepRepeat.copying && !in.imageTransformed && in.command != nullptr) [[likely]] {
        // Read a field at a time, as the command reader wrote them a moment ago: read at
        // once, the processor would wait for those writes to reach its cache.
        const volatile SourcePlace& place = in.command->place;
        object.place.line = place.line;
        object.place.column = place.column;
        next.take(object);
        return;
    }
    if (prepareObject(in, object)) next.take(object);
}

// The steps that make objects, for every next stage (defined in interpreter.h).
//
// One command of either kind.
template <class Next>
void carryOut(InterpreterState& in, Next& next, const Command& command);
// Flashes the current aperture (a standard or macro aperture, or an aperture block) at
// `point`.
template <class Next>
void flashAperture(InterpreterState& in, Next& next, Point point);
// Closes a step and repeat block that ends before `endOffset`: makes its further copies.
template <class Next>
void closeStepRepeat(InterpreterState& in, Next& next, std::int64_t endOffset);

// The current aperture's shape; fails when none is selected or it is not defined.
int currentApertureShapeSlowly(InterpreterState& in);

inline int currentApertureShape(InterpreterState& in) {
    return in.currentShape >= 0 ? in.currentShape : currentApertureShapeSlowly(in);
}

inline constexpr int kQuickDcodes = 1000;

// After a change of the turn: every shape is looked up again.
void forgetShapes(InterpreterState& in);

// After `dcode` is defined (again).
inline void forgetDcode(InterpreterState& in, int dcode) {
    if (dcode == in.state.dcode) in.currentShape = -1;
    if (dcode >= 0 && static_cast<std::size_t>(dcode) < in.shapeByDcode.size())
        in.shapeByDcode[static_cast<std::size_t>(dcode)] = -1;
}

// Step and repeat: the block from here on is copied; closing it makes the further copies.
void openStepRepeat(InterpreterState& in, int xCopies, int yCopies, double xStep, double yStep);

// Ends the reading at the end of the file or at M02: the checks that every block and
// region was closed, and the report of a file without M02.
void endOfFile(InterpreterState& in, const CommandReader& reader);
