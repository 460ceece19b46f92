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
    // The four directions of the axes, and where the circle reaches in each.
    static constexpr double kAxes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double direction = quarter * std::numbers::pi / 2;
        // How far the arc turns from its start to reach this direction.
        double turn = arc.clockwise ? a0 - direction : direction - a0;
        turn = std::fmod(turn, 2 * std::numbers::pi);
        if (turn < 0) turn += 2 * std::numbers::pi;
        if (turn <= arc.sweep) {
            add(Point{arc.centre.x + r * kAxes[quarter][0], arc.centre.y + r * kAxes[quarter][1]});
        }
    }
}

}  // namespace

void addArc(ImageExtent& extent, const Box& around, const ImageObject& arc) {
    arcReach(arc, [&](Point p) { addBox(extent, p, around); });
}
