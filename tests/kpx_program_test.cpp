// kpx run whole: the real binary in a temporary folder, keys on standard input, the
// simulated plotter on the link, and the bytes the plotter received compared with
// what the job must send.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "formats/board_job.h"
#include "gerber/parsed_block.h"
#include "tests/support/plotter_sim_process.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kKpx = KPX_PATH;

// Keys as a terminal sends them.
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D";
const std::string kEnter = "\r", kEscape = "\x1b";

std::string change(int apertureClass) {
    return std::string{7, 7, 7, 7, 1, static_cast<char>(apertureClass), ';'};
}

const std::string kInit = "DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;";
const std::string kWindow = "IP 350, 300, 16922, 11580;";
const std::string kFrame = "IW 350, 300, 16922, 11580;";
const std::string kHomeScale = "IP0,0,17272,11880;SC0,17272,0,11880;";

// kpx.inf: serial port 1, spans 16000 by 11000, a quoted title with a comma, and the
// apertures: class 3 (speed 10, one extra exposure, trim 25), class 4, class 7 (the
// hole aperture, speed 5).
std::string settingsFile() {
    std::string text = "1,16000,11000,\"Bench, bay 2\"\r\n";
    for (int apertureClass = 1; apertureClass <= 19; ++apertureClass) {
        std::vector<int> row(7, 0);
        if (apertureClass == 3) row = {0, 0, 10, 1, 0, 0, 25};
        if (apertureClass == 7) row = {0, 0, 5, 0, 0, 0, 0};
        for (int column = 0; column < 7; ++column) {
            text += std::to_string(row[column]) + (column < 6 ? "," : "\r\n");
        }
    }
    return text;
}

// A D-code file giving the listed D-codes their pad kinds, all others 0.
std::string dcodeFile(const std::vector<std::pair<int, int>>& kinds) {
    std::string text;
    for (int dcode = 1; dcode <= kHighestDcode; ++dcode) {
        int kind = 0;
        for (const auto& [code, value] : kinds) {
            if (code == dcode) kind = value;
        }
        text += std::to_string(kind) + "\r\n";
    }
    return text;
}

class KpxProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        folder.write("kpx.inf", settingsFile());
        folder.write("D_code.01", dcodeFile({{10, 3}, {11, 20}, {12, 7}}));
        folder.write("D_code.02", dcodeFile({{10, 4}, {12, 7}}));
        folder.write("a.gbr", "G54D10*X1000Y1000D02*D01*X2000Y1000*D02*G54D11*X2000Y1000D03*M02*");
        folder.write("b.gbr", "G54D10*X10000Y5000D02*D01*X20000Y5000*D02*X15000Y15000D03*M02*");
    }

    // Runs kpx with `keys` against plotter-sim; the bytes the plotter received.
    std::string plot(const std::string& keys, int expectedStatus = 0,
                     const std::vector<std::string>& arguments = {}) {
        PlotterSim sim(folder, {"--capture", folder.file("capture.bin"), "--once"},
                       PLOTTER_SIM_PATH);
        linkPath = sim.linkPath;
        run = runBinary(kKpx, folder.path, keys, arguments, {"KPX_COM1=" + sim.linkPath});
        EXPECT_EQ(run.exitStatus, expectedStatus) << run.standardError;
        // kpx has drained the link before it ends. A session in which nothing was sent
        // may end unseen by the simulator, which is then stopped.
        if (sim.waitForEnd(500) < 0) {
            ::kill(sim.pid, SIGTERM);
            sim.waitForEnd(3000);
        }
        return folder.read("capture.bin");
    }

    // Runs kpx with `keys` against plotter-sim that also draws the film (film.svg,
    // film-2.svg, ...); the bytes the plotter received. The run must end cleanly and
    // the simulator with it.
    std::string plotWithFilm(const std::string& keys) {
        PlotterSim sim(
            folder,
            {"--capture", folder.file("capture.bin"), "--svg", folder.file("film.svg"), "--once"},
            PLOTTER_SIM_PATH);
        run = runBinary(kKpx, folder.path, keys, {}, {"KPX_COM1=" + sim.linkPath});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(sim.waitForEnd(3000), 0);
        return folder.read("capture.bin");
    }

    // The line kpx says on standard output once it has plotted: the plot files, every
    // byte the plotter received, none dropped.
    std::string summary(const std::string& files, const std::string& received) const {
        return "kpx: plotted " + files + ": " + std::to_string(received.size()) + " bytes to " +
               linkPath + ", 0 dropped\n";
    }

    TempFolder folder;
    BinaryRun run;
    std::string linkPath;  // the plotter of the last plot()
};

