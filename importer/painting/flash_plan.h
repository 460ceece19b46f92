// Flashes that the wheel has no aperture for, exposed exactly with the apertures it has:
// a pad with a round hole as concentric full circles of the widest round aperture that
// fits the ring; a rounded rectangle, an obround, a circle or a rectangle as flashes of
// the wheel's shapes that fit whole and strokes of its round and square apertures
// (a loop of a round one round the edge, its corners turned on the aperture's own
// curve, and the inside filled by wider ones). Hatching such a pad with the paint
// aperture costs a hundred strokes; a plan costs a handful of moves.
//
// A plan exposes the shape's area (flashArea) and nothing outside it, both within the
// tolerance: the apertures sit on its edges, never over them. Each plan is checked
// against the shape's area with the polygon library before it is given.
#pragma once

#include <optional>

#include "importer/image/aperture_shape.h"
#include "importer/painting/area.h"
#include "importer/painting/area_painting.h"
#include "importer/painting/paint_pens.h"

// Area units: a tenth of a mil, the flat file's own step.
inline constexpr double kFlashPlanTolerance = 10;

// A painting of a flash of `area` (an aperture's area about its flash point, area units)
// with `pens`: round and square ones stroked or flashed, rectangles flashed, each
// axis-parallel. The strokes' points are about the flash point. Empty when the area is
// none of the shapes above, or the pens cannot expose it within `tolerance` area units,
// or would take more than a few thousand objects; the area is then painted as any other.
// The work grows with the shape's size over the narrowest pen's: plan each shape once.
std::optional<Painting> flashPlan(const Area& area, const PaintPens& pens,
                                  double tolerance = kFlashPlanTolerance);

// The same for a flash of `shape` (an index into table.shapes).
std::optional<Painting> flashPlan(const ShapeTable& table, int shape, const PaintPens& pens,
                                  double tolerance = kFlashPlanTolerance);
