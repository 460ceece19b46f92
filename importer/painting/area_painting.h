// Painting: how the plotter exposes an area that no aperture on its wheel can, with
// strokes of one small round aperture, the paint aperture, whose centre never leaves
// the area inset by half its width, so that no light falls outside the area.
//
// For each connected piece of the area, with w the paint width and P the piece inset
// by w/2 (round corners):
// - a stroke along every contour of P, outer and holes: these expose everything within
//   w/2 of P's edge, on both sides of it;
// - hatch lines across what is left, the part of P farther than w/2 from its edge,
//   parallel lines at most 0.8 w apart clipped to P inset by w/2 less half their
//   spacing. A point that deep has a line within half the spacing, and the pen there
//   covers it, so the whole of P widened by w/2 is exposed: the area less only the
//   convex corners a round pen cannot reach into. The lines run along the direction
//   that cuts them into the fewest pieces (across, up, or along P's longest edge);
//   the pen goes from each to the nearest next one and stays down over the move
//   where the move keeps inside P.
// - what that leaves of the area unexposed, where it is thicker than a fifth of w or
//   reaches farther than a tenth of w inside the area away from its convex corners
//   (a neck, a tail or a spike narrower than the pen; a piece whose P is empty, whatever
//   its thickness), is exposed along its centre line, the contour of its deepest
//   inset, and counted: there the film is exposed up to w/2 beyond the area's edge,
//   and the operator is told. The sliver the pen leaves in a corner of 60 degrees or
//   more stays clear, uncounted, since exposing it would expose beyond both edges (the
//   outer corners of a thermal's spokes, where the ring meets the gap, are such); a
//   sharper corner is a spike and counts.
// - a piece thinner than a tenth of w (a sliver a CAD program's pour left) is not
//   exposed at all: along its centre line the pen would expose ten times its width.
//   It is counted as a hairline.
#pragma once

#include <cstddef>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "importer/painting/area.h"

// A move of a stroke that goes along an arc: the move to points[index] from the point
// before it, about `centre`, in the given turn; one that ends where it began is a full
// circle.
struct PaintBend {
    std::size_t index = 1;
    ClipperLib::IntPoint centre{};
    bool clockwise = false;
};

// The pen goes down at the first point, along the others, and up at the last; a
// closed loop repeats its first point at the end; a single point is a flash. Points
// are in area units. `pen` indexes the pens painted with (paint_pens.h); `bends`, in
// order of index, turn some of the moves into arcs.
struct PaintStroke {
    std::vector<ClipperLib::IntPoint> points;
    int pen = 0;
    std::vector<PaintBend> bends{};
};

struct Painting {
    std::vector<PaintStroke> strokes;  // in plotting order, pen-up moves kept short
    long narrowParts = 0;              // pieces exposed along their centre line
    long hairlines = 0;                // pieces thinner than a tenth of the pen, left clear
    // The lowest point (least y, then least x) of each narrow part and each hairline
    // counted, so that an area painted tile by tile counts each in one tile only.
    std::vector<ClipperLib::IntPoint> narrowPartsAt{};
    std::vector<ClipperLib::IntPoint> hairlinesAt{};
};

// Paints `area` (area units) with a round pen `paintWidth` tenths of a mil wide.
// Throws std::invalid_argument when paintWidth is below 1 (a tenth of a mil), and
// std::runtime_error ("area out of range for painting: ...") when a coordinate or the
// width is beyond what the polygon library can take (beyond 1e15 area units, some
// hundred kilometres): the library's own exception never leaves this function.
// Which of its strokes a painting makes: all of them; only the boundary loops and
// hatching (for a wider pen that relieves a narrower one, which paints what it cannot
// reach); or only what the loops and hatching cannot reach, the narrow parts and
// hairlines, counted.
enum class PaintParts { kAll, kReached, kNarrow };

Painting paintArea(const Area& area, double paintWidth, PaintParts parts = PaintParts::kAll);
