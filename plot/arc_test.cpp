/*
 * Checks the direction angle on its own, then takes arcs from planning to the text on the link,
 * using a fixture that records what is sent. The first table sets the modal state, plans and sends
 * one arc, and compares the text, the chosen centre offsets, the count and the new position. The
 * second uses coordinates near the largest float and expects an error that leaves the link and the
 * state untouched.
 */
#include "plot/arc.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

// An arc as the plot draws it: worked out whole, then sent.
ArcMoves planAndSendArc(KpxContext& context, float x, float y, float i, float j) {
    // planArc may throw and finishes before sendArc touches the link, so a failed arc leaves
    // neither half a command nor a moved head.
    const ArcMoves planned = planArc(context, x, y, i, j);
    sendArc(context, planned, x, y);
    return planned;
}

TEST(ArcTest, QuadrantsAndAxes) {
    struct Case {
        float dx, dy, angle;
    };
    // The zero vector's 90 is a fixed convention. EXPECT_FLOAT_EQ allows four units in the last
    // place, so 45.0000038, one unit above 45, is not demanded to the digit.
    for (const Case& c :
         {Case{1, 0, 0}, Case{0, 1, 90}, Case{-1, 0, 180}, Case{0, -1, 270}, Case{0, 0, 90},
          Case{1, 1, 45.0000038f}, Case{-1, 1, 135}, Case{-1, -1, 225}, Case{1, -1, 315}}) {
        EXPECT_FLOAT_EQ(vectorAngle(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
    }
    // A direction just below +X is the delicate end of the range: its angle must be neither
    // negative nor rounded up to 360.
    EXPECT_GE(vectorAngle(1, -1e-6f), 0);
    EXPECT_LT(vectorAngle(1, -1e-6f), 360);
}

// One arc with the state before it and the outcome. `i` and `j` are the offsets as the file gives
// them; `chosenI` and `chosenJ` carry the picked signs, or are 0, 0 when no centre fits.
struct ArcCase {
    const char* name;
    bool penUp;  // the last pen command sent: a pen-up (after a move or a flash)
    float quadrantMode, arcDirection;
    float fromX, fromY, toX, toY, i, j;
    const char* sent;
    float chosenI, chosenJ;
};

// GoogleTest finds this through the argument's namespace and prints the name on a failure instead
// of the struct's raw bytes.
void PrintTo(const ArcCase& c, std::ostream* out) {
    *out << c.name;
}

class ArcTest : public testing::TestWithParam<ArcCase> {};

TEST_P(ArcTest, SendsTheArcAndTheEndPoint) {
    const ArcCase& c = GetParam();
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.plotState.head.shutterOpen = true;
    context.plotState.quadrantMode = c.quadrantMode;
    context.plotState.arcDirection = c.arcDirection;
    context.plotState.head.x = c.fromX;
    context.plotState.head.y = c.fromY;
    context.plotState.penUp = c.penUp;
    const ArcMoves planned = planAndSendArc(context, c.toX, c.toY, c.i, c.j);
    EXPECT_EQ(fixture.takeSent(), c.sent);
    EXPECT_FALSE(context.plotState.penUp);
    EXPECT_EQ(planned.i, c.chosenI);
    EXPECT_EQ(planned.j, c.chosenJ);
    EXPECT_EQ(context.plotState.arcCount, 1);
    EXPECT_EQ(context.plotState.head.x, c.toX);
    EXPECT_EQ(context.plotState.head.y, c.toY);
    EXPECT_EQ(bytesAt(context.console.screen, 8, 19, 3), " 1 ");
}

constexpr float kMulti = 1, kSingle = 0, kClockwise = 0, kCounter = 1;
constexpr bool kAfterADraw = false, kAfterAMove = true;

// The sweeps can be traced by hand. In the first row the centre is (100, 0), with the start at 180
// degrees and the end at 90: clockwise that is 90, counter-clockwise 270, sent as -270. With
// offsets 50, 50 both (50, 50) and (-50, 50) fit; clockwise the first sweeps 90 and the second
// 270, counter-clockwise the other way round, so the direction decides the centre.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcTest,
    testing::Values(ArcCase{"MultiClockwiseQuarter", kAfterADraw, kMulti, kClockwise, 0, 0, 100,
                            100, 100, 0, "AA 100, 0, 90;PD 100, 100;", 100, 0},
                    ArcCase{"MultiCounterThreeQuarters", kAfterADraw, kMulti, kCounter, 0, 0, 100,
                            100, 100, 0, "AA 100, 0,-270;PD 100, 100;", 100, 0},
                    ArcCase{"MultiCounterFullCircle", kAfterADraw, kMulti, kCounter, 0, 0, 0, 0, 50,
                            0, "AA 50, 0,-360;PD 0, 0;", 50, 0},
                    // A clockwise full circle turns once round instead of not at all.
                    ArcCase{"MultiClockwiseFullCircle", kAfterADraw, kMulti, kClockwise, 0, 0, 0, 0,
                            50, 0, "AA 50, 0, 360;PD 0, 0;", 50, 0},
                    ArcCase{"SingleClockwisePicksFirst", kAfterADraw, kSingle, kClockwise, 0, 0, 0,
                            100, 50, 50, "AA 50, 50, 90;PD 0, 100;", 50, 50},
                    ArcCase{"SingleCounterPicksSecond", kAfterADraw, kSingle, kCounter, 0, 0, 0,
                            100, 50, 50, "AA-50, 50,-90;PD 0, 100;", -50, 50},
                    ArcCase{"SingleSignsFromUnsigned", kAfterADraw, kSingle, kClockwise, 0, 0, 100,
                            -100, 100, 0, "AA 100, 0, 270;PD 100,-100;", 100, 0},
                    ArcCase{"SmallRadiusIsAChord", kAfterADraw, kMulti, kClockwise, 0, 0, 10, 5, 6,
                            7, "PD 10, 5;", 6, 7},
                    // No centre fits the end point: the chord, not an arc about a stale centre.
                    ArcCase{"SingleNoCandidateIsAChord", kAfterADraw, kSingle, kClockwise, 0, 0,
                            500, 0, 30, 40, "PD 500, 0;", 0, 0},
                    // With the pen up the arc would be drawn with the shutter closed.
                    ArcCase{"AfterAMoveThePenGoesDownFirst", kAfterAMove, kMulti, kClockwise, 0, 0,
                            100, 100, 100, 0, "PD;AA 100, 0, 90;PD 100, 100;", 100, 0},
                    ArcCase{"SingleQuadrantAfterAMove", kAfterAMove, kSingle, kCounter, 0, 0, 0,
                            100, 50, 50, "PD;AA-50, 50,-90;PD 0, 100;", -50, 50},
                    ArcCase{"FullCircleAfterAMove", kAfterAMove, kMulti, kClockwise, 0, 0, 0, 0, 50,
                            0, "PD;AA 50, 0, 360;PD 0, 0;", 50, 0},
                    // A chord's own pen-down move exposes it.
                    ArcCase{"ChordAfterAMove", kAfterAMove, kMulti, kClockwise, 0, 0, 10, 5, 6, 7,
                            "PD 10, 5;", 6, 7}),
    [](const testing::TestParamInfo<ArcCase>& info) { return info.param.name; });

// With the shutter open, the offset of 100 would make this a full circle, so the lone pen-up move
// can only come from the closed shutter.
TEST(ArcTest, ClosedShutterSendsOnePenUpEvenInPlace) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.plotState.penUp = false;  // after a drawn track
    planAndSendArc(context, 0, 0, 100, 0);
    EXPECT_EQ(fixture.takeSent(), "PU 0, 0;");
    EXPECT_EQ(context.plotState.arcCount, 0);
    EXPECT_TRUE(context.plotState.penUp);
}

