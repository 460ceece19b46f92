// The area one object of the image exposes, whatever its kind, in the image plane: what
// the painting covers and what a clear object takes away.
#pragma once

#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"
#include "importer/painting/area.h"

// A flash's area at its point, or a line's or arc's swept area; empty for a region's
// objects (a region's area is gathered by region_area.h). Throws AreaRangeError
// (area_range.h) beyond kAreaLimit.
Area objectArea(const ShapeTable& table, const ImageObject& object);
