/*
 * Checks that a board job survives reading and writing, that each kind of faulty text gives its
 * exact message, and that names move correctly between the job's folder and the current directory.
 * One sample text, kDemoJob, feeds the reading, round-trip and replacing tests, so a change to it
 * touches the expectations of all three. The tests on text call readBoardJob directly and compare
 * the problem it returns; those on files work in a TempFolder and expect FatalError instead.
 */
#include "formats/board_job.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/error_report.h"
#include "tests/support/temp_folder.h"
#include "tests/support/working_folder.h"

namespace {

// The CR LF ends, the "#" line and the padded "plot" line exercise the trimming. The first layer
// leaves most options out, the second sets all eight to something other than their start values,
// and the third has only its plot file.
const std::string kDemoJob =
    "BOARD JOB 1\r\n"
    "# written by kxd --board\r\n"
    "board demo\r\n"
    "\r\n"
    "layer top copper\r\n"
    "plot top.274\r\n"
    "translate top.ktx.274\r\n"
    "list 1\r\n"
    "date-format 10\r\n"
    "plot-time 12 min 3 s\r\n"
    "\r\n"
    "layer bottom copper\r\n"
    "  plot   copper/bottom side.274  \r\n"
    "list 2\r\n"
    "mirror yes\r\n"
    "x-offset -1.5\r\n"
    "y-offset 0.5\r\n"
    "hole-in-pad no\r\n"
    "quality normal\r\n"
    "wait no\r\n"
    "dcode-file 16\r\n"
    "date-format 1000\r\n"
    "layer outline\r\n"
    "plot outline.274\r\n";

TEST(BoardJobTest, ReadsLayersWithTheirOptionsAndStartValuesForWhatIsLeftOut) {
    BoardJob job;
    ASSERT_EQ(readBoardJob(kDemoJob, "board.job", job), "");
    EXPECT_EQ(job.name, "demo");
    // An ASSERT, because the lines below index the layers and must not run when one is missing.
    ASSERT_EQ(job.layers.size(), 3u);
    const BoardLayer& top = job.layers[0];
    EXPECT_EQ(top.function, "top copper");
    EXPECT_EQ(top.plotFile, "top.274");
    EXPECT_EQ(top.translateFile, "top.ktx.274");
    EXPECT_EQ(top.listRow, 1);
    EXPECT_EQ(top.plotTime, "12 min 3 s");
    EXPECT_EQ(top.options.mirror, 0);
    EXPECT_EQ(top.options.holeInPad, 0);
    EXPECT_EQ(top.options.waitAtPlotter, 0);
    EXPECT_EQ(top.options.dcodeFileNumber, 1);
    EXPECT_EQ(top.options.coordinateDivisor, 10);

    const BoardLayer& bottom = job.layers[1];
    // The blanks around the value are gone, but the one inside it stays: only the first run of
    // blanks parts key from value.
    EXPECT_EQ(bottom.plotFile, "copper/bottom side.274");
    EXPECT_EQ(bottom.translateFile, "");
    const BoardPlotOptions& o = bottom.options;
    EXPECT_EQ(o.mirror, 1);
    EXPECT_EQ(o.xOffsetInch, -1.5f);
    EXPECT_EQ(o.yOffsetInch, 0.5f);
    EXPECT_EQ(o.holeInPad, 1);  // "No" on kpx's screen is the value 1
    EXPECT_EQ(o.quality, 1);
    EXPECT_EQ(o.waitAtPlotter, 1);
    EXPECT_EQ(o.dcodeFileNumber, 16);
    EXPECT_EQ(o.coordinateDivisor, 1000);

    // The outline layer gives neither "list" nor "date-format", so both hold their start values;
    // the 1000 of the layer before must not carry over.
    EXPECT_EQ(job.layers[2].listRow, 0);
    EXPECT_EQ(job.layers[2].options.coordinateDivisor, 1);
}

TEST(BoardJobTest, ItsTextReadsBackAsTheSameJob) {
    BoardJob job;
    ASSERT_EQ(readBoardJob(kDemoJob, "board.job", job), "");
    job.layers[0].options.xOffsetInch = 0.1f;  // a float's shortest text must read back exactly
    const std::string text = boardJobText(job);
    BoardJob again;
    ASSERT_EQ(readBoardJob(text, "again", again), "") << text;
    // Equal texts show that writing is stable, but not that a value was kept: one lost on the
    // first writing would be missing from both. The checks below therefore look at single fields.
    EXPECT_EQ(boardJobText(again), text);
    ASSERT_EQ(again.layers.size(), 3u);
    EXPECT_EQ(again.layers[0].options.xOffsetInch, 0.1f);
    EXPECT_EQ(again.layers[1].plotFile, "copper/bottom side.274");
    EXPECT_EQ(again.layers[1].options.holeInPad, 1);
    EXPECT_EQ(again.layers[2].listRow, 0);
}

TEST(BoardJobTest, SaysWhichLineIsWrong) {
    const std::string head = "BOARD JOB 1\nlayer top copper\nplot top.274\n";
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"PCB FILE 4\n", "j:1: it does not begin \"BOARD JOB 1\""},
        {"", "j: empty; a board job begins \"BOARD JOB 1\""},
        {"BOARD JOB 1\nplot top.274\n", "j:2: \"plot\" before the first \"layer\""},
        {"BOARD JOB 1\nlayer\n", "j:2: \"layer\" names no function"},
        {"BOARD JOB 1\nlayer top copper\nlayer outline\n",
         "j:3: the layer before names no \"plot\" file"},
        {"BOARD JOB 1\nlayer top copper\n", "j: the last layer names no \"plot\" file"},
        {head + "wait maybe\n", "j:4: \"wait\" is yes or no, not \"maybe\""},
        {head + "hole-in-pad 1\n", "j:4: \"hole-in-pad\" is yes or no, not \"1\""},
        {head + "x-offset 1in\n", "j:4: \"x-offset\" is a number of inches, not \"1in\""},
        {head + "list 17\n", "j:4: \"list\" is a row of the plot-file list, 1 to 16, not \"17\""},
        {head + "list 1.5\n", "j:4: \"list\" is a row of the plot-file list, 1 to 16, not \"1.5\""},
        {head + "dcode-file 0\n", "j:4: \"dcode-file\" is a D-code file's number, 1 to 16, not \"0\""},
        {head + "date-format 20\n", "j:4: \"date-format\" is a divisor, 1, 10, 100 or 1000, not \"20\""},
        {head + "colour red\n", "j:4: unknown key \"colour\""},
        {head + "mirror no\nmirror yes\n", "j:5: \"mirror\" is given twice in one layer"},
        {head + "list 3\nlayer outline\nplot o.274\nlist 3\n",
         "j:7: row 3 of the list is given to two layers (the other on line 4)"},
        {head + "board late\n", "j:4: \"board\" comes before the first layer"},
    };
    for (const auto& [text, problem] : faults) {
        BoardJob job;
        // A mark to show that the failed read did not touch the caller's job.
        job.name = "kept";
        EXPECT_EQ(readBoardJob(text, "j", job), problem) << text;
        EXPECT_EQ(job.name, "kept") << "a job that fails to read leaves the earlier one";
    }
}

