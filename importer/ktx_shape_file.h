// ktx's shape table, "ktx.inf": X size, Y size and shape of D-codes 1 to 249, 747
// numbers. kxd sets the entries of the flat file's D-codes and keeps every other one,
// so the apertures of other boards survive.
#pragma once

#include <array>
#include <string>

#include "importer/image/aperture_shape.h"

inline constexpr int kShapeDcodes = 249;

struct KtxShape {
    float xSize = 0;
    float ySize = 0;
    float shape = 0;
};

// Entries 1..249 (entry 0 stays zero).
using KtxShapes = std::array<KtxShape, kShapeDcodes + 1>;

// Shape codes of ktx's table.
inline constexpr float kKtxRound = 1;
inline constexpr float kKtxRectangular = 2;
inline constexpr float kKtxOct = 3;
inline constexpr float kKtxEllipse = 4;
inline constexpr float kKtxMoire = 6;

// Reads `name` as ktx does (numbers separated by commas, blanks or line ends); a file
// that does not exist reads as 747 zeros. Throws FatalError when it cannot be read,
// holds fewer than 747 numbers, or a number beyond the float range.
KtxShapes loadKtxShapes(const std::string& name);

// The file's text as ktx writes it: one number a line in the screen form, CR LF.
std::string ktxShapesText(const KtxShapes& shapes);

// The entry for a shape of the flat file: sizes in mils (to a tenth), and the nearest
// shape code: circles round, rectangles rectangular, obrounds elliptic, octagons oct,
// other polygons round, macros by what they hold (a moire, a lone circle, else the
// rectangle of their extent).
KtxShape ktxShapeOf(const ApertureShape& shape, const ShapeTable& table);

// True when that shape code says the shape as it is (not the nearest of several): a
// circle, a rectangle or obround on the axes, an octagon, a moire, a macro of one circle.
// For ktx, kxd keeps such flashes as pads and paints the others.
bool ktxSays(const ApertureShape& shape, const ShapeTable& table);
