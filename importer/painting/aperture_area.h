// The area a flash of an aperture shape exposes about its flash point: what is painted
// when no aperture of the wheel exposes the shape as it is.
#pragma once

#include "importer/image/aperture_shape.h"
#include "importer/painting/area.h"

// The area of `shape` (an index into table.shapes) flashed at (0, 0), holes cut, in
// the shape's orientation; a macro from its evaluated primitives. Empty for a shape that
// exposes nothing. Throws AreaRangeError (area_range.h) for a shape beyond kAreaLimit.
Area flashArea(const ShapeTable& table, int shape);
