// The area one object of the image exposes, whatever its kind, in the image plane: what
// the painting covers and what a clear object takes away.
#pragma once

#include <vector>

#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"
#include "importer/painting/area.h"

// A flash's area at its point, or a line's or arc's swept area; empty for a region's
// objects (a region's area is gathered by region_area.h). Throws AreaRangeError
// (area_range.h) beyond kAreaLimit.
Area objectArea(const ShapeTable& table, const ImageObject& object);

// The areas of the shapes flashed, made once each: a board flashes one macro pad
// hundreds of times.
struct FlashAreas {
    std::vector<Area> areas;  // by shape
    std::vector<char> made;
};

// The same as objectArea, a flash's area made once for its shape.
Area areaOf(FlashAreas& flashes, const ShapeTable& shapes, const ImageObject& object);