TEST(BoardJobTest, LoadingAFileThatIsNoJobNamesIt) {
    TempFolder folder;
    const std::string bad = folder.write("board.job", "G04 a Gerber file*\n");
    try {
        loadBoardJob(bad);
        // Returns from the test without throwing, so the catch below sees only what loadBoardJob
        // throws.
        FAIL() << "a Gerber file read as a board job";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kBoardJob);
        EXPECT_EQ(error.subject, bad);
        // The file's name stands in both subject and reason, since readBoardJob puts it before the
        // line number.
        EXPECT_EQ(error.reason, bad + ":1: it does not begin \"BOARD JOB 1\"");
    }
    EXPECT_THROW(loadBoardJob(folder.path), FatalError);  // a folder
    EXPECT_THROW(loadBoardJob(folder.file("missing.job")), FatalError);
}

TEST(BoardJobTest, WritingReplacesTheEarlierJobWhole) {
    TempFolder folder;
    const std::string name = folder.write("board.job", kDemoJob);
    BoardJob job;
    ASSERT_EQ(readBoardJob(kDemoJob, "board.job", job), "");
    // Leaves two layers, so the new job can be told from the three-layer one already in the file.
    job.layers.pop_back();
    {
        // The inner block ends this replacement before the next one for the same name begins.
        ReplacementFile abandoned = writeBoardJob(name, job);
    }  // not committed: the earlier job stays
    // Compares the raw text: kDemoJob has CR LF ends and a "#" line, which boardJobText never
    // writes, so any rewriting would show.
    EXPECT_EQ(folder.read("board.job"), kDemoJob);
    ReplacementFile file = writeBoardJob(name, job);
    commitReplacement(file);
    EXPECT_EQ(loadBoardJob(name).layers.size(), 2u);
}

TEST(BoardJobTest, NamesAreRelativeToTheJobsFolder) {
    TempFolder folder;
    // intoBoardJob completes relative names from the current directory, so the test fixes that
    // directory first.
    const WorkingFolder here(folder.path);
    struct Case {
        std::string jobFile, inJob, fromHere;
    };
    // Each case is tried both ways. The folders "out" and "layers" are not created here, as the
    // conversion looks only at the names. The last case shows that the leading "./" is dropped.
    const std::vector<Case> cases = {
        {"board.job", "top.274", "top.274"},
        {"out/board.job", "top.274", "out/top.274"},
        {"out/board.job", "layers/top.274", "out/layers/top.274"},
        {"./out/board.job", "top.274", "out/top.274"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromBoardJob(c.jobFile, c.inJob), c.fromHere) << c.jobFile;
        EXPECT_EQ(intoBoardJob(c.jobFile, c.fromHere), c.inJob) << c.jobFile;
    }
    EXPECT_EQ(fromBoardJob("out/board.job", "/films/top.274"), "/films/top.274");
    // A file outside the job's folder is kept by its name from the root, which stays
    // right wherever kpx is started from next time.
    EXPECT_EQ(intoBoardJob("out/board.job", "other/top.274"), folder.path + "/other/top.274");
    // A name from the root that lies outside the job's folder comes back unchanged.
    EXPECT_EQ(intoBoardJob("out/board.job", "/films/top.274"), "/films/top.274");
    EXPECT_EQ(boardJobFolder("board.job"), ".");
    EXPECT_EQ(boardJobFolder("/a/b/board.job"), "/a/b");
}

}  // namespace
