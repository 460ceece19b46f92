// The temporary files that replacements are being written into, removed when a signal
// ends the program (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP and the others of
// ending_signals.h): a translation stopped part way leaves no hidden, half-written copy
// of a large PCB file in the operator's folder. The earlier file is never touched
// either way.
//
// The signal handler reads the list, so it lives in fixed storage, and a slot's path is
// complete before the slot is marked in use; any thread may take the signal.
#pragma once

#include <string>

// Notes `path` for removal at an ending signal; a path too long for the fixed storage,
// or more temporaries than it holds, are not noted (the file then stays, as before).
void noteTemporary(const std::string& path);

// Takes `path` off the list (after it was renamed or removed).
void forgetTemporary(const std::string& path);

// Removes every noted file. Only async-signal-safe calls: for the signal handler.
void removeTemporaries();
