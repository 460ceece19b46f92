/*
 * Reads commands until one ends the file, sends each to the parameter or word handler, and passes
 * the resulting objects on. An object goes into the innermost open aperture block or else, shifted
 * and transformed, to the sink. Blocks are replayed from their stored objects, a step and repeat
 * by reading its commands again. Shapes found for apertures are remembered in currentShape,
 * shapeByDcode and shapeCache, which are valid for one aperture turn only.
 */
#include "importer/image/interpreter.h"

#include <algorithm>

#include "importer/image/parameter_commands.h"
#include "importer/image/word_commands.h"

namespace {

SourcePlace hereOf(const Interpreter& interpreter) {
    return interpreter.command != nullptr ? interpreter.command->place : SourcePlace{};
}

// The command as it stands in the file, "%" marks or "*" included, for reports.
std::string shownText(const Interpreter& interpreter) {
    if (interpreter.command == nullptr) return {};
    const std::string text(interpreter.command->text);
    return interpreter.command->parameterBlock ? "%" + text + "%" : text + "*";
}

}  // namespace

void failHere(const Interpreter& interpreter, const std::string& message) {
    fail(interpreter.diagnostics, hereOf(interpreter), shownText(interpreter), message);
}

void warnHere(Interpreter& interpreter, std::string_view kind, const std::string& message) {
    warn(interpreter.diagnostics, hereOf(interpreter), shownText(interpreter), kind, message);
}

void passOverHere(Interpreter& interpreter, std::string_view kind, const std::string& message) {
    passOver(interpreter.diagnostics, hereOf(interpreter), shownText(interpreter), kind, message);
}

// The steps are stored, not worked out for each coordinate, so this must run after a change of
// units or format. In inches with format 2.4, one count is 10000 / 10^4 = 1 tenth of a mil and the
// width is 6 digits.
void updateSteps(GraphicsState& state) {
    state.xStep = tenthMilsPer(state.units) / exactPowerOfTen(state.format.xDecimal);
    state.yStep = tenthMilsPer(state.units) / exactPowerOfTen(state.format.yDecimal);
    state.xWidth = state.format.xInteger + state.format.xDecimal;
    state.yWidth = state.format.yInteger + state.format.yDecimal;
}

void carryOut(Interpreter& interpreter, const Command& command) {
    interpreter.command = &command;
    if (command.parameterBlock) {
        parameterBlock(interpreter, command);
    } else {
        wordCommand(interpreter, command);
    }
}

void interpretFile(Interpreter& interpreter, CommandReader& reader) {
    interpreter.reader = &reader;
    Command command;
    std::int64_t endOffset = reader.file.length;
    while (!interpreter.ended && nextCommand(reader, command, interpreter.diagnostics)) {
        carryOut(interpreter, command);
        // A step and repeat still open at the end has its copies stop before the end command, so
        // that they do not carry it out again.
        if (interpreter.ended) endOffset = command.offset;
    }
    // If the input ran out, no command is to blame, and reports below carry neither place nor
    // text.
    interpreter.command = interpreter.ended ? &command : nullptr;
    if (interpreter.stepRepeat.open) closeStepRepeat(interpreter, endOffset);
    if (!interpreter.openBlocks.empty())
        failHere(interpreter, "an aperture block is not closed (%AB*%)");
    if (interpreter.state.inRegion) failHere(interpreter, "a region is not closed (G37)");
    if (!interpreter.ended) {
        SourcePlace end = reader.mark.place;
        passOver(interpreter.diagnostics, end, "", "no end",
                 "the file ends without M02: it may have been cut short");
    }
}

