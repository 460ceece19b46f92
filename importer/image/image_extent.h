// The extent of an image: the smallest box that holds every object with its aperture,
// in tenths of a mil. --origin moves its lower left corner to 0,0.
#pragma once

#include <limits>

#include "importer/image/aperture_shape.h"
#include "importer/image/image_object.h"

struct ImageExtent {
    bool any = false;
    // Empty until a point comes: every point is then inside it without a test.
    Box box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
};

inline void addPoint(ImageExtent& extent, double x, double y) {
    extent.any = true;
    extent.box.minX = x < extent.box.minX ? x : extent.box.minX;
    extent.box.minY = y < extent.box.minY ? y : extent.box.minY;
    extent.box.maxX = x > extent.box.maxX ? x : extent.box.maxX;
    extent.box.maxY = y > extent.box.maxY ? y : extent.box.maxY;
}

// What addObject does for arcs, which reach further than their ends.
void addArc(ImageExtent& extent, const Box& around, const ImageObject& arc);

// The object's points, arcs by their reach, with the aperture's extent `around` each.
inline void addObject(ImageExtent& extent, const Box& around, const ImageObject& object) {
    switch (object.kind) {
        case ObjectKind::kLine:
            addPoint(extent, object.from.x + around.minX, object.from.y + around.minY);
            addPoint(extent, object.from.x + around.maxX, object.from.y + around.maxY);
            [[fallthrough]];
        case ObjectKind::kFlash:
        case ObjectKind::kContourStart:
        case ObjectKind::kContourLine:
            addPoint(extent, object.to.x + around.minX, object.to.y + around.minY);
            addPoint(extent, object.to.x + around.maxX, object.to.y + around.maxY);
            break;
        case ObjectKind::kArc:
        case ObjectKind::kContourArc:
            addArc(extent, around, object);
            break;
        case ObjectKind::kRegionEnd:
            break;
    }
}

// The same with the aperture's extent from the shape table.
inline void addObject(ImageExtent& extent, const ShapeTable& shapes, const ImageObject& object) {
    static constexpr Box kNone{};
    addObject(
        extent,
        object.shape >= 0 ? shapes.shapes[static_cast<std::size_t>(object.shape)].extent : kNone,
        object);
}

// The points alone of the objects drawn with one aperture, arcs by their reach. The
// writer keeps one such box per aperture and adds the aperture's extent once, at the
// end (widenBy): a sum rounds the same way for the furthest point as for each, so the
// image's extent comes out as addObject makes it, at a few comparisons an object.
inline void addObjectPoints(ImageExtent& points, const ImageObject& object);

// What addObjectPoints does for arcs: their ends, and where the circle reaches in an
// axis direction it sweeps, looked at only when the whole circle is not already inside.
void addArcPoints(ImageExtent& points, const ImageObject& arc);

inline void addObjectPoints(ImageExtent& points, const ImageObject& object) {
    switch (object.kind) {
        case ObjectKind::kLine:
            addPoint(points, object.from.x, object.from.y);
            [[fallthrough]];
        case ObjectKind::kFlash:
        case ObjectKind::kContourStart:
        case ObjectKind::kContourLine:
            addPoint(points, object.to.x, object.to.y);
            break;
        case ObjectKind::kArc:
        case ObjectKind::kContourArc:
            addArcPoints(points, object);
            break;
        case ObjectKind::kRegionEnd:
            break;
    }
}

// Adds the points of `points`, each with the aperture's extent `around`, to `extent`.
void widenBy(ImageExtent& extent, const ImageExtent& points, const Box& around);
