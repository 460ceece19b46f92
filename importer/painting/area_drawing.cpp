/*
 * Builds the contours of simple shapes in whole area units and appends them to the caller's area,
 * and makes the plane maps that place them. A shape's points are worked out in the file's own
 * coordinates, sent through the map one at a time and rounded only then. Curves become chords,
 * their number chosen from the radius after mapping. Contours are only appended, not united, so
 * overlaps stay as they are.
 */
#include "importer/painting/area_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The greatest distance of a chord from its arc, in area units; the rounding of its
// ends to whole units adds at most 0.71.
constexpr double kChordSagitta = 1;

// A negative determinant means the map reflects, which turns a counter-clockwise contour
// clockwise.
bool reverses(const PlaneMap& map) {
    return map.xx * map.yy - map.xy * map.yx < 0;
}

// The radius in area units that a radius of the file becomes under the map.
double mappedRadius(const PlaneMap& map, double radius) {
    // The root of the determinant's size is the map's scale: exact for turns, mirrors and even
    // scaling, a geometric mean where the axes scale differently.
    return radius * kAreaUnitsPerTenthMil * std::sqrt(std::fabs(map.xx * map.yy - map.xy * map.yx));
}

// Takes a path built counter-clockwise before mapping and reverses it under a reflecting map, so
// that it does not end up as a hole in a non-zero fill.
void finish(Area& area, ClipperLib::Path&& path, const PlaneMap& map) {
    if (reverses(map)) std::reverse(path.begin(), path.end());
    area.push_back(std::move(path));
}

// Points of the arc about `centre` from `startDegrees` through `sweepDegrees`, both ends
// included.
void appendArcPoints(ClipperLib::Path& path, const PlaneMap& map, Point centre, double radius,
                     double startDegrees, double sweepDegrees) {
    const int chords = chordCount(mappedRadius(map, radius), std::fabs(sweepDegrees) * kDegree);
    for (int n = 0; n <= chords; ++n) {
        const double angle = (startDegrees + sweepDegrees * n / chords) * kDegree;
        path.push_back(mappedPoint(
            map, {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}));
    }
}

}  // namespace

PlaneMap rotationMap(double degrees) {
    const double c = std::cos(degrees * kDegree);
    const double s = std::sin(degrees * kDegree);
    return {c, -s, s, c, 0, 0};
}

// Negating the first column flips x before the turn, not after it: with mirror and 90 degrees, (1,
// 0) becomes (-1, 0) and then (0, -1).
PlaneMap orientationMap(bool mirror, double degrees, double scale) {
    PlaneMap map = rotationMap(degrees);
    if (mirror) {
        map.xx = -map.xx;
        map.yx = -map.yx;
    }
    map.xx *= scale;
    map.xy *= scale;
    map.yx *= scale;
    map.yy *= scale;
    return map;
}

// The matrix product second times first, so the order of the arguments matters; the first map's
// offset is itself turned and scaled by the second.
PlaneMap followedBy(const PlaneMap& first, const PlaneMap& second) {
    const PlaneMap& a = first;
    const PlaneMap& b = second;
    return {b.xx * a.xx + b.xy * a.yx,        b.xx * a.xy + b.xy * a.yy,
            b.yx * a.xx + b.yy * a.yx,        b.yx * a.xy + b.yy * a.yy,
            b.xx * a.dx + b.xy * a.dy + b.dx, b.yx * a.dx + b.yy * a.dy + b.dy};
}

ClipperLib::IntPoint mappedPoint(const PlaneMap& map, Point point) {
    return checkedAreaPoint({map.xx * point.x + map.xy * point.y + map.dx,
                             map.yx * point.x + map.yy * point.y + map.dy});
}

int chordCount(double radius, double sweep) {
    // A quarter turn at most, so that even the smallest circle keeps its four sides.
    double step = std::numbers::pi / 2;
    // A chord over angle s lies r(1 - cos(s/2)) from its arc, solved here for s. At radius 100 the
    // step is about 0.283, so a full circle takes 23 chords. Radii of 1 or less keep the quarter
    // turn, which also avoids dividing by zero.
    if (radius > kChordSagitta) step = std::min(step, 2 * std::acos(1 - kChordSagitta / radius));
    // The small subtraction keeps a quotient a hair above a whole number from costing an extra
    // chord; at least one chord lets callers divide by the count.
    return std::max(1, static_cast<int>(std::ceil(sweep / step - 1e-9)));
}

