// plotter-sim run whole: started on a link path in a temporary folder, spoken to over
// that path as kpx does, and looked at through its answers, capture file and film.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plot/plotter_link.h"
#include "tests/support/plotter_sim_process.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kApertureChange12("\x07\x07\x07\x07\x01\x0c;", 7);

// The driver's end of the link, opened as kpx opens it.
struct DriverEnd {
    explicit DriverEnd(const std::string& path)
        : fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~DriverEnd() { close(); }
    DriverEnd(const DriverEnd&) = delete;
    DriverEnd& operator=(const DriverEnd&) = delete;

    void send(const std::string& bytes) {
        sent += bytes;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // One answer line, up to and including its CR LF ("" when none comes in time).
    std::string answerLine(int timeoutMs = 2000) {
        std::string line;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.find("\r\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd watch{fd, POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0) continue;
            char byte;
            if (::read(fd, &byte, 1) == 1) line += byte;
        }
        return line;
    }

    std::string ask(const std::string& command) {
        send(command);
        return answerLine();
    }

    int status(const std::string& command = "OS;") {
        const std::string line = ask(command);
        return line.empty() ? -1 : std::stoi(line);
    }

    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    int fd = -1;
    std::string sent;
};

TEST(PlotterSimTest, AnswersTheDriverAndRecordsEveryByte) {
    TempFolder folder;
    ASSERT_EQ(::symlink("/dev/pts/no-such-plotter", folder.file("plotter").c_str()), 0);
    PlotterSim sim(folder, {"--capture", folder.file("capture.bin"), "--once"});
    ASSERT_EQ(sim.readyLine, "plotter-sim: listening on " + sim.linkPath + "\n");
    {
        DriverEnd driver(sim.linkPath);  // the stale link was replaced
        ASSERT_GE(driver.fd, 0);
        driver.send("DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;");
        EXPECT_EQ(driver.ask("PU;PA 100, 200;OC;"), "100,200,0\r\n");
        EXPECT_EQ(driver.status() & 4, 0);  // no point asked for
        driver.send("DP;");
        EXPECT_EQ(driver.status() & 4, 4);
        EXPECT_EQ(driver.status() & 4, 4);  // it waits until it is read
        EXPECT_EQ(driver.ask("OD;"), "100,200,0\r\n");
        EXPECT_EQ(driver.status() & 4, 0);
        // The class byte 12 is not text, and a label's letters are not commands.
        driver.send(kApertureChange12);
        EXPECT_EQ(driver.ask("PD 300, 200;OC;"), "300,200,1\r\n");
        driver.send(std::string("LBOC;OS;") + '\x03' + ";");
        EXPECT_EQ(driver.ask("PU;OC;"), "300,200,0\r\n");
        EXPECT_EQ(driver.answerLine(300), "");  // nothing more came
        driver.close();
        EXPECT_EQ(sim.waitForEnd(), 0);
        EXPECT_EQ(folder.read("capture.bin"), driver.sent);
        EXPECT_NE(folder.read("plotter-sim.err").find(" 0 not understood"), std::string::npos)
            << folder.read("plotter-sim.err");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.linkPath)));
}

