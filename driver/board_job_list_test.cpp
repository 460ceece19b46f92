#include "driver/board_job_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/working_folder.h"

namespace {

// A board of four layers in the folder "boards/demo": top and bottom copper listed on
// rows 1 and 3 with options of their own, the overlay on row 2, the outline not listed.
const std::string kJob =
    "BOARD JOB 1\n"
    "board demo\n"
    "layer top copper\n"
    "plot top.274\n"
    "translate top.ktx.274\n"
    "list 1\n"
    "date-format 10\n"
    "layer bottom copper\n"
    "plot copper/bottom.274\n"
    "list 3\n"
    "mirror yes\n"
    "x-offset -1.5\n"
    "y-offset 0.5\n"
    "hole-in-pad no\n"
    "quality normal\n"
    "wait no\n"
    "dcode-file 16\n"
    "date-format 1000\n"
    "layer top overlay\n"
    "plot ./silk.274\n"
    "list 2\n"
    "layer outline\n"
    "plot outline.274\n"
    "plot-time 1 min 2 s\n";

const std::string kJobFile = "boards/demo/board.job";

BoardJob demoJob() {
    BoardJob job;
    EXPECT_EQ(readBoardJob(kJob, kJobFile, job), "");
    return job;
}

// Options 1..8 of an entry, for one comparison.
std::array<float, kOptions + 1> options(float mirror, float x, float y, float holes,
                                        float quality, float wait, float dcodes, float divisor) {
    return {0, mirror, x, y, holes, quality, wait, dcodes, divisor};
}

TEST(BoardJobListTest, FillsEachListedLayersRowWithItsFileAndOptions) {
    PlotFileTable table;
    table[5].gerberPath = "typed.gbr";  // a row no layer names stays as it was
    fillPlotFiles(table, demoJob(), kJobFile);

    EXPECT_EQ(table[1].gerberPath, "boards/demo/top.274");
    EXPECT_EQ(table[1].options, options(0, 0, 0, 0, 0, 0, 1, 10));
    EXPECT_EQ(table[2].gerberPath, "boards/demo/silk.274");
    EXPECT_EQ(table[2].options, PlotFileEntry{}.options);
    EXPECT_EQ(table[3].gerberPath, "boards/demo/copper/bottom.274");
    EXPECT_EQ(table[3].options, options(1, -1.5f, 0.5f, 1, 1, 1, 16, 1000));
    EXPECT_EQ(table[5].gerberPath, "typed.gbr");
    // The outline has no row: no row names it.
    for (int row = 1; row <= kPlotFiles; ++row)
        EXPECT_EQ(table[row].gerberPath.find("outline"), std::string::npos) << row;
}

TEST(BoardJobListTest, ANameOfAJobHereIsItsOwn) {
    BoardJob job = demoJob();
    PlotFileTable table;
    fillPlotFiles(table, job, "board.job");
    EXPECT_EQ(table[1].gerberPath, "top.274");
    EXPECT_EQ(table[3].gerberPath, "copper/bottom.274");
}

TEST(BoardJobListTest, TheListLeftAsItWasGivesBackTheSameJob) {
    const BoardJob before = demoJob();
    PlotFileTable table;
    fillPlotFiles(table, before, kJobFile);
    BoardJob after = before;
    takePlotFilesIntoJob(after, table, kJobFile);
    // The overlay's "./silk.274" is its row's file too, and keeps the name kxd gave it.
    EXPECT_EQ(boardJobText(after), boardJobText(before));
}

TEST(BoardJobListTest, TheOperatorsRowsAndOptionsGoBackIntoTheLayers) {
    const TempFolder folder;
    const WorkingFolder here(folder.path);
    BoardJob job = demoJob();
    PlotFileTable table;
    fillPlotFiles(table, job, kJobFile);
    // The bottom copper moves from row 3 to row 7, not mirrored now and on D-code file 2;
    // the overlay's row is emptied; the outline is typed into row 4; a file of the job's
    // folder that no layer has goes on row 9, one of the current folder on row 10.
    table[7] = table[3];
    table[3] = PlotFileEntry{};
    table[7].options[kMirror] = 0;
    table[7].options[kDcodeFileNumber] = 2;
    table[2] = PlotFileEntry{};
    table[4].gerberPath = "boards/demo/outline.274";
    table[4].options[kCoordinateDivisor] = 100;
    table[9].gerberPath = "boards/demo/extra/fab.gbr";
    table[10].gerberPath = "here.gbr";
    takePlotFilesIntoJob(job, table, kJobFile);

    ASSERT_EQ(job.layers.size(), 6u);
    EXPECT_EQ(job.layers[0].listRow, 1);
    const BoardLayer& bottom = job.layers[1];
    EXPECT_EQ(bottom.listRow, 7);
    EXPECT_EQ(bottom.plotFile, "copper/bottom.274");
    EXPECT_EQ(bottom.options.mirror, 0);
    EXPECT_EQ(bottom.options.dcodeFileNumber, 2);
    EXPECT_EQ(bottom.options.xOffsetInch, -1.5f);
    EXPECT_EQ(bottom.options.coordinateDivisor, 1000);
    // The overlay is on no row now, but stays in the job with its files for ktx.
    const BoardLayer& overlay = job.layers[2];
    EXPECT_EQ(overlay.function, "top overlay");
    EXPECT_EQ(overlay.listRow, 0);
    const BoardLayer& outline = job.layers[3];
    EXPECT_EQ(outline.listRow, 4);
    EXPECT_EQ(outline.options.coordinateDivisor, 100);
    EXPECT_EQ(outline.plotTime, "1 min 2 s");

    const BoardLayer& fab = job.layers[4];
    EXPECT_EQ(fab.function, "layer unknown");
    EXPECT_EQ(fab.plotFile, "extra/fab.gbr");
    EXPECT_EQ(fab.listRow, 9);
    EXPECT_EQ(fab.translateFile, "");
    // Outside the job's folder: named from the root, so the job finds it from anywhere.
    const BoardLayer& current = job.layers[5];
    EXPECT_EQ(current.function, "layer unknown");
    EXPECT_EQ(current.plotFile, folder.path + "/here.gbr");
    EXPECT_EQ(current.listRow, 10);

    // What was written back fills the same list again.
    BoardJob read;
    ASSERT_EQ(readBoardJob(boardJobText(job), kJobFile, read), "");
    PlotFileTable again;
    fillPlotFiles(again, read, kJobFile);
    table[10].gerberPath = folder.path + "/here.gbr";
    for (int row = 1; row <= kPlotFiles; ++row) {
        EXPECT_EQ(again[row].gerberPath, table[row].gerberPath) << row;
        EXPECT_EQ(again[row].options, table[row].options) << row;
    }
}

TEST(BoardJobListTest, OneFileOnTwoRowsIsTwoLayersAndStaysSo) {
    BoardJob job = demoJob();
    PlotFileTable table;
    fillPlotFiles(table, job, kJobFile);
    // The top copper again on row 5, mirrored: a second film of the same file.
    table[5] = table[1];
    table[5].options[kMirror] = 1;
    takePlotFilesIntoJob(job, table, kJobFile);
    ASSERT_EQ(job.layers.size(), 5u);
    EXPECT_EQ(job.layers[0].listRow, 1);
    EXPECT_EQ(job.layers[0].options.mirror, 0);
    EXPECT_EQ(job.layers[4].function, "layer unknown");
    EXPECT_EQ(job.layers[4].plotFile, "top.274");
    EXPECT_EQ(job.layers[4].listRow, 5);
    EXPECT_EQ(job.layers[4].options.mirror, 1);

    // The next run: each row finds its own layer, and nothing is added.
    PlotFileTable next;
    fillPlotFiles(next, job, kJobFile);
    const std::string text = boardJobText(job);
    takePlotFilesIntoJob(job, next, kJobFile);
    EXPECT_EQ(boardJobText(job), text);
}

}  // namespace
