/*
 * Compares the exact text sent for single flashes and for the hole pass. The table covers pad
 * kinds and quality settings, a loop covers unusual exposure counts, and the last two tests run
 * holePass over short Gerber texts, with and without an aperture of kind 7.
 */
#include "plot/flash.h"

#include <gtest/gtest.h>

#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

struct FlashCase {
    const char* name;
    float padKind;
    float quality;
    const char* sent;
};

class FlashTest : public testing::TestWithParam<FlashCase> {};

TEST_P(FlashTest, ExposesByPadKindAndQuality) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.plotState.head.x = 1000;
    context.plotState.head.y = 2000;
    context.plotState.selectedPadKind = GetParam().padKind;
    context.plotState.activeApertureClass = 5;
    // Set for every case, though only the aperture class rows use it: 2 + 1 + 3 gives their six
    // "PD;", while the circles and unknown kinds must ignore it.
    context.settings.apertureTable[5][kFirstExposure] = 2;
    context.settings.apertureTable[5][kSecondExposure] = 3;
    fixture.setOption(kQuality, GetParam().quality);

    paintFlash(context);
    EXPECT_EQ(fixture.takeSent(), GetParam().sent);
    EXPECT_EQ(context.plotState.flashCount, 1);
    EXPECT_EQ(bytesAt(context.console.screen, 9, 19, 3), " 1 ");
}

// Macros rather than constants, because adjacent string literals join at compile time.
#define FINAL "PU;PA 1010, 2010;PA 1000, 2000;"
#define NORMAL "PU;PA 1000, 2000;"

// Kinds 25 and 199 sit right beside the circle kinds and must send only the positioning. Quality 2
// shows that anything but 0 drops the detour by 10 units.
INSTANTIATE_TEST_SUITE_P(
    Table, FlashTest,
    testing::Values(FlashCase{"ClassFinal", 5, 0, FINAL "PD;PD;PD;PD;PD;PD;PU;"},
                    FlashCase{"ClassNormal", 5, 1, NORMAL "PD;PD;PD;PD;PD;PD;PU;"},
                    FlashCase{"Circle20", 20, 0, FINAL "CI12,45;"},
                    FlashCase{"Circle21", 21, 1, NORMAL "CI25,45;"},
                    FlashCase{"Circle22", 22, 0, FINAL "CI37,30;"},
                    FlashCase{"Circle23", 23, 0, FINAL "CI50,30;"},
                    FlashCase{"Circle200", 200, 0, FINAL "CI50,30;"},
                    FlashCase{"Circle24", 24, 2, NORMAL "CI75,18;"},
                    FlashCase{"NoKindYet", 0, 0, FINAL}, FlashCase{"Kind25", 25, 0, FINAL},
                    FlashCase{"Kind199", 199, 1, NORMAL}),
    [](const testing::TestParamInfo<FlashCase>& info) { return info.param.name; });

TEST(FlashTest, ExposureCountsBelowOneAndFractions) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    fixture.setOption(kQuality, 1);
    context.plotState.head.x = 1000;
    context.plotState.head.y = 2000;
    context.plotState.selectedPadKind = 5;
    context.plotState.activeApertureClass = 5;
    struct Case {
        float first, second;
        int pens;
    };
    // The totals are -1, 1, 2.4 and 2, so 0, 1, 2 and 2 exposures. The closing "PU;" is sent even
    // when there is none.
    for (const Case& c : {Case{-1, -1, 0}, Case{0, 0, 1}, Case{0.5f, 0.9f, 2}, Case{1, 0, 2}}) {
        context.settings.apertureTable[5][kFirstExposure] = c.first;
        context.settings.apertureTable[5][kSecondExposure] = c.second;
        paintFlash(context);
        std::string expected = NORMAL;
        for (int n = 0; n < c.pens; ++n)
            expected += "PD;";
        EXPECT_EQ(fixture.takeSent(), expected + "PU;") << c.first << " " << c.second;
    }
}

TEST(FlashTest, MarksEveryFlashWithTheFirstKindSevenAperture) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    // X300 keeps Y 100, and the D02 move to X-50 makes no hole but supplies the X for Y700. The
    // G04 block has a D03 without coordinates, so -50, 700 is marked twice. The block after M02 is
    // not marked.
    context.gerberFile = recordFileFrom(
        "G54D10*X100Y100D03*X300D03*X-50D02*Y700D03*G04 D03*M02*X900Y900D03*", "holes.gbr");
    // Two D-codes have kind 7, so the test shows that the lower one, D12, is taken.
    context.dcodeTable[12] = 7;
    context.dcodeTable[15] = 7;
    // Queued beforehand as the plotter's reply to the "OC;" sent during the aperture change.
    context.link.answers = "0,0,0\r\n";
    context.plotState.head.x = 5;
    context.plotState.head.y = 6;
    holePass(context);
    // The braces list character codes, so 7 and 1 here are control bytes, not digits.
    const std::string toHoleAperture{7, 7, 7, 7, 1, 7, ';'};
    EXPECT_EQ(fixture.takeSent(), "PU;OC;" + toHoleAperture +
                                      "IP 350, 300, 16922, 11580;SC 0, 16000, 0, 11000;"
                                      "IW 350, 300, 16922, 11580;VS 0;PA 5, 6;"
                                      "PA 100, 100;PD;PU;PA 300, 100;PD;PU;"
                                      "PA-50, 700;PD;PU;PA-50, 700;PD;PU;");
    EXPECT_EQ(bytesAt(context.console.screen, 14, 20, 3), "D12");
}

TEST(FlashTest, WithoutKindSevenTheActiveApertureMakesTheHoles) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    fixture.setOption(kCoordinateDivisor, 10);
    context.gerberFile = recordFileFrom("X1005Y-1005D03*", "holes.gbr");
    holePass(context);
    // No selection command precedes the hole. The divisor makes 100.5 and -100.5, and both halves
    // round upwards, to 101 and -100.
    EXPECT_EQ(fixture.takeSent(), "PA 101,-100;PD;PU;");
}

}  // namespace
