#include "importer/painting/aperture_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "importer/painting/area_range.h"
#include "tests/support/area_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Chords and rounding move an edge by at most 0.2 tenths of a mil, so a shape's area may
// differ from the true one by that much along its whole outline.
constexpr double kEdge = 0.2;

// The extent is what the flash exposes, turned or not, not a box round it: --origin puts
// the lowest exposed point at 0. The points of `dark` are exposed, those of `clear` not.
void expectExposed(const Area& area, const Box& extent, const std::vector<Point>& dark,
                   const std::vector<Point>& clear) {
    const Box box = boundsOf(area);
    EXPECT_NEAR(box.minX, extent.minX, kEdge);
    EXPECT_NEAR(box.minY, extent.minY, kEdge);
    EXPECT_NEAR(box.maxX, extent.maxX, kEdge);
    EXPECT_NEAR(box.maxY, extent.maxY, kEdge);
    for (const Point p : dark)
        EXPECT_TRUE(exposes(area, p)) << p.x << "," << p.y;
    for (const Point p : clear)
        EXPECT_FALSE(exposes(area, p)) << p.x << "," << p.y;
}

struct FlashCase {
    std::string text;  // the aperture definition after "%ADD"
    Orientation orientation;
    double area;       // square tenths of a mil
    double perimeter;  // tenths of a mil, for the tolerance; 0 for an exact area
    std::vector<Point> dark, clear;
};

void PrintTo(const FlashCase& c, std::ostream* out) {
    *out << c.text << " turned " << c.orientation.rotation
         << (c.orientation.mirror ? " mirrored" : "") << " scaled " << c.orientation.scale;
}

class FlashAreaTest : public testing::TestWithParam<FlashCase> {};

TEST_P(FlashAreaTest, ExposesTheShapeWithinItsExtent) {
    const FlashCase& c = GetParam();
    ShapeTable table;
    const int shape = shapeFromText(table, c.text, c.orientation);
    ASSERT_GE(shape, 0);
    const Area area = flashArea(table, shape);
    EXPECT_NEAR(areaOf(area), c.area, c.perimeter * kEdge + 1e-6);
    // Every contour as a union gives it: outer ones counter-clockwise.
    EXPECT_TRUE(ClipperLib::Orientation(area[0]));
    expectExposed(area, table.shapes[static_cast<std::size_t>(shape)].extent, c.dark, c.clear);
}

const double kHexagon = 3 * std::sqrt(3.0) / 2 * 500 * 500;

INSTANTIATE_TEST_SUITE_P(
    EveryKind, FlashAreaTest,
    testing::Values(
        FlashCase{"10C,0.1", {}, kPi * 500 * 500, kPi * 1000, {{0, 0}, {495, 0}}, {{360, 360}}},
        FlashCase{"10C,0.1X0.04",
                  {},
                  kPi*(500 * 500 - 200 * 200),
                  kPi * 1400,
                  {{450, 0}, {0, -300}},
                  {{0, 0}, {190, 0}}},
        // A rectangular hole turns with the aperture; a quarter turn swaps its sides.
        FlashCase{"10C,0.1X0.04X0.02",
                  {false, 90, 1},
                  kPi * 500 * 500 - 400 * 200,
                  kPi * 1000 + 1200,
                  {{150, 0}, {0, 250}},
                  {{0, 150}, {90, 0}}},
        FlashCase{"10C,0.1X0.04X0.02",
                  {false, 45, 1},
                  kPi * 500 * 500 - 400 * 200,
                  kPi * 1000 + 1200,
                  {{-100, 100}, {200, 0}},
                  {{100, 100}, {0, 0}}},
        FlashCase{"10R,0.2X0.1", {}, 2000 * 1000, 0, {{995, 495}}, {{1005, 0}, {0, 505}}},
        FlashCase{"10R,0.2X0.1", {false, 90, 1}, 2000 * 1000, 0, {{495, 995}}, {{505, 0}}},
        // Turned 30 degrees: the corner (1000, 500) goes to (616.0, 933.0).
        FlashCase{"10R,0.2X0.1",
                  {false, 30, 1},
                  2000 * 1000,
                  6000,
                  {{612, 928}, {-612, -928}},
                  {{620, 937}, {1000, 500}}},
        FlashCase{"10R,0.2X0.1X0.05",
                  {false, 0, 2},
                  4000 * 2000 - kPi * 500 * 500,
                  kPi * 1000,
                  {{1995, 995}, {0, 520}},
                  {{0, 0}, {480, 0}}},
        FlashCase{"10O,0.2X0.1",
                  {},
                  1000 * 1000 + kPi * 500 * 500,
                  kPi * 1000 + 2000,
                  {{990, 0}, {-500, 495}},
                  {{990, 400}, {-990, -400}}},
        FlashCase{"10O,0.1X0.2",
                  {false, 45, 1},
                  1000 * 1000 + kPi * 500 * 500,
                  kPi * 1000 + 2000,
                  {{-700, 700}, {700, -700}},
                  {{700, 700}, {-760, 760}}},
        FlashCase{
            "10P,0.1X6",
            {},
            kHexagon,
            3000,
            {{495, 0}, {0, 430}},
            {{0, 440}, {505, 0}},
        },
        // The first vertex at 45 degrees: a square on the axes, mirrored or not.
        FlashCase{
            "10P,0.1X4X45",
            {true, 0, 1},
            500000,
            2828,
            {{350, 350}},
            {{360, 0}},
        },
        FlashCase{
            "10P,0.1X4X45X0.02",
            {false, 0, 1},
            500000 - kPi * 100 * 100,
            2828 + kPi * 200,
            {{300, 300}, {0, 120}},
            {{0, 0}, {90, 0}},
        },
        FlashCase{
            "10P,0.1X3X0X0.01X0.04",
            {false, 90, 1},
            3 * std::sqrt(3.0) / 4 * 500 * 500 - 100 * 400,
            1200,
            {{0, 400}, {250, 0}, {0, -200}},
            {{100, 0}, {0, -30}, {0, -260}},
        }));

