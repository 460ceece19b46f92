// The area a stroke exposes: the aperture swept along its line or arc, as a
// photoplotter's shutter open over the move exposes it.
#pragma once

#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"
#include "importer/painting/area.h"

// The area swept by `shape` along `stroke` (a kLine or kArc; arcs as chords within 0.01
// mil of the circle), in the image plane. A plain round aperture is the path widened by
// its radius with round ends. Any other is swept by its parts, united once: a convex
// outline (a rectangle, a polygon, a convex macro) as the hull of the aperture at the
// two ends of every chord; a round part (an obround's ends, a macro's circles) as the
// path widened by its radius; a part that is neither (a ring, a moire, an outline that
// turns in, a macro that clears what it exposed) by the union of its contours swept
// edge by edge along the path and the part at both ends. Throws AreaRangeError
// (area_range.h) beyond kAreaLimit, and before a sweep of more points than it bounds.
Area strokeArea(const ShapeTable& table, int shape, const ImageObject& stroke);

// The chords a stroke's aperture follows, from `from` to `to`, in area units.
ClipperLib::Path strokePath(const ImageObject& stroke);
