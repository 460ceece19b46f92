// The wheel's nearest aperture to a shape of the file, and whether the wheel exposes the
// shape as it is: the painting paints what it does not, and the D-code file for kpx
// gives each D-code the nearest one, so both go by the one match.
//
// Nearest: among the candidates of the shape's own outline (round, square or
// rectangle), the one whose sizes differ least, as a share of the shape's; when the
// wheel holds none of its outline, the nearest of any. The class kept for the hole pass
// is no candidate. A circle pad (kinds 20 to 24) is a circle of radius 12, 25, 37, 50 or
// 75 mils that kpx draws with class 19 on the plotter: when class 19 is round and at
// least as wide as the circle, that exposes a disc of the circle's diameter plus class
// 19's, a candidate for round apertures that are only flashed; else it exposes a ring
// and is none. A stroke needs a class. An obround counts as a rectangle, a polygon as
// round, a macro as the rectangle of its extent.
#pragma once

#include "formats/wheel_file.h"
#include "importer/image/aperture_shape.h"

inline constexpr double kLargestMismatch = 0.05;

enum class Outline { kRound, kSquare, kRectangle };

struct Candidate {
    int kind;  // a class of the wheel (1 to 19) or a circle pad's kind (20 to 24)
    Outline outline;
    double xSize, ySize;  // mils
    // A circle pad's disc is drawn in chords: across its flats it is this much narrower
    // than xSize (mils).
    double chordShortfall = 0;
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
// of its sizes, or for a flash of a round aperture also a circle pad's disc. kxd paints
// what it does not.
bool wheelExposes(const Wheel& wheel, const ApertureShape& shape, bool stroke);
