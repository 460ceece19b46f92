#include "importer/image/image_extent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The writer's way (each aperture's points, its extent added once at the end) gives the
// very box that adding every object with its aperture's extent gives: the same doubles,
// not nearly the same, for lines, flashes, contours and arcs of every sweep and turn.
TEST(ImageExtentTest, PointsWidenedOnceMatchEachObjectWidened) {
    const std::vector<Box> apertures = {
        {}, {-50, -50, 50, 50}, {-120.5, -3, 7.25, 80}, {-0.1, -0.1, 0.1, 0.1}};
    std::mt19937 random(274);
    std::uniform_real_distribution<double> place(-20000, 20000);
    std::uniform_real_distribution<double> radius(0.5, 3000);
    std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
    for (int round = 0; round < 200; ++round) {
        ImageExtent each;
        std::vector<ImageExtent> points(apertures.size());
        const int objects = 1 + round % 40;
        for (int n = 0; n < objects; ++n) {
            ImageObject object;
            const auto kind = static_cast<int>(random() % 7);
            object.kind = static_cast<ObjectKind>(kind);
            const std::size_t aperture = kind >= 3 ? 0 : 1 + random() % (apertures.size() - 1);
            object.from = {place(random), place(random)};
            object.to = {place(random), place(random)};
            if (object.kind == ObjectKind::kArc || object.kind == ObjectKind::kContourArc) {
                // About a centre, the end on the circle or off it by a little, from a
                // start on an axis now and then.
                const double r = radius(random);
                const double a0 =
                    random() % 4 == 0 ? (random() % 4) * std::numbers::pi / 2 : angle(random);
                object.sweep = random() % 8 == 0 ? 2 * std::numbers::pi : angle(random);
                object.clockwise = random() % 2 == 0;
                object.centre = {place(random), place(random)};
                object.from = {object.centre.x + r * std::cos(a0),
                               object.centre.y + r * std::sin(a0)};
                const double a1 = a0 + (object.clockwise ? -1 : 1) * object.sweep;
                object.to = {object.centre.x + r * std::cos(a1) + (random() % 3),
                             object.centre.y + r * std::sin(a1)};
            }
            addObject(each, apertures[aperture], object);
            addObjectPoints(points[aperture], object);
        }
        ImageExtent widened;
        for (std::size_t aperture = 0; aperture < apertures.size(); ++aperture)
            widenBy(widened, points[aperture], apertures[aperture]);
        ASSERT_EQ(widened.any, each.any) << "round " << round;
        EXPECT_EQ(widened.box.minX, each.box.minX) << "round " << round;
        EXPECT_EQ(widened.box.minY, each.box.minY) << "round " << round;
        EXPECT_EQ(widened.box.maxX, each.box.maxX) << "round " << round;
        EXPECT_EQ(widened.box.maxY, each.box.maxY) << "round " << round;
    }
}

// An arc that reaches beyond its ends widens the box there, even when the box holds
// its ends already: half a circle about 0,0 of radius 100 from the right to the left,
// counter-clockwise, reaches y 100.
TEST(ImageExtentTest, AnArcReachesBeyondItsEnds) {
    ImageExtent points;
    addPoint(points, -100, -10);
    addPoint(points, 100, 10);
    ImageObject arc;
    arc.kind = ObjectKind::kArc;
    arc.from = {100, 0};
    arc.to = {-100, 0};
    arc.centre = {0, 0};
    arc.sweep = std::numbers::pi;
    addObjectPoints(points, arc);
    EXPECT_EQ(points.box.maxY, 100);
    EXPECT_EQ(points.box.minY, -10);
    // Inside a box that holds its whole circle, it changes nothing.
    addPoint(points, -1000, -1000);
    addPoint(points, 1000, 1000);
    const Box before = points.box;
    arc.clockwise = true;
    addObjectPoints(points, arc);
    EXPECT_EQ(points.box.minY, before.minY);
    EXPECT_EQ(points.box.maxY, before.maxY);
}

}  // namespace
