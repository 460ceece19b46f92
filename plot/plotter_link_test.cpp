#include "plot/plotter_link.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/ending_signals.h"
#include "platform/error_report.h"
#include "tests/support/pty_plotter.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_timing.h"

namespace {

TEST(PlotterLinkTest, CommandsArriveByteForByteWithNothingAdded) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    ASSERT_TRUE(link.port.isTerminal);
    const std::vector<std::string> commands = {
        "PU;OC;",
        std::string("\x07\x07\x07\x07\x01\x0c;", 7),
        std::string("LBHELLO*\x03;", 11),
        "",
    };
    for (const std::string& command : commands) {
        sendCommand(link, command);
        flushLink(link);
        EXPECT_EQ(plotter.read(command.size()), command);
        EXPECT_EQ(plotter.readAvailable(50), "") << "after " << command;
    }
    EXPECT_EQ(link.droppedBytes, 0);
}

TEST(PlotterLinkTest, LargeOutputGoesOutInOrderAndInBulk) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    std::string expected;
    for (int k = 0; expected.size() < 100000; ++k) {
        expected += static_cast<char>('A' + k % 26);
        expected += static_cast<char>('0' + k % 10);
        expected += ';';
    }
    std::string arrived;
    std::thread reader([&] { arrived = plotter.read(expected.size(), 20000); });
    std::size_t writesOut = 0;
    for (std::size_t at = 0; at < expected.size(); at += 3) {
        const std::size_t before = link.queued.size();
        sendCommand(link, std::string_view(expected).substr(at, 3));
        // A command is kept until the queue is long, then the queue goes out whole.
        if (link.queued.size() != before + 3) {
            EXPECT_TRUE(link.queued.empty());
            EXPECT_GE(before + 3, 4096u);
            ++writesOut;
        }
        ASSERT_LT(link.queued.size(), 4096u);
    }
    closePlotterLink(link);
    reader.join();
    EXPECT_EQ(arrived, expected);
    EXPECT_EQ(writesOut, expected.size() / 4098);
    EXPECT_EQ(link.droppedBytes, 0);
}

// The screen is shown before the link waits for an answer, once per wait.
TEST(PlotterLinkTest, TheScreenIsShownBeforeTheWaitForAnAnswer) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    int shown = 0;
    link.beforeWait = [&] { ++shown; };
    sendCommand(link, "PU;OC;");
    std::thread answer([&] {
        EXPECT_EQ(plotter.read(6), "PU;OC;");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        plotter.answer("1250,-300,0\r\n");
    });
    EXPECT_EQ(readNumber(link), 1250);
    answer.join();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(readNumber(link), -300);
    EXPECT_EQ(readNumber(link), 0);
    EXPECT_EQ(shown, 1);  // the rest of the answer was there already
}

// A plot stopped by an ending signal (held, as during a plot): the command being
// written when it came goes out whole, those queued behind it are dropped, and "PU;"
// closes the shutter. This test is the plotter, reading slowly; kpx's part runs in a
// child, which the plotter signals once the plot is under way.
TEST(PlotterLinkTest, AnEndingSignalLetsTheCommandGoOutWholeAndClosesTheShutter) {
    PtyPlotter plotter;
    constexpr int kStrokes = 200000;
    const auto stroke = [](int n) {
        return "PD " + std::to_string(n % 1000) + ", " + std::to_string(n) + ";";
    };
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGINT, SIG_DFL);
        installEndingSignalHandlers(nullptr);
        const EndingSignalsHeld held;
        PlotterLink link = openPlotterDevice(plotter.slavePath);
        try {
            for (int n = 0; n < kStrokes; ++n)
                sendCommand(link, stroke(n));
            flushLink(link);
        } catch (const EndingSignal& ending) {
            closePlotterLinkAfterSignal(link);
            ::_exit(ending.signalNumber == SIGINT ? 0 : 2);
        }
        ::_exit(3);  // never stopped
    }
    std::string film;
    while (film.size() < 20000)
        film += plotter.read(1024, 10);
    ::kill(child, SIGINT);
    for (std::string more = "-"; !more.empty();) {
        more = plotter.read(1024, 300);
        film += more;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string tail = film.substr(film.size() > 60 ? film.size() - 60 : 0);
    ASSERT_TRUE(film.ends_with("PU;")) << tail;
    std::size_t at = 0;
    int whole = 0;
    while (whole < kStrokes && film.compare(at, stroke(whole).size(), stroke(whole)) == 0) {
        at += stroke(whole).size();
        ++whole;
    }
    EXPECT_EQ(at, film.size() - 3) << "after " << whole << " whole strokes: " << tail;
    EXPECT_GT(whole, 0);
    EXPECT_LT(whole, kStrokes);
}

