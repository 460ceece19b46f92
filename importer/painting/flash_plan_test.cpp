#include "importer/painting/flash_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "formats/wheel_file.h"
#include "importer/painting/aperture_area.h"
#include "tests/support/area_fixture.h"

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = kFlashPlanTolerance;

// The demo wheel's apertures as pens, less the one kept for the hole pass.
PaintPens demoPens() {
    Wheel wheel;
    const std::string problem = loadWheel(std::string(DEMO_FOLDER) + "/wheel.txt", wheel);
    EXPECT_EQ(problem, "");
    PaintPens pens;
    for (const WheelAperture& aperture : wheel) {
        if (aperture.shape == WheelShape::kNone || aperture.holePass) continue;
        const PenShape shape = aperture.shape == WheelShape::kRound    ? PenShape::kRound
                               : aperture.shape == WheelShape::kSquare ? PenShape::kSquare
                                                                       : PenShape::kRectangle;
        const double y = aperture.shape == WheelShape::kRectangle ? aperture.ySize : aperture.xSize;
        pens.push_back({shape, aperture.xSize * 10, y * 10});
    }
    return pens;
}

// What the pens expose along the plan, made here on its own: round pens swept by the
// polygon library's round offset along the arcs in fine chords, the others by the
// Minkowski sum of their box with the moves.
Area exposedBy(const Painting& painting, const PaintPens& pens) {
    Paths all;
    for (const PaintStroke& stroke : painting.strokes) {
        Path path;
        std::size_t next = 0;
        for (std::size_t i = 0; i < stroke.points.size(); ++i) {
            if (next < stroke.bends.size() && stroke.bends[next].index == i) {
                const PaintBend& bend = stroke.bends[next++];
                const double cx = static_cast<double>(bend.centre.X);
                const double cy = static_cast<double>(bend.centre.Y);
                const IntPoint from = stroke.points[i - 1], to = stroke.points[i];
                const double radius = std::hypot(from.X - cx, from.Y - cy);
                const double a0 = std::atan2(from.Y - cy, from.X - cx);
                double sweep = std::atan2(to.Y - cy, to.X - cx) - a0;
                if (bend.clockwise) sweep = -sweep;
                while (sweep <= 1e-12)
                    sweep += 2 * kPi;
                for (int k = 1; k < 720; ++k) {
                    const double a = a0 + (bend.clockwise ? -sweep : sweep) * k / 720;
                    path.push_back({std::llround(cx + radius * std::cos(a)),
                                    std::llround(cy + radius * std::sin(a))});
                }
            }
            path.push_back(stroke.points[i]);
        }
        const PaintPen& pen = pens.at(static_cast<std::size_t>(stroke.pen));
        if (pen.shape == PenShape::kRound) {
            ClipperLib::ClipperOffset offset(2, 0.25);
            offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenRound);
            Paths swept;
            offset.Execute(swept, pen.xSize * 10 / 2);
            all.insert(all.end(), swept.begin(), swept.end());
        } else {
            const ClipperLib::cInt w = std::llround(pen.xSize * 5), h = std::llround(pen.ySize * 5);
            const Path box{{-w, -h}, {w, -h}, {w, h}, {-w, h}};
            // The sum sweeps the box's edges along the moves; the box at each point fills
            // what a move shorter than the box leaves between them.
            Paths swept;
            if (path.size() > 1) ClipperLib::MinkowskiSum(box, path, swept, false);
            for (const IntPoint& p : path) {
                swept.push_back({});
                for (const IntPoint& corner : box)
                    swept.back().push_back({corner.X + p.X, corner.Y + p.Y});
            }
            all.insert(all.end(), swept.begin(), swept.end());
        }
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(all, ClipperLib::ptSubject, true);
    Area united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return united;
}

Area clipped(const Area& a, const Area& b, ClipperLib::ClipType type) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    Area result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}


