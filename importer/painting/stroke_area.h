// The area a stroke exposes: the aperture swept along its line or arc, as a
// photoplotter's shutter open over the move exposes it.
#pragma once

#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"
#include "importer/painting/area.h"

// The area swept by `shape` along `stroke` (a kLine or kArc; arcs as chords within 0.01
// mil of the circle), in the image plane. A plain round aperture is the path widened by
// its radius with round ends; any other, holes included, the union of its outline's
// contours swept along the path and the aperture at both ends. Throws AreaRangeError
// (area_range.h) beyond kAreaLimit.
Area strokeArea(const ShapeTable& table, int shape, const ImageObject& stroke);

// The chords a stroke's aperture follows, from `from` to `to`, in area units.
ClipperLib::Path strokePath(const ImageObject& stroke);
