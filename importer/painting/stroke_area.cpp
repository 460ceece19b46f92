#include "importer/painting/stroke_area.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "importer/painting/aperture_area.h"
#include "importer/painting/area_drawing.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/macro_area.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Points a stroke's sweep hands to the one union that makes its area: a hull of the
// aperture for every chord of the path, and a band for every disc of it. A 20 by 10 mil
// rectangle round a quarter circle of 50 mil is some 750; a twelve-sided polygon round a
// circle of the area's whole range, some 3 million, which take a few seconds.
constexpr double kMostSweptPoints = 4e6;

// Parts of an aperture whose sweeps are not hulls (a ring, a moire, a thermal, an
// outline that turns in) are swept edge by edge, every edge of the part along every
// chord: their quadrilaterals (a quarter of this) are bounded on their own, as that
// union is the slower.
constexpr double kMostSweptEdgePoints = 2e5;

// A convex part of an aperture about its flash point, counter-clockwise.
struct ConvexPart {
    Path points;
};

// A round part of an aperture: its centre about the flash point and its radius, area
// units.
struct DiscPart {
    IntPoint centre;
    double radius = 0;
};

// The aperture as parts whose sweeps united are its sweep: a sweep of a union is the
// union of the sweeps.
struct ApertureParts {
    std::vector<ConvexPart> convex;
    std::vector<DiscPart> discs;
    std::vector<Area> general;  // swept edge by edge
};

double cross(IntPoint o, IntPoint a, IntPoint b) {
    return static_cast<double>(a.X - o.X) * static_cast<double>(b.Y - o.Y) -
           static_cast<double>(a.Y - o.Y) * static_cast<double>(b.X - o.X);
}