// Objects the flat file gets: a flash, a line or an arc one each, a full circle two.
int objectsOf(const Painting& painting) {
    int objects = 0;
    for (const PaintStroke& stroke : painting.strokes) {
        objects += stroke.points.size() == 1 ? 1 : static_cast<int>(stroke.points.size()) - 1;
        for (const PaintBend& bend : stroke.bends)
            objects += stroke.points[bend.index] == stroke.points[bend.index - 1];
    }
    return objects;
}

// The plan exposes the shape, within the tolerance of its edge, and nothing beyond.
void expectExposesExactly(const Painting& painting, const PaintPens& pens, const Area& shape) {
    const Area exposed = exposedBy(painting, pens);
    const double outside =
        areaOf(clipped(exposed, widenedBy(shape, kTolerance), ClipperLib::ctDifference));
    const double missed =
        areaOf(clipped(shape, widenedBy(exposed, kTolerance), ClipperLib::ctDifference));
    EXPECT_LE(outside, 0.1) << "square tenths of a mil exposed outside the shape";
    EXPECT_LE(missed, 0.1) << "square tenths of a mil of the shape left clear";
    // And the areas agree to a sliver of the tolerance along the outline.
    const double difference = areaOf(clipped(exposed, shape, ClipperLib::ctXor));
    const Box box = boundsOf(shape);
    const double outline = 2 * (box.maxX - box.minX + box.maxY - box.minY);
    EXPECT_LE(difference, outline * kTolerance / 10 / 2) << "of " << areaOf(shape);
    for (const PaintStroke& stroke : painting.strokes) {
        ASSERT_GE(stroke.pen, 0);
        ASSERT_LT(static_cast<std::size_t>(stroke.pen), pens.size());
        const PaintPen& pen = pens[static_cast<std::size_t>(stroke.pen)];
        if (pen.shape == PenShape::kRectangle) {
            EXPECT_EQ(stroke.points.size(), 1u) << "a rectangle only flashes";
        }
        if (pen.shape == PenShape::kSquare) {
            EXPECT_TRUE(stroke.bends.empty()) << "a square pen does not turn";
        }
    }
}

MacroPrimitive circleAt(double diameter, double x, double y) {
    return {kMacroCircle, {1, diameter, x, y, 0}};
}
MacroPrimitive centreLine(double w, double h) {
    return {kMacroCentreLine, {1, w, h, 0, 0, 0}};
}
MacroPrimitive vectorLine(double width, double x1, double y1, double x2, double y2) {
    return {kMacroVectorLine, {1, width, x1, y1, x2, y2, 0}};
}
MacroPrimitive outline(std::vector<double> xy) {
    std::vector<double> m{1, static_cast<double>(xy.size() / 2 - 1)};
    m.insert(m.end(), xy.begin(), xy.end());
    m.push_back(0);
    return {kMacroOutline, m};
}

// A rounded rectangle as one CAD program writes it: a circle at each corner and two
// rectangles between them, all in tenths of a mil.
std::vector<MacroPrimitive> circlesAndRectangles(double w, double h, double r) {
    const double a = w / 2 - r, b = h / 2 - r;
    return {circleAt(2 * r, -a, -b), circleAt(2 * r, a, -b),   circleAt(2 * r, a, b),
            circleAt(2 * r, -a, b),  centreLine(w, h - 2 * r), centreLine(w - 2 * r, h)};
}

// As another writes it: the corners' centres joined by an outline, its edges by lines
// as wide as the corners, a circle at each corner.
std::vector<MacroPrimitive> outlineLinesAndCircles(double w, double h, double r) {
    const double a = w / 2 - r, b = h / 2 - r;
    return {outline({-a, -b, a, -b, a, b, -a, b, -a, -b}),
            vectorLine(2 * r, -a, -b, a, -b),
            vectorLine(2 * r, a, -b, a, b),
            vectorLine(2 * r, a, b, -a, b),
            vectorLine(2 * r, -a, b, -a, -b),
            circleAt(2 * r, -a, -b),
            circleAt(2 * r, a, -b),
            circleAt(2 * r, a, b),
            circleAt(2 * r, -a, b)};
}