// Names a.gbr in row 1 and b.gbr in row 3; row 3 gets mirror, an X offset of 0.5, the
// hole pass, "Normal" quality, no wait, D-code file 2 and divisor 10.
const std::string kTwoFiles = kEnter + "a.gbr" + kEnter + kDown + kDown + kEnter + "b.gbr" +
                              kEnter + kRight + kEnter + kDown + "+" + kDown + kDown + kEnter +
                              kDown + kEnter + kDown + kEnter + kDown + "+" + kDown + "+" + kLeft;

// What row 1 of kTwoFiles sends, after the operator's wait at the plotter (`wait`).
std::string rowOneAfter(const std::string& wait) {
    return kInit + "PU;PA0,0;" + wait +
           // D10: class 3.
           "PU;OC;" + change(3) + kWindow + "SC 0, 16000, 0, 11000;" + kFrame + "VS 10;PA 0, 0;" +
           "PU 1000, 1000;" +
           // The track ends on the pad flashed later with D11: pulled back by 25.
           "PD 1975, 1000;PU 2000, 1000;" +
           // D11, a circle pad (kind 20): class 19 on the plotter.
           "PU;OC;" + change(19) + kWindow + "SC 0, 16000, 0, 11000;" + kFrame +
           "VS 0;PA 2000, 1000;" + "PU;PA 2010, 1010;PA 2000, 1000;CI12,45;" + "PU;" + kHomeScale +
           "PU;PA0,0;PA0,0;";
}

// What row 3 of kTwoFiles sends.
std::string rowThree() {
    return kInit + "PU;PA17272,0;" + "PU;OC;" + change(4) + kWindow + "SC 15500,-500, 0, 11000;" +
           kFrame + "VS 0;PA 0, 0;" + "PU 1000, 500;PD 2000, 500;PU 1500, 1500;" +
           "PU;PA 1500, 1500;PD;PU;" + "PU;" +
           // The hole pass with D12, the first D-code of kind 7.
           "PU;OC;" + change(7) + kWindow + "SC 15500,-500, 0, 11000;" + kFrame +
           "VS 5;PA 1500, 1500;" + "PA 1500, 1500;PD;PU;" + kHomeScale + "PU;PA17272,0;PA0,0;";
}

TEST_F(KpxProgramTest, PlotsTwoFilesWithTheirOptionsInRowOrder) {
    const std::string received = plot(kTwoFiles + kEscape + "y");
    // The operator's wait: ten polls with a point waiting, then the point is read.
    const std::string rowOne =
        rowOneAfter("DP;" + std::string("OS;OS;OS;OS;OS;OS;OS;OS;OS;OS;") + "OD;");
    EXPECT_EQ(received, rowOne + rowThree());
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.standardOutput, summary("a.gbr, b.gbr", received));
}

// The board of kTwoFiles as kxd would list it in the folder "job": a.gbr on row 1 and
// b.gbr on row 3 with row 3's options of kTwoFiles, and an outline on no row.
const std::string kTwoFilesJob =
    "BOARD JOB 1\n"
    "# by hand, as kxd --board would write it\n"
    "board two\n"
    "layer top copper\n"
    "plot a.gbr\n"
    "translate a.gbr\n"
    "list 1\n"
    "layer bottom copper\n"
    "plot ./b.gbr\n"
    "list 3\n"
    "mirror yes\n"
    "x-offset 0.5\n"
    "hole-in-pad no\n"
    "quality normal\n"
    "wait no\n"
    "dcode-file 2\n"
    "date-format 10\n"
    "layer outline\n"
    "plot outline.gbr\n"
    "plot-time 3 s\n";

