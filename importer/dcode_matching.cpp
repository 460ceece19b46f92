/*
 * Brings the apertures of the flat file and the classes of the wheel to an outline with two sizes
 * in mils and picks the candidate that differs least. nearestOnWheel does this search for both
 * public functions, so a plan and a yes-or-no answer rest on the same choice. matchWheel stores
 * the kind found even when it fits badly and adds a line of text about it, while wheelExposes
 * accepts a match just when the outline is the same and the sizes lie within kLargestMismatch.
 */
#include "importer/dcode_matching.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "importer/aperture_list.h"

namespace {

enum class Outline { kRound, kSquare, kRectangle };

struct Candidate {
    int kind;
    Outline outline;
    double xSize, ySize;  // mils
};

// The pads kpx draws as circles: kind, then the radius of its circle command.
constexpr int kCirclePads[][2] = {{20, 12}, {21, 25}, {22, 37}, {23, 50}, {24, 75}};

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

// The sizes are compared exactly, so 50 by 50.1 is a rectangle. `round` wins whatever the sizes
// are.
Outline outlineOf(double x, double y, bool round) {
    if (round) return Outline::kRound;
    return x == y ? Outline::kSquare : Outline::kRectangle;
}

// The difference is a share of the aperture's size, not of the candidate's: 50 against 52 gives
// 0.04. A size of 0 cannot be divided by, so it matches 0 alone and is infinitely far from the
// rest.
double mismatch(double size, double candidate) {
    if (size == 0) return candidate == 0 ? 0 : std::numeric_limits<double>::infinity();
    return std::fabs(size - candidate) / size;
}

std::string sizesText(Outline outline, double x, double y) {
    std::string text = outlineName(outline);
    text += " " + milsText(x * 10);
    if (outline == Outline::kRectangle) text += " x " + milsText(y * 10);
    return text + " mils";
}

std::string candidateText(const Candidate& c) {
    return (c.kind <= 19 ? "class " : "circle pad kind ") + std::to_string(c.kind) + ", " +
           sizesText(c.outline, c.xSize, c.ySize);
}

// The candidate nearest to an aperture, of its own outline when the wheel holds one.
struct Match {
    Outline outline = Outline::kRound;
    double x = 0, y = 0;  // the aperture's sizes, mils
    bool found = false;
    Candidate best{};
    double off = 0;
};

Match nearestOnWheel(const Wheel& wheel, const ApertureShape& shape, bool flashedOnly) {
    Match match;
    match.x = shape.xSize / 10;
    match.y = shape.ySize / 10;
    if (shape.kind == ShapeKind::kMacro) {
        match.x = (shape.extent.maxX - shape.extent.minX) / 10;
        match.y = (shape.extent.maxY - shape.extent.minY) / 10;
    }
    const bool round = shape.kind == ShapeKind::kCircle || shape.kind == ShapeKind::kPolygon;
    match.outline = outlineOf(match.x, match.y, round);

    std::vector<Candidate> candidates;
    for (int kind = 1; kind <= 19; ++kind) {
        const WheelAperture& a = wheel[static_cast<std::size_t>(kind)];
        if (a.shape == WheelShape::kNone) continue;
        candidates.push_back(
            {kind, outlineOf(a.xSize, a.ySize, a.shape == WheelShape::kRound), a.xSize, a.ySize});
    }
    // The circle pads come after the classes, and the search below replaces its best just for a
    // smaller difference, so on a tie the class wins.
    if (round && flashedOnly) {
        for (const auto& pad : kCirclePads)
            candidates.push_back({pad[0], Outline::kRound, 2.0 * pad[1], 2.0 * pad[1]});
    }
    // The second pass runs when the first found nothing. A candidate of the same outline therefore
    // wins however far off it is, even over another outline of the exact size.
    for (const bool sameOnly : {true, false}) {
        for (const Candidate& c : candidates) {
            if (sameOnly && c.outline != match.outline) continue;
            // The worse of the two sizes decides: 60 x 20 against 63 x 22 is off by 0.05 and 0.1,
            // which counts as 0.1.
            const double off = std::max(mismatch(match.x, c.xSize), mismatch(match.y, c.ySize));
            if (!match.found || off < match.off) {
                match.found = true;
                match.best = c;
                match.off = off;
            }
        }
        if (match.found) break;
    }
    return match;
}

}  // namespace

bool wheelExposes(const Wheel& wheel, const ApertureShape& shape, bool stroke) {
    const Match match = nearestOnWheel(wheel, shape, !stroke);
    return match.found && match.best.outline == match.outline && match.off <= kLargestMismatch;
}

DcodeFilePlan matchWheel(const FlatWriter& writer, const Wheel& wheel) {
    DcodeFilePlan plan;
    for (std::size_t n = 0; n < writer.codeShapes.size(); ++n) {
        const auto index = static_cast<std::size_t>(writer.codeShapes[n]);
        const ShapeUse& use = writer.uses[index];
        // A single stroke rules out the circle pads for this D-code, even if it is flashed as
        // well.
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
        plan.kinds[static_cast<std::size_t>(code)] = best->kind;
        if (best->outline != outline) {
            plan.mismatches.push_back(name + ": nearest is " + candidateText(*best) + ", not " +
                                      outlineName(outline));
        } else if (bestOff > kLargestMismatch) {
            char percent[32];
            std::snprintf(percent, sizeof percent, "%.1f", 100 * bestOff);
            plan.mismatches.push_back(name + ": nearest is " + candidateText(*best) + ", off by " +
                                      percent + " %");
        }
    }
    return plan;
}
