#include "platform/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/temporary_files.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                           SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// The write end of a pipe on which the terminal's stand-in says it was given back.
int givenBackFd = -1;

// As a program starts from a shell: every signal at its default action (this test
// process may have set some aside, as other tests start consoles and ignore SIGPIPE).
void defaultSignals() {
    for (const int signalNumber : kEnding)
        ::signal(signalNumber, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
}

void giveBackForTest() {
    const char mark = 'g';
    (void)::write(givenBackFd, &mark, 1);
}

struct ChildEnd {
    int status = 0;          // as waitpid gives it
    bool givenBack = false;  // the handler gave the terminal back
};

// Runs `body` in a child with the ending signals' handlers installed and a noted
// temporary file `temporary`; core files are not written. The signal state is the
// whole process's, so every test runs in a child of its own.
ChildEnd inChild(const std::string& temporary, const std::function<int()>& body) {
    int marks[2];
    if (::pipe(marks) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(marks[0]);
        givenBackFd = marks[1];
        rlimit noCore{};
        ::getrlimit(RLIMIT_CORE, &noCore);
        noCore.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &noCore);
        defaultSignals();
        installEndingSignalHandlers(giveBackForTest);
        noteTemporary(temporary);
        ::_exit(body());
    }
    ::close(marks[1]);
    ChildEnd end;
    ::waitpid(pid, &end.status, 0);
    char mark = 0;
    end.givenBack = ::read(marks[0], &mark, 1) == 1;
    ::close(marks[0]);
    return end;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool endedBy(int status, int signalNumber) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

// Every signal with which a user, a shell or the system ends a program.
TEST(EndingSignalsTest, EachEndsTheProgramByItselfWithTheTerminalBackAndNoTemporary) {
    for (const int signalNumber : kEnding) {
        const TempFolder folder;
        const std::string temporary = folder.write(".board.pcb.x1y2z3", "half a board");
        const ChildEnd end = inChild(temporary, [&] {
            ::raise(signalNumber);
            return 0;
        });
        EXPECT_TRUE(endedBy(end.status, signalNumber))
            << strsignal(signalNumber) << ": " << describe(end.status);
        EXPECT_TRUE(end.givenBack) << strsignal(signalNumber);
        EXPECT_FALSE(folder.exists(".board.pcb.x1y2z3")) << strsignal(signalNumber);
    }
}

// ulimit -f: the write past the limit fails with its reason, and the program lives to
// report it.
TEST(EndingSignalsTest, AFileGrownPastTheShellsLimitFailsItsWrite) {
    const TempFolder folder;
    const std::string path = folder.file("board.pcb");
    const ChildEnd end = inChild(folder.file(".none"), [&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string bytes(8192, 'x');
        FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return 3;
        const ssize_t written = ::write(fileno(file), bytes.data(), bytes.size());
        const ssize_t more = ::write(fileno(file), bytes.data(), bytes.size());
        const int reason = errno;
        std::fclose(file);
        return written == 4096 && more < 0 && reason == EFBIG ? 0 : 2;
    });
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << describe(end.status);
    EXPECT_FALSE(end.givenBack);
}

// While held, a signal is only noted: the program goes on, sees it when it looks, and
// ends by it once it has finished what it was doing.
TEST(EndingSignalsTest, AHeldSignalIsNotedAndEndsTheProgramWhenActedOn) {
    const TempFolder folder;
    const std::string temporary = folder.write(".ktx.inf.abc123", "shapes");
    const ChildEnd end = inChild(temporary, [&] {
        const EndingSignalsHeld held;
        if (endingSignalPending()) return 2;
        throwIfEndingSignal();  // nothing to act on yet
        ::raise(SIGTERM);
        if (pendingEndingSignal() != SIGTERM || !endingSignalPending()) return 3;
        try {
            throwIfEndingSignal();
        } catch (const EndingSignal& ending) {
            if (ending.signalNumber != SIGTERM) return 4;
            endBySignal(ending.signalNumber);
        }
        return 5;
    });
    EXPECT_TRUE(endedBy(end.status, SIGTERM)) << describe(end.status);
    EXPECT_FALSE(folder.exists(".ktx.inf.abc123"));
    // The program's entry gives the terminal back before endBySignal; the handler did not.
    EXPECT_FALSE(end.givenBack);
}

// A second signal while one is held is the operator insisting: it ends the program at
// once. A terminal that hangs up sends SIGHUP twice, which is still the one signal.
TEST(EndingSignalsTest, ASecondSignalWhileHeldEndsAtOnceButARepeatedHangUpDoesNot) {
    const TempFolder folder;
    const std::string temporary = folder.write(".board.pcb.abc123", "half a board");
    ChildEnd end = inChild(temporary, [&] {
        const EndingSignalsHeld held;
        ::raise(SIGINT);
        ::raise(SIGINT);
        return 0;
    });
    EXPECT_TRUE(endedBy(end.status, SIGINT)) << describe(end.status);
    EXPECT_TRUE(end.givenBack);
    EXPECT_FALSE(folder.exists(".board.pcb.abc123"));

    end = inChild(temporary, [&] {
        const EndingSignalsHeld held;
        ::raise(SIGHUP);
        ::raise(SIGHUP);
        return pendingEndingSignal() == SIGHUP ? 0 : 2;
    });
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << describe(end.status);
    EXPECT_FALSE(end.givenBack);
}

// Once the hold is over, a signal ends the program at once again; one noted during the
// hold stays pending for the program's entry.
TEST(EndingSignalsTest, AfterTheHoldSignalsEndAtOnceAgain) {
    const TempFolder folder;
    const ChildEnd end = inChild(folder.file(".none"), [&] {
        {
            const EndingSignalsHeld held;
            ::raise(SIGUSR1);
        }
        if (pendingEndingSignal() != SIGUSR1) return 2;
        ::raise(SIGALRM);
        return 3;
    });
    EXPECT_TRUE(endedBy(end.status, SIGALRM)) << describe(end.status);
    EXPECT_TRUE(end.givenBack);
}

// A program started with a signal ignored (nohup) keeps it ignored.
TEST(EndingSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
    const TempFolder folder;
    const pid_t pid = ::fork();
    if (pid == 0) {
        defaultSignals();
        ::signal(SIGHUP, SIG_IGN);
        installEndingSignalHandlers(nullptr);
        ::raise(SIGHUP);
        removeEndingSignalHandlers();
        ::raise(SIGHUP);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

}  // namespace
