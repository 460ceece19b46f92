// ktx run whole: the real binary in a temporary folder, keys on standard input,
// the PCB file and "ktx.inf" compared byte for byte.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kKtx = KTX_PATH;

// "ktx.inf" in the written form, all zeros but the given entries.
struct ShapeEntry {
    int dcode;
    float xSize, ySize, shape;
};
std::string shapeFile(const std::vector<ShapeEntry>& entries) {
    std::vector<float> values(747, 0);
    for (const ShapeEntry& e : entries) {
        values[(e.dcode - 1) * 3] = e.xSize;
        values[(e.dcode - 1) * 3 + 1] = e.ySize;
        values[(e.dcode - 1) * 3 + 2] = e.shape;
    }
    std::string text;
    for (const float v : values)
        text += screenNumber(v) + "\r\n";
    return text;
}

// The keys of the form: output name, the eight slots, the divisor; each ended by Enter.
std::string formKeys(const std::string& output, const std::vector<std::string>& slots,
                     const std::string& divisor) {
    std::string keys = output + "\r";
    for (int slot = 0; slot < 8; ++slot) {
        keys += (slot < static_cast<int>(slots.size()) ? slots[slot] : "") + "\r";
    }
    return keys + divisor + "\r";
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A top layer and a bottom (pad) layer that between them show the pen state across
// D01, D02 and flashes, comments, codes outside 10..249, M02 (which ends only the
// search) and the aperture carried from the search and from one file to the next.
const std::string kTopLayer = crlf({
    "G04 top copper*",
    "X50Y50D01*",  // from (0, 0), with the aperture the search met last (D11)
    "G54D10*",
    "X100Y200D02*",
    "X300Y200D01*",
    "Y400*",
    "D02*",
    "X-500Y-600*",
    "D11*",
    "X1000D01*",
    "X1000Y1000D03*",  // to the flash point with the pen up; no pad on this layer
    "X2000*",          // the flash lifted the pen
    "G04 D03 in a comment*",
    "D05*",
    "D7*",
    "M02*",
    "D12*",  // after M02: the search never sees it, the translation does
    "X3000Y3000*",
});
const std::string kBottomLayer = crlf({
    "X500Y600D03*",         // a pad with D12, carried over from the top layer
    "G04 M is a comment*",  // its M ends the search of this file here
    "D13*",
    "X700Y800D03*",  // D13 is not in the list, its shape comes from ktx.inf
    "X12345Y-12345D01*",
});

class KtxProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        folder.write("ktx.inf", shapeFile({{10, 8, 8, 1},
                                           {11, 12, 12, 2},
                                           {12, 60, 62, 1},
                                           {13, 70, 70, 3},
                                           {200, 1.5f, 2.25f, 9}}));
        folder.write("top.gbr", kTopLayer);
        folder.write("bottom.gbr", kBottomLayer);
    }

    BinaryRun ktx(const std::string& keys) { return runBinary(kKtx, folder.path, keys); }

    TempFolder folder;
};

TEST_F(KtxProgramTest, TranslatesTwoLayersWithDivisorTen) {
    const BinaryRun run = ktx(
        formKeys("board.pcb", {"top.gbr", "missing.gbr", "", "", "", "bottom.gbr"}, "10") + "g");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(folder.read("board.pcb"), crlf({
                                            "PCB FILE 4",
                                            "FT",
                                            " 0 0 5 5 12 1 1",
                                            "FT",
                                            " 10 20 30 20 8 1 1",
                                            "FT",
                                            " 30 20 30 40 8 1 1",
                                            "FT",
                                            "-50 -60 100 -60 12 1 1",
                                            "FP",
                                            " 50 60 60 62 1 30 1 13",
                                            "0",
                                            "FP",
                                            " 70 80 70 70 3 30 1 13",
                                            "0",
                                            "FT",
                                            " 70 80 1235 -1234 70 6 1",
                                        }));
    // Once the terminal is back: what was written, and the name that named no file.
    EXPECT_EQ(run.standardOutput,
              "ktx: wrote board.pcb: 5 track and 2 pad records from 2 layer files"
              " (not found, read as empty: missing.gbr)\n");
}

