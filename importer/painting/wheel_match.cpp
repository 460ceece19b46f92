#include "importer/painting/wheel_match.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The pads kpx draws as circles: kind, then the radius of its circle command.
constexpr int kCirclePads[][2] = {{20, 12}, {21, 25}, {22, 37}, {23, 50}, {24, 75}};

Outline outlineOf(double x, double y, bool round) {
    if (round) return Outline::kRound;
    return x == y ? Outline::kSquare : Outline::kRectangle;
}

double mismatch(double size, double candidate) {
    if (size == 0) return candidate == 0 ? 0 : std::numeric_limits<double>::infinity();
    return std::fabs(size - candidate) / size;
}

}  // namespace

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
    if (round && flashedOnly) {
        for (const auto& pad : kCirclePads)
            candidates.push_back({pad[0], Outline::kRound, 2.0 * pad[1], 2.0 * pad[1]});
    }
    for (const bool sameOnly : {true, false}) {
        for (const Candidate& c : candidates) {
            if (sameOnly && c.outline != match.outline) continue;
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

bool wheelExposes(const Wheel& wheel, const ApertureShape& shape, bool stroke) {
    const Match match = nearestOnWheel(wheel, shape, !stroke);
    return match.found && match.best.outline == match.outline && match.off <= kLargestMismatch;
}
