/*
 * Builds the exposed area around (0, 0) by the shape's kind. Circles, rectangles, obrounds and
 * polygons are drawn first, then their hole is cut out, and each kind settles the angle that hole
 * is turned by. A macro returns early with the area of its primitives and never reaches the hole
 * step.
 */
#include "importer/painting/aperture_area.h"

#include <algorithm>
#include <cmath>

#include "importer/painting/area_drawing.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/macro_area.h"

namespace {

// Brings an angle into half a turn, enough for a rectangle, which looks the same after 180
// degrees: 270 and -90 both give 90.
double halfTurnDegrees(double degrees) {
    double turned = std::fmod(degrees, 180);
    if (turned < 0) turned += 180;
    return turned;
}

// The hole, centred. A rectangular hole is square to the shape's sides: the shape has
// turned it already by a quarter turn, and `degrees` turn it further.
Area holeArea(const ApertureShape& shape, double degrees) {
    Area hole;
    if (!(shape.holeX > 0)) return hole;
    if (shape.rectangularHole)
        addRectangle(hole, rotationMap(degrees), {0, 0}, shape.holeX, shape.holeY);
    else
        addCircle(hole, PlaneMap{}, {0, 0}, shape.holeX);
    return hole;
}

}  // namespace

Area flashArea(const ShapeTable& table, int index) {
    // The index is not checked, so it must name an entry of table.shapes.
    const ApertureShape& shape = table.shapes[static_cast<std::size_t>(index)];
    Area area;
    double holeTurn = shape.rotation;
    switch (shape.kind) {
        case ShapeKind::kCircle: {
            addCircle(area, PlaneMap{}, {0, 0}, shape.xSize);
            // A quarter turn has swapped a rectangular hole's sides already.
            const double half = halfTurnDegrees(shape.orientation.rotation);
            // At 90 a further turn would undo the swap; at 45 the hole is turned by 45.
            holeTurn = std::fabs(half - 90) < 1e-9 ? 0 : half;
            break;
        }
        case ShapeKind::kRectangle:
            addRectangle(area, rotationMap(shape.rotation), {0, 0}, shape.xSize, shape.ySize);
            break;
        case ShapeKind::kObround:
            addObround(area, rotationMap(shape.rotation), shape.xSize, shape.ySize);
            break;
        case ShapeKind::kPolygon:
            addRegularPolygon(area, PlaneMap{}, {0, 0}, shape.xSize, shape.vertices,
                              shape.rotation);
            // shape.rotation places the vertices; the hole follows the orientation alone, so a
            // polygon's start angle leaves it unturned.
            holeTurn = shape.orientation.rotation;
            break;
        case ShapeKind::kMacro: {
            if (shape.definition < 0) return area;
            const ApertureDefinition& definition =
                table.definitions[static_cast<std::size_t>(shape.definition)];
            if (definition.kind != Template::kMacro) return area;  // a block's objects
            const Orientation& o = shape.orientation;
            return macroArea(definition.primitives, orientationMap(o.mirror, o.rotation, o.scale));
        }
    }
    const Area hole = holeArea(shape, holeTurn);
    return hole.empty() ? unitedArea(area) : areaDifference(area, hole);
}