TEST_F(KtxProgramTest, DivisorOneKeepsFileUnitsAndAllSlotsAreRead) {
    folder.write("mid.gbr", "G54D10*X-7Y8D01*X9*D03*");
    const BinaryRun run =
        ktx(formKeys("out.pcb", {"", "", "", "", "mid.gbr", "", "", "mid.gbr"}, "1") + "g");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    // The layer number is the slot: 5 and 8; a flash off the pad layer writes nothing.
    EXPECT_EQ(folder.read("out.pcb"),
              crlf({"PCB FILE 4", "FT", " 0 0 -7 8 8 5 1", "FT", "-7 8 9 8 8 5 1", "FT",
                    " 0 0 -7 8 8 8 1", "FT", "-7 8 9 8 8 8 1"}));
    EXPECT_EQ(run.standardOutput,
              "ktx: wrote out.pcb: 4 track and 0 pad records from 2 layer files\n");
}

TEST_F(KtxProgramTest, AllSlotsEmptyWritesTheHeaderAlone) {
    const BinaryRun run = ktx(formKeys("empty.pcb", {}, "1") + "G");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(folder.read("empty.pcb"), "PCB FILE 4\r\n");
    EXPECT_EQ(run.standardOutput,
              "ktx: wrote empty.pcb: 0 track and 0 pad records from 0 layer files\n");
}

TEST_F(KtxProgramTest, EditedShapesAreSavedAndUsedAndOthersSurvive) {
    // D10 is listed first; Enter edits it to 12.5 by 30 with shape 4.
    const std::string before = folder.read("ktx.inf");
    folder.write("one.gbr", "G54D10*X100Y100D01*");
    const BinaryRun run = ktx(formKeys("one.pcb", {"one.gbr"}, "1") + "\r12.5\r30\r4\r" + "g");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(folder.read("one.pcb"), crlf({"PCB FILE 4", "FT", " 0 0 100 100 12.5 1 1"}));
    EXPECT_EQ(run.standardOutput,
              "ktx: wrote one.pcb: 1 track and 0 pad records from 1 layer file\n");
    EXPECT_EQ(folder.read("ktx.inf"), shapeFile({{10, 12.5f, 30, 4},
                                                 {11, 12, 12, 2},
                                                 {12, 60, 62, 1},
                                                 {13, 70, 70, 3},
                                                 {200, 1.5f, 2.25f, 9}}));
    EXPECT_NE(folder.read("ktx.inf"), before);
}

TEST_F(KtxProgramTest, ShapeFileReadsAnySeparatorsAndIsWrittenInItsOwnForm) {
    // Commas, blanks and bare line ends between items, and items beyond the 747th.
    std::string loose = "1,2 3\n";
    for (int n = 3; n < 747; ++n)
        loose += (n % 3 == 0 ? "0, " : n % 3 == 1 ? "0 \n" : "0\r");
    loose += "5,6,7\r\n";
    folder.write("ktx.inf", loose);
    const BinaryRun run = ktx(formKeys("x.pcb", {}, "1") + "g");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string saved = folder.read("ktx.inf");
    EXPECT_EQ(saved, shapeFile({{1, 1, 2, 3}}));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 747);
    EXPECT_EQ(saved.substr(0, 15), " 1 \r\n 2 \r\n 3 \r\n");
}

TEST_F(KtxProgramTest, AShapeFileThatIsALinkStaysALink) {
    // The boards of a plot room share one "ktx.inf" through links.
    std::filesystem::create_directory(folder.file("shared"));
    std::filesystem::rename(folder.file("ktx.inf"), folder.file("shared/ktx.inf"));
    std::filesystem::create_symlink("shared/ktx.inf", folder.file("ktx.inf"));
    folder.write("one.gbr", "G54D10*X100Y100D01*");
    const BinaryRun run = ktx(formKeys("one.pcb", {"one.gbr"}, "1") + "\r7\r7\r1\r" + "g");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("ktx.inf")));
    EXPECT_EQ(folder.read("shared/ktx.inf"), shapeFile({{10, 7, 7, 1},
                                                        {11, 12, 12, 2},
                                                        {12, 60, 62, 1},
                                                        {13, 70, 70, 3},
                                                        {200, 1.5f, 2.25f, 9}}));
}

