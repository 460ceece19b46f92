// ktx's PCB file read back by an independent reader: pcb-rnd loads the file that the
// real ktx wrote from layers below zero, saves the board in its own text form, and
// every track and pad must be there, on its layer, at its place and of its width.
// Skipped, with a message, where pcb-rnd is not installed (tools/install-build-tools
// tests installs it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gerber/parsed_block.h"
#include "platform/number_text.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

// The full name of `program` on the PATH, or "" when it is on none of its folders.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path == nullptr ? "" : path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// A length of pcb-rnd's saved board ("100.0mil", "2.54mm", "1.3in", "0.0") in mils.
double mils(const std::string& text) {
    std::size_t end = 0;
    const double value = std::stod(text, &end);
    const std::string unit = text.substr(end);
    if (unit == "mil") return value;
    if (unit == "in") return value * 1000;
    if (unit == "mm") return value / 0.0254;
    if (unit == "um") return value / 25.4;
    if (unit == "nm" || unit.empty()) return value / 25400;
    ADD_FAILURE() << "unknown unit in " << text;
    return value;
}

// The value of `key` ("x1=100.0mil; ...") in one line of the saved board.
std::string field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size() + 2;
    return line.substr(from, line.find(';', from) - from);
}

struct Line {
    double x1, y1, x2, y2, width;
};
struct Board {
    std::map<std::string, std::vector<Line>> lines;  // by layer name
    std::vector<std::pair<double, double>> pads;
};

// The tracks of each layer and the pads of a board that pcb-rnd saved; the font that
// follows the layers is not read.
Board readBoard(const std::string& text) {
    Board board;
    std::stringstream lines(text);
    std::string line, layer;
    bool pad = false;
    while (std::getline(lines, line)) {
        if (line.rfind(" ha:font", 0) == 0) break;
        if (line.find("li:layers") != std::string::npos) {
            layer = "(no name)";  // the lines before it draw the pads' shapes
        } else if (!layer.empty() && line.rfind("    {ha:", 0) == 0) {
            layer = line.substr(8, line.find('}') - 8);  // "    {ha:top copper} {"
        } else if (!layer.empty() && line.rfind("    ha:", 0) == 0) {
            layer = line.substr(7, line.find(' ', 7) - 7);  // "    ha:Mid1 {"
        } else if (line.find("ha:padstack_ref") != std::string::npos) {
            pad = true;
        } else if (pad && line.find(" proto=") != std::string::npos) {
            board.pads.emplace_back(mils(field(line, "x")), mils(field(line, "y")));
            pad = false;
        } else if (!layer.empty() && line.find(" x1=") != std::string::npos) {
            board.lines[layer].push_back({mils(field(line, "x1")), mils(field(line, "y1")),
                                          mils(field(line, "x2")), mils(field(line, "y2")),
                                          mils(field(line, "thickness"))});
        }
    }
    return board;
}

// "ktx.inf" with D10 a 12 mil track, D11 a 60 by 62 round pad and D12 an 8 mil line.
std::string shapeFile() {
    std::string text;
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        const std::vector<float> shape = dcode == 10   ? std::vector<float>{12, 12, 1}
                                         : dcode == 11 ? std::vector<float>{60, 62, 1}
                                         : dcode == 12 ? std::vector<float>{8, 8, 1}
                                                       : std::vector<float>{0, 0, 0};
        for (const float value : shape)
            text += screenNumber(value) + "\r\n";
    }
    return text;
}

// Every track has a number below zero after another number; the first point of every
// layer file is (0, 0). In mils.
const std::string kTop =
    "G54D10*X-500Y-600D02*X300Y-600D01*X300Y400*D02*X-100Y200*"
    "D01*X-700Y-800*";
const std::string kBottom =
    "G54D11*X-400Y-300D03*X250Y-150D03*G54D10*X-400Y-300D02*"
    "X250Y-150D01*";
const std::string kSilk = "G54D12*X-50Y-60D02*X-50Y90D01*X100Y90*";

// The same layer in tenths of a mil, as kxd writes for ktx: every coordinate ten times.
std::string inTenths(const std::string& gerber) {
    std::string tenths;
    bool inCoordinate = false;
    for (const char c : gerber) {
        const bool digit = c >= '0' && c <= '9';
        if (inCoordinate && !digit && c != '-') tenths += '0';
        if (c == 'X' || c == 'Y')
            inCoordinate = true;
        else if (!digit && c != '-')
            inCoordinate = false;
        tenths += c;
    }
    return tenths;
}

