// screen_probe MODE: draws through the terminal layer one step per key, so that
// terminal_output_test can watch it from the other side of a pseudo terminal.
//
// The steps, each ended by a flush and a report:
//   1. The frame: rows 1-24 blue on light grey; a box "┌─┐│└┘" from (3, 5) to
//      (9, 45); "Plot file TOP.GBR" in red at (5, 8); the sixteen colours as "■"
//      at row 12, columns 8, 10, ... 38 (colour n on background (15 - n) mod 8);
//      row 25 bright white on cyan, its last cell "▒".
//   2. After a key: "█" in light red at (7, 10), nothing else.
//   3. After a key: the bytes ESC [ 2 J BEL CR LF DEL as data at (10, 8), yellow
//      on blue.
//   4. After a key: the end-of-file tone, then the end that MODE names:
//        end     gives the terminal back and exits 0;
//        error   ends with an error report, exit 1;
//        signal  reports once more and waits for a signal to end it.
// A resize while it waits flushes (the redraw) and reports again.
//
// A report goes to fd 3 when it is open: the byte 'R' and then the model's 2000
// cells as (code, foreground, background) bytes, so the test compares the terminal
// with exactly the screen that was flushed.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/error_report.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

constexpr int kReportFd = 3;

void report(const Screen& screen) {
    if (::fcntl(kReportFd, F_GETFD) == -1) return;
    std::string bytes = "R";
    for (const Cell& cell : screen.cells) {
        bytes += static_cast<char>(cell.character);
        bytes += static_cast<char>(cell.foreground);
        bytes += static_cast<char>(cell.background);
    }
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const ssize_t written = ::write(kReportFd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

void flushAndReport(Terminal& terminal, const Screen& screen) {
    flushScreen(terminal, screen);
    report(screen);
}

// Waits for one key on standard input. A resize wakes the wait (or is found by the
// short poll, should it come just before), and is redrawn at once.
void waitForKey(Terminal& terminal, const Screen& screen) {
    for (;;) {
        if (resizePending()) flushAndReport(terminal, screen);
        pollfd input{0, POLLIN, 0};
        const int ready = ::poll(&input, 1, 50);
        if (ready < 0 && errno != EINTR) {
            throw systemError(ErrorCode::kCannotRead, "standard input", errno, "waiting for a key");
        }
        if (ready <= 0) continue;
        char key = 0;
        const ssize_t got = ::read(0, &key, 1);
        if (got == 1) return;
        if (got == 0) throw FatalError(ErrorCode::kKeyboardEnded, "", "", "waiting for a key");
        if (errno != EINTR && errno != EAGAIN) {
            throw systemError(ErrorCode::kCannotRead, "standard input", errno, "waiting for a key");
        }
    }
}

std::string repeated(std::string_view glyph, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += glyph;
    return text;
}

void drawFrame(Screen& screen) {
    setColours(screen, 1, 7);
    clearScreen(screen);
    moveCursor(screen, 3, 5);
    writeText(screen, "┌" + repeated("─", 39) + "┐");
    for (int row = 4; row <= 8; ++row) {
        moveCursor(screen, row, 5);
        writeText(screen, "│");
        moveCursor(screen, row, 45);
        writeText(screen, "│");
    }
    moveCursor(screen, 9, 5);
    writeText(screen, "└" + repeated("─", 39) + "┘");

    setColours(screen, 4, 7);
    moveCursor(screen, 5, 8);
    writeText(screen, "Plot file TOP.GBR");

    for (int colour = 0; colour < 16; ++colour) {
        setColours(screen, colour, 15 - colour);
        moveCursor(screen, 12, 8 + 2 * colour);
        writeText(screen, "■");
    }

    setColours(screen, 15, 3);
    moveCursor(screen, 25, 1);
    const std::string_view hint = "Any key: next step";
    writeText(screen, hint);
    writeText(screen, repeated(" ", kScreenColumns - 1 - static_cast<int>(hint.size())));
    writeText(screen, "▒");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "end";
    Terminal terminal;
    Screen screen;
    try {
        startTerminal(terminal, 1, 0);
        drawFrame(screen);
        flushAndReport(terminal, screen);

        waitForKey(terminal, screen);
        setColours(screen, 12, 7);
        moveCursor(screen, 7, 10);
        writeText(screen, "█");
        flushAndReport(terminal, screen);

        waitForKey(terminal, screen);
        setColours(screen, 14, 1);
        moveCursor(screen, 10, 8);
        writeBytes(screen, "\x1b[2J\x07\x0d\x0a\x7f");
        flushAndReport(terminal, screen);

        waitForKey(terminal, screen);
        soundTone(terminal);
        if (mode == "error") {
            throw FatalError(ErrorCode::kCannotRead, "plot.gbr", "Input/output error",
                             "reading the plot file");
        }
        if (mode == "signal") {
            report(screen);
            for (;;)
                ::pause();
        }
    } catch (const FatalError& error) {
        restoreTerminal(terminal);
        std::cerr << errorReportLine("screen_probe", error) << '\n';
        return 1;
    }
    restoreTerminal(terminal);
    return 0;
}
