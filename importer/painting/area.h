// Areas of the image as polygons, for what no aperture exposes as it is: regions, macro
// and polygon pads, turned apertures, strokes of apertures that are not round, and
// whatever a clear object cuts. The points are whole numbers of a hundredth of a mil,
// ten to the flat file's tenth, so that the painting's insets and the arcs' chords do
// not add the flat file's rounding to their own.
//
// An Area is the closed contours of a non-zero fill as a union gives them: outer
// contours counter-clockwise, holes clockwise, none crossing another. Every function
// that makes one gives it in that form.
#pragma once

#include <cmath>

#include <polyclipping/clipper.hpp>

#include "importer/image/image_object.h"

using Area = ClipperLib::Paths;

inline constexpr double kAreaUnitsPerTenthMil = 10;

inline ClipperLib::IntPoint areaPoint(Point point) {
    return {static_cast<ClipperLib::cInt>(std::llround(point.x * kAreaUnitsPerTenthMil)),
            static_cast<ClipperLib::cInt>(std::llround(point.y * kAreaUnitsPerTenthMil))};
}

inline Point imagePoint(ClipperLib::IntPoint point) {
    return {static_cast<double>(point.X) / kAreaUnitsPerTenthMil,
            static_cast<double>(point.Y) / kAreaUnitsPerTenthMil};
}
