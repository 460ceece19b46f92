// The wheel's nearest aperture to a shape of the file, and whether the wheel exposes the
// shape as it is: the painting paints what it does not, and the D-code file for kpx
// gives each D-code the nearest one, so both go by the one match.
//
// Nearest: among the candidates of the shape's own outline (round, square or
// rectangle), the one whose sizes differ least, as a share of the shape's; when the
// wheel holds none of its outline, the nearest of any. The circle pads of kinds 20 to
// 24 (diameters 24, 50, 74, 100 and 150 mils, twice the radius kpx draws them with) are
// candidates for round apertures that are only flashed; a stroke needs a class. An
// obround counts as a rectangle, a polygon as round, a macro as the rectangle of its
// extent.
#pragma once

#include "importer/image/aperture_shape.h"
#include "formats/wheel_file.h"

inline constexpr double kLargestMismatch = 0.05;

enum class Outline { kRound, kSquare, kRectangle };

struct Candidate {
    int kind;  // a class of the wheel (1 to 19) or a circle pad's kind (20 to 24)
    Outline outline;
    double xSize, ySize;  // mils
};

struct Match {
    Outline outline = Outline::kRound;  // the shape's
    double x = 0, y = 0;                // the shape's sizes, mils
    bool found = false;
    Candidate best{};
    double off = 0;  // the larger of the two sizes' mismatch, as a share
};

// The candidate nearest to `shape`; with `flashedOnly` the circle pads are candidates
// too.
Match nearestOnWheel(const Wheel& wheel, const ApertureShape& shape, bool flashedOnly);

// True when the wheel exposes the shape as it is: a class of its own outline within 5 %
// of its sizes, or for a flash of a round aperture also a drawn circle pad. kxd paints
// what it does not.
bool wheelExposes(const Wheel& wheel, const ApertureShape& shape, bool stroke);
