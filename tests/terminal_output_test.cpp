// The screen as the operator's terminal shows it. screen_probe draws through the
// terminal layer on a pseudo terminal; the bytes that reach the terminal are read
// from the other side and shown by a small emulator (tests/support/vt_screen.h).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_report.h"
#include "platform/screen.h"
#include "tests/support/vt_screen.h"

extern char** environ;

namespace {

constexpr auto kPatience = std::chrono::seconds(20);
constexpr std::size_t kReportSize = 1 + 3 * kScreenRows * kScreenColumns;

// The text palette as the terminal shows it: the colour's index among the ANSI
// colours (30-37 and 90-97 for foregrounds, 40-47 for backgrounds), and its exact
// value where the terminal announces 24-bit colour.
struct ShownColour {
    int ansi;
    std::uint32_t rgb;
};
constexpr ShownColour kPalette[16] = {
    {0, 0x000000}, {4, 0x0000AA},  {2, 0x00AA00},  {6, 0x00AAAA},   // black, blue, green, cyan
    {1, 0xAA0000}, {5, 0xAA00AA},  {3, 0xAA5500},  {7, 0xAAAAAA},   // red, magenta, brown, grey
    {8, 0x555555}, {12, 0x5555FF}, {10, 0x55FF55}, {14, 0x55FFFF},  // the bright ones
    {9, 0xFF5555}, {13, 0xFF55FF}, {11, 0xFFFF55}, {15, 0xFFFFFF},
};

VtColour shownColour(int colour, bool trueColour) {
    return trueColour ? vtRgb(kPalette[colour].rgb) : vtPalette(kPalette[colour].ansi);
}

std::string escaped(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string describe(const VtColour& colour) {
    char text[32];
    switch (colour.kind) {
        case VtColour::Kind::kDefault:
            return "default";
        case VtColour::Kind::kPalette:
            std::snprintf(text, sizeof text, "palette %u", static_cast<unsigned>(colour.value));
            return text;
        case VtColour::Kind::kRgb:
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour.value));
            return text;
    }
    return "?";
}

std::string describe(const VtCell& cell) {
    char glyph[16];
    std::snprintf(glyph, sizeof glyph, "U+%04X", static_cast<unsigned>(cell.glyph));
    return std::string(glyph) + " in " + describe(cell.foreground) + " on " +
           describe(cell.background);
}

// Every cell of the terminal against the model: its code-page-437 glyph and colours.
testing::AssertionResult showsModel(const VtScreen& vt, const Screen& model, bool trueColour) {
    int wrong = 0;
    std::string detail;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell cell = cellAt(model, row, column);
            const VtCell expected{unicodeOf(cell.character),
                                  shownColour(cell.foreground & 15, trueColour),
                                  shownColour(cell.background & 7, trueColour)};
            const VtCell& shown = vtCellAt(vt, row, column);
            if (shown == expected) continue;
            if (++wrong <= 5) {
                detail += "\n  (" + std::to_string(row) + ", " + std::to_string(column) +
                          ") shows " + describe(shown) + ", the model " + describe(expected);
            }
        }
    }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " cells differ from the model:" << detail;
}

struct ProbeTerminal {
    unsigned short rows = 25;
    unsigned short columns = 80;
    bool trueColour = false;
};

