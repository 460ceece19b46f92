#include "plot/plot_pass.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/screen_checks.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kSelect12 = "PU;OC;" + std::string{7, 7, 7, 7, 1, 12, ';'} +
                              "IP 350, 300, 16922, 11580;SC 0, 16000, 0, 11000;"
                              "IW 350, 300, 16922, 11580;VS 5;PA 0, 0;";
const std::string kHome = "IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;PA0,0;";

// A plot fixture with file `gerber` open as the file being plotted; D10 and D11 are
// aperture class 12 (two exposures per flash), D20 a circle pad, D12 the hole aperture.
struct PassFixture : PlotFixture {
    PassFixture(const std::string& gerber, const std::string& keys = "") : PlotFixture(keys) {
        context.gerberFile = openRecordFile(folder.write("plot.gbr", gerber), "test");
        context.dcodeTable[10] = 12;
        context.dcodeTable[11] = 12;
        context.dcodeTable[20] = 20;
        context.dcodeTable[12] = 7;
        context.settings.apertureTable[12][kSpeedColumn] = 5;
        context.settings.apertureTable[12][kFirstExposure] = 1;
        context.link.answers = "0,0,0\r\n0,0,0\r\n0,0,0\r\n";
        drawPlotWindow(context.console.screen);
    }
    std::string cells(int row, int column, int length) {
        return bytesAt(context.console.screen, row, column, length);
    }
    TempFolder folder;
};

TEST(PlotPassTest, MovesTracksFlashesAndTheEndOfFileSequence) {
    PassFixture fixture(
        "G04 TEST*\r\nG54D10*\r\nX1000Y2000D02*\r\nD01*\r\nX3000Y2000*\r\n"
        "G04 FLASH HERE D03*\r\nX4000Y2000*\r\nD04*D9*X5000*Y2500*I10J10*M02*\r\n"
        "X9999Y9999D01*\r\n");
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kGoOn);
    EXPECT_EQ(fixture.takeSent(), kSelect12 +
                                      "PU 1000, 2000;"
                                      "PD 3000, 2000;"
                                      "PU;PA 3010, 2010;PA 3000, 2000;PD;PD;PU;"  // the G04 flash
                                      "PU 4000, 2000;"  // the flash closed the shutter
                                      "PU 5000, 2000;PU 5000, 2500;"
                                      "PU;" +
                                      kHome);
    const PlotState& state = fixture.context.plotState;
    EXPECT_EQ(state.trackCount, 1);
    EXPECT_EQ(state.flashCount, 1);
    EXPECT_EQ(state.head.x, 5000);
    EXPECT_EQ(state.head.y, 2500);
    EXPECT_EQ(fixture.cells(14, 20, 5), "D 10 ");
    EXPECT_EQ(fixture.cells(15, 20, 5), "Open ");  // a flash closes the shutter unshown
    EXPECT_EQ(fixture.cells(16, 19, 6), " 5000 ");
    EXPECT_EQ(fixture.cells(17, 19, 6), " 2500 ");
    EXPECT_EQ(fixture.cells(9, 19, 3), " 1 ");
    EXPECT_EQ(fixture.cells(10, 19, 3), " 1 ");
    EXPECT_EQ(fixture.context.gerberFile.fd, -1);  // closed at the end of the file
}

TEST(PlotPassTest, TheSameBytesReachAPlotterOnAPseudoTerminal) {
    const std::string gerber =
        "G54D10*X1000Y2000D02*D01*X3000Y2000*G75*G02X3000Y4000I0J1000*D02*"
        "X100Y100D03*M52*G56D10BOARD 1*M02*";
    PassFixture inMemory(gerber);
    runPlotPass(inMemory.context);
    const std::string expected = inMemory.takeSent();

    PtyPlotter plotter;
    PassFixture fixture(gerber);
    fixture.context.link = openPlotterDevice(plotter.slavePath);
    plotter.answer("1000,2000,0\r\n");  // read when the aperture changes
    runPlotPass(fixture.context);
    EXPECT_EQ(plotter.read(expected.size()), expected);
    EXPECT_EQ(plotter.readAvailable(50), "");
    EXPECT_NE(expected.find("AA 3000, 3000, 180;PD 3000, 4000;"), std::string::npos);
    EXPECT_NE(expected.find("SI1.410,1.060;"), std::string::npos);
    EXPECT_NE(expected.find("LBBOARD 1*\x03;"), std::string::npos);
}

