/*
 * Turns the writer's numbered shapes into pad kinds and words the poor matches for the operator.
 * The search itself is nearestOnWheel's; matchWheel stores its answer under the D-code and judges
 * how far off it is. keepHolePassEntry works on a table of kinds that is already filled, since it
 * looks there for the hole class and for a free entry.
 */
#include "importer/writing/dcode_matching.h"

#include <cmath>
#include <cstdio>

#include "importer/writing/aperture_list.h"

namespace {

const char* outlineName(Outline outline) {
    switch (outline) {
        case Outline::kRound:
            return "round";
        case Outline::kSquare:
            return "square";
        case Outline::kRectangle:
            break;
    }
    return "rectangle";
}

std::string sizesText(Outline outline, double x, double y) {
    std::string text = outlineName(outline);
    // Sizes are in mils here, while milsText takes tenths: 20 goes in as 200 and reads "20".
    text += " " + milsText(x * 10);
    if (outline == Outline::kRectangle) text += " x " + milsText(y * 10);
    return text + " mils";
}

std::string candidateText(const Candidate& c) {
    return (c.kind <= 19 ? "class " : "circle pad kind ") + std::to_string(c.kind) + ", " +
           sizesText(c.outline, c.xSize, c.ySize);
}

}  // namespace

DcodeFilePlan matchWheel(const FlatWriter& writer, const Wheel& wheel) {
    DcodeFilePlan plan;
    for (std::size_t n = 0; n < writer.codeShapes.size(); ++n) {
        const auto index = static_cast<std::size_t>(writer.codeShapes[n]);
        const ShapeUse& use = writer.uses[index];
        // The last argument is true for a shape that only flashes, because a circle pad cannot
        // stand in for a stroke.
        const Match match = nearestOnWheel(wheel, writer.shapes->shapes[index], use.strokes == 0);
        const Outline outline = match.outline;
        const Candidate* best = match.found ? &match.best : nullptr;
        const double bestOff = match.off;
        const int code = use.code;
        const std::string name =
            "D" + std::to_string(code) + " (" + sizesText(outline, match.x, match.y) + ")";
        if (best == nullptr) {
            plan.mismatches.push_back(name + ": no aperture on the wheel; pad kind 0");
            continue;
        }
        // Set even when a mismatch is noted below: the note warns, and the nearest aperture is
        // still used.
        plan.kinds[static_cast<std::size_t>(code)] = best->kind;
        if (best->outline != outline) {
            plan.mismatches.push_back(name + ": nearest is " + candidateText(*best) + ", not " +
                                      outlineName(outline));
        } else if (bestOff > kLargestMismatch) {
            char percent[32];
            // The difference is a share of the wanted size: round 48 on round 20 is 28 / 48, shown
            // as 58.3 %.
            std::snprintf(percent, sizeof percent, "%.1f", 100 * bestOff);
            plan.mismatches.push_back(name + ": nearest is " + candidateText(*best) + ", off by " +
                                      percent + " %");
        }
    }
    return plan;
}

// A result of 0 covers three cases: the wheel does not keep the class, an entry names it already,
// or no entry from 100 up is free.
int keepHolePassEntry(DcodeTable& kinds, const Wheel& wheel) {
    if (!wheel[kHoleClass].holePass) return 0;
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        if (kinds[static_cast<std::size_t>(dcode)] == kHoleClass) return 0;
    }
    for (int dcode = kHighestDcode; dcode >= 100; --dcode) {
        float& kind = kinds[static_cast<std::size_t>(dcode)];
        if (kind == 0) {
            kind = kHoleClass;
            return dcode;
        }
    }
    return 0;
}
