// The fault table: bad files, bad input and keys that run out, against the real
// programs. Each row names the fault, the report it must end with (or a clean end),
// and the files that must be left as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formats/shape_file.h"
#include "gerber/parsed_block.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kEscape = "\x1b", kEnter = "\r", kRight = "\x1b[C", kDown = "\x1b[B",
                  kLeft = "\x1b[D";
// In kpx's editor: row 1 names the file, its wait at the plotter is turned off.
std::string kpxOneFile(const std::string& name) {
    return kEnter + name + kEnter + kRight + kDown + kDown + kDown + kDown + kDown + kEnter + kLeft;
}
// ktx's form: output, slot 1, seven empty slots, divisor 1; then [G].
std::string ktxRun(const std::string& output, const std::string& layer) {
    return output + "\r" + layer + "\r\r\r\r\r\r\r\r1\rg";
}

std::string numbers(int count, const std::string& item = "0") {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += item + "\r\n";
    return text;
}

std::string binaryBytes(std::size_t size, unsigned seed) {
    std::string bytes;
    for (std::size_t n = 0; n < size; ++n) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::string kpxSettings(const std::string& title = "Bench") {
    return "1,16572,11280," + title + "\r\n" + numbers(133);
}

// The items of a settings text, whatever separates them.
std::vector<std::string> numbersOf(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    for (const char c : text + " ") {
        if (c == ' ' || c == ',' || c == '\r' || c == '\n') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

enum class Program { kKpx, kKtx };

struct Fault {
    const char* name;
    Program program;
    std::map<std::string, std::string> files;  // written into the folder first
    std::string keys;
    std::string reportPart;  // "": a clean end (status 0)
    RunLimits limits = {};
    std::function<void(const TempFolder&)> prepare = nullptr;  // permissions and the like
    std::function<void(const TempFolder&)> check = nullptr;    // what must hold afterwards
    // When not empty, a command that a shell runs before it becomes the program
    // ("ulimit -f 4"): the program starts as a real user's shell starts it.
    std::string shellFirst = "";
};

// A failing case prints its name, not the bytes of the struct.
void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class FaultTableTest : public testing::TestWithParam<Fault> {};

TEST_P(FaultTableTest, EndsAsItMustAndLeavesTheFilesAlone) {
    const Fault& fault = GetParam();
    TempFolder folder;
    std::filesystem::permissions(folder.path, std::filesystem::perms::all);  // for "nobody"
    std::map<std::string, std::string> files = fault.files;
    if (fault.program == Program::kKpx) {
        files.emplace("kpx.inf", kpxSettings());
        files.emplace("D_code.01", numbers(kHighestDcode));
    } else {
        files.emplace("ktx.inf", numbers(kShapeItems));
    }
    files.emplace("board.pcb", "an earlier board\r\n");
    for (const auto& [name, bytes] : files) {
        std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
        folder.write(name, bytes);
        std::filesystem::permissions(folder.file(name), std::filesystem::perms::owner_all |
                                                            std::filesystem::perms::group_all |
                                                            std::filesystem::perms::others_all);
    }
    // A plain file as the plotter: writes go into it and no answer ever comes. Each run
    // has its own, as kpx holds its device exclusively.
    folder.write(".plotter", "");
    std::filesystem::permissions(folder.file(".plotter"), std::filesystem::perms::all);
    if (fault.prepare) fault.prepare(folder);

    const std::string program = fault.program == Program::kKpx ? KPX_PATH : KTX_PATH;
    const std::vector<std::string> environment{"KPX_COM1=" + folder.file(".plotter")};
    const BinaryRun run =
        fault.shellFirst.empty()
            ? runBinary(program, folder.path, fault.keys, {}, environment, 60, fault.limits)
            : runBinary("/bin/bash", folder.path, fault.keys,
                        {"-c", fault.shellFirst + " && exec \"$0\"", program}, environment, 60,
                        fault.limits);
    if (fault.reportPart.empty()) {
        EXPECT_EQ(run.exitStatus, 0) << run.standardError.substr(0, 300);
        EXPECT_EQ(run.standardError.substr(0, 300), "");
    } else {
        EXPECT_EQ(run.exitStatus, 1) << run.standardError;
        EXPECT_NE(run.standardError.find(fault.reportPart), std::string::npos) << run.standardError;
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
            << run.standardError;
        // A failed run replaces no file: the earlier board and the settings stay.
        EXPECT_EQ(folder.read("board.pcb"), "an earlier board\r\n");
    }
    // Settings are only read; "ktx.inf" may have been saved at [G], with the same numbers.
    for (const auto& [name, bytes] : files) {
        if (!std::filesystem::is_regular_file(folder.file(name))) continue;
        if (name == "ktx.inf") {
            EXPECT_TRUE(numbersOf(folder.read(name)) == numbersOf(bytes)) << name;
        } else if (name == "kpx.inf" || name.rfind("D_code", 0) == 0) {
            EXPECT_TRUE(folder.read(name) == bytes) << name;
        }
    }
    if (fault.check) fault.check(folder);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == ".plotter" || name.rfind('.', 0) == std::string::npos) << entry.path();
    }
}

// A folder that can be listed and entered but not written, by its owner or anyone.
void readOnlyFolder(const std::string& path) {
    using std::filesystem::perms;
    std::filesystem::permissions(
        path, perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
}

void noPermission(const TempFolder& folder, const std::string& name) {
    std::filesystem::permissions(folder.file(name), std::filesystem::perms::none);
}

// A FIFO at `name`, or a null device (as root one of the folder's own, else a link to
// the system's), for outputs that must never be replaced.
void makeFifo(const TempFolder& folder, const std::string& name) {
    std::filesystem::remove(folder.file(name));
    ASSERT_EQ(::mkfifo(folder.file(name).c_str(), 0666), 0);
}
void makeNullDevice(const TempFolder& folder, const std::string& name) {
    std::filesystem::remove(folder.file(name));
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(folder.file(name).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else {
        std::filesystem::create_symlink("/dev/null", folder.file(name));
    }
}
void isStillFifo(const TempFolder& folder, const std::string& name) {
    EXPECT_TRUE(std::filesystem::is_fifo(folder.file(name))) << name;
}
void isStillDevice(const TempFolder& folder, const std::string& name) {
    EXPECT_TRUE(std::filesystem::is_character_file(folder.file(name))) << name;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

const std::string kExtendedGerber =
    "G04 a current CAD program*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX1000Y1000D03*\n"
    "X2000Y1000D02*X3000Y1000D01*M02*\n";

// A drill file as a CAD program writes it, and one as a bare drilling machine takes it.
const std::string kDrill =
    "M48\r\n; DRILL file\r\nINCH,LZ\r\nT01C0.0300\r\n%\r\nG90\r\nG05\r\nT01\r\n"
    "X10000Y10000\r\nX20000Y10000\r\nT0\r\nM30\r\n";
const std::string kDrillWithoutHeader = "T01C0.032\r\n%\r\nT01\r\nX1000Y1000\r\nM30\r\n";
const std::string kNotes = "\r\nBoard notes, revision 2\r\nCopper 35 um * 2 layers\r\n";

void nothingToThePlotter(const TempFolder& folder) {
    EXPECT_EQ(folder.read(".plotter"), "");
}

const std::string kTracks = [] {
    std::string text = "G54D10*D01*";
    for (int n = 0; n < 400; ++n)
        text += "X" + std::to_string(n) + "Y" + std::to_string(n) + "*";
    return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, FaultTableTest,
    testing::Values(
        // ktx's settings.
        Fault{"KtxSettingsEmpty",
              Program::kKtx,
              {{"ktx.inf", ""}},
              ktxRun("board.pcb", ""),
              "too few items in \"ktx.inf\": it holds 0 numbers"},
        Fault{"KtxSettingsBinary",
              Program::kKtx,
              {{"ktx.inf", binaryBytes(5000, 7)}},
              ktxRun("board.pcb", ""),
              "\"ktx.inf\""},
        Fault{"KtxSettingsHuge",
              Program::kKtx,
              {{"ktx.inf", numbers(4) + "1E40\r\n" + numbers(742)}},
              ktxRun("board.pcb", ""),
              "number too large in \"ktx.inf\": item 5"},
        // Layer files.
        Fault{"LayerAllZeros",
              Program::kKtx,
              {{"zero.gbr", std::string(100000, '\0')}},
              ktxRun("new.pcb", "zero.gbr"),
              ""},
        Fault{"LayerOneHugeBlock",
              Program::kKtx,
              {{"huge.gbr", "G54D10*D01*X1" + std::string(5 << 20, '1') + "*X5*"}},
              ktxRun("new.pcb", "huge.gbr"),
              ""},
        // Noise opens with no word of Gerber: ktx refuses it before the PCB file.
        Fault{"LayerBinary",
              Program::kKtx,
              {{"noise.gbr", binaryBytes(300000, 3)}},
              ktxRun("new.pcb", "noise.gbr"),
              "no Gerber in \"noise.gbr\": line 1 \"",
              {},
              nullptr,
              [](const TempFolder& folder) {
                  EXPECT_FALSE(std::filesystem::exists(folder.file("new.pcb")));
              }},
        // A drill file or a text file as a layer: refused by its opening, whatever its
        // name, before the PCB file is written.
        Fault{"LayerDrillFile",
              Program::kKtx,
              {{"holes.gbr", kDrillWithoutHeader}},
              ktxRun("board.pcb", "holes.gbr"),
              "ktx: error 15: an Excellon drill file, not Gerber: \"holes.gbr\": line 1 "
              "\"T01C0.032\" is a drill file's tool; drill files go to the drilling machine, "
              "not to film (searching the apertures)\n"},
        Fault{"LayerTextFile",
              Program::kKtx,
              {{"notes.gbr", kNotes}},
              ktxRun("board.pcb", "notes.gbr"),
              "ktx: error 16: no Gerber in \"notes.gbr\": line 2 \"Board notes, revision 2\" "
              "begins no Gerber block (searching the apertures)\n"},
        Fault{"LayerUnreadable",
              Program::kKtx,
              {{"secret.gbr", kTracks}},
              ktxRun("board.pcb", "secret.gbr"),
              "cannot open \"secret.gbr\": Permission denied",
              RunLimits{true, -1},
              [](const TempFolder& folder) { noPermission(folder, "secret.gbr"); }},
        // The PCB file cannot be written.
        Fault{"OutputFolderReadOnly",
              Program::kKtx,
              {{"top.gbr", kTracks}, {"out/x", ""}},
              ktxRun("out/board.pcb", "top.gbr"),
              "cannot open \"out/board.pcb\": Permission denied",
              RunLimits{true, -1},
              [](const TempFolder& folder) { readOnlyFolder(folder.file("out")); }},
        // [G] saves "ktx.inf" first; a folder that cannot take its replacement keeps it.
        Fault{"KtxSettingsFolderReadOnly",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("board.pcb", "top.gbr"),
              "cannot open \"ktx.inf\": Permission denied",
              RunLimits{true, -1},
              [](const TempFolder& folder) { readOnlyFolder(folder.path); }},
        Fault{"OutputDiskFull",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("board.pcb", "top.gbr"),
              "cannot write \"board.pcb\": File too large",
              RunLimits{false, 4096}},
        // The same past the limit of the shell that started ktx, which leaves SIGXFSZ
        // as it is: the failed write is reported as above, not ended by the signal.
        Fault{"OutputPastTheShellsFileLimit",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("board.pcb", "top.gbr"),
              "cannot write \"board.pcb\": File too large",
              RunLimits{},
              nullptr,
              nullptr,
              "ulimit -f 4"},
        // Outputs that are no regular files stay what they are.
        Fault{"PcbFileIsAFifo",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("pipe.pcb", "top.gbr"),
              "cannot open \"pipe.pcb\": not a regular file",
              RunLimits{},
              [](const TempFolder& folder) { makeFifo(folder, "pipe.pcb"); },
              [](const TempFolder& folder) { isStillFifo(folder, "pipe.pcb"); }},
        Fault{"PcbFileIsADevice",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("null.pcb", "top.gbr"),
              "cannot open \"null.pcb\": not a regular file",
              RunLimits{},
              [](const TempFolder& folder) { makeNullDevice(folder, "null.pcb"); },
              [](const TempFolder& folder) { isStillDevice(folder, "null.pcb"); }},
        Fault{"PcbFileLinksToADevice",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("link.pcb", "top.gbr"),
              "cannot open \"link.pcb\": not a regular file",
              RunLimits{},
              [](const TempFolder& folder) {
                  makeNullDevice(folder, "null");
                  std::filesystem::create_symlink("null", folder.file("link.pcb"));
              },
              [](const TempFolder& folder) { isStillDevice(folder, "null"); }},
        Fault{"KtxSettingsIsAFifo",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("board.pcb", "top.gbr"),
              "\"ktx.inf\"",
              RunLimits{},
              [](const TempFolder& folder) { makeFifo(folder, "ktx.inf"); },
              [](const TempFolder& folder) { isStillFifo(folder, "ktx.inf"); }},
        Fault{"KtxSettingsIsADevice",
              Program::kKtx,
              {{"top.gbr", kTracks}},
              ktxRun("board.pcb", "top.gbr"),
              "\"ktx.inf\"",
              RunLimits{},
              [](const TempFolder& folder) { makeNullDevice(folder, "ktx.inf"); },
              [](const TempFolder& folder) { isStillDevice(folder, "ktx.inf"); }},
        // A typed control has no glyph: the name keeps none of it, and the report
        // names the file as it stands.
        Fault{"OutputNameWithAControl",
              Program::kKtx,
              {{"top.gbr", kTracks}, {"out/x", ""}},
              ktxRun("out/\xC2\x9B"
                     "2J.pcb",
                     "top.gbr"),
              "cannot open \"out/2J.pcb\": Permission denied",
              RunLimits{true, -1},
              [](const TempFolder& folder) { readOnlyFolder(folder.file("out")); }},
        // Bytes of a file reach the report too (here the block of an extended Gerber
        // file): a C1 control in it is shown as text, never sent to the terminal.
        Fault{"ReportOfAFileWithAControl",
              Program::kKpx,
              {{"x.gbr",
                "G04 x*\n%M00\xC2\x9B"
                "2J*%\nM02*"}},
              kpxOneFile("x.gbr") + kEscape + "y",
              "the block \"%M00\\xC2\\x9B2J*\""},
        // Started with standard input closed, kpx must not take its plotter link for the
        // keyboard: these plotter bytes would be ESC and "N", a clean end.
        Fault{"KpxStandardInputClosed",
              Program::kKpx,
              {},
              "",
              "keyboard input ended",
              RunLimits{false, -1, true},
              [](const TempFolder& folder) { folder.write(".plotter", "\x1bn"); }},
        // Extended Gerber would plot as an empty film: the first pass over it says so.
        Fault{"GerberExtended",
              Program::kKpx,
              {{"x.gbr", kExtendedGerber}},
              kpxOneFile("x.gbr") + kEscape + "y",
              "extended Gerber in \"x.gbr\": the block \"%MOIN*\""},
        Fault{"LayerExtended",
              Program::kKtx,
              {{"x.gbr", kExtendedGerber}},
              ktxRun("board.pcb", "x.gbr"),
              "convert the file with kxd first: kxd x.gbr"},
        // A device that is no plotter: bytes without end, where an answer should be.
        Fault{"PlotterIsDevZero",
              Program::kKpx,
              {{"a.gbr", kTracks}, {"D_code.01", numbers(9) + "3\r\n" + numbers(239)}},
              kpxOneFile("a.gbr") + kEscape + "y",
              "its answer runs past 64 bytes",
              RunLimits{},
              [](const TempFolder& folder) {
                  std::filesystem::remove(folder.file(".plotter"));
                  std::filesystem::create_symlink("/dev/zero", folder.file(".plotter"));
              }},
        // kpx's settings and D-code files.
        Fault{"KpxSettingsEmpty",
              Program::kKpx,
              {{"kpx.inf", ""}},
              kEscape + "y",
              "too few items in \"kpx.inf\": it holds 0 items"},
        Fault{"KpxSettingsBinary",
              Program::kKpx,
              {{"kpx.inf", binaryBytes(3000, 11)}},
              kEscape + "y",
              "\"kpx.inf\""},
        Fault{"KpxSettingsHuge",
              Program::kKpx,
              {{"kpx.inf", "1,1E40,11280,Bench\r\n" + numbers(133)}},
              kEscape + "y",
              "number too large in \"kpx.inf\": item 2"},
        // A flash of a million pen-downs would hold the shutter open beyond any ESC.
        Fault{"KpxSettingsExposureCount",
              Program::kKpx,
              {{"kpx.inf", "1,16572,11280,Bench\r\n" + numbers(10) + "1e12\r\n" + numbers(122)}},
              kEscape + "y",
              "number too large in \"kpx.inf\": item 15, an exposure count above 1000 "
              "(aperture class 2)"},
        // A title past 255 characters is cut there; its rest is read as the next item.
        Fault{"KpxLongTitle",
              Program::kKpx,
              {{"kpx.inf", kpxSettings(std::string(300, 'T'))}},
              kEscape + "y",
              ""},
        Fault{"DcodeFileMissing",
              Program::kKpx,
              {{"a.gbr", kTracks}},
              kpxOneFile("a.gbr") + kEscape + "y",
              "cannot open \"D_code.01\"",
              RunLimits{},
              [](const TempFolder& folder) { std::filesystem::remove(folder.file("D_code.01")); }},
        Fault{"DcodeFileShort",
              Program::kKpx,
              {{"a.gbr", kTracks}, {"D_code.01", numbers(248)}},
              kpxOneFile("a.gbr") + kEscape + "y",
              "too few items in \"D_code.01\": it holds 248 numbers"},
        Fault{"DcodeFileBinary",
              Program::kKpx,
              {{"a.gbr", kTracks}, {"D_code.01", binaryBytes(4000, 5)}},
              kpxOneFile("a.gbr") + kEscape + "y",
              "\"D_code.01\""},
        Fault{"DcodeFileHuge",
              Program::kKpx,
              {{"a.gbr", kTracks}, {"D_code.01", "1E40\r\n" + numbers(248)}},
              kpxOneFile("a.gbr") + kEscape + "y",
              "number too large in \"D_code.01\""},
        // A drill file, and a text file, named in any row: refused before anything goes to
        // the plotter, the films of the rows before it too.
        Fault{"GerberDrillFile",
              Program::kKpx,
              {{"drill0.exc", kDrill}},
              kpxOneFile("drill0.exc") + kEscape + "y",
              "kpx: error 15: an Excellon drill file, not Gerber: \"drill0.exc\": line 1 \"M48\" "
              "opens a drill file's header; drill files go to the drilling machine, not to film "
              "(checking the Gerber file)\n",
              {},
              nullptr,
              nothingToThePlotter},
        Fault{"GerberDrillFileInRowTwo",
              Program::kKpx,
              {{"a.gbr", kTracks}, {"holes.gbr", kDrillWithoutHeader}},
              kpxOneFile("a.gbr") + kDown + kEnter + "holes.gbr" + kEnter + kEscape + "y",
              "an Excellon drill file, not Gerber: \"holes.gbr\": line 1 \"T01C0.032\"",
              {},
              nullptr,
              nothingToThePlotter},
        Fault{"GerberTextFile",
              Program::kKpx,
              {{"notes.txt", kNotes}},
              kpxOneFile("notes.txt") + kEscape + "y",
              "kpx: error 16: no Gerber in \"notes.txt\": line 2 \"Board notes, revision 2\" "
              "begins no Gerber block (checking the Gerber file)\n",
              {},
              nullptr,
              nothingToThePlotter},
        // Gerber files that are no Gerber files are read without harm.
        Fault{"GerberAllZeros",
              Program::kKpx,
              {{"zero.gbr", std::string(100000, '\0')}},
              kpxOneFile("zero.gbr") + kEscape + "y",
              ""},
        // Finite coordinates whose arc centre lies beyond the numbers: nothing of the arc
        // reaches the plotter, and no "inf" or "nan" at all.
        Fault{"ArcCentreBeyondTheNumbers",
              Program::kKpx,
              {{"far.gbr", "G75*X3E38Y0D02*D01*G02X3E38Y0I3E38J0*M02*"}},
              kpxOneFile("far.gbr") + kEscape + "y",
              "number too large in \"far.gbr\": an arc's radius, centre or sweep (plotting)",
              {},
              nullptr,
              [](const TempFolder& folder) {
                  const std::string sent = folder.read(".plotter");
                  EXPECT_EQ(sent.find("AA"), std::string::npos) << sent;
                  EXPECT_EQ(sent.find("inf"), std::string::npos) << sent;
                  EXPECT_EQ(sent.find("nan"), std::string::npos) << sent;
              }},
        Fault{"GerberOneHugeBlock",
              Program::kKpx,
              {{"huge.gbr", "D01*X1" + std::string(5 << 20, '1') + "Y5*"}},
              kpxOneFile("huge.gbr") + kEscape + "y",
              ""}),
    [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    KeysThatRunOut, FaultTableTest,
    testing::Values(
        Fault{"KpxListMode", Program::kKpx, {}, "", "keyboard input ended"},
        Fault{"KpxNameEntry", Program::kKpx, {}, kEnter + "a.g", "keyboard input ended"},
        Fault{"KpxFileNotFound",
              Program::kKpx,
              {},
              kEnter + "none.gbr" + kEnter,
              "keyboard input ended"},
        Fault{"KpxOptionMode", Program::kKpx, {}, kRight + "+", "keyboard input ended"},
        Fault{"KpxVerifyQuestion", Program::kKpx, {}, kEscape, "keyboard input ended"},
        Fault{"KpxExitQuestion",
              Program::kKpx,
              {{"a.gbr", kTracks + "D02*X0Y0*M02*"}},
              kpxOneFile("a.gbr") + kEscape + "y" + kEscape,
              "keyboard input ended"},
        Fault{"KtxOutputName", Program::kKtx, {}, "board", "keyboard input ended"},
        Fault{"KtxDivisor", Program::kKtx, {}, "b.pcb\r\r\r\r\r\r\r\r\r1", "keyboard input ended"}),
    [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

}  // namespace
