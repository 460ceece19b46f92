// The interpreter of an extended Gerber file: it keeps the graphics state that the
// commands set, the apertures, macros and aperture blocks they define, and hands every
// object of the image to a sink as soon as the command that makes it is read. Only
// aperture blocks are held (they are definitions, flashed later); a step and repeat
// block is read again from the file for each further copy, so the memory stays the same
// whatever the file's size.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "importer/image/aperture_macro.h"
#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"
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

// What the file tells about itself, for the flat file's header and the lists.
struct SourceFacts {
    std::string units = "inch";  // as the first object found them
    std::string format;
    std::string fileFunction;  // the value of TF.FileFunction, when given
    bool negativeImage = false;
    long regions = 0;
    long clearObjects = 0;
};

struct Interpreter {
    explicit Interpreter(Diagnostics& reports) : diagnostics(reports) {}

    Diagnostics& diagnostics;
    ObjectSink sink;
    CommandReader* reader = nullptr;
    const Command* command = nullptr;  // the one being carried out, for reports

    ShapeTable shapes;
    std::vector<ApertureMacro> macros;
    std::unordered_map<std::string, int> macroByName;
    std::unordered_map<int, int> dcodes;  // D-code -> index of its definition
    std::vector<std::vector<ImageObject>> blocks;
    std::vector<int> openBlocks;  // blocks being defined, innermost last

    GraphicsState state;
    ImageTransform image;
    bool imageTransformed = false;  // the image transformation is not the identity
    StepRepeat stepRepeat;
    Point stepOffset;  // of the copy being made
    SourceFacts facts;
    bool formatWarned = false;
    bool ended = false;  // M02 (or M00) was read

    // The shape of the current aperture under the current turn, while neither changes.
    int currentShape = -1;
    // The shapes of the definitions used under the current turn, by definition.
    std::unordered_map<int, int> shapeCache;
    // The same by D-code for the D-codes below 1000, -1 not known: a large file changes
    // the aperture every few blocks.
    std::vector<int> shapeByDcode;

    // Bounds that keep a hostile file from taking the machine: the copies of a step and
    // repeat block, the objects all aperture blocks hold together,
    // and the strokes of all painting together (a hundred million take days at the
    // plotter).
    struct Limits {
        long copies = 100000;
        std::size_t blockObjects = 10000000;
        double paintStrokes = 1e8;
    };
    Limits limits;
    std::size_t blockObjects = 0;
};

// Sets xStep and yStep after a change of format or units.
void updateSteps(GraphicsState& state);

// Reads `reader` to its end or to M02, handing the objects to interpreter.sink.
// Throws ImportError at the first fault that cannot be passed over.
void interpretFile(Interpreter& interpreter, CommandReader& reader);

// One command of either kind.
void carryOut(Interpreter& interpreter, const Command& command);

// Reports on the command being carried out.
[[noreturn]] void failHere(const Interpreter& interpreter, const std::string& message);
void warnHere(Interpreter& interpreter, std::string_view kind, const std::string& message);
void passOverHere(Interpreter& interpreter, std::string_view kind, const std::string& message);

// Hands an object made by the current command on: into the aperture block being
// defined, or moved to the copy being made, through the image transformations, to the
// sink. The object is changed on the way.
void emitObjectSlowly(Interpreter& interpreter, ImageObject& object);

// The same, the common case of millions inline: a dark stroke or flash outside any block,
// copy or transformation goes straight to the sink.
inline void emitObject(Interpreter& interpreter, ImageObject& object) {
    if (object.kind <= ObjectKind::kArc && object.dark && interpreter.openBlocks.empty() &&
        !interpreter.stepRepeat.copying && !interpreter.imageTransformed &&
        interpreter.command != nullptr && interpreter.sink.take != nullptr) [[likely]] {
        // Read a field at a time, as the command reader wrote them a moment ago: read at
        // once, the processor would wait for those writes to reach its cache.
        const volatile SourcePlace& place = interpreter.command->place;
        object.place.line = place.line;
        object.place.column = place.column;
        interpreter.sink.take(interpreter.sink.context, object);
        return;
    }
    emitObjectSlowly(interpreter, object);
}

// Flashes the current aperture (a standard or macro aperture, or an aperture block) at
// `point`.
void flashAperture(Interpreter& interpreter, Point point);

// The current aperture's shape; fails when none is selected or it is not defined.
int currentApertureShapeSlowly(Interpreter& interpreter);

inline int currentApertureShape(Interpreter& interpreter) {
    return interpreter.currentShape >= 0 ? interpreter.currentShape
                                         : currentApertureShapeSlowly(interpreter);
}

inline constexpr int kQuickDcodes = 1000;

// After a change of the turn: every shape is looked up again.
void forgetShapes(Interpreter& interpreter);

// After `dcode` is defined (again).
inline void forgetDcode(Interpreter& interpreter, int dcode) {
    if (dcode == interpreter.state.dcode) interpreter.currentShape = -1;
    if (dcode >= 0 && static_cast<std::size_t>(dcode) < interpreter.shapeByDcode.size())
        interpreter.shapeByDcode[static_cast<std::size_t>(dcode)] = -1;
}

// Step and repeat: the block from here on is copied; closing it makes the further copies.
void openStepRepeat(Interpreter& interpreter, int xCopies, int yCopies, double xStep, double yStep);
void closeStepRepeat(Interpreter& interpreter, std::int64_t endOffset);
