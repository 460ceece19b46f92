#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/ending_signals.h"
#include "platform/error_report.h"
#include "platform/terminal_frame.h"

namespace {

constexpr auto kFlushInterval = std::chrono::milliseconds(30);

constexpr char kEnterSequence[] =
    "\x1b[?1049h"  // alternate screen: the operator's shell screen comes back at the end
    "\x1b[?25l"    // cursor hidden: shown only where a frame puts it (terminal_frame.h)
    "\x1b[2J";     // clear, for terminals that keep the old alternate screen

constexpr char kLeaveSequence[] =
    "\x1b[0m"       // the terminal's own colours for whatever follows
    "\x1b[?25h"     // cursor shown
    "\x1b[?1049l";  // back to the shell screen

void stopAndTakeBack(int signalNumber);

// What the signal handlers must reach to give the terminal back: the one piece of
// program-wide mutable state. The flags are raised before a mode is entered and
// lowered only after it was left, so a signal at any moment restores what may be set.
struct SavedTerminal {
    int outputFd = -1;
    int keyboardFd = -1;
    termios keyboardModes{};  // as the keyboard was before raw mode
    termios rawModes{};       // raw mode, entered again after a stop
    volatile sig_atomic_t drawing = 0;
    volatile sig_atomic_t keyboardRaw = 0;
    volatile sig_atomic_t resizeReported = 0;  // read and cleared by resizePending()
    volatile sig_atomic_t redrawNeeded = 0;    // read and cleared by the next flush
};

SavedTerminal saved;

// Writes all of `data`, going on after signals and partial writes. Uses only calls
// that a signal handler may make. False with errno set when the terminal fails.
bool writeFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            // Someone left the terminal non-blocking: wait until it takes more.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (written < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::string deviceName(int fd) {
    const char* name = ::ttyname(fd);
    return name != nullptr ? name : "the terminal";
}

void writeOrThrow(int fd, const std::string& bytes, const char* step) {
    if (!writeFully(fd, bytes.data(), bytes.size())) {
        throw systemError(ErrorCode::kTerminal, deviceName(fd), errno, step);
    }
}

// Leaves the alternate screen and gives the keyboard its modes back, for whatever
// may be set; only calls that a signal handler may make. The ending signals' handler
// (ending_signals.h) calls it before the program ends.
void giveBack() {
    if (saved.drawing) writeFully(saved.outputFd, kLeaveSequence, sizeof kLeaveSequence - 1);
    if (saved.keyboardRaw) ::tcsetattr(saved.keyboardFd, TCSANOW, &saved.keyboardModes);
}

void installStopHandler() {
    struct sigaction stop {};
    stop.sa_handler = stopAndTakeBack;
    // SA_RESTART: reads and writes cut by the stop go on by themselves; a wait for a
    // key in poll() still wakes, so the screen is drawn again without a key.
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
}

// Ctrl-Z: the operator's shell gets its screen and line modes back before the
// program stops, and the program takes the terminal again when the operator brings
// it back (fg). The screen is drawn whole at the next flush, since the shell has
// written over it and the window may have been resized meanwhile, unseen by us.
// The ending signals are not held off here: one that comes while stopped ends the
// program as soon as it goes on, with the terminal given back again.
void stopAndTakeBack(int) {
    const int savedErrno = errno;
    giveBack();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGTSTP, &standard, nullptr);
    ::raise(SIGTSTP);  // pending: SIGTSTP is blocked while this handler runs
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t before;
    // The program stops here, inside this call, until SIGCONT. Where no shell could
    // ever continue it (an orphaned process group) the system drops the stop, and
    // the program takes its terminal straight back.
    ::sigprocmask(SIG_UNBLOCK, &stop, &before);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    installStopHandler();
    if (saved.keyboardRaw) ::tcsetattr(saved.keyboardFd, TCSANOW, &saved.rawModes);
    if (saved.drawing) writeFully(saved.outputFd, kEnterSequence, sizeof kEnterSequence - 1);
    saved.resizeReported = 1;
    saved.redrawNeeded = 1;
    errno = savedErrno;
}