TEST(PlotterSimTest, APointDelayKeepsThePointBackForAWhile) {
    TempFolder folder;
    PlotterSim sim(folder, {"--point-delay", "300", "--once"});
    DriverEnd driver(sim.linkPath);
    ASSERT_GE(driver.fd, 0);
    driver.send("IN;DP;");
    EXPECT_EQ(driver.status() & 4, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(driver.status() & 4, 4);
}

TEST(PlotterSimTest, TheDriversLinkReadsItsAnswers) {
    TempFolder folder;
    PlotterSim sim(folder, {"--capture", folder.file("capture.bin"), "--once"});
    {
        PlotterLink link = openPlotterDevice(sim.linkPath);
        sendCommand(link, "DF;IN;IM;PU;PA 1250, 300;");
        sendCommand(link, kApertureChange12);
        sendCommand(link, "PU;OC;");
        EXPECT_EQ(readNumber(link), 1250);
        EXPECT_EQ(readNumber(link), 300);
        EXPECT_EQ(readNumber(link), 0);
        sendCommand(link, "PU;PA0,0;");
    }
    EXPECT_EQ(sim.waitForEnd(), 0);
    EXPECT_EQ(folder.read("capture.bin"),
              "DF;IN;IM;PU;PA 1250, 300;" + kApertureChange12 + "PU;OC;PU;PA0,0;");
}

TEST(PlotterSimTest, ServesOneSessionAfterAnotherUntilStopped) {
    TempFolder folder;
    PlotterSim sim(folder, {"--svg", folder.file("film.svg")});
    for (const char* position : {"1000, 1000", "2000, 500"}) {
        DriverEnd driver(sim.linkPath);
        ASSERT_GE(driver.fd, 0);
        // Each session is a fresh film on a plotter that starts at its origin.
        EXPECT_EQ(driver.ask("OC;"), "0,0,0\r\n");
        driver.send(std::string("PD ") + position + ";");
        EXPECT_EQ(driver.ask("PU;OC;"),
                  std::regex_replace(position, std::regex(" "), "") + ",0\r\n");
        driver.close();
        // The film of the session is drawn once the link is closed.
        const std::string line = std::string("x1=\"0\" y1=\"0\" x2=\"") +
                                 std::regex_replace(position, std::regex(", "), "\" y2=\"") + "\"";
        std::string film;
        for (int k = 0; k < 200 && film.find(line) == std::string::npos; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            film = folder.read("film.svg");
        }
        EXPECT_NE(film.find(line), std::string::npos) << film;
    }
    EXPECT_EQ(sim.waitForEnd(300), -1);  // still serving
    ::kill(sim.pid, SIGTERM);
    EXPECT_EQ(sim.waitForEnd(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.linkPath)));
}

