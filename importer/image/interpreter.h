// The interpreter of an extended Gerber file, kxd's second stage: it carries out the
// commands that the command reader gives, keeping the graphics state they set and the
// apertures, macros and aperture blocks they define (interpreter_state.h), and hands
// every object of the image to the next stage as soon as the command that makes it is
// read. The next stage is any type with `void take(const ImageObject&)`: the painting
// stage for the writing reading, the collector of clear areas for the first one.
#pragma once

#include <cstdint>
#include <vector>

#include "importer/image/image_record.h"
#include "importer/image/interpreter_state.h"
#include "importer/image/parameter_commands.h"
#include "importer/image/word_commands.h"
#include "importer/reading/command_reader.h"

template <class Next>
class Interpreter {
  public:
    // Fills `record` (the shapes and what the file tells about itself) and reports to
    // `diagnostics`.
    Interpreter(ImageRecord& record, Diagnostics& diagnostics, const ConversionLimits& limits,
                Next& next)
        : state_(record, diagnostics, limits), next_(next) {}

    // Reads `reader` to its end or to M02, handing the objects to the next stage.
    // Throws ImportError at the first fault that cannot be passed over.
    void interpretFile(CommandReader& reader);

  private:
    InterpreterState state_;
    Next& next_;
};

template <class Next>
void Interpreter<Next>::interpretFile(CommandReader& reader) {
    InterpreterState& in = state_;
    in.reader = &reader;
    Command command;
    std::int64_t endOffset = reader.length();
    while (!in.ended && reader.next(command, in.diagnostics)) {
        carryOut(in, next_, command);
        if (in.ended) endOffset = command.offset;
    }
    in.command = in.ended ? &command : nullptr;
    if (in.stepRepeat.open) closeStepRepeat(in, next_, endOffset);
    endOfFile(in, reader);
}

template <class Next>
void carryOut(InterpreterState& in, Next& next, const Command& command) {
    in.command = &command;
    if (command.parameterBlock) {
        in.parameterBlockRead = true;
        parameterBlock(in, next, command);
    } else {
        wordCommand(in, next, command);
    }
}

template <class Next>
void flashAperture(InterpreterState& in, Next& next, Point point) {
    const int dcode = in.state.dcode;
    // A D-code with a shape known under the current turn is a standard or macro aperture:
    // an aperture block never gets one.
    const std::vector<int>& byDcode = in.shapeByDcode;
    if (in.currentShape < 0 && dcode > 0 && static_cast<std::size_t>(dcode) < byDcode.size())
        in.currentShape = byDcode[static_cast<std::size_t>(dcode)];
    if (in.currentShape >= 0) {
        // The current aperture is known to be a standard or macro one.
        ImageObject flash;
        flash.kind = ObjectKind::kFlash;
        flash.dark = in.state.dark;
        flash.shape = in.currentShape;
        flash.from = flash.to = flash.centre = point;
        emitObject(in, next, flash);
        return;
    }
    const auto found = in.dcodes.find(dcode);
    if (dcode != 0 && found != in.dcodes.end()) {
        const ApertureDefinition& definition =
            in.shapes.definitions[static_cast<std::size_t>(found->second)];
        if (definition.kind == Template::kBlock) {
            for (const int open : in.openBlocks) {
                if (open == definition.block)
                    failHere(in, "the aperture block D" + std::to_string(dcode) +
                                     " is flashed inside its own definition");
            }
            // A copy: flashing may add to an outer block being defined, never to this one.
            const std::vector<ImageObject> objects =
                in.blocks[static_cast<std::size_t>(definition.block)];
            for (ImageObject object : objects) {
                placeObject(in.state.apertureTurn, point, in.shapes, object);
                // Flashed with clear polarity, the block's dark objects clear and its
                // clear ones expose.
                if (!in.state.dark) object.dark = !object.dark;
                emitObject(in, next, object);
            }
            return;
        }
    }
    ImageObject flash;
    flash.kind = ObjectKind::kFlash;
    flash.dark = in.state.dark;
    flash.shape = currentApertureShape(in);
    flash.from = flash.to = flash.centre = point;
    emitObject(in, next, flash);
}

template <class Next>
void closeStepRepeat(InterpreterState& in, Next& next, std::int64_t endOffset) {
    StepRepeat block = in.stepRepeat;
    in.stepRepeat.open = false;
    if (!block.open || (block.xCopies == 1 && block.yCopies == 1)) return;
    // The copies are read by a reader of their own, so the command that closes the
    // block stays as it was read.
    CommandReader copies;
    copies.openAgain(*in.reader);
    const GraphicsState after = in.state;
    const Command* closing = in.command;
    const bool wasQuiet = in.diagnostics.quiet;
    // The copies read the same commands again: what they would report, the first
    // reading has reported.
    in.diagnostics.quiet = true;
    Command command;
    for (int y = 0; y < block.yCopies; ++y) {
        for (int x = 0; x < block.xCopies; ++x) {
            if (x == 0 && y == 0) continue;
            in.state = block.state;
            in.currentShape = -1;
            forgetShapes(in);
            in.stepOffset = {x * block.xStep, y * block.yStep};
            in.stepRepeat.copying = true;
            copies.seek(block.start);
            while (copies.next(command, in.diagnostics) && command.offset < endOffset) {
                carryOut(in, next, command);
            }
        }
    }
    in.diagnostics.quiet = wasQuiet;
    in.stepOffset = {};
    in.stepRepeat.copying = false;
    in.state = after;
    in.currentShape = -1;
    forgetShapes(in);
    in.command = closing;
}