// The convex hull of `points`, counter-clockwise, without points on its edges.
Path convexHull(Path points) {
    std::sort(points.begin(), points.end(), [](IntPoint a, IntPoint b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    Path hull(2 * points.size());
    std::size_t k = 0;
    for (const IntPoint p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    const std::size_t lower = k + 1;
    for (std::size_t n = points.size() - 1; n-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[n]) <= 0) --k;
        hull[k++] = points[n];
    }
    hull.resize(k - 1);
    return hull;
}

double pathLength(const Path& path) {
    double length = 0;
    for (std::size_t n = 0; n < path.size(); ++n) {
        const IntPoint a = path[n];
        const IntPoint b = path[(n + 1) % path.size()];
        length += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
    return length;
}

// An area of one contour that is convex but for the rounding of its points to whole
// units (its hull adds no more than half a unit along its edges) gives its hull.
bool addIfConvex(ApertureParts& parts, const Area& area) {
    if (area.size() != 1 || area[0].size() < 3) return false;
    Path hull = convexHull(area[0]);
    if (hull.size() < 3) return false;
    const double added = std::fabs(ClipperLib::Area(hull)) - std::fabs(ClipperLib::Area(area[0]));
    if (added > 0.5 * pathLength(hull) + 1) return false;
    parts.convex.push_back({std::move(hull)});
    return true;
}

void addArea(ApertureParts& parts, Area area) {
    if (area.empty()) return;
    if (!addIfConvex(parts, area)) parts.general.push_back(std::move(area));
}

// The circle of `diameter` about `centre` of the aperture's plane, placed by `map`.
void addDisc(ApertureParts& parts, const PlaneMap& map, Point centre, double diameter) {
    if (!(diameter > 0)) return;
    const double scale = std::sqrt(std::fabs(map.xx * map.yy - map.xy * map.yx));
    parts.discs.push_back({mappedPoint(map, centre), diameter / 2 * scale * kAreaUnitsPerTenthMil});
}

// A macro whose primitives all expose (none clears what the ones before it exposed) is
// the union of its primitives, each its own part.
bool addMacroParts(ApertureParts& parts, const std::vector<MacroPrimitive>& primitives,
                   const PlaneMap& orientation) {
    for (const MacroPrimitive& primitive : primitives) {
        const bool hasExposure = primitive.code != kMacroMoire && primitive.code != kMacroThermal;
        if (hasExposure && !primitive.modifiers.empty() && primitive.modifiers[0] == 0)
            return false;
    }
    for (const MacroPrimitive& primitive : primitives) {
        const std::vector<double>& given = primitive.modifiers;
        const auto m = [&given](std::size_t n) { return n < given.size() ? given[n] : 0.0; };
        if (primitive.code == kMacroCircle) {
            addDisc(parts, followedBy(rotationMap(m(4)), orientation), {m(2), m(3)}, m(1));
            continue;
        }
        addArea(parts, primitiveArea(primitive, orientation));
    }
    return true;
}

ApertureParts apertureParts(const ShapeTable& table, int shape) {
    const ApertureShape& aperture = table.shapes[static_cast<std::size_t>(shape)];
    ApertureParts parts;
    if (aperture.kind == ShapeKind::kObround && !(aperture.holeX > 0)) {
        // Two discs and the rectangle between their centres.
        const double w = aperture.xSize, h = aperture.ySize;
        if (!(w > 0) || !(h > 0)) return parts;
        const PlaneMap map = rotationMap(aperture.rotation);
        const double d = std::min(w, h);
        const Point end = w >= h ? Point{(w - h) / 2, 0} : Point{0, (h - w) / 2};
        addDisc(parts, map, end, d);
        addDisc(parts, map, {-end.x, -end.y}, d);
        if (w != h) {
            Area middle;
            addRectangle(middle, map, {0, 0}, w >= h ? w - h : w, w >= h ? h : h - w);
            addArea(parts, std::move(middle));
        }
        return parts;
    }
    if (aperture.kind == ShapeKind::kMacro && aperture.definition >= 0) {
        const ApertureDefinition& definition =
            table.definitions[static_cast<std::size_t>(aperture.definition)];
        if (definition.kind == Template::kMacro) {
            const Orientation& o = aperture.orientation;
            const PlaneMap map = orientationMap(o.mirror, o.rotation, o.scale);
            // One convex outline of the whole is the cheapest sweep; else part by part.
            Area whole = flashArea(table, shape);
            if (addIfConvex(parts, whole)) return parts;
            if (addMacroParts(parts, definition.primitives, map)) return parts;
            addArea(parts, std::move(whole));
            return parts;
        }
    }
    addArea(parts, flashArea(table, shape));
    return parts;
}

// The path widened by `radius` area units, ends round: a round aperture's stroke.
// Clipper's chords of a tolerance t stray some t/4 from the circle: a disc of an aperture
// takes 4, which strays as far as the chords of its flash (area_drawing.h).
Area roundBand(const Path& path, double radius, double tolerance) {
    Area area;
    if (!(radius > 0)) return area;
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = tolerance;  // area units
    try {
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenRound);
        offset.Execute(area, radius);
    } catch (const ClipperLib::clipperException& fault) {
        throw AreaRangeError(fault.what());
    }
    return area;
}

Path movedPath(const Path& path, IntPoint by) {
    Path moved;
    moved.reserve(path.size());
    for (const IntPoint p : path)
        moved.push_back({p.X + by.X, p.Y + by.Y});
    return moved;
}

// The hull of a convex part at `from` and at `to`: the part's edges that face back
// along the move stay at `from`, those that face forward go to `to`, and the two
// corners where they meet are joined by the move itself.
void addChordHull(Paths& out, const Path& part, IntPoint from, IntPoint to) {
    const double dx = static_cast<double>(to.X - from.X);
    const double dy = static_cast<double>(to.Y - from.Y);
    const std::size_t n = part.size();
    const auto forward = [&](std::size_t edge) {
        const IntPoint a = part[edge];
        const IntPoint b = part[(edge + 1) % n];
        return static_cast<double>(b.X - a.X) * dy - static_cast<double>(b.Y - a.Y) * dx < 0;
    };
    Path hull;
    hull.reserve(n + 2);
    const auto at = [&](IntPoint p, IntPoint by) { hull.push_back({p.X + by.X, p.Y + by.Y}); };
    for (std::size_t v = 0; v < n; ++v) {
        const bool in = forward((v + n - 1) % n);
        const bool out = forward(v);
        if (in == out) {
            at(part[v], in ? to : from);
        } else {
            at(part[v], in ? to : from);
            at(part[v], in ? from : to);
        }
    }
    out.push_back(std::move(hull));
}

std::size_t chordsOf(const Path& path) {
    std::size_t chords = 0;
    for (std::size_t n = 1; n < path.size(); ++n)
        chords += path[n] != path[n - 1];
    return chords;
}

// What the union of the sweep will be handed, before it is made.
void checkSweptPoints(const ApertureParts& parts, const Path& path) {
    const double chords = static_cast<double>(std::max<std::size_t>(1, chordsOf(path)));
    double points = 0;
    for (const ConvexPart& part : parts.convex)
        points += (static_cast<double>(part.points.size()) + 2) * chords;
    for (const DiscPart& disc : parts.discs)
        points += 2 * static_cast<double>(path.size()) + chordCount(disc.radius, 6.3);
    double edgePoints = 0;
    for (const Area& area : parts.general) {
        for (const Path& contour : area)
            edgePoints += 4 * static_cast<double>(contour.size()) * chords;
    }
    if (points + edgePoints > kMostSweptPoints || edgePoints > kMostSweptEdgePoints) {
        char count[32];
        std::snprintf(count, sizeof count, "%.0f", points + edgePoints);
        throw AreaRangeError(std::string("a stroke of this aperture along this path would take ") +
                             count + " points to sweep");
    }
}

}  // namespace

