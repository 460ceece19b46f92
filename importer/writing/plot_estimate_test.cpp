#include "importer/writing/plot_estimate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/job_setup.h"
#include "importer/conversion.h"
#include "importer/writing/kpx_arc.h"
#include "driver/settings_file.h"
#include "plot/plot_pass.h"
#include "plot/plot_window.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// kpx itself plotting `flat` in a temporary folder, on a link with no device: the demo
// job's "kpx.inf", the D-code file `kinds`, the plot file's options as kpx starts them
// with the divisor 10 the flat file needs. The plot pass's bytes, as kpx sent them.
struct KpxPlot : PlotFixture {
    KpxPlot(const std::string& flat, const DcodeTable& kinds) {
        char cwd[4096];
        previous = ::getcwd(cwd, sizeof cwd);
        EXPECT_EQ(::chdir(folder.path.c_str()), 0);
        context.settings = loadSettings(std::string(DEMO_FOLDER) + "/kpx.inf");
        folder.write("D_code.01", dcodeFileText(kinds));
        folder.write("flat.274", flat);
        context.plotFiles[1].gerberPath = "flat.274";
        setOption(kCoordinateDivisor, 10);
        // Every aperture change waits for the plotter's answer.
        for (int n = 0; n < 200; ++n)
            context.link.answers += "0,0,0\r\n";
        prepareJob(context);
        drawPlotWindow(context.console.screen);
        runPlotPass(context);
        sent = takeSent();
    }
    ~KpxPlot() { EXPECT_EQ(::chdir(previous.c_str()), 0); }

    TempFolder folder;
    std::string previous;
    std::string sent;
};

PlotEstimate estimateOf(const std::string& flat, const DcodeTable* kinds) {
    RecordFile file = recordFileFrom(flat, "flat.274");
    return estimatePlot(file, kinds);
}

