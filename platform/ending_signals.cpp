#include "platform/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/temporary_files.h"

namespace {

// SIGXFSZ is not among them: it is ignored, so the write fails and is reported.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// The handler's state: the one piece of program-wide mutable state besides the saved
// terminal. Lock-free atomics, so the handler may read and write them from any thread.
std::atomic<int> held{0};     // how many EndingSignalsHeld live
std::atomic<int> pending{0};  // the signal noted while held, or 0
std::atomic<void (*)()> giveBackTerminal{nullptr};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the flags");
static_assert(std::atomic<void (*)()>::is_always_lock_free, "the handler reads the hook");

void restoreDefault(int signalNumber) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
}

// Only async-signal-safe calls. While held, the first signal is noted for the plot to
// act on; a further one (but a repeated hang-up) ends the program at once.
void onEndingSignal(int signalNumber) {
    if (held.load() != 0) {
        const int noted = pending.load();
        if (noted == 0) {
            pending.store(signalNumber);
            return;
        }
        if (noted == SIGHUP && signalNumber == SIGHUP) return;
    }
    if (void (*giveBack)() = giveBackTerminal.load()) giveBack();
    removeTemporaries();
    restoreDefault(signalNumber);
    // The signal is blocked while this handler runs; it ends the program on return.
    ::raise(signalNumber);
}

bool handledByUs(int signalNumber) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == onEndingSignal;
}

}  // namespace

void installEndingSignalHandlers(void (*giveBack)()) {
    giveBackTerminal.store(giveBack);
    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (const int signalNumber : kEndingSignals)
        sigaddset(&ending.sa_mask, signalNumber);
    // A Ctrl-Z while the terminal is being given back for good would take it again.
    sigaddset(&ending.sa_mask, SIGTSTP);
    // No SA_RESTART: a wait in poll() wakes, and a held signal is seen at once.
    for (const int signalNumber : kEndingSignals) {
        struct sigaction previous {};
        ::sigaction(signalNumber, nullptr, &previous);
        // A signal the program was started to ignore (nohup) stays ignored.
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signalNumber, &ending, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void removeEndingSignalHandlers() {
    for (const int signalNumber : kEndingSignals) {
        if (handledByUs(signalNumber)) restoreDefault(signalNumber);
    }
}

// Holds may nest (the renames of a commit inside a plot's hold); the end is held
// while any lives.
EndingSignalsHeld::EndingSignalsHeld() {
    held.fetch_add(1);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    // A signal still pending stays so: the program's entry ends by it.
    held.fetch_sub(1);
}

int pendingEndingSignal() {
    return pending.load();
}

bool endingSignalPending() {
    return pending.load() != 0;
}

void throwIfEndingSignal() {
    if (const int signalNumber = pending.load()) throw EndingSignal{signalNumber};
}

void endBySignal(int signalNumber) {
    removeTemporaries();
    restoreDefault(signalNumber);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    // Not reached: every ending signal's default action ends the program.
    ::_exit(128 + signalNumber);
}
