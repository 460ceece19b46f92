// Showing the screen model (screen.h) on a real terminal, and giving the terminal
// back as it was on every way out. What a frame holds is terminal_frame.h's; this
// file owns the terminal: its modes, its size, the signals, and writing the frames.
//
// When the output is a terminal: alternate screen, cursor hidden, each cell as its
// code-page-437 glyph in UTF-8 (codes 0-31 and 127 as their pictures, so no byte from
// a file or setting reaches the terminal as a control), colours from the 16-colour
// palette, or the exact VGA colours where the terminal announces 24-bit colour
// (COLORTERM truecolor or 24bit). Only cells that changed since the last flush are
// sent, each flush in one write. The cursor is hidden, and shown only where the model
// shows it (a typed line of ktx), moved and switched only when that changes. A
// terminal smaller than 80 x 25 shows a one-line notice until it is resized; a resize
// redraws everything. When the output is not a terminal nothing is drawn.
//
// When the keyboard is a terminal it is put in raw mode: no echo, no line buffering,
// CR arrives as CR, Ctrl-C still interrupts. Every ending signal (ending_signals.h:
// Ctrl-C, Ctrl-\, SIGTERM, SIGHUP and the rest) restores the terminal and then ends
// the program as the signal would, whether it waits for a key or is in the middle of
// a pass; during a plot, once the plotter's shutter is closed.
//
// Ctrl-Z (SIGTSTP) gives the terminal back as at the end and then stops the program;
// when the shell continues it (fg), raw mode and the alternate screen come back and
// the next flush draws the whole screen. A wait for a key wakes for that, so the
// screen comes back without a key. A frame is never cut by the stop: Ctrl-Z waits
// until the flush in progress has gone out.
#pragma once

#include <chrono>
#include <string>

#include "platform/screen.h"
#include "platform/terminal_frame.h"

struct Terminal {
    int outputFd = -1;
    int keyboardFd = -1;
    bool drawing = false;  // the output is a terminal and is being drawn on
    ColourMode colourMode = ColourMode::kPalette16;
    bool shownValid = false;     // `shown` holds what the terminal shows, cursor included
    bool showingNotice = false;  // the terminal shows the size notice, not the screen
    Screen shown;
    int rows = 0;  // the terminal's size at the last flush; 0 before the first
    int columns = 0;
    std::chrono::steady_clock::time_point lastFlush{};
    std::string frame;  // the bytes of one flush, reused
};

// Starts drawing on `outputFd` and raw mode on `keyboardFd`, each when it is a
// terminal, and installs the signal handlers that restore them (and, for Ctrl-Z,
// take them again).
void startTerminal(Terminal& terminal, int outputFd, int keyboardFd);

// Sends what changed in `screen` since the last flush (everything after a resize).
void flushScreen(Terminal& terminal, const Screen& screen);

// Flushes when about 30 ms have passed since the last flush, or a resize is waiting;
// cheap enough to call once per block of a pass.
void flushIfDue(Terminal& terminal, const Screen& screen);

// True when flushIfDue would flush now; never when nothing is drawn. A pass that keeps
// its figures apart from the screen writes them into the screen only then.
bool flushDue(const Terminal& terminal);

// True while the terminal shows the size notice instead of the screen: the operator
// sees nothing of what a key would act on.
bool screenHidden(const Terminal& terminal);

// Waits up to `timeoutMs` milliseconds, less when a signal (a resize) comes; reads
// nothing.
void awaitResize(int timeoutMs);

// True once after the terminal was resized, or taken back after a stop (the caller
// then flushes to redraw).
bool resizePending();

// Leaves the alternate screen, shows the cursor and restores the keyboard's modes.
// Safe to call more than once, and before startTerminal.
void restoreTerminal(Terminal& terminal);

// The end-of-file tone: a BEL to the terminal when the output is one.
void soundTone(Terminal& terminal);
