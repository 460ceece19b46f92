// kxd --board run whole: the real binary on a board's files in a temporary folder, the
// board job read back as kpx and ktx read it.
#include "importer/kxd_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/board_job.h"
#include "formats/dcode_file.h"
#include "formats/shape_file.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

// KXD_PATH is a macro the build has to define as the path of the kxd binary. The tests that run
// the program pass it to runBinary.
const std::string kKxd = KXD_PATH;

// A layer in inches, 2.4, with `apertures` (ADD lines) and `body`; `function` a
// TF.FileFunction value or empty.
std::string gerber(const std::string& function, const std::string& apertures,
                   const std::string& body) {
    // The format line means absolute coordinates with two integer and four decimal digits, leading
    // zeros left out, so X10000 is 1.0000 inch.
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n";
    // Without the attribute kxd has to tell the layer from something else, such as the file's name
    // or a Gerber job file, and several tests depend on that.
    if (!function.empty()) text += "%TF.FileFunction," + function + "*%\n";
    // The apertures have to stand before the body, since a D-code must be defined before it is
    // selected. M02 ends the file.
    return text + apertures + body + "M02*\n";
}

// Copper with a pad of 60 mil, a track of 10 mil and an arc, which ktx's file has as
// segments.
const std::string kCopperApertures = "%ADD10C,0.060*%\n%ADD11C,0.010*%\n";
// Pads are flashed at (1, 1) and (2, 1) inch and joined by a track. The arc then runs
// counterclockwise from (2, 1) back to (1, 1): I-5000 puts its centre at (1.5, 1), so it is a half
// circle of radius 0.5 inch. G01 returns to straight moves.
const std::string kCopperBody =
    "D10*\nX10000Y10000D03*\nX20000Y10000D03*\nD11*\nX10000Y10000D02*\nX20000Y10000D01*\n"
    "G75*\nG03*\nX10000Y10000I-5000J0D01*\nG01*\n";
// An overlay of 8 mil lines, and an outline of 10 mil.
const std::string kOverlayApertures = "%ADD10C,0.008*%\n";
// D10 is an 8 mil line here but the 60 mil pad in the copper, so a board that holds both needs its
// D-codes renumbered.
const std::string kOverlayBody = "D10*\nX5000Y5000D02*\nX25000Y5000D01*\n";
const std::string kOutlineApertures = "%ADD10C,0.010*%\n";
// A closed rectangle of 3 by 2 inches. Its D10 is 10 mil, the same aperture as the copper's D11,
// so on one board the two must end up under one D-code.
const std::string kOutlineBody =
    "D10*\nX0Y0D02*\nX30000Y0D01*\nX30000Y20000D01*\nX0Y20000D01*\nX0Y0D01*\n";

// Tool 1 of 0.035 inch drills two holes and tool 2 of 0.125 inch drills one. The coordinates carry
// decimal points. The header comment holds the file function, which the drill file test expects to
// see reported.
const std::string kDrill =
    "M48\n; #@! TF.FileFunction,NonPlated,1,2,NPTH\nINCH,LZ\nT1C0.035\nT2C0.125\n%\nG90\nG05\n"
    "T1\nX01.0000Y01.0000\nX02.0000Y01.0000\nT2\nX00.5000Y00.5000\nM30\n";

// A row is the wheel's class number, the shape and the size in mils. The board-wide D-code test
// looks for classes 2, 3 and 4, so changing those rows means changing its classOfSize too.
const std::string kWheel =
    "1 round 8\n2 round 10\n3 round 40\n4 round 60\n5 round 120\n7 round 30 hole\n";

// The names of the entries directly in the folder, subfolders included but not entered. A folder
// that does not exist makes the iterator throw.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is read in no specified order, so the names are sorted to make two lists
    // comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// One expected layer. The stem is the output name without extension, from which both flat file
// names are built.
struct LayerWanted {
    std::string function;
    std::string stem;
    bool mirror;
};

