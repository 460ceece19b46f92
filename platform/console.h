// The console of one program run: the screen model, the terminal that shows it and
// the keyboard. Every wait for a key flushes the screen first (and so does every wait
// elsewhere, such as kpx's for its plotter, through flushScreen); passes call
// flushIfDue once per block, so the terminal follows at a bounded rate and drawing
// never slows a pass.
//
// An ending signal held back during a plot (ending_signals.h) ends every poll and
// wait for a key with EndingSignal.
//
// While the terminal is too small and shows its notice instead of the screen, keys
// typed on it wait: a poll finds none and a wait goes on waiting, until a resize shows
// the screen again and the keys act on what the operator now sees. Keys from a pipe
// are a script's and act at once, seen or not.
#pragma once

#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"

struct Console {
    Screen screen;
    Terminal terminal;
    Keyboard keyboard;
    // What the operator is at (the screen that waits for keys), for the report when
    // the keys run out: "keyboard input ended (typing the layer file names)".
    std::string step;
    // A question came while the size notice was up: the keys typed before it showed
    // are dropped once the screen shows it.
    bool questionUnseen = false;
    // What the run did, in one line that the program says on standard output once the
    // terminal is given back ("wrote demo.pcb: ..."); empty when there is nothing to say.
    std::string summary;
};

// Keys from `keyboardFd`, the screen on `outputFd` (each shown or raw only when it is
// a terminal).
void startConsole(Console& console, int keyboardFd, int outputFd);

// Gives the terminal back; safe to call more than once.
void endConsole(Console& console);

void flushIfDue(Console& console);

// Sends what changed in the screen now: before a wait that is not a wait for a key.
void flushScreen(Console& console);

// Shows the screen with a question that a key answers, and drops the keys typed before
// it showed when they come from a terminal (keys from a pipe are a script's answers,
// in order, and are kept): a key typed while the program was busy must not answer a
// question the operator has not seen. Behind the size notice the question shows only
// once the terminal is large again; the keys typed until then are dropped then.
void showQuestion(Console& console);

// True when a flush is due now (never when nothing is drawn).
bool flushDue(const Console& console);

// A key if one is waiting, else kNoKey; never waits for one. kNoKey while the size
// notice hides the screen from keys typed on the terminal.
Key pollKey(Console& console);

// Shows the screen and waits for a key, redrawing after a resize meanwhile; while the
// size notice is up, the keys typed on the terminal wait with it. Throws FatalError
// (kKeyboardEnded, naming console.step) when the keys have run out.
Key waitKey(Console& console);

// True when the input has ended and no key is left: a wait that could only end with a
// key would wait for ever.
bool keysEnded(const Console& console);