TEST_F(KtxProgramTest, EscapeAtTheShapeTableChangesNoFile) {
    folder.write("board.pcb", "an earlier board\r\n");
    const std::string shapes = folder.read("ktx.inf");
    const BinaryRun run = ktx(formKeys("board.pcb", {"top.gbr"}, "1") + "\r5\r5\r5\r\x1b");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(folder.read("board.pcb"), "an earlier board\r\n");
    EXPECT_EQ(folder.read("ktx.inf"), shapes);
    // Nothing was written, so ktx has nothing to say.
    EXPECT_EQ(run.standardOutput, "");
}

struct BadInput {
    const char* name;
    std::string keys;
    std::string reportPart;  // what the error line must hold
};

void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

class KtxBadInputTest : public KtxProgramTest, public testing::WithParamInterface<BadInput> {};

TEST_P(KtxBadInputTest, EndsWithAReportAndDamagesNoFile) {
    folder.write("board.pcb", "an earlier board\r\n");
    std::filesystem::create_directory(folder.file("folder.gbr"));
    std::string binary;
    for (int n = 0; n < 5000; ++n)
        binary += static_cast<char>((n * 7919) % 256);
    folder.write("binary.gbr", binary);
    folder.write("huge.gbr", "G54D10*X1E50Y0D01*");
    const std::string shapes = folder.read("ktx.inf");

    const BinaryRun run = ktx(GetParam().keys);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("ktx: error "), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find(GetParam().reportPart), std::string::npos)
        << run.standardError;
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(folder.read("board.pcb"), "an earlier board\r\n");
    EXPECT_EQ(folder.read("ktx.inf"), shapes);
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        ++files;
    }
    EXPECT_EQ(files, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KtxBadInputTest,
    testing::Values(BadInput{"DivisorZero", formKeys("board.pcb", {"top.gbr"}, "") + "g",
                             "division by zero \"top.gbr\": the Date Format divisor is 0"},
                    // The report names the field the operator left empty.
                    BadInput{"PcbNameEmpty", formKeys("", {"top.gbr"}, "1") + "g",
                             "ktx: error 1: cannot open: the \"PCB\" field of the first screen is "
                             "empty (creating the PCB file)\n"},
                    BadInput{"LayerIsADirectory", formKeys("board.pcb", {"folder.gbr"}, "1") + "g",
                             "cannot open \"folder.gbr\": Is a directory"},
                    BadInput{"OutputFolderMissing",
                             formKeys("none/board.pcb", {"top.gbr"}, "1") + "g",
                             "cannot open \"none/board.pcb\": No such file or directory"},
                    BadInput{"KeysEndInTheForm", "board.pcb\rtop.gbr\r", "keyboard input ended"},
                    BadInput{"KeysEndAtTheShapeTable", formKeys("board.pcb", {"top.gbr"}, "1"),
                             "keyboard input ended"},
                    BadInput{"KeysEndWhileEditing",
                             formKeys("board.pcb", {"top.gbr"}, "1") + "\r5\r",
                             "keyboard input ended"},
                    BadInput{"OverflowInALayer", formKeys("board.pcb", {"huge.gbr"}, "1") + "g",
                             "number too large in \"huge.gbr\""}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST_F(KtxProgramTest, ABinaryLayerFileIsReadWithoutHarm) {
    std::string binary;
    for (int n = 0; n < 200000; ++n)
        binary += static_cast<char>((n * 7919 + n / 251) % 256);
    folder.write("binary.gbr", binary);
    const BinaryRun run = ktx(formKeys("binary.pcb", {"binary.gbr"}, "1") + "g");
    // Whatever its bytes make of it, the run ends cleanly, or with a report and no file.
    if (run.exitStatus == 0) {
        EXPECT_EQ(folder.read("binary.pcb").substr(0, 12), "PCB FILE 4\r\n");
    } else {
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.standardError.find("ktx: error "), std::string::npos);
        EXPECT_FALSE(folder.exists("binary.pcb"));
    }
}

TEST_F(KtxProgramTest, ShapeFileMissingOrShortIsAClearError) {
    std::string shortFile;
    for (int n = 0; n < 746; ++n)
        shortFile += " 0 \r\n";
    struct Case {
        bool present;
        std::string reportPart;
    };
    for (const Case& c : {Case{false, "cannot open \"ktx.inf\": No such file or directory"},
                          Case{true, "too few items in \"ktx.inf\": it holds 746 numbers"}}) {
        std::filesystem::remove(folder.file("ktx.inf"));
        if (c.present) folder.write("ktx.inf", shortFile);
        const BinaryRun run = ktx(formKeys("board.pcb", {"top.gbr"}, "1") + "g");
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.standardError.find(c.reportPart), std::string::npos) << run.standardError;
        EXPECT_NE(run.standardError.find("747"), std::string::npos) << run.standardError;
        EXPECT_FALSE(folder.exists("board.pcb"));
        if (c.present) {
            EXPECT_EQ(folder.read("ktx.inf"), shortFile);
        }
    }
}