// The job's layers against what is wanted, in board order and kpx's list rows 1 up.
void expectLayers(const BoardJob& job, const std::vector<LayerWanted>& wanted) {
    // A failed ASSERT returns from this helper only, before the loop could index past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(job.layers.size(), wanted.size());
    for (std::size_t n = 0; n < wanted.size(); ++n) {
        const BoardLayer& layer = job.layers[n];
        EXPECT_EQ(layer.function, wanted[n].function) << n;
        EXPECT_EQ(layer.plotFile, wanted[n].stem + ".274") << n;
        EXPECT_EQ(layer.translateFile, wanted[n].stem + ".ktx.274") << n;
        // Holds only for boards that fit kpx's list of 16 rows; a longer board needs its own
        // check, as the seventeen layer test has.
        EXPECT_EQ(layer.listRow, static_cast<int>(n) + 1) << n;
        // The job keeps the mirror option as a float, 1 for on and 0 for off. The layers wanted
        // mirrored in these tests are the bottom copper and the bottom overlay.
        EXPECT_EQ(layer.options.mirror, wanted[n].mirror ? 1.0F : 0.0F) << n;
        EXPECT_EQ(layer.options.coordinateDivisor, 10.0F) << n;
        // D-code file 1 is wanted although none of the boards checked through this helper is made
        // with --wheel.
        EXPECT_EQ(layer.options.dcodeFileNumber, 1.0F) << n;
        // Only the presence of a plot time is checked, so a change in how it is estimated does not
        // break this helper.
        EXPECT_FALSE(layer.plotTime.empty()) << n;
    }
}

// The complete contents wanted in a board's folder. Compared for equality with filesIn, it also
// catches a leftover temporary file or an output too many.
std::vector<std::string> outputsOf(const std::vector<std::string>& stems, bool wheel) {
    std::vector<std::string> names = {"board.job", "ktx.inf"};
    // The name a board's D-code file gets when --dcode-file is not given.
    if (wheel) names.push_back("D_code.01");
    for (const std::string& stem : stems) {
        for (const char* extension : {".274", ".ktx.274", ".apt"})
            names.push_back(stem + extension);
    }
    // Must be the same order as filesIn gives, or equal sets of names would compare as different.
    std::sort(names.begin(), names.end());
    return names;
}

