#include "importer/painting/stroke_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "importer/painting/aperture_area.h"
#include "importer/painting/area_operations.h"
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
    // A ring of an inch swept edge by edge along a half circle of 10 inches: some four
    // million quadrilaterals. The same aperture along an inch is painted.
    ShapeTable table;
    const int shape = shapeFromText(table, "10C,1X0.8");
    ImageObject arc;
    arc.kind = ObjectKind::kArc;
    arc.from = {100000, 0};
    arc.to = {-100000, 0};
    arc.sweep = kPi;
    try {
        strokeArea(table, shape, arc);
        ADD_FAILURE() << "swept";
    } catch (const AreaRangeError& error) {
        EXPECT_NE(std::string(error.what()).find("points to sweep"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(strokeArea(table, shape, line({0, 0}, {10000, 0})).empty());
}

TEST(StrokeAreaTest, AConvexApertureRoundALongArcIsPainted) {
    // An obround of 1 by 2 inches round a half circle of 10 inches: two discs' bands and
    // a rectangle's hulls, swept in one union.
    ShapeTable table;
    const int shape = shapeFromText(table, "10O,1X2");
    ImageObject arc;
    arc.kind = ObjectKind::kArc;
    arc.from = {100000, 0};
    arc.to = {-100000, 0};
    arc.sweep = kPi;
    const Area area = strokeArea(table, shape, arc);
    // The band from 90,000 to 110,000 (the obround's long side across the path at the
    // ends, turning with it nowhere: its long side stays upright).
    EXPECT_TRUE(exposes(area, {0, 105000}));
    EXPECT_TRUE(exposes(area, {0, 95500}));
    EXPECT_FALSE(exposes(area, {0, 80000}));
    EXPECT_FALSE(exposes(area, {0, 115000}));
}

// The area every point of the aperture covers on some chord: each contour of its flash
// summed with the path, and the flash at both ends, as a photoplotter exposes it.
Area minkowskiSweep(const ShapeTable& table, int shape, const ImageObject& stroke) {
    const ClipperLib::Path path = strokePath(stroke);
    const Area flash = flashArea(table, shape);
    ClipperLib::Paths swept = movedArea(flash, stroke.from);
    const Area atEnd = movedArea(flash, stroke.to);
    swept.insert(swept.end(), atEnd.begin(), atEnd.end());
    for (const ClipperLib::Path& contour : flash) {
        ClipperLib::Paths sum;
        ClipperLib::MinkowskiSum(contour, path, sum, false);
        swept.insert(swept.end(), sum.begin(), sum.end());
    }
    return unitedArea(swept);
}

double perimeterOf(const Area& area) {
    double length = 0;
    for (const ClipperLib::Path& path : area) {
        for (std::size_t n = 0; n < path.size(); ++n) {
            const Point a = imagePoint(path[n]);
            const Point b = imagePoint(path[(n + 1) % path.size()]);
            length += std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    return length;
}

struct SweepCase {
    std::string name;
    std::string aperture;  // after "%ADD", or empty for `primitives`
    std::vector<MacroPrimitive> primitives;
    Orientation orientation;
    ImageObject stroke;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

ImageObject arcAbout(Point centre, double radius, double fromDegrees, double sweepDegrees,
                     bool clockwise) {
    const double a0 = fromDegrees * kPi / 180;
    const double a1 = a0 + (clockwise ? -1 : 1) * sweepDegrees * kPi / 180;
    ImageObject object;
    object.kind = ObjectKind::kArc;
    object.centre = centre;
    object.from = {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)};
    object.to = {centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)};
    object.sweep = sweepDegrees * kPi / 180;
    object.clockwise = clockwise;
    return object;
}

class HullSweepTest : public testing::TestWithParam<SweepCase> {};

// The sweep by hulls and parts covers what the edge-by-edge sum covers: their
// difference is no more than the chords of a disc's band along the outline.
TEST_P(HullSweepTest, EqualsTheSumOfTheApertureAndThePath) {
    const SweepCase& c = GetParam();
    ShapeTable table;
    const int shape = c.aperture.empty()
                          ? shapeFromPrimitives(table, c.primitives, c.orientation)
                          : shapeFromText(table, c.aperture, c.orientation);
    ASSERT_GE(shape, 0);
    const Area hulls = strokeArea(table, shape, c.stroke);
    const Area sum = minkowskiSweep(table, shape, c.stroke);
    const double whole = areaOf(sum);
    ASSERT_GT(whole, 0);
    const double apart = areaOf(areaDifference(hulls, sum)) + areaOf(areaDifference(sum, hulls));
    // Tenths of a mil: two units of the area's grid along every edge.
    EXPECT_LE(apart, perimeterOf(sum) * 0.2) << "of " << whole;
    EXPECT_NEAR(areaOf(hulls), whole, perimeterOf(sum) * 0.2);
}

MacroPrimitive primitive(MacroPrimitiveCode code, std::vector<double> modifiers) {
    MacroPrimitive p;
    p.code = code;
    p.modifiers = std::move(modifiers);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    ApertureKinds, HullSweepTest,
    testing::Values(
        SweepCase{"rectangle_line", "10R,0.02X0.01", {}, {}, line({0, 0}, {1000, 500})},
        SweepCase{"rectangle_arc", "10R,0.02X0.01", {}, {}, arcAbout({0, 0}, 500, 0, 90, false)},
        SweepCase{"rectangle_arc_clockwise", "10R,0.02X0.01", {}, {},
                  arcAbout({300, -200}, 2000, 30, 200, true)},
        SweepCase{"rectangle_turned_arc", "10R,0.02X0.01", {}, {false, 30, 1},
                  arcAbout({0, 0}, 800, 45, 300, false)},
        SweepCase{"rectangle_point", "10R,0.02X0.01", {}, {}, line({50, 50}, {50, 50})},
        SweepCase{"obround_line", "10O,0.02X0.01", {}, {}, line({0, 0}, {-700, 1200})},
        SweepCase{"obround_arc", "10O,0.02X0.01", {}, {}, arcAbout({0, 0}, 500, 0, 90, false)},
        SweepCase{"obround_upright_turned_arc", "10O,0.01X0.03", {}, {true, 60, 1},
                  arcAbout({100, 100}, 1500, 170, 120, true)},
        SweepCase{"obround_round", "10O,0.02X0.02", {}, {}, arcAbout({0, 0}, 300, 0, 270, false)},
        SweepCase{"polygon_line", "10P,0.05X5X10", {}, {}, line({0, 0}, {2000, 300})},
        SweepCase{"polygon_turned_arc", "10P,0.05X3", {}, {false, 75, 1},
                  arcAbout({0, 0}, 1000, 10, 160, false)},
        SweepCase{"macro_parts_arc",
                  "",
                  {primitive(kMacroCircle, {1, 80, -100, 0, 0}),
                   primitive(kMacroCentreLine, {1, 200, 60, 0, 0, 0}),
                   primitive(kMacroCircle, {1, 80, 100, 0, 0})},
                  {false, 20, 1},
                  arcAbout({0, 0}, 900, 0, 120, false)},
        SweepCase{"macro_outline_turns_in_line",
                  "",
                  {primitive(kMacroOutline, {1, 5, 0, 0, 200, 0, 200, 200, 100, 50, 0, 200, 0,
                                             0, 0})},
                  {},
                  line({0, 0}, {600, 400})},
        SweepCase{"macro_clearing_line",
                  "",
                  {primitive(kMacroCentreLine, {1, 200, 200, 0, 0, 0}),
                   primitive(kMacroCircle, {0, 100, 0, 0, 0})},
                  {},
                  line({0, 0}, {50, 20})},
        SweepCase{"ring_line", "10C,0.1X0.08", {}, {}, line({0, 0}, {100, 0})}));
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