// Loads `pcbFile` in `folder` into pcb-rnd (`reader`), saves the board in pcb-rnd's own
// form, and checks every track and pad of kTop, kBottom and kSilk in it.
void expectEveryRecordInItsPlace(const std::string& reader, const TempFolder& folder,
                                 const std::string& pcbFile) {
    // pcb-rnd without its window: load the file, save the board in its own format.
    const BinaryRun read = runBinary(
        reader, folder.path, "SaveTo(LayoutAs, " + folder.file("board.lht") + ", lihata)\n",
        {"--gui", "batch", folder.file(pcbFile)}, {"HOME=" + folder.path});
    ASSERT_EQ(read.exitStatus, 0) << read.standardError;
    const Board board = readBoard(folder.read("board.lht"));

    const std::map<std::string, std::vector<Line>> expected{
        {"top copper",
         {{-500, -600, 300, -600, 12}, {300, -600, 300, 400, 12}, {-100, 200, -700, -800, 12}}},
        {"bottom copper", {{-400, -300, 250, -150, 12}}},
        {"top silk", {{-50, -60, -50, 90, 8}, {-50, 90, 100, 90, 8}}},
    };
    const std::vector<std::pair<double, double>> expectedPads{{-400, -300}, {250, -150}};

    std::size_t count = 0;
    for (const auto& [layer, lines] : board.lines)
        count += lines.size();
    ASSERT_EQ(count, 6u) << read.standardError;
    ASSERT_EQ(board.pads.size(), expectedPads.size()) << read.standardError;
    // The reader moves the board so that it lies above and right of its origin, with Y
    // growing downwards: the first track's start gives the shift.
    const Line& first = board.lines.at("top copper").at(0);
    const double shiftX = first.x1 - -500;
    const double shiftY = first.y1 + -600;
    const auto near = [](double a, double b) { return std::fabs(a - b) < 0.01; };
    for (const auto& [layer, lines] : expected) {
        SCOPED_TRACE(layer);
        ASSERT_EQ(board.lines.count(layer), 1u);
        const std::vector<Line>& read = board.lines.at(layer);
        ASSERT_EQ(read.size(), lines.size());
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const Line& want = lines[n];
            const Line& got = read[n];
            EXPECT_TRUE(near(got.x1, want.x1 + shiftX) && near(got.y1, shiftY - want.y1) &&
                        near(got.x2, want.x2 + shiftX) && near(got.y2, shiftY - want.y2))
                << "track " << n << " read from (" << got.x1 - shiftX << ", " << shiftY - got.y1
                << ") to (" << got.x2 - shiftX << ", " << shiftY - got.y2 << ")";
            EXPECT_TRUE(near(got.width, want.width)) << "track " << n;
        }
    }
    for (std::size_t n = 0; n < expectedPads.size(); ++n) {
        const auto [x, y] = board.pads[n];
        EXPECT_TRUE(near(x, expectedPads[n].first + shiftX) &&
                    near(y, shiftY - expectedPads[n].second))
            << "pad " << n << " read at (" << x - shiftX << ", " << shiftY - y << ")";
    }
}

const char* const kNoReader =
    "pcb-rnd is not installed, so ktx's PCB file is not read back by it "
    "(bash tools/install-build-tools tests installs it)";

TEST(KtxPcbReaderTest, PcbRndReadsEveryRecordBelowZeroInItsPlace) {
    const std::string reader = onPath("pcb-rnd");
    if (reader.empty()) GTEST_SKIP() << kNoReader;
    TempFolder folder;
    folder.write("ktx.inf", shapeFile());
    folder.write("top.gbr", kTop);
    folder.write("bottom.gbr", kBottom);
    folder.write("silk.gbr", kSilk);
    const BinaryRun ktx = runBinary(KTX_PATH, folder.path,
                                    "board.pcb\rtop.gbr\r\r\r\r\rbottom.gbr\rsilk.gbr\r\r1\rg");
    ASSERT_EQ(ktx.exitStatus, 0) << ktx.standardError;
    expectEveryRecordInItsPlace(reader, folder, "board.pcb");
}

// The PCB file of a board job, Enter through the form: its layers from the job's
// functions, in tenths of a mil with the Date Format 10.
TEST(KtxPcbReaderTest, PcbRndReadsThePcbFileOfABoardJob) {
    const std::string reader = onPath("pcb-rnd");
    if (reader.empty()) GTEST_SKIP() << kNoReader;
    TempFolder folder;
    folder.write("ktx.inf", shapeFile());
    std::filesystem::create_directory(folder.file("out"));
    folder.write("out/top.ktx.274", inTenths(kTop));
    folder.write("out/bottom.ktx.274", inTenths(kBottom));
    folder.write("out/silk.ktx.274", inTenths(kSilk));
    folder.write("out/board.job",
                 "BOARD JOB 1\nboard below\n"
                 "layer top copper\nplot top.274\ntranslate top.ktx.274\n"
                 "layer bottom copper\nplot bottom.274\ntranslate bottom.ktx.274\n"
                 "layer top overlay\nplot silk.274\ntranslate silk.ktx.274\n");
    const BinaryRun ktx =
        runBinary(KTX_PATH, folder.path, std::string(10, '\r') + "g", {"out/board.job"});
    ASSERT_EQ(ktx.exitStatus, 0) << ktx.standardError;
    expectEveryRecordInItsPlace(reader, folder, "out/below.pcb");
}

}  // namespace