struct PlanCase {
    std::string name;
    std::string text;                        // an aperture after "%ADD", inches; or
    std::vector<MacroPrimitive> primitives;  // a macro's
    Orientation orientation;
    int mostObjects;  // 0: no plan
};

std::ostream& operator<<(std::ostream& out, const PlanCase& c) {
    return out << c.name;
}

std::vector<PlanCase> planCases() {
    return {
        // Round pads with round holes: at most two circles, four arcs in the flat file.
        {"RingOfOnePen", "10C,0.070X0.030", {}, {}, 2},
        {"RingOfTwoCircles", "10C,0.100X0.040", {}, {}, 4},
        {"RingOfTheNarrowestPen", "10C,0.060X0.050", {}, {}, 2},
        {"RingOfTheWidestPen", "10C,0.250X0.010", {}, {}, 2},
        {"RingWiderThanTheWidestPen", "10C,0.300X0.040", {}, {}, 4},
        {"RingBetweenTwoPens", "10C,0.1190X0.040", {}, {}, 4},
        {"RingNarrowerThanAnyPen", "10C,0.062X0.055", {}, {}, 0},
        {"DonutMacro", "", {circleAt(900, 0, 0), {kMacroCircle, {0, 400, 0, 0, 0}}}, {}, 4},
        // Rounded rectangles as CAD programs write them, and the obround.
        {"RoundedRectangleOfCirclesAndRectangles", "", circlesAndRectangles(600, 400, 100), {}, 4},
        {"RoundedRectangleOfOutlineLinesAndCircles",
         "",
         outlineLinesAndCircles(600, 400, 100),
         {},
         4},
        {"RoundedRectangleTurned", "", circlesAndRectangles(600, 400, 100), {false, 90, 1}, 4},
        {"TallRoundedRectangleWithAWideMiddle", "", circlesAndRectangles(600, 1000, 200), {}, 4},
        {"LargeRoundedRectangle", "", circlesAndRectangles(2000, 1200, 250), {}, 6},
        {"RoundedRectangleOfSmallCorners", "", circlesAndRectangles(800, 600, 60), {}, 4},
        {"Obround", "10O,0.080X0.040", {}, {}, 1},
        {"TallObround", "10O,0.050X0.120", {}, {}, 1},
        {"ObroundNoPenIsAsWideAs", "10O,0.090X0.045", {}, {}, 5},
        // Plain rectangles and circles the wheel lacks.
        {"RectangleOfOneSquareStroke", "10R,0.080X0.060", {}, {}, 1},
        {"RectangleOfSquareRows", "10R,0.100X0.045", {}, {}, 3},
        {"RectangleTooSmallForASquare", "10R,0.030X0.020", {}, {}, 0},
        {"CircleOfAFlashAndACircle", "10C,0.070", {}, {}, 3},
        {"LargeCircle", "10C,0.300", {}, {}, 4},
        {"InchCircle", "10C,1.0", {}, {}, 12},
        {"InchRoundedRectangle", "", circlesAndRectangles(10000, 6000, 1000), {}, 40},
        // What is no such shape.
        {"RectangleTurnedOffTheAxes", "10R,0.080X0.060", {}, {false, 30, 1}, 0},
        {"Octagon", "10P,0.080X8", {}, {}, 0},
        {"Thermal", "", {{kMacroThermal, {0, 0, 800, 500, 100, 0}}}, {}, 0},
        {"RectangleWithAHole", "10R,0.080X0.060X0.020", {}, {}, 0},
    };
}

class FlashPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(FlashPlanTest, ExposesTheShapeExactlyInFewObjects) {
    const PlanCase& c = GetParam();
    ShapeTable table;
    const int shape = c.text.empty() ? shapeFromPrimitives(table, c.primitives, c.orientation)
                                     : shapeFromText(table, c.text, c.orientation);
    ASSERT_GE(shape, 0);
    const PaintPens pens = demoPens();
    ASSERT_EQ(pens.size(), 18u);
    const std::optional<Painting> plan = flashPlan(table, shape, pens);
    if (c.mostObjects == 0) {
        EXPECT_FALSE(plan.has_value()) << objectsOf(*plan) << " objects";
        return;
    }
    ASSERT_TRUE(plan.has_value());
    EXPECT_LE(objectsOf(*plan), c.mostObjects);
    EXPECT_GE(objectsOf(*plan), 1);
    expectExposesExactly(*plan, pens, flashArea(table, shape));
}

INSTANTIATE_TEST_SUITE_P(DemoWheel, FlashPlanTest, testing::ValuesIn(planCases()),
                         [](const testing::TestParamInfo<PlanCase>& info) {
                             return info.param.name;
                         });

TEST(FlashPlanTest, RingIsConcentricFullCirclesOfTheWidestPenThatFits) {
    ShapeTable table;
    const int shape = shapeFromText(table, "10C,0.100X0.040");  // a ring 30 mil wide
    const PaintPens pens = demoPens();
    const std::optional<Painting> plan = flashPlan(table, shape, pens);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->strokes.size(), 2u);
    for (const PaintStroke& stroke : plan->strokes) {
        const PaintPen& pen = pens[static_cast<std::size_t>(stroke.pen)];
        EXPECT_EQ(pen.shape, PenShape::kRound);
        EXPECT_EQ(pen.xSize, 200);  // 30 mil is the hole pass's: 20 is the widest there is
        ASSERT_EQ(stroke.points.size(), 2u);
        EXPECT_EQ(stroke.points[0], stroke.points[1]);
        ASSERT_EQ(stroke.bends.size(), 1u);
        EXPECT_EQ(stroke.bends[0].centre, (IntPoint{0, 0}));
    }
    // One on the hole's edge, one on the pad's.
    EXPECT_EQ(plan->strokes[0].points[0].X + plan->strokes[1].points[0].X, 3000 + 4000);
}

TEST(FlashPlanTest, PlanIsAboutTheFlashPoint) {
    // A macro's rounded rectangle off its origin keeps its place.
    ShapeTable table;
    std::vector<MacroPrimitive> primitives = circlesAndRectangles(600, 400, 100);
    for (MacroPrimitive& p : primitives) {
        const std::size_t x = p.code == kMacroCircle ? 2 : 3;
        p.modifiers[x] += 1000;
        p.modifiers[x + 1] -= 500;
    }
    const int shape = shapeFromPrimitives(table, primitives);
    const PaintPens pens = demoPens();
    const std::optional<Painting> plan = flashPlan(table, shape, pens);
    ASSERT_TRUE(plan.has_value());
    expectExposesExactly(*plan, pens, flashArea(table, shape));
    for (const PaintStroke& stroke : plan->strokes)
        for (const IntPoint& p : stroke.points)
            EXPECT_GT(p.X, 5000);
}

TEST(FlashPlanTest, WithOnlyThePaintPenThereIsNoPlanForWhatItCannotDoExactly) {
    // One 5 mil round pen: a ring as wide is one circle, but a rectangle's corners are
    // beyond any round pen.
    const PaintPens pens{{PenShape::kRound, 50, 50}};
    ShapeTable table;
    const int ring = shapeFromText(table, "10C,0.030X0.020");
    const std::optional<Painting> ringPlan = flashPlan(table, ring, pens);
    ASSERT_TRUE(ringPlan.has_value());
    EXPECT_EQ(ringPlan->strokes.size(), 1u);
    expectExposesExactly(*ringPlan, pens, flashArea(table, ring));
    const int rectangle = shapeFromText(table, "11R,0.080X0.060");
    EXPECT_FALSE(flashPlan(table, rectangle, pens).has_value());
    EXPECT_FALSE(flashPlan(table, ring, PaintPens{}).has_value());
}

}  // namespace