ClipperLib::Path strokePath(const ImageObject& stroke) {
    ClipperLib::Path path{checkedAreaPoint(stroke.from)};
    if (stroke.kind == ObjectKind::kArc)
        appendArc(path, stroke.from, stroke.to, stroke.centre, stroke.sweep, stroke.clockwise);
    else
        path.push_back(checkedAreaPoint(stroke.to));
    return path;
}

Area strokeArea(const ShapeTable& table, int shape, const ImageObject& stroke) {
    const Path path = strokePath(stroke);
    const ApertureShape& aperture = table.shapes[static_cast<std::size_t>(shape)];
    if (aperture.kind == ShapeKind::kCircle && !(aperture.holeX > 0))
        return roundBand(path, aperture.xSize / 2 * kAreaUnitsPerTenthMil, 1);
    const ApertureParts parts = apertureParts(table, shape);
    checkSweptPoints(parts, path);
    Paths swept;
    for (const DiscPart& disc : parts.discs) {
        const Area band = roundBand(movedPath(path, disc.centre), disc.radius, 4);
        swept.insert(swept.end(), band.begin(), band.end());
    }
    for (const ConvexPart& part : parts.convex) {
        bool moved = false;
        for (std::size_t n = 1; n < path.size(); ++n) {
            if (path[n] == path[n - 1]) continue;
            addChordHull(swept, part.points, path[n - 1], path[n]);
            moved = true;
        }
        if (!moved) swept.push_back(movedPath(part.points, path.front()));
    }
    for (const Area& flash : parts.general) {
        // Each edge of the part along each chord, and the part at both ends.
        const Area atStart = movedArea(flash, stroke.from);
        const Area atEnd = movedArea(flash, stroke.to);
        swept.insert(swept.end(), atStart.begin(), atStart.end());
        swept.insert(swept.end(), atEnd.begin(), atEnd.end());
        for (const Path& contour : flash) {
            Paths sum;
            try {
                ClipperLib::MinkowskiSum(contour, path, sum, false);
            } catch (const ClipperLib::clipperException& fault) {
                throw AreaRangeError(fault.what());
            }
            swept.insert(swept.end(), sum.begin(), sum.end());
        }
    }
    return unitedArea(swept);
}
