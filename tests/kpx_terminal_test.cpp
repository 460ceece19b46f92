// kpx run whole on a pseudo terminal, as the operator sees it at the plotter room's
// desk: the screen is on the terminal while kpx waits for a plotter that does not
// answer, and a key typed while kpx was busy does not answer the film prompt.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/plotter_sim_process.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/pty_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vt_screen.h"

namespace {

using namespace std::chrono_literals;

// Keys as a terminal sends them.
const std::string kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D";
const std::string kEnter = "\r", kEscape = "\x1b";
// In the editor: the options of row 1, its wait at the plotter turned off.
const std::string kNoWait = kRight + kDown + kDown + kDown + kDown + kDown + kEnter + kLeft;

class KpxTerminalTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"kpx.inf", "D_code.01", "top.gbr"}) {
            std::filesystem::copy_file(std::string(DEMO_FOLDER) + "/" + name, folder.file(name));
        }
    }

    // kpx on the link `device`, at its question "Start to Plot These File ?" with
    // top.gbr in row 1 and `options` typed for it.
    testing::AssertionResult startAtTheQuestion(const std::string& device,
                                                const std::string& options,
                                                const std::vector<std::string>& environment) {
        std::vector<std::string> settings{"KPX_COM1=" + device};
        settings.insert(settings.end(), environment.begin(), environment.end());
        run = std::make_unique<PtyProgram>(PtyProgramSetup{KPX_PATH, folder.path, settings});
        if (!run->waitForText(5, 6, "1:")) {
            return testing::AssertionFailure() << "no plot-file list:" << vtScreenText(run->vt);
        }
        run->type(kEnter + "top.gbr" + kEnter + options + kEscape);
        if (!run->waitForText(21, 45, "Start to Plot These File ?(Y/N)")) {
            return testing::AssertionFailure() << "no question:" << vtScreenText(run->vt);
        }
        return testing::AssertionSuccess();
    }

    TempFolder folder;
    std::unique_ptr<PtyProgram> run;
};

// What must be on the terminal while kpx waits for the plotter's first answer.
struct SilentCase {
    const char* name;
    std::string options;
    int row;  // where the screen of that wait shows `text`
    int column;
    const char* text;
};

void PrintTo(const SilentCase& silent, std::ostream* out) {
    *out << silent.name;
}

class SilentPlotterTest : public KpxTerminalTest, public testing::WithParamInterface<SilentCase> {};

