// The outlines of circles, arcs, rectangles and polygons as the points of an Area, in
// whole hundredths of a mil. Arcs become chords that stray from the true curve by at
// most a hundredth of a mil, so with the rounding of the points every edge lies within
// 0.02 mil of where the file puts it: far below what the film shows.
#pragma once

#include <vector>

#include "importer/painting/area.h"
#include "importer/painting/area_range.h"

// A map of the plane: x' = xx x + xy y + dx, y' = yx x + yy y + dy, in tenths of a mil.
// It places a macro primitive (its rotation about the macro's origin) and then the
// aperture's orientation (mirror in X, rotation, scale).
struct PlaneMap {
    double xx = 1, xy = 0, yx = 0, yy = 1;
    double dx = 0, dy = 0;
};

// Counter-clockwise by `degrees` about the origin.
PlaneMap rotationMap(double degrees);
// First mirrored in X when `mirror`, then rotated by `degrees`, then scaled.
PlaneMap orientationMap(bool mirror, double degrees, double scale);
// `first`, then `second`.
PlaneMap followedBy(const PlaneMap& first, const PlaneMap& second);

// `point` mapped, in area units; AreaRangeError beyond kAreaLimit.
ClipperLib::IntPoint mappedPoint(const PlaneMap& map, Point point);

// How many chords an arc of `radius` area units and `sweep` radians takes.
int chordCount(double radius, double sweep);

// Each adds one closed path under `map`, counter-clockwise when the map keeps the turn
// of the plane (a mirror reverses it, and so the path is reversed too).
void addCircle(Area& area, const PlaneMap& map, Point centre, double diameter);
void addRectangle(Area& area, const PlaneMap& map, Point centre, double width, double height);
// `vertices` corners on a circle of `diameter`, the first at `firstDegrees`.
void addRegularPolygon(Area& area, const PlaneMap& map, Point centre, double diameter, int vertices,
                       double firstDegrees);
// A rectangle with half circles on its short sides (a circle when they are equal).
void addObround(Area& area, const PlaneMap& map, double width, double height);
// The points as given, in their own turn.
void addOutline(Area& area, const PlaneMap& map, const std::vector<Point>& points);

// Appends the chords of an arc of the image that leaves `from` about `centre` through
// `sweep` radians, up to `to` itself (not `from`): a stroke's path or a region's edge.
void appendArc(ClipperLib::Path& path, Point from, Point to, Point centre, double sweep,
               bool clockwise);
