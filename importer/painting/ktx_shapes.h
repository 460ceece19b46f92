// The entries of ktx's shape table, "ktx.inf", for the flat file's apertures. kxd sets
// the entries of the flat file's D-codes and keeps every other one, so the apertures of
// other boards survive.
#pragma once

#include "formats/shape_file.h"
#include "importer/image/aperture_shape.h"

// The entry for a shape of the flat file: sizes in mils (to a tenth), and the nearest
// shape code: circles round, rectangles rectangular, obrounds elliptic, octagons oct,
// other polygons round, macros by what they hold (a moire, a lone circle, else the
// rectangle of their extent).
DcodeShape ktxShapeOf(const ApertureShape& shape, const ShapeTable& table);

// True when that shape code says the shape as it is (not the nearest of several): a
// circle, a rectangle or obround on the axes, an octagon, a moire, a macro of one circle.
// For ktx, kxd keeps such flashes as pads and paints the others.
bool ktxSays(const ApertureShape& shape, const ShapeTable& table);