// A plotter that takes its bytes and never answers: the job panel and the window of
// the wait are on the terminal at once, not only once the wait has failed.
TEST_P(SilentPlotterTest, TheScreenOfTheWaitIsShownWithinASecond) {
    const SilentCase& silent = GetParam();
    PtyPlotter plotter;
    ASSERT_TRUE(
        startAtTheQuestion(plotter.slavePath, silent.options, {"KPX_LINK_TIMEOUT_MS=3000"}));
    run->type("y");
    EXPECT_TRUE(run->waitUntil(
        [&] {
            return run->shows(4, 60, "top.gbr") && run->shows(6, 60, "Serial Port 1") &&
                   run->shows(silent.row, silent.column, silent.text);
        },
        1000ms))
        << vtScreenText(run->vt);

    // The wait then fails as it always did, with the report naming the device.
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(run->output.find("the plotter does not answer on \"" + plotter.slavePath),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, SilentPlotterTest,
    testing::Values(
        // The film prompt, whose wait polls the plotter's status.
        SilentCase{"AtTheFilmPrompt", "", 10, 5, "Strick Ploter's ENTER To Plot"},
        // No film wait: the first aperture change asks where the head is.
        SilentCase{"AtTheFirstApertureChange", kNoWait, 3, 11, "Photo Ploting"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C while the plot waits for a plotter that does not answer: the wait ends at
// once, the shutter is closed after the question, and kpx ends by the signal.
TEST_F(KpxTerminalTest, CtrlCWhileThePlotWaitsForAnAnswerClosesTheShutterAndEnds) {
    PtyPlotter plotter;
    ASSERT_TRUE(startAtTheQuestion(plotter.slavePath, kNoWait, {}));
    run->type("y");
    ASSERT_TRUE(run->waitForText(3, 11, "Photo Ploting")) << vtScreenText(run->vt);
    const auto start = std::chrono::steady_clock::now();
    run->type("\x03");
    const int status = run->awaitEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_FALSE(run->vt.alternateScreen);
    const std::string film = plotter.readAvailable();
    EXPECT_TRUE(film.ends_with("PU;PA0,0;PU;OC;PU;")) << film;
}

// An ENTER typed before the film prompt is on the screen (here with the "Y" that starts
// the plot, so it arrives during the pre-scan) must not start the plot before the film
// is laid: the prompt stays until an ENTER typed after it showed.
TEST_F(KpxTerminalTest, AKeyTypedBeforeTheFilmPromptDoesNotAnswerIt) {
    // The operator never enters a point at the plotter: only the keyboard's ENTER can
    // end the wait.
    PlotterSim sim(folder, {"--point-delay", "600000", "--once"});
    ASSERT_NE(sim.readyLine.find("listening"), std::string::npos) << sim.readyLine;
    ASSERT_TRUE(startAtTheQuestion(sim.linkPath, "", {}));
    run->type("y" + kEnter);
    ASSERT_TRUE(run->waitForText(10, 5, "Strick Ploter's ENTER To Plot")) << vtScreenText(run->vt);

    std::this_thread::sleep_for(500ms);
    run->readTerminal();
    EXPECT_FALSE(run->shows(3, 11, "Photo Ploting")) << "the plot began without the film";
    EXPECT_TRUE(run->shows(10, 5, "Strick Ploter's ENTER To Plot")) << vtScreenText(run->vt);
    EXPECT_EQ(run->awaitChange(0ms), -1) << "kpx has ended";

    run->type(kEnter);
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(sim.waitForEnd(), 0);
}

// The job panel's row under its frame tells a plot too large for the plotter window
// before the film is laid: the demo's top copper, in 0.1 mil, read with the Date Format
// of whole mils is 18000 by 14000 mils, where the window is 16311 by 11102 mils; read with
// the divisor of 10 it fits, and the row stays empty.
TEST_F(KpxTerminalTest, ThePanelSaysWhenThePlotIsLargerThanTheWindow) {
    const std::string divisorTen =
        kRight + kDown + kDown + kDown + kDown + kDown + kDown + kDown + "+" + kLeft;
    const struct {
        const char* what;
        std::string options;
        std::string size;
        std::string row;
    } cases[] = {
        {"whole mils", "", " 18000 x 14000", " Larger than window 16311 x 11102 mils "},
        {"divisor 10", divisorTen, " 1800 x 1400", std::string(39, ' ')},
    };
    for (const auto& c : cases) {
        PlotterSim sim(folder, {"--point-delay", "600000", "--once"});
        ASSERT_TRUE(startAtTheQuestion(sim.linkPath, c.options, {})) << c.what;
        run->type("y");
        ASSERT_TRUE(run->waitForText(10, 5, "Strick Ploter's ENTER To Plot"))
            << c.what << vtScreenText(run->vt);
        EXPECT_TRUE(run->shows(7, 59, c.size)) << c.what << vtScreenText(run->vt);
        EXPECT_EQ(vtTextAt(run->vt, 17, 40, 39), c.row) << c.what << vtScreenText(run->vt);
        if (c.options.empty()) {
            // In colours of its own, not the panel's.
            EXPECT_NE(vtCellAt(run->vt, 17, 45).background, vtCellAt(run->vt, 15, 45).background);
        }
        run->type(kEnter);
        // The whole of the demo's top copper goes to film, which on a loaded machine
        // takes longer than a question's answer is waited for.
        const int status = run->awaitEnd(60s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << status;
        sim.waitForEnd();
    }
}

// SIGTERM while kpx plots into plotter-sim, which takes the film at 38400 baud: kpx ends
// by the signal, and its closing line names the file as stopped part way with every
// byte the plotter received.
TEST_F(KpxTerminalTest, ASignalDuringThePlotEndsWithTheLineOfWhatWentToFilm) {
    std::string tracks = "G54D10*X0Y0D02*";
    for (int n = 0; n < 20000; ++n)
        tracks += "X" + std::to_string(n % 1000) + "Y" + std::to_string(n % 777) + "D01*";
    folder.write("long.gbr", tracks + "M02*");
    PlotterSim sim(folder, {"--capture", folder.file("capture.bin"), "--baud", "38400", "--once"});
    run = std::make_unique<PtyProgram>(
        PtyProgramSetup{KPX_PATH, folder.path, {"KPX_COM1=" + sim.linkPath}});
    ASSERT_TRUE(run->waitForText(5, 6, "1:")) << vtScreenText(run->vt);
    run->type(kEnter + "long.gbr" + kEnter + kNoWait + kEscape + "y");
    ASSERT_TRUE(run->waitForText(3, 11, "Photo Ploting")) << vtScreenText(run->vt);
    // The shutter is open: tracks go to film.
    ASSERT_TRUE(run->waitForText(15, 20, "Open")) << vtScreenText(run->vt);
    run->signal(SIGTERM);
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    ASSERT_EQ(sim.waitForEnd(20000), 0);  // it takes what the line still holds
    const std::string film = folder.read("capture.bin");
    EXPECT_TRUE(film.ends_with("PU;")) << film.substr(film.size() - 40);
    EXPECT_LT(film.size(), tracks.size()) << "the plot was not stopped part way";
    const std::string line = "kpx: plotted long.gbr (stopped part way): " +
                             std::to_string(film.size()) + " bytes to " + sim.linkPath +
                             ", 0 dropped\r\n";
    const std::size_t left = run->output.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(run->output.substr(left), "\x1b[?1049l" + line);
}

}  // namespace
