#include "importer/image/image_extent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void addBox(ImageExtent& extent, Point at, const Box& around) {
    addPoint(extent, at.x + around.minX, at.y + around.minY);
    addPoint(extent, at.x + around.maxX, at.y + around.maxY);
}

// Where the circle of an arc reaches in each axis direction the arc sweeps.
template <typename Add>
void axisReach(const ImageObject& arc, Add add) {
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

// The points where an arc reaches furthest: its ends and each axis direction it sweeps.
template <typename Add>
void arcReach(const ImageObject& arc, Add add) {
    add(arc.from);
    add(arc.to);
    axisReach(arc, add);
}

void widenSide(double& low, double& high, double pointsLow, double pointsHigh, double aroundLow,
               double aroundHigh) {
    // As addPoint for each point: the lowest point gives the lowest sums, the highest
    // the highest. A side without a point (never less than infinity) adds nothing.
    if (!(pointsLow <= pointsHigh)) return;
    for (const double sum : {pointsLow + aroundLow, pointsHigh + aroundLow, pointsLow + aroundHigh,
                             pointsHigh + aroundHigh}) {
        low = sum < low ? sum : low;
        high = sum > high ? sum : high;
    }
}

}  // namespace

void addArc(ImageExtent& extent, const Box& around, const ImageObject& arc) {
    arcReach(arc, [&](Point p) { addBox(extent, p, around); });
}

void addArcPoints(ImageExtent& points, const ImageObject& arc) {
    addPoint(points, arc.from.x, arc.from.y);
    addPoint(points, arc.to.x, arc.to.y);
    // A bound above the radius, with room for the rounding of hypot: when the circle's
    // box lies inside, no point of the arc widens the box.
    const double dx = arc.from.x - arc.centre.x;
    const double dy = arc.from.y - arc.centre.y;
    const double bound = (std::fabs(dx) + std::fabs(dy)) * (1 + 1e-9);
    const Box& b = points.box;
    if (arc.centre.x - bound >= b.minX && arc.centre.x + bound <= b.maxX &&
        arc.centre.y - bound >= b.minY && arc.centre.y + bound <= b.maxY)
        return;
    axisReach(arc, [&](Point p) { addPoint(points, p.x, p.y); });
}

void widenBy(ImageExtent& extent, const ImageExtent& points, const Box& around) {
    if (!points.any) return;
    extent.any = true;
    widenSide(extent.box.minX, extent.box.maxX, points.box.minX, points.box.maxX, around.minX,
              around.maxX);
    widenSide(extent.box.minY, extent.box.maxY, points.box.minY, points.box.maxY, around.minY,
              around.maxY);
}