// Holds Ctrl-Z off for a step that must not be cut: a frame half sent when the shell
// takes the screen would leave the tail of an escape sequence on the shell's screen,
// and a stop between entering or leaving a mode and noting it would leave the
// terminal in the wrong one. A Ctrl-Z meanwhile acts when the step is done.
struct StopHeldOff {
    StopHeldOff() {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        ::sigprocmask(SIG_BLOCK, &stop, &before);
    }
    ~StopHeldOff() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
    StopHeldOff(const StopHeldOff&) = delete;
    StopHeldOff& operator=(const StopHeldOff&) = delete;

    sigset_t before{};
};

void noteResize(int) {
    saved.resizeReported = 1;
    saved.redrawNeeded = 1;
}

bool handledBy(int signalNumber, void (*handler)(int)) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == handler;
}

void installHandlers(bool drawing) {
    // Ctrl-Z arrives as SIGTSTP (ISIG stays on in raw mode). A shell without job
    // control starts the program with it ignored, and then it stays so.
    struct sigaction previousStop {};
    ::sigaction(SIGTSTP, nullptr, &previousStop);
    if ((previousStop.sa_flags & SA_SIGINFO) != 0 || previousStop.sa_handler != SIG_IGN) {
        installStopHandler();
    }
    if (drawing) {
        // No SA_RESTART: a wait for a key in poll() wakes, and the caller redraws.
        struct sigaction resize {};
        resize.sa_handler = noteResize;
        sigemptyset(&resize.sa_mask);
        ::sigaction(SIGWINCH, &resize, nullptr);
    }
}

void removeHandlers() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    removeEndingSignalHandlers();
    if (handledBy(SIGTSTP, stopAndTakeBack)) ::sigaction(SIGTSTP, &standard, nullptr);
    if (handledBy(SIGWINCH, noteResize)) ::sigaction(SIGWINCH, &standard, nullptr);
}

}  // namespace

