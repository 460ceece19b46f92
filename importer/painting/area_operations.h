// The few polygon operations the importer's areas need, each giving an Area in its
// form (outer contours counter-clockwise, holes clockwise). Clipper's own range fault
// comes out as AreaRangeError.
#pragma once

#include "importer/painting/area.h"
#include "importer/painting/area_range.h"

// The union of `paths` filled by `fill` (non-zero: each path with its own turn counts).
Area unitedArea(const ClipperLib::Paths& paths,
                ClipperLib::PolyFillType fill = ClipperLib::pftNonZero);

// What of `area` is left once `removed` is taken from it.
Area areaDifference(const Area& area, const Area& removed);

// What `area` and `other` have in common.
Area areaIntersection(const Area& area, const Area& other);

// The size of `area` in square area units (holes count against it).
double areaSize(const Area& area);

// `area` moved by `offset` (tenths of a mil): an aperture's area about its flash point
// taken to where it is flashed.
Area movedArea(Area area, Point offset);

// The smallest box that holds every point of `area`, in area units; all zeros for an
// empty one.
ClipperLib::IntRect areaBounds(const Area& area);