// With no device the same holds for the bytes kept: nothing is sent once a signal is
// pending, and the shutter is closed.
TEST(PlotterLinkTest, NothingIsSentOnceAnEndingSignalIsPending) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGTERM, SIG_DFL);
        installEndingSignalHandlers(nullptr);
        const EndingSignalsHeld held;
        PlotterLink link;
        sendCommand(link, "PD 1, 1;");
        ::raise(SIGTERM);
        try {
            sendCommand(link, "PD 2, 2;");
            ::_exit(2);
        } catch (const EndingSignal& ending) {
            if (ending.signalNumber != SIGTERM) ::_exit(3);
        }
        closePlotterLinkAfterSignal(link);
        ::_exit(link.sent == "PD 1, 1;PU;" ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(PlotterLinkTest, NumbersOfAnAnswerAreReadByTheItemRule) {
    struct Case {
        std::string answer;
        std::vector<float> numbers;
    };
    const std::vector<Case> cases = {
        {"100,200,1\r\n", {100, 200, 1}},
        {" 12 , 7\n", {12, 7}},
        // CR LF, LF and CR are each one line end; a second one is an empty item, as in
        // a settings file.
        {"5\r\n\n6", {5, 0, 6}},
        {"5\n\r6", {5, 0, 6}},
        {"5\r\r\n6", {5, 0, 6}},
        {",,", {0, 0}},
        {"\r\n3", {0, 3}},
        {"-3.5E+001\r-0.25 ,8\n\r", {-35, -0.25f, 8, 0}},
    };
    for (const Case& c : cases) {
        PlotterLink link;
        link.answers = c.answer;
        for (const float expected : c.numbers)
            EXPECT_EQ(readNumber(link), expected) << c.answer;
        EXPECT_EQ(link.answers, "") << c.answer;
        EXPECT_EQ(errorOf([&] { readNumber(link); }).code, ErrorCode::kDeviceNoAnswer) << c.answer;
    }
}

TEST(PlotterLinkTest, ANumberBeyondTheFloatRangeStopsTheProgram) {
    PlotterLink link;
    link.device = "/dev/ttyS0";
    link.answers = "1E50,";
    const FatalError error = errorOf([&] { readNumber(link); });
    EXPECT_EQ(error.code, ErrorCode::kNumberTooLarge);
    EXPECT_EQ(error.subject, "/dev/ttyS0");
}

TEST(PlotterLinkTest, AnswersAreReadFromTheDeviceAfterTheQueueIsOut) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    sendCommand(link, "PU;OC;");
    plotter.answer("1250,-300,0\r\n");
    EXPECT_EQ(readNumber(link), 1250);
    EXPECT_EQ(plotter.read(6), "PU;OC;");
    EXPECT_EQ(readNumber(link), -300);
    EXPECT_EQ(readNumber(link), 0);

    // An answer whose last number has no line end is taken after a short silence.
    plotter.answer("17");
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(readNumber(link), 17);
    EXPECT_GE(millisecondsSince(start), 150);
    EXPECT_LT(millisecondsSince(start), 2000);
}

TEST(PlotterLinkTest, APlotterThatDoesNotAnswerStopsTheProgramNamingTheDevice) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    link.answerTimeoutMs = 200;
    const Clock::time_point start = Clock::now();
    const FatalError error = errorOf([&] { readNumber(link); });
    EXPECT_EQ(error.code, ErrorCode::kDeviceNoAnswer);
    EXPECT_EQ(error.subject, plotter.slavePath);
    EXPECT_GE(millisecondsSince(start), 200);
    EXPECT_LT(millisecondsSince(start), 2000);
}

