#include "driver/job_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "plot/plot_pass.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_items_fixture.h"

namespace {

// Pre-scans `gerber` with D10 a small aperture (kind 5) and D11 a pad (kind 12).
struct PrescanFixture : PlotFixture {
    explicit PrescanFixture(const std::string& gerber, float divisor = 1) {
        char cwd[4096];
        previous = ::getcwd(cwd, sizeof cwd);
        EXPECT_EQ(::chdir(folder.path.c_str()), 0);
        std::string dcodes;
        for (int n = 1; n <= kHighestDcode; ++n)
            dcodes += n == 10 ? "5\r\n" : n == 11 ? "12\r\n" : "0\r\n";
        folder.write("D_code.01", dcodes);
        folder.write("scan.gbr", gerber);
        context.plotFiles[1].gerberPath = "scan.gbr";
        setOption(kCoordinateDivisor, divisor);
        prepareJob(context);
    }
    ~PrescanFixture() { EXPECT_EQ(::chdir(previous.c_str()), 0); }
    std::string cells(int row, int column, int length) {
        return bytesAt(context.console.screen, row, column, length);
    }
    TempFolder folder;
    std::string previous;
};

struct Extent {
    std::int64_t arcs, flashes, tracks;
    float minX, minY, maxX, maxY;
};

void expectStats(const PrescanStats& stats, const Extent& e) {
    EXPECT_EQ(stats.arcs, e.arcs);
    EXPECT_EQ(stats.flashes, e.flashes);
    EXPECT_EQ(stats.tracks, e.tracks);
    EXPECT_EQ(stats.minX, e.minX);
    EXPECT_EQ(stats.minY, e.minY);
    EXPECT_EQ(stats.maxX, e.maxX);
    EXPECT_EQ(stats.maxY, e.maxY);
}

TEST(JobSetupTest, CountsAndExtentWithTheOriginIncluded) {
    // Positive coordinates: the start at (0, 0) still makes the minimum 0.
    PrescanFixture positive(
        "G54D11*X1000Y2000D03*D01*X3000*G02X3000Y4000I0J1000*D02*X5000Y100*"
        "G54D10*X7000Y100D03*G04 X9999*M02*X99999Y99999D01*");
    expectStats(positive.context.prescanStats, {1, 1, 1, 0, 0, 7000, 4000});
    EXPECT_TRUE(isFlashPosition(positive.context.flashMap, 1000, 2000));
    EXPECT_TRUE(positive.context.flashMap.indexed);
    // A flash with a small aperture is neither counted nor recorded.
    EXPECT_FALSE(isFlashPosition(positive.context.flashMap, 7000, 100));
    EXPECT_EQ(positive.cells(5, 8, 18), "Filename :scan.gbr");
    EXPECT_EQ(positive.cells(8, 20, 3), " 1 ");
    EXPECT_EQ(positive.cells(13, 20, 6), " 7000 ");
    EXPECT_EQ(positive.cells(14, 20, 6), " 4000 ");
    EXPECT_EQ(positive.cells(11, 20, 6), " 0    ");

    // All negative: the maximum stays at the origin, which enters the extent after
    // the first block when that block does not move.
    PrescanFixture negative("G04 NEGATIVE*X-100Y-200D02*X-300D01*M02*");
    expectStats(negative.context.prescanStats, {0, 0, 1, -300, -200, 0, 0});
    EXPECT_EQ(negative.cells(11, 20, 6), "-300  ");
}

TEST(JobSetupTest, LabelBlocksAndDivisor) {
    // G56/G58 blocks neither count nor move, but their D01/D02 still set the shutter;
    // an arc counts even with zero offsets once one of them is written.
    PrescanFixture scan(
        "G56D01X5000Y5000TEXT*X12345Y-12345*G58D02X9000*D01*X20Y20I0*D02*D11*X30Y30D03*", 10);
    expectStats(scan.context.prescanStats, {1, 1, 1, 0, -1234, 1235, 3});
    EXPECT_TRUE(isFlashPosition(scan.context.flashMap, 3, 3));
    EXPECT_EQ(scan.context.gerberFile.name, "scan.gbr");
    EXPECT_GE(scan.context.gerberFile.fd, 0);  // left open for the plot
}

TEST(JobSetupTest, CountsTheTracksThePlotDraws) {
    // A draw is under way at both flashes (the second in a comment): the flash
    // block's own move and the moves after a flash are plain moves on the film, so the
    // job panel counts the two tracks that the plot draws, not five.
    PrescanFixture scan(
        "G54D11*D01*X100Y100*X200Y100D03*X300Y100*D01*X400Y100*G04 D03*X500Y100*M02*");
    expectStats(scan.context.prescanStats, {0, 2, 2, 0, 0, 500, 100});
    EXPECT_EQ(scan.cells(10, 20, 3), " 2 ");

    KpxContext& context = scan.context;
    context.link.answers = "0,0,0\r\n";  // the plotter's answer at the aperture change
    drawPlotWindow(context.console.screen);
    runPlotPass(context);
    EXPECT_EQ(context.plotState.trackCount, 2);
    EXPECT_EQ(context.plotState.flashCount, 2);
}

TEST(JobSetupTest, TheLoadingWindow) {
    PrescanFixture scan("M02*");
    const Screen& screen = scan.context.console.screen;
    EXPECT_EQ(textAt(screen, 2, 3, 29), "┌───────────────────────────┐");
    EXPECT_EQ(textAt(screen, 3, 3, 29), "│    Loading Gerber File    │");
    EXPECT_EQ(textAt(screen, 4, 3, 29), "├───────────────────────────┤");
    EXPECT_EQ(textAt(screen, 7, 3, 29), "│  - - - - - - - - - - - -  │");
    EXPECT_EQ(textAt(screen, 15, 3, 29), "└───────────────────────────┘");
    EXPECT_EQ(cellAt(screen, 2, 3), (Cell{0xDA, 1, 3}));
    EXPECT_EQ(cellAt(screen, 3, 8), (Cell{'L', 15, 3}));
    EXPECT_EQ(cellAt(screen, 9, 8), (Cell{'F', 0, 3}));
    EXPECT_EQ(cellAt(screen, 3, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 15, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 16, 4), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 16, 32), (Cell{' ', 0, 0}));
    EXPECT_EQ(cellAt(screen, 2, 32), (Cell{' ', 1, 7}));  // the title box's inside
    const char* labels[] = {"Checking",   "- - ",       "Arcs     :", "Flash    :", "Tracks   :",
                            "Min X    :", "Min Y    :", "Max X    :", "Max Y    :"};
    for (int row = 6; row <= 14; ++row) {
        const std::string label = labels[row - 6];
        EXPECT_EQ(scan.cells(row, row == 7 ? 6 : 8, static_cast<int>(label.size())), label);
    }
    // The last progress figure stays: "M02*" is read from the first record.
    EXPECT_EQ(scan.cells(6, 20, 4), " 0 %");
}

}  // namespace
