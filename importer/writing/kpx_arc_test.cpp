#include "importer/writing/kpx_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "plot/arc.h"
#include "tests/support/plot_fixture.h"

namespace {

// kxd's reckoning of kpx's arc is kpx's own: the same centre, sweep and choice of a
// straight move, worked out in the same floats, for arcs both ways, of every quadrant,
// full circles, and radii either side of 10 mils.
TEST(KpxArcTest, IsWhatThePlotPassSends) {
    struct Case {
        float fromX, fromY, toX, toY, i, j;
        bool clockwise;
    };
    const Case cases[] = {
        {0, 0, 100, 100, 100, 0, true},     {0, 0, 100, 100, 100, 0, false},
        {0, 0, 0, 0, 50, 0, true},          {0, 0, 0, 0, 50, 0, false},
        {50, 2, 50, 2, -50, -1, false},     {51, 0, -49, 1, -50, 0, true},
        {5, 0, -5, 0, -5, 0, false},        {10, 0, -10, 0, -10, 0, true},
        {-317, 842, 112, -95, 215, -468, false}, {7, 7, 7, 8, -3, -9, true},
    };
    for (const Case& c : cases) {
        PlotFixture fixture;
        PlotState& state = fixture.context.plotState;
        state.head.shutterOpen = true;
        state.quadrantMode = 1;
        state.arcDirection = c.clockwise ? 0 : 1;
        state.head.x = c.fromX;
        state.head.y = c.fromY;
        const ArcMoves planned = planArc(fixture.context, c.toX, c.toY, c.i, c.j);
        const KpxArc arc = kpxArc(c.fromX, c.fromY, c.toX, c.toY, c.i, c.j, c.clockwise);
        const auto where = testing::Message() << c.fromX << "," << c.fromY << " to " << c.toX
                                              << "," << c.toY << " offsets " << c.i << ","
                                              << c.j;
        ASSERT_EQ(arc.asArc, planned.asArc) << where;
        if (!arc.asArc) continue;
        EXPECT_EQ(arc.centreX, planned.centreX) << where;
        EXPECT_EQ(arc.centreY, planned.centreY) << where;
        EXPECT_EQ(arc.sweep, planned.sweep) << where;
    }
}

TEST(KpxArcTest, TenthsAreRoundedToWholeMilsAsKpxReadsThem) {
    EXPECT_EQ(kpxMils(15), 2);
    EXPECT_EQ(kpxMils(14), 1);
    EXPECT_EQ(kpxMils(-15), -1);
    EXPECT_EQ(kpxMils(-16), -2);
    EXPECT_EQ(kpxMils(123456), 12346);
}

struct StrayCase {
    const char* name;
    FlatArc meant;     // tenths of a mil
    long long i, j;    // the centre offsets the file gives
    double least, most;  // mils
};

void PrintTo(const StrayCase& c, std::ostream* out) {
    *out << c.name;
}

class KpxArcStrayTest : public testing::TestWithParam<StrayCase> {};

TEST_P(KpxArcStrayTest, IsHowFarThePlottedArcLiesFromTheArcMeant) {
    const StrayCase& c = GetParam();
    const double stray = kpxArcStray(c.meant, c.i, c.j);
    EXPECT_GE(stray, c.least);
    EXPECT_LE(stray, c.most);
}

constexpr double kPi = std::numbers::pi;
constexpr bool kClockwise = true, kCounter = false;

INSTANTIATE_TEST_SUITE_P(
    Table, KpxArcStrayTest,
    testing::Values(
        // On whole mils nothing is rounded: the plotter's arc is the file's.
        StrayCase{"WholeMilsHalfCircle", {5000, 0, -5000, 0, 0, 0, kPi, kCounter}, -5000, 0, 0,
                  0.01},
        StrayCase{"WholeMilsClockwiseQuarter", {0, 1000, 1000, 0, 0, 0, kPi / 2, kClockwise}, 0,
                  -1000, 0, 0.01},
        // The centre 25.5 mils off reads as 26: the arc ends a mil past the end, at 52.
        StrayCase{"CentreRoundedAway", {0, 0, 510, 0, 255, 0, kPi, kCounter}, 255, 0, 0.99, 1.01},
        // The start and the end both read as 50,2: kpx sees no turn, and turns once round,
        // the far side of the circle 100 mils from the arc.
        StrayCase{"ShortArcRoundTheCircle",
                  {500, 15, 500, 24, 0, 0, std::atan2(24.0, 500) - std::atan2(15.0, 500), kCounter},
                  -500, -15, 99, 101},
        // A radius of 5 mils is a straight move across, 5 mils from the arc's middle.
        StrayCase{"RadiusUnderTenMils", {50, 0, -50, 0, 0, 0, kPi, kCounter}, -50, 0, 4.99, 5.01},
        // The file's own arc about a centre a mil off its arc's strays by that mil, even
        // where kpx's would not.
        StrayCase{"NamedCentreOff", {5000, 0, -5000, 0, 0, 0, kPi, kCounter}, -5000, 10, 0.99,
                  1.2}),
    [](const testing::TestParamInfo<StrayCase>& info) { return std::string(info.param.name); });

// A loop round a clearance of a pour in millimetres: its centre on a half mil, read by kpx
// as offsets rounded on their own, strays more than the arc whose offsets name a point
// 0.2 mil from the centre, which kpx reads as the whole mil next to it.
TEST(KpxArcTest, OffsetsReadAsTheWholeMilNextToTheCentreCanStrayLess) {
    // Clockwise from below right of the centre round to above left of it.
    const double sweep = std::atan2(17906.0 - 18400, 2209.0 - 1875) -
                         std::atan2(18564.0 - 18400, 1302.0 - 1875) + 2 * kPi;
    const FlatArc meant{2209, 17906, 1302, 18564, 1875, 18400, sweep, kClockwise};
    const double itself = kpxArcStray(meant, 1875 - 2209, 18400 - 17906);
    const double nextMil = kpxArcStray(meant, 1873 - 2209, 18400 - 17906);
    EXPECT_GT(itself, 0.75);
    EXPECT_LT(nextMil, 0.75);
}

}  // namespace
