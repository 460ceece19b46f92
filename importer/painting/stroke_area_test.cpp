#include "importer/painting/stroke_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "importer/painting/area_range.h"
#include "importer/painting/object_area.h"
#include "tests/support/area_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEdge = 0.2;  // tenths of a mil: chords and rounding

ImageObject line(Point from, Point to) {
    ImageObject object;
    object.kind = ObjectKind::kLine;
    object.from = from;
    object.to = to;
    return object;
}

// A quarter of the circle of 1000 about the origin from (1000, 0) to (0, 1000).
ImageObject quarterArc(bool clockwise) {
    ImageObject object;
    object.kind = ObjectKind::kArc;
    object.from = {1000, 0};
    object.to = {0, 1000};
    object.clockwise = clockwise;
    object.sweep = clockwise ? 3 * kPi / 2 : kPi / 2;
    return object;
}

struct StrokeCase {
    std::string name;
    std::string aperture;  // after "%ADD"
    Orientation orientation;
    ImageObject stroke;
    double area;       // 0: not checked
    double perimeter;  // for the tolerance
    std::vector<Point> dark, clear;
};

void PrintTo(const StrokeCase& c, std::ostream* out) {
    *out << c.name;
}

class StrokeAreaTest : public testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeAreaTest, SweepsTheApertureAlongThePath) {
    const StrokeCase& c = GetParam();
    ShapeTable table;
    ImageObject stroke = c.stroke;
    stroke.shape = shapeFromText(table, c.aperture, c.orientation);
    ASSERT_GE(stroke.shape, 0);
    const Area area = objectArea(table, stroke);
    if (c.area > 0) {
        EXPECT_NEAR(areaOf(area), c.area, c.perimeter * kEdge + 1e-6);
    }
    for (const Point p : c.dark)
        EXPECT_TRUE(exposes(area, p)) << p.x << "," << p.y;
    for (const Point p : c.clear)
        EXPECT_FALSE(exposes(area, p)) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    EveryAperture, StrokeAreaTest,
    testing::Values(
        // 200 by 100 from (0, 0) to (1000, 500): the hexagon of the two rectangles' hull.
        StrokeCase{"rectangle",
                   "10R,0.02X0.01",
                   {},
                   line({0, 0}, {1000, 500}),
                   200 * 100 + 1000 * 100 + 500 * 200,
                   0,
                   {{500, 250}, {-95, 45}, {1095, 545}, {1095, 455}},
                   {{1000, 100}, {0, 300}, {-105, 0}, {1105, 500}}},
        // The same turned a quarter: 100 by 200.
        StrokeCase{"rectangle turned",
                   "10R,0.02X0.01",
                   {false, 90, 1},
                   line({0, 0}, {1000, 500}),
                   200 * 100 + 1000 * 200 + 500 * 100,
                   0,
                   {{-45, 95}, {1045, 405}},
                   {{-55, 0}, {1000, 350}}},
        StrokeCase{"round line",
                   "10C,0.1",
                   {},
                   line({0, 0}, {2000, 0}),
                   2000 * 1000 + kPi * 500 * 500,
                   kPi * 1000 + 4000,
                   {{2495, 0}, {2000, 495}, {-300, -300}},
                   {{2400, 400}, {1000, 505}}},
        StrokeCase{"round point",
                   "10C,0.1",
                   {},
                   line({100, 100}, {100, 100}),
                   kPi * 500 * 500,
                   kPi * 1000,
                   {{595, 100}},
                   {{605, 100}}},
        StrokeCase{"round arc",
                   "10C,0.02",
                   {},
                   quarterArc(false),
                   kPi / 4 * (1100 * 1100 - 900 * 900) + kPi * 100 * 100,
                   kPi * 2000,
                   {{707, 707}, {1000, -95}, {-95, 1000}},
                   {{0, 0}, {-707, 707}, {707, -707}}},
        StrokeCase{"round arc clockwise",
                   "10C,0.02",
                   {},
                   quarterArc(true),
                   kPi * 3 / 4 * (1100 * 1100 - 900 * 900) + kPi * 100 * 100,
                   kPi * 4000,
                   {{707, -707}, {-707, 707}, {-1000, 0}},
                   {{707, 707}, {0, 0}}},
        // A square swept round a quarter circle: on the diagonal it reaches as far as its
        // sides do at 45 degrees, 100 either side of (707, 707).
        StrokeCase{"square arc",
                   "10R,0.02X0.02",
                   {},
                   quarterArc(false),
                   0,
                   0,
                   {{805, 805}, {610, 610}, {1095, -95}},
                   {{810, 810}, {603, 603}, {0, 0}}},
        // A ring's hole stays open where the ring never passes over it.
        StrokeCase{"ring short",
                   "10C,0.1X0.08",
                   {},
                   line({0, 0}, {100, 0}),
                   0,
                   0,
                   {{0, 450}, {100, -450}, {545, 0}},
                   {{50, 0}, {50, 340}}},
        // Long enough, the ring passes over every point of its hole, at both ends too.
        StrokeCase{"ring long",
                   "10C,0.1X0.08",
                   {},
                   line({0, 0}, {2000, 0}),
                   2000 * 1000 + kPi * 500 * 500,
                   kPi * 1000 + 4000,
                   {{1000, 0}, {1000, 495}, {-100, 0}, {2100, 0}},
                   {{-505, 0}, {2505, 0}, {1000, 505}}},
        StrokeCase{"polygon",
                   "10P,0.1X4X45",
                   {},
                   line({0, 0}, {0, 1000}),
                   1000 * 707.107 + 500000,
                   4000,
                   {{350, 500}, {0, 1350}},
                   {{360, 500}, {0, 1360}, {0, -360}}}));

TEST(StrokeAreaTest, APathBeyondTheFilmsRangeIsAnError) {
    ShapeTable table;
    const int shape = shapeFromText(table, "10R,0.02X0.01");
    EXPECT_THROW(strokeArea(table, shape, line({0, 0}, {2e9, 0})), AreaRangeError);
}

TEST(StrokeAreaTest, ASweepTooLargeToPaintIsAnError) {
    // An obround of 1 by 2 inches along a half circle of 10 inches: half a million
    // quadrilaterals. The same aperture along an inch is painted.
    ShapeTable table;
    const int shape = shapeFromText(table, "10O,1X2");
    ImageObject arc;
    arc.kind = ObjectKind::kArc;
    arc.from = {100000, 0};
    arc.to = {-100000, 0};
    arc.sweep = kPi;
    EXPECT_THROW(strokeArea(table, shape, arc), AreaRangeError);
    EXPECT_FALSE(strokeArea(table, shape, line({0, 0}, {10000, 0})).empty());
}

TEST(ObjectAreaTest, AFlashIsItsShapeAtItsPoint) {
    ShapeTable table;
    ImageObject flash;
    flash.shape = shapeFromText(table, "10R,0.02X0.01");
    flash.to = {5000, -3000};
    const Area area = objectArea(table, flash);
    EXPECT_DOUBLE_EQ(areaOf(area), 200 * 100);
    const Box box = boundsOf(area);
    EXPECT_EQ(box.minX, 4900);
    EXPECT_EQ(box.maxY, -2950);
    ImageObject contour;
    contour.kind = ObjectKind::kContourLine;
    EXPECT_TRUE(objectArea(table, contour).empty());
}

}  // namespace