struct MacroCase {
    std::string name;
    std::vector<MacroPrimitive> primitives;
    Orientation orientation;
    double area;       // 0: checked between `least` and `most` instead
    double perimeter;  // for the tolerance
    std::vector<Point> dark, clear;
    double least = 0, most = 0;
};

void PrintTo(const MacroCase& c, std::ostream* out) {
    *out << c.name;
}

class MacroFlashAreaTest : public testing::TestWithParam<MacroCase> {};

TEST_P(MacroFlashAreaTest, ExposesThePrimitivesInOrder) {
    const MacroCase& c = GetParam();
    ShapeTable table;
    const int shape = shapeFromPrimitives(table, c.primitives, c.orientation);
    const Area area = flashArea(table, shape);
    if (c.area > 0) {
        EXPECT_NEAR(areaOf(area), c.area, c.perimeter * kEdge + 1e-6);
    } else {
        EXPECT_GT(areaOf(area), c.least);
        EXPECT_LT(areaOf(area), c.most);
    }
    expectExposed(area, table.shapes[static_cast<std::size_t>(shape)].extent, c.dark, c.clear);
}

// One arm of a thermal's cut: the part of a bar `gap` wide through the centre that lies
// inside a circle of `radius`, on one side of the centre.
double armInside(double radius, double gap) {
    const double h = gap / 2;
    return h * std::sqrt(radius * radius - h * h) + radius * radius * std::asin(h / radius);
}

const double kThermalRing =
    kPi * (500 * 500 - 300 * 300) - 4 * (armInside(500, 100) - armInside(300, 100));
const double kMoireRings = kPi / 4 * (1000 * 1000 - 800 * 800 + 600 * 600 - 400 * 400 + 200 * 200);