// The board's layers as kxd lists them in the folder "job": the top and the bottom
// copper with their files for ktx, an overlay without one, and an outline, which the
// form has no row for.
const std::string kBoardJob =
    "BOARD JOB 1\n"
    "board two\n"
    "layer top copper\n"
    "plot top.274\n"
    "translate top.gbr\n"
    "list 1\n"
    "layer bottom copper\n"
    "plot bottom.274\n"
    "translate bottom.gbr\n"
    "list 2\n"
    "layer top overlay\n"
    "plot silk.274\n"
    "layer outline\n"
    "plot outline.274\n"
    "translate outline.gbr\n";

TEST_F(KtxProgramTest, ABoardJobFillsTheFormAndEnterThroughItWritesThePcbFileBesideTheJob) {
    std::filesystem::create_directory(folder.file("job"));
    folder.write("job/top.gbr", kTopLayer);
    folder.write("job/bottom.gbr", kBottomLayer);
    folder.write("job/outline.gbr", kTopLayer);
    folder.write("job/board.job", kBoardJob);
    const std::string shapes = folder.read("ktx.inf");
    // The same board typed in: the PCB file, the top, four empty inner layers, the
    // bottom, two empty overlays and the divisor 10.
    const BinaryRun typed =
        ktx(formKeys("typed.pcb", {"job/top.gbr", "", "", "", "", "job/bottom.gbr"}, "10") + "g");
    ASSERT_EQ(typed.exitStatus, 0) << typed.standardError;
    folder.write("ktx.inf", shapes);

    const BinaryRun run =
        runBinary(kKtx, folder.path, std::string(10, '\r') + "g", {"job/board.job"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.standardOutput,
              "ktx: wrote job/two.pcb: 5 track and 2 pad records from 2 layer files\n");
    EXPECT_EQ(folder.read("job/two.pcb"), folder.read("typed.pcb"));
    EXPECT_EQ(folder.read("job/board.job"), kBoardJob);  // ktx only reads it
}

TEST_F(KtxProgramTest, ABoardJobThatCannotBeReadEndsTheRunBeforeTheForm) {
    folder.write("bad.job", "BOARD JOB 1\nlist 1\n");
    const BinaryRun run = runBinary(kKtx, folder.path, std::string(10, '\r') + "g", {"bad.job"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "ktx: error 17: bad board job: \"bad.job\": bad.job:2: \"list\" before the first "
              "\"layer\" (reading the board job)\n");
    EXPECT_EQ(folder.read("ktx.inf"), shapeFile({{10, 8, 8, 1},
                                                 {11, 12, 12, 2},
                                                 {12, 60, 62, 1},
                                                 {13, 70, 70, 3},
                                                 {200, 1.5f, 2.25f, 9}}));
}

TEST_F(KtxProgramTest, HelpVersionAndUsage) {
    EXPECT_EQ(runBinary(kKtx, folder.path, "", {"--help"}).exitStatus, 0);
    EXPECT_NE(runBinary(kKtx, folder.path, "", {"--help"}).standardOutput.find("ktx.inf"),
              std::string::npos);
    EXPECT_EQ(runBinary(kKtx, folder.path, "", {"--version"}).exitStatus, 0);
    EXPECT_EQ(runBinary(kKtx, folder.path, "", {"board.pcb"}).exitStatus, 2);
}

}  // namespace