class KpxBoardJobTest : public KpxProgramTest {
  protected:
    void SetUp() override {
        KpxProgramTest::SetUp();
        std::filesystem::create_directory(folder.file("job"));
        folder.write("job/a.gbr", folder.read("a.gbr"));
        folder.write("job/b.gbr", folder.read("b.gbr"));
        folder.write("job/outline.gbr", "G54D10*X0Y0D02*X100Y0D01*M02*");
        folder.write("job/board.job", kTwoFilesJob);
    }

    BoardJob jobAsWritten() {
        BoardJob job;
        EXPECT_EQ(readBoardJob(folder.read("job/board.job"), "board.job", job), "");
        return job;
    }
};

TEST_F(KpxBoardJobTest, PlotsTheJobsListWithItsOptionsAndKeepsItInTheJob) {
    // The list as the job fills it; Enter is the operator's at the plotter for row 1.
    const std::string received = plot(kEscape + "y" + kEnter, 0, {"job/board.job"});
    EXPECT_EQ(received, rowOneAfter("DP;OD;") + rowThree());
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.standardOutput, summary("job/a.gbr, job/b.gbr", received));
    // The job is written again in its own form, holding the same list.
    BoardJob before;
    ASSERT_EQ(readBoardJob(kTwoFilesJob, "board.job", before), "");
    EXPECT_EQ(folder.read("job/board.job"), boardJobText(before));
}

TEST_F(KpxBoardJobTest, TheListTheOperatorChangedIsWhatTheNextRunStartsFrom) {
    // Row 3 emptied (Enter alone: "File not Found", a key); b.gbr typed into row 2,
    // with its start options, so it waits at the plotter; the outline on row 4.
    const std::string keys = kDown + kDown + kEnter + kEnter + "x" + kUp + kEnter + "job/b.gbr" +
                             kEnter + kDown + kDown + kEnter + "job/outline.gbr" + kEnter +
                             kEscape + "y" + kEnter + kEnter + kEnter;
    plot(keys, 0, {"job/board.job"});
    EXPECT_EQ(run.standardOutput.find("kpx: plotted job/a.gbr, job/b.gbr, job/outline.gbr: "), 0u)
        << run.standardOutput << run.standardError;
    const BoardJob job = jobAsWritten();
    ASSERT_EQ(job.layers.size(), 3u);
    EXPECT_EQ(job.layers[0].listRow, 1);
    const BoardLayer& bottom = job.layers[1];
    EXPECT_EQ(bottom.listRow, 2);
    EXPECT_EQ(bottom.plotFile, "./b.gbr");
    EXPECT_EQ(bottom.options.mirror, 0);
    EXPECT_EQ(bottom.options.dcodeFileNumber, 1);
    EXPECT_EQ(job.layers[2].listRow, 4);
    EXPECT_EQ(job.layers[2].plotTime, "3 s");
}

TEST_F(KpxBoardJobTest, NoAtTheQuestionLeavesTheJobAsItWas) {
    EXPECT_EQ(plot(kEscape + "n", 0, {"job/board.job"}), "");
    EXPECT_EQ(folder.read("job/board.job"), kTwoFilesJob);
}

struct BadJob {
    const char* name;
    std::vector<std::string> arguments;
    std::string text;  // of job/bad.job; "" for none
    int status;
    std::string reportPart;
};

void PrintTo(const BadJob& c, std::ostream* out) {
    *out << c.name;
}

class KpxBadJobTest : public KpxBoardJobTest, public testing::WithParamInterface<BadJob> {};

TEST_P(KpxBadJobTest, EndsBeforeAnythingIsDrawnOrSent) {
    const BadJob& c = GetParam();
    if (!c.text.empty()) folder.write("job/bad.job", c.text);
    EXPECT_EQ(plot(kEscape + "y", c.status, c.arguments), "");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(run.standardError.find(c.reportPart), std::string::npos) << run.standardError;
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
    EXPECT_EQ(folder.read("job/board.job"), kTwoFilesJob);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KpxBadJobTest,
    testing::Values(
        BadJob{"NotAJob",
               {"job/bad.job"},
               "plot a.gbr\n",
               1,
               "kpx: error 17: bad board job: \"job/bad.job\": job/bad.job:1: "},
        BadJob{"TwoOnARow",
               {"job/bad.job"},
               "BOARD JOB 1\nlayer top copper\nplot a.gbr\nlist 2\n"
               "layer outline\nplot b.gbr\nlist 2\n",
               1,
               "job/bad.job:7: row 2 of the list is given to two layers (the other on line 4)"},
        BadJob{"Missing",
               {"job/none.job"},
               "",
               1,
               "kpx: error 1: cannot open \"job/none.job\": No such file"},
        BadJob{"NotAJobsName", {"job/a.gbr"}, "", 2, "kpx: takes one board job"},
        BadJob{"TwoJobs", {"job/board.job", "job/board.job"}, "", 2, "kpx: takes one board job"}),
    [](const testing::TestParamInfo<BadJob>& info) { return info.param.name; });

