/*
 * Builds the area an object exposes: a flash is its aperture's area moved into place, a line or
 * arc is stroked. areaOf() keeps flash areas by shape number alone, so one FlashAreas must serve a
 * single shape table.
 */
#include "importer/painting/object_area.h"

#include "importer/painting/aperture_area.h"
#include "importer/painting/area_operations.h"
#include "importer/painting/stroke_area.h"

Area objectArea(const ShapeTable& table, const ImageObject& object) {
    switch (object.kind) {
        case ObjectKind::kFlash:
            return movedArea(flashArea(table, object.shape), object.to);
        case ObjectKind::kLine:
        case ObjectKind::kArc:
            return strokeArea(table, object.shape, object);
        default:
            return {};
    }
}

Area areaOf(FlashAreas& flashes, const ShapeTable& shapes, const ImageObject& object) {
    if (object.kind != ObjectKind::kFlash) return objectArea(shapes, object);
    const auto shape = static_cast<std::size_t>(object.shape);
    if (flashes.made.size() <= shape) {
        flashes.made.resize(shape + 1, 0);
        flashes.areas.resize(shape + 1);
    }
    // The flag marks a shape as made, so one with an empty area is not built again.
    if (!flashes.made[shape]) {
        flashes.areas[shape] = flashArea(shapes, object.shape);
        flashes.made[shape] = 1;
    }
    return movedArea(flashes.areas[shape], object.to);
}
