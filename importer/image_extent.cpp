#include "importer/image_extent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void addBox(ImageExtent& extent, Point at, const Box& around) {
    addPoint(extent, at.x + around.minX, at.y + around.minY);
    addPoint(extent, at.x + around.maxX, at.y + around.maxY);
}

// The points where an arc reaches furthest: its ends and each axis direction it sweeps.
template <typename Add>
void arcReach(const ImageObject& arc, Add add) {
    add(arc.from);
    add(arc.to);
    const double r = std::hypot(arc.from.x - arc.centre.x, arc.from.y - arc.centre.y);
    const double a0 = std::atan2(arc.from.y - arc.centre.y, arc.from.x - arc.centre.x);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double direction = quarter * std::numbers::pi / 2;
        // How far the arc turns from its start to reach this direction.
        double turn = arc.clockwise ? a0 - direction : direction - a0;
        turn = std::fmod(turn, 2 * std::numbers::pi);
        if (turn < 0) turn += 2 * std::numbers::pi;
        if (turn <= arc.sweep) {
            add(Point{arc.centre.x + r * std::cos(direction),
                      arc.centre.y + r * std::sin(direction)});
        }
    }
}

}  // namespace

void addPoint(ImageExtent& extent, double x, double y) {
    if (!extent.any) {
        extent.box = {x, y, x, y};
        extent.any = true;
        return;
    }
    extent.box.minX = std::min(extent.box.minX, x);
    extent.box.minY = std::min(extent.box.minY, y);
    extent.box.maxX = std::max(extent.box.maxX, x);
    extent.box.maxY = std::max(extent.box.maxY, y);
}

void addObject(ImageExtent& extent, const ShapeTable& shapes, const ImageObject& object) {
    const Box around =
        object.shape >= 0 ? shapes.shapes[static_cast<std::size_t>(object.shape)].extent : Box{};
    switch (object.kind) {
        case ObjectKind::kFlash:
        case ObjectKind::kContourStart:
        case ObjectKind::kContourLine:
            addBox(extent, object.to, around);
            break;
        case ObjectKind::kLine:
            addBox(extent, object.from, around);
            addBox(extent, object.to, around);
            break;
        case ObjectKind::kArc:
        case ObjectKind::kContourArc:
            arcReach(object, [&](Point p) { addBox(extent, p, around); });
            break;
        case ObjectKind::kRegionEnd:
            break;
    }
}
