/*
 * Checks straight moves by the exact command text they send and the state they leave. A table of
 * cases runs with the shutter open and covers each combination of pads, tracks too short for their
 * trim, and several directions. Separate tests cover the closed shutter, a plot with no aperture
 * chosen, and a track whose length overflows. Each goes through planAndSendTrack, so planning and
 * sending are tested as a pair.
 */
#include "plot/track.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

// A straight move as the plot makes it: worked out whole, then sent.
void planAndSendTrack(KpxContext& context, float x, float y) {
    // planTrack returns before sendTrack is entered, so an error in planning leaves nothing sent.
    // Both calls must get the same end point, since sendTrack stores it as the head position.
    sendTrack(context, planTrack(context, x, y), x, y);
}

// One row of the table: the ends, which of them are recorded as pads, the trim length, and the
// full text expected at the plotter.
struct TrackCase {
    const char* name;
    float fromX, fromY, toX, toY;
    bool startPad, endPad;
    float trim;
    const char* sent;
};

// GoogleTest finds this overload through the type's namespace and uses it to print a failing row
// by its name.
void PrintTo(const TrackCase& c, std::ostream* out) {
    *out << c.name;
}

class TrackTest : public testing::TestWithParam<TrackCase> {};

TEST_P(TrackTest, SendsTheRowOfTheTrimTable) {
    const TrackCase& c = GetParam();
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.plotState.head.shutterOpen = true;
    // The class must not be 0, which would switch the trim off; the trim below goes into the table
    // row that planTrack reads for class 3.
    context.plotState.activeApertureClass = 3;
    context.settings.apertureTable[3][kTrimColumn] = c.trim;
    context.plotState.head.x = c.fromX;
    context.plotState.head.y = c.fromY;
    if (c.startPad) registerFlash(context.flashMap, c.fromX, c.fromY);
    if (c.endPad) registerFlash(context.flashMap, c.toX, c.toY);

    planAndSendTrack(context, c.toX, c.toY);
    EXPECT_EQ(fixture.takeSent(), c.sent);
    // A track that ends on a pad leaves the pen up at its end.
    const std::string sent = c.sent;
    // A missing command gives npos, and adding 1 wraps that to 0, so it ranks before any command
    // found. For "PU 30, 0;PD 1000, 0;" the comparison is 1 > 10: the pen ends down. For "PU 50,
    // 0;" it is 1 > 0: the pen ends up.
    EXPECT_EQ(context.plotState.penUp, sent.rfind("PU") + 1 > sent.rfind("PD") + 1);
    // The count is 1 in the rows that expose nothing too.
    EXPECT_EQ(context.plotState.trackCount, 1);
    EXPECT_EQ(context.plotState.head.x, c.toX);
    EXPECT_EQ(context.plotState.head.y, c.toY);
    EXPECT_EQ(bytesAt(context.console.screen, 10, 19, 3), " 1 ");
    EXPECT_EQ(cellAt(context.console.screen, 10, 20), (Cell{'1', 0, 3}));
}

// A number that is not negative has a blank where the minus sign would stand, hence "PD 3, 3;" but
// "PD-900,-50;". In FractionalTrim the length and the point are each rounded to float, which gives
// .70710683 rather than .70710678. TrimEqualsLength pins the strict comparison: the pen still goes
// down, at the track's end.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackTest,
    testing::Values(
        TrackCase{"NoPads", 0, 0, 1000, 0, false, false, 30, "PD 1000, 0;"},
        TrackCase{"StartOnPad", 0, 0, 1000, 0, true, false, 30, "PU 30, 0;PD 1000, 0;"},
        TrackCase{"EndOnPad", 0, 0, 1000, 0, false, true, 30, "PD 970, 0;PU 1000, 0;"},
        TrackCase{"BothPads", 0, 0, 1000, 0, true, true, 30, "PU 30, 0;PD 970, 0;PU 1000, 0;"},
        TrackCase{"BothPadsTooShort", 0, 0, 50, 0, true, true, 30, "PU 50, 0;"},
        TrackCase{"StartPadTooShort", 0, 0, 20, 0, true, false, 30, "PU 20, 0;"},
        TrackCase{"EndPadTooShort", 0, 0, 20, 0, false, true, 30, "PU 20, 0;"},
        TrackCase{"TrimEqualsLength", 0, 0, 30, 0, true, false, 30, "PU 30, 0;PD 30, 0;"},
        TrackCase{"ZeroLengthOnPad", 40, 40, 40, 40, true, true, 0,
                  "PU 40, 40;PD 40, 40;PU 40, 40;"},
        TrackCase{"Diagonal", 0, 0, 300, 400, false, true, 50, "PD 270, 360;PU 300, 400;"},
        TrackCase{"FractionalTrim", 0, 0, 3, 3, true, false, 1,
                  "PU .7071068286895752, .7071068286895752;PD 3, 3;"},
        TrackCase{"Leftwards", 1000, 50, 100, 50, true, true, 25,
                  "PU 975, 50;PD 125, 50;PU 100, 50;"},
        // Below zero nothing is recorded, so nothing is trimmed.
        TrackCase{"BelowZero", 100, -50, -900, -50, true, true, 25, "PD-900,-50;"}),
    [](const testing::TestParamInfo<TrackCase>& info) { return info.param.name; });

TEST(TrackTest, ClosedShutterMovesWithThePenUpAndCountsNothing) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    planAndSendTrack(context, 0, 0);  // where the head stands: nothing at all
    EXPECT_EQ(fixture.takeSent(), "");
    planAndSendTrack(context, 1200, 350);
    EXPECT_EQ(fixture.takeSent(), "PU 1200, 350;");
    EXPECT_EQ(context.plotState.trackCount, 0);
    EXPECT_EQ(context.plotState.head.x, 1200);
}

// Row 0 holds a trim of 99 that must be ignored. The pad at the origin forces the trimming branch,
// so a trim taken from that row would show as "PU 99, 0;".
TEST(TrackTest, NoApertureMeansNoTrim) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.plotState.head.shutterOpen = true;
    context.settings.apertureTable[0][kTrimColumn] = 99;
    registerFlash(context.flashMap, 0, 0);
    planAndSendTrack(context, 500, 0);
    EXPECT_EQ(fixture.takeSent(), "PU 0, 0;PD 500, 0;");
}

TEST(TrackTest, ATrimmedTrackBeyondTheNumbersStopsTheRun) {
    // From a pad at the origin to (-3E38, -3E38): the length overflows, and the point 30
    // along the track would come out as the pad's centre.
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.gerberFile.name = "far.gbr";
    context.plotState.head.shutterOpen = true;
    context.plotState.activeApertureClass = 3;
    context.settings.apertureTable[3][kTrimColumn] = 30;
    registerFlash(context.flashMap, 0, 0);
    try {
        planAndSendTrack(context, -3e38f, -3e38f);
        ADD_FAILURE() << "no error; sent " << fixture.takeSent();
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
        EXPECT_EQ(error.subject, "far.gbr");
    }
    // The head has not moved either, so setting its x to 100 below is enough to start off the pad.
    EXPECT_EQ(fixture.takeSent(), "");
    EXPECT_EQ(context.plotState.trackCount, 0);

    // Off the pads the length is not needed: the track is sent as it stands.
    context.plotState.head.x = 100;
    planAndSendTrack(context, -3e38f, -3e38f);
    EXPECT_EQ(fixture.takeSent(), "PD" + numberText(-3e38f) + "," + numberText(-3e38f) + ";");
}

}  // namespace