// One run of screen_probe on a fresh pseudo terminal. The test side keeps the slave
// open too, to read its modes before, during and after the run.
struct ProbeRun {
    ProbeRun(const std::string& mode, const ProbeTerminal& terminal)
        : trueColour(terminal.trueColour) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            fail("opening a pseudo terminal");
        }
        const std::string slaveName = ::ptsname(master);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0 || ::tcgetattr(slave, &before) != 0) fail("opening " + slaveName);
        const winsize size{terminal.rows, terminal.columns, 0, 0};
        if (::ioctl(master, TIOCSWINSZ, &size) != 0) fail("setting the window size");
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) fail("making the report pipe");
        reports = pipeEnds[0];

        // Everything the child needs is made before fork: after it, only plain calls.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with("TERM=") || text.starts_with("COLORTERM=")) continue;
            environment.emplace_back(text);
        }
        environment.emplace_back("TERM=xterm-256color");
        if (terminal.trueColour) environment.emplace_back("COLORTERM=truecolor");
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = SCREEN_PROBE_PATH;
        std::string modeArgument = mode;
        char* argv[] = {path.data(), modeArgument.data(), nullptr};

        pid = ::fork();
        if (pid < 0) fail("starting screen_probe");
        if (pid == 0) {
            ::setsid();
            // A session leader without a terminal makes the first one it opens its own.
            const int tty = ::open(slaveName.c_str(), O_RDWR);
            ::ioctl(tty, TIOCSCTTY, 0);
            const int ttyCopy = ::fcntl(tty, F_DUPFD_CLOEXEC, 10);
            const int reportCopy = ::fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10);
            ::dup2(ttyCopy, 0);
            ::dup2(ttyCopy, 1);
            ::dup2(ttyCopy, 2);
            ::dup2(reportCopy, 3);
            if (tty > 3) ::close(tty);
            for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) {
                ::signal(signalNumber, SIG_DFL);
            }
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
    }

    ~ProbeRun() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (const int fd : {master, slave, reports}) {
            if (fd >= 0) ::close(fd);
        }
    }

    ProbeRun(const ProbeRun&) = delete;
    ProbeRun& operator=(const ProbeRun&) = delete;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + std::strerror(errno) + "; the terminal got \"" +
                                 escaped(output) + "\"");
    }

    // Takes whatever the terminal has got so far.
    void readTerminal() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            const std::string_view bytes(buffer, static_cast<std::size_t>(got));
            output += bytes;
            step += bytes;
            feedVtScreen(vt, bytes);
        }
    }

    int millisecondsLeft(std::chrono::steady_clock::time_point deadline) const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }

    // Waits until the probe has flushed and reported; `step` then holds exactly the
    // bytes it sent to the terminal since the last report, and `model` its screen.
    void awaitReport() {
        step.clear();
        std::string message;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (message.size() < kReportSize) {
            const int left = millisecondsLeft(deadline);
            if (left == 0) fail("screen_probe did not report");
            pollfd ready[2] = {{master, POLLIN, 0}, {reports, POLLIN, 0}};
            if (::poll(ready, 2, left) < 0 && errno != EINTR) fail("waiting for screen_probe");
            if (ready[0].revents != 0) readTerminal();
            if (ready[1].revents != 0) {
                char buffer[8192];
                const std::size_t wanted = std::min(sizeof buffer, kReportSize - message.size());
                const ssize_t got = ::read(reports, buffer, wanted);
                if (got == 0) fail("screen_probe ended before its report");
                if (got > 0) message.append(buffer, static_cast<std::size_t>(got));
            }
        }
        // The probe wrote to the terminal before it reported, so all of it can be read.
        readTerminal();
        if (message[0] != 'R') fail("screen_probe sent a broken report");
        for (std::size_t at = 0; at < model.cells.size(); ++at) {
            model.cells[at] = {static_cast<std::uint8_t>(message[1 + 3 * at]),
                               static_cast<std::uint8_t>(message[2 + 3 * at]),
                               static_cast<std::uint8_t>(message[3 + 3 * at])};
        }
    }

    // Types on the terminal's keyboard.
    void type(char key) {
        if (::write(master, &key, 1) != 1) fail("typing on the terminal");
    }

    // The next step of the probe: a key, then its report.
    void nextStep() {
        type('n');
        awaitReport();
    }

    // As a terminal window does when it is resized; the kernel then signals the
    // terminal's foreground process with SIGWINCH.
    void resize(unsigned short rows, unsigned short columns) {
        const winsize size{rows, columns, 0, 0};
        if (::ioctl(master, TIOCSWINSZ, &size) != 0) fail("resizing the terminal");
    }

    // The probe's wait status once it has ended.
    int awaitEnd() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            readTerminal();
            int status = 0;
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid) {
                pid = -1;
                readTerminal();
                return status;
            }
            if (ended < 0) fail("waiting for screen_probe to end");
            if (millisecondsLeft(deadline) == 0) fail("screen_probe did not end");
            pollfd ready{master, POLLIN, 0};
            ::poll(&ready, 1, 10);
        }
    }

    termios slaveModes() const {
        termios modes{};
        if (::tcgetattr(slave, &modes) != 0) fail("reading the terminal's modes");
        return modes;
    }

    int master = -1;
    int slave = -1;
    int reports = -1;
    pid_t pid = -1;
    bool trueColour = false;
    termios before{};
    VtScreen vt;
    std::string output;  // every byte the terminal got
    std::string step;    // the bytes of the last step
    Screen model;        // the screen of the last report
};

// Takes a probe through its three drawing steps and the key that ends it.
void runToTheEnd(ProbeRun& run) {
    run.nextStep();
    run.nextStep();
    run.type('n');
}

