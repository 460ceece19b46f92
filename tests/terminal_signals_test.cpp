// The terminal as the operator gets it back: the real kpx and ktx on a pseudo
// terminal, ended by signals at a prompt, in the middle of a plot and while the PCB
// file is written, stopped with Ctrl-Z and brought back with fg, resized while a plot
// runs, and started on a window too small for their screen.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/number_text.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/pty_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vt_screen.h"

namespace {

using namespace std::chrono_literals;

// Keys as a terminal sends them.
const std::string kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D";
const std::string kEnter = "\r", kEscape = "\x1b";
constexpr char kCtrlC = '\x03';
constexpr char kCtrlBackslash = '\x1c';
constexpr char kCtrlZ = '\x1a';

// A plotter that takes the film's bytes at the pace the test sets. plotter-sim takes
// them as fast as the line carries them, and a plot of a long file is over in a tenth
// of a second; this one takes at most 1 kB every 5 ms, so a plot of 100000 tracks lasts
// far longer than a test acts on kpx, until fullSpeed() lets it run to its end. It
// answers the position question that comes before each aperture change.
struct PacedPlotter {
    PacedPlotter() : room([this] { serve(); }) {}
    ~PacedPlotter() {
        leaving = true;
        room.join();
    }
    PacedPlotter(const PacedPlotter&) = delete;
    PacedPlotter& operator=(const PacedPlotter&) = delete;

    void fullSpeed() { fast = true; }

    // Every byte received so far.
    std::string film() {
        const std::lock_guard<std::mutex> lock(filmMutex);
        return bytes;
    }

    // Every byte received, once kpx has gone and the line has been quiet a while.
    std::string wholeFilm() {
        fullSpeed();
        std::size_t before = 0;
        do {
            before = received;
            std::this_thread::sleep_for(300ms);
        } while (received != before);
        return film();
    }

    void serve() {
        std::string tail;  // the end of the last read, where a question may have begun
        while (!leaving) {
            const std::string got = line.read(fast ? 65536 : 1024, 10);
            {
                const std::lock_guard<std::mutex> lock(filmMutex);
                bytes += got;
            }
            received += got.size();
            tail += got;
            for (std::size_t at = tail.find("OC;"); at != std::string::npos;
                 at = tail.find("OC;", at + 3)) {
                try {
                    line.answer("0,0,0\r\n");
                } catch (const std::exception&) {
                    return;  // kpx has gone; no one listens any more
                }
            }
            tail.erase(0, tail.size() > 2 ? tail.size() - 2 : 0);
            if (!fast) std::this_thread::sleep_for(5ms);
        }
    }

    PtyPlotter line;
    std::atomic<bool> fast{false};
    std::atomic<bool> leaving{false};
    std::atomic<std::size_t> received{0};
    std::mutex filmMutex;
    std::string bytes;  // every byte received, under filmMutex
    std::thread room;   // last: it starts once everything it uses is there
};

constexpr int kLongPlotTracks = 100000;

// A plot file of 100000 tracks with one aperture.
std::string longPlotFile() {
    std::string text = "G54D10*X0Y0D02*";
    text.reserve(1300000);
    for (int n = 0; n < kLongPlotTracks; ++n) {
        text += "X" + std::to_string(n % 1000) + "Y" + std::to_string(n % 777) + "D01*";
    }
    return text + "M02*";
}

// The strokes kpx sends for the tracks of longPlotFile, one command each, in order:
// no pads, so no track is trimmed.
std::vector<std::string> longPlotStrokes() {
    std::vector<std::string> strokes;
    for (int n = 0; n < kLongPlotTracks; ++n) {
        strokes.push_back("PD" + numberText(n % 1000) + "," + numberText(n % 777) + ";");
    }
    return strokes;
}

void copyDemoFiles(const TempFolder& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::filesystem::copy_file(std::string(DEMO_FOLDER) + "/" + name, folder.file(name));
    }
}

