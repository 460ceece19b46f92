// The signals that end a program, and how it ends by them.
//
// Every signal that a user, a shell or the system sends to end a program (Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, the CPU-time and timer
// signals) gives the terminal back as it was and removes the temporary files of
// replacements under way (temporary_files.h), then ends the program as the signal
// would, so the shell sees it ended by that signal (its status, its "Quit" or
// "Terminated"). A signal the program was started to ignore (nohup, a background job
// of a shell without job control) stays ignored.
//
// SIGXFSZ is ignored: a file that grows past the shell's limit (ulimit -f) then fails
// its write, which becomes the usual "cannot write" report naming the file, and the
// earlier file stays.
//
// While a plot runs the end is held back (EndingSignalsHeld), since the plotter's
// shutter may be open: the handler only notes the signal, and the plot acts on it at
// its next command boundary or wait (throwIfEndingSignal), lets the command in
// progress go out whole, closes the shutter and drains the link, and the program's
// entry then ends it by that signal (endBySignal). A second ending signal while one is
// held ends the program at once, as without a plot: the operator's way out when the
// plotter takes nothing; only a repeated SIGHUP is not taken for one, as a terminal
// that hangs up sends it twice (the system and the shell).
#pragma once

// Thrown where a held ending signal is acted on; the program's entry catches it, gives
// the terminal back and ends by the signal. Not a std::exception: nothing on the way
// may take it for an error and report it.
struct EndingSignal {
    int signalNumber;
};

// Installs the handlers of the ending signals and ignores SIGXFSZ. `giveBack` restores
// the terminal; it runs inside the handler and must be async-signal-safe. A program
// without a terminal (kxd) passes none.
void installEndingSignalHandlers(void (*giveBack)());

// Gives the ending signals their default action again (SIGXFSZ stays ignored).
void removeEndingSignalHandlers();

// While one lives, an ending signal is noted instead of ending the program.
struct EndingSignalsHeld {
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// The ending signal that came while held and was not acted on yet, or 0. Safe to call
// from anywhere, also after the hold has ended.
int pendingEndingSignal();

// A true/false form of pendingEndingSignal, for the waits of the serial port.
bool endingSignalPending();

// Throws EndingSignal when one is pending.
void throwIfEndingSignal();

// Removes the temporary files and ends the program by `signalNumber` with its default
// action (the terminal is given back before, by the caller).
[[noreturn]] void endBySignal(int signalNumber);
