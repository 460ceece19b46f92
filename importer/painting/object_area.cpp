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
