#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/error_report.h"
#include "tests/support/test_timing.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
void writeAll(int fd, std::string_view bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Writes `bytes` to `fd` after `delay`, as a terminal sends the rest of a sequence in
// a second write.
std::thread writeLater(int fd, std::string bytes, std::chrono::milliseconds delay) {
    return std::thread([fd, bytes = std::move(bytes), delay] {
        std::this_thread::sleep_for(delay);
        writeAll(fd, bytes);
    });
}

// A pipe standing in for standard input: the test writes keys into one end, the
// keyboard reads the other.
struct KeyPipe {
    int readEnd = -1;
    int writeEnd = -1;

    KeyPipe() {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    ~KeyPipe() {
        closeWriteEnd();
        if (readEnd >= 0) close(readEnd);
    }
    KeyPipe(const KeyPipe&) = delete;
    KeyPipe& operator=(const KeyPipe&) = delete;

    void send(std::string_view bytes) const { writeAll(writeEnd, bytes); }
    void closeWriteEnd() {
        if (writeEnd >= 0) close(writeEnd);
        writeEnd = -1;
    }
};

// Polls until no key is left.
std::vector<Key> pollAll(Keyboard& keyboard) {
    std::vector<Key> keys;
    for (Key key = pollKey(keyboard); !key.empty(); key = pollKey(keyboard))
        keys.push_back(key);
    return keys;
}

void expectKeyboardEnded(Keyboard& keyboard) {
    try {
        waitKeyFor(keyboard, 1000);
        ADD_FAILURE() << "waitKeyFor did not throw after the end of input";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
        EXPECT_STREQ(error.what(), "keyboard input ended");
        EXPECT_EQ(errorReportLine("kpx", error), "kpx: error 7: keyboard input ended");
    }
}

TEST(Keyboard, PipeIsNoTerminal) {
    KeyPipe input;
    const Keyboard keyboard = openKeyboard(input.readEnd);
    EXPECT_EQ(keyboard.fd, input.readEnd);
    EXPECT_FALSE(keyboard.isTerminal);
    EXPECT_FALSE(keyboard.ended);
}

TEST(Keyboard, GivesKeysInOrder) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send("y\n\x1b[A\x1bOD\x1b[<0;3;4M\0\x1b[3~\bn\x1b"s);
    input.closeWriteEnd();
    const std::vector<Key> expected{"y",           kEnterKey,     kUpKey, kLeftKey,
                                    Key("\0S", 2), kBackspaceKey, "n",    kEscapeKey};
    EXPECT_EQ(pollAll(keyboard), expected);
    EXPECT_TRUE(keyboard.ended);
}

// A sequence cut in two by the size of one read still comes out as one key.
TEST(Keyboard, SequenceAcrossReadsIsOneKey) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send(std::string(255, 'a') + "\x1b[24~" + "b");
    input.closeWriteEnd();
    std::vector<Key> expected(255, "a");
    expected.push_back(Key("\0\x86", 2));
    expected.push_back("b");
    EXPECT_EQ(pollAll(keyboard), expected);
}

TEST(Keyboard, KeysBeforeTheEndComeFirstThenWaitThrows) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send("q\x1b");
    input.closeWriteEnd();
    EXPECT_EQ(waitKeyFor(keyboard, 1000), "q");
    // Nothing can follow the ESC at the end of a closed pipe: it is Escape.
    EXPECT_EQ(waitKeyFor(keyboard, 1000), kEscapeKey);
    expectKeyboardEnded(keyboard);
    expectKeyboardEnded(keyboard);
}

TEST(Keyboard, PollAfterEndGivesNoKeyAgainAndAgain) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send("x");
    input.closeWriteEnd();
    EXPECT_EQ(pollKey(keyboard), "x");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pollKey(keyboard), kNoKey) << i;
    EXPECT_TRUE(keyboard.ended);
    expectKeyboardEnded(keyboard);
    EXPECT_EQ(pollKey(keyboard), kNoKey);
}

TEST(Keyboard, WaitOnEmptyEndedInputThrowsEvenWithoutTimeout) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.closeWriteEnd();
    try {
        waitKeyFor(keyboard, 0);
        ADD_FAILURE() << "waitKeyFor did not throw";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
    }
}

TEST(Keyboard, PollWithNothingWrittenReturnsAtOnce) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(pollKey(keyboard), kNoKey);
    EXPECT_EQ(pollKey(keyboard), kNoKey);
    EXPECT_LT(millisecondsSince(start), 30);  // well below the wait after an ESC
    EXPECT_FALSE(keyboard.ended);
    input.send("k");
    EXPECT_EQ(pollKey(keyboard), "k");
}

TEST(Keyboard, RestOfSequenceWrittenLaterIsStillOneKey) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send("\x1b");
    std::thread rest = writeLater(input.writeEnd, "[A", 10ms);
    const Key key = pollKey(keyboard);
    rest.join();
    EXPECT_EQ(key, kUpKey);
    EXPECT_EQ(pollKey(keyboard), kNoKey);
}