TEST(PlotPassTest, DivisorArcsLabelsAndTheReadersEnd) {
    PassFixture fixture("G75*G03*D01*X12345Y-12345I-5J5*M51*G56D11LABEL*D20*X0Y0D03*");
    fixture.setOption(kCoordinateDivisor, 10);
    fixture.setOption(kMirror, 2);
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kGoOn);
    const std::string sent = fixture.takeSent();
    // -12345 / 10 rounds up to -1234; I and J are converted too (-0.5 and 0.5 go to 0
    // and 1), which leaves a radius below 10: the arc is its chord.
    EXPECT_EQ(sent.substr(0, 16), "PD 1235,-1234;SI");
    EXPECT_NE(sent.find("SI0.705,0.530;"), std::string::npos);
    EXPECT_NE(sent.find("DR 999.999619250709, .8726387781366733;LBLABEL*\x03;DR1,0;"),
              std::string::npos);
    EXPECT_NE(sent.find("PU;PA 10, 10;PA 0, 0;CI12,45;"), std::string::npos);
    // A mirror value other than 0 brings the head home to the right-hand corner.
    EXPECT_EQ(sent.substr(sent.size() - 58),
              "PU;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA17272,0;PA0,0;");
    EXPECT_EQ(fixture.context.plotState.arcCount, 1);
}

TEST(PlotPassTest, HolePassRunsAtTheEndWhenAsked) {
    PassFixture fixture("G54D10*X100Y100D03*X200D03*M02*");
    fixture.setOption(kHoleInPad, 1);
    fixture.setOption(kQuality, 1);
    runPlotPass(fixture.context);
    const std::string sent = fixture.takeSent();
    const std::string holes = "PU;OC;" + std::string{7, 7, 7, 7, 1, 7, ';'} +
                              "IP 350, 300, 16922, 11580;SC 0, 16000, 0, 11000;"
                              "IW 350, 300, 16922, 11580;VS 0;PA 200, 100;"
                              "PA 100, 100;PD;PU;PA 200, 100;PD;PU;";
    EXPECT_EQ(sent.substr(sent.size() - holes.size() - kHome.size()), holes + kHome);
}

TEST(PlotPassTest, AFlashBlockMovesWithTheShutterClosed) {
    // The shutter is open when each flash block comes: the move to the flash is made
    // as with the shutter closed, untrimmed at the recorded pad, and a flash block
    // with centre offsets is no arc.
    PassFixture fixture(
        "G54D10*X1000Y1000D02*D01*X2000Y1000*X3000Y1000D03*X4000Y1000*"
        "D01*X5000Y1000*G75*G02X6000Y2000I1000J0D03*M02*");
    fixture.setOption(kQuality, 1);
    fixture.context.settings.apertureTable[12][kTrimColumn] = 30;
    registerFlash(fixture.context.flashMap, 3000, 1000);
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kGoOn);
    EXPECT_EQ(fixture.takeSent(), kSelect12 +
                                      "PU 1000, 1000;PD 2000, 1000;"
                                      "PU 3000, 1000;PU;PA 3000, 1000;PD;PD;PU;"
                                      "PU 4000, 1000;"
                                      "PD 5000, 1000;"
                                      "PU 6000, 2000;PU;PA 6000, 2000;PD;PD;PU;"
                                      "PU;" +
                                      kHome);
    const PlotState& state = fixture.context.plotState;
    EXPECT_EQ(state.trackCount, 2);
    EXPECT_EQ(state.arcCount, 0);
    EXPECT_EQ(state.flashCount, 2);
    EXPECT_EQ(fixture.cells(15, 20, 5), "Open ");  // closed by the flashes, unshown
}

TEST(PlotPassTest, AnArcIsExposedWhateverTheLastPenCommandWas) {
    // Arcs after a move, after an arc, after a flash and after a track trimmed at the
    // pad it ends on: wherever the pen was left up, "PD;" goes ahead of "AA".
    PassFixture fixture(
        "G75*G54D10*X1000Y1000D02*G02X1100Y1100I100J0D01*G02X1200Y1200I100J0*"
        "X1300Y1200D03*G02X1400Y1300I100J0D01*X1500Y1300*G02X1600Y1400I100J0*M02*");
    fixture.setOption(kQuality, 1);
    fixture.context.settings.apertureTable[12][kTrimColumn] = 30;
    registerFlash(fixture.context.flashMap, 1500, 1300);
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kGoOn);
    EXPECT_EQ(fixture.takeSent(), kSelect12 +
                                      "PU 1000, 1000;PD;AA 1100, 1000, 90;PD 1100, 1100;"
                                      "AA 1200, 1100, 90;PD 1200, 1200;"
                                      "PU 1300, 1200;PU;PA 1300, 1200;PD;PD;PU;"
                                      "PD;AA 1400, 1200, 90;PD 1400, 1300;"
                                      "PD 1470, 1300;PU 1500, 1300;"
                                      "PD;AA 1600, 1300, 90;PD 1600, 1400;"
                                      "PU;" +
                                      kHome);
    EXPECT_EQ(fixture.context.plotState.arcCount, 4);
}