void emitObjectSlowly(Interpreter& interpreter, ImageObject& object) {
    object.place = hereOf(interpreter);
    // Inside a block the object is kept as drawn: step offset, image transformation and counts
    // wait until a flash of the block emits it outside every block.
    if (!interpreter.openBlocks.empty()) {
        // The count runs over all blocks together, and a block flashed inside another adds its
        // objects again, so nesting cannot multiply them past the limit.
        if (++interpreter.blockObjects > interpreter.limits.blockObjects) {
            failHere(interpreter, "the aperture blocks hold more than " +
                                      std::to_string(interpreter.limits.blockObjects) + " objects");
        }
        interpreter.blocks[static_cast<std::size_t>(interpreter.openBlocks.back())].push_back(
            object);
        return;
    }
    // The offset is in the file's own coordinates and so goes on before the transformation: under
    // a scale of 2, a step of 10 moves the copy by 20.
    if (interpreter.stepRepeat.copying) {
        object.from.x += interpreter.stepOffset.x;
        object.from.y += interpreter.stepOffset.y;
        object.to.x += interpreter.stepOffset.x;
        object.to.y += interpreter.stepOffset.y;
        object.centre.x += interpreter.stepOffset.x;
        object.centre.y += interpreter.stepOffset.y;
    }
    if (interpreter.imageTransformed)
        transformObject(interpreter.image, interpreter.shapes, object);
    if (object.kind == ObjectKind::kRegionEnd) ++interpreter.facts.regions;
    // Relies on the order of ObjectKind: flashes, lines and arcs come up to kArc, while the
    // contour kinds of a region lie above it and are not counted.
    if (!object.dark && object.kind <= ObjectKind::kArc) ++interpreter.facts.clearObjects;
    if (interpreter.sink.take != nullptr) interpreter.sink.take(interpreter.sink.context, object);
}

// None of the three stores records the turn its shapes were made for, so after a change of turn a
// kept entry would give an aperture in its old position. The shape table itself stays, as objects
// already emitted refer to it by index.
void forgetShapes(Interpreter& interpreter) {
    interpreter.currentShape = -1;
    interpreter.shapeCache.clear();
    std::fill(interpreter.shapeByDcode.begin(), interpreter.shapeByDcode.end(), -1);
}

int currentApertureShapeSlowly(Interpreter& interpreter) {
    const int dcode = interpreter.state.dcode;
    std::vector<int>& byDcode = interpreter.shapeByDcode;
    // An entry here needs no check of its kind, as blocks fail below before anything is stored.
    if (dcode > 0 && static_cast<std::size_t>(dcode) < byDcode.size() &&
        byDcode[static_cast<std::size_t>(dcode)] >= 0) {
        interpreter.currentShape = byDcode[static_cast<std::size_t>(dcode)];
        return interpreter.currentShape;
    }
    if (dcode == 0) failHere(interpreter, "no aperture is selected");
    const auto found = interpreter.dcodes.find(dcode);
    if (found == interpreter.dcodes.end())
        failHere(interpreter, "D" + std::to_string(dcode) + " is used but not defined");
    const ApertureDefinition& definition =
        interpreter.shapes.definitions[static_cast<std::size_t>(found->second)];
    if (definition.kind == Template::kBlock)
        failHere(interpreter,
                 "the aperture block D" + std::to_string(dcode) + " can only be flashed");
    // Keyed by the index of the definition; this is what serves D-codes of kQuickDcodes and above,
    // which have no place in the quick table.
    const auto cached = interpreter.shapeCache.find(found->second);
    if (cached != interpreter.shapeCache.end()) {
        interpreter.currentShape = cached->second;
    } else {
        interpreter.currentShape =
            shapeOf(interpreter.shapes, found->second, interpreter.state.apertureTurn, dcode);
        interpreter.shapeCache.emplace(found->second, interpreter.currentShape);
    }
    if (dcode < kQuickDcodes) {
        if (byDcode.empty()) byDcode.assign(kQuickDcodes, -1);
        byDcode[static_cast<std::size_t>(dcode)] = interpreter.currentShape;
    }
    return interpreter.currentShape;
}