// An operator's Escape from a live input: nothing follows, so after the short wait
// it is Escape, not held back until the next key.
TEST(Keyboard, LoneEscIsEscapeAfterShortWait) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send("\x1b");
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(pollKey(keyboard), kEscapeKey);
    const long elapsed = millisecondsSince(start);
    EXPECT_GE(elapsed, 35);
    EXPECT_LT(elapsed, 1000);
    EXPECT_TRUE(keyboard.pending.empty());
}

TEST(Keyboard, WaitWithNothingWrittenTimesOut) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(waitKeyFor(keyboard, 80), kNoKey);
    const long elapsed = millisecondsSince(start);
    EXPECT_GE(elapsed, 80);
    EXPECT_LT(elapsed, 2000);
}

TEST(Keyboard, WaitSkipsDroppedSequencesAndGivesTheKeyThatFollows) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    input.send("\x1b[I");  // a focus report first
    std::thread later = writeLater(input.writeEnd, "\x1b[<0;1;1Mk", 20ms);
    const Clock::time_point start = Clock::now();
    const Key key = waitKeyFor(keyboard, 5000);
    later.join();
    EXPECT_EQ(key, "k");
    EXPECT_LT(millisecondsSince(start), 2000);
}

// A stream of reports is dropped a part at a time, so the caller keeps control, and
// the key behind them still arrives.
TEST(Keyboard, FloodOfReportsDoesNotHoldThePoll) {
    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    std::string flood;
    for (int i = 0; i < 2000; ++i)
        flood += "\x1b[I";
    input.send(flood + "z");
    int polls = 1;
    Key key = pollKey(keyboard);
    EXPECT_EQ(key, kNoKey);
    while (key.empty() && polls < 20) {
        key = pollKey(keyboard);
        ++polls;
    }
    EXPECT_EQ(key, "z");
    EXPECT_GT(polls, 1);

    input.send(flood + "w");
    EXPECT_EQ(waitKeyFor(keyboard, 1000), "w");
}

void ignoreSignal(int) {}

TEST(Keyboard, SignalEndsTheWaitWithNoKey) {
    struct sigaction wake {};
    wake.sa_handler = ignoreSignal;
    sigemptyset(&wake.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &wake, &previous), 0);

    KeyPipe input;
    Keyboard keyboard = openKeyboard(input.readEnd);
    const pthread_t waiter = pthread_self();
    std::atomic<bool> done{false};
    // Signals again and again, so one that lands before the wait begins does no harm.
    std::thread signaller([&] {
        while (!done) {
            std::this_thread::sleep_for(20ms);
            pthread_kill(waiter, SIGUSR1);
        }
    });
    const Clock::time_point start = Clock::now();
    const Key key = waitKeyFor(keyboard, 5000);
    const long elapsed = millisecondsSince(start);
    done = true;
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(key, kNoKey);
    EXPECT_LT(elapsed, 2000);
    EXPECT_FALSE(keyboard.ended);
}

// The operator's terminal: a pseudo terminal whose far side the test types into.
TEST(Keyboard, TerminalArrowInTwoWritesAndTerminalGoingAway) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const char* slaveName = ptsname(master);
    ASSERT_NE(slaveName, nullptr);
    const int slave = open(slaveName, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Raw mode is the terminal layer's; here it only lets single bytes through.
    termios modes{};
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    cfmakeraw(&modes);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);

    Keyboard keyboard = openKeyboard(slave);
    EXPECT_TRUE(keyboard.isTerminal);
    EXPECT_EQ(pollKey(keyboard), kNoKey);

    writeAll(master, "\x1b");
    std::thread rest = writeLater(master, "[B", 10ms);
    const Key arrow = waitKeyFor(keyboard, 2000);
    rest.join();
    EXPECT_EQ(arrow, kDownKey);

    writeAll(master, "\r");
    EXPECT_EQ(waitKeyFor(keyboard, 2000), kEnterKey);

    close(master);
    expectKeyboardEnded(keyboard);
    EXPECT_EQ(pollKey(keyboard), kNoKey);
    close(slave);
}

// Keys typed before a prompt showed are dropped from a terminal, the ones read already
// and those still waiting in the terminal alike; from a pipe they are a script's and
// stay.
TEST(Keyboard, TypedAheadKeysAreDroppedOnlyFromATerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes{};
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    cfmakeraw(&modes);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);

    Keyboard keyboard = openKeyboard(slave);
    writeAll(master, "y\r");
    EXPECT_EQ(waitKeyFor(keyboard, 2000), "y");  // reads "\r" along with it
    writeAll(master, "\r\x1b[B");
    std::this_thread::sleep_for(20ms);  // the keys have reached the terminal
    discardTypedAhead(keyboard);
    EXPECT_EQ(pollKey(keyboard), kNoKey);
    writeAll(master, "n");
    EXPECT_EQ(waitKeyFor(keyboard, 2000), "n");
    close(master);
    close(slave);

    KeyPipe input;
    Keyboard script = openKeyboard(input.readEnd);
    input.send("y\r\r");
    EXPECT_EQ(waitKeyFor(script, 2000), "y");
    discardTypedAhead(script);
    EXPECT_EQ(waitKeyFor(script, 2000), kEnterKey);
    EXPECT_EQ(waitKeyFor(script, 2000), kEnterKey);
}

}  // namespace
