// Parameter blocks: format, units, apertures, macros, blocks, step and repeat, the
// aperture transformations and polarity, attributes, and the deprecated image
// parameters. Only the closing of a step and repeat block makes objects: its copies.
#pragma once

#include <string_view>
#include <vector>

#include "importer/image/interpreter_state.h"
#include "importer/reading/command_reader.h"

// The steps of a parameter block (parameter_commands.cpp).
namespace parameter_steps {

// The block's "*"-ended parts; text after the last "*" is passed over.
std::vector<std::string_view> partsOf(InterpreterState& in, const Command& command);

// A macro's block (AM and its statements): defines the macro and gives true.
bool macroBlock(InterpreterState& in, const std::vector<std::string_view>& parts);

// True for a step and repeat part (SR), its body after "SR" in `body`.
bool stepAndRepeatPart(std::string_view part, std::string_view& body);

// A step and repeat's copies and steps (tenths of a mil), checked.
struct StepRepeatSize {
    int xCopies = 1, yCopies = 1;
    double xStep = 0, yStep = 0;
};
StepRepeatSize readStepRepeat(InterpreterState& in, std::string_view body);

// Any other part.
void parameterPart(InterpreterState& in, std::string_view part);

}  // namespace parameter_steps

// Carries out one parameter block (everything between two "%"), part by part, handing
// the copies of a step and repeat block that it closes to `next`.
template <class Next>
void parameterBlock(InterpreterState& in, Next& next, const Command& command) {
    using namespace parameter_steps;
    const std::vector<std::string_view> parts = partsOf(in, command);
    if (parts.empty() || macroBlock(in, parts)) return;
    for (const std::string_view part : parts) {
        std::string_view body;
        if (!stepAndRepeatPart(part, body)) {
            parameterPart(in, part);
            continue;
        }
        const StepRepeatSize size = readStepRepeat(in, body);
        // A block of one copy is how many files reset the step and repeat, and is
        // closed by the next without a word.
        const StepRepeat& open = in.stepRepeat;
        if (open.open && !body.empty() && (open.xCopies > 1 || open.yCopies > 1)) {
            warnHere(in, "nested step and repeat",
                     "a step and repeat block opens inside another, which it closes first: "
                     "blocks do not nest");
        }
        // Either form closes the block before; an SR with copies opens the next one.
        if (in.stepRepeat.open) closeStepRepeat(in, next, in.command->offset);
        if (!body.empty()) openStepRepeat(in, size.xCopies, size.yCopies, size.xStep, size.yStep);
    }
}