INSTANTIATE_TEST_SUITE_P(
    EveryPrimitive, MacroFlashAreaTest,
    testing::Values(
        // The circle's rotation turns its centre about the macro's origin.
        MacroCase{"circle",
                  {{kMacroCircle, {1, 1000, 2000, 0, 90}}},
                  {},
                  kPi * 500 * 500,
                  kPi * 1000,
                  {{0, 2000}, {0, 1505}},
                  {{2000, 0}}},
        MacroCase{"circle mirrored",
                  {{kMacroCircle, {1, 1000, 2000, 0, 0}}},
                  {true, 0, 1},
                  kPi * 500 * 500,
                  kPi * 1000,
                  {{-2000, 0}},
                  {{2000, 0}}},
        MacroCase{"circle turned and scaled",
                  {{kMacroCircle, {1, 1000, 2000, 0, 0}}},
                  {false, 90, 2},
                  kPi * 1000 * 1000,
                  kPi * 2000,
                  {{0, 4000}, {0, 4990}},
                  {{4000, 0}, {0, 2000}}},
        // Exposure off punches a hole in what came before, not in what comes after.
        MacroCase{"exposure off",
                  {{kMacroCircle, {1, 1000, 0, 0, 0}},
                   {kMacroCircle, {0, 400, 0, 0, 0}},
                   {kMacroCircle, {1, 200, 0, 0, 0}}},
                  {},
                  kPi*(500 * 500 - 200 * 200 + 100 * 100),
                  kPi * 1600,
                  {{0, 0}, {300, 0}},
                  {{150, 0}, {0, -190}}},
        MacroCase{"vector line",
                  {{kMacroVectorLine, {1, 100, 0, 0, 1000, 1000, 0}}},
                  {},
                  100 * 1000 * std::sqrt(2.0),
                  3000,
                  {{500, 500}, {530, 470}, {5, 5}},
                  {{-20, -20}, {1020, 1020}, {540, 460}}},
        MacroCase{"vector line turned",
                  {{kMacroVectorLine, {1, 100, 0, 0, 1000, 0, 90}}},
                  {},
                  100 * 1000,
                  0,
                  {{45, 995}, {-45, 5}},
                  {{55, 500}, {0, -5}, {500, 0}}},
        // Centred at (500, 0) and turned about the origin: the centre at (433, 250).
        MacroCase{"centre line",
                  {{kMacroCentreLine, {1, 2000, 1000, 500, 0, 30}}},
                  {},
                  2000 * 1000,
                  6000,
                  {{433, 250}, {433 + 860, 250 + 500}},
                  {{1500, 0}, {433 + 880, 250 + 510}}},
        MacroCase{"lower-left line",
                  {{kMacroLowerLeftLine, {1, 2000, 1000, 0, 0, 0}}},
                  {},
                  2000 * 1000,
                  0,
                  {{5, 5}, {1995, 995}},
                  {{-5, 5}, {1000, 1005}}},
        // Given clockwise, exposed all the same.
        MacroCase{"outline",
                  {{kMacroOutline, {1, 3, 0, 0, 0, 1000, 1000, 0, 0, 0, 90}}},
                  {},
                  500 * 1000,
                  0,
                  {{-200, 200}},
                  {{-600, 600}, {200, 200}}},
        MacroCase{"polygon",
                  {{kMacroPolygon, {1, 6, 1000, 0, 1000, 90}}},
                  {},
                  kHexagon,
                  3000,
                  {{0, 1000}, {0, 1495}, {430, 1000}},
                  {{440, 1000}, {0, 1505}}},
        // Rings 1000 to 800, 600 to 400 and a disc of 200 across; the cross hair 1200
        // long, 20 thick.
        MacroCase{"moire",
                  {{kMacroMoire, {0, 0, 1000, 100, 100, 3, 20, 1200, 0}}},
                  {},
                  0,
                  0,
                  {{450, 100}, {250, 100}, {50, 50}, {550, 0}, {0, -590}, {350, 5}},
                  {{350, 100}, {150, 100}, {650, 0}, {350, 15}, {520, 520}},
                  kMoireRings,
                  kMoireRings + 2 * 1200 * 20},
        // Turned 45 degrees about the origin: the centre at (707, 707), the cross hair,
        // as long as the rings are wide, along the diagonals, across the gaps.
        MacroCase{"moire turned",
                  {{kMacroMoire, {1000, 0, 1000, 100, 100, 3, 20, 1000, 45}}},
                  {},
                  0,
                  0,
                  {{707, 707}, {707 + 247, 707 + 247}, {707 - 247, 707 + 247}},
                  {{707 + 350, 707}, {707, 707 - 350}, {1000, 0}},
                  kMoireRings,
                  kMoireRings + 2 * 1000 * 20},
        // Turned 45 degrees, the cross hair longer than the rings are wide: its ends
        // reach 431.3 from the centre along the axes, the rings 500.
        MacroCase{"moire turned, the cross hair longer",
                  {{kMacroMoire, {0, 0, 1000, 100, 100, 3, 20, 1200, 45}}},
                  {},
                  0,
                  0,
                  {{300, 300}},
                  {{0, 550}},
                  kMoireRings,
                  kMoireRings + 2 * 1200 * 20},
        // Turned a little, the cross hair as long as the rings are wide: its corners
        // reach past the rings by up to 0.1.
        MacroCase{"moire turned a little, the cross hair as wide as the rings",
                  {{kMacroMoire, {0, 0, 1000, 100, 100, 3, 20, 1000, 1.1458}}},
                  {true, 0, 1},
                  0,
                  0,
                  {{450, 100}},
                  {{350, 100}},
                  kMoireRings,
                  kMoireRings + 2 * 1000 * 20},
        // No rings: the cross hair alone, turned 30 degrees about the origin.
        MacroCase{"moire of a cross hair only",
                  {{kMacroMoire, {500, 0, 1000, 100, 100, 0, 40, 1200, 30}}},
                  {false, 15, 1},
                  0,
                  0,
                  {},
                  {},
                  2 * 1200 * 40 - 40 * 40 - 1,
                  2 * 1200 * 40},
        MacroCase{"lower-left line turned",
                  {{kMacroLowerLeftLine, {1, 2000, 1000, 0, 0, 30}}},
                  {},
                  2000 * 1000,
                  6000,
                  {},
                  {}},
        MacroCase{"outline turned",
                  {{kMacroOutline, {1, 3, 0, 0, 0, 1000, 1000, 0, 0, 0, 30}}},
                  {false, 20, 1},
                  500 * 1000,
                  3500,
                  {},
                  {}},
        MacroCase{"moire with fewer rings",
                  {{kMacroMoire, {0, 0, 1000, 100, 100, 1, 20, 1200, 0}}},
                  {},
                  0,
                  0,
                  {{450, 100}},
                  {{250, 100}, {50, 50}},
                  kPi / 4 * (1000 * 1000 - 800 * 800),
                  kPi / 4 * (1000 * 1000 - 800 * 800) + 2 * 1200 * 20},
        MacroCase{"thermal",
                  {{kMacroThermal, {0, 0, 1000, 600, 100, 0}}},
                  {},
                  kThermalRing,
                  kPi * 1600 + 1600,
                  {{283, 283}, {400, 60}, {-60, -400}},
                  {{400, 0}, {400, 40}, {0, 0}, {0, -400}}},
        MacroCase{"thermal turned",
                  {{kMacroThermal, {0, 0, 1000, 600, 100, 45}}},
                  {},
                  kThermalRing,
                  kPi * 1600 + 1600,
                  {{400, 0}, {0, -400}},
                  {{283, 283}, {-283, 283}}},
        // Turned 30 degrees: the gaps no longer on the axes nor on the diagonals.
        MacroCase{"thermal turned 30",
                  {{kMacroThermal, {500, 0, 1000, 600, 100, 30}}},
                  {},
                  kThermalRing,
                  kPi * 1600 + 1600,
                  {{433 + 400, 250}},
                  {{433, 250}}},
        MacroCase{"thermal mirrored and turned 10",
                  {{kMacroThermal, {500, 0, 1000, 600, 100, 10}}},
                  {true, 20, 1},
                  kThermalRing,
                  kPi * 1600 + 1600,
                  {},
                  {}},
        MacroCase{"outline minus polygon, mirrored",
                  {{kMacroOutline, {1, 4, 0, 0, 2000, 0, 2000, 1000, 0, 1000, 0, 0, 0}},
                   {kMacroPolygon, {0, 4, 1000, 500, 400, 0}}},
                  {true, 0, 1},
                  2000 * 1000 - 2 * 200 * 200,
                  0,
                  {{-1995, 995}, {-1000, 250}},
                  {{-1000, 500}, {1000, 500}}}));