DcodeTable kindsOf(const std::vector<std::pair<int, int>>& entries) {
    DcodeTable kinds{};
    for (const auto& [code, kind] : entries)
        kinds[static_cast<std::size_t>(code)] = static_cast<float>(kind);
    return kinds;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

const std::string kHeader =
    "G04 flat file of test_gbr, written by kxd*\nG04 units of the source: mm*\n"
    "G04 coordinates in 0.1 mil, absolute: Date Format xxxxx.*\n";

struct EstimateCase {
    const char* name;
    std::string flat;  // after the header
    std::vector<std::pair<int, int>> kinds;
    const char* mustSend;  // a part of kpx's stream that shows the case is what it says
};

void PrintTo(const EstimateCase& c, std::ostream* out) {
    *out << c.name;
}

class PlotEstimateTest : public testing::TestWithParam<EstimateCase> {};

// The estimate counts each byte of the plot pass that kpx sends for the same file.
TEST_P(PlotEstimateTest, CountsWhatKpxSends) {
    const EstimateCase& c = GetParam();
    const std::string flat = kHeader + c.flat + "M02*\n";
    const DcodeTable kinds = kindsOf(c.kinds);
    const KpxPlot kpx(flat, kinds);
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_NE(kpx.sent.find(c.mustSend), std::string::npos) << kpx.sent;
    const PlotEstimate estimate = estimateOf(flat, &kinds);
    EXPECT_EQ(estimate.passBytes, kpx.sent.size()) << kpx.sent;
    const PlotState& state = kpx.context.plotState;
    EXPECT_EQ(estimate.tracks, static_cast<std::uint64_t>(state.trackCount));
    EXPECT_EQ(estimate.arcs, static_cast<std::uint64_t>(state.arcCount));
    EXPECT_EQ(estimate.flashes, static_cast<std::uint64_t>(state.flashCount));
    EXPECT_EQ(estimate.apertureChanges, count(kpx.sent, "OC;"));
    // The start of the plot file, the wait at the plotter at its shortest.
    EXPECT_EQ(estimate.bytes - estimate.passBytes,
              std::string("DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;"
                          "DP;OS;OS;OS;OS;OS;OS;OS;OS;OS;OS;OD;")
                  .size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotEstimateTest,
    testing::Values(
        // D10 is a pad aperture (class 12, kept in the flash map), D11 a track aperture
        // (class 4, trim 10): tracks pulled back at one end, at both, diagonally (the ends
        // with fractions), one too short for its trims; the pads are flashed after the
        // tracks that end on them.
        EstimateCase{"TracksPulledBackFromPads",
                     "D11*\nX10000Y10000D02*\nG01X20000Y10000D01*\nX25000Y13000D01*\n"
                     "X25000Y20000D01*\nX25100Y20000D01*\nX40000Y40000D02*\n"
                     "X41000Y40000D01*\nD10*\nX10000Y10000D03*\nX20000Y10000D03*\n"
                     "X25000Y20000D03*\nX25100Y20000D03*\nX41000Y40000D03*\n",
                     {{10, 12}, {11, 4}},
                     "PU 1010, 1000;PD 1990, 1000;PU 2000, 1000;"},
        // Small pads are not kept: no track is pulled back from them.
        EstimateCase{"SmallPadsKeepTheirTracks",
                     "D10*\nX10000Y10000D03*\nX20000Y10000D03*\nD11*\nX10000Y10000D02*\n"
                     "G01X20000Y10000D01*\n",
                     {{10, 5}, {11, 4}},
                     "PU 1000, 1000;PD 2000, 1000;"},
        // Multi-quadrant arcs both ways, a full circle in two halves, a radius under 10
        // mils (a straight move), an arc straight after a flash (the pen is down first).
        EstimateCase{"Arcs",
                     "D11*\nG75*\nX10000Y10000D02*\nG02X20000Y10000I5000J0D01*\n"
                     "G03X30000Y10000I5000J0D01*\nX40000Y10000I5000J0D01*\n"
                     "X30000Y10000I-5000J0D01*\nX30050Y10000I25J0D01*\n"
                     "X12345Y6789D03*\nG02X12345Y16789I0J5000D01*\n",
                     {{11, 2}},
                     "AA"},
        // Single-quadrant arcs (G74, the plotter's start): the centre is chosen by the sweep.
        EstimateCase{"SingleQuadrantArcs",
                     "D11*\nX10000Y10000D02*\nG02X13000Y13000I3000J0D01*\n"
                     "G03X16000Y10000I0J3000D01*\nX16000Y10000I1000J1000D01*\n",
                     {{11, 2}},
                     "AA"},
        // Flashes with their exposures: classes with few and many, circle pads, a D-code
        // with no aperture (no change, no exposure), two D-codes on one class (one
        // change), a flash in a comment.
        EstimateCase{"FlashesAndTheirApertures",
                     "D10*\nX10000Y10000D03*\nD11*\nX20000Y10000D03*\nD12*\nX30000Y10000D03*\n"
                     "D13*\nX40000Y10000D03*\nD14*\nX50000Y10000D03*\nD15*\nX60000Y10000D03*\n"
                     "D16*\nX70000Y10000D03*\nG04 a comment that flashes D03*\n"
                     "D17*\nX80000Y10000D03*\n",
                     {{10, 1}, {11, 19}, {12, 20}, {13, 24}, {14, 0}, {15, 9}, {16, 9}, {17, 30}},
                     "CI75,18;"},
        // Negative coordinates and moves to where the head is, which kpx does not send.
        EstimateCase{"MovesAndNegativeCoordinates",
                     "D10*\nX-5000Y-2500D02*\nX-5000Y-2500D02*\nG01X-12345Y999999D01*\n"
                     "X-12345Y999999D02*\nX-99999Y-99999D03*\n",
                     {{10, 15}},
                     "PD-1234, 100000;"}),
    [](const testing::TestParamInfo<EstimateCase>& info) { return info.param.name; });

// The sweeps of the "AA" commands that kpx sent, in order.
std::vector<float> sentSweeps(const std::string& sent) {
    std::vector<float> sweeps;
    for (std::size_t at = sent.find("AA"); at != std::string::npos; at = sent.find("AA", at + 2)) {
        const std::size_t end = sent.find(';', at);
        const std::size_t comma = sent.rfind(',', end);
        sweeps.push_back(std::stof(sent.substr(comma + 1, end - comma - 1)));
    }
    return sweeps;
}

struct SweepCase {
    const char* name;
    bool clockwise;
    long long fromX, fromY, toX, toY, i, j;  // as the flat file writes them, tenths of a mil
};

// The sweep the writer expects kpx to send for an arc block is the one kpx sends: a
// quarter and three quarters of a turn, an arc whose ends kpx rounds to one mil (from
// a pour's outline round a clearance, each way), one whose end kpx rounds straight
// towards the centre, and a radius under 10 mils, which kpx draws straight.
// The sweep kpx sends for an arc of the flat file, 0 where it draws it straight.
float kpxSweepOf(bool clockwise, long long fromX, long long fromY, long long toX, long long toY,
                 long long i, long long j) {
    const KpxArc arc = kpxArc(kpxMils(fromX), kpxMils(fromY), kpxMils(toX), kpxMils(toY),
                              kpxMils(i), kpxMils(j), clockwise);
    return arc.asArc ? arc.sweep : 0;
}

TEST(PlotEstimateTest, ArcSweepIsTheOneKpxSends) {
    const std::vector<SweepCase> cases{
        {"quarter clockwise", true, 10000, 10000, 20000, 20000, 10000, 0},
        {"three quarters counter-clockwise", false, 10000, 10000, 20000, 20000, 10000, 0},
        {"ends on one mil counter-clockwise", false, 47403, 7457, 47403, 7464, -183, 0},
        {"ends on one mil clockwise", true, 47403, 7464, 47403, 7457, -183, -7},
        {"end towards the centre", false, 10008, 9904, 10013, 9905, -5, 100},
        {"radius under 10 mils", false, 10000, 10000, 10050, 10050, 60, 0},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string to = "X" + std::to_string(c.toX) + "Y" + std::to_string(c.toY) + "I" +
                               std::to_string(c.i) + "J" + std::to_string(c.j) + "D01*\n";
        const std::string flat = kHeader + "D10*\nG75*\nX" + std::to_string(c.fromX) + "Y" +
                                 std::to_string(c.fromY) + "D02*\n" +
                                 (c.clockwise ? "G02" : "G03") + to + "M02*\n";
        const KpxPlot kpx(flat, kindsOf({{10, 2}}));
        ASSERT_FALSE(HasFailure());
        const std::vector<float> sent = sentSweeps(kpx.sent);
        const float sweep = kpxSweepOf(c.clockwise, c.fromX, c.fromY, c.toX, c.toY, c.i, c.j);
        if (sweep == 0) {
            EXPECT_TRUE(sent.empty()) << kpx.sent;
        } else {
            ASSERT_EQ(sent.size(), 1u) << kpx.sent;
            EXPECT_FLOAT_EQ(sent[0], sweep) << kpx.sent;
        }
    }
    // The cases are what they say.
    EXPECT_FLOAT_EQ(kpxSweepOf(true, 10000, 10000, 20000, 20000, 10000, 0), 90);
    EXPECT_FLOAT_EQ(kpxSweepOf(false, 10000, 10000, 20000, 20000, 10000, 0), -270);
    EXPECT_FLOAT_EQ(kpxSweepOf(false, 47403, 7457, 47403, 7464, -183, 0), -360);
    EXPECT_FLOAT_EQ(kpxSweepOf(true, 47403, 7464, 47403, 7457, -183, -7), 360);
    EXPECT_FLOAT_EQ(kpxSweepOf(false, 10008, 9904, 10013, 9905, -5, 100), -360);
    EXPECT_EQ(kpxSweepOf(false, 10000, 10000, 10050, 10050, 60, 0), 0);
}

// Without a D-code file each D-code is a class of its own on class 1's row: what kpx
// sends when they are classes 1, 2 and 3, whose rows differ only in figures of the same
// length, and none of them a pad of the flash map.
TEST(PlotEstimateTest, WithoutADcodeFileEachDcodeIsAClassOfItsOwn) {
    const std::string flat = kHeader +
                             "D10*\nX10000Y10000D03*\nD11*\nX10000Y10000D02*\nG01X20000Y10000D01*\n"
                             "D12*\nX20000Y10000D03*\nD10*\nX30000Y10000D03*\nD11*\n"
                             "X20000Y10000D02*\nX30000Y10000D01*\nM02*\n";
    const KpxPlot kpx(flat, kindsOf({{10, 1}, {11, 2}, {12, 3}}));
    ASSERT_FALSE(HasFailure());
    const PlotEstimate estimate = estimateOf(flat, nullptr);
    EXPECT_EQ(estimate.passBytes, kpx.sent.size()) << kpx.sent;
    EXPECT_EQ(estimate.apertureChanges, 5u);
    EXPECT_EQ(estimate.flashes, 3u);
    EXPECT_EQ(estimate.tracks, 2u);
}

// Without a D-code file the plot is counted as the flat file is written: the same as
// reading the file back, for tracks, pads, arcs and full circles, arcs as straight
// moves, painted regions, and a file read twice for its clear objects.
TEST(PlotEstimateTest, CountedWhileWrittenAsWhenReadBack) {
    const std::string apertures =
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11R,0.060X0.040*%\n%ADD12C,0.080*%\n";
    const std::string drawing =
        "D10*\nX0Y0D02*\nX10000Y0D01*\nX10000Y5000D01*\nX0Y0D02*\nX0Y0D01*\nG75*\n"
        "G02X4000Y0I2000J0D01*\nG03X4000Y0I-1000J0D01*\nD11*\nX10000Y5000D03*\n"
        "X20000Y5000D03*\nD10*\nX20000Y5000D01*\nD12*\nX30000Y30000D03*\n";
    const std::string region = "G36*\nX0Y20000D02*\nG01X6000Y20000D01*\nX6000Y24000D01*\n"
                               "X0Y24000D01*\nX0Y20000D01*\nG37*\n";
    const std::string clear = "%LPC*%\nD12*\nX3000Y22000D03*\n%LPD*%\n";
    struct Case {
        const char* name;
        std::string gerber;
        bool segments;
    };
    const std::vector<Case> cases{
        {"drawing", apertures + drawing + "M02*\n", false},
        {"segments", apertures + drawing + "M02*\n", true},
        {"painted", apertures + drawing + region + "M02*\n", false},
        {"clear objects", apertures + drawing + region + clear + "D10*\nX0Y0D02*\n"
                              "X9000Y9000D01*\nM02*\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionSettings settings;
        settings.sourceName = "t.gbr";
        settings.segments = c.segments;
        Conversion conversion(settings);
        convert(
            conversion, [&] { return recordFileFrom(c.gerber, "t.gbr"); }, settings);
        ASSERT_NE(conversion.writer.plot, nullptr);
        const PlotEstimate streamed = finishStreamedPlot(*conversion.writer.plot);
        const PlotEstimate readBack = estimateOf(conversion.writer.text, nullptr);
        EXPECT_EQ(streamed.bytes, readBack.bytes) << conversion.writer.text;
        EXPECT_EQ(streamed.passBytes, readBack.passBytes);
        EXPECT_EQ(streamed.tracks, readBack.tracks);
        EXPECT_EQ(streamed.arcs, readBack.arcs);
        EXPECT_EQ(streamed.flashes, readBack.flashes);
        EXPECT_EQ(streamed.apertureChanges, readBack.apertureChanges);
        // The cases are what they say: arcs unless written as straight moves, pads.
        EXPECT_EQ(readBack.arcs > 0, !c.segments);
        EXPECT_GT(readBack.tracks, 4u);
        EXPECT_GT(readBack.flashes, 0u);
    }
}

}  // namespace
