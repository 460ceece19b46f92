#include "importer/painting/region_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "importer/painting/area_range.h"
#include "tests/support/area_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEdge = 0.2;  // tenths of a mil: chords and rounding

// One step of a region as a file draws it: a start (D02), a line, or an arc about
// `centre` (counter-clockwise when `sweep` is above 0).
struct Step {
    ObjectKind kind;
    Point to;
    Point centre{};
    double sweep = 0;
};

Step start(double x, double y) {
    return {ObjectKind::kContourStart, {x, y}};
}
Step to(double x, double y) {
    return {ObjectKind::kContourLine, {x, y}};
}
Step arc(double x, double y, Point centre, double sweep) {
    return {ObjectKind::kContourArc, {x, y}, centre, sweep};
}

Area regionOf(const std::vector<Step>& steps) {
    RegionContours region;
    Point at;
    for (const Step& step : steps) {
        ImageObject object;
        object.kind = step.kind;
        object.dark = true;
        object.from = at;
        object.to = step.to;
        object.centre = step.kind == ObjectKind::kContourArc ? step.centre : step.to;
        object.sweep = std::fabs(step.sweep);
        object.clockwise = step.sweep < 0;
        addContourObject(region, object);
        at = step.to;
    }
    Area area = regionArea(region);
    EXPECT_TRUE(region.contours.empty());
    return area;
}

// A square of 10000 with a cut-in from its corner to a square of 4000 inside, turned
// either way.
std::vector<Step> cutIn(bool innerTurnsTheSameWay) {
    std::vector<Step> steps{start(0, 0),  to(10000, 0), to(10000, 10000),
                            to(0, 10000), to(0, 0),     to(3000, 3000)};
    if (innerTurnsTheSameWay) {
        steps.insert(steps.end(), {to(7000, 3000), to(7000, 7000), to(3000, 7000)});
    } else {
        steps.insert(steps.end(), {to(3000, 7000), to(7000, 7000), to(7000, 3000)});
    }
    steps.insert(steps.end(), {to(3000, 3000), to(0, 0)});
    return steps;
}

// Two squares of 6000 that overlap by 2000 each way, the second turned either way.
std::vector<Step> overlapping(bool secondClockwise) {
    std::vector<Step> steps{start(0, 0), to(6000, 0), to(6000, 6000),
                            to(0, 6000), to(0, 0),    start(4000, 4000)};
    if (secondClockwise) {
        steps.insert(steps.end(), {to(4000, 10000), to(10000, 10000), to(10000, 4000)});
    } else {
        steps.insert(steps.end(), {to(10000, 4000), to(10000, 10000), to(4000, 10000)});
    }
    steps.push_back(to(4000, 4000));
    return steps;
}

struct RegionCase {
    std::string name;
    std::vector<Step> steps;
    double area;
    double perimeter;  // for the tolerance
    std::vector<Point> dark, clear;
};

void PrintTo(const RegionCase& c, std::ostream* out) {
    *out << c.name;
}

class RegionAreaTest : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionAreaTest, FillsEachContourAndUnitesThem) {
    const RegionCase& c = GetParam();
    const Area area = regionOf(c.steps);
    EXPECT_NEAR(areaOf(area), c.area, c.perimeter * kEdge + 1e-6);
    for (const Point p : c.dark)
        EXPECT_TRUE(exposes(area, p)) << p.x << "," << p.y;
    for (const Point p : c.clear)
        EXPECT_FALSE(exposes(area, p)) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Contours, RegionAreaTest,
    testing::Values(
        RegionCase{
            "cut-in", cutIn(false), 1e8 - 1.6e7, 0, {{1000, 1000}, {5000, 8000}}, {{5000, 5000}}},
        RegionCase{"cut-in turning the same way",
                   cutIn(true),
                   1e8 - 1.6e7,
                   0,
                   {{1000, 1000}, {5000, 8000}},
                   {{5000, 5000}}},
        RegionCase{"overlapping contours",
                   overlapping(false),
                   2 * 3.6e7 - 4e6,
                   0,
                   {{5000, 5000}, {1000, 1000}, {9000, 9000}},
                   {{1000, 9000}, {9000, 1000}}},
        RegionCase{"overlapping contours turning both ways",
                   overlapping(true),
                   2 * 3.6e7 - 4e6,
                   0,
                   {{5000, 5000}, {1000, 1000}, {9000, 9000}},
                   {{1000, 9000}}},
        // A half disc of radius 1000 over the X axis with a cut-in from its diameter up
        // to a square hole of 200 from (-100, 200) to (100, 400).
        RegionCase{
            "arc and cut-in",
            {start(-1000, 0), to(-100, 0), to(-100, 200), to(-100, 400), to(100, 400), to(100, 200),
             to(-100, 200), to(-100, 0), to(1000, 0), arc(-1000, 0, {0, 0}, kPi)},
            kPi * 1000 * 1000 / 2 - 200 * 200,
            kPi * 1000,
            {{0, 100}, {0, 600}, {0, 995}, {-990, 10}},
            {{0, 300}, {0, -10}, {0, 1005}}},
        // The same half disc drawn the other way round: a clockwise arc.
        RegionCase{"clockwise arc",
                   {start(-1000, 0), arc(1000, 0, {0, 0}, -kPi), to(-1000, 0)},
                   kPi * 1000 * 1000 / 2,
                   kPi * 1000,
                   {{0, 995}, {700, 700}},
                   {{0, -10}, {710, 710}}},
        RegionCase{"full circle",
                   {start(1000, 0), arc(1000, 0, {0, 0}, 2 * kPi)},
                   kPi * 1000 * 1000,
                   2 * kPi * 1000,
                   {{0, -995}, {-995, 0}},
                   {{0, 1005}}}));

TEST(RegionAreaTest, APointBeyondTheFilmsRangeIsAnError) {
    RegionContours region;
    ImageObject object;
    object.kind = ObjectKind::kContourStart;
    object.to = {0, 2e9};
    EXPECT_THROW(addContourObject(region, object), AreaRangeError);
}

}  // namespace
