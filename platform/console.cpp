#include "platform/console.h"

#include "platform/ending_signals.h"

namespace {

// How long one wait lasts before the screen is looked at again (a resize).
constexpr int kWaitSliceMs = 100;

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
}

void flushScreen(Console& console) {
    flushScreen(console.terminal, console.screen);
}

void showQuestion(Console& console) {
    flushScreen(console);
    discardTypedAhead(console.keyboard);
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
    return pollKey(console.keyboard);
}

Key waitKey(Console& console) {
    flushScreen(console);
    for (;;) {
        // A held signal wakes the wait (no SA_RESTART) or is seen after its slice.
        throwIfEndingSignal();
        Key key = waitKeyFor(console.keyboard, kWaitSliceMs, console.step);
        if (!key.empty()) return key;
        flushIfDue(console);
    }
}