// An answer is a short line that comes at once. Bytes without end, or a trickle that
// never completes an item, are no answer: the program stops naming the device instead
// of gathering them for ever.
TEST(PlotterLinkTest, AnAnswerWithoutEndIsNoAnswer) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    plotter.answer(std::string(61, ' ') + "5\r\n");  // 64 bytes: the longest answer taken
    EXPECT_EQ(readNumber(link), 5);
    plotter.answer(std::string(65, '0') + "\r\n");
    FatalError error = errorOf([&] { readNumber(link); });
    EXPECT_EQ(errorReportLine("kpx", error),
              "kpx: error 8: the plotter does not answer on \"" + plotter.slavePath +
                  "\": its answer runs past 64 bytes (reading the plotter's answer)");

    // One byte every 100 ms: each comes before the silence that would end the number,
    // and the answer time runs from the first of them.
    PtyPlotter trickling;
    PlotterLink slow = openPlotterDevice(trickling.slavePath);
    slow.answerTimeoutMs = 500;
    std::thread sender([&] {
        for (int n = 0; n < 15; ++n) {
            trickling.answer(n == 0 ? " " : "1");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const Clock::time_point start = Clock::now();
    error = errorOf([&] { readNumber(slow); });
    const auto waited = millisecondsSince(start);
    sender.join();
    EXPECT_EQ(error.reason, "its answer did not end within 500 ms");
    EXPECT_GE(waited, 500);
    EXPECT_LT(waited, 1200);
}

TEST(PlotterLinkTest, APlotterSwitchedOffLosesEveryByteQuickly) {
    PtyPlotter plotter;
    PlotterLink link = openPlotterDevice(plotter.slavePath);
    plotter.closeMaster();
    const Clock::time_point start = Clock::now();
    const std::string plot(10000, 'x');
    sendCommand(link, plot);
    sendCommand(link, "PU;");
    flushLink(link);
    EXPECT_EQ(link.droppedBytes, 10003);
    EXPECT_LT(millisecondsSince(start), 5000);
    EXPECT_EQ(errorOf([&] { readNumber(link); }).code, ErrorCode::kDeviceNoAnswer);
    closePlotterLink(link);
    EXPECT_LT(millisecondsSince(start), 10000);
}

TEST(PlotterLinkTest, ADeviceThatIsNoTerminalIsAPlainByteStream) {
    TempFolder folder;
    const std::string device = folder.write("plotter.out", "");
    {
        PlotterLink link = openPlotterDevice(device);
        EXPECT_FALSE(link.port.isTerminal);
        sendCommand(link, "DF;IN;IM;");
        sendCommand(link, "IP0,0,17272,11880;");
    }  // the queue goes out when the link closes
    EXPECT_EQ(folder.read("plotter.out"), "DF;IN;IM;IP0,0,17272,11880;");
}

TEST(PlotterLinkTest, TheSerialPortSettingSelectsTheDevice) {
    TempFolder folder;
    const std::string first = folder.write("com1", "");
    const std::string second = folder.write("com2", "");
    ASSERT_EQ(setenv("KPX_COM1", first.c_str(), 1), 0);
    ASSERT_EQ(setenv("KPX_COM2", second.c_str(), 1), 0);
    const std::vector<std::pair<float, std::string>> cases = {
        {1, first}, {0, second}, {2, second}, {3, second}, {1.5f, second}};
    for (const auto& [serialPort, device] : cases) {
        EXPECT_EQ(openPlotterLink(serialPort).device, device) << serialPort;
    }
    unsetenv("KPX_COM1");
    unsetenv("KPX_COM2");
}

TEST(PlotterLinkTest, TestsMayShortenTheTimeOuts) {
    TempFolder folder;
    const std::string device = folder.write("com1", "");
    const std::vector<std::pair<const char*, int>> cases = {
        {nullptr, 60000}, {"250", 250}, {"0", 60000}, {"-5", 60000}, {"fast", 60000}};
    for (const auto& [setting, timeoutMs] : cases) {
        if (setting == nullptr) {
            unsetenv("KPX_LINK_TIMEOUT_MS");
        } else {
            setenv("KPX_LINK_TIMEOUT_MS", setting, 1);
        }
        const PlotterLink link = openPlotterDevice(device);
        EXPECT_EQ(link.byteTimeoutMs, timeoutMs) << (setting ? setting : "unset");
        EXPECT_EQ(link.answerTimeoutMs, timeoutMs) << (setting ? setting : "unset");
    }
    unsetenv("KPX_LINK_TIMEOUT_MS");
}

}  // namespace