TEST(PlotterSimTest, DrawsTheExposedFilm) {
    TempFolder folder;
    PlotterSim sim(folder, {"--svg", folder.file("film.svg"), "--once"});
    {
        DriverEnd driver(sim.linkPath);
        ASSERT_GE(driver.fd, 0);
        driver.send("DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;");
        driver.send(kApertureChange12);
        // A square of tracks, then a clockwise quarter arc from below its centre.
        driver.send("PU 1000, 1000;PD 2000, 1000;PD 2000, 2000;PD 1000, 2000;PD 1000, 1000;");
        driver.send("PU 3000, 1000;PD 3000, 1000;AA 3000, 2000, 90;PU;");
        driver.send("PA 5000, 5000;CI 50, 30;SI0.282,0.212;");
        driver.send(std::string("LBA<B*") + '\x03' + ";");
        driver.send("PU;PA 6000, 6000;PD;PD;PD;PU;");
        // A mirrored user scale of mils with the aperture's offsets, as the driver sets it.
        driver.send(kApertureChange12);
        driver.send("IP 346, 303, 16918, 11583;SC 16000, 0, 0, 11000;PU 0, 0;PD 1000, 0;PU;");
        // The hole pass: the hole aperture, then one mark, then the plotter sent home.
        driver.send("PU;PU;OC;" + std::string("\x07\x07\x07\x07\x01\x07;", 7) +
                    "IP0,0,17272,11880;SC0,17272,0,11880;PA 6000, 6000;PA 7000, 7000;PD;PU;");
        driver.send("IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;PA0,0;");
    }
    ASSERT_EQ(sim.waitForEnd(), 0);
    const std::string film = folder.read("film.svg");
    const auto has = [&](const std::string& element) {
        return film.find(element) != std::string::npos;
    };
    // The view frames what was exposed, within the film: here from the square at
    // (1000, 1000) to the mirrored track near the film's right edge.
    std::smatch view;
    ASSERT_TRUE(std::regex_search(
        film, view, std::regex("viewBox=\"([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\"")));
    const double left = std::stod(view[1]), top = std::stod(view[2]);
    const double right = left + std::stod(view[3]), bottom = top + std::stod(view[4]);
    EXPECT_GE(left, 0);
    EXPECT_LE(right, 17272);
    EXPECT_LT(left, 1000 - 60);
    EXPECT_GT(right, 16918);
    EXPECT_LT(top, 11880 - 7000);  // the hole mark at (7000, 7000), y up
    EXPECT_GT(bottom, 11880 - 1000);
    EXPECT_GT(top, 0);
    EXPECT_TRUE(has("<rect class=\"film\" x=\"0\" y=\"0\" width=\"17272\" height=\"11880\""));
    EXPECT_TRUE(has("<g transform=\"matrix(1 0 0 -1 0 11880)\""));
    for (const char* track : {"x1=\"1000\" y1=\"1000\" x2=\"2000\" y2=\"1000\"",
                              "x1=\"2000\" y1=\"1000\" x2=\"2000\" y2=\"2000\"",
                              "x1=\"2000\" y1=\"2000\" x2=\"1000\" y2=\"2000\"",
                              "x1=\"1000\" y1=\"2000\" x2=\"1000\" y2=\"1000\""}) {
        EXPECT_TRUE(has(std::string("<line class=\"track\" ") + track + " stroke-width=\"120\""))
            << track;
    }
    // Clockwise from the bottom of the circle round to its left: every point on the
    // circle, none to the right of the centre, the last one at (2000, 2000).
    std::smatch arc;
    ASSERT_TRUE(
        std::regex_search(film, arc, std::regex("<path class=\"arc\" d=\"M3000 1000([^\"]*)\"")))
        << film;
    const std::string points = arc[1];
    std::vector<std::pair<double, double>> path;
    const std::regex point(" L([-0-9.]+) ([-0-9.]+)");
    for (auto it = std::sregex_iterator(points.begin(), points.end(), point);
         it != std::sregex_iterator(); ++it) {
        path.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    ASSERT_GE(path.size(), 10u);
    for (const auto& [x, y] : path) {
        EXPECT_NEAR(std::hypot(x - 3000, y - 2000), 1000, 0.02) << x << " " << y;
        EXPECT_LE(x, 3000);
        EXPECT_LE(y, 2000);
    }
    EXPECT_EQ(path.back(), std::make_pair(2000.0, 2000.0));
    EXPECT_TRUE(has("<circle class=\"circle\" cx=\"5000\" cy=\"5000\" r=\"50\""));
    // SI0.282,0.212: 112.8 by 84.8 units, one character every 169.2.
    EXPECT_TRUE(
        has("transform=\"translate(5000 5000) scale(1 -1) rotate(0) scale(2.3943 1)\" "
            "font-size=\"117.78\" data-character-size=\"112.8 84.8\""))
        << film;
    EXPECT_TRUE(has(">A&lt;B*</text>"));
    EXPECT_TRUE(has("<circle class=\"flash\" cx=\"6000\" cy=\"6000\" r=\"60\""));
    EXPECT_TRUE(has("data-exposures=\"3\""));
    EXPECT_TRUE(has("<circle class=\"hole\" cx=\"7000\" cy=\"7000\""));
    EXPECT_EQ(film.find("class=\"hole\" cx=\"6000\""), std::string::npos);
    // User (0, 0) lies at the right-hand scaling point, 1000 mils go leftwards.
    EXPECT_TRUE(has("<line class=\"track\" x1=\"16918\" y1=\"303\" x2=\"15882.25\" y2=\"303\""))
        << film;
}

TEST(PlotterSimTest, EachPlotFileGetsASheetOfItsOwn) {
    TempFolder folder;
    PlotterSim sim(folder, {"--svg", folder.file("film.svg"), "--once"});
    {
        DriverEnd driver(sim.linkPath);
        ASSERT_GE(driver.fd, 0);
        // The first IN finds the sheet unexposed and keeps it; each later one starts a
        // new sheet once the last was exposed.
        driver.send("DF;IN;PU 10, 10;PD 500, 10;PU;DF;IN;PU 20, 20;PD 20, 600;PU;DF;IN;PU 5, 5;");
    }
    ASSERT_EQ(sim.waitForEnd(), 0);
    const std::string first = folder.read("film.svg");
    const std::string second = folder.read("film-2.svg");
    EXPECT_NE(first.find("x1=\"10\" y1=\"10\" x2=\"500\" y2=\"10\""), std::string::npos) << first;
    EXPECT_EQ(first.find("y2=\"600\""), std::string::npos);
    EXPECT_NE(second.find("x1=\"20\" y1=\"20\" x2=\"20\" y2=\"600\""), std::string::npos) << second;
    EXPECT_TRUE(folder.exists("film-3.svg"));  // the third file's sheet, left unexposed
    EXPECT_EQ(folder.read("film-3.svg").find("class=\"track\""), std::string::npos);
}

TEST(PlotterSimTest, RefusesToReplaceAFileAndExplainsItsUse) {
    TempFolder folder;
    folder.write("plotter", "notes");
    const BinaryRun refused =
        runBinary(PLOTTER_SIM_PATH, folder.path, "", {folder.file("plotter")}, {}, 10);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.standardError.find("refusing to replace"), std::string::npos);
    EXPECT_EQ(folder.read("plotter"), "notes");

    const BinaryRun help = runBinary(PLOTTER_SIM_PATH, folder.path, "", {"--help"}, {}, 10);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.standardOutput.find("--point-delay MS"), std::string::npos);
    EXPECT_NE(help.standardOutput.find("--baud N"), std::string::npos);
    EXPECT_NE(help.standardOutput.find("--wheel FILE"), std::string::npos);
    EXPECT_NE(help.standardOutput.find("--version"), std::string::npos);
    EXPECT_EQ(runBinary(PLOTTER_SIM_PATH, folder.path, "", {"--speed"}, {}, 10).exitStatus, 2);
    for (const char* baud : {"0", "-2400", "fast", "2400x"}) {
        const BinaryRun refusedBaud = runBinary(PLOTTER_SIM_PATH, folder.path, "",
                                                {folder.file("plotter"), "--baud", baud}, {}, 10);
        EXPECT_EQ(refusedBaud.exitStatus, 2) << baud;
        EXPECT_NE(refusedBaud.standardError.find("--baud takes a rate"), std::string::npos) << baud;
    }
}

