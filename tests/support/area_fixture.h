// Looking at an Area in the importer's tests, in tenths of a mil as the image is: its
// size, its bounds, and whether it exposes a point.
#pragma once

#include <string_view>

#include "importer/image/aperture_shape.h"
#include "importer/painting/area.h"

// Square tenths of a mil.
inline double areaOf(const Area& area) {
    double sum = 0;
    for (const ClipperLib::Path& path : area)
        sum += ClipperLib::Area(path);
    return sum / (kAreaUnitsPerTenthMil * kAreaUnitsPerTenthMil);
}

inline Box boundsOf(const Area& area) {
    Box box{1e300, 1e300, -1e300, -1e300};
    for (const ClipperLib::Path& path : area) {
        for (const ClipperLib::IntPoint point : path) {
            const Point p = imagePoint(point);
            box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x),
                   std::max(box.maxY, p.y)};
        }
    }
    return box;
}

// `area` grown (or, with `by` below 0, shrunk) by `by` area units with round corners, the
// chords within a quarter unit: the margins a test allows the painting's footprints.
inline Area widenedBy(const Area& area, double by) {
    ClipperLib::ClipperOffset offset(2, 0.25);
    offset.AddPaths(area, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Area result;
    offset.Execute(result, by);
    return result;
}

// Inside an odd number of its contours (outer ones and holes), not on an edge.
inline bool exposes(const Area& area, Point point) {
    int inside = 0;
    for (const ClipperLib::Path& path : area)
        inside += ClipperLib::PointInPolygon(areaPoint(point), path) == 1;
    return inside % 2 == 1;
}

// A table with the one aperture `text` (what follows "%ADD" in a file, inch units)
// turned by `orientation`; gives its shape.
inline int shapeFromText(ShapeTable& table, std::string_view text,
                         const Orientation& orientation = {}) {
    int dcode = 0;
    bool passable = false;
    ApertureDefinition definition;
    const MacroTable noMacros;
    if (!readApertureDefinition(text, dcode, definition, noMacros, passable).empty()) return -1;
    definition.unitScale = 10000;
    table.definitions.push_back(definition);
    return shapeOf(table, static_cast<int>(table.definitions.size()) - 1, orientation, dcode);
}

// A table with one macro aperture of evaluated `primitives` under `orientation`.
inline int shapeFromPrimitives(ShapeTable& table, std::vector<MacroPrimitive> primitives,
                               const Orientation& orientation = {}) {
    ApertureDefinition definition;
    definition.kind = Template::kMacro;
    definition.name = "M";
    definition.macro = 0;
    definition.primitives = std::move(primitives);
    table.definitions.push_back(definition);
    return shapeOf(table, static_cast<int>(table.definitions.size()) - 1, orientation, 10);
}
