/*
 * Checks the exact bytes `selectAperture` sends, and the plot state and "Drift" field it leaves.
 * Most tests put the plotter's answer into `link.answers` beforehand and compare what `takeSent`
 * returns. The two about waiting open a `PtyPlotter` device instead, so that the answer can come
 * late or not at all.
 */
#include "plot/aperture.h"

#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/screen_checks.h"

#include <thread>

namespace {

// The class travels as one raw byte, not as digits: class 12 is byte 12, and the command is seven
// bytes long.
std::string change(int apertureClass) {
    return std::string{7, 7, 7, 7, 1, static_cast<char>(apertureClass), ';'};
}

TEST(ApertureTest, AChangeWaitsForTheAnswerAndSendsTheShiftedWindow) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.dcodeTable[10] = 12;
    context.settings.apertureTable[12][kOffsetXColumn] = 4;
    context.settings.apertureTable[12][kOffsetYColumn] = -3;
    context.settings.apertureTable[12][kSpeedColumn] = 20;
    context.plotState.head.x = 1250;
    context.plotState.head.y = 300;
    fixture.setOption(kXOffsetInch, 0.5f);
    // Queued before the call, because `changeAperture` reads three numbers right after "OC;".
    context.link.answers = "1250,300,0\r\n";

    selectAperture(context, 10);
    // The offsets are subtracted from both corners: 350 - 4 = 346 and 300 + 3 = 303, 16922 - 4 =
    // 16918 and 11580 + 3 = 11583. Half an inch takes 500 from both X scale ends, 0 and 16000. The
    // number text puts a blank before a number that is not negative, hence "SC-500" but "IP 346".
    EXPECT_EQ(fixture.takeSent(), "PU;OC;" + change(12) +
                                      "IP 346, 303, 16918, 11583;"
                                      "SC-500, 15500, 0, 11000;"
                                      "IW 346, 303, 16918, 11583;"
                                      "VS 20;"
                                      "PA 1250, 300;");
    EXPECT_EQ(context.link.answers, "");  // all three numbers were read
    EXPECT_EQ(context.plotState.activeApertureClass, 12);
    EXPECT_EQ(context.plotState.selectedPadKind, 12);
    EXPECT_EQ(bytesAt(context.console.screen, 14, 20, 5), "D10  ");

    // The same class again changes the display only.
    context.dcodeTable[11] = 12;
    // No answer is queued for this call: `chooseAperture` returns false, so nothing is asked of
    // the plotter.
    selectAperture(context, 11);
    EXPECT_EQ(fixture.takeSent(), "");
    EXPECT_EQ(bytesAt(context.console.screen, 14, 20, 5), "D11  ");
}

TEST(ApertureTest, TheChangeWaitsUntilThePlotterHasAnswered) {
    PtyPlotter plotter;
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.link = openPlotterDevice(plotter.slavePath);
    context.dcodeTable[10] = 3;
    // Runs on its own thread because the call blocks until the answer that this thread gives
    // below.
    std::thread selecting([&] { selectAperture(context, 10); });
    EXPECT_EQ(plotter.read(6), "PU;OC;");
    // Nothing follows while the plotter is still busy with what it had.
    EXPECT_EQ(plotter.readAvailable(300), "");
    plotter.answer("0,0,0\r\n");
    // Joined before the link is used here again, so that two threads never work on it at once.
    selecting.join();
    // `changeAperture` ends with a `sendCommand` and no flush of its own, so the tail is pushed
    // out before it is read.
    flushLink(context.link);
    const std::string rest = plotter.readAvailable(200);
    // Seven bytes of aperture change and eight of "PA 0, 0;"; with fewer than eight, the
    // subtraction below would wrap round.
    ASSERT_GE(rest.size(), 15u);
    EXPECT_EQ(rest.substr(0, 7), change(3));
    EXPECT_EQ(rest.substr(rest.size() - 8), "PA 0, 0;");
}

TEST(ApertureTest, APlotterThatNeverAnswersEndsTheRun) {
    PtyPlotter plotter;
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.link = openPlotterDevice(plotter.slavePath);
    // Set after the device is opened, since that assignment replaces the whole link.
    context.link.answerTimeoutMs = 200;
    context.dcodeTable[10] = 3;
    try {
        selectAperture(context, 10);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kDeviceNoAnswer);
        EXPECT_EQ(error.subject, plotter.slavePath);
    }
    // The error leaves `changeAperture` while it reads the answer, ahead of the aperture bytes.
    EXPECT_EQ(plotter.readAvailable(50), "PU;OC;");  // and no aperture change after it
}

TEST(ApertureTest, MirrorSwapsTheXScaleAndLargeKindsTakeClass19) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    context.dcodeTable[20] = 25;
    fixture.setOption(kMirror, 1);
    fixture.setOption(kXOffsetInch, 0.5f);
    context.link.answers = "0,0,0\r\n";
    selectAperture(context, 20);
    // Kind 25 is limited to class 19, whose offsets and speed this test leaves at 0, so the
    // corners are unshifted. Mirroring swaps only the X pair of "SC": 15500 comes before -500,
    // while Y still runs from 0 to 11000.
    EXPECT_EQ(fixture.takeSent(), "PU;OC;" + change(19) +
                                      "IP 350, 300, 16922, 11580;"
                                      "SC 15500,-500, 0, 11000;"
                                      "IW 350, 300, 16922, 11580;"
                                      "VS 0;"
                                      "PA 0, 0;");
    // The pad kind is kept as the table gives it; only the aperture class is limited.
    EXPECT_EQ(context.plotState.selectedPadKind, 25);
    EXPECT_EQ(context.plotState.activeApertureClass, 19);
}

TEST(ApertureTest, KindZeroAndDcodeZeroSendNothing) {
    PlotFixture fixture;
    KpxContext& context = fixture.context;
    selectAperture(context, 0);
    // The field is written before the class is looked at, so it changes even when no aperture
    // does.
    EXPECT_EQ(bytesAt(context.console.screen, 14, 20, 4), "D0  ");
    selectAperture(context, 15);  // its table entry is 0
    EXPECT_EQ(fixture.takeSent(), "");
    EXPECT_EQ(context.plotState.activeApertureClass, 0);
}

TEST(ApertureTest, ANegativeKindIsReportedNotSent) {
    PlotFixture fixture;
    fixture.context.dcodeTable[12] = -5;
    try {
        selectAperture(fixture.context, 12);
        ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
        // The kind reads "-5" and the D-code "12", both without a leading blank.
        EXPECT_EQ(errorReportLine("kpx", error),
                  "kpx: error 12: no aperture class for \"D-code 12\": pad kind -5 (selecting "
                  "an aperture)");
    }
    // The throw comes from `chooseAperture`, so not even "PU;OC;" has gone out.
    EXPECT_EQ(fixture.takeSent(), "");
}

}  // namespace
