// The console of one program run: the screen model, the terminal that shows it and
// the keyboard. Every wait for a key flushes the screen first; passes call
// flushIfDue once per block, so the terminal follows at a bounded rate and drawing
// never slows a pass.
#pragma once

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"

struct Console {
    Screen screen;
    Terminal terminal;
    Keyboard keyboard;
};

// Keys from `keyboardFd`, the screen on `outputFd` (each shown or raw only when it is
// a terminal).
void startConsole(Console& console, int keyboardFd, int outputFd);

// Gives the terminal back; safe to call more than once.
void endConsole(Console& console);

void flushIfDue(Console& console);

// True when a flush is due now (never when nothing is drawn).
bool flushDue(const Console& console);

// A key if one is waiting, else kNoKey; never waits for one.
Key pollKey(Console& console);

// Shows the screen and waits for a key, redrawing after a resize meanwhile. Throws
// FatalError (kKeyboardEnded) when the keys have run out.
Key waitKey(Console& console);