// A wheel file that cannot be read, or says what no wheel can, is a usage error that
// names the file (and the line).
TEST(PlotterSimTest, AWheelFileItCannotUseIsAUsageError) {
    TempFolder folder;
    folder.write("wheel.txt", "1 round 5\n2 oval 8\n");
    struct Case {
        std::string file;
        std::string named;
    };
    for (const Case& c : std::vector<Case>{
             {folder.file("wheel.txt"), folder.file("wheel.txt") + ":2: unknown shape \"oval\""},
             {folder.file("missing.txt"),
              "cannot read the wheel file " + folder.file("missing.txt")},
         }) {
        const BinaryRun refused = runBinary(PLOTTER_SIM_PATH, folder.path, "",
                                            {folder.file("plotter"), "--wheel", c.file}, {}, 10);
        EXPECT_EQ(refused.exitStatus, 2) << c.file;
        EXPECT_NE(refused.standardError.find("plotter-sim: " + c.named), std::string::npos)
            << refused.standardError;
        EXPECT_FALSE(folder.exists("plotter"));
    }
}

TEST(PlotterSimTest, PrintsTheProjectsVersion) {
    TempFolder folder;
    const BinaryRun version = runBinary(PLOTTER_SIM_PATH, folder.path, "", {"--version"}, {}, 10);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, std::string("plotter-sim ") + KPX_VERSION + "\n");
}

// "PU;OC;", 300 bytes of pen-ups, a move and "OC;": at 2400 baud, 240 bytes a second,
// the first answer comes at once and the second once the line has carried all 319.
TEST(PlotterSimTest, ABaudRateSetsThePaceOfTheLine) {
    struct Case {
        std::vector<std::string> options;
        double atLeast, atMost;  // seconds from sending to the second answer
    };
    const double carried = 319.0 / 240;
    for (const Case& c :
         {Case{{"--baud", "2400"}, carried * 0.9, carried + 2.5}, Case{{}, 0, carried * 0.5}}) {
        TempFolder folder;
        std::vector<std::string> options{"--capture", folder.file("capture.bin"), "--once"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        PlotterSim sim(folder, options);
        DriverEnd driver(sim.linkPath);
        ASSERT_GE(driver.fd, 0);
        std::string penUps;
        for (int k = 0; k < 100; ++k)
            penUps += "PU;";
        const auto sent = std::chrono::steady_clock::now();
        driver.send("PU;OC;" + penUps + "PA 10, 20;OC;");
        const auto seconds = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        };
        EXPECT_EQ(driver.answerLine(5000), "0,0,0\r\n");
        EXPECT_LT(seconds(), 0.3) << "the first answer waited for the rest of the stream";
        EXPECT_EQ(driver.answerLine(10000), "10,20,0\r\n");
        const double taken = seconds();
        EXPECT_GE(taken, c.atLeast);
        EXPECT_LE(taken, c.atMost);
        driver.close();
        EXPECT_EQ(sim.waitForEnd(), 0);
        EXPECT_EQ(folder.read("capture.bin"), driver.sent);
    }
}

}  // namespace
