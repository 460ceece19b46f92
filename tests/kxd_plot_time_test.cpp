// kxd's plot time against the plot itself: the flat file kxd writes is plotted by kpx
// into the simulated plotter, and the bytes the plotter counts for the film are the time
// kxd said, within a few per cent.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/plotter_sim_process.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D";
const std::string kEnter = "\r", kEscape = "\x1b";

// The seconds of a duration as kxd and the film's caption write it.
double secondsOf(const std::string& text) {
    std::smatch parts;
    if (std::regex_match(text, parts, std::regex("([0-9]+\\.[0-9]) s")))
        return std::stod(parts[1]);
    if (std::regex_match(text, parts, std::regex("([0-9]+) min ([0-9]+) s")))
        return 60 * std::stod(parts[1]) + std::stod(parts[2]);
    if (std::regex_match(text, parts, std::regex("([0-9]+) h ([0-9]+) min")))
        return 3600 * std::stod(parts[1]) + 60 * std::stod(parts[2]);
    ADD_FAILURE() << "no duration: " << text;
    return -1;
}

struct Plotted {
    double saidSeconds = -1;     // kxd's plot time
    double plottedSeconds = -1;  // the film's bytes on the plot room's line
    std::string kxdLine, caption;
};

// Converts `layer` (in `folder`, with the demo's wheel) and plots the flat file with kpx
// on the simulated plotter: D-code file 2 as kxd wrote it and "Date Format" xxxxx., the
// plot file's other options as kpx starts them.
Plotted convertAndPlot(const TempFolder& folder, const std::string& layer) {
    Plotted plotted;
    const BinaryRun kxd = runBinary(KXD_PATH, folder.path, "",
                                    {"--wheel", "wheel.txt", "--dcode-file", "D_code.02",
                                     layer + ".gbr"});
    EXPECT_EQ(kxd.exitStatus, 0) << kxd.standardError;
    std::smatch said;
    if (!std::regex_search(kxd.standardOutput, said,
                           std::regex("kxd: plot time about ([^\n]*) at 2400 baud: [^\n]*\n"))) {
        ADD_FAILURE() << kxd.standardOutput;
        return plotted;
    }
    plotted.kxdLine = said[0];
    plotted.saidSeconds = secondsOf(said[1]);

    PlotterSim sim(folder, {"--svg", folder.file("film.svg"), "--once"}, PLOTTER_SIM_PATH);
    const std::string dcodeFileTwoDivisorTen =
        kRight + kDown + kDown + kDown + kDown + kDown + kDown + "+" + kDown + "+" + kLeft;
    const BinaryRun kpx =
        runBinary(KPX_PATH, folder.path,
                  kEnter + layer + ".274" + kEnter + dcodeFileTwoDivisorTen + kEscape + "y", {},
                  {"KPX_COM1=" + sim.linkPath});
    EXPECT_EQ(kpx.exitStatus, 0) << kpx.standardError;
    EXPECT_EQ(sim.waitForEnd(5000), 0);
    const std::string film = folder.read("film.svg");
    std::smatch caption;
    if (!std::regex_search(film, caption,
                           std::regex("<title>(plot time [^\n]*)\n([0-9]+) bytes of 10 bits"))) {
        ADD_FAILURE() << film.substr(0, 400);
        return plotted;
    }
    plotted.caption = caption[1];
    plotted.plottedSeconds = std::stod(caption[2]) * 10 / 2400;
    return plotted;
}

void copyDemo(const TempFolder& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::filesystem::copy_file(std::string(DEMO_FOLDER) + "/" + name, folder.file(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

void expectWithinAFewPerCent(const Plotted& plotted) {
    ASSERT_GT(plotted.plottedSeconds, 0);
    EXPECT_NEAR(plotted.saidSeconds / plotted.plottedSeconds, 1, 0.02)
        << plotted.kxdLine << "the film: " << plotted.caption;
}

// The demo's two layers: pads of several classes, tracks between them, arcs, and on the
// top layer a pour with clearances that is painted.
TEST(KxdPlotTimeTest, TheDemoLayersPlotInTheTimeKxdSays) {
    for (const std::string layer : {"ext-top", "ext-bottom"}) {
        TempFolder folder;
        copyDemo(folder, {"kpx.inf", "wheel.txt", layer + ".gbr"});
        const Plotted plotted = convertAndPlot(folder, layer);
        SCOPED_TRACE(layer);
        expectWithinAFewPerCent(plotted);
    }
}

// A painted layer: a pour with a rounded corner, clearances cut into it, and tracks
// that run onto large pads (pulled back by kpx).
TEST(KxdPlotTimeTest, APaintedLayerPlotsInTheTimeKxdSays) {
    TempFolder folder;
    copyDemo(folder, {"kpx.inf", "wheel.txt"});
    folder.write("pour.gbr",
                 "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.060*%\n%ADD11C,0.010*%\n%ADD12C,0.080*%\n"
                 "G36*\nX0Y0D02*\nG01X8000Y0D01*\nX8000Y4000D01*\nG75*\nG03X7000Y5000I-1000J0D01*"
                 "\nG01X0Y5000D01*\nX0Y0D01*\nG37*\n%LPC*%\nD12*\nX2000Y2500D03*\nX5000Y2500D03*\n"
                 "%LPD*%\nD10*\nX2000Y2500D03*\nX5000Y2500D03*\nX2000Y8000D03*\nX6000Y9000D03*\n"
                 "D11*\nX2000Y8000D02*\nX6000Y9000D01*\nX9000Y9000D01*\nM02*\n");
    const Plotted plotted = convertAndPlot(folder, "pour");
    expectWithinAFewPerCent(plotted);
    // It is a painted film: many strokes, seconds of plot time.
    EXPECT_GT(plotted.plottedSeconds, 10) << plotted.caption;
}

}  // namespace