void flashAperture(Interpreter& interpreter, Point point) {
    const int dcode = interpreter.state.dcode;
    // A D-code with a shape known under the current turn is a standard or macro aperture:
    // an aperture block never gets one.
    const std::vector<int>& byDcode = interpreter.shapeByDcode;
    if (interpreter.currentShape < 0 && dcode > 0 &&
        static_cast<std::size_t>(dcode) < byDcode.size())
        interpreter.currentShape = byDcode[static_cast<std::size_t>(dcode)];
    if (interpreter.currentShape >= 0) {
        // The current aperture is known to be a standard or macro one.
        ImageObject flash;
        flash.kind = ObjectKind::kFlash;
        flash.dark = interpreter.state.dark;
        flash.shape = interpreter.currentShape;
        flash.from = flash.to = flash.centre = point;
        emitObject(interpreter, flash);
        return;
    }
    const auto found = interpreter.dcodes.find(dcode);
    // Only blocks are dealt with here; a D-code that is 0 or undefined falls through to the shape
    // lookup at the end.
    if (dcode != 0 && found != interpreter.dcodes.end()) {
        const ApertureDefinition& definition =
            interpreter.shapes.definitions[static_cast<std::size_t>(found->second)];
        if (definition.kind == Template::kBlock) {
            for (const int open : interpreter.openBlocks) {
                if (open == definition.block)
                    failHere(interpreter, "the aperture block D" + std::to_string(dcode) +
                                              " is flashed inside its own definition");
            }
            // A copy: flashing may add to an outer block being defined, never to this one.
            const std::vector<ImageObject> objects =
                interpreter.blocks[static_cast<std::size_t>(definition.block)];
            // The stored list is flat: a block flashed while this one was being defined has
            // already left its placed objects in it, so no nested flash remains to be followed.
            for (ImageObject object : objects) {
                placeObject(interpreter.state.apertureTurn, point, interpreter.shapes, object);
                // Flashed with clear polarity, the block's dark objects clear and its
                // clear ones expose.
                if (!interpreter.state.dark) object.dark = !object.dark;
                // If an outer block is open, the placed object is stored there instead of going to
                // the sink.
                emitObject(interpreter, object);
            }
            return;
        }
    }
    // Reached when no shape is known yet for the D-code under the current turn.
    ImageObject flash;
    flash.kind = ObjectKind::kFlash;
    flash.dark = interpreter.state.dark;
    flash.shape = currentApertureShape(interpreter);
    flash.from = flash.to = flash.centre = point;
    emitObject(interpreter, flash);
}

// The commands that follow are carried out at once as the copy at offset 0,0. The reader's
// position and the graphics state saved here let closeStepRepeat run them again for the other
// copies.
void openStepRepeat(Interpreter& interpreter, int xCopies, int yCopies, double xStep,
                    double yStep) {
    StepRepeat& block = interpreter.stepRepeat;
    block.open = true;
    block.xCopies = xCopies;
    block.yCopies = yCopies;
    block.xStep = xStep;
    block.yStep = yStep;
    block.start = readerMark(*interpreter.reader);
    block.state = interpreter.state;
}

void closeStepRepeat(Interpreter& interpreter, std::int64_t endOffset) {
    StepRepeat block = interpreter.stepRepeat;
    interpreter.stepRepeat.open = false;
    // The first reading has already drawn one copy, so a block of 1 by 1 needs nothing more.
    if (!block.open || (block.xCopies == 1 && block.yCopies == 1)) return;
    // The copies are read by a reader of their own, so the command that closes the
    // block stays as it was read.
    CommandReader copies;
    reopenCommands(*interpreter.reader, copies);
    const GraphicsState after = interpreter.state;
    const Command* closing = interpreter.command;
    const bool wasQuiet = interpreter.diagnostics.quiet;
    // The copies read the same commands again: what they would report, the first
    // reading has reported.
    interpreter.diagnostics.quiet = true;
    Command command;
    for (int y = 0; y < block.yCopies; ++y) {
        for (int x = 0; x < block.xCopies; ++x) {
            // With 3 by 2 copies and steps of 100 and 50, this leaves five, at (100, 0), (200, 0),
            // (0, 50), (100, 50) and (200, 50).
            if (x == 0 && y == 0) continue;
            // Each copy starts from the state at the opening; otherwise the aperture, polarity or
            // position left by the copy before would carry over.
            interpreter.state = block.state;
            interpreter.currentShape = -1;
            // The restored state may have another aperture turn than the one the remembered shapes
            // were made for.
            forgetShapes(interpreter);
            interpreter.stepOffset = {x * block.xStep, y * block.yStep};
            interpreter.stepRepeat.copying = true;
            seekCommands(copies, block.start);
            // The command at endOffset is read but not carried out, so a copy cannot close the
            // block a second time.
            while (nextCommand(copies, command, interpreter.diagnostics) &&
                   command.offset < endOffset) {
                carryOut(interpreter, command);
            }
        }
    }
    interpreter.diagnostics.quiet = wasQuiet;
    interpreter.stepOffset = {};
    interpreter.stepRepeat.copying = false;
    // What follows the block goes on from the state its first reading left, not from the last
    // copy's.
    interpreter.state = after;
    interpreter.currentShape = -1;
    forgetShapes(interpreter);
    // carryOut has left this pointing at the local command, which is gone after the return.
    interpreter.command = closing;
}