struct OverflowCase {
    const char* name;
    float quadrantMode;
    float fromX, fromY, toX, toY, i, j;
};

void PrintTo(const OverflowCase& c, std::ostream* out) {
    *out << c.name;
}

class ArcOverflowTest : public testing::TestWithParam<OverflowCase> {};

TEST_P(ArcOverflowTest, StopsTheRunBeforeAnythingIsSent) {
    const OverflowCase& c = GetParam();
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.gerberFile.name = "far.gbr";
    context.plotState.head.shutterOpen = true;
    context.plotState.quadrantMode = c.quadrantMode;
    context.plotState.head.x = c.fromX;
    context.plotState.head.y = c.fromY;
    try {
        planAndSendArc(context, c.toX, c.toY, c.i, c.j);
        ADD_FAILURE() << "no error; sent " << fixture.takeSent();
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
        EXPECT_EQ(error.subject, "far.gbr");
    }
    // Text, count and position are sendArc's work, which is not reached once planArc has thrown.
    EXPECT_EQ(fixture.takeSent(), "");
    EXPECT_EQ(context.plotState.arcCount, 0);
    EXPECT_EQ(context.plotState.head.x, c.fromX);
}

// The largest float is about 3.4E38, so 3E38 itself is a valid coordinate. What overflows is a sum
// or difference of 6E38, or the radius of 3E38 times the root of 2, about 4.2E38.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcOverflowTest,
    testing::Values(
        // The centre 3E38 + 3E38 lies beyond the largest float: "AA inf, 0, 360".
        OverflowCase{"CentreBeyondTheNumbers", kMulti, 3e38f, 0, 3e38f, 0, 3e38f, 0},
        // Both components of the direction to the end point overflow: a "nan" sweep.
        OverflowCase{"SweepOfNoNumber", kMulti, -3e38f, -3e38f, 3e38f, 3e38f, 10, 0},
        // One component overflows and the sweep comes out finite, but wrong.
        OverflowCase{"EndDirectionBeyondTheNumbers", kMulti, 0, 0, -3e38f, 0, 3e38f, 0},
        // A radius beyond the numbers fits no candidate: a chord for an arc.
        OverflowCase{"RadiusBeyondTheNumbers", kSingle, 0, 0, 3e38f, 3e38f, 3e38f, 3e38f}),
    [](const testing::TestParamInfo<OverflowCase>& info) { return info.param.name; });

// The centre at 2E38 still fits a float, so the overflow check must let it pass. Start and end are
// equal, hence the 360. The expected text is built with numberText, so this test does not fix how
// such numbers are written.
TEST(ArcTest, LargeButFiniteArcsAreSent) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.plotState.head.shutterOpen = true;
    context.plotState.quadrantMode = kMulti;
    context.plotState.head.x = 1e38f;
    planAndSendArc(context, 1e38f, 0, 1e38f, 0);
    EXPECT_EQ(fixture.takeSent(),
              "PD;AA" + numberText(1e38f + 1e38f) + ", 0, 360;PD" + numberText(1e38f) + ", 0;");
}

}  // namespace