TEST(PlotPassTest, AnArcRightAfterTheApertureChangeIsExposed) {
    // The aperture change's "PU;OC;" leaves the pen up.
    PassFixture fixture("G75*D01*G54D10*G02X100Y100I100J0*M02*");
    runPlotPass(fixture.context);
    EXPECT_EQ(fixture.takeSent(), kSelect12 + "PD;AA 100, 0, 90;PD 100, 100;PU;" + kHome);
}

TEST(PlotPassTest, ABlockWhoseArcOverflowsSendsNothing) {
    // The block selects an aperture and draws an arc about a centre beyond the
    // numbers: neither the aperture change nor anything of the arc goes out.
    PassFixture fixture("G75*X3E38Y0D02*D01*G02X3E38Y0I3E38J0D10*M02*");
    try {
        runPlotPass(fixture.context);
        FAIL() << "no error; sent " << fixture.takeSent();
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
        EXPECT_NE(error.subject.find("plot.gbr"), std::string::npos);
    }
    EXPECT_EQ(fixture.takeSent(), "PU" + numberText(3e38f) + ", 0;");
}

TEST(PlotPassTest, OverflowInTheFileIsAnErrorNamingIt) {
    PassFixture fixture("X1E50*");
    try {
        runPlotPass(fixture.context);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
        EXPECT_NE(error.subject.find("plot.gbr"), std::string::npos);
    }
}

// Keys from a pipe are all there at once: each block's check takes one of them, so
// the keys before ESC place it at a block, and the question's answer comes after the
// key that the check of the question's own block takes.
const std::string kStrokes = "X10Y10D02*D01*X100Y10*X100Y100*D02*X0Y0*X50Y50*M02*";

TEST(PlotPassTest, EscDuringAStrokeWaitsForTheShutterToClose) {
    // ESC at block 3 (shutter open); the question comes at block 6, after the D02.
    PassFixture fixture(kStrokes, std::string("ab\x1b") + "cde" + "n");
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kGoOn);
    EXPECT_EQ(fixture.takeSent(), "PU 10, 10;PD 100, 10;PD 100, 100;PU 0, 0;PU 50, 50;PU;" + kHome);
    // "N" resumed; the question's area is left blank in the title box's colours.
    for (int row = 18; row <= 21; ++row) {
        EXPECT_EQ(fixture.cells(row, 40, 31), std::string(31, ' '));
        EXPECT_EQ(cellAt(fixture.context.console.screen, row, 55), (Cell{' ', 1, 7}));
    }
    EXPECT_EQ(fixture.context.plotState.stopRequested, 0);
}

TEST(PlotPassTest, YesEndsWithNothingMoreSent) {
    PassFixture fixture(kStrokes, std::string("ab\x1b") + "cde" + "y");
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kEndProgram);
    EXPECT_EQ(fixture.takeSent(), "PU 10, 10;PD 100, 10;PD 100, 100;");
    EXPECT_EQ(cellAt(fixture.context.console.screen, 10, 10), (Cell{' ', 15, 0}));
}

TEST(PlotPassTest, SkipRunsTheEndOfFileSequenceWithTheHoles) {
    PassFixture fixture("X10Y10D03*" + kStrokes, std::string("\x1b") + "S");
    fixture.setOption(kHoleInPad, 1);
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kSkipToEnd);
    const std::string sent = fixture.takeSent();
    // The question came before the first block: nothing of the file was plotted, yet
    // the holes are made and the plotter goes home.
    EXPECT_EQ(sent.substr(0, 3), "PU;");
    EXPECT_NE(sent.find("PA 10, 10;PD;PU;"), std::string::npos);
    EXPECT_EQ(sent.substr(sent.size() - kHome.size()), kHome);
}

TEST(PlotPassTest, SeveralEscsDuringAStrokeAskOnce) {
    // Both ESCs come while the shutter is open; a second question would wait for a
    // key that never comes and end the run.
    PassFixture fixture("D01*X10Y10*X20Y20*D02*X30Y30*M02*", std::string("a\x1b\x1b") + "bc" + "n");
    EXPECT_EQ(runPlotPass(fixture.context), OperatorAnswer::kGoOn);
    EXPECT_EQ(fixture.takeSent(), "PD 10, 10;PD 20, 20;PU 30, 30;PU;" + kHome);
}

}  // namespace