testing::AssertionResult sameModes(const termios& after, const termios& before) {
    if (after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
        after.c_cflag == before.c_cflag && after.c_lflag == before.c_lflag &&
        std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << std::hex << "modes differ: iflag " << after.c_iflag << " (was " << before.c_iflag
           << "), oflag " << after.c_oflag << " (was " << before.c_oflag << "), cflag "
           << after.c_cflag << " (was " << before.c_cflag << "), lflag " << after.c_lflag
           << " (was " << before.c_lflag << ")";
}

// The shell's screen is back, with its cursor, and the line as the shell left it.
testing::AssertionResult givenBack(const PtyProgram& run) {
    if (run.vt.alternateScreen)
        return testing::AssertionFailure() << "still on the alternate screen";
    if (!run.vt.cursorVisible) return testing::AssertionFailure() << "the cursor is still hidden";
    return sameModes(run.slaveModes(), run.before);
}

// The modes the programs keep while they run: keys one by one, unechoed, Ctrl-C live.
bool rawMode(const termios& modes) {
    return (modes.c_lflag & (ECHO | ICANON)) == 0 && (modes.c_lflag & ISIG) != 0 &&
           modes.c_cc[VMIN] == 1;
}

std::string describeStatus(int status) {
    if (status == -1) return "no change in time";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
    if (WIFSTOPPED(status)) return std::string("stopped by ") + strsignal(WSTOPSIG(status));
    if (WIFCONTINUED(status)) return "continued";
    return "status " + std::to_string(status);
}

enum class Stage { kKtxForm, kKpxPlot };

class TerminalSignalsTest : public testing::Test {
  protected:
    std::unique_ptr<PtyProgram> start(const std::string& path,
                                      const std::vector<std::string>& environment = {},
                                      unsigned short rows = 25, unsigned short columns = 80) {
        return std::make_unique<PtyProgram>(
            PtyProgramSetup{path, folder.path, environment, rows, columns});
    }

    // ktx waiting at its first form for the output file's name.
    testing::AssertionResult startKtxAtItsForm() {
        copyDemoFiles(folder, {"ktx.inf", "top.gbr"});
        run = start(KTX_PATH);
        if (!run->waitForText(3, 13, "Output PCB Filename")) {
            return testing::AssertionFailure() << "no form:" << vtScreenText(run->vt);
        }
        return testing::AssertionSuccess();
    }

    // kpx in the middle of plotting a long file: no key is awaited, the plot window
    // shows, and the plotter takes the film slowly.
    testing::AssertionResult startKpxInItsPlot() {
        copyDemoFiles(folder, {"kpx.inf", "D_code.01"});
        folder.write("long.gbr", longPlotFile());
        plotter = std::make_unique<PacedPlotter>();
        run = start(KPX_PATH, {"KPX_COM1=" + plotter->line.slavePath});
        if (!run->waitForText(5, 6, "1:")) {
            return testing::AssertionFailure() << "no plot-file list:" << vtScreenText(run->vt);
        }
        // Row 1 names the file; its options: no wait at the plotter.
        const std::string noWait = kRight + kDown + kDown + kDown + kDown + kDown + kEnter + kLeft;
        run->type(kEnter + "long.gbr" + kEnter + noWait + kEscape + "y");
        if (!run->waitForText(16, 8, "Ploting X:") || !run->waitForText(3, 11, "Photo Ploting")) {
            return testing::AssertionFailure() << "no plot window:" << vtScreenText(run->vt);
        }
        // The plot has begun: the plotter takes its tracks.
        if (!run->waitUntil([&] { return plotter->received > 20000; })) {
            return testing::AssertionFailure()
                   << "the plotter got " << plotter->received.load() << " bytes";
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult startAt(Stage stage) {
        return stage == Stage::kKtxForm ? startKtxAtItsForm() : startKpxInItsPlot();
    }

    TempFolder folder;
    std::unique_ptr<PacedPlotter> plotter;
    std::unique_ptr<PtyProgram> run;  // after the plotter: ends first
};

struct EndingCase {
    const char* name;
    Stage stage;
    int signalNumber;
    char typed;  // a key that raises the signal through the terminal, or 0: kill()
};

void PrintTo(const EndingCase& ending, std::ostream* out) {
    *out << ending.name;
}

class EndingSignalTest : public TerminalSignalsTest,
                         public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingSignalTest, EndsByTheSignalWithTheTerminalGivenBack) {
    const EndingCase& ending = GetParam();
    ASSERT_TRUE(startAt(ending.stage));
    ASSERT_TRUE(run->vt.alternateScreen);
    ASSERT_TRUE(rawMode(run->slaveModes()));

    if (ending.typed != 0) {
        run->type(std::string(1, ending.typed));
    } else {
        run->signal(ending.signalNumber);
    }
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signalNumber)
        << describeStatus(status);
    EXPECT_TRUE(givenBack(*run));
    // Nothing is drawn after the shell's screen is back; a plot that was cut short says
    // so there, with every byte the plotter received.
    const std::size_t left = run->output.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    std::string said;
    if (ending.stage == Stage::kKpxPlot) {
        said = "kpx: plotted long.gbr (stopped part way): " +
               std::to_string(plotter->wholeFilm().size()) + " bytes to " +
               plotter->line.slavePath + ", 0 dropped\r\n";
    }
    EXPECT_EQ(run->output.substr(left), "\x1b[?1049l" + said);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, EndingSignalTest,
    testing::Values(
        EndingCase{"CtrlCAtTheKtxForm", Stage::kKtxForm, SIGINT, kCtrlC},
        EndingCase{"SigintAtTheKtxForm", Stage::kKtxForm, SIGINT, 0},
        EndingCase{"SigtermAtTheKtxForm", Stage::kKtxForm, SIGTERM, 0},
        EndingCase{"SighupAtTheKtxForm", Stage::kKtxForm, SIGHUP, 0},
        EndingCase{"CtrlCDuringTheKpxPlot", Stage::kKpxPlot, SIGINT, kCtrlC},
        EndingCase{"SigintDuringTheKpxPlot", Stage::kKpxPlot, SIGINT, 0},
        EndingCase{"SigtermDuringTheKpxPlot", Stage::kKpxPlot, SIGTERM, 0},
        EndingCase{"SighupDuringTheKpxPlot", Stage::kKpxPlot, SIGHUP, 0},
        EndingCase{"CtrlBackslashAtTheKtxForm", Stage::kKtxForm, SIGQUIT, kCtrlBackslash},
        EndingCase{"SigusrOneAtTheKtxForm", Stage::kKtxForm, SIGUSR1, 0},
        EndingCase{"SigusrTwoAtTheKtxForm", Stage::kKtxForm, SIGUSR2, 0},
        EndingCase{"SigalrmAtTheKtxForm", Stage::kKtxForm, SIGALRM, 0},
        EndingCase{"SigpipeAtTheKtxForm", Stage::kKtxForm, SIGPIPE, 0},
        EndingCase{"SigxcpuAtTheKtxForm", Stage::kKtxForm, SIGXCPU, 0},
        EndingCase{"CtrlBackslashDuringTheKpxPlot", Stage::kKpxPlot, SIGQUIT, kCtrlBackslash},
        EndingCase{"SigusrOneDuringTheKpxPlot", Stage::kKpxPlot, SIGUSR1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the film stands when a plot is ended by a signal: the command that was going
// out when the signal came went out whole, and "PU;" closed the shutter after it.
// The plotter's bytes from the first stroke on must be the plot's strokes in order,
// each whole, and then "PU;".
class StoppedPlotTest : public TerminalSignalsTest,
                        public testing::WithParamInterface<EndingCase> {};

TEST_P(StoppedPlotTest, TheLastCommandIsWholeAndTheShutterIsClosed) {
    const EndingCase& ending = GetParam();
    ASSERT_TRUE(startKpxInItsPlot());
    if (ending.typed != 0) {
        run->type(std::string(1, ending.typed));
    } else {
        run->signal(ending.signalNumber);
    }
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signalNumber)
        << describeStatus(status);
    EXPECT_TRUE(givenBack(*run));

    const std::string film = plotter->wholeFilm();
    const std::string tail = film.substr(film.size() > 60 ? film.size() - 60 : 0);
    ASSERT_TRUE(film.ends_with("PU;")) << "the film ends with: " << tail;
    const std::vector<std::string> strokes = longPlotStrokes();
    const std::size_t first = film.find(strokes[0]);
    ASSERT_NE(first, std::string::npos) << "no stroke: " << tail;
    const std::string_view sent(film.data() + first, film.size() - 3 - first);
    std::size_t at = 0;
    std::size_t whole = 0;
    while (whole < strokes.size() && sent.substr(at, strokes[whole].size()) == strokes[whole]) {
        at += strokes[whole].size();
        ++whole;
    }
    EXPECT_EQ(at, sent.size()) << "after " << whole << " whole strokes: " << sent.substr(at, 40);
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, strokes.size()) << "the plot was not stopped part way";
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedPlotTest,
                         testing::Values(EndingCase{"CtrlC", Stage::kKpxPlot, SIGINT, kCtrlC},
                                         EndingCase{"Sigterm", Stage::kKpxPlot, SIGTERM, 0},
                                         EndingCase{"Sighup", Stage::kKpxPlot, SIGHUP, 0},
                                         EndingCase{"CtrlBackslash", Stage::kKpxPlot, SIGQUIT,
                                                    kCtrlBackslash}),
                         [](const auto& info) { return std::string(info.param.name); });

// A layer of some 20 MB of tracks: ktx writes its PCB file for a good part of a
// second, long enough for the test to see the temporary file and act.
std::string largeLayer() {
    std::string text = "G54D10*X0Y0D02*";
    text.reserve(21000000);
    for (int n = 0; text.size() < 20000000; ++n) {
        text += "X" + std::to_string(n % 10000) + "Y" + std::to_string(n % 7777) + "D01*";
    }
    return text + "M02*";
}

// The hidden files of `folder` whose names begin with `prefix`.
std::vector<std::string> hiddenFiles(const TempFolder& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
}

TEST_F(TerminalSignalsTest, CtrlBackslashWhileThePcbFileIsWrittenLeavesNoTemporary) {
    copyDemoFiles(folder, {"ktx.inf"});
    folder.write("board.pcb", "an earlier board\r\n");
    folder.write("large.gbr", largeLayer());
    run = start(KTX_PATH);
    ASSERT_TRUE(run->waitForText(3, 13, "Output PCB Filename")) << vtScreenText(run->vt);
    run->type("board.pcb" + kEnter + "large.gbr" + std::string(8, '\r') + "1" + kEnter + "g");
    ASSERT_TRUE(run->waitUntil([&] { return !hiddenFiles(folder, ".board.pcb.").empty(); }))
        << "no temporary PCB file seen";

    run->type(std::string(1, kCtrlBackslash));
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << describeStatus(status);
    EXPECT_TRUE(givenBack(*run));
    EXPECT_EQ(folder.read("board.pcb"), "an earlier board\r\n");
    EXPECT_EQ(hiddenFiles(folder, "."), std::vector<std::string>{});
}

// Ctrl-Z stops the program, which gives the terminal back before it stops (the shell's
// screen, its cursor and its modes); SIGCONT, what fg sends, lets it go on, and
// `redrawn` must then come true with no key typed.
template <typename Redrawn>
void stopAndContinue(PtyProgram& run, Redrawn redrawn) {
    run.type(std::string(1, kCtrlZ));
    const int stopped = run.awaitChange();
    ASSERT_TRUE(WIFSTOPPED(stopped) && WSTOPSIG(stopped) == SIGTSTP) << describeStatus(stopped);
    run.readTerminal();
    EXPECT_TRUE(givenBack(run));

    run.vt = {};
    run.signal(SIGCONT);
    const int continued = run.awaitChange();
    ASSERT_TRUE(WIFCONTINUED(continued)) << describeStatus(continued);
    EXPECT_TRUE(run.waitUntil(redrawn)) << vtScreenText(run.vt);
}

TEST_F(TerminalSignalsTest, CtrlZGivesTheTerminalBackAndFgDrawsTheFormAgain) {
    ASSERT_TRUE(startKtxAtItsForm());
    run->type("board.pcb" + kEnter + "top.g");
    ASSERT_TRUE(run->waitForText(10, 15, "top.g"));
    const VtGrid form = run->vt.alternateGrid;

    // fg: the program goes on and draws every cell again, with no key typed.
    ASSERT_NO_FATAL_FAILURE(stopAndContinue(*run, [&] { return run->vt.alternateGrid == form; }));
    EXPECT_TRUE(run->vt.alternateScreen);
    // The cursor is back where the layer's name goes on.
    EXPECT_TRUE(run->vt.cursorVisible);
    EXPECT_EQ(run->vt.row, 10);
    EXPECT_EQ(run->vt.column, 20);
    EXPECT_EQ(run->vt.printed, kVtRows * kVtColumns);
    EXPECT_TRUE(rawMode(run->slaveModes()));

    // It takes the rest of the form and the shape table's [G], and ends as usual.
    run->type("br" + kEnter + std::string(7, '\r') + "10" + kEnter + "g");
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(givenBack(*run));
    EXPECT_EQ(folder.read("board.pcb").substr(0, 12), "PCB FILE 4\r\n");
}

// The fixed parts of the plot screen: the title box's corners and the plot window's
// title and labels, which only a full redraw sends once the plot is under way.
bool showsThePlotFrame(const PtyProgram& run) {
    return run.shows(1, 1, "┌───") && run.shows(25, 76, "───┘") &&
           run.shows(3, 11, "Photo Ploting") && run.shows(16, 8, "Ploting X:");
}

TEST_F(TerminalSignalsTest, AResizeDuringAPlotDrawsTheWholeScreenAgain) {
    ASSERT_TRUE(startKpxInItsPlot());
    // Until the resize only what changes is sent: the frame's fixed parts never come.
    run->vt = {};
    ASSERT_TRUE(run->waitUntil([&] { return run->vt.printed > 0; }));
    run->readTerminal();
    EXPECT_FALSE(showsThePlotFrame(*run)) << vtScreenText(run->vt);

    run->resize(30, 100);
    EXPECT_TRUE(run->waitUntil([&] { return showsThePlotFrame(*run); })) << vtScreenText(run->vt);
    EXPECT_GE(run->vt.printed, kVtRows * kVtColumns);
    EXPECT_EQ(run->vt.scrolls, 0);

    // The plot went on through it, and ends as usual once the plotter takes the rest.
    plotter->fullSpeed();
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(givenBack(*run));
}

TEST_F(TerminalSignalsTest, CtrlZDuringAPlotGivesTheTerminalBackAndTheFrameComesBack) {
    ASSERT_TRUE(startKpxInItsPlot());
    ASSERT_NO_FATAL_FAILURE(stopAndContinue(*run, [&] { return showsThePlotFrame(*run); }));
    EXPECT_TRUE(run->vt.alternateScreen);
    EXPECT_FALSE(run->vt.cursorVisible);
    EXPECT_TRUE(rawMode(run->slaveModes()));

    plotter->fullSpeed();
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(givenBack(*run));
}

TEST_F(TerminalSignalsTest, ASmallTerminalShowsOnlyTheNoticeUntilItIsResized) {
    copyDemoFiles(folder, {"ktx.inf", "top.gbr"});
    run = start(KTX_PATH, {}, 20, 60);
    const std::string notice = "This screen needs at least 80 x 25 cells (now 60 x 20)";
    ASSERT_TRUE(run->waitForText(1, 1, notice)) << vtScreenText(run->vt);
    // A key at the form changes the screen, but not what this terminal shows.
    run->type("b");
    std::this_thread::sleep_for(200ms);
    run->readTerminal();
    EXPECT_EQ(run->vt.printed, static_cast<int>(notice.size())) << vtScreenText(run->vt);

    run->resize(25, 80);
    EXPECT_TRUE(run->waitUntil([&] {
        return run->shows(3, 13, "Output PCB Filename") && run->shows(5, 15, "b");
    })) << vtScreenText(run->vt);
    EXPECT_FALSE(run->shows(1, 1, "This screen"));
    EXPECT_EQ(run->vt.scrolls, 0);
}

// The whole form and the shape table's [G], typed while only the notice shows, act on
// nothing the operator cannot see: ktx writes no PCB file and stays at its form until
// the terminal is large again, and then takes the keys as typed.
TEST_F(TerminalSignalsTest, KeysTypedBehindTheNoticeWaitUntilTheScreenShows) {
    copyDemoFiles(folder, {"ktx.inf", "top.gbr"});
    run = start(KTX_PATH, {}, 24, 80);
    ASSERT_TRUE(run->waitForText(1, 1, "This screen needs at least 80 x 25 cells (now 80 x 24)"))
        << vtScreenText(run->vt);
    run->type("board.pcb" + kEnter + "top.gbr" + std::string(8, '\r') + "1" + kEnter + "g");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(run->awaitChange(0ms), -1) << "ktx went on behind the notice";
    EXPECT_FALSE(folder.exists("board.pcb"));

    run->resize(25, 80);
    const int status = run->awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(folder.exists("board.pcb"));
    EXPECT_TRUE(givenBack(*run));
}

}  // namespace
