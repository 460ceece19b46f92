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
    long long x0, y0, x1, y1, cx, cy;  // tenths of a mil
    double sweep;                      // radians
    bool clockwise;
    double least, most;  // mils
};

void PrintTo(const StrayCase& c, std::ostream* out) {
    *out << c.name;
}

class KpxArcStrayTest : public testing::TestWithParam<StrayCase> {};

TEST_P(KpxArcStrayTest, IsHowFarThePlottedArcLiesFromTheArcMeant) {
    const StrayCase& c = GetParam();
    const double stray = kpxArcStray(c.x0, c.y0, c.x1, c.y1, c.cx, c.cy, c.sweep, c.clockwise);
    EXPECT_GE(stray, c.least);
    EXPECT_LE(stray, c.most);
}

constexpr double kPi = std::numbers::pi;

INSTANTIATE_TEST_SUITE_P(
    Table, KpxArcStrayTest,
    testing::Values(
        // On whole mils nothing is rounded: the plotter's arc is the file's.
        StrayCase{"WholeMilsHalfCircle", 5000, 0, -5000, 0, 0, 0, kPi, false, 0, 0.01},
        StrayCase{"WholeMilsClockwiseQuarter", 0, 1000, 1000, 0, 0, 0, kPi / 2, true, 0, 0.01},
        // The centre 25.5 mils off reads as 26: the arc ends a mil past the end, at 52.
        StrayCase{"CentreRoundedAway", 0, 0, 510, 0, 255, 0, kPi, false, 0.99, 1.01},
        // The start and the end both read as 50,2: kpx sees no turn, and turns once round,
        // the far side of the circle 100 mils from the arc.
        StrayCase{"ShortArcRoundTheCircle", 500, 15, 500, 24, 0, 0,
                  std::atan2(24.0, 500) - std::atan2(15.0, 500), false, 99, 101},
        // A radius of 5 mils is a straight move across, 5 mils from the arc's middle.
        StrayCase{"RadiusUnderTenMils", 50, 0, -50, 0, 0, 0, kPi, false, 4.99, 5.01}),
    [](const testing::TestParamInfo<StrayCase>& info) { return std::string(info.param.name); });

}  // namespace