// Read and evaluated as a file gives it, inch units.
std::vector<MacroPrimitive> evaluated(std::string_view statement) {
    ApertureMacro macro;
    std::size_t part = 0;
    std::vector<MacroPrimitive> primitives;
    std::vector<std::string> notes;
    EXPECT_EQ(readApertureMacro({statement}, macro, part), "");
    EXPECT_EQ(evaluateApertureMacro(macro, {}, 10000, primitives, notes), "");
    return primitives;
}

TEST(FlashAreaTest, TheOldVectorLineIsTheVectorLine) {
    ShapeTable table;
    const Area old =
        flashArea(table, shapeFromPrimitives(table, evaluated("2,1,0.01,0,0,0.1,0,0")));
    ShapeTable current;
    const Area line =
        flashArea(current, shapeFromPrimitives(current, evaluated("20,1,0.01,0,0,0.1,0,0")));
    EXPECT_EQ(old, line);
    EXPECT_DOUBLE_EQ(areaOf(old), 100 * 1000);
    EXPECT_TRUE(exposes(old, {995, 45}));
    EXPECT_FALSE(exposes(old, {1005, 0}));
}

TEST(FlashAreaTest, ABlockOrAnEmptyMacroExposesNothing) {
    ShapeTable table;
    EXPECT_TRUE(flashArea(table, shapeFromPrimitives(table, {})).empty());
    ShapeTable offOnly;
    EXPECT_TRUE(
        flashArea(offOnly, shapeFromPrimitives(offOnly, {{kMacroCircle, {0, 100, 0, 0, 0}}}))
            .empty());
}

TEST(FlashAreaTest, AnApertureBeyondTheFilmsRangeIsAnError) {
    ShapeTable table;
    const int shape = shapeFromPrimitives(table, {{kMacroCircle, {1, 100, 2e9, 0, 0}}});
    EXPECT_THROW(flashArea(table, shape), AreaRangeError);
}

}  // namespace
