// One of the project's programs run whole on a pseudo terminal, as the operator runs
// it from a shell, for tests of what it does with its terminal.
//
// The test holds the master side of the terminal: it types keys there, reads what the
// program draws through a small emulator (vt_screen.h), resizes the window, and keeps
// the slave open as well, to read its modes before, during and after the run.
//
// The program runs as a job of a stand-in shell, as under an interactive shell: the
// shell is a session leader with the terminal as its controlling terminal, and the
// program has a process group of its own that is the terminal's foreground group. So
// Ctrl-C and Ctrl-Z typed on the master reach the program as signals, a resize reaches
// it as SIGWINCH, and a stop takes effect (the system drops Ctrl-Z in a process group
// that no shell of its session could ever continue). The shell reports every change
// of the program's state (stopped, continued, ended) to the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/vt_screen.h"

extern char** environ;

struct PtyProgramSetup {
    std::string path;                      // the binary
    std::string folder;                    // its current directory
    std::vector<std::string> environment;  // "NAME=value", added to the test's own
    unsigned short rows = 25;
    unsigned short columns = 80;
};

struct PtyProgram {
    // Long enough for a loaded machine; a test that works waits far less.
    static constexpr std::chrono::milliseconds kPatience{10000};

    explicit PtyProgram(const PtyProgramSetup& setup) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            fail("opening a pseudo terminal");
        }
        const std::string slaveName = ::ptsname(master);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0 || ::tcgetattr(slave, &before) != 0) fail("opening " + slaveName);
        resize(setup.rows, setup.columns);
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) fail("making the status pipe");
        reports = pipeEnds[0];

        // Everything the children need is made before fork: after it, only plain calls.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with("TERM=") || text.starts_with("COLORTERM=")) continue;
            environment.emplace_back(text);
        }
        environment.emplace_back("TERM=xterm-256color");
        environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = setup.path;
        char* argv[] = {path.data(), nullptr};
        const char* folder = setup.folder.c_str();
        const int statusFd = pipeEnds[1];

        shell = ::fork();
        if (shell < 0) fail("starting the shell");
        if (shell == 0) runShell(slaveName.c_str(), folder, argv, envp.data(), statusFd);
        ::close(statusFd);
        if (!readReport(&program, kPatience)) fail("the shell did not start the program");
    }

    ~PtyProgram() {
        if (!ended && program > 0) ::kill(program, SIGKILL);
        // The shell ends once it has seen the program end.
        if (shell > 0) ::waitpid(shell, nullptr, 0);
        for (const int fd : {master, slave, reports}) {
            if (fd >= 0) ::close(fd);
        }
    }

    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    [[noreturn]] static void fail(const std::string& what) {
        throw std::runtime_error(what + ": " + std::strerror(errno));
    }

    // Types on the terminal's keyboard.
    void type(std::string_view keys) const {
        while (!keys.empty()) {
            const ssize_t written = ::write(master, keys.data(), keys.size());
            if (written < 0 && errno != EINTR && errno != EAGAIN) fail("typing on the terminal");
            if (written > 0) keys.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // As a terminal window does when it is resized; the system then signals the
    // terminal's foreground process group with SIGWINCH.
    void resize(unsigned short rows, unsigned short columns) const {
        const winsize size{rows, columns, 0, 0};
        if (::ioctl(master, TIOCSWINSZ, &size) != 0) fail("resizing the terminal");
    }

    void signal(int signalNumber) const { ::kill(program, signalNumber); }

    // Feeds whatever the program has drawn by now to the emulator.
    void readTerminal() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) return;
            const std::string_view bytes(buffer, static_cast<std::size_t>(got));
            output.append(bytes);
            feedVtScreen(vt, bytes);
        }
    }

    // Reads the terminal until `done` holds; false when it does not within `patience`.
    bool waitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds patience = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            readTerminal();
            if (done()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{master, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 10)));
        }
    }

    // Reads the terminal until `text` shows at (row, column).
    bool waitForText(int row, int column, std::string_view text,
                     std::chrono::milliseconds patience = kPatience) {
        return waitUntil([&] { return shows(row, column, text); }, patience);
    }

    bool shows(int row, int column, std::string_view text) const {
        // Glyphs, not bytes: a box-drawing glyph is one cell and three bytes.
        int cells = 0;
        for (const char c : text)
            cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return vtTextAt(vt, row, column, cells) == text;
    }

    // The next change of the program's state as waitpid() gives it (stopped,
    // continued, ended), the terminal read meanwhile; -1 when none comes in time.
    int awaitChange(std::chrono::milliseconds patience = kPatience) {
        int status = -1;
        if (!readReport(&status, patience)) return -1;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            ended = true;
            endStatus = status;
        }
        return status;
    }

    // The status the program ended with; -1 when it does not end in time.
    int awaitEnd(std::chrono::milliseconds patience = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (awaitChange(std::max(left, std::chrono::milliseconds(0))) == -1) return -1;
        }
        // What it wrote on the way out has reached the terminal by now.
        readTerminal();
        return endStatus;
    }

    termios slaveModes() const {
        termios modes{};
        if (::tcgetattr(slave, &modes) != 0) fail("reading the terminal's modes");
        return modes;
    }

    int master = -1;
    int slave = -1;
    int reports = -1;    // the shell's reports: the program's pid, then its states
    pid_t shell = -1;    // the stand-in shell
    pid_t program = -1;  // the program, also its process group
    bool ended = false;
    int endStatus = -1;
    termios before{};    // the terminal's modes before the run
    VtScreen vt;         // what the terminal shows; a test may clear it (vt = {})
    std::string output;  // every byte the terminal got

  private:
    // The stand-in shell, in the forked child: a session of its own on the terminal,
    // the program as its foreground job, and a report of each change of the job's
    // state. Only calls that are safe after fork.
    [[noreturn]] static void runShell(const char* slaveName, const char* folder, char** argv,
                                      char** envp, int statusFd) {
        ::setsid();
        const int tty = ::open(slaveName, O_RDWR);
        if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(126);
        const pid_t job = ::fork();
        if (job < 0) ::_exit(126);
        if (job == 0) {
            ::setpgid(0, 0);
            // Taking the terminal from the background would otherwise stop the job.
            sigset_t hold;
            sigemptyset(&hold);
            sigaddset(&hold, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &hold, nullptr);
            ::tcsetpgrp(tty, ::getpid());
            ::dup2(tty, 0);
            ::dup2(tty, 1);
            ::dup2(tty, 2);
            if (tty > 2) ::close(tty);
            if (::chdir(folder) != 0) ::_exit(126);
            for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP,
                                           SIGTTOU, SIGTTIN, SIGPIPE, SIGXFSZ}) {
                ::signal(signalNumber, SIG_DFL);
            }
            // A program ended by Ctrl-\ leaves no core file in the test's folder.
            rlimit noCore{};
            ::getrlimit(RLIMIT_CORE, &noCore);
            noCore.rlim_cur = 0;
            ::setrlimit(RLIMIT_CORE, &noCore);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
        ::setpgid(job, job);  // as the job does itself: whichever comes first
        ::close(tty);
        sendReport(statusFd, job);
        for (;;) {
            int status = 0;
            if (::waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
                if (errno == EINTR) continue;
                ::_exit(1);
            }
            sendReport(statusFd, status);
            if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(0);
        }
    }

    static void sendReport(int fd, int value) {
        // Shorter than a pipe's atomic size: one write, whole or not at all.
        while (::write(fd, &value, sizeof value) < 0 && errno == EINTR) {
        }
    }

    // One report from the shell, reading the terminal while it waits, so a program
    // that draws as it ends never waits on a full terminal.
    bool readReport(int* value, std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            readTerminal();
            if (pendingReport.size() >= sizeof(int)) {
                std::memcpy(value, pendingReport.data(), sizeof(int));
                pendingReport.erase(0, sizeof(int));
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready[2] = {{reports, POLLIN, 0}, {master, POLLIN, 0}};
            if (::poll(ready, 2, static_cast<int>(std::min<long long>(left.count(), 10))) <= 0) {
                continue;
            }
            if ((ready[0].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[64];
                const ssize_t got = ::read(reports, buffer, sizeof buffer);
                if (got > 0) pendingReport.append(buffer, static_cast<std::size_t>(got));
                if (got == 0) return false;  // the shell has gone
            }
        }
    }

    std::string pendingReport;
};