// What screen_probe draws (its file describes the steps).
constexpr int kChangeRow = 7;
constexpr int kChangeColumn = 10;
constexpr int kDataRow = 10;
constexpr int kDataColumn = 8;
constexpr int kPaletteRow = 12;
constexpr int kPaletteColumn = 8;

struct ColourCase {
    const char* name;
    bool trueColour;
};

void PrintTo(const ColourCase& colours, std::ostream* out) {
    *out << colours.name;
}

class TerminalFrameTest : public testing::TestWithParam<ColourCase> {};

TEST_P(TerminalFrameTest, ShowsEveryCellOfTheModel) {
    const bool trueColour = GetParam().trueColour;
    ProbeRun run("end", {25, 80, trueColour});
    run.awaitReport();

    EXPECT_TRUE(run.vt.alternateScreen);
    EXPECT_FALSE(run.vt.cursorVisible);
    EXPECT_TRUE(showsModel(run.vt, run.model, trueColour));
    EXPECT_EQ(run.vt.printed, kScreenRows * kScreenColumns);

    // The frame as the operator sees it, checked by hand as well as against the report.
    const VtColour blue = shownColour(1, trueColour);
    const VtColour lightGrey = shownColour(7, trueColour);
    std::string line;
    for (int i = 0; i < 39; ++i) {
        line += "─";
    }
    EXPECT_EQ(vtTextAt(run.vt, 3, 5, 41), "┌" + line + "┐");
    EXPECT_EQ(vtTextAt(run.vt, 9, 5, 41), "└" + line + "┘");
    for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(vtTextAt(run.vt, row, 5, 1), "│") << row;
        EXPECT_EQ(vtTextAt(run.vt, row, 45, 1), "│") << row;
    }
    EXPECT_EQ(vtCellAt(run.vt, 9, 5), (VtCell{U'└', blue, lightGrey}));
    EXPECT_EQ(vtTextAt(run.vt, 5, 8, 17), "Plot file TOP.GBR");
    EXPECT_EQ(vtCellAt(run.vt, 5, 8), (VtCell{U'P', shownColour(4, trueColour), lightGrey}));
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(vtCellAt(run.vt, kPaletteRow, kPaletteColumn + 2 * colour),
                  (VtCell{U'■', shownColour(colour, trueColour),
                          shownColour((15 - colour) & 7, trueColour)}))
            << "colour " << colour;
    }
    // The last cell of the screen is drawn, and the screen did not move up for it.
    EXPECT_EQ(vtCellAt(run.vt, 25, 80),
              (VtCell{U'▒', shownColour(15, trueColour), shownColour(3, trueColour)}));
    EXPECT_EQ(run.vt.scrolls, 0);
    EXPECT_EQ(escaped(run.vt.rawControls), "");
    EXPECT_TRUE(run.vt.unknownSequences.empty()) << escaped(run.vt.unknownSequences.front());

    // The keyboard is raw meanwhile: keys one by one, unechoed, CR as CR, Ctrl-C live.
    const termios modes = run.slaveModes();
    EXPECT_EQ(modes.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
    EXPECT_NE(modes.c_lflag & ISIG, 0u);
    EXPECT_EQ(modes.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
    EXPECT_EQ(modes.c_cc[VMIN], 1);
    EXPECT_EQ(modes.c_cc[VTIME], 0);

    runToTheEnd(run);
    const int status = run.awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Colours, TerminalFrameTest,
                         testing::Values(ColourCase{"SixteenColours", false},
                                         ColourCase{"TrueColour", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalOutputTest, SecondFlushSendsOnlyTheChangedCell) {
    ProbeRun run("end", {});
    run.awaitReport();
    const int printedBefore = run.vt.printed;

    run.nextStep();
    EXPECT_EQ(run.vt.printed - printedBefore, 1) << escaped(run.step);
    EXPECT_LT(run.step.size(), 40u) << escaped(run.step);
    EXPECT_NE(run.step.find("█"), std::string::npos) << escaped(run.step);
    EXPECT_EQ(run.step.find("─"), std::string::npos) << escaped(run.step);
    EXPECT_EQ(vtCellAt(run.vt, kChangeRow, kChangeColumn),
              (VtCell{U'█', shownColour(12, false), shownColour(7, false)}));
    EXPECT_TRUE(showsModel(run.vt, run.model, false));

    run.nextStep();
    run.type('n');
    EXPECT_EQ(run.awaitEnd(), 0);
}

TEST(TerminalOutputTest, ControlBytesFromDataShowAsTheirPictures) {
    ProbeRun run("end", {});
    run.awaitReport();
    run.nextStep();
    const int printedBefore = run.vt.printed;

    // ESC [ 2 J BEL CR LF DEL, written as data.
    run.nextStep();
    EXPECT_EQ(vtTextAt(run.vt, kDataRow, kDataColumn, 8), "←[2J•♪◙⌂");
    EXPECT_EQ(run.vt.printed - printedBefore, 8);
    for (const char control : {'\x07', '\x0d', '\x0a', '\x7f'}) {
        EXPECT_EQ(run.step.find(control), std::string::npos)
            << escaped(std::string(1, control)) << " in " << escaped(run.step);
    }
    EXPECT_EQ(run.step.find("\x1b[2J"), std::string::npos) << escaped(run.step);
    EXPECT_EQ(run.vt.bells, 0);
    EXPECT_EQ(escaped(run.vt.rawControls), "");
    EXPECT_TRUE(run.vt.unknownSequences.empty()) << escaped(run.vt.unknownSequences.front());
    // Nothing was cleared or moved: the whole frame is still as the model.
    EXPECT_TRUE(showsModel(run.vt, run.model, false));

    run.type('n');
    EXPECT_EQ(run.awaitEnd(), 0);
}

struct EndCase {
    const char* name;
    const char* mode;
    int signalNumber;  // 0: the probe ends by itself
    char typed;        // a key that raises the signal through the terminal, or 0: kill()
    int exitStatus;
};

void PrintTo(const EndCase& end, std::ostream* out) {
    *out << end.name;
}

class TerminalGivenBackTest : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalGivenBackTest, LeavesTheTerminalAsItWas) {
    const EndCase& end = GetParam();
    ProbeRun run(end.mode, {});
    ASSERT_NE(run.before.c_lflag & ECHO, 0u);
    ASSERT_NE(run.before.c_lflag & ICANON, 0u);
    run.awaitReport();
    run.nextStep();
    run.nextStep();
    if (end.signalNumber == 0) {
        run.type('n');
    } else {
        run.nextStep();  // the probe now waits for its signal
        if (end.typed != 0) {
            run.type(end.typed);
        } else {
            ::kill(run.pid, end.signalNumber);
        }
    }
    const int status = run.awaitEnd();

    if (end.signalNumber == 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == end.exitStatus) << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == end.signalNumber) << status;
    }
    EXPECT_FALSE(run.vt.alternateScreen);
    EXPECT_TRUE(run.vt.cursorVisible);
    EXPECT_EQ(run.vt.bells, 1);  // the end-of-file tone, and no byte of data
    EXPECT_EQ(escaped(run.vt.rawControls), "");
    EXPECT_TRUE(run.vt.unknownSequences.empty()) << escaped(run.vt.unknownSequences.front());

    const termios after = run.slaveModes();
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_EQ(after.c_lflag, run.before.c_lflag);
    EXPECT_EQ(after.c_iflag, run.before.c_iflag);
    EXPECT_EQ(after.c_oflag, run.before.c_oflag);
    EXPECT_EQ(after.c_cflag, run.before.c_cflag);
    EXPECT_EQ(after.c_cc[VMIN], run.before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], run.before.c_cc[VTIME]);

    if (std::string_view(end.mode) == "error") {
        // The report comes after the terminal is given back, on the shell's screen.
        const std::string line = errorReportLine(
            "screen_probe", FatalError(ErrorCode::kCannotRead, "plot.gbr", "Input/output error",
                                       "reading the plot file"));
        const std::string shown =
            vtTextAt(run.vt, 1, 1, kVtColumns) + vtTextAt(run.vt, 2, 1, kVtColumns);
        EXPECT_EQ(shown.substr(0, line.size()), line);
        const std::size_t left = run.output.find("\x1b[?1049l");
        ASSERT_NE(left, std::string::npos);
        EXPECT_LT(left, run.output.find(line)) << escaped(run.output.substr(left));
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalGivenBackTest,
                         testing::Values(EndCase{"NormalEnd", "end", 0, 0, 0},
                                         EndCase{"ErrorReport", "error", 0, 0, 1},
                                         EndCase{"Sigterm", "signal", SIGTERM, 0, 0},
                                         EndCase{"Sighup", "signal", SIGHUP, 0, 0},
                                         EndCase{"CtrlC", "signal", SIGINT, '\x03', 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
    unsigned short rows;
    unsigned short columns;
};

void PrintTo(const SizeCase& size, std::ostream* out) {
    *out << size.columns << " x " << size.rows;
}

class SmallTerminalTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SmallTerminalTest, ShowsANoticeUntilResized) {
    const SizeCase size = GetParam();
    ProbeRun run("end", {size.rows, size.columns});
    run.awaitReport();

    const std::string notice = "This screen needs at least 80 x 25 cells (now " +
                               std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                               ")";
    EXPECT_EQ(vtTextAt(run.vt, 1, 1, static_cast<int>(notice.size())), notice);
    EXPECT_EQ(run.vt.printed, static_cast<int>(notice.size()));
    int nonBlank = 0;
    for (int row = 1; row <= kVtRows; ++row) {
        for (int column = row == 1 ? static_cast<int>(notice.size()) + 1 : 1; column <= kVtColumns;
             ++column) {
            if (vtCellAt(run.vt, row, column).glyph != U' ') ++nonBlank;
        }
    }
    EXPECT_EQ(nonBlank, 0);

    // Larger than needed: the screen keeps to its 80 x 25 cells at the top left.
    run.resize(30, 100);
    run.awaitReport();
    EXPECT_TRUE(showsModel(run.vt, run.model, false));
    EXPECT_EQ(vtCellAt(run.vt, 3, 5).glyph, U'┌');
    EXPECT_EQ(run.vt.scrolls, 0);

    runToTheEnd(run);
    EXPECT_EQ(run.awaitEnd(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminalTest,
                         testing::Values(SizeCase{25, 79}, SizeCase{24, 80}, SizeCase{20, 60}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

// The emulator itself must catch what the tests above rule out.
struct LeakCase {
    const char* name;
    std::string_view bytes;
    std::string rawControls;
    std::size_t unknownSequences;
    int bells;
    int scrolls;
};

void PrintTo(const LeakCase& leak, std::ostream* out) {
    *out << leak.name;
}

class VtScreenTest : public testing::TestWithParam<LeakCase> {};

TEST_P(VtScreenTest, ReportsWhatATerminalWouldActOn) {
    const LeakCase& leak = GetParam();
    VtScreen vt;
    feedVtScreen(vt, leak.bytes);
    EXPECT_EQ(escaped(vt.rawControls), escaped(leak.rawControls));
    EXPECT_EQ(vt.unknownSequences.size(), leak.unknownSequences);
    EXPECT_EQ(vt.bells, leak.bells);
    EXPECT_EQ(vt.scrolls, leak.scrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Leaks, VtScreenTest,
    testing::Values(LeakCase{"ControlBytes", "a\x01\x1b[1;1Hb\x1f\x7f", "\x01\x1f\x7f", 0, 0, 0},
                    LeakCase{"UnknownSequences",
                             "\x1b[5n\x1b"
                             "c\x1b[?7l",
                             "", 3, 0, 0},
                    LeakCase{"Bell", "x\ay", "", 0, 1, 0},
                    LeakCase{"LastCellWaits", "\x1b[25;80HZ", "", 0, 0, 0},
                    LeakCase{"GlyphAfterLastCellScrolls", "\x1b[25;80HZZ", "", 0, 0, 1},
                    LeakCase{"LineEndOnLastRowScrolls", "\x1b[25;1H\n", "", 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VtScreenTest, ReadsPositionsColoursAndModes) {
    VtScreen vt;
    feedVtScreen(vt, "\x1b[?1049h\x1b[?25l\x1b[2;3H\x1b[94;41mA\x1b[38;2;1;2;3;48;5;200m┌");
    EXPECT_TRUE(vt.alternateScreen);
    EXPECT_FALSE(vt.cursorVisible);
    EXPECT_EQ(vtCellAt(vt, 2, 3), (VtCell{U'A', vtPalette(12), vtPalette(1)}));
    EXPECT_EQ(vtCellAt(vt, 2, 4), (VtCell{U'┌', vtRgb(0x010203), vtPalette(200)}));

    feedVtScreen(vt, "\x1b[0m\x1b[?25h\x1b[?1049l");
    EXPECT_FALSE(vt.alternateScreen);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vtCellAt(vt, 2, 3), VtCell{});  // the main screen was never written
    EXPECT_TRUE(vt.unknownSequences.empty());
}

}  // namespace
