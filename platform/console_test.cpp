#include "platform/console.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/key_pipe.h"

namespace {

using namespace std::chrono_literals;

// A terminal window for the console, in this process: the test types and resizes on
// the master side, the console draws on and reads from the slave.
struct TerminalWindow {
    TerminalWindow(unsigned short rows, unsigned short columns) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            throw std::runtime_error("cannot create a pseudo terminal");
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) throw std::runtime_error("cannot open the pseudo terminal");
        resize(rows, columns);
    }
    ~TerminalWindow() {
        ::close(slave);
        ::close(master);
    }
    TerminalWindow(const TerminalWindow&) = delete;
    TerminalWindow& operator=(const TerminalWindow&) = delete;

    // No SIGWINCH reaches this process (the window is not its terminal): the console
    // finds the new size at its next flush, within its wait's slice.
    void resize(unsigned short rows, unsigned short columns) const {
        const winsize size{rows, columns, 0, 0};
        ::ioctl(master, TIOCSWINSZ, &size);
    }
    void type(std::string_view keys) const {
        if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            throw std::runtime_error("cannot type");
        }
    }
    // What the console drew since the last look.
    std::string drawn() {
        std::string bytes;
        char buffer[65536];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }

    int master = -1;
    int slave = -1;
};

// Polls for a key for up to `patience`, taking what is drawn meanwhile.
Key pollFor(Console& console, TerminalWindow& window, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        window.drawn();
        const Key key = pollKey(console);
        if (!key.empty() || std::chrono::steady_clock::now() >= deadline) return key;
        std::this_thread::sleep_for(10ms);
    }
}

const std::string kNotice = "This screen needs at least 80 x 25 cells";

class ConsoleTest : public testing::Test {
  protected:
    ConsoleTest() {
        // The console draws only for a terminal that is not "dumb".
        if (const char* term = std::getenv("TERM")) savedTerm = term;
        ::setenv("TERM", "xterm", 1);
    }
    ~ConsoleTest() override {
        endConsole(console);
        if (savedTerm) {
            ::setenv("TERM", savedTerm->c_str(), 1);
        } else {
            ::unsetenv("TERM");
        }
    }

    std::optional<std::string> savedTerm;
    Console console;
};

// Keys typed while the terminal is too small to show the screen wait, unread, until
// it shows again, and then act; a wait for a key waits as long.
TEST_F(ConsoleTest, KeysTypedBehindTheSizeNoticeWaitForTheScreen) {
    TerminalWindow window(20, 60);
    startConsole(console, window.slave, window.slave);
    flushScreen(console);
    ASSERT_NE(window.drawn().find(kNotice), std::string::npos);

    window.type("ab");
    EXPECT_EQ(pollFor(console, window, 300ms), kNoKey);

    std::thread resizer([&] {
        std::this_thread::sleep_for(300ms);
        window.resize(25, 80);
    });
    const auto start = std::chrono::steady_clock::now();
    const Key first = waitKey(console);
    const auto waited = std::chrono::steady_clock::now() - start;
    resizer.join();
    EXPECT_EQ(first, "a");
    EXPECT_GE(waited, 250ms) << "the key acted before the screen showed";
    EXPECT_NE(window.drawn(), "");  // the screen, drawn whole
    EXPECT_EQ(pollFor(console, window, 100ms), "b");
}

// A question shown while the notice is up shows only once the screen does: the keys
// typed until then are dropped, those typed after it showed answer it.
TEST_F(ConsoleTest, AQuestionBehindTheSizeNoticeDropsTheKeysTypedBeforeItShows) {
    TerminalWindow window(25, 80);
    startConsole(console, window.slave, window.slave);
    window.resize(24, 80);
    showQuestion(console);
    ASSERT_NE(window.drawn().find(kNotice), std::string::npos);
    window.type("\r");
    EXPECT_EQ(pollFor(console, window, 200ms), kNoKey);

    window.resize(25, 80);
    EXPECT_EQ(pollFor(console, window, 300ms), kNoKey) << "a key typed unseen answered";
    window.type("y");
    EXPECT_EQ(pollFor(console, window, 300ms), "y");
}

// A script's keys do not wait for a screen no one watches.
TEST_F(ConsoleTest, KeysFromAPipeActBehindTheSizeNotice) {
    TerminalWindow window(20, 60);
    KeyPipe keys("q");
    startConsole(console, keys.readFd, window.slave);
    flushScreen(console);
    ASSERT_NE(window.drawn().find(kNotice), std::string::npos);
    EXPECT_EQ(waitKey(console), "q");
}

}  // namespace