TEST_F(KpxProgramTest, EmptyListOrNoAtTheQuestionSendsNothing) {
    // Nothing was plotted: there is nothing to say either.
    EXPECT_EQ(plot(kEscape + "y"), "");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(plot(kEnter + "a.gbr" + kEnter + kEscape + "n"), "");
    EXPECT_EQ(run.standardOutput, "");
}

TEST_F(KpxProgramTest, YesAtTheExitQuestionEndsAtOnce) {
    // Row 1 without the wait; ESC at the first block of the plot, then "Y".
    const std::string keys = kEnter + "a.gbr" + kEnter + kRight + kDown + kDown + kDown + kDown +
                             kDown + kEnter + kLeft + kEscape + "y" + kEscape + "y";
    const std::string received = plot(keys);
    EXPECT_EQ(received, kInit + "PU;PA0,0;");
    EXPECT_EQ(run.standardOutput, summary("a.gbr (stopped part way)", received));
}

TEST_F(KpxProgramTest, SkipGoesOnWithTheNextFile) {
    const std::string keys = kTwoFiles + kUp + kUp + kRight + kDown + kDown + kDown + kDown +
                             kDown + kEnter + kLeft + kEscape + "y" + kEscape + "s";
    const std::string received = plot(keys);
    // Row 1 goes straight to its end-of-file sequence; row 3 is plotted whole.
    const std::string rowOneEnd = kInit + "PU;PA0,0;" + "PU;" + kHomeScale + "PU;PA0,0;PA0,0;";
    ASSERT_GE(received.size(), rowOneEnd.size());
    EXPECT_EQ(received.substr(0, rowOneEnd.size()), rowOneEnd);
    EXPECT_NE(received.find("PU;PA17272,0;PU;OC;"), std::string::npos);
    const std::string rowThreeEnd = "PU;PA17272,0;PA0,0;";
    EXPECT_EQ(received.substr(received.size() - rowThreeEnd.size()), rowThreeEnd);
    EXPECT_EQ(run.standardOutput, summary("a.gbr (stopped part way), b.gbr", received));
}

struct KpxFault {
    const char* name;
    std::string settings;  // "": no kpx.inf at all
    std::string device;    // KPX_COM1
    std::string reportPart;
};

void PrintTo(const KpxFault& c, std::ostream* out) {
    *out << c.name;
}

class KpxFaultTest : public KpxProgramTest, public testing::WithParamInterface<KpxFault> {};

TEST_P(KpxFaultTest, EndsWithAClearReport) {
    std::filesystem::remove(folder.file("kpx.inf"));
    if (!GetParam().settings.empty()) folder.write("kpx.inf", GetParam().settings);
    const BinaryRun result =
        runBinary(kKpx, folder.path, kEscape + "y", {}, {"KPX_COM1=" + GetParam().device});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("kpx: error "), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find(GetParam().reportPart), std::string::npos)
        << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KpxFaultTest,
    testing::Values(KpxFault{"NoSettings", "", "/dev/null",
                             "cannot open \"kpx.inf\": No such file"},
                    KpxFault{"ShortSettings", "1,16000,11000,Title,1,2,3\r\n", "/dev/null",
                             "too few items in \"kpx.inf\": it holds 7 items, not 137"},
                    KpxFault{"NoDevice", settingsFile(), "/nonexistent/ttyUSB7",
                             "cannot open \"/nonexistent/ttyUSB7\""}),
    [](const testing::TestParamInfo<KpxFault>& info) { return info.param.name; });

