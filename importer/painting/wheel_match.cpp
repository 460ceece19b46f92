/*
 * Measures the shape in mils, gathers what the wheel can expose as candidates and picks the one
 * that differs least in size. The classes enter the list first, then the circle pads if the shape
 * is round and only flashed. wheelExposes sets its own limits on that pick, because a match can be
 * found and still have another outline or be far off in size.
 */
#include "importer/painting/wheel_match.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// The pads kpx draws as circles: kind, the radius of its circle command and the angle
// of its chords in degrees.
constexpr int kCirclePads[][3] = {
    {20, 12, 45}, {21, 25, 45}, {22, 37, 30}, {23, 50, 30}, {24, 75, 18}};
// The class kpx puts on the plotter for a circle pad: every kind from 20 on is clamped
// to it.
constexpr std::size_t kCirclePadClass = 19;
constexpr double kPi = 3.14159265358979323846;

Outline outlineOf(double x, double y, bool round) {
    if (round) return Outline::kRound;
    return x == y ? Outline::kSquare : Outline::kRectangle;
}

double mismatch(double size, double candidate) {
    // No share can be formed of a zero size, so any candidate size but zero counts as infinitely
    // far off.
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
        if (a.shape == WheelShape::kNone || a.holePass) continue;
        candidates.push_back(
            {kind, outlineOf(a.xSize, a.ySize, a.shape == WheelShape::kRound), a.xSize, a.ySize});
    }
    const WheelAperture& padAperture = wheel[kCirclePadClass];
    if (round && flashedOnly && padAperture.shape == WheelShape::kRound) {
        const double width = padAperture.xSize;
        for (const auto& pad : kCirclePads) {
            const double radius = pad[1];
            // A narrower aperture leaves the circle's middle unexposed: a ring.
            if (width < 2 * radius) continue;
            // A chord comes nearest the centre at its middle. With class 19 at 60 mils, the pad of
            // radius 25 gives a disc of 110, its flats 25 * cos(22.5) = 23.1 from the centre, a
            // shortfall of 3.8.
            const double flats = radius * std::cos(pad[2] / 2.0 * kPi / 180);
            candidates.push_back({pad[0], Outline::kRound, 2 * radius + width, 2 * radius + width,
                                  2 * (radius - flats)});
        }
    }
    for (const bool sameOnly : {true, false}) {
        for (const Candidate& c : candidates) {
            if (sameOnly && c.outline != match.outline) continue;
            double off = std::max(mismatch(match.x, c.xSize), mismatch(match.y, c.ySize));
            // The worse of the two widths counts: for a round shape of 110 mils that disc is off
            // by 0 at its corners but by 3.8 / 110 = 0.035 across its flats.
            if (c.chordShortfall > 0)
                off = std::max(off, mismatch(match.x, c.xSize - c.chordShortfall));
            // The first candidate is taken however far off it is; after that a tie keeps the
            // earlier one.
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
