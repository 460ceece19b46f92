/*
 * Checks the step from a board job to the start of the layer form. One table pins the slot of each
 * function text, including near misses that must give 0. The other tests parse job text with the
 * real reader, pass the result to layerFormFromJob and compare the names it gives, so a change in
 * the job format can fail them too.
 */
#include "translator/board_job_form.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct SlotCase {
    std::string_view function;
    int slot;
};

TEST(BoardJobFormTest, EachCopperAndOverlayHasItsSlotAndNothingElseHasOne) {
    // The match is exact: "Top copper" fails on its capital, and "inner copper2" on the blank it
    // lacks. "inner copper -1" does parse as a number and is refused by the range 1 to 4.
    const SlotCase cases[] = {
        {"top copper", 1},       {"inner copper 1", 2},    {"inner copper 4", 5},
        {"bottom copper", 6},    {"top overlay", 7},       {"bottom overlay", 8},
        {"inner copper 5", 0},   {"inner copper 0", 0},    {"inner copper", 0},
        {"inner copper 2x", 0},  {"inner copper -1", 0},   {"inner copper2", 0},
        {"top mask", 0},         {"bottom paste", 0},      {"outline", 0},
        {"drill", 0},            {"layer unknown", 0},     {"Top copper", 0},
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(slotOfFunction(c.function), c.slot) << c.function;
}

// A board of six layers as kxd lists them, in the folder "out", and a mask and an
// outline the form has no row for.
const std::string kJob =
    "BOARD JOB 1\n"
    "board demo\n"
    "layer top copper\n"
    "plot top.274\n"
    "translate top.ktx.274\n"
    "date-format 100\n"
    "layer inner copper 2\n"
    "plot in2.274\n"
    "translate copper/in2.ktx.274\n"
    "layer bottom copper\n"
    "plot bottom.274\n"
    "translate bottom.ktx.274\n"
    "layer top mask\n"
    "plot mask.274\n"
    "translate mask.ktx.274\n"
    "layer top overlay\n"
    "plot silk.274\n"
    "layer bottom overlay\n"
    "plot bsilk.274\n"
    "translate /plots/bsilk.ktx.274\n"
    "layer bottom overlay\n"
    "plot bsilk2.274\n"
    "translate bsilk2.ktx.274\n"
    "layer outline\n"
    "plot outline.274\n"
    "translate outline.ktx.274\n";

// EXPECT_EQ does not stop the test, so after a failed read the caller goes on with whatever was
// filled in.
BoardJob job(const std::string& text) {
    BoardJob read;
    EXPECT_EQ(readBoardJob(text, "board.job", read), "");
    return read;
}

TEST(BoardJobFormTest, TheFormStartsWithTheBoardsFilesForKtxBesideTheJob) {
    const LayerFormStart start = layerFormFromJob(job(kJob), "out/board.job");
    EXPECT_EQ(start.outputFileName, "out/demo.pcb");
    EXPECT_EQ(start.fileNames[1], "out/top.ktx.274");
    EXPECT_EQ(start.fileNames[2], "");
    // Inner copper 2 goes to slot 1 + 2 = 3, and the subfolder in its name is kept behind the
    // job's folder.
    EXPECT_EQ(start.fileNames[3], "out/copper/in2.ktx.274");
    EXPECT_EQ(start.fileNames[4], "");
    EXPECT_EQ(start.fileNames[5], "");
    EXPECT_EQ(start.fileNames[6], "out/bottom.ktx.274");
    // The overlay has no file for ktx; the first bottom overlay fills its slot.
    EXPECT_EQ(start.fileNames[7], "");
    // An absolute name is not put behind "out/". The second bottom overlay, bsilk2, finds slot 8
    // taken and is dropped.
    EXPECT_EQ(start.fileNames[8], "/plots/bsilk.ktx.274");
    // The layers' own Date Format is kpx's; ktx reads kxd's files in tenths of a mil.
    EXPECT_EQ(start.divisor, "10");
}

TEST(BoardJobFormTest, ThePcbNameIsTheBoardsInTheJobsFolder) {
    struct Case {
        std::string board;
        std::string jobFile;
        std::string pcbFile;
    };
    // The cases cover a job without a folder, a board name that already ends in ".pcb" and must
    // not get it twice, a name with a blank, and a job with no board line, which leaves the PCB
    // name empty.
    for (const Case& c : {Case{"board demo\n", "board.job", "demo.pcb"},
                          Case{"board demo.pcb\n", "a/b/board.job", "a/b/demo.pcb"},
                          Case{"board two words\n", "../x/board.job", "../x/two words.pcb"},
                          Case{"", "out/board.job", ""}}) {
        const std::string text = "BOARD JOB 1\n" + c.board + "layer top copper\nplot t.274\n";
        EXPECT_EQ(layerFormFromJob(job(text), c.jobFile).outputFileName, c.pcbFile) << c.board;
    }
}

}  // namespace