void addCircle(Area& area, const PlaneMap& map, Point centre, double diameter) {
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(diameter > 0)) return;
    ClipperLib::Path path;
    appendArcPoints(path, map, centre, diameter / 2, 0, 360);
    path.pop_back();  // the first point again
    finish(area, std::move(path), map);
}

void addRectangle(Area& area, const PlaneMap& map, Point centre, double width, double height) {
    if (!(width > 0) || !(height > 0)) return;
    const double w = width / 2;
    const double h = height / 2;
    ClipperLib::Path path{mappedPoint(map, {centre.x - w, centre.y - h}),
                          mappedPoint(map, {centre.x + w, centre.y - h}),
                          mappedPoint(map, {centre.x + w, centre.y + h}),
                          mappedPoint(map, {centre.x - w, centre.y + h})};
    finish(area, std::move(path), map);
}

void addRegularPolygon(Area& area, const PlaneMap& map, Point centre, double diameter, int vertices,
                       double firstDegrees) {
    if (!(diameter > 0) || vertices < 3) return;
    ClipperLib::Path path;
    for (int n = 0; n < vertices; ++n) {
        const double angle = (firstDegrees + 360.0 * n / vertices) * kDegree;
        path.push_back(mappedPoint(map, {centre.x + diameter / 2 * std::cos(angle),
                                         centre.y + diameter / 2 * std::sin(angle)}));
    }
    finish(area, std::move(path), map);
}

// Two half-circle caps about the origin, whose ends the contour joins as the straight sides. At 10
// by 4 the radius is 2 and the caps centre on x = 3 and x = -3.
void addObround(Area& area, const PlaneMap& map, double width, double height) {
    if (!(width > 0) || !(height > 0)) return;
    ClipperLib::Path path;
    if (width >= height) {
        const double r = height / 2;
        appendArcPoints(path, map, {width / 2 - r, 0}, r, -90, 180);
        appendArcPoints(path, map, {r - width / 2, 0}, r, 90, 180);
    } else {
        const double r = width / 2;
        appendArcPoints(path, map, {0, height / 2 - r}, r, 0, 180);
        appendArcPoints(path, map, {0, r - height / 2}, r, 180, 180);
    }
    finish(area, std::move(path), map);
}

// Keeps the order of the points as given, even under a reflecting map, so the contour's direction
// depends on the caller.
void addOutline(Area& area, const PlaneMap& map, const std::vector<Point>& points) {
    ClipperLib::Path path;
    for (const Point point : points)
        path.push_back(mappedPoint(map, point));
    area.push_back(std::move(path));
}

// Appends everything but `from`, which the path must already end with. `sweep` is in radians and
// its direction comes from `clockwise`; no map is applied.
void appendArc(ClipperLib::Path& path, Point from, Point to, Point centre, double sweep,
               bool clockwise) {
    const double startRadius = std::hypot(from.x - centre.x, from.y - centre.y);
    const double endRadius = std::hypot(to.x - centre.x, to.y - centre.y);
    const double start = std::atan2(from.y - centre.y, from.x - centre.x);
    const double turn = clockwise ? -sweep : sweep;
    // The larger radius gives the finer step, so the chord limit holds at both ends.
    const int chords =
        chordCount(std::max(startRadius, endRadius) * kAreaUnitsPerTenthMil, std::fabs(sweep));
    // The radius goes over from the start's to the end's, so that the chords end on
    // `to` where a file's rounding has left the two a little apart.
    for (int n = 1; n < chords; ++n) {
        const double t = static_cast<double>(n) / chords;
        const double angle = start + turn * t;
        const double radius = startRadius + (endRadius - startRadius) * t;
        path.push_back(checkedAreaPoint(
            {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}));
    }
    path.push_back(checkedAreaPoint(to));
}
