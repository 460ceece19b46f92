#include "importer/painting/macro_area.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "importer/painting/area_operations.h"
#include "importer/painting/area_range.h"

namespace {

// The moiré's rings, outermost first: each `thickness` wide, `gap` apart, while there
// is room and no more than `most`; the last is a disc when its hole would close.
void addRings(Area& area, const PlaneMap& map, Point centre, double diameter, double thickness,
              double gap, double most) {
    Area rings;
    for (int ring = 0; ring < most; ++ring) {
        const double outer = diameter - 2 * ring * (thickness + gap);
        if (!(outer > 0)) break;
        const double inner = outer - 2 * thickness;
        addCircle(rings, map, centre, outer);
        if (inner > 0) {
            Area hole;
            addCircle(hole, map, centre, inner);
            std::reverse(hole[0].begin(), hole[0].end());
            rings.push_back(std::move(hole[0]));
        }
    }
    for (ClipperLib::Path& path : rings)
        area.push_back(std::move(path));
}

// Points of a macro's own polygons, before they are united: beyond this a pad takes
// more memory than the film it exposes is worth (ten thousand circles of a few mil are
// some 300,000).
constexpr double kMostMacroPoints = 4e6;

// The points the primitive's polygons will have, from its sizes alone.
double primitivePoints(const MacroPrimitive& primitive, double scale) {
    const std::vector<double>& given = primitive.modifiers;
    const auto m = [&given](std::size_t n) { return n < given.size() ? given[n] : 0.0; };
    const auto circle = [scale](double diameter) {
        const double radius = std::fabs(diameter) / 2 * scale * kAreaUnitsPerTenthMil;
        // chordCount gives an int: a radius beyond the area's range is its fault.
        return radius > kAreaLimit ? 1e12 : static_cast<double>(chordCount(radius, 6.3));
    };
    switch (primitive.code) {
        case kMacroCircle:
            return circle(m(1));
        case kMacroOutline:
            return m(1) + 1;
        case kMacroPolygon:
            return m(1);
        case kMacroMoire: {
            const double pitch = 2 * (m(3) + m(4));
            const double rings = std::max(0.0, std::min(m(5), pitch > 0 ? std::ceil(m(2) / pitch) : m(5)));
            return 2 * rings * circle(m(2)) + 8;
        }
        case kMacroThermal:
            return 2 * circle(m(2)) + 8;
        default:
            return 4;
    }
}

void checkMacroPoints(const std::vector<MacroPrimitive>& primitives, const PlaneMap& orientation) {
    const double scale = std::sqrt(std::fabs(orientation.xx * orientation.yy - orientation.xy * orientation.yx));
    double points = 0;
    for (const MacroPrimitive& primitive : primitives)
        points += primitivePoints(primitive, scale);
    if (points <= kMostMacroPoints) return;
    char count[32];
    std::snprintf(count, sizeof count, "%.0f", points);
    throw AreaRangeError(std::string("a macro aperture that would take ") + count +
                         " points, more than 4000000");
}

}  // namespace

Area primitiveArea(const MacroPrimitive& primitive, const PlaneMap& orientation) {
    // A modifier the primitive leaves out (a circle's rotation) is 0.
    const std::vector<double>& given = primitive.modifiers;
    const auto m = [&given](std::size_t n) { return n < given.size() ? given[n] : 0.0; };
    Area raw;
    const auto placed = [&](double degrees) {
        return followedBy(rotationMap(degrees), orientation);
    };
    switch (primitive.code) {
        case kMacroCircle:
            addCircle(raw, placed(m(4)), {m(2), m(3)}, m(1));
            break;
        case kMacroVectorLineOld:
        case kMacroVectorLine: {
            // A rectangle along the line from start to end, its ends square and not
            // beyond them: the line's own frame turned onto it.
            const double dx = m(4) - m(2);
            const double dy = m(5) - m(3);
            const double length = std::hypot(dx, dy);
            if (!(length > 0)) break;
            const PlaneMap along{dx / length, -dy / length,      dy / length,
                                 dx / length, (m(2) + m(4)) / 2, (m(3) + m(5)) / 2};
            addRectangle(raw, followedBy(along, placed(m(6))), {0, 0}, length, m(1));
            break;
        }
        case kMacroCentreLine:
            addRectangle(raw, placed(m(5)), {m(3), m(4)}, m(1), m(2));
            break;
        case kMacroLowerLeftLine:
            addRectangle(raw, placed(m(5)), {m(3) + m(1) / 2, m(4) + m(2) / 2}, m(1), m(2));
            break;
        case kMacroOutline: {
            const auto vertices = static_cast<std::size_t>(m(1));
            std::vector<Point> points;
            // The last point is the first again; where a file's is not, the outline
            // closes from it to the first, as gerbv draws it.
            const std::size_t pairs = given.size() >= 3 ? (given.size() - 3) / 2 : 0;
            for (std::size_t n = 0; n <= vertices && n < pairs; ++n)
                points.push_back({m(2 + 2 * n), m(3 + 2 * n)});
            addOutline(raw, placed(given.empty() ? 0.0 : given.back()), points);
            break;
        }
        case kMacroPolygon:
            addRegularPolygon(raw, placed(m(5)), {m(2), m(3)}, m(4), static_cast<int>(m(1)), 0);
            break;
        case kMacroMoire: {
            const PlaneMap map = placed(m(8));
            const Point centre{m(0), m(1)};
            addRings(raw, map, centre, m(2), m(3), m(4), m(5));
            addRectangle(raw, map, centre, m(7), m(6));
            addRectangle(raw, map, centre, m(6), m(7));
            break;
        }
        case kMacroThermal: {
            // A ring cut by two bars of the gap's width along the axes through its centre.
            const PlaneMap map = placed(m(5));
            const Point centre{m(0), m(1)};
            Area ring, cut;
            addCircle(ring, map, centre, m(2));
            addCircle(cut, map, centre, m(3));
            addRectangle(cut, map, centre, m(2) + 2, m(4));
            addRectangle(cut, map, centre, m(4), m(2) + 2);
            return areaDifference(ring, cut);
        }
        default:
            break;
    }
    return unitedArea(raw);
}

Area macroArea(const std::vector<MacroPrimitive>& primitives, const PlaneMap& orientation) {
    checkMacroPoints(primitives, orientation);
    // Primitives of exposure on are gathered and united at once; each exposure off
    // first unites what came before it, then cuts.
    Area exposed;
    ClipperLib::Paths gathered;
    for (const MacroPrimitive& primitive : primitives) {
        const bool hasExposure = primitive.code != kMacroMoire && primitive.code != kMacroThermal;
        Area area = primitiveArea(primitive, orientation);
        if (hasExposure && !primitive.modifiers.empty() && primitive.modifiers[0] == 0) {
            if (!gathered.empty()) {
                gathered.insert(gathered.end(), exposed.begin(), exposed.end());
                exposed = unitedArea(gathered);
                gathered.clear();
            }
            exposed = areaDifference(exposed, area);
            continue;
        }
        for (ClipperLib::Path& path : area)
            gathered.push_back(std::move(path));
    }
    if (gathered.empty()) return exposed;
    gathered.insert(gathered.end(), exposed.begin(), exposed.end());
    return unitedArea(gathered);
}