TEST_F(KpxProgramTest, APlotterThatNeverAnswersEndsTheRunNamingTheDevice) {
    PtyPlotter plotter;
    const BinaryRun result =
        runBinary(kKpx, folder.path, kEnter + "a.gbr" + kEnter + kEscape + "y", {},
                  {"KPX_COM1=" + plotter.slavePath, "KPX_LINK_TIMEOUT_MS=300"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("the plotter does not answer on \"" + plotter.slavePath),
              std::string::npos)
        << result.standardError;
    // It asked for the point ("DP;" then "OS;") and waited in vain.
    EXPECT_EQ(plotter.readAvailable(50), kInit + "PU;PA0,0;DP;OS;");
}

// A plotter that answers only what the test says, read as it arrives.
struct AnsweringPlotter {
    // Answers each `question` (up to `times` of them) with `answer`, then goes quiet.
    AnsweringPlotter(std::string question, std::string answer, int times)
        : room([this, question, answer, times] {
              std::string got;
              int answered = 0;
              while (answered < times) {
                  const std::string more = plotter.read(1, 3000);
                  if (more.empty()) return;
                  got += more;
                  if (got.size() >= question.size() &&
                      got.compare(got.size() - question.size(), question.size(), question) == 0) {
                      plotter.answer(answer);
                      ++answered;
                  }
              }
          }) {}
    ~AnsweringPlotter() { room.join(); }
    PtyPlotter plotter;
    std::thread room;
};

TEST_F(KpxProgramTest, GarbageAnswersReadAsZeroAndTheJobGoesOn) {
    // The aperture change waits for "OC;": an answer of no numbers reads as 0, 0, 0.
    AnsweringPlotter room("OC;", "what?\r\nno,pen\r\n", 2);
    const std::string noWait = kRight + kDown + kDown + kDown + kDown + kDown + kEnter + kLeft;
    const BinaryRun result =
        runBinary(kKpx, folder.path, kEnter + "a.gbr" + kEnter + noWait + kEscape + "y", {},
                  {"KPX_COM1=" + room.plotter.slavePath, "KPX_LINK_TIMEOUT_MS=2000"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

TEST_F(KpxProgramTest, APointThatIsNeverSentEndsTheWait) {
    // Ten polls find the point waiting, but "OD;" gets no answer.
    AnsweringPlotter room("OS;", "20\r\n", 10);
    const BinaryRun result =
        runBinary(kKpx, folder.path, kEnter + "a.gbr" + kEnter + kEscape + "y", {},
                  {"KPX_COM1=" + room.plotter.slavePath, "KPX_LINK_TIMEOUT_MS=300"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("the plotter does not answer on"), std::string::npos)
        << result.standardError;
}

TEST_F(KpxProgramTest, AWaitAtThePlotterEndsWhenTheKeysHaveRunOut) {
    // The operator never enters the point, and the script's keys end at the film prompt:
    // no ENTER can come any more, so the wait ends with the report instead of polling.
    PlotterSim sim(folder, {"--point-delay", "600000", "--once"}, PLOTTER_SIM_PATH);
    const auto start = std::chrono::steady_clock::now();
    run = runBinary(kKpx, folder.path, kEnter + "a.gbr" + kEnter + kEscape + "y", {},
                    {"KPX_COM1=" + sim.linkPath}, 30);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("keyboard input ended (waiting at the plotter for the film)"),
              std::string::npos)
        << run.standardError;
    sim.waitForEnd(3000);
}

TEST_F(KpxProgramTest, DroppedBytesAreReportedWithTheFilmToCheck) {
    // A long run of tracks with no aperture change and no wait, so no answer is needed:
    // the plotter is switched off after the first bytes, every byte after that fails,
    // the plot goes on to its end, and kpx then says so.
    std::string tracks = "D01*";
    for (int n = 0; n < 3000; ++n)
        tracks += "X" + std::to_string(n % 1000) + "Y" + std::to_string(n) + "*";
    folder.write("c.gbr", tracks + "M02*");
    PtyPlotter plotter;
    std::thread plotterRoom([&] {
        plotter.read(100, 5000);
        plotter.closeMaster();
    });
    const std::string noWait = kRight + kDown + kDown + kDown + kDown + kDown + kEnter + kLeft;
    const BinaryRun result =
        runBinary(kKpx, folder.path, kEnter + "c.gbr" + kEnter + noWait + kEscape + "y", {},
                  {"KPX_COM1=" + plotter.slavePath, "KPX_LINK_TIMEOUT_MS=300"});
    plotterRoom.join();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("bytes were dropped on \"" + plotter.slavePath),
              std::string::npos)
        << result.standardError;
    EXPECT_NE(result.standardError.find("bytes could not be sent; check the film of c.gbr"),
              std::string::npos)
        << result.standardError;
    // What was plotted is said too, with the bytes the plotter took and those dropped,
    // the same count as in the report.
    const std::regex said("kpx: plotted c\\.gbr: ([0-9]+) bytes to " + plotter.slavePath +
                          ", ([1-9][0-9]*) dropped\n");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(result.standardOutput, parts, said)) << result.standardOutput;
    EXPECT_GT(std::stoll(parts[1]), 0);
    EXPECT_NE(result.standardError.find(": " + parts[2].str() + " bytes could not be sent"),
              std::string::npos)
        << result.standardError;
}

TEST_F(KpxProgramTest, AnArcAfterAMoveIsOnTheFilm) {
    // The quarter circle from (100, 100) to (110, 110) about (110, 100), in mils.
    folder.write("arc.gbr", "G75*G54D10*X1000Y1000D02*G02X1100Y1100I100J0D01*M02*");
    const std::string noWait = kRight + kDown + kDown + kDown + kDown + kDown + kEnter + kDown +
                               kDown + "+" + kLeft;  // and divisor 10
    plotWithFilm(kEnter + "arc.gbr" + kEnter + noWait + kEscape + "y");
    ASSERT_FALSE(HasFailure());
    const std::string film = folder.read("film.svg");
    EXPECT_NE(film.find("class=\"arc\""), std::string::npos) << film;
}

// How often `pattern` matches in `text`.
std::size_t count(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    return static_cast<std::size_t>(std::distance(
        std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

TEST_F(KpxProgramTest, TheDemoFilmShowsWhatThePlotterReceived) {
    for (const char* name : {"kpx.inf", "D_code.01", "top.gbr", "silk.gbr"}) {
        std::filesystem::copy_file(std::string(DEMO_FOLDER) + "/" + name, folder.file(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // top.gbr in row 1 and the overlay in row 2, both in 0.1 mil (divisor 10).
    const std::string divisorTen =
        kRight + kDown + kDown + kDown + kDown + kDown + kDown + kDown + "+" + kLeft;
    const std::string keys = kEnter + "top.gbr" + kEnter + divisorTen + kDown + kEnter +
                             "silk.gbr" + kEnter + divisorTen + kEscape + "y";
    const std::string capture = plotWithFilm(keys);
    ASSERT_FALSE(HasFailure());
    const std::string top = capture.substr(0, capture.find("DF;IN;", 1));
    const std::string overlay = capture.substr(top.size());
    const std::string topFilm = folder.read("film.svg");
    const std::string overlayFilm = folder.read("film-2.svg");

    // Every pen-down move is a stroke, every arc a path, every run of exposures at one
    // point a flash; the overlay's label is on the second sheet.
    EXPECT_EQ(count(topFilm, "class=\"track\""), count(top, "PD[- 0-9]"));
    EXPECT_EQ(count(topFilm, "class=\"arc\""), count(top, "AA"));
    EXPECT_EQ(count(topFilm, "class=\"flash\""), count(top, "(PD;)+PU;"));
    // Eight tracks, and the arc's closing move to its exact end point.
    EXPECT_EQ(count(topFilm, "class=\"track\""), 9u);
    EXPECT_EQ(count(topFilm, "class=\"arc\""), 1u);
    EXPECT_EQ(count(topFilm, "class=\"flash\""), 7u);
    EXPECT_EQ(count(overlayFilm, "class=\"track\""), count(overlay, "PD[- 0-9]"));
    EXPECT_EQ(count(overlayFilm, "class=\"label\""), 1u);
    EXPECT_NE(overlayFilm.find(">PCB REV 1*</text>"), std::string::npos);
}

// The centres of the film's marks of one kind ("flash" or "hole"), in order.
std::vector<std::string> centres(const std::string& film, const std::string& kind) {
    std::vector<std::string> found;
    const std::regex mark("<circle class=\"" + kind + "\" cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(film.begin(), film.end(), mark);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Row 1 and row 2 both h.gbr with the hole pass, row 1 in "Final" quality, row 2 in
// "Normal". D12 is the hole aperture's D-code and flashes the pads of the plot too, so
// the hole pass starts with no aperture change.
TEST_F(KpxProgramTest, TheFilmShowsAHoleMarkOnEveryPadAndNowhereElse) {
    folder.write("h.gbr", "G54D12*X1000Y1000D03*X2000Y1000D03*M02*");
    const std::string holes = kRight + kDown + kDown + kDown + kEnter;
    const std::string keys = kEnter + "h.gbr" + kEnter + holes + kLeft + kDown + kEnter + "h.gbr" +
                             kEnter + holes + kDown + kEnter + kLeft + kEscape + "y";
    const std::string capture = plotWithFilm(keys);
    ASSERT_FALSE(HasFailure());
    const std::string final = capture.substr(0, capture.find("DF;IN;", 1));
    const std::string normal = capture.substr(final.size());
    // The streams are the ones meant: one aperture change each, the hole pass's marks
    // straight after the plot's end, approached from above and to the right only in
    // "Final" quality.
    for (const std::string& stream : {final, normal}) {
        EXPECT_EQ(count(stream, "\x07\x07\x07\x07\x01\x07;"), 1u);
        EXPECT_NE(stream.find("PD;PU;PU;PA 1000, 1000;PD;PU;PA 2000, 1000;PD;PU;IP0,0,"),
                  std::string::npos)
            << stream;
    }
    EXPECT_EQ(count(final, "PA 1010, 1010;PA 1000, 1000;PD;PU;"), 1u);
    EXPECT_EQ(count(normal, "PA 1010, 1010;"), 0u);
    for (const char* sheet : {"film.svg", "film-2.svg"}) {
        const std::string film = folder.read(sheet);
        EXPECT_EQ(centres(film, "flash").size(), 2u) << sheet << "\n" << film;
        EXPECT_EQ(centres(film, "hole"), centres(film, "flash")) << sheet << "\n" << film;
    }
}

// The demo's top copper with the hole pass: its pads flashed with three apertures,
// then a hole mark on each with the hole aperture (D16), after an aperture change.
TEST_F(KpxProgramTest, TheDemoFilmWithHolesMarksEachPadOnce) {
    for (const char* name : {"kpx.inf", "D_code.01", "top.gbr"}) {
        std::filesystem::copy_file(std::string(DEMO_FOLDER) + "/" + name, folder.file(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string keys = kEnter + "top.gbr" + kEnter + kRight + kDown + kDown + kDown + kEnter +
                             kDown + kDown + kDown + kDown + "+" + kLeft + kEscape + "y";
    plotWithFilm(keys);
    ASSERT_FALSE(HasFailure());
    const std::string film = folder.read("film.svg");
    const std::vector<std::string> pads = centres(film, "flash");
    const std::vector<std::string> holes = centres(film, "hole");
    ASSERT_EQ(pads.size(), 7u) << film;
    ASSERT_EQ(holes.size(), 7u) << film;
    // Each aperture is shifted by its own offsets (up to 5 units here): each hole mark
    // lies within that of one pad, and no two on the same one.
    std::vector<bool> marked(pads.size(), false);
    for (const std::string& hole : holes) {
        const double x = std::stod(hole), y = std::stod(hole.substr(hole.find(' ')));
        std::size_t near = pads.size();
        for (std::size_t k = 0; k < pads.size(); ++k) {
            const std::string& pad = pads[k];
            if (std::hypot(std::stod(pad) - x, std::stod(pad.substr(pad.find(' '))) - y) <= 10) {
                near = k;
            }
        }
        ASSERT_LT(near, pads.size()) << "no pad under the hole mark at " << hole;
        EXPECT_FALSE(marked[near]) << pads[near];
        marked[near] = true;
    }
}

}  // namespace