void startTerminal(Terminal& terminal, int outputFd, int keyboardFd) {
    terminal.outputFd = outputFd;
    terminal.keyboardFd = keyboardFd;
    terminal.shownValid = false;
    terminal.showingNotice = false;
    terminal.rows = 0;
    terminal.columns = 0;

    const char* termName = std::getenv("TERM");
    const bool drawing =
        ::isatty(outputFd) == 1 && (termName == nullptr || std::strcmp(termName, "dumb") != 0);
    termios keyboardModes{};
    const bool rawKeyboard = ::isatty(keyboardFd) == 1;
    if (rawKeyboard && ::tcgetattr(keyboardFd, &keyboardModes) != 0) {
        throw systemError(ErrorCode::kTerminal, deviceName(keyboardFd), errno,
                          "reading the keyboard's modes");
    }
    // With a terminal or without one (there they remove the temporary files alone).
    installEndingSignalHandlers(giveBack);
    if (!drawing && !rawKeyboard) return;

    const StopHeldOff heldOff;
    saved.outputFd = outputFd;
    saved.keyboardFd = keyboardFd;
    saved.keyboardModes = keyboardModes;
    installHandlers(drawing);

    if (rawKeyboard) {
        termios raw = keyboardModes;
        // Keys one at a time and unechoed, CR as CR, eight bits whole, Ctrl-S and
        // Ctrl-Q as keys; ISIG stays, so Ctrl-C still interrupts.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        saved.rawModes = raw;
        saved.keyboardRaw = 1;
        // TCSANOW: keys typed ahead (or a pipe of them) are kept, not flushed.
        if (::tcsetattr(keyboardFd, TCSANOW, &raw) != 0) {
            const int reason = errno;
            restoreTerminal(terminal);
            throw systemError(ErrorCode::kTerminal, deviceName(keyboardFd), reason,
                              "setting the keyboard's modes");
        }
    }
    if (drawing) {
        const char* colourTerm = std::getenv("COLORTERM");
        const bool trueColour =
            colourTerm != nullptr &&
            (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
        terminal.colourMode = trueColour ? ColourMode::kTrueColour : ColourMode::kPalette16;
        saved.redrawNeeded = 0;
        saved.resizeReported = 0;
        saved.drawing = 1;
        terminal.drawing = true;
        if (!writeFully(outputFd, kEnterSequence, sizeof kEnterSequence - 1)) {
            const int reason = errno;
            restoreTerminal(terminal);
            throw systemError(ErrorCode::kTerminal, deviceName(outputFd), reason,
                              "starting the screen");
        }
    }
}

void flushScreen(Terminal& terminal, const Screen& screen) {
    if (!terminal.drawing) return;
    // From the look at the redraw flag to the last byte sent: a stop in between
    // would have its redraw taken for done.
    const StopHeldOff heldOff;
    terminal.lastFlush = std::chrono::steady_clock::now();

    // A terminal that cannot tell its size is taken to fit.
    int rows = kScreenRows;
    int columns = kScreenColumns;
    winsize size{};
    if (::ioctl(terminal.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    // A resize may leave the terminal's cells anything, even when the size came back.
    const bool resized =
        saved.redrawNeeded != 0 || rows != terminal.rows || columns != terminal.columns;
    saved.redrawNeeded = 0;
    terminal.rows = rows;
    terminal.columns = columns;

    std::string& frame = terminal.frame;
    frame.clear();
    if (rows < kScreenRows || columns < kScreenColumns) {
        // The notice is sent once for each size, not on every flush of a pass.
        if (!resized && terminal.showingNotice) return;
        terminal.shownValid = false;
        terminal.showingNotice = true;
        appendSizeNotice(frame, rows, columns);
        writeOrThrow(terminal.outputFd, frame, "showing the screen");
        return;
    }

    const bool everything = resized || !terminal.shownValid;
    appendFrame(frame, everything ? nullptr : &terminal.shown, screen, terminal.colourMode);
    terminal.shown = screen;
    terminal.shownValid = true;
    terminal.showingNotice = false;
    if (!frame.empty()) writeOrThrow(terminal.outputFd, frame, "showing the screen");
}

bool flushDue(const Terminal& terminal) {
    return terminal.drawing &&
           (saved.redrawNeeded != 0 ||
            std::chrono::steady_clock::now() - terminal.lastFlush >= kFlushInterval);
}

void flushIfDue(Terminal& terminal, const Screen& screen) {
    if (flushDue(terminal)) flushScreen(terminal, screen);
}

bool screenHidden(const Terminal& terminal) {
    return terminal.drawing && terminal.showingNotice;
}

void awaitResize(int timeoutMs) {
    // No descriptor: the wait ends at the time-out or at a signal (SIGWINCH has no
    // SA_RESTART), whatever the keyboard holds.
    ::poll(nullptr, 0, timeoutMs);
}

bool resizePending() {
    if (saved.resizeReported == 0) return false;
    saved.resizeReported = 0;
    return true;
}

void restoreTerminal(Terminal& terminal) {
    // Best effort and never throwing: this runs on the way out, often after this very
    // terminal has failed. A Ctrl-Z meanwhile stops the program once the terminal is
    // given back, as any program's would.
    const StopHeldOff heldOff;
    if (terminal.drawing) {
        writeFully(terminal.outputFd, kLeaveSequence, sizeof kLeaveSequence - 1);
        terminal.drawing = false;
        terminal.shownValid = false;
        terminal.showingNotice = false;
        saved.drawing = 0;
    }
    if (saved.keyboardRaw != 0 && saved.keyboardFd == terminal.keyboardFd) {
        // TCSANOW, not TCSAFLUSH: keys still waiting belong to whoever reads next.
        ::tcsetattr(saved.keyboardFd, TCSANOW, &saved.keyboardModes);
        saved.keyboardRaw = 0;
    }
    removeHandlers();
}

void soundTone(Terminal& terminal) {
    if (terminal.drawing) writeOrThrow(terminal.outputFd, "\a", "sounding the end-of-file tone");
}
