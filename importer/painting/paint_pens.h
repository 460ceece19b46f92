// The apertures a painting may expose with: round and square ones for strokes, and any
// of the wheel's shapes for flashes that fit whole inside what is painted. With --wheel
// they are the wheel's apertures (not the one kept for the hole pass); without one, the
// paint width and the widths kxd is told to paint with.
#pragma once

#include <vector>

enum class PenShape { kRound, kSquare, kRectangle };

struct PaintPen {
    PenShape shape = PenShape::kRound;
    double xSize = 0;  // tenths of a mil; a round or square pen's width
    double ySize = 0;  // a rectangle's height; a round or square pen's width again
};

// Indexed by PaintStroke::pen.
using PaintPens = std::vector<PaintPen>;