// The files carry no attribute, so the layers can be told only by name. They are written in
// another order than the board's, which shows that the job's order comes from the layer functions.
TEST(KxdBoardTest, AFolderNamedTheKicadWayBecomesABoardInBoardOrder) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("cad"));
    folder.write("cad/demo-Edge_Cuts.gbr", gerber("", kOutlineApertures, kOutlineBody));
    folder.write("cad/demo-F_SilkS.gbr", gerber("", kOverlayApertures, kOverlayBody));
    folder.write("cad/demo-B_Cu.gbr", gerber("", kCopperApertures, kCopperBody));
    folder.write("cad/demo-F_Cu.gbr", gerber("", kCopperApertures, kCopperBody));
    // The paths given to kxd are relative to the temporary folder, which is why the messages
    // checked below say "cad/..." and "out/...".
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"--board", "out", "cad"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");

    const BoardJob job = loadBoardJob(folder.file("out/board.job"));
    EXPECT_EQ(job.name, "demo");
    expectLayers(job, {{"top copper", "demo-F_Cu", false},
                       {"bottom copper", "demo-B_Cu", true},
                       {"top overlay", "demo-F_SilkS", false},
                       {"outline", "demo-Edge_Cuts", false}});
    EXPECT_EQ(filesIn(folder.file("out")),
              outputsOf({"demo-F_Cu", "demo-B_Cu", "demo-F_SilkS", "demo-Edge_Cuts"}, false));
    // Each layer's reason, and the plot time the job keeps is the one reported.
    const std::string& out = run.standardOutput;
    EXPECT_NE(out.find("kxd: top copper (name: -F_Cu): cad/demo-F_Cu.gbr -> out/demo-F_Cu.274"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("kxd: bottom copper (name: -B_Cu): "), std::string::npos) << out;
    EXPECT_NE(out.find("kpx's list row 2, mirrored; plot time about " + job.layers[1].plotTime +
                       " at 2400 baud"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("kxd: top overlay (name: -F_SilkS): "), std::string::npos) << out;
    EXPECT_NE(out.find("kxd: outline (name: -Edge_Cuts): "), std::string::npos) << out;
    EXPECT_NE(out.find("kxd: out/board.job: board demo, 4 layers"), std::string::npos) << out;

    // kpx's file keeps the arc, ktx's has it as straight moves.
    const std::string plain = folder.read("out/demo-F_Cu.274");
    // Both files come from the same source layer, so the arc is the difference to look for: one
    // G03 line in kpx's file becomes a series of straight moves in ktx's, which therefore has more
    // lines.
    const std::string forKtx = folder.read("out/demo-F_Cu.ktx.274");
    EXPECT_NE(plain.find("G03"), std::string::npos);
    EXPECT_EQ(forKtx.find("G03"), std::string::npos);
    EXPECT_GT(std::count(forKtx.begin(), forKtx.end(), '\n'),
              std::count(plain.begin(), plain.end(), '\n'));
    // ktx.inf holds the board's apertures: the 60 mil pad and the tracks.
    const DcodeShapes shapes = loadShapeFile(folder.file("out/ktx.inf"), "checking");
    // Traced in board order: the top copper takes D10 for 60 mil and D11 for 10 mil, the bottom
    // copper finds both again, the overlay adds D12 for 8 mil, and the outline's 10 mil is D11
    // once more. D13 stays unused with size 0, which shows that no aperture was entered twice.
    std::vector<float> sizes;
    for (int code = 10; code <= 13; ++code)
        sizes.push_back(shapes[static_cast<std::size_t>(code)].xSize);
    EXPECT_EQ(sizes, (std::vector<float>{60, 10, 8, 0}));
}

TEST(KxdBoardTest, TheFileFunctionAttributeComesBeforeTheName) {
    TempFolder folder;
    // Named as another layer, which the attribute overrules; given in no order.
    folder.write("x-F_Cu.gbr", gerber("Legend,Bot", kOverlayApertures, kOverlayBody));
    // The arguments run bottom, inner, top, against the board's order. L2 is the second copper
    // layer from the top but the first inner one, hence "inner copper 1" below.
    folder.write("b.gbr", gerber("Copper,L3,Bot", kCopperApertures, kCopperBody));
    folder.write("i.gbr", gerber("Copper,L2,Inr", kCopperApertures, kCopperBody));
    folder.write("t.gbr", gerber("Copper,L1,Top", kCopperApertures, kCopperBody));
    const BinaryRun run = runBinary(kKxd, folder.path, "",
                                    {"--board", "film", "x-F_Cu.gbr", "b.gbr", "i.gbr", "t.gbr"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const BoardJob job = loadBoardJob(folder.file("film/board.job"));
    expectLayers(job, {{"top copper", "t", false},
                       {"inner copper 1", "i", false},
                       {"bottom copper", "b", true},
                       {"bottom overlay", "x-F_Cu", true}});
    // No shared beginning: the board is called "board".
    EXPECT_EQ(job.name, "board");
    const std::string& out = run.standardOutput;
    EXPECT_NE(out.find("kxd: top copper (TF.FileFunction Copper,L1,Top): t.gbr"), std::string::npos)
        << out;
    EXPECT_NE(out.find("kxd: inner copper 1 (TF.FileFunction Copper,L2,Inr): i.gbr"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("kxd: bottom overlay (TF.FileFunction Legend,Bot): x-F_Cu.gbr"),
              std::string::npos)
        << out;
}

// Files that are no layers do not fail the run: they are passed over with a line on standard
// output, and the exit status stays 0. A Gerber file of unknown function is still converted, and
// comes last.
TEST(KxdBoardTest, AFolderWithADrillFileAndAFileOfNoKnownName) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("cad"));
    folder.write("cad/demo-F_Cu.gbr", gerber("", kCopperApertures, kCopperBody));
    // The copper comes first in board order and takes D10 and D11, so the two tools get D12 and
    // D13. The report gives both units: 35 mil times 0.0254 is 0.889 mm.
    folder.write("cad/demo-NPTH.drl", kDrill);
    folder.write("cad/demo-extra.gbr", gerber("", kOverlayApertures, kOverlayBody));
    folder.write("cad/readme.txt", "This board is a demo.\n");
    folder.write("cad/empty.gbr", "");
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"--board", "out", "cad"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const BoardJob job = loadBoardJob(folder.file("out/board.job"));
    expectLayers(job, {{"top copper", "demo-F_Cu", false},
                       {"drill non-plated", "demo-NPTH", false},
                       {"layer unknown", "demo-extra", false}});
    EXPECT_EQ(filesIn(folder.file("out")),
              outputsOf({"demo-F_Cu", "demo-NPTH", "demo-extra"}, false));
    const std::string& out = run.standardOutput;
    EXPECT_NE(out.find("kxd: passed over cad/readme.txt: neither a Gerber nor a drill file\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("kxd: passed over cad/empty.gbr: an empty file\n"), std::string::npos) << out;
    EXPECT_NE(out.find("kxd: drill non-plated (a drill file by its content; TF.FileFunction "
                       "NonPlated,1,2,NPTH): cad/demo-NPTH.drl"),
              std::string::npos)
        << out;
    // The tools: sizes and counts, the D-codes in the order of the sizes.
    EXPECT_NE(out.find("drill tools D12 0.889 mm (35 mil): 2 holes; D13 3.175 mm (125 mil): 1 hole\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("kxd: layer unknown (no TF.FileFunction; the name follows none of the "
                       "conventions kxd(1) lists): cad/demo-extra.gbr"),
              std::string::npos)
        << out;
}

// The job file is the one source of these functions for the Gerber files, as their names follow no
// convention and they hold no attribute. It lists them out of board order, with paths relative to
// its own folder.
TEST(KxdBoardTest, AGerberJobFileNamesTheBoardAndItsLayers) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("cad"));
    folder.write("cad/one.gbr", gerber("", kCopperApertures, kCopperBody));
    folder.write("cad/two.gbr", gerber("", kCopperApertures, kCopperBody));
    folder.write("cad/edge.gbr", gerber("", kOutlineApertures, kOutlineBody));
    // This drill file says NonPlated of itself while the job file says Plated. The layer wanted
    // below is "drill", not "drill non-plated", so the job file must win over the file's own
    // attribute.
    folder.write("cad/holes.txt", kDrill);
    folder.write("cad/demo.gbrjob", R"({"GeneralSpecs": {"ProjectId": {"Name": "panel 7"}},
  "FilesAttributes": [
    {"Path": "edge.gbr", "FileFunction": "Profile,NP"},
    {"Path": "two.gbr", "FileFunction": "Copper,L2,Bot"},
    {"Path": "one.gbr", "FileFunction": "Copper,L1,Top"},
    {"Path": "holes.txt", "FileFunction": "Plated,1,2,PTH"}]})");
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"--board", "out", "cad/demo.gbrjob"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const BoardJob job = loadBoardJob(folder.file("out/board.job"));
    // The name comes from ProjectId; the file names share no beginning and would have given
    // "board".
    EXPECT_EQ(job.name, "panel 7");
    expectLayers(job, {{"top copper", "one", false},
                       {"bottom copper", "two", true},
                       {"outline", "edge", false},
                       {"drill", "holes", false}});
    EXPECT_NE(run.standardOutput.find("kxd: bottom copper (FileFunction Copper,L2,Bot in "
                                      "cad/demo.gbrjob): cad/two.gbr"),
              std::string::npos)
        << run.standardOutput;

    // The job's folder as an input: its files are read once, with the job's functions.
    const BinaryRun again = runBinary(kKxd, folder.path, "", {"--board", "out2", "cad"});
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    const BoardJob same = loadBoardJob(folder.file("out2/board.job"));
    EXPECT_EQ(boardJobText(same), boardJobText(job));
}

// The aperture list's D-codes and their sizes: "D10 ... template x_mils ...".
std::map<std::string, std::string> sizesByCode(const std::string& list) {
    std::map<std::string, std::string> sizes;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        // Blank lines and those that begin with # hold no aperture.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // Only the first four columns are read; the source is read just to step over it to the
        // shape and the x size.
        std::string code, source, shape, x;
        fields >> code >> source >> shape >> x;
        // Shape and size are joined to a key such as "C 60", the form classOfSize uses. A D-code
        // listed twice would keep its last row.
        sizes[code] = shape + " " + x;
    }
    return sizes;
}

// The D-codes a flat file selects.
std::vector<std::string> selections(const std::string& flat) {
    std::vector<std::string> codes;
    std::istringstream lines(flat);
    std::string line;
    while (std::getline(lines, line)) {
        // Takes a line such as D10*, a D and two characters before the star. X1000Y0D01* is longer
        // and does not count. A D-code of three digits would be missed, so this suits small boards
        // only.
        if (line.size() == 4 && line[0] == 'D' && line[3] == '*') codes.push_back(line.substr(0, 3));
    }
    return codes;
}

// The 60 mil circle is D10 on one layer and D22 on the other, 10 mil is D11 and D20, and 40 mil is
// D21 on the copper and a tool in the drill file. The test wants the layers to agree on a D-code
// without fixing its number.
TEST(KxdBoardTest, OneDcodeIsOneApertureOnEveryLayerOfTheBoard) {
    TempFolder folder;
    folder.write("wheel.txt", kWheel);
    // The layers use their apertures in other orders, under other D-codes of their own.
    folder.write("b-F_Cu.gbr",
                 gerber("", "%ADD10C,0.060*%\n%ADD11C,0.010*%\n",
                        "D10*\nX0Y0D03*\nD11*\nX0Y0D02*\nX1000Y0D01*\n"));
    folder.write("b-B_Cu.gbr",
                 gerber("", "%ADD20C,0.010*%\n%ADD21C,0.040*%\n%ADD22C,0.060*%\n",
                        "D20*\nX0Y0D02*\nX1000Y0D01*\nD21*\nX0Y0D03*\nD22*\nX500Y0D03*\n"));
    folder.write("b.drl", "M48\nINCH\nT1C0.040\n%\nT1\nX0.1Y0.1\nM30\n");
    const BinaryRun run = runBinary(kKxd, folder.path, "",
                                    {"--board", "out", "b-F_Cu.gbr", "b-B_Cu.gbr", "b.drl",
                                     "--wheel", "wheel.txt"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(filesIn(folder.file("out")), outputsOf({"b-F_Cu", "b-B_Cu", "b"}, true));
    std::map<std::string, std::string> board;  // D-code: its aperture, on every layer
    std::map<std::string, std::string> layerOfShape;
    for (const char* name : {"b-F_Cu", "b-B_Cu", "b"}) {
        const std::string stem = name;
        const std::map<std::string, std::string> sizes = sizesByCode(folder.read("out/" + stem + ".apt"));
        EXPECT_FALSE(sizes.empty()) << stem;
        for (const auto& [code, size] : sizes) {
            // emplace keeps an entry that is already there, so known is the size the first layer
            // gave this D-code. For a new D-code the comparison is with itself and holds.
            const auto [known, added] = board.emplace(code, size);
            EXPECT_EQ(known->second, size) << stem << " " << code;
        }
        // Runs after this layer's list has been added to board, so a D-code selected in either
        // flat file must be in this list or an earlier layer's.
        for (const std::string& file : {stem + ".274", stem + ".ktx.274"}) {
            for (const std::string& code : selections(folder.read("out/" + file)))
                EXPECT_EQ(board.count(code), 1U) << file << " " << code;
        }
    }
    // One aperture, one D-code: no two D-codes of the board for the same one.
    std::map<std::string, std::string> codeOfSize;
    for (const auto& [code, size] : board) {
        // The reverse of the check above: emplace adds nothing when the size already has a D-code,
        // so added is false if two D-codes share one aperture.
        const auto [known, added] = codeOfSize.emplace(size, code);
        EXPECT_TRUE(added) << size << ": " << known->second << " and " << code;
    }
    // Three sizes over all the layers: 60, 10 and 40 mil.
    EXPECT_EQ(board.size(), 3U);
    // The one D-code file gives each of them the wheel's class of its size.
    const DcodeTable kinds = loadDcodeFile(folder.file("out/D_code.01"), "checking");
    // The class numbers are those of kWheel's rows, such as 4 for "4 round 60". A size not in this
    // map makes at() throw, which fails the test as well.
    const std::map<std::string, float> classOfSize = {{"C 60", 4}, {"C 10", 2}, {"C 40", 3}};
    for (const auto& [code, size] : board)
        EXPECT_EQ(kinds[static_cast<std::size_t>(std::stoi(code.substr(1)))], classOfSize.at(size))
            << code;
}

// Three files have the stem "board" and would all write board.274, so the extension joins their
// names, as in board-GTL. board.top.gbr loses only its last extension and is unique already. Two
// files of one layer both stay in the job; that gives a warning, not an error.
TEST(KxdBoardTest, FilesThatShareTheirNameKeepTheirExtensionsAndTwoOfOneLayerAreReported) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("cad"));
    folder.write("cad/board.GBL", gerber("", kCopperApertures, kCopperBody));
    folder.write("cad/board.GKO", gerber("", kOutlineApertures, kOutlineBody));
    folder.write("cad/board.GTL", gerber("", kCopperApertures, kCopperBody));
    folder.write("cad/board.top.gbr", gerber("", kCopperApertures, kCopperBody));
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"--board", "out", "cad"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const BoardJob job = loadBoardJob(folder.file("out/board.job"));
    EXPECT_EQ(job.name, "board");
    expectLayers(job, {{"top copper", "board-GTL", false},
                       {"top copper", "board.top", false},
                       {"bottom copper", "board-GBL", true},
                       {"outline", "board-GKO", false}});
    EXPECT_EQ(run.standardError,
              "kxd: cad/board.GTL and cad/board.top.gbr are both top copper; ktx's layer form "
              "takes the first\n");
}

TEST(KxdBoardTest, KpxsListHoldsTheFirstSixteenLayers) {
    TempFolder folder;
    std::vector<std::string> arguments = {"--board", "out"};
    for (int n = 1; n <= 17; ++n) {
        // The number after "In" decides the inner layer. With seventeen of them, a sort by text
        // would put 10 before 2, which the check of the functions would show.
        const std::string name = "p" + std::to_string(100 + n) + "-In" + std::to_string(n) + "_Cu.gbr";
        folder.write(name, gerber("", kOutlineApertures, kOutlineBody));
        arguments.push_back(name);
    }
    const BinaryRun run = runBinary(kKxd, folder.path, "", arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const BoardJob job = loadBoardJob(folder.file("out/board.job"));
    ASSERT_EQ(job.layers.size(), 17U);
    for (std::size_t n = 0; n < 17; ++n) {
        EXPECT_EQ(job.layers[n].function, "inner copper " + std::to_string(n + 1));
        // Index 15 is the sixteenth layer and takes row 16; index 16 gets 0, the value for a layer
        // that has no row. It is still converted and stays in the job.
        EXPECT_EQ(job.layers[n].listRow, n < 16 ? static_cast<int>(n) + 1 : 0) << n;
    }
    EXPECT_NE(run.standardOutput.find("not in kpx's list, which holds 16 rows"), std::string::npos);
}

TEST(KxdBoardTest, AFailureLeavesTheEarlierBoardAsItWas) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("cad"));
    folder.write("cad/demo-F_Cu.gbr", gerber("", kCopperApertures, kCopperBody));
    folder.write("cad/demo-B_Cu.gbr", gerber("", kCopperApertures, kCopperBody));
    // A good board has to stand first, as there would be nothing to preserve otherwise.
    ASSERT_EQ(runBinary(kKxd, folder.path, "", {"--board", "out", "cad"}).exitStatus, 0);
    const std::vector<std::string> before = filesIn(folder.file("out"));
    std::map<std::string, std::string> contents;
    for (const std::string& name : before)
        contents[name] = folder.read("out/" + name);

    // This layer is valid but changed, and it comes before the overlay in board order. A run that
    // replaced its files as it went would have overwritten demo-B_Cu before it met the error.
    folder.write("cad/demo-B_Cu.gbr", gerber("", kOverlayApertures, kOverlayBody));
    // Selects D10 without defining it, which makes this layer fail to convert.
    folder.write("cad/demo-F_SilkS.gbr", "%FSLAX24Y24*%\n%MOIN*%\nD10*\nX0Y0D03*\nM02*\n");
    const BinaryRun run = runBinary(kKxd, folder.path, "", {"--board", "out", "cad"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("cad/demo-F_SilkS.gbr"), std::string::npos)
        << run.standardError;
    // The same names as before: no output of the new overlay and no temporary file may be left
    // behind.
    EXPECT_EQ(filesIn(folder.file("out")), before);
    for (const std::string& name : before)
        EXPECT_EQ(folder.read("out/" + name), contents[name]) << name;
}

TEST(KxdBoardTest, UsageErrors) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("cad"));
    folder.write("cad/demo-F_Cu.gbr", gerber("", kCopperApertures, kCopperBody));
    // A usable wheel, so that the cases with --wheel are refused for their --dcode-file name
    // alone.
    folder.write("w.txt", kWheel);
    // The arguments and the complete text on standard error, compared for equality, so a second
    // line or a changed word fails the case.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--board", "out"}, "kxd: --board needs the board's files or folders (try kxd --help)\n"},
        {{"--board", "out", "-o", "x.274", "cad"},
         "kxd: -o names one file's output; --board names them by layer (try kxd --help)\n"},
        {{"--board", "out", "--segments", "cad"},
         "kxd: --segments with --board: the board writes each layer for ktx, arcs as segments, "
         "beside the one for kpx (try kxd --help)\n"},
        {{"--board", "out", "--origin", "cad"},
         "kxd: --origin with --board: each layer would move by its own extent and the films "
         "would no longer lie over each other (try kxd --help)\n"},
        {{"--board", "out", "--ktx-inf", "ktx.inf", "cad"},
         "kxd: --ktx-inf with --board: the board writes its own ktx.inf into its folder (try kxd "
         "--help)\n"},
        {{"--board", "out", "--dcode-file", "D_code.02", "cad"},
         "kxd: --dcode-file with --board goes with --wheel (try kxd --help)\n"},
        {{"--board", "out", "--wheel", "w.txt", "--dcode-file", "out/D_code.02", "cad"},
         "kxd: --dcode-file with --board is the name of the board's D-code file in its folder, "
         "D_code.01 to D_code.16, not \"out/D_code.02\" (try kxd --help)\n"},
        // kpx's option and the board job go to D-code file 16.
        {{"--board", "out", "--wheel", "w.txt", "--dcode-file", "D_code.17", "cad"},
         "kxd: --dcode-file with --board is the name of the board's D-code file in its folder, "
         "D_code.01 to D_code.16, not \"D_code.17\" (try kxd --help)\n"},
        {{"--board", "cad", "cad"},
         "kxd: the board's folder \"cad\" is the input folder \"cad\": its outputs would be read "
         "as layers the next time (try kxd --help)\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const BinaryRun run = runBinary(kKxd, folder.path, "", arguments);
        EXPECT_EQ(run.exitStatus, 2) << arguments[2];
        EXPECT_EQ(run.standardError, message);
    }
    // The runs share one folder, so one check after the loop covers them all: a usage error must
    // come before anything is written, and not even the folder "out" may exist.
    EXPECT_EQ(filesIn(folder.path), (std::vector<std::string>{"cad", "w.txt"}));
    // The last case names cad as input and output, so it must still hold its one layer.
    EXPECT_EQ(filesIn(folder.file("cad")), (std::vector<std::string>{"demo-F_Cu.gbr"}));
}

// Calls the function directly; it works on the names alone, so the files need not exist. The
// folder part does not count, as "cad/demo.drl" shows.
TEST(KxdBoardTest, TheBoardsNameIsTheBeginningItsFilesShare) {
    // "amp_top" and "amp_bottom" share "amp_", which loses its "_" at the end. "--x" and "--y"
    // share "--", of which nothing is left, so the name falls back to "board". A single file
    // shares its whole stem with itself.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"cad/demo-F_Cu.gbr", "cad/demo-B_Cu.gbr", "cad/demo.drl"}, "demo"},
        {{"board.GTL", "board.GBL", "board.GKO"}, "board"},
        {{"amp_top.gbr", "amp_bottom.gbr"}, "amp"},
        {{"demo-F_Cu.gbr"}, "demo-F_Cu"},
        {{"top.gbr", "bottom.gbr"}, "board"},
        {{"--x.gbr", "--y.gbr"}, "board"},
    };
    for (const auto& [names, name] : cases)
        EXPECT_EQ(commonBoardName(names), name) << names.front();
}

}  // namespace
