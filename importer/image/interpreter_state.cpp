/*
 * Holds the steps of the interpreter that do not depend on the type of the next stage, all working
 * on one InterpreterState. Reports take their place and text from the command being carried out.
 * An object goes through prepareObject, which either stores it in the innermost open aperture
 * block or moves and transforms it for the next stage. Shapes are found through three caches that
 * hold for one aperture turn, so a change of the turn must be followed by forgetShapes. A step and
 * repeat block is only noted here when it opens; its copies are made when it closes.
 */
#include "importer/image/interpreter_state.h"

#include <algorithm>

namespace {

SourcePlace hereOf(const InterpreterState& in) {
    return in.command != nullptr ? in.command->place : SourcePlace{};
}

// The command as it stands in the file, "%" marks or "*" included, for reports.
std::string shownText(const InterpreterState& in) {
    // Between commands, and at an end without M02, no command is set and the report carries no
    // text.
    if (in.command == nullptr) return {};
    const std::string text(in.command->text);
    return in.command->parameterBlock ? "%" + text + "%" : text + "*";
}

}  // namespace

void failHere(const InterpreterState& in, const std::string& message) {
    fail(in.diagnostics, hereOf(in), shownText(in), message);
}

void warnHere(InterpreterState& in, std::string_view kind, const std::string& message) {
    warn(in.diagnostics, hereOf(in), shownText(in), kind, message);
}

void passOverHere(InterpreterState& in, std::string_view kind, const std::string& message) {
    passOver(in.diagnostics, hereOf(in), shownText(in), kind, message);
}

// With inches and 4 decimals a step is 10000 / 10^4 = 1 tenth of a mil; with 6 decimals it is
// 0.01.
void updateSteps(GraphicsState& state) {
    state.xStep = tenthMilsPer(state.units) / exactPowerOfTen(state.format.xDecimal);
    state.yStep = tenthMilsPer(state.units) / exactPowerOfTen(state.format.yDecimal);
    state.xWidth = state.format.xInteger + state.format.xDecimal;
    state.yWidth = state.format.yInteger + state.format.yDecimal;
}

void endOfFile(InterpreterState& in, const CommandReader& reader) {
    if (!in.openBlocks.empty()) failHere(in, "an aperture block is not closed (%AB*%)");
    if (in.state.inRegion) failHere(in, "a region is not closed (G37)");
    if (!in.ended) {
        // interpretFile has cleared the command when no M02 was read, so the place comes from the
        // reader.
        SourcePlace end = reader.mark().place;
        passOver(in.diagnostics, end, "", "no end",
                 "the file ends without M02: it may have been cut short");
    }
}

bool prepareObject(InterpreterState& in, ImageObject& object) {
    object.place = hereOf(in);
    if (!in.openBlocks.empty()) {
        if (++in.blockObjects > in.limits.blockObjects) {
            failHere(in, "the aperture blocks hold more than " +
                             std::to_string(in.limits.blockObjects) + " objects");
        }
        // Stored without step offset or image transformation: flashAperture sends each object
        // through emitObject again, and they are applied then. Applying them here too would count
        // them twice.
        in.blocks[static_cast<std::size_t>(in.openBlocks.back())].push_back(object);
        return false;
    }
    // The offset is added before the image transformation, so the distances between copies are
    // scaled and turned with the image.
    if (in.stepRepeat.copying) {
        object.from.x += in.stepOffset.x;
        object.from.y += in.stepOffset.y;
        object.to.x += in.stepOffset.x;
        object.to.y += in.stepOffset.y;
        object.centre.x += in.stepOffset.x;
        object.centre.y += in.stepOffset.y;
    }
    if (in.imageTransformed) transformObject(in.image, in.shapes, object);
    if (object.kind == ObjectKind::kRegionEnd) ++in.facts.regions;
    // The short way in emitObject takes dark objects only, so no clear one escapes this count.
    if (!object.dark && object.kind <= ObjectKind::kArc) ++in.facts.clearObjects;
    return true;
}

void forgetShapes(InterpreterState& in) {
    in.currentShape = -1;
    in.shapeCache.clear();
    std::fill(in.shapeByDcode.begin(), in.shapeByDcode.end(), -1);
}

int currentApertureShapeSlowly(InterpreterState& in) {
    const int dcode = in.state.dcode;
    std::vector<int>& byDcode = in.shapeByDcode;
    if (dcode > 0 && static_cast<std::size_t>(dcode) < byDcode.size() &&
        byDcode[static_cast<std::size_t>(dcode)] >= 0) {
        in.currentShape = byDcode[static_cast<std::size_t>(dcode)];
        return in.currentShape;
    }
    if (dcode == 0) failHere(in, "no aperture is selected");
    const auto found = in.dcodes.find(dcode);
    if (found == in.dcodes.end())
        failHere(in, "D" + std::to_string(dcode) + " is used but not defined");
    const ApertureDefinition& definition =
        in.shapes.definitions[static_cast<std::size_t>(found->second)];
    if (definition.kind == Template::kBlock)
        failHere(in, "the aperture block D" + std::to_string(dcode) + " can only be flashed");
    // The key is the definition's index, not the D-code: a D-code defined again has a new index
    // and cannot find its old shape.
    const auto cached = in.shapeCache.find(found->second);
    if (cached != in.shapeCache.end()) {
        in.currentShape = cached->second;
    } else {
        in.currentShape = shapeOf(in.shapes, found->second, in.state.apertureTurn, dcode);
        in.shapeCache.emplace(found->second, in.currentShape);
    }
    if (dcode < kQuickDcodes) {
        if (byDcode.empty()) byDcode.assign(kQuickDcodes, -1);
        byDcode[static_cast<std::size_t>(dcode)] = in.currentShape;
    }
    return in.currentShape;
}

void openStepRepeat(InterpreterState& in, int xCopies, int yCopies, double xStep, double yStep) {
    StepRepeat& block = in.stepRepeat;
    block.open = true;
    block.xCopies = xCopies;
    block.yCopies = yCopies;
    block.xStep = xStep;
    block.yStep = yStep;
    block.start = in.reader->mark();
    // The saved state includes the current point and aperture, so each copy starts from what the
    // first pass started from.
    block.state = in.state;
}
