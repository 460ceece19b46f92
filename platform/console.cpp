#include "platform/console.h"

#include "platform/ending_signals.h"

namespace {

// How long one wait lasts before the screen is looked at again (a resize).
constexpr int kWaitSliceMs = 100;

// Keys typed on the terminal act only on a screen the operator can see; a script's
// keys from a pipe do not wait for it.
bool keysWait(const Console& console) {
    return console.keyboard.isTerminal && screenHidden(console.terminal);
}

// After a flush: a question that waited behind the size notice has now shown.
void noteQuestionShown(Console& console) {
    if (!console.questionUnseen || screenHidden(console.terminal)) return;
    console.questionUnseen = false;
    discardTypedAhead(console.keyboard);
}

}  // namespace

void startConsole(Console& console, int keyboardFd, int outputFd) {
    console.keyboard = openKeyboard(keyboardFd);
    startTerminal(console.terminal, outputFd, keyboardFd);
}

void endConsole(Console& console) {
    restoreTerminal(console.terminal);
}

void flushIfDue(Console& console) {
    flushIfDue(console.terminal, console.screen);
    noteQuestionShown(console);
}

void flushScreen(Console& console) {
    flushScreen(console.terminal, console.screen);
    noteQuestionShown(console);
}

void showQuestion(Console& console) {
    flushScreen(console);
    discardTypedAhead(console.keyboard);
    console.questionUnseen = screenHidden(console.terminal);
}

bool flushDue(const Console& console) {
    return flushDue(console.terminal);
}

bool keysEnded(const Console& console) {
    return console.keyboard.ended && console.keyboard.pending.empty();
}

Key pollKey(Console& console) {
    throwIfEndingSignal();
    flushIfDue(console);
    if (keysWait(console)) return kNoKey;
    return pollKey(console.keyboard);
}

Key waitKey(Console& console) {
    flushScreen(console);
    for (;;) {
        // A held signal wakes the wait (no SA_RESTART) or is seen after its slice.
        throwIfEndingSignal();
        if (keysWait(console)) {
            // The keys stay where they are, unread, until the screen shows again.
            awaitResize(kWaitSliceMs);
        } else {
            Key key = waitKeyFor(console.keyboard, kWaitSliceMs, console.step);
            if (!key.empty()) return key;
        }
        flushIfDue(console);
    }
}
